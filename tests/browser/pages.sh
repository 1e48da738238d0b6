#!/usr/bin/env bash
# Writes the pages that the browser tests check, with vellumtone-sheets
# --format html, into OUT: a single, a multi, the two banks (the multis naming
# the singles they play), two comparisons, and a dump read from standard
# input whose name holds control bytes, whose checksum is wrong and which
# has bytes before it that are not a K1 dump.
#   pages.sh SHEETS SOURCE_DIR OUT
set -euo pipefail
sheets=$1 src=$2 out=$3
ex=$src/examples
rm -rf "$out"
mkdir -p "$out"

"$sheets" --format html -o "$out/single.html" "$ex/demo_brass.syx"
"$sheets" --format html -o "$out/multi.html" "$ex/multi_demo.syx"
"$sheets" --format html -o "$out/banks.html" "$ex/bank_singles.syx" "$ex/bank_multis.syx"
"$sheets" --format html --select A1-A3 -o "$out/selected.html" "$ex/bank_multis.syx" "$ex/bank_singles.syx"

# --diff: 1 when the two differ.
status=0
"$sheets" --diff --format html -o "$out/diff.html" "$ex/demo_brass.syx" \
    "$ex/edisyn_KawaiK1.iD8.RimSnare.syx" || status=$?
[ "$status" -eq 1 ] || { echo "pages.sh: --diff of two singles gave status $status, not 1" >&2; exit 1; }
status=0
"$sheets" --diff --format html -o "$out/diff_kinds.html" "$ex/bank_singles.syx" \
    "$ex/bank_multis.syx" || status=$?
[ "$status" -eq 1 ] || { echo "pages.sh: --diff of two banks gave status $status, not 1" >&2; exit 1; }

# Name "Od<ESC>d<BEL><DEL>&<x>", the checksum one off, six bytes of junk before
# it: status 3, as for any file with a part skipped.
python3 - "$ex/demo_brass.syx" "$out/odd.syx" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[8:18] = b"Od\x1bd\x07\x7f&<x>"
data[8 + 87] = (data[8 + 87] + 1) & 0x7F
open(sys.argv[2], "wb").write(b"junk\x01\x02" + data)
PY
status=0
"$sheets" --format html - <"$out/odd.syx" >"$out/odd.html" 2>"$out/odd.err" || status=$?
[ "$status" -eq 3 ] || { echo "pages.sh: the odd dump gave status $status, not 3" >&2; exit 1; }
ls "$out"/*.html
