#!/usr/bin/env bash
# Out of memory while the screen is up (Tab Tab in a folder of many long
# names under a small address-space limit): the terminal comes back first,
# then one message on the normal screen, and the program ends with status 1.
# Arguments: the program's path, the build folder. (Not run under
# AddressSanitizer, which needs far more address space than the limit.)
set -euo pipefail
# The test's folder in memory where there is a tmpfs for it: its 20,000
# files are made and removed in half the time they take on a disk.
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ -z "${TMPDIR:-}" ]; then export TMPDIR=/dev/shm; fi
source "$(dirname "$0")/lib.bash"

start_shell
# The files are made by name relative to the folder, with no buffered file
# object each, which spares most of the time the making takes.
"$python" -c '
import os, sys
folder = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
tail = "_" + "x" * 200
for i in range(20000):
    os.close(os.open("f%06d%s" % (i, tail), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=folder))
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
type_line "stty -a > after.txt; echo AFTER-''DONE"
wait_for AFTER-DONE
same_modes "$work/before.txt" "$work/after.txt" || fail "the terminal modes changed"
echo "ok: out of memory gave the terminal back, then said so, status 1"
