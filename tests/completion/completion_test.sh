# SPDX-License-Identifier: MIT
# bash completion_test.sh BASH_COMPLETION CMAKE BUILD_DIR WORK COMPLETIONS BINDIR [CHOSEN]
#
# Installs the build into WORK/prefix, lets bash-completion (its script
# BASH_COMPLETION) load the completion of each tool from COMPLETIONS there,
# as it loads a command's completion on first use (or, with CHOSEN, for a
# folder that the build was told, sources it), and calls the completion
# function as bash calls it at the end of each command line of the cases
# below; the candidates must be those of the case.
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
# bash-completion looks in bash-completion/completions of each folder of
# XDG_DATA_DIRS, and of the user's own folder, here one that is not there.
export XDG_DATA_DIRS=$work/prefix/${completions%/bash-completion/completions}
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
expect "snag-code --" "--annotate --binary= --check --directory= --file= --help --json --name= --pid= --search --version"
expect "snag-code --j" "--json"
expect "snag-code 12 --fi" "--file="
expect "snag-gen --p" "--package-version= --package= --pot="
expect "snag-gen -" "--cxx --help --name= --no-embed --output-directory= --package-version= --package= --pot= --version -h -n -o"
# The values: files, folders, processes, tables, in both forms, after the
# option whole or shortened.
expect "snag-code -f " "a.errors b.txt sub t.errors"
expect "snag-code --file=" "a.errors b.txt sub t.errors"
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

if ((failures > 0)); then
    echo "$failures failures; the completion functions said:"
    cat "$work/completion.log" 2>/dev/null
    exit 1
fi
echo "bash completion: passed"
