#!/usr/bin/env bash
# Patch names that hold terminal control sequences (clear the screen, set the
# window title, leave the alternate screen, reset the terminal) are shown as
# glyphs in the grid and on the sheets: none of their bytes reaches the
# terminal raw, so the screen is not cleared and the title stays.
# Arguments: the program's path, the build folder.
set -euo pipefail
# A terminal of the type screen, no language set, and a title of the pane's
# own.
shell_term=screen shell_lang='' pane_title=stress-title
source "$(dirname "$0")/lib.bash"

start_shell 80 25
write_bank names.syx '\x1b[2JCLEAR!' '\x1b]2;PWN\x07x' '\x1b]2;PWN\x1b\\' '\x1b[?1049lAL' \
    '\x1bcRESET!!!' '\x9b2J\x9b?25l'
title=$(show '#{pane_title}')

# The terminal still shows the program's own screen, under its own title.
check_untouched() {
    [ "$(show '#{pane_title}')" = "$title" ] || fail "the title became $(show '#{pane_title}')"
    [ "$(show '#{alternate_on}')" = 1 ] || fail "the alternate screen was left"
    [ "$(show '#{cursor_flag}')" = 1 ] || fail "the cursor was hidden"
    local lines
    mapfile -t lines < <(capture)
    [[ ${lines[0]} == ┌* ]] || fail "the desktop's frame is gone: $1"
    [[ ${lines[24]} == └* ]] || fail "the desktop's frame is gone: $1"
}

launch
open_dump names.syx
wait_for "STRESS 32"
# ESC is shown as its glyph, and so is the one-byte CSI 0x9B. (The grid is
# drawn at once in the glyphs of the C locale, and again in UTF-8 once tmux
# has answered that it shows UTF-8.)
for shown in '←[2JCLEAR!' '←]2;PWN' '←[?1049lAL' '←cRESET!!!' '¢2J¢?25l' 'STRESS 07'; do
    wait_until "the grid to show $shown" shows "$shown"
done
check_untouched "in the grid"
echo "ok: the grid shows the names as glyphs"

# Their sheets on the screen, one after another.
t send-keys -t "$pane" Space Down Space Down Space Down Space Down Space Down Space Enter Enter
# The bell byte of the second name rings and takes no cell.
head_line_shows() { capture_rows && [[ ${reply[1]-} == "│$1"*Volume* ]]; }
for shown in '←[2JCLEAR!' '←]2;PWNx' '←]2;PWN←\' '←[?1049lAL' '←cRESET!!!' '¢2J¢?25l'; do
    wait_until "the sheet's head line to show $shown" head_line_shows "$shown"
    check_untouched "on the sheet of $shown"
    t send-keys -t "$pane" Space
done
check_given_back
[ "$(show '#{pane_title}')" = "$title" ] || fail "the title changed"
echo "ok: the sheets show the names as glyphs, and the shell's screen is back"
