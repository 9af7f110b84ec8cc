#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's steps in a fresh copy of the tree: the demo alone, then the
# install command, the trace example, a C consumer through pkg-config with
# its table from snag-gen, and snag-code on its code. Before that, an
# install from a tree with only the library built must stop before copying
# anything.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/copy-sources.sh

work=$PWD/build/roads/newcomer
rm -rf "$work"
copy_sources "$work/snag"
cd "$work/snag"

echo "== an install from a tree built in part copies nothing"
cmake --preset demo >"$work/configure.log"
cmake --build build/default --target snag
if cmake --install build/default --prefix "$work/partial"; then
    echo "installing a tree without its tools passed"
    exit 1
fi
if [[ -e $work/partial ]]; then
    echo "the stopped install left files behind:"
    find "$work/partial"
    exit 1
fi

echo "== the demo, then the install command"
cmake --workflow --preset demo 2>&1 | tee "$work/demo.log"
grep -q '^demo: Disk full while writing out.dat$' "$work/demo.log"
prefix=$work/prefix
cmake --install build/default --prefix "$prefix"

echo "== the trace example"
SNAG_DEBUG=1 SNAG_DEBUG_FILE=$work/trace build/default/examples/demo >/dev/null 2>&1
cat "$work/trace"
grep -q '^add_error_table: demo (0x' "$work/trace"
grep -q '^remove_error_table: demo (0x' "$work/trace"

echo "== a consumer through pkg-config, its table from snag-gen"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' build/default/CMakeCache.txt)
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig LD_LIBRARY_PATH=$prefix/$libdir
mkdir "$work/consumer"
"$prefix/bin/snag-gen" examples/copy.errors -o "$work/consumer"
# shellcheck disable=SC2046 # pkg-config's flags are words
cc -I"$work/consumer" examples/usage.c "$work/consumer/copy_errors.c" \
    $(pkg-config --cflags --libs snag) -o "$work/consumer/usage"
"$work/consumer/usage" >"$work/consumer/stdout" 2>"$work/consumer/stderr"
diff -u tests/consumer/expected/usage-c.stdout "$work/consumer/stdout"
diff -u tests/consumer/expected/usage-c.stderr "$work/consumer/stderr"

echo "== snag-code explains its code"
"$prefix/bin/snag-code" -f examples/copy.errors 1989849856 | tee "$work/code.log"
grep -q $'^1989849856\tcopy\t0\tCOPY_DISK_FULL\tDisk full$' "$work/code.log"
echo "newcomer road: passed"
