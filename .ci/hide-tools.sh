# SPDX-License-Identifier: MIT
# Sourced by the roads: hide_packages DIR PACKAGE...: fills DIR with links
# to every program of the system but those of PACKAGE..., so that a build
# run with PATH=DIR and hide_cmake_args, which tells CMake to search no
# other folder, sees a machine without those packages.
hide_packages() {
    local dir=$1
    shift
    rm -rf "$dir"
    mkdir -p "$dir"
    local -A hidden=()
    local name
    for name in $(dpkg -L "$@" 2>/dev/null | sed -n 's|^.*/s\{0,1\}bin/\([^/]*\)$|\1|p'); do
        hidden[$name]=1
    done
    local folder program
    for folder in /usr/local/bin /usr/bin /bin /usr/local/sbin /usr/sbin /sbin; do
        [[ -d $folder ]] || continue
        for program in "$folder"/*; do
            name=${program##*/}
            [[ -e $dir/$name || -n ${hidden[$name]:-} ]] && continue
            ln -s "$program" "$dir/$name"
        done
    done
}

# The CMake arguments that leave only PATH to search for programs.
hide_cmake_args() {
    echo "-DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF"
}
