#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's steps where a new user stands: a fresh Debian 12 root, made
# with mmdebstrap from Debian's packages, whose package lists are empty, as
# containers and minimal roots come. There root runs the README's apt-get
# lines as they stand, then its two commands as they are written in a copy
# of the tree as a clean clone has it, /root/snag; between the two, what
# the README says to do with the demo's build: the install command, the
# trace example, a C consumer through pkg-config with its table from
# snag-gen, and snag-code on its code. Then the test command again, as a
# normal user, in a copy in that user's home directory. The lines and the
# commands are read from the README, so a README that drifts fails here.
# The root stays in build/roads/readme/root: CI's memcheck gate runs
# root's build under valgrind there.
#
# The root is kept between runs in $SNAG_ROOT_CACHE (by default
# /var/cache/snag-roots) with the packages that the README installs
# downloaded but not installed, and no package lists, keyed by the package
# list and by the release files of the Debian suites it comes from: a kept
# root is used only while Debian would install the same packages again, so
# keeping it never changes the verdict. Needs root (to make and enter the
# root) and Debian's mirrors.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/copy-sources.sh
source .ci/debian-root.sh

work=$PWD/build/roads/readme
cache=${SNAG_ROOT_CACHE:-/var/cache/snag-roots}
mirror=http://deb.debian.org
suites=("debian bookworm" "debian bookworm-updates" "debian-security bookworm-security")
user=$debian_user

# step NAME LOG COMMAND...: runs COMMAND, its output also in LOG, and notes
# its wall time; a failure is noted too, and the check goes on, so that one
# run shows every part that fails.
times=()
failed=()
step() {
    local name=$1 log=$2 start=$SECONDS
    shift 2
    echo "== $name"
    "$@" 2>&1 | tee "$log" || failed+=("$name")
    times+=("$name: $((SECONDS - start)) s")
}

# The command without its comment.
command_alone() {
    local command=${1%%#*}
    echo "${command%"${command##*[! ]}"}"
}

# The README's section "Building it", its continued lines joined.
building=$(sed -n '/^## Building it$/,/^## /p' README.md | sed -e ':a' -e '/\\$/N; s/\\\n *//; ta')
mapfile -t apt_lines < <(grep -E '^    apt-get ' <<<"$building" | sed 's/^ *//')
mapfile -t packages < <(sed -n 's/^apt-get install --no-install-recommends //p' \
    < <(printf '%s\n' "${apt_lines[@]}") | tr ' ' '\n' | sed '/^$/d')
mapfile -t commands < <(grep -E '^    cmake ' <<<"$building" | sed 's/^ *//')
if ((${#packages[@]} == 0 || ${#commands[@]} != 2)); then
    echo "the README's \"Building it\" shows ${#packages[@]} packages to install" \
        "and ${#commands[@]} commands, not a list and two commands"
    exit 1
fi
printf 'apt-get line: %s\n' "${apt_lines[@]}"
printf 'command: %s\n' "${commands[@]}"

if ((EUID != 0)); then
    echo "this road makes and enters a Debian root: run it as root"
    exit 1
fi

rm -rf "$work"
mkdir -p "$work" "$cache"
sources=()
for suite in "${suites[@]}"; do
    read -r archive name <<<"$suite"
    sources+=("deb $mirror/$archive $name main")
done

# How the root is made, but for its packages: minimal, and without its
# package lists (mmdebstrap removes them), as containers come.
make_options=(--variant=minbase --aptopt='APT::Install-Recommends "false"' --format=tar
    --skip=cleanup/apt/cache)

# The key of the root: how it is made, the package list and what Debian
# publishes now.
key_of_root() {
    local suite archive name
    {
        mmdebstrap --version
        printf '%s\n' "${make_options[@]}" "${sources[@]}" "${packages[@]}"
        for suite in "${suites[@]}"; do
            read -r archive name <<<"$suite"
            /usr/lib/apt/apt-helper -qq download-file "$mirror/$archive/dists/$name/InRelease" \
                "$work/InRelease" >/dev/null 2>&1 || {
                echo "cannot fetch $mirror/$archive/dists/$name/InRelease" >&2
                return 1
            }
            cat "$work/InRelease"
        done
    } | sha256sum | cut -c1-16
}

# make_root TAR: a minimal Debian 12 with the README's packages downloaded,
# not installed: the README's lines install them, and find them there.
make_root() {
    mmdebstrap --quiet "${make_options[@]}" --customize-hook="chroot \"\$1\" apt-get install --download-only -qq -y ${packages[*]}" \
        bookworm "$1" "${sources[@]}"
}

key=$(key_of_root)
tarball=$cache/root-$key.tar
if [[ -f $tarball ]]; then
    echo "the root of these packages is kept: $tarball"
else
    start=$SECONDS
    echo "== make the root"
    rm -f "$cache"/root-*.tar.part
    make_root "$tarball.part"
    mv "$tarball.part" "$tarball"
    times+=("make the root: $((SECONDS - start)) s")
    # Roots of older package lists or releases are never used again.
    find "$cache" -maxdepth 1 -name 'root-*.tar' ! -name "${tarball##*/}" -delete
fi
root=$debian_root
mkdir "$root"
tar --extract --file="$tarball" --directory="$root"

# No package lists, whatever the root was made with.
rm -rf "$root"/var/lib/apt/lists/*
# The README's apt-get lines as they stand, each answered yes as a user
# answers apt-get's question.
for i in "${!apt_lines[@]}"; do
    step "root: apt-get line $((i + 1))" "$work/apt-$i.log" \
        in_root root "yes | DEBIAN_FRONTEND=noninteractive ${apt_lines[i]}"
done

copy_sources "$root/root/snag"
# The README's commands as written, one after the other, in /root/snag,
# and between them what it says to do with the demo's build.
step "root: $(command_alone "${commands[0]}")" "$work/root-0.log" \
    in_root root "cd snag && ${commands[0]}"
cat >"$root/root/demo-build-used.sh" <<'EOF'
set -euxo pipefail
cd snag
prefix=$HOME/prefix
cmake --install build/default --prefix "$prefix"
# The trace example.
SNAG_DEBUG=1 SNAG_DEBUG_FILE=$HOME/trace build/default/examples/demo >/dev/null 2>&1
cat "$HOME/trace"
grep -q '^add_error_table: demo (0x' "$HOME/trace"
grep -q '^remove_error_table: demo (0x' "$HOME/trace"
# A consumer through pkg-config, its table from snag-gen.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' build/default/CMakeCache.txt)
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig LD_LIBRARY_PATH=$prefix/$libdir
consumer=$HOME/consumer
mkdir "$consumer"
"$prefix/bin/snag-gen" examples/copy.errors -o "$consumer"
cc -I"$consumer" examples/usage.c "$consumer/copy_errors.c" \
    $(pkg-config --cflags --libs snag) -o "$consumer/usage"
"$consumer/usage" >"$consumer/stdout" 2>"$consumer/stderr"
diff -u tests/consumer/expected/usage-c.stdout "$consumer/stdout"
diff -u tests/consumer/expected/usage-c.stderr "$consumer/stderr"
# snag-code explains its code.
"$prefix/bin/snag-code" -f examples/copy.errors 1989849856 | tee "$consumer/code"
grep -q $'^1989849856\tcopy\t0\tCOPY_DISK_FULL\tDisk full$' "$consumer/code"
EOF
step "root: the demo's build installed and used" "$work/demo-build-used.log" \
    in_root root "bash demo-build-used.sh"
step "root: $(command_alone "${commands[1]}")" "$work/root-1.log" \
    in_root root "cd snag && ${commands[1]}"
# The first thing a newcomer sees is clean: the first command warns of
# nothing.
if ! grep -q '^demo: Disk full while writing out.dat$' "$work/root-0.log"; then
    echo "the README's first command does not show the demo's report"
    failed+=("the demo")
fi
if grep -n -E 'CMake Warning|warning:|not used by the project' "$work/root-0.log"; then
    echo "the README's first command warns"
    failed+=("the first command warns")
fi
# The second command builds on the first one's build/default: it keeps the
# cache that the first made, and compiles no source of the library or the
# tools again.
if grep -n -E 'cache to be deleted|Building [A-Z]+ object (src|tools)/' "$work/root-1.log"; then
    echo "the README's second command does not build on the first one's build"
    failed+=("the second command starts the build anew")
fi

in_root root "useradd --create-home --shell /bin/bash $user"
copy_sources "$root/home/$user/snag"
chown -R --reference="$root/home/$user" "$root/home/$user/snag"
step "$user: $(command_alone "${commands[1]}")" "$work/$user.log" \
    in_root "$user" "cd snag && ${commands[1]}"

summary=$(printf '%s, ' "${times[@]}")
summary="${summary}all: $SECONDS s"
if ((${#failed[@]})); then
    printf 'failed: %s\n' "${failed[@]}"
    echo "readme road: FAILED ($summary)"
    exit 1
fi
echo "readme road: passed ($summary)"
