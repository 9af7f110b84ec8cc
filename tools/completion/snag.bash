# SPDX-License-Identifier: MIT
# bash completion for snag-gen and snag-code, installed under both names
# where bash-completion looks for a command's completion. The options, and
# the name of the value that each takes, are read from the program's own
# --help, so that they are always the program's; a value is completed by
# that name: FILE and PAGE a file, DIR a directory, PID a running process,
# TABLE a table that snag-code knows.

# _snag_read_options PROGRAM: fills _snag_value, which the caller declares,
# with each option of PROGRAM (-f and --file alike) and the name of its
# value, empty for an option that takes none.
_snag_read_options()
{
    local line pattern='^  (-(.), |    )--([a-z0-9-]+)(=([A-Z]+))?( |$)'
    while IFS= read -r line; do
        [[ $line =~ $pattern ]] || continue
        _snag_value[--${BASH_REMATCH[3]}]=${BASH_REMATCH[5]}
        if [[ ${BASH_REMATCH[2]} ]]; then
            _snag_value[-${BASH_REMATCH[2]}]=${BASH_REMATCH[5]}
        fi
    done < <(LC_ALL=C "$1" --help 2>/dev/null)
}

# _snag_option WORD: the option that WORD names without its =VALUE, also
# when it shortens a long one unambiguously, as the programs take it; or
# nothing.
_snag_option()
{
    local word=${1%%=*} option found=
    if [[ -v "_snag_value[$word]" ]]; then
        printf '%s' "$word"
        return
    fi
    [[ $word == --?* ]] || return
    for option in "${!_snag_value[@]}"; do
        if [[ $option == "$word"* ]]; then
            [[ $found ]] && return
            found=$option
        fi
    done
    printf '%s' "$found"
}

# _snag_dequote WORD: WORD as the shell will pass it on, its quotes and
# backslashes taken away and a leading ~/ made the home directory; fails for a
# word that needs more ($, `, a pattern), which completion must not run.
_snag_dequote()
{
    local word=$1 text= quote= c i
    if [[ $word == '~' || $word == '~/'* ]]; then
        text=$HOME
        word=${word:1}
    fi
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then
                quote=
            else
                text+=$c
            fi
        elif [[ $c == '\' ]]; then
            ((++i))
            c=${word:i:1}
            # Within double quotes, a backslash escapes only these.
            if [[ $quote == '"' && $c != [\$\`\"\\] ]]; then
                text+='\'
            fi
            text+=$c
        elif [[ $quote && $c == "$quote" ]]; then
            quote=
        elif [[ ! $quote && ($c == "'" || $c == '"') ]]; then
            quote=$c
        elif [[ $c == [\$\`] || (! $quote && $c == [\*\?\[]) ]]; then
            return 1
        else
            text+=$c
        fi
    done
    printf '%s' "$text"
}

# _snag_tables PROGRAM: the tables that snag-code knows with the sources
# given so far on the line (the options whose values are files, directories and
# processes), each as the shell will pass it on: the second field of every
# code it finds for the empty word, but for the system's error numbers.
_snag_tables()
{
    local -a sources=()
    local i word option value
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        [[ $word == -- ]] && break
        case $word in
            --*=*) option=$(_snag_option "$word") value=${word#*=} ;;
            --*) option=$(_snag_option "$word") value=${words[i + 1]-} ;;
            -?) option=$word value=${words[i + 1]-} ;;
            -?*) option=${word:0:2} value=${word:2} ;;
            *) continue ;;
        esac
        case ${_snag_value[$option]-} in
            FILE | DIR | PID)
                value=$(_snag_dequote "$value") && sources+=("$option" "$value")
                ;;
        esac
    done
    COMPREPLY=($(compgen -W "$("$1" "${sources[@]}" --search '' 2>/dev/null |
        cut -f2 | sort -u | grep -vx errno)" -- "$cur"))
}

# _snag_complete_value NAME PROGRAM: completes the value of an option by
# the name that the help gives it.
_snag_complete_value()
{
    case $1 in
        FILE | PAGE) _filedir ;;
        DIR) _filedir -d ;;
        PID) _pids ;;
        TABLE) _snag_tables "$2" ;;
    esac
}

# _snag_complete_argument PROGRAM ANNOTATING: snag-gen's argument is a
# description; snag-code's are codes and words, or files to annotate.
_snag_complete_argument()
{
    if [[ ${1##*/} == snag-gen ]]; then
        _filedir errors
    elif [[ $2 ]]; then
        _filedir
    fi
}

_snag_complete()
{
    local cur prev words cword split
    _init_completion -s || return

    local -A _snag_value=()
    _snag_read_options "$1"

    local i option options_ended= annotating=
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            options_ended=1
            break
        fi
        [[ $(_snag_option "${words[i]}") == --annotate ]] && annotating=1
    done
    if [[ $options_ended ]]; then
        _snag_complete_argument "$1" "$annotating"
        return
    fi
    # The value of the option before, unless that had its value already.
    if [[ $split || $prev != *=* ]]; then
        option=$(_snag_option "$prev")
        if [[ $option && ${_snag_value[$option]} ]]; then
            _snag_complete_value "${_snag_value[$option]}" "$1"
            return
        fi
    fi
    if [[ $cur == -* ]]; then
        local -a names=()
        for option in "${!_snag_value[@]}"; do
            if [[ $option == --* && ${_snag_value[$option]} ]]; then
                names+=("$option=")
            else
                names+=("$option")
            fi
        done
        COMPREPLY=($(compgen -W "${names[*]}" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    _snag_complete_argument "$1" "$annotating"
} &&
    complete -F _snag_complete snag-gen snag-code
