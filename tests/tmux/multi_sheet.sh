#!/usr/bin/env bash
# A multi patch, INIT MULTI, on the screen of a real terminal: its sheet of
# eight section columns, then the shell's screen back after a key.
# Arguments: the program's path, the build folder.
set -euo pipefail
source "$(dirname "$0")/lib.bash"

cp "$(dirname "$0")/../fixtures/edisyn_KawaiK1Multi.init.syx" "$work/init.syx"

# The sheet, worked out from the bytes of the file. Volume 63h is 100. The
# single-assign bytes 38 00 03 37 0D 17 1D 36 read iD-1 IA-1 IA-4 iC-8 IB-6
# IC-8 ID-6 iC-7. Every zone runs from note 0 (C -2) to 127 (G 8). The poly
# bytes are 10h, then 50h seven times: poly 0 (VR) and output 1 (L+R) in
# every section, bit 6 not counted, so all eight are on. The channel bytes
# 00 to 07 are channels 1 to 8 with velocity switch ALL. Transpose 18h shows
# 0, tune 32h 0, level 64h 100.
sheet=(
    "INIT MULTI   Volume  100   Sections  12345678"
    ""
    "Win 1 Sngl Assign   iD-1 IA-1 IA-4 iC-8 IB-6 IC-8 ID-6 iC-7"
    ""
    "Win 2 Zone Lo       C -2 C -2 C -2 C -2 C -2 C -2 C -2 C -2"
    "      Zone Hi       G  8 G  8 G  8 G  8 G  8 G  8 G  8 G  8"
    "      Velocity SW    ALL  ALL  ALL  ALL  ALL  ALL  ALL  ALL"
    ""
    "Win 3 Poly            VR   VR   VR   VR   VR   VR   VR   VR"
    "      Rcv Ch           1    2    3    4    5    6    7    8"
    ""
    "Win 4 Transpose        0    0    0    0    0    0    0    0"
    "      Tune             0    0    0    0    0    0    0    0"
    "      Level          100  100  100  100  100  100  100  100"
    "      Output         L+R  L+R  L+R  L+R  L+R  L+R  L+R  L+R"
    ""
)

start_shell
launch
open_dump init.syx
wait_for "Per page : 1"
keys Enter
wait_for "Sections  12345678"

# The head line at row 2 from column 2, the row labels and every cell in the
# rows below it, the rest of the desktop blank, the cursor after the sheet.
for i in "${!sheet[@]}"; do
    expect_text 2 $((i + 2)) "$(printf '%-78s' "${sheet[i]}")"
done
for r in $(seq 18 24); do expect_text 1 "$r" "│$(printf '%78s' '')│"; done
expect_colours 2 4 59 "$yellow_on_blue"
wait_cursor 2 18
keys x
check_given_back 0
echo "ok: the multi sheet on the screen"
