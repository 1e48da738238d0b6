#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT sent to the program at the file prompt, in the
# bank grid, in the output dialog and at the pause after a screen sheet: each
# time the shell gets its screen, its cursor and its terminal modes back, and
# the program's exit status is 128 + the signal's number.
# Arguments: the program's path, the build folder.
set -euo pipefail
# A terminal of the type screen, no language set, and a title of the pane's
# own.
shell_term=screen shell_lang='' pane_title=stress-title
source "$(dirname "$0")/lib.bash"

start_shell 80 25
write_bank bank.syx

# Brings the running program to a place: prompt, grid, dialog or pause.
go_to() {
    to_prompt
    [ "$1" = prompt ] && return
    t send-keys -t "$pane" -l bank.syx
    t send-keys -t "$pane" Enter
    wait_for "STRESS 32"
    [ "$1" = grid ] && return
    t send-keys -t "$pane" Space Enter
    wait_for "Per page : 1"
    [ "$1" = dialog ] && return
    t send-keys -t "$pane" Enter
    wait_for "Sources  VVVV"
}

for place in prompt grid dialog pause; do
    for signal in TERM HUP INT; do
        launch
        go_to "$place"
        kill -s "$signal" "$(program_pid)"
        check_given_back $((128 + $(kill -l "$signal"))) || fail "after SIG$signal at the $place"
        echo "ok: SIG$signal at the $place"
    done
done
