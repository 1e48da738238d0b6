#!/usr/bin/env bash
# A single patch dumped from the instrument, Rim+Snare: its sheet on the
# screen of a real terminal, then, in a second run, printed to a file.
# Arguments: the program's path, the build folder.
set -euo pipefail
source "$(dirname "$0")/lib.bash"

cp "$(dirname "$0")/../fixtures/edisyn_KawaiK1.iD8.RimSnare.syx" "$work/rim.syx"

# The sheet, worked out from the bytes of the file. Rim+Snare uses two
# sources (mode byte 00), both of kind P (waves 80 and 78 with the high bit
# set: 208 and 206), so S3 and S4 are blank. Volume 63h is 100; vibrato speed
# 59; shape byte 10h: TRI, KS curve 5, wheel DEP. S1: coarse 96, flags 2Dh
# (key track off, vib/autobend and PrsFreq on, velocity curve 3). S2: coarse
# 84, flags 29h. The other values are the stored bytes, or the stored bytes
# less 50 where the sheet shows them so.
sheet=(
    "Rim+Snare    Volume  100   Sources  PP--"
    ""
    "Vibrato   Depth        0   Speed       59   Shape      TRI   PrsDepth     0"
    "          Wheel      DEP"
    "AutoBend  Depth        0   Time         0   Vel-Depth    0   KS-Time      0"
    "          PrsFreq      0   Pitch Bend   0   KS Curve     5   Poly Mode  PL1"
    ""
    "                      S1   S2   S3   S4                   S1   S2   S3   S4"
    "Freq  Coarse (Fix)    96   84             Fine             0    0          "
    "      Key Track      OFF  OFF             Vib/AutoBend    ON  OFF          "
    "      PrsFreq         ON   ON             KS-Freq          0    0          "
    ""
    "Wave  Wave Select    209  207             AM S1.S2       OFF  OFF          "
    "      AM S3.S4                         "
    ""
    "Env   Level           84  100             Delay            0    0          "
    "      Attack           0    0             Decay           22   29          "
    "      Sustain          0    0             Release         23   29          "
    "      Vel Curve        3    3             Vel-Env Lev     50   50          "
    "      Prs-Env Lev      0    0             KS-Env Lev     -50   50          "
    "      Vel-Env Time     0    0             KS-Env Time      0    0          "
)
[ ${#sheet[@]} = 21 ] || fail "the expected sheet has ${#sheet[@]} lines"

start_shell

# On the screen: the head line at row 2 from column 2, the whole sheet below
# it in yellow on blue, the cursor at the start of the row after it.
launch
open_dump rim.syx
wait_for "Per page : 1"
keys Enter
wait_for "Sources  PP--"
expect_text 1 2 "│${sheet[0]}$(printf '%38s' '')│"
for i in "${!sheet[@]}"; do
    expect_text 2 $((i + 2)) "$(printf '%-78s' "${sheet[i]}")"
done
expect_colours 2 2 40 "$yellow_on_blue"
wait_cursor 2 23
keys x
check_given_back 0
echo "ok: the sheet on the screen"

# Printed to a file: Print, the device field five times on to File, one sheet
# to a page, the name. Three empty lines, the 21 lines, each with CR LF, and
# the form feed that ends the page.
launch
open_dump rim.syx
wait_for "Per page : 1"
keys Space Enter Space Space Space Space Space Enter Enter
wait_for "Device:    File"
wait_cursor 19 14
type_text sheet.txt
keys Enter
check_given_back 0
{
    printf '\r\n\r\n\r\n'
    printf '%s\r\n' "${sheet[@]}"
    printf '\f'
} >"$work/expected.txt"
head -c 48 "$work/sheet.txt" | cmp -s - <(printf '\r\n\r\n\r\n%s\r\n' "${sheet[0]}") ||
    fail "the file's head line: $(head -c 48 "$work/sheet.txt" | od -c | head -4)"
cmp "$work/expected.txt" "$work/sheet.txt" >&2 ||
    fail "the printed sheet differs: $(diff <(cat -A "$work/expected.txt") <(cat -A "$work/sheet.txt"))"
[ "$(ls "$work")" = "$(printf 'expected.txt\nrim.syx\nsheet.txt')" ] ||
    fail "files in the folder: $(ls "$work")"
echo "ok: the sheet printed to a file"
