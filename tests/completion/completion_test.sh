# SPDX-License-Identifier: MIT
# bash completion_test.sh BASH_COMPLETION CMAKE BUILD_DIR WORK COMPLETIONS BINDIR [CHOSEN]
#
# Installs the build into WORK/prefix, lets bash-completion (its script
# BASH_COMPLETION) load the completion of each tool from COMPLETIONS there,
# as it loads a command's completion on first use (or, with CHOSEN, for a
# directory that the build was told, sources it), and calls the completion
# function as bash calls it at the end of each command line of the cases
# below; the candidates must be those of the case. Then once more from an
# install into the prefix ~/.local of a home directory in WORK.
set -u
export LC_ALL=C
bash_completion=$1 cmake=$2 build=$3 work=$4 completions=$5 bindir=$6 chosen=${7-}

rm -rf "$work"
mkdir -p "$work/files/sub"
"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    exit 1
}
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
for tool in snag-gen snag-code; do
    [[ -f $work/prefix/$completions/$tool ]] || fail "not installed: $completions/$tool"
done

export PATH=$work/prefix/$bindir:$PATH
# bash-completion looks in bash-completion/completions of each directory of
# XDG_DATA_DIRS, and of the user's own directory, here one that is not there.
# The prefix's share/ goes before the directorys that an unset variable means,
# as the README says to set it.
export XDG_DATA_DIRS=$work/prefix/${completions%/bash-completion/completions}:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
export BASH_COMPLETION_USER_DIR=$work/none
# shellcheck disable=SC1090
source "$bash_completion"
if [[ $chosen ]]; then
    source "$work/prefix/$completions/snag-code"
fi
for tool in snag-gen snag-code; do
    __load_completion "$tool" || fail "bash-completion does not load the completion of $tool"
done

cd "$work/files" || exit 1
printf 'table tq\nA "a"\n' >t.errors
printf 'table dk\nB "b"\n' >sub/c.errors
mkdir -p "$work/quoted"
printf 'table sp\nC "c"\n' >"$work/quoted/my tables.errors"
: >a.errors
: >b.txt

# candidates LINE [WORD...]: what the completion offers at the end of LINE,
# sorted, on one line. The words are split at blanks and around "=", as
# bash splits them with its COMP_WORDBREAKS, or are the WORDs, for a line
# whose quotes hold blanks.
candidates() {
    local line=$1
    local -a words=("${@:2}")
    if ((${#words[@]} == 0)); then
        read -ra words <<<"${line//=/ = }"
        [[ $line == *' ' ]] && words+=("")
    fi
    local function
    function=$(complete -p "${words[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMPREPLY=()
    local previous=
    ((COMP_CWORD > 0)) && previous=${words[COMP_CWORD - 1]}
    "$function" "${words[0]}" "${words[COMP_CWORD]}" "$previous" 2>>"$work/completion.log"
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

# expect LINE EXPECTED [WORD...]
expect() {
    local line=$1 expected=$2 got
    got=$(candidates "$line" "${@:3}")
    [[ $got == "$expected" ]] || fail "'$line': [$got], not [$expected]"
}

# Options, from the tools' own --help: long ones with "=" when they take a
# value, shortened and after codes.
expect "snag-code --" "--annotate --binary= --check --directory= --explain --file= --help --json --name= --pid= --search --version"
expect "snag-code --j" "--json"
expect "snag-code 12 --fi" "--file="
expect "snag-gen --p" "--package-version= --package= --pot="
expect "snag-gen -" "--cxx --help --man= --name= --no-embed --output-directory= --package-version= --package= --pot= --version -h -n -o"
# The values: files, directories, processes, tables, in both forms, after the
# option whole or shortened.
expect "snag-code -f " "a.errors b.txt sub t.errors"
expect "snag-code --file=" "a.errors b.txt sub t.errors"
expect "snag-gen a.errors --man=" "a.errors b.txt sub t.errors"
expect "snag-code --binary a" "a.errors"
expect "snag-code -d " "sub"
expect "snag-code --dir=" "sub"
expect "snag-gen -o " "sub"
expect "snag-gen --output-directory=s" "sub"
expect "snag-gen --pot " "a.errors b.txt sub t.errors"
expect "snag-gen -n " ""
expect "snag-code -f t.errors -dsub --name " "dk tq"
expect "snag-code --file=t.errors --name=t" "tq"
expect "snag-code --fi t.errors --na " "tq"
# Sources whose names are quoted are passed on as the shell passes them;
# what would need the shell to run something is passed over, not run.
expect "snag-code -f '../quoted/my tables.errors' --name=" "sp" \
    snag-code -f "'../quoted/my tables.errors'" --name = ""
expect 'snag-code -f ../quoted/my\ tables.errors --name ' "sp" \
    snag-code -f '../quoted/my\ tables.errors' --name ""
expect 'snag-code --file="../quoted/my tables.errors" --name=s' "sp" \
    snag-code --file = '"../quoted/my tables.errors"' --name = s
expect "snag-code -f'../quoted/my tables.errors' -d \"\$(touch ran)\" --name " "sp" \
    snag-code "-f'../quoted/my tables.errors'" -d '"$(touch ran)"' --name ""
expect "snag-code -f t.errors -d \$(touch ran) --name " "tq" \
    snag-code -f t.errors -d '$(touch ran)' --name ""
[[ -e ran ]] && fail "completion ran what a word of the line holds"
[[ " $(candidates "snag-code --pid ") " == *" $$ "* ]] || fail "--pid does not offer this shell, $$"
# The arguments: descriptions for snag-gen, nothing for snag-code's codes;
# after "--", no option.
expect "snag-gen " "a.errors sub t.errors"
expect "snag-gen -- -" ""
expect "snag-gen -- " "a.errors sub t.errors"
expect "snag-code -- --j" ""
expect "snag-code " ""
expect "snag-code --annotate " "a.errors b.txt sub t.errors"
expect "snag-code --an -- b" "b.txt"
# The option before a value, shortened: only one that names a single option
# takes the value, and an option's whole name is that option even when it
# begins a longer one; any other shortening takes none, as the programs
# refuse it.
expect "snag-gen --p " "a.errors sub t.errors"
expect "snag-gen --pa " "a.errors sub t.errors"
expect "snag-gen --package " ""
expect "snag-gen --po " "a.errors b.txt sub t.errors"
expect "snag-gen --po=" "a.errors b.txt sub t.errors"

# Whether bash adds a space after the one candidate: not after an option
# that takes its value after "=". bash lets only a completion that it runs
# call compopt; here compopt records what the completion asks for.
compopt() { printf '%s\n' "$*" >>"$work/compopt.log"; }
expect_space() {
    local line=$1 expected=$2 got=yes
    : >"$work/compopt.log"
    candidates "$line" >/dev/null
    grep -qx -- '-o nospace' "$work/compopt.log" && got=no
    [[ $got == "$expected" ]] || fail "'$line': a space after the candidate: $got, not $expected"
}
expect_space "snag-code --fi" no
expect_space "snag-code --na" no
expect_space "snag-gen --pac" no
expect_space "snag-code --j" yes
expect_space "snag-gen --cx" yes

# Installed into the prefix ~/.local, the completion loads with nothing
# set: bash-completion reads ~/.local/share/bash-completion/completions as
# the user's own directory. A completion directory chosen at configure time may
# lie elsewhere, so the case is for the default one.
if [[ -z $chosen && $completions == share/bash-completion/completions ]]; then
    home=$work/home
    "$cmake" --install "$build" --prefix "$home/.local" >"$work/install_home.log" 2>&1 || {
        cat "$work/install_home.log"
        exit 1
    }
    (
        complete -r snag-gen snag-code
        unset XDG_DATA_DIRS XDG_DATA_HOME BASH_COMPLETION_USER_DIR
        export HOME=$home PATH=$home/.local/$bindir:$PATH
        failures=0
        for tool in snag-gen snag-code; do
            __load_completion "$tool" || fail "bash-completion does not load $tool's completion from ~/.local"
        done
        expect "snag-code --j" "--json"
        expect "snag-gen --p" "--package-version= --package= --pot="
        exit "$failures"
    ) || failures=$((failures + $?))
fi

if ((failures > 0)); then
    echo "$failures failures; the completion functions said:"
    cat "$work/completion.log" 2>/dev/null
    exit 1
fi
echo "bash completion: passed"
