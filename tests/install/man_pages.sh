#!/usr/bin/env bash
# The built manual pages: mandoc's checker and man's formatter find nothing
# to warn of, lexgrog reads each page's name line as whatis shows it, and
# the page of each command describes every option that its --help lists.
#   tests/install/man_pages.sh BUILD_DIR VELLUMTONE VELLUMTONE_SHEETS
set -u
build_dir=$1
vellumtone=$2
sheets=$3
failures=0

expect() { # WHAT EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

declare -A whatis=(
    [vellumtone.1]="vellumtone - show or print the parameter sheets of Kawai K1 patches"
    [vellumtone-sheets.1]="vellumtone-sheets - write Kawai K1 parameter sheets without a terminal"
    [vellumtone-devices.5]="vellumtone-devices - where the printer and serial ports of vellumtone lead"
)
for page in "${!whatis[@]}"; do
    file=$build_dir/man/$page
    expect "$page: mandoc -T lint" "" "$(mandoc -T lint -W warning "$file" 2>&1)"
    expect "$page: man -l, warnings" "" "$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)"
    expect "$page: lexgrog" "$file: \"${whatis[$page]}\"" "$(lexgrog "$file" 2>&1)"
done

# Each option that a command's --help lists stands as a term of its page's
# OPTIONS section.
for command in "$vellumtone" "$sheets"; do
    page=$(basename "$command").1
    options=$(MANWIDTH=200 man -l "$build_dir/man/$page" 2>/dev/null | col -b |
        sed -n '/^OPTIONS/,/^[A-Z]/p')
    listed=$("$command" --help | sed -n 's/^ \{2,\}\(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\1\2/p' |
        tr ',' ' ')
    expect "$page: --help lists options" yes "$([ -n "$listed" ] && echo yes)"
    for option in $listed; do
        grep -qE "^       (.*, )?$option( |,|\[|$)" <<<"$options" ||
            expect "$page describes $option" described missing
    done
done

if [ $failures -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "man pages: all passed"
