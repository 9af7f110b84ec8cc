# SPDX-License-Identifier: MIT
# Sourced by the integration checks: hide_packages DIR PACKAGE...: fills DIR with links
# to every program of the system but those of PACKAGE..., so that a build
# run with PATH=DIR and hide_cmake_args, which tells CMake to pass over the
# system's directories of programs, sees a machine without those packages.
# The directories of programs that hide_packages links from.
hidden_folders=(/usr/local/bin /usr/bin /bin /usr/local/sbin /usr/sbin /sbin)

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
    for folder in "${hidden_folders[@]}"; do
        [[ -d $folder ]] || continue
        for program in "$folder"/*; do
            name=${program##*/}
            [[ -e $dir/$name || -n ${hidden[$name]:-} ]] && continue
            ln -s "$program" "$dir/$name"
        done
    done
}

# The CMake argument that leaves only PATH to search for programs
# (libraries and headers are still found where they are).
hide_cmake_args() {
    local IFS=';'
    echo "-DCMAKE_IGNORE_PATH=${hidden_folders[*]}"
}
