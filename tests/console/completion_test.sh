#!/usr/bin/env bash
# The bash completion of korvex: options, their values, and files for PATH.
set -u
source "$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch notes.txt
failures=0

# complete WORDS... : runs the completion on the last word, answers in COMPREPLY
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _korvex 2>/dev/null
}

expect() {  # expect "what" "expected replies" words...
    local what=$1 expected=$2
    shift 2
    complete_words "$@"
    local got="${COMPREPLY[*]-}"
    if [ "$got" != "$expected" ]; then
        echo "FAIL $what: got '$got', expected '$expected'"
        failures=$((failures + 1))
    fi
}

expect "a long option" "--ignore-case" korvex --ign
expect "the --no- forms" "--no-delete" korvex --no-del
expect "the pattern options" "--regex --regexp=" korvex --reg
expect "whole words" "--word-regexp" korvex --word
expect "no files for the search string of -e" "" korvex -e ""
expect "--no-regex" "--no-regex" korvex --no-reg
expect "colour choices" "auto always" korvex --color=a
expect "a short option" "-0" korvex -0
expect "the names-only options as grep spells them" "--files-with-matches --files-without-match" korvex --files-w
expect "-n numbers lines" "-n" korvex -n
expect "counting" "--count" korvex --cou
expect "the quiet answer" "--quiet" korvex --qui
expect "the most matches" "--max-count=" korvex --max
expect "NUM is free text" "" korvex -m ""
expect "the replacement is free text" "" korvex --replace=
expect "records after a match" "--after-context=" korvex --aft
expect "records before a match" "--before-context=" korvex --bef
expect "context around a match" "--context=" korvex --conte
expect "a context's NUM is free text" "" korvex -C ""
expect "the listing's forms" "--heading" korvex --head
expect "the forms for editors and tools" "--vimgrep" korvex --vim
expect "PATH completes to files" "notes.txt" korvex -r no
expect "a settings file" "notes.txt" korvex --settings no
expect "the undo options" "--undo --undo=" korvex --und
expect "the list of kept runs" "--runs" korvex --ru
expect "a run number is free text" "" korvex --undo=
expect "the glob option" "--glob=" korvex --gl
expect "a glob is free text" "" korvex -g ""
expect "the ignore files' option and the case option" "--no-ignore-case --no-ignore" korvex --no-ign
exit $((failures > 0))
