#!/usr/bin/env bash
# The program in tmux, a terminal people use every day: the banner and its
# colours, the file prompt, a suspend and resume, and after the end the
# shell's screen, cursor and terminal modes as they were.
# Arguments: the program's path and the build folder.
set -u
source "$(dirname "$0")/lib.bash"
failures=0

# A check that fails is counted and the run goes on; fail ends the run, for a
# check the rest of it depends on.
failed() {
    echo "FAIL: $*"
    echo "---- screen ----"
    capture
    failures=$((failures + 1))
}

row_has() { row "$1" | grep -qF -- "$2"; }
coloured_row() { capture_colours | sed -n "$1p"; }
pane_is() { [ "$(show "$1")" = "$2" ]; }

esc=$'\e'
red_on_black="${esc}[31m${esc}[40m"
black_on_red="${esc}[30m${esc}[41m"
black_on_blue="${esc}[30m${esc}[44m"

start_shell
poll_until row_has 1 '$' || fail "no shell prompt"

keys "printf 'earlier line one\\nearlier line two\\n'; stty -g > modes-before" Enter
poll_until row_has 3 'earlier line two' || failed "shell output missing"
poll_until row_has 4 '$' || failed "no second shell prompt"

# First run: banner, colours, prompt, then an empty name ends it.
keys "$program" Enter
poll_until row_has 9 'Vellumtone' || fail "no banner"
pane_is '#{alternate_on}' 1 || failed "not on the alternate screen"
row_has 1 '┌──────' || failed "desktop frame glyphs"
row_has 25 '└──────' || failed "desktop frame bottom"
coloured_row 1 | grep -qF "${black_on_blue}┌" || failed "desktop frame is not black on blue"
coloured_row 9 | grep -qF "${red_on_black}│${black_on_red}" || failed "banner frame or text colours"
coloured_row 9 | grep -qF "Vellumtone" || failed "banner title"
row_has 10 'Version 1.0' || failed "banner version"
pane_is '#{cursor_x},#{cursor_y}' '17,13' || failed "cursor not at the banner's last row"

keys x
poll_until row_has 11 'Enter name of input file: ' || fail "no file prompt"
coloured_row 11 | grep -qF "${red_on_black}│${black_on_red}Enter name of input file: " ||
    failed "prompt colours"
pane_is '#{cursor_x},#{cursor_y}' '36,10' || failed "cursor not after the prompt"

keys Enter
poll_until row_has 24 'No input file selected' || fail "no message"
keys q
poll_until pane_is '#{alternate_on}' 0 || failed "alternate screen not left"
poll_until row_has 5 '$' || failed "no shell prompt after the end"
row_has 2 'earlier line one' || failed "shell screen not back (row 2)"
row_has 3 'earlier line two' || failed "shell screen not back (row 3)"
row_has 4 "$program" || failed "command line not back"
pane_is '#{cursor_x},#{cursor_y}' '2,4' || failed "cursor not at the shell prompt after the end"
pane_is '#{cursor_flag}' 1 || failed "cursor hidden after the end"

# Second run: Ctrl-Z gives the terminal back, fg takes it again, Ctrl-C ends.
keys "clear; $program" Enter
poll_until row_has 9 'Vellumtone' || fail "no banner on the second run"
keys C-z
poll_until shows 'Stopped' || fail "Ctrl-Z did not suspend"
pane_is '#{alternate_on}' 0 || failed "alternate screen kept while suspended"
pane_is '#{cursor_flag}' 1 || failed "cursor hidden while suspended"
keys "stty -g > modes-suspended; fg" Enter
poll_until row_has 9 'Vellumtone' || fail "screen not redrawn after fg"
pane_is '#{alternate_on}' 1 || failed "alternate screen not taken again"
keys x
poll_until row_has 11 'Enter name of input file: ' || failed "keys lost after the resume"
keys C-c
poll_until pane_is '#{alternate_on}' 0 || failed "Ctrl-C did not end the program"
keys 'echo CTRL-C-STATUS-$?' Enter
poll_until shows 'CTRL-C-STATUS-130' || failed "Ctrl-C did not end with 128 + SIGINT"
keys "stty -g > modes-after; cmp -s modes-before modes-after && cmp -s modes-before modes-suspended && echo modes-''same" Enter
poll_until shows 'modes-same' || failed "terminal modes changed"

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
