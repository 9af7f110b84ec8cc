# SPDX-License-Identifier: MIT
# Sourced by the integration checks: copy_sources DIR copies the files of the working
# tree that git tracks or would track into DIR, with their times, so that a
# build already in DIR rebuilds only what changed.
copy_sources() {
    mkdir -p "$1"
    git ls-files -z --cached --others --exclude-standard |
        tar --null --files-from=- --create --file=- | tar --extract --file=- --directory="$1"
}
