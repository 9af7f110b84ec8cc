# SPDX-License-Identifier: MIT
# Cross build for 64-bit Arm Linux with Debian's aarch64-linux-gnu toolchain;
# CTest runs the programs under qemu-user with the cross sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(snag_cross_prefix aarch64-linux-gnu)
set(snag_cross_sysroot /usr/${snag_cross_prefix})

set(CMAKE_C_COMPILER ${snag_cross_prefix}-gcc)
set(CMAKE_CXX_COMPILER ${snag_cross_prefix}-g++)

set(CMAKE_FIND_ROOT_PATH ${snag_cross_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A full path: tests that start a child process exec the emulator themselves.
# -DCMAKE_CROSSCOMPILING_EMULATOR= makes a cross build without one, as on a
# real build machine.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(SNAG_QEMU_AARCH64 qemu-aarch64 REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SNAG_QEMU_AARCH64} -L ${snag_cross_sysroot})
endif()
