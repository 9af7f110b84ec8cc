# SPDX-License-Identifier: MIT
# Removes the coverage counters (*.gcda) under BUILD_DIR, so that a run
# counts only itself and no counter is merged into code built since.
# Run as: cmake -DBUILD_DIR= -P this
file(GLOB_RECURSE counters ${BUILD_DIR}/*.gcda)
if(counters)
  file(REMOVE ${counters})
endif()
