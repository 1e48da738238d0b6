#!/usr/bin/env bash
# Started by a wrapper that waits for it (as make run does), Ctrl-Z stops
# the whole job: the shell gets its prompt and terminal back and reports the
# job stopped, and fg resumes the program with its screen; Ctrl-C then ends
# both, the wrapper first telling its own end.
# Arguments: the program's path, the build folder.
set -euo pipefail
source "$(dirname "$0")/lib.bash"

start_shell
type_line "stty -a > before.txt; clear; bash -c '$(printf '%q' "$program"); echo WRAPPER-DONE-\$?'"
wait_show '#{alternate_on}' 1
wait_for "Press any key to continue"

keys C-z
wait_show '#{alternate_on}' 0
wait_for Stopped
type_line "jobs -l; echo JOBS-''LISTED"
wait_for JOBS-LISTED
shows "Stopped" || fail "the shell does not hold the job as stopped"
echo "ok: Ctrl-Z stopped the wrapper and the program together"

type_line fg
wait_show '#{alternate_on}' 1
wait_for "Press any key to continue"
keys x
wait_for "Enter name of input file:"
echo "ok: fg resumed the program with its screen and keys"

keys Enter
wait_for "No input file selected"
keys x
wait_show '#{alternate_on}' 0
wait_for WRAPPER-DONE-0
type_line "stty -a > after.txt; echo AFTER-''DONE"
wait_for AFTER-DONE
same_modes "$work/before.txt" "$work/after.txt" || fail "the terminal modes changed"
echo "ok: the job ended and the terminal came back"
