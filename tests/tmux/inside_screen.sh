#!/usr/bin/env bash
# Inside GNU screen, whose windows claim through the outer type (here
# xterm-256color, which has bce) that an erase fills in the current colour,
# while screen itself erases in its own default colours. The desktop's blue
# blanks must still come out blue, the banner and the grid whole, and after
# the end screen's window must show the shell as it was.
# Arguments: the program's path, the build folder.
set -euo pipefail
source "$(dirname "$0")/lib.bash"
command -v screen >/dev/null || fail "GNU screen is not installed"

start_shell
write_bank bank.syx
mkdir -m 700 "$work/screens"
# screen holds a lone Esc for 300 ms by default, waiting for the rest of a
# key's sequence; tmux sends a key's bytes at once, so 10 ms do here.
printf 'altscreen on\nstartup_message off\nmaptimeout 10\n' >"$work/screenrc"
type_line "SCREENDIR=$work/screens screen -c $work/screenrc -T xterm-256color bash --norc --noprofile"
type_line 'echo "INSIDE-$STY-$TERM"'
wait_until "a shell inside screen" shows "-xterm-256color"
type_line "clear; echo SCREEN-MARK; $program"

wait_for "Press any key to continue"
expect_text 1 1 "┌──────────────────────────────────────────────────────────────────────────────┐"
expect_text 17 7 "┌────────────────────────────────────────────┐"
wait_for "Version 1.0"
expect_colours 2 2 78 "$yellow_on_blue"
expect_colours 2 20 78 "$yellow_on_blue"
echo "ok: the banner whole, the desktop's blanks blue"

keys x
wait_for "Enter name of input file:"
type_text bank.syx
keys Enter
wait_for "STRESS 32"
expect_text 1 25 "└─"
expect_text 80 25 "┘"
expect_colours 2 12 78 "$yellow_on_blue"
echo "ok: the grid's screen whole and blue"

keys Escape
wait_for "Patch printing aborted"
keys x
wait_until "screen's window given back" has_text 1 1 "SCREEN-MARK"
type_line 'echo "STATUS-$?"'
wait_for "STATUS-0"
echo "ok: screen's window given back"
type_line exit
wait_until "screen to end" has_text 1 1 '$ SCREENDIR='
