#!/usr/bin/env bash
# Ctrl-Z in the bank grid gives the shell its terminal back while the program
# is stopped; fg redraws the grid exactly as it was, marks and cursor included.
# Arguments: the program's path, the build folder.
set -euo pipefail
# A terminal of the type screen, no language set, and a title of the pane's
# own.
shell_term=screen shell_lang='' pane_title=stress-title
source "$(dirname "$0")/lib.bash"

start_shell 80 25
write_bank bank.syx
launch
open_dump bank.syx
wait_for "STRESS 32"
t send-keys -t "$pane" Space Down Down Right
wait_show '#{cursor_x},#{cursor_y}' 24,4
grid=$(capture_colours)

t send-keys -t "$pane" C-z
wait_show '#{alternate_on}' 0
wait_for Stopped
[ "$(show '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden while the program is stopped"
type_line "stty -a > stopped.txt; echo STOPPED-''MODES"
wait_for STOPPED-MODES
same_modes "$work/before.txt" "$work/stopped.txt" || fail "the terminal modes are not the shell's while stopped"

type_line fg
wait_show '#{alternate_on}' 1
wait_screen "$grid"
wait_show '#{cursor_x},#{cursor_y}' 24,4
echo "ok: the grid came back after Ctrl-Z and fg"

# Still the same program: Esc aborts, a key ends it, and the terminal is back.
t send-keys -t "$pane" Escape
wait_for "Patch printing aborted"
t send-keys -t "$pane" x
check_modes_back
echo "ok: the terminal given back after the resumed program ended"
