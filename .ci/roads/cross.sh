#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A consumer cross-compiled for AArch64 against an installed AArch64 snag,
# as a real cross build is: no emulator. Configuring must stop and name
# SNAG_GEN_EXECUTABLE while it is unset; with it naming the build machine's
# snag-gen the consumer must build, and print the right text under
# qemu-user. This tree, cross-configured so, follows the same rule. The
# two machines' snag-gen must write the same files.
# Reuses build/aarch64 (the aarch64 gate) and, for the build machine's
# snag-gen, build/asan (the asan gate), building in them only what is
# missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

work=$PWD/build/roads/cross
rm -rf "$work"
mkdir -p "$work"
sysroot=/usr/aarch64-linux-gnu
qemu=(qemu-aarch64 -L "$sysroot")

echo "== the AArch64 snag, installed; the build machine's snag-gen"
cmake --preset aarch64 >"$work/aarch64-configure.log"
cmake --build --preset aarch64
cmake --install build/aarch64 --prefix "$work/aarch64"
cmake --preset asan >"$work/asan-configure.log"
cmake --build --preset asan --target snag-gen
host_gen=$PWD/build/asan/tools/snag-gen/snag-gen
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' build/aarch64/CMakeCache.txt)

consumer=(-S tests/consumer/project -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake"
    -DCMAKE_CROSSCOMPILING_EMULATOR=
    -Dsnag_DIR="$work/aarch64/$libdir/cmake/snag"
    -DSNAG_CONSUMER_LANGUAGE=C -DSNAG_EXAMPLES="$PWD/examples")

echo "== without SNAG_GEN_EXECUTABLE: a configure error that names it"
if cmake "${consumer[@]}" -B "$work/unset" >"$work/unset.log" 2>&1; then
    echo "configuring a cross build without an emulator or SNAG_GEN_EXECUTABLE passed"
    exit 1
fi
cat "$work/unset.log"
grep -q "SNAG_GEN_EXECUTABLE" "$work/unset.log" || {
    echo "the configure error does not name SNAG_GEN_EXECUTABLE"
    exit 1
}

echo "== with the build machine's snag-gen"
cmake "${consumer[@]}" -B "$work/consumer" -DSNAG_GEN_EXECUTABLE="$host_gen"
cmake --build "$work/consumer"
for program in usage-c usage-c-static; do
    LD_LIBRARY_PATH=$work/aarch64/$libdir "${qemu[@]}" "$work/consumer/$program" \
        >"$work/$program.stdout" 2>"$work/$program.stderr"
    diff -u tests/consumer/expected/usage-c.stdout "$work/$program.stdout"
    diff -u tests/consumer/expected/usage-c.stderr "$work/$program.stderr"
done

echo "== this tree cross-configured without an emulator: the same rule"
tree=(-S . -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake"
    -DCMAKE_CROSSCOMPILING_EMULATOR= -DBUILD_TESTING=OFF)
if cmake "${tree[@]}" -B "$work/tree-unset" >"$work/tree-unset.log" 2>&1; then
    echo "configuring this tree for AArch64 without an emulator or SNAG_GEN_EXECUTABLE passed"
    exit 1
fi
grep -q "SNAG_GEN_EXECUTABLE" "$work/tree-unset.log" || {
    cat "$work/tree-unset.log"
    echo "the configure error does not name SNAG_GEN_EXECUTABLE"
    exit 1
}
cmake "${tree[@]}" -B "$work/tree" -DSNAG_GEN_EXECUTABLE="$host_gen" >"$work/tree.log"
# The examples' tables are made by the build machine's snag-gen, and by no
# other (building them would build the target's library first).
generators=$(sed -n 's/^ *COMMAND = .*&& \([^ ]*\) [^ ]*\.errors -o .*/\1/p' "$work/tree/build.ninja" | sort -u)
[[ $generators == "$host_gen" ]] || {
    echo "this tree's tables are made by [$generators], not [$host_gen]"
    exit 1
}

echo "== the same files from either machine's snag-gen"
export SOURCE_DATE_EPOCH=1700000000
mkdir "$work/from-host" "$work/from-target"
"$host_gen" examples/copy.errors -o "$work/from-host" --cxx --pot "$work/from-host/copy.pot"
LD_LIBRARY_PATH=$work/aarch64/$libdir "${qemu[@]}" "$work/aarch64/bin/snag-gen" \
    examples/copy.errors -o "$work/from-target" --cxx --pot "$work/from-target/copy.pot"
diff -r "$work/from-host" "$work/from-target"
echo "cross road: passed"
