#!/usr/bin/env bash
# Inside tmux with the TERM of the terminal outside it (xterm-256color), a
# setting many users have: the type claims strings that tmux does not carry
# out (rep, the repeat of the last character), and the screen must still come
# out whole: the desktop's frame, the banner and the grid's names.
# Arguments: the program's path, the build folder.
set -euo pipefail
shell_term=xterm-256color
source "$(dirname "$0")/lib.bash"

start_shell
write_bank bank.syx
launch
wait_for "Press any key to continue"
expect_text 1 1 "┌──────────────────────────────────────────────────────────────────────────────┐"
expect_text 1 2 "│                                                                              │"
expect_text 17 7 "┌────────────────────────────────────────────┐"
expect_text 17 15 "└────────────────────────────────────────────┘"
expect_text 62 10 "│"
wait_for "Version 1.0"
echo "ok: the banner and the frame are whole"

keys x
wait_for "Enter name of input file:"
type_text bank.syx
keys Enter
wait_for "STRESS 32"
expect_text 1 25 "└─"
expect_text 80 25 "┘"
expect_text 1 12 "│                                                                              │"
echo "ok: the grid's screen is whole"

keys Escape
wait_for "Patch printing aborted"
keys x
check_given_back 0
