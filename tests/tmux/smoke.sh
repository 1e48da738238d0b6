#!/usr/bin/env bash
# The program in tmux, a terminal people use every day: the banner and its
# colours, the file prompt, a suspend and resume, and after the end the
# shell's screen, cursor and terminal modes as they were.
# Arguments: the program's path and the build folder.
set -u

program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumtone-tmux-XXXXXX")
socket="vellumtone-smoke-$$-$RANDOM"
failures=0

tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tmux_ kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "---- screen ----"
    tmux_ capture-pane -p
    failures=$((failures + 1))
}

screen() { tmux_ capture-pane -p; }
screen_row() { tmux_ capture-pane -p | sed -n "$1p"; }       # rows from 1
coloured_row() { tmux_ capture-pane -p -e | sed -n "$1p"; }
pane() { tmux_ display -p "$1"; }

# A check the rest of the run depends on.
fatal() {
    fail "$@"
    exit 1
}

# Polls until the command succeeds, for at most ten seconds.
wait_for() {
    local deadline=$((SECONDS + 10))
    until "$@"; do
        if ((SECONDS >= deadline)); then return 1; fi
        sleep 0.05
    done
}
row_has() { screen_row "$1" | grep -qF -- "$2"; }
screen_has() { screen | grep -qF -- "$1"; }
pane_is() { [ "$(pane "$1")" = "$2" ]; }

esc=$'\e'
red_on_black="${esc}[31m${esc}[40m"
black_on_red="${esc}[30m${esc}[41m"
black_on_blue="${esc}[30m${esc}[44m"

tmux_ new-session -d -x 80 -y 25 -c "$work" \
    "env -i PATH=/usr/bin:/bin HOME=$work HISTFILE=/dev/null TERM=tmux-256color LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile"
wait_for row_has 1 '$' || fatal "no shell prompt"

tmux_ send-keys "printf 'earlier line one\\nearlier line two\\n'; stty -g > modes-before" Enter
wait_for row_has 3 'earlier line two' || fail "shell output missing"
wait_for row_has 4 '$' || fail "no second shell prompt"

# First run: banner, colours, prompt, then an empty name ends it.
tmux_ send-keys "$program" Enter
wait_for row_has 9 'Vellumtone' || fatal "no banner"
pane_is '#{alternate_on}' 1 || fail "not on the alternate screen"
row_has 1 '┌──────' || fail "desktop frame glyphs"
row_has 25 '└──────' || fail "desktop frame bottom"
coloured_row 1 | grep -qF "${black_on_blue}┌" || fail "desktop frame is not black on blue"
coloured_row 9 | grep -qF "${red_on_black}│${black_on_red}" || fail "banner frame or text colours"
coloured_row 9 | grep -qF "Vellumtone" || fail "banner title"
row_has 10 'Version 1.0' || fail "banner version"
pane_is '#{cursor_x},#{cursor_y}' '17,13' || fail "cursor not at the banner's last row"

tmux_ send-keys x
wait_for row_has 11 'Enter name of input file: ' || fatal "no file prompt"
coloured_row 11 | grep -qF "${red_on_black}│${black_on_red}Enter name of input file: " ||
    fail "prompt colours"
pane_is '#{cursor_x},#{cursor_y}' '36,10' || fail "cursor not after the prompt"

tmux_ send-keys Enter
wait_for row_has 24 'No input file selected' || fatal "no message"
tmux_ send-keys q
wait_for pane_is '#{alternate_on}' 0 || fail "alternate screen not left"
wait_for row_has 5 '$' || fail "no shell prompt after the end"
row_has 2 'earlier line one' || fail "shell screen not back (row 2)"
row_has 3 'earlier line two' || fail "shell screen not back (row 3)"
row_has 4 "$program" || fail "command line not back"
pane_is '#{cursor_x},#{cursor_y}' '2,4' || fail "cursor not at the shell prompt after the end"
pane_is '#{cursor_flag}' 1 || fail "cursor hidden after the end"

# Second run: Ctrl-Z gives the terminal back, fg takes it again, Ctrl-C ends.
tmux_ send-keys "clear; $program" Enter
wait_for row_has 9 'Vellumtone' || fatal "no banner on the second run"
tmux_ send-keys C-z
wait_for screen_has 'Stopped' || fatal "Ctrl-Z did not suspend"
pane_is '#{alternate_on}' 0 || fail "alternate screen kept while suspended"
pane_is '#{cursor_flag}' 1 || fail "cursor hidden while suspended"
tmux_ send-keys "stty -g > modes-suspended; fg" Enter
wait_for row_has 9 'Vellumtone' || fatal "screen not redrawn after fg"
pane_is '#{alternate_on}' 1 || fail "alternate screen not taken again"
tmux_ send-keys x
wait_for row_has 11 'Enter name of input file: ' || fail "keys lost after the resume"
tmux_ send-keys C-c
wait_for pane_is '#{alternate_on}' 0 || fail "Ctrl-C did not end the program"
tmux_ send-keys "stty -g > modes-after; cmp -s modes-before modes-after && cmp -s modes-before modes-suspended && echo modes-same" Enter
wait_for screen_has 'modes-same' || fail "terminal modes changed"

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
