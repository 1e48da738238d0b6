#!/usr/bin/env bash
# SIGTERM and SIGHUP end the program even while it waits in the middle of
# reading the dump file or writing the print file: here named pipes that a
# holder keeps open and neither writes to nor reads from. The program says
# what it waits for, and ends with 128 + the signal's number.
# Arguments: the program's path, the build folder.
set -euo pipefail
# A terminal of the type screen, no language set, and a title of the pane's
# own; the notice of the wait comes without the program's second of
# patience.
shell_term=screen shell_lang='' pane_title=stress-title
shell_env=VELLUMTONE_TEST_WAITING_NOTICE_MS=20
source "$(dirname "$0")/lib.bash"

start_shell 80 25
write_bank bank.syx
mkfifo "$work/pipe.syx" "$work/printer.txt"
# Opened for reading and writing, a pipe always has both ends, and the
# holder's open waits for nobody; the print pipe takes a single page.
"$python" - "$work/pipe.syx" "$work/printer.txt" <<'PY' &
import fcntl, os, sys, time
held = [os.open(path, os.O_RDWR) for path in sys.argv[1:]]
fcntl.fcntl(held[1], 1031, 4096)  # F_SETPIPE_SZ
open(os.path.join(os.path.dirname(sys.argv[1]), "held"), "w").close()
time.sleep(600)
PY
holder=$!
trap 'kill "$holder" 2>/dev/null || true; cleanup' EXIT
wait_until "the pipes to be held open" test -e "$work/held"

for signal in TERM HUP; do
    launch
    to_prompt
    t send-keys -t "$pane" -l pipe.syx
    t send-keys -t "$pane" Enter
    pid=$(program_pid)
    wait_for "Waiting for the input file pipe.syx; Esc cancels"
    kill -s "$signal" "$pid"
    check_given_back $((128 + $(kill -l "$signal"))) || fail "after SIG$signal while reading"
    echo "ok: SIG$signal while the dump file gives no bytes"

    launch
    to_prompt
    t send-keys -t "$pane" -l bank.syx
    t send-keys -t "$pane" Enter
    wait_for "STRESS 32"
    # All 32 sheets to the pipe: Print, the device File, one to a page.
    t send-keys -t "$pane" F10 Enter Space Enter Space Space Space Space Space Enter Enter
    wait_for "File name:"
    t send-keys -t "$pane" -l printer.txt
    t send-keys -t "$pane" Enter
    pid=$(program_pid)
    wait_for "Waiting for the print file printer.txt; Esc cancels"
    kill -s "$signal" "$pid"
    check_given_back $((128 + $(kill -l "$signal"))) || fail "after SIG$signal while writing"
    echo "ok: SIG$signal while the print file takes no bytes"
done
