#!/usr/bin/env bash
# SIGTSTP sent from outside, twice, to the program in the bank grid: each time
# the shell has its normal screen and its terminal modes back while the
# program is stopped, and after fg the program runs on, on the alternate
# screen, with a key costing one small update and not a redraw.
# Arguments: the program's path, the build folder.
set -euo pipefail
source "$(dirname "$0")/lib.bash"

start_shell 80 25
write_bank bank.syx
launch
open_dump bank.syx
wait_for "STRESS 32"
pid=$(program_pid)

# The state letter of the program in /proc: T while it is stopped.
state() { sed 's/.*) \([A-Za-z]\).*/\1/' "/proc/$pid/stat"; }
stopped() { [ "$(state)" = T ]; }
# Bytes the program has written so far.
written() { sed -n 's/^wchar: //p' "/proc/$pid/io"; }
# The program sleeps in a poll without a time limit: its wait for a key (not
# the short wait for the rest of an escape sequence).
in_key_wait() {
    local call third
    read -r call _ _ third _ <"/proc/$pid/syscall" || return 1
    case $(uname -m):$call in
        x86_64:7) [ $((third & 0xffffffff)) = $((0xffffffff)) ] ;;  # poll(fds, n, -1)
        x86_64:271 | aarch64:73) [ $((third)) = 0 ] ;;              # ppoll(fds, n, NULL, ...)
        *) return 1 ;;
    esac
}
# Stopped, or back in the wait for a key.
stopped_or_waiting() { stopped || in_key_wait; }

for round in 1 2; do
    kill -TSTP "$pid"
    wait_until "the program to stop (round $round)" stopped
    wait_show '#{alternate_on}' 0
    wait_for Stopped
    [ "$(show '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden while stopped (round $round)"
    rm -f "$work/stopped.txt"
    type_line "stty -a > stopped.txt; echo STOPPED-''MODES-$round"
    wait_for "STOPPED-MODES-$round"
    same_modes "$work/before.txt" "$work/stopped.txt" ||
        fail "the terminal modes are not the shell's while stopped (round $round)"

    type_line fg
    wait_show '#{alternate_on}' 1
    wait_for "STRESS 32"
    # A stop taken again at the next key wait would come at once: by the
    # time the program sleeps in that wait, it would have stopped.
    wait_until "the program to wait for a key (round $round)" stopped_or_waiting
    ! stopped || fail "the program stopped again after fg (round $round)"
    [ "$(show '#{alternate_on}')" = 1 ] || fail "the alternate screen was left after fg (round $round)"

    # One step of the cursor is a move of it, not the whole screen again.
    down_from=$(written)
    keys Down
    wait_cursor 11 $((3 + round))
    cost=$(($(written) - down_from))
    [ "$cost" -lt 200 ] || fail "a key after fg cost $cost bytes (round $round)"
    echo "ok: stopped from outside and continued, round $round (a key cost $cost bytes)"
done

keys Escape
wait_for "Patch printing aborted"
keys x
check_modes_back
echo "ok: the terminal given back after the program ended"
