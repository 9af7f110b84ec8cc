#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A packager's build: the defaults (no preset, no build type, CMake's default
# generator) as on a machine with only the build's packages (g++, cmake
# and its make), the tools of the tests and libelf made unfindable.
# Configuring must name each missing tool with its Debian package, and then
# build, install and ctest must pass; with SNAG_REQUIRE_TEST_TOOLS, as the
# presets set it, configuring must stop and name them all at once. Given no
# build type, the library is optimised, and configuring says so; given
# None, it is compiled with no flags of the project's choosing.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/hide-tools.sh

work=$PWD/build/roads/plain
rm -rf "$work"
mkdir -p "$work"
hide_packages "$work/bin" groff-base mandoc pkgconf pkgconf-bin abigail-tools gettext qemu-user \
    gcc-aarch64-linux-gnu
export PATH=$work/bin
# libelf's header and library are passed over where the system keeps them.
# So is bash-completion's script.
hidden=("$(hide_cmake_args);/usr/include;/usr/lib/$(gcc -print-multiarch);/usr/share/bash-completion"
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
# CMake's default generator, as the packager's command has it, on every core.
unset CMAKE_GENERATOR
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# expect_named LOG: the log names every missing tool with its package.
expect_named() {
    local tool_and_package
    for tool_and_package in "GoogleTest (Debian: libgtest-dev" "pkg-config (Debian: pkgconf)" \
        "groff (Debian: groff-base)" "mandoc (Debian: mandoc)" "msgfmt (Debian: gettext)" \
        "abidiff (Debian: abigail-tools)" "libelf (Debian: libelf-dev)" \
        "qemu-$(uname -m) (Debian: qemu-user)" "relacy (Debian: relacy-dev)" \
        "bash-completion (Debian: bash-completion)"; do
        grep -Fq "$tool_and_package" "$1" || {
            echo "configuring does not name: $tool_and_package"
            exit 1
        }
    done
}

echo "== configure with the defaults"
cmake -S . -B "$work/build" "${hidden[@]}" 2>&1 | tee "$work/configure.log"
expect_named "$work/configure.log"
# library_flags BUILD: how the library's sources are compiled there.
library_flags() {
    grep '^CXX_FLAGS' "$1/src/CMakeFiles/snag_objects.dir/flags.make"
}
grep -q '^-- No build type given: building RelWithDebInfo' "$work/configure.log"
library_flags "$work/build" | grep -q -- ' -O2 ' || {
    echo "with no build type the library is not optimised: $(library_flags "$work/build")"
    exit 1
}
echo "== build, install, test"
cmake --build "$work/build"
cmake --install "$work/build" --prefix "$work/prefix"
ctest --test-dir "$work/build" --output-on-failure --no-tests=error

echo "== configure requiring every tool"
if cmake -S . -B "$work/require" "${hidden[@]}" -DSNAG_REQUIRE_TEST_TOOLS=ON \
    >"$work/require.log" 2>&1; then
    echo "configuring with SNAG_REQUIRE_TEST_TOOLS=ON passed without the tools"
    exit 1
fi
cat "$work/require.log"
expect_named "$work/require.log"

echo "== configure with the build type None"
cmake -S . -B "$work/none" "${hidden[@]}" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
    >"$work/none.log" 2>&1
if library_flags "$work/none" | grep -q -- ' -O'; then
    echo "the build type None optimises: $(library_flags "$work/none")"
    exit 1
fi
echo "plain road: passed"
