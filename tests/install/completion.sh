#!/usr/bin/env bash
# The bash completion of vellumtone and vellumtone-sheets, called as bash
# calls it: the words of a command line in COMP_WORDS, the one under the
# cursor in COMP_CWORD, and what it offers read from COMPREPLY.
#   tests/install/completion.sh SOURCE_DIR VELLUMTONE VELLUMTONE_SHEETS
set -u
source_dir=$1
vellumtone=$2
sheets=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

source "$source_dir/completion/vellumtone" || exit 1

expect() { # WHAT EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

# offers COMMAND WORD...: what the completion offers for the last word,
# sorted and on one line.
offers() {
    local command=$1
    shift
    COMP_WORDS=("$command" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    local function
    function=$(complete -p "$command" | sed -n 's/.*-F \([^ ]*\).*/\1/p')
    "$function" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

all_slots() { # PREFIX: PREFIX A1 to PREFIX D8
    local column row
    for column in A B C D; do for row in 1 2 3 4 5 6 7 8; do printf '%s ' "$1$column$row"; done; done
}

expect "registered for vellumtone" "complete -F _vellumtone vellumtone" "$(complete -p vellumtone)"
expect "registered for vellumtone-sheets" "complete -F _vellumtone_sheets vellumtone-sheets" \
    "$(complete -p vellumtone-sheets)"

# The options of each command are those that its --help lists, no more and
# no fewer.
help_options() { # COMMAND
    "$1" --help | sed -n 's/^ \{2,\}\(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\1\2/p' |
        tr -s ', ' '\n\n' | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//'
}
help_options=$(help_options "$sheets")
expect "vellumtone-sheets --help lists options" yes "$([ -n "$help_options" ] && echo yes)"
expect "options after -" "$help_options" "$(offers vellumtone-sheets -)"
expect "vellumtone --help lists options" "--help --version" "$(help_options "$vellumtone")"
expect "vellumtone options after -" "--help --version" "$(offers vellumtone -)"
expect "vellumtone options after --v" "--version" "$(offers vellumtone --v)"
expect "options after --p" "--pace --per-page --port --ports --printer" "$(offers vellumtone-sheets --p)"

# The slot lists of --select, given apart or after "=", which bash makes a
# word of its own.
expect "--select, every slot" "$(all_slots "")all" "$(offers vellumtone-sheets --select "")"
expect "--select=, every slot" "$(all_slots "")all" "$(offers vellumtone-sheets --select =)"
expect "--select=b" "B1 B2 B3 B4 B5 B6 B7 B8" "$(offers vellumtone-sheets --select = b)"
expect "--select A1,C" "A1,C1 A1,C2 A1,C3 A1,C4 A1,C5 A1,C6 A1,C7 A1,C8" \
    "$(offers vellumtone-sheets --select A1,C)"
expect "--select a1,, all after a comma" "a1,all" "$(offers vellumtone-sheets --select a1,al)"
expect "--select B3-, no all in a range" "$(all_slots B3- | sed 's/ $//')" \
    "$(offers vellumtone-sheets --select B3-)"
expect "--select with no such slot" "" "$(offers vellumtone-sheets --select E)"
expect "--format" "csv csv-multis csv-singles html json linear text" "$(offers vellumtone-sheets --format "")"
expect "--format=j" "json" "$(offers vellumtone-sheets --format = j)"
expect "--format=csv-" "csv-multis csv-singles" "$(offers vellumtone-sheets --format = csv-)"
expect "--format=l" "linear" "$(offers vellumtone-sheets --format = l)"
expect "--per-page" "1 2" "$(offers vellumtone-sheets --per-page "")"

# --lp=QUEUE: the queues that lpstat lists, here a stand-in; after --lp
# alone, files.
mkdir "$work/stub"
printf '#!/bin/sh\n[ "$1" = -e ] && printf "%%s\\n" Office_Laser PDF\n' >"$work/stub/lpstat"
chmod +x "$work/stub/lpstat"
PATH=$work/stub:$PATH
expect "--lp=" "Office_Laser PDF" "$(offers vellumtone-sheets --lp =)"
expect "--lp=o" "Office_Laser" "$(offers vellumtone-sheets --lp = o)"

# Operands: dump and MIDI files in either case, and folders; -o any file.
mkdir "$work/files"
cd "$work/files" || exit 1
mkdir sub
touch a.syx B.SYX c.mid d.txt e.syx.bak sub/f.syx
expect "vellumtone files" "B.SYX a.syx c.mid sub" "$(offers vellumtone "")"
expect "vellumtone-sheets files" "B.SYX a.syx c.mid sub" "$(offers vellumtone-sheets --list "")"
expect "files after --lp" "B.SYX a.syx c.mid sub" "$(offers vellumtone-sheets --lp "")"
expect "vellumtone-sheets files after a file" "B.SYX a.syx c.mid sub" \
    "$(offers vellumtone-sheets a.syx "")"
expect "files in a folder" "sub/f.syx" "$(offers vellumtone-sheets sub/)"
expect "-o, any file" "B.SYX a.syx c.mid d.txt e.syx.bak sub" "$(offers vellumtone-sheets -o "")"
expect "--output=d" "d.txt" "$(offers vellumtone-sheets --output = d)"

if [ $failures -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "bash completion: all passed"
