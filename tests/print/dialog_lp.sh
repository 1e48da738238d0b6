#!/usr/bin/env bash
# The interactive program printing to a real print scheduler, in tmux: the
# dialog's Print to LPT1 where /dev/lp0 is not there reaches the default
# destination, a PDF printer, with one job per run whose spooled document is
# byte for byte the print file of the same run; libcups is loaded only then.
# A devices file points LPT2 at the queue by name and COM1 at a
# pseudo-terminal, while its wrong lines are told at start; a queue that
# rejects jobs and a scheduler that is gone give their message and the sheet
# on the screen, and make no file anywhere.
# Arguments: the program's path, the build folder.
set -euo pipefail
source "$(dirname "$0")/../tmux/lib.bash"
source "$(dirname "$0")/scheduler.bash"
trap 'cleanup_scheduler; cleanup' EXIT
sheets=$(realpath "$2/vellumtone-sheets")
vellumtone=$program

cp "$(dirname "$0")/../../examples/bank_singles.syx" "$work/bank_singles.syx"
cp "$(dirname "$0")/../../examples/demo_brass.syx" "$work/demo_brass.syx"
start_scheduler

# The pane's shell has no environment of its own: the program gets the
# scheduler's socket, and no system devices file, through a wrapper.
program=$work/vellumtone-here
cat >"$program" <<SCRIPT
#!/bin/sh
exec env CUPS_SERVER=$CUPS_SERVER XDG_CONFIG_DIRS=$work/no-system-config $vellumtone
SCRIPT
chmod +x "$program"

# On a machine with /dev/lp0, LPT1 is that device: the default destination
# is then reached through a devices file instead.
lpt1_by_file=""
[ -e /dev/lp0 ] && lpt1_by_file="LPT1 = printer"
devices=$work/.config/vellumtone/devices
write_devices() {
    mkdir -p "$(dirname "$devices")"
    printf '%s\n' "$@" >"$devices"
}
[ -z "$lpt1_by_file" ] || write_devices "$lpt1_by_file"

job_shown() {
    row 24 | sed -n "s/^.*Sent to $queue as job \([0-9]*\) *║.*$/\1/p"
}
uses_libcups() { grep -q libcups "/proc/$1/maps"; }

start_shell

# The print file of the run: A1 to A3 marked, two sheets to a page.
mark_three() {
    open_dump bank_singles.syx
    wait_for "Brass Sect"
    keys Space Down Space Down Space Enter
    wait_for "Per page : 1"
}
launch
mark_three
keys Space Enter Space Space Space Space Space Enter 2 Enter
wait_for "File name:"
type_text sheets.txt
keys Enter
check_given_back 0
[ -s "$work/sheets.txt" ] || fail "no print file"

# The same run to LPT1: one job, the print file's bytes; libcups is not
# loaded until the queue is needed.
launch
pid=$(program_pid)
mark_three
! uses_libcups "$pid" || fail "libcups was loaded before anything was printed"
keys Space Enter Enter 2 Enter
wait_for "Sent to $queue as job"
job=$(job_shown)
[ -n "$job" ] || fail "the message names no job: $(row 24)"
uses_libcups "$pid" || fail "libcups is not loaded, yet the job went"
keys x
check_given_back 0
cmp "$(job_document "$job")" "$work/sheets.txt" >&2 || fail "the spooled job is not the print file"
# The printer takes a while to make a job's PDF: the test goes on meanwhile,
# and looks at the PDFs before the queue is made to reject jobs.
lpt1_job=$job
echo "ok: LPT1 to the default destination, one job"

# A devices file: LPT2 to the queue by name, COM1 to a pseudo-terminal
# whose other end the test reads; a wrong line of each kind between them.
"$python" - "$work/pty-name" "$work/pty-bytes" "$work/pty-stop" <<'PY' &
import os, pty, select, sys, time
master, slave = pty.openpty()
open(sys.argv[1] + ".new", "w").write(os.ttyname(slave))
os.rename(sys.argv[1] + ".new", sys.argv[1])
out = open(sys.argv[2], "wb")
deadline = time.time() + 60
while not os.path.exists(sys.argv[3]) and time.time() < deadline:
    if select.select([master], [], [], 0.005)[0]:
        out.write(os.read(master, 4096))
        out.flush()
PY
reader_pid=$!
wait_until "the pseudo-terminal" test -s "$work/pty-name"
write_devices \
    "# the test's printers" \
    "LPT2 = printer:$queue" \
    "COM1 = $(cat "$work/pty-name") 19200" \
    "LPT4 = printer" \
    "LPT3 = printer:Office Laser" \
    "COM2 = dev/ttyS1" \
    "COM2 = /dev/ttyS1 96000" \
    "LPT1 printer" \
    ${lpt1_by_file:+"$lpt1_by_file"}
mistakes=(
    '~/.config/vellumtone/devices line 4: "LPT4" is no port: LPT1-3, COM1 or COM2'
    '~/.config/vellumtone/devices line 5: "Office Laser" cannot name a print queue'
    '~/.config/vellumtone/devices line 6: "dev/ttyS1" is no queue or path from /'
    '~/.config/vellumtone/devices line 7: "96000" is not a line speed'
    '~/.config/vellumtone/devices line 8: no "=": write NAME = printer or a path'
)
# Each mistake in turn on the message bar, then the banner.
launch_past_mistakes() {
    launch
    for m in "${mistakes[@]}"; do
        wait_for "$m"
        keys x
    done
    wait_for "Press any key to continue"
}

"$sheets" --printer -o "$work/brass.txt" "$work/demo_brass.syx"
launch_past_mistakes
open_dump demo_brass.syx
wait_for "Per page : 1"
keys Space Enter Space Enter Enter
wait_for "Sent to $queue as job"
job=$(job_shown)
keys x
check_given_back 0
cmp "$(job_document "$job")" "$work/brass.txt" >&2 || fail "the job by LPT2 is not the print file"
lpt2_job=$job
echo "ok: the devices file's mistakes told at start, LPT2 to the queue by name"

launch_past_mistakes
open_dump demo_brass.syx
wait_for "Per page : 1"
keys Space Enter Space Space Space Enter Enter
check_given_back 0
wait_until "the sheet on the pseudo-terminal" \
    test "$(stat -c %s "$work/pty-bytes")" = "$(stat -c %s "$work/brass.txt")"
touch "$work/pty-stop"
wait "$reader_pid"
cmp "$work/pty-bytes" "$work/brass.txt" >&2 || fail "COM1 did not get the print file's bytes"
echo "ok: COM1 to a pseudo-terminal"
rm -f "$devices" "$work"/pty-*
[ -z "$lpt1_by_file" ] || write_devices "$lpt1_by_file"

# LPT1 for one patch; the message on the bar, then the sheet on the screen.
print_brass_to_lpt1() {
    launch
    open_dump demo_brass.syx
    wait_for "Per page : 1"
    keys Space Enter Enter Enter
    wait_for "$1"
    keys x
    wait_for "Demo Brass   Volume   80"
    keys x
    check_given_back 0
}
# The jobs are done before the queue rejects: a printer at work shows its
# job's state where the reason for rejecting would stand.
expect_job_pdf "$lpt1_job" 2 "bank_singles.syx: 3 singles"
echo "ok: the job by LPT1 printed as a PDF of two pages"
expect_job_pdf "$lpt2_job" "" "demo_brass.syx: Demo Brass"
echo "ok: the job by LPT2 printed under the patch's name"

cupsreject -r "out of paper until noon" "$queue"
print_brass_to_lpt1 "Could not print to $queue: it rejects jobs (out of paper until noon)"
cupsaccept "$queue"
echo "ok: a queue that rejects jobs"

# No scheduler: the message and the screen, and no file anywhere.
stop_scheduler
before=$( (find "$work" "$print_dir"; find /dev -maxdepth 1) | sort)
print_brass_to_lpt1 "Could not access the printer: the print system does not answer"
after=$( (find "$work" "$print_dir"; find /dev -maxdepth 1) | sort)
[ "$before" = "$after" ] || fail "files appeared: $(diff <(echo "$before") <(echo "$after"))"
echo "ok: no scheduler"
