# Shared by the print tests: a private CUPS scheduler in a folder of the
# test's own, with its own configuration, spool and socket and no network
# port, and a PDF printer (cups-pdf) that writes into that folder. The
# programs reach it through CUPS_SERVER. (Named .bash so that the build does
# not take it for a test of its own.)
#
# Source it, then start_scheduler. The scheduler is stopped by its process
# id, and its folder and the printer's configuration file removed, when the
# test exits; a test that sets a trap of its own calls stop_scheduler there.
#
# The scheduler runs as root (it drops to lp for its filters and refuses
# "User root"), so a test run by another user is skipped (status 77).

queue=PDF_Test
scheduler_pid=""
print_dir=""
cups_pdf_conf=""

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: a private print scheduler needs root" >&2
    exit 77
fi
for tool in cupsd lpadmin lpstat cupsreject cupsaccept pdfinfo; do
    command -v "$tool" >/dev/null || PATH=$PATH:/usr/sbin
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is not installed (make test installs cups, printer-driver-cups-pdf and poppler-utils)" >&2
        exit 1
    }
done
[ -e /usr/lib/cups/backend/cups-pdf ] || {
    echo "FAIL: the cups-pdf backend is not installed (printer-driver-cups-pdf)" >&2
    exit 1
}

stop_scheduler() {
    if [ -n "$scheduler_pid" ]; then
        kill "$scheduler_pid" 2>/dev/null || true
        wait "$scheduler_pid" 2>/dev/null || true
        scheduler_pid=""
    fi
}

cleanup_scheduler() {
    stop_scheduler
    [ -z "$cups_pdf_conf" ] || rm -f "$cups_pdf_conf"
    [ -z "$print_dir" ] || rm -rf "$print_dir"
}

# Starts the scheduler and adds the PDF printer as its default destination.
# Sets print_dir (the folder), CUPS_SERVER (exported), spool (the job
# files, kept) and pdf_dir (where the printer writes).
start_scheduler() {
    print_dir=$(mktemp -d "${TMPDIR:-/tmp}/vellumtone-cups.XXXXXX")
    # The scheduler's filters run as lp: they must reach the spool.
    chmod 755 "$print_dir"
    mkdir -p "$print_dir"/{root,spool,cache,state,log,pdf}
    spool=$print_dir/spool
    pdf_dir=$print_dir/pdf
    export CUPS_SERVER=$print_dir/cups.sock
    cat >"$print_dir/cupsd.conf" <<CONF
Listen $CUPS_SERVER
LogLevel warn
Browsing No
WebInterface No
PreserveJobFiles Yes
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$print_dir/cups-files.conf" <<CONF
ServerRoot $print_dir/root
RequestRoot $spool
CacheDir $print_dir/cache
StateDir $print_dir/state
ErrorLog $print_dir/log/error_log
AccessLog $print_dir/log/access_log
PageLog $print_dir/log/page_log
User lp
Group lp
SystemGroup root
CONF
    cupsd -f -c "$print_dir/cupsd.conf" -s "$print_dir/cups-files.conf" </dev/null \
        >"$print_dir/log/cupsd.out" 2>&1 &
    scheduler_pid=$!
    local deadline=$((SECONDS + 15))
    until lpstat -r 2>/dev/null | grep -q "is running"; do
        if [ $SECONDS -ge $deadline ] || ! kill -0 "$scheduler_pid" 2>/dev/null; then
            echo "FAIL: the scheduler did not start" >&2
            cat "$print_dir/log/cupsd.out" "$print_dir/log/error_log" >&2 2>/dev/null || true
            exit 1
        fi
        sleep 0.005
    done
    # cups-pdf reads the configuration named after its device's path:
    # this printer writes its PDFs into the test's folder.
    local device="vellumtone-test-$$-$RANDOM"
    cups_pdf_conf=/etc/cups/cups-pdf-$device.conf
    printf 'Out %s\nAnonDirName %s\nUserUMask 0022\n' "$pdf_dir" "$pdf_dir" >"$cups_pdf_conf"
    lpadmin -p "$queue" -E -v "cups-pdf:/$device" -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
    lpadmin -d "$queue"
}

# The document of job $1 as the scheduler spooled it.
job_document() { printf '%s/d%05d-001' "$spool" "$1"; }

# Waits, for up to 30 seconds, until the printer has written the PDF of job
# $1; prints its path.
job_pdf() {
    local deadline=$((SECONDS + 30)) found
    while :; do
        found=$(find "$pdf_dir" -name "*job_$1.pdf" -size +0 2>/dev/null | head -1)
        if [ -n "$found" ] && ! lpstat -o "$queue" 2>/dev/null | grep -q "^$queue-$1 "; then
            echo "$found"
            return 0
        fi
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.005
    done
}

pdf_pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
# The title as cups-pdf gives it to the PDF, without the brackets it adds.
pdf_title() { pdfinfo "$1" | sed -n 's/^Title: *//p' | sed 's/^(\(.*\))$/\1/'; }

# The PDF of job $1 has come out, of $2 pages (any number where $2 is empty)
# and under the title $3; else the test fails (fail, of the test).
expect_job_pdf() {
    local pdf
    pdf=$(job_pdf "$1") || fail "no PDF of job $1 came out"
    [ -z "$2" ] || [ "$(pdf_pages "$pdf")" = "$2" ] || fail "the PDF has $(pdf_pages "$pdf") pages, not $2"
    [ "$(pdf_title "$pdf")" = "$3" ] || fail "the title: [$(pdf_title "$pdf")]"
}
