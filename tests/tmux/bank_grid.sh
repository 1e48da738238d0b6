#!/usr/bin/env bash
# The bank grid of 32 singles in a real terminal: the names where the grid
# puts them, the cursor as the arrow keys move it, the colours of a marked
# and an unmarked name, F10, and the marked sheets printed to a file in slot
# order. Then Esc in the grid: the message, and the shell's screen back.
# Arguments: the program's path, the build folder.
set -euo pipefail
source "$(dirname "$0")/lib.bash"

cp "$(dirname "$0")/../../examples/bank_singles.syx" "$work/bank.syx"
patch_names "$work/bank.syx" 88 32

# Slot n stands in grid column n / 8 and row n % 8: its name's first cell is
# screen column (n / 8) * 14 + 11 of screen row n % 8 + 3.
wait_cursor_on() { wait_cursor $(($1 / 8 * 14 + 11)) $(($1 % 8 + 3)); }
expect_name_colours() { expect_colours $(($1 / 8 * 14 + 11)) $(($1 % 8 + 3)) 10 "$2"; }

start_shell
launch
open_dump bank.syx
wait_for "${names[31]}"

# The heading's letters at the ends of 14-column fields, the row numbers, the
# names right-aligned in their fields, and the cursor on A1.
expect_text 2 2 "$(printf '%14s%14s%14s%14s' A B C D)"
for r in $(seq 0 7); do
    expect_text 2 $((r + 3)) "$(printf '%3d  ' $((r + 1)))"
    for c in 0 1 2 3; do
        slot=$((c * 8 + r))
        expect_text $((c * 14 + 7)) $((r + 3)) "    ${names[slot]}"
    done
done
expect_name_colours 0 "$yellow_on_blue"
wait_cursor_on 0
echo "ok: the names in the grid"

# Each key and the slot it leads to: Up and Down run through the slot
# numbers and wrap, Left and Right keep the row and wrap from A to D.
moves=(Up:31 Down:0 Left:24 Right:0 Down:1 Right:9 Up:8 Up:7 Down:8 Up:7 Left:31 Right:7)
for move in "${moves[@]}"; do
    keys "${move%%:*}"
    wait_cursor_on "${move##*:}"
done
echo "ok: the cursor moves"

# Space marks the name under the cursor in dark grey on light grey over its
# ten cells, the cells beside it untouched; Space again gives it back its
# yellow on blue.
keys Space
expect_name_colours 7 "$dark_grey_on_light_grey"
expect_colours 10 10 1 "$yellow_on_blue"
expect_colours 21 10 1 "$yellow_on_blue"
expect_name_colours 6 "$yellow_on_blue"
expect_text 11 10 "${names[7]}"
keys Space
expect_name_colours 7 "$yellow_on_blue"
wait_cursor_on 7
echo "ok: a name marked and unmarked"

# F10 marks every name and puts the cursor back on A1; the grid still takes
# keys, and Enter accepts.
keys F10
wait_cursor_on 0
for slot in $(seq 0 31); do expect_name_colours "$slot" "$dark_grey_on_light_grey"; done
echo "ok: F10 marks all"

# The sheets of all 32 to a file, one to a page: each after three empty
# lines, each page ended by a form feed, and the names on the head lines in
# slot order.
keys Enter
wait_for "Per page : 1"
keys Space Enter Space Space Space Space Space Enter Enter
wait_for "Device:    File"
wait_cursor 19 14
type_text sheets.txt
keys Enter
check_given_back 0
file=$work/sheets.txt
[ -f "$file" ] || fail "no print file"
count() { tr -cd "$1" <"$file" | wc -c; }
[ "$(count '\f')" = 32 ] || fail "$(count '\f') form feeds, not 32"
[ "$(count '\n')" = $((32 * 24)) ] || fail "$(count '\n') line feeds, not $((32 * 24))"
[ "$(count '\r')" = $((32 * 24)) ] || fail "$(count '\r') carriage returns, not $((32 * 24))"
bytes() { od -An -tx1 | tr -d ' \n'; }
[ "$(tail -c 1 "$file" | bytes)" = 0c ] || fail "the file does not end in a form feed"
[ "$(head -c 6 "$file" | bytes)" = 0d0a0d0a0d0a ] ||
    fail "the file does not begin with three empty lines"
mapfile -t heads < <(tr -d '\r\f' <"$file" | grep -a '   Volume  .*   Sources  ' | cut -c1-10)
[ ${#heads[@]} = 32 ] || fail "${#heads[@]} head lines in the file"
for slot in $(seq 0 31); do
    [ "${heads[slot]}" = "${names[slot]}" ] ||
        fail "sheet $((slot + 1)) of the file is [${heads[slot]}], slot $slot is [${names[slot]}]"
done
[ "$(ls "$work")" = "$(printf 'bank.syx\nsheets.txt')" ] || fail "files in the folder: $(ls "$work")"
echo "ok: the marked sheets printed in slot order"

# Esc in the grid: the message, and after a key the shell's screen with its
# mark, the cursor shown and the alternate screen left.
launch
open_dump bank.syx
wait_for "${names[31]}"
keys Down Space
expect_name_colours 1 "$dark_grey_on_light_grey"
keys Escape
wait_for "Patch printing aborted"
expect_text 2 24 "$(printf '%28s%-50s' '' 'Patch printing aborted')"
keys x
check_given_back 0
[ "$(ls "$work")" = "$(printf 'bank.syx\nsheets.txt')" ] || fail "files in the folder: $(ls "$work")"
echo "ok: Esc in the grid ends the program"
