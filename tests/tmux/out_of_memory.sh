#!/usr/bin/env bash
# Out of memory while the screen is up (Tab Tab in a folder of many long
# names under a small address-space limit): the terminal comes back first,
# then one message on the normal screen, and the program ends with status 1.
# Arguments: the program's path, the build folder. (Not run under
# AddressSanitizer, which needs far more address space than the limit.)
set -euo pipefail
source "$(dirname "$0")/lib.bash"

start_shell
python3 -c '
import sys
for i in range(20000):
    open("%s/f%06d_%s" % (sys.argv[1], i, "x" * 200), "w").close()
' "$work"
type_line "stty -a > before.txt; clear; (ulimit -v 10000; exec $(printf '%q' "$program")); echo STATUS-\$?"
wait_for "Press any key to continue"
keys x
wait_for "Enter name of input file:"
keys Tab Tab
wait_for STATUS-1
wait_show '#{alternate_on}' 0
[ "$(row 1)" = "vellumtone: out of memory" ] || fail "the message is not on the normal screen's first row"
[ "$(show '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
type_line 'stty -a > after.txt; echo AFTER-DONE'
wait_for AFTER-DONE
same_modes "$work/before.txt" "$work/after.txt" || fail "the terminal modes changed"
echo "ok: out of memory gave the terminal back, then said so, status 1"
