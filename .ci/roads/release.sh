#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Release build has no debug information: the comparison with the stored
# ABI description, which reads it, must show as skipped with its reason,
# never as failed. Only the library is built.
set -euo pipefail
cd "$(dirname "$0")/../.."

work=$PWD/build/roads/release
rm -rf "$work"
cmake -S . -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$work" --target snag
ctest --test-dir "$work" -V -R '^abi\.matches_baseline$' | tee "$work/ctest.log"
grep -q 'abi\.matches_baseline .*\*\*\*Skipped' "$work/ctest.log" || {
    echo "abi.matches_baseline did not skip"
    exit 1
}
grep -q 'has no debug information' "$work/ctest.log" || {
    echo "abi.matches_baseline gave no reason for skipping"
    exit 1
}
echo "release road: passed"
