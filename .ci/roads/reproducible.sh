#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of the tree from different source and build directories, with the
# same SOURCE_DATE_EPOCH, must install byte-identical trees, as
# distributions check: every file, link and mode compared. The first build
# is the newcomer check's (build/roads/newcomer/snag, made again if
# missing), the second a packager's configure of another copy with its
# build directory outside it; both install into /usr under DESTDIR.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/copy-sources.sh

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1700000000)}
work=$PWD/build/roads/reproducible
rm -rf "$work"
mkdir -p "$work"

echo "== first: the demo preset in build/roads/newcomer/snag"
first=$PWD/build/roads/newcomer/snag
copy_sources "$first"
(cd "$first" && cmake --workflow --preset demo >"$work/first.log" 2>&1)
DESTDIR=$work/first-root cmake --install "$first/build/default" --prefix /usr >/dev/null

echo "== second: another copy, its build folder beside it, the same settings"
second=$work/another-place/src
copy_sources "$second"
cmake -S "$second" -B "$work/obj-x86_64-linux-gnu" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNAG_WERROR=ON -DBUILD_TESTING=OFF >"$work/second.log"
cmake --build "$work/obj-x86_64-linux-gnu" --target snag snag_static snag-gen snag-code >>"$work/second.log"
DESTDIR=$work/second-root cmake --install "$work/obj-x86_64-linux-gnu" --prefix /usr >/dev/null

echo "== compared"
# Type, mode and link target of every entry, then every file's bytes.
listing() {
    (cd "$1" && find . -printf '%y %m %p %l\n' | sort)
}
diff -u <(listing "$work/first-root") <(listing "$work/second-root")
diff -r --no-dereference "$work/first-root" "$work/second-root"
echo "reproducible road: passed ($(find "$work/first-root" -type f | wc -l) files alike)"
