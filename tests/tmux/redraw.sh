#!/usr/bin/env bash
# Another program writes over the screen (colours, the line-drawing set, the
# cursor moved): Ctrl-L in the grid draws the whole screen again as it was,
# and the next mark lands on the name under the cursor.
# Arguments: the program's path, the build folder.
set -euo pipefail
source "$(dirname "$0")/lib.bash"

start_shell
write_bank bank.syx
launch
open_dump bank.syx
wait_for "STRESS 32"
keys Down
wait_cursor 11 4
grid=$(capture_colours)

# Written to the pane's terminal from outside, as a background job or wall
# would.
printf '\033[1;31;42m\033(0lqqk GARBAGE\033[12;30Hxx\r\n\n\n' >"$(show '#{pane_tty}')"
wait_for "GARBAGE"
keys C-l
wait_screen "$grid"
wait_cursor 11 4
echo "ok: Ctrl-L draws the screen again"

printf '\033[20;60Hyy' >"$(show '#{pane_tty}')"
keys C-l Space
expect_colours 11 4 10 "$dark_grey_on_light_grey"
expect_colours 11 3 10 "$yellow_on_blue"
expect_colours 11 5 10 "$yellow_on_blue"
expect_colours 2 20 78 "$yellow_on_blue"
echo "ok: the next mark lands on its name"

keys Escape
wait_for "Patch printing aborted"
keys x
check_given_back 0
