#!/usr/bin/env bash
# vellumtone-sheets --lp against a real print scheduler: three sheets of a
# bank, two to a page, to the default destination as one job whose spooled
# document is byte for byte what --printer writes, printed as a PDF of two
# pages under the job's title; a queue by name; a queue that rejects jobs and
# a scheduler that is gone, each an error that says why; then no default
# destination.
# Arguments: vellumtone-sheets' path, the build folder.
set -euo pipefail
source "$(dirname "$0")/scheduler.bash"
sheets=$(realpath "$1")
examples=$(realpath "$(dirname "$0")/../../examples")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
trap cleanup_scheduler EXIT
start_scheduler
cd "$print_dir"
unset LPDEST PRINTER

# The job number from "Sent to QUEUE as job N".
job_of() { sed -n "s/^Sent to $queue as job \([0-9]*\)$/\1/p" <<<"$1"; }

# Three sheets, two to a page, to the default destination.
out=$("$sheets" --lp --select A1-A3 --per-page 2 "$examples/bank_singles.syx" 2>err.txt) ||
    fail "--lp ended with $?: $(cat err.txt)"
[ ! -s err.txt ] || fail "--lp said on standard error: $(cat err.txt)"
job=$(job_of "$out")
[ -n "$job" ] || fail "--lp did not name its job: [$out]"
"$sheets" --printer --select A1-A3 --per-page 2 -o expected.txt "$examples/bank_singles.syx"
cmp "$(job_document "$job")" expected.txt >&2 || fail "the spooled job is not the print file"
# The printer takes a while to make a job's PDF: the test goes on meanwhile,
# and looks at the PDFs before the queue is made to reject jobs.
three_sheets_job=$job
echo "ok: three sheets to the default destination, one job"

# A queue by name; one patch: the title names it.
out=$("$sheets" --lp="$queue" "$examples/demo_brass.syx")
job=$(job_of "$out")
"$sheets" --printer -o expected.txt "$examples/demo_brass.syx"
cmp "$(job_document "$job")" expected.txt >&2 || fail "the spooled job is not the print file"
one_patch_job=$job
echo "ok: one patch to a queue by name"

# Errors: status 1, the queue and the reason, nothing on standard output.
expect_error() {
    local message=$1
    shift
    local status=0
    out=$("$sheets" "$@" 2>err.txt) || status=$?
    [ $status = 1 ] || fail "$* ended with $status, not 1"
    [ -z "$out" ] || fail "$* wrote [$out]"
    [ "$(cat err.txt)" = "vellumtone-sheets: $message" ] || fail "$*: [$(cat err.txt)]"
}
expect_error "Could not print to Nowhere: the print system has no such queue" \
    --lp=Nowhere "$examples/demo_brass.syx"
# The jobs are done before the queue rejects: a printer at work shows its
# job's state where the reason for rejecting would stand.
expect_job_pdf "$three_sheets_job" 2 "bank_singles.syx: 3 singles"
echo "ok: the three sheets printed as a PDF of two pages"
expect_job_pdf "$one_patch_job" "" "demo_brass.syx: Demo Brass"
echo "ok: the patch printed under its name"

cupsreject -r "out of paper until noon" "$queue"
expect_error "Could not print to $queue: it rejects jobs (out of paper until noon)" \
    --lp "$examples/demo_brass.syx"
cupsaccept "$queue"
LPDEST=Nowhere expect_error "Could not print to Nowhere: the print system has no such queue" \
    --lp "$examples/demo_brass.syx"
echo "ok: a queue that is not there, and one that rejects jobs"

# A scheduler with no default destination (a second queue made the default
# and taken away again; the first stays, and is no default). PRINTER=lp
# names none, as lp reads it: the message is that there is no default
# printer, as lp says "No default destination", not that a queue "lp" is
# missing.
lpadmin -p Passing_Default -E -v cups-pdf:/unused
lpadmin -d Passing_Default
lpadmin -x Passing_Default
if lp -s "$examples/demo_brass.syx" 2>/dev/null; then fail "lp still finds a default destination"; fi
for printer in "" lp; do
    PRINTER=$printer expect_error \
        "Could not access the printer: the print system has no default printer" \
        --lp "$examples/demo_brass.syx"
done
echo "ok: no default destination, PRINTER=lp or not set"

jobs_before=$(ls "$spool" | grep "^d")
stop_scheduler
expect_error "Could not access the printer: the print system does not answer" \
    --lp "$examples/demo_brass.syx"
expect_error "Could not print to $queue: the print system does not answer" \
    --lp="$queue" "$examples/demo_brass.syx"
[ "$(ls "$spool" | grep "^d")" = "$jobs_before" ] || fail "a job document appeared"
echo "ok: no scheduler"
