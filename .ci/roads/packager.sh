#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Debian packager's road.
#  - On a machine with only the build's packages (g++, cmake and its make):
#    the tools of the tests and libelf made unfindable, CMake's default
#    generator. Configuring with no build type must name each missing tool
#    with its Debian package, build RelWithDebInfo and say so, and optimise
#    the library; then build and ctest must pass. With
#    SNAG_REQUIRE_TEST_TOOLS, as the presets set it, configuring must stop
#    and name them all at once; with the build type None, the library gets
#    no flags of the project's choosing.
#  - The package's build, with every tool: the build type None,
#    dpkg-buildflags' flags and SNAG_WERROR=ON. An install from it with only
#    the library built must stop before copying anything; then the build
#    with its tests, ctest, and the install into /usr under DESTDIR must
#    pass.
#  - Reproducible output: the same build from another copy of the tree, its
#    build directory outside it, must install a byte-identical tree: every
#    file, link and mode compared.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/copy-sources.sh
source .ci/hide-tools.sh

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1700000000)}
work=$PWD/build/roads/packager
rm -rf "$work"
mkdir -p "$work"
command -v dpkg-buildflags >/dev/null || {
    echo "dpkg-buildflags is missing (Debian: dpkg-dev)"
    exit 1
}
whole_path=$PATH
hide_packages "$work/bin" groff-base mandoc pkgconf pkgconf-bin abigail-tools gettext qemu-user \
    gcc-aarch64-linux-gnu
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
# library_flags BUILD: how the library's sources are compiled there.
library_flags() {
    grep '^CXX_FLAGS' "$1/src/CMakeFiles/snag_objects.dir/flags.make"
}

echo "== without the tools: configure with the defaults"
export PATH=$work/bin
cmake -S . -B "$work/defaults" "${hidden[@]}" 2>&1 | tee "$work/defaults.log"
expect_named "$work/defaults.log"
grep -q '^-- No build type given: building RelWithDebInfo' "$work/defaults.log"
library_flags "$work/defaults" | grep -q -- ' -O2 ' || {
    echo "with no build type the library is not optimised: $(library_flags "$work/defaults")"
    exit 1
}
echo "== without the tools: build, test"
cmake --build "$work/defaults"
ctest --test-dir "$work/defaults" --output-on-failure --no-tests=error -LE whole_suite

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

# packager_configure SOURCE BUILD: configures as a Debian package's build
# does, with the flags dpkg-buildflags gives in SOURCE (its file prefix map
# names the directory it runs in). CMake reads no CPPFLAGS: they go with the
# compilers' flags.
packager_configure() {
    (
        cd "$1"
        eval "$(dpkg-buildflags --export=sh)"
        export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
        cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=None -DSNAG_WERROR=ON
    )
}

echo "== the package's configure, dpkg-buildflags' flags and -Werror"
export PATH=$whole_path
tree=$PWD
packager_configure "$tree" "$work/build" >"$work/build.log"
library_flags "$work/build" | grep -q -- '-D_FORTIFY_SOURCE=2' || {
    echo "the library is not built with dpkg-buildflags' flags: $(library_flags "$work/build")"
    exit 1
}

echo "== an install with only the library built copies nothing"
cmake --build "$work/build" --target snag
if DESTDIR=$work/partial cmake --install "$work/build" --prefix /usr; then
    echo "installing a tree without its tools passed"
    exit 1
fi
if [[ -e $work/partial ]]; then
    echo "the stopped install left files behind:"
    find "$work/partial"
    exit 1
fi

echo "== the package's build, its tests, its install"
cmake --build "$work/build"
ctest --test-dir "$work/build" --output-on-failure --no-tests=error -LE whole_suite
DESTDIR=$work/first-root cmake --install "$work/build" --prefix /usr >/dev/null

echo "== the same build from another copy, its build directory beside it"
second=$work/another-place/src
copy_sources "$second"
packager_configure "$second" "$work/another-place/obj-x86_64-linux-gnu" >"$work/second.log"
cmake --build "$work/another-place/obj-x86_64-linux-gnu" --target snag snag_static snag-gen snag-code \
    >>"$work/second.log"
DESTDIR=$work/second-root cmake --install "$work/another-place/obj-x86_64-linux-gnu" --prefix /usr \
    >/dev/null

echo "== the two installs compared"
# Type, mode and link target of every entry, then every file's bytes.
listing() {
    (cd "$1" && find . -printf '%y %m %p %l\n' | sort)
}
diff -u <(listing "$work/first-root") <(listing "$work/second-root")
diff -r --no-dereference "$work/first-root" "$work/second-root"
echo "packager road: passed ($(find "$work/first-root" -type f | wc -l) files installed alike)"
