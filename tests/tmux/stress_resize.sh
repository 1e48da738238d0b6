#!/usr/bin/env bash
# A terminal made smaller than 80x25 shows the notice in place of the screen,
# and made 80x25 again shows the screen exactly as it was; a terminal that is
# too small from the start shows the notice, never a broken screen.
# Arguments: the program's path, the build folder.
set -euo pipefail
# A terminal of the type screen, no language set, and a title of the pane's
# own.
shell_term=screen shell_lang='' pane_title=stress-title
source "$(dirname "$0")/lib.bash"

notice="Vellumtone needs a terminal"

# The pane shows the notice and nothing of the screen behind it.
check_notice_only() {
    wait_for "$notice"
    if capture | grep -qE '┌|│|Press any key|Output:|STRESS'; then
        fail "the screen shows through the notice"
    fi
}

start_shell 80 25
write_bank bank.syx
launch
open_dump bank.syx
wait_for "STRESS 32"
t send-keys -t "$pane" Space Enter Space
wait_for "Print "
dialog=$(capture_colours)
cursor=$(show '#{cursor_x},#{cursor_y}')

t resize-window -t "$pane" -x 60 -y 20
wait_show '#{pane_width}x#{pane_height}' 60x20
check_notice_only
t resize-window -t "$pane" -x 80 -y 25
wait_show '#{pane_width}x#{pane_height}' 80x25
wait_screen "$dialog"
wait_show '#{cursor_x},#{cursor_y}' "$cursor"
echo "ok: 60x20 showed the notice, 80x25 the dialog as it was"

# The dialog still answers: Esc cancels the run and the file has no more records.
t send-keys -t "$pane" Escape
check_given_back
echo "ok: the terminal given back"

# Too small from the start (a new window's shell): the notice, and the
# banner once there is room.
new_window 70 20
launch
check_notice_only
# Keys typed at the notice are not for the hidden screen. The terminal is
# made larger only once the program has read them: a size that came before
# them would rightly make them keys of the screen.
pid=$(program_pid)
chars_read() { awk '$1 == "rchar:" { print $2 }' "/proc/$pid/io"; }
read_before=$(chars_read)
keys_read() {
    local now
    now=$(chars_read)
    wait_detail="$((now - read_before)) bytes read"
    [ $((now - read_before)) -ge 2 ]
}
t send-keys -t "$pane" x Enter
wait_until "the program to read the keys typed at the notice" keys_read
t resize-window -t "$pane" -x 80 -y 25
to_prompt
t send-keys -t "$pane" Enter
wait_for "No input file selected"
t send-keys -t "$pane" x
# Leaving the alternate screen at another size than it was entered at makes
# tmux itself reflow the shell's screen, so only the modes are compared here.
check_modes_back
echo "ok: a terminal of 70x20 at the start showed the notice, then the program"

# Ended while still too small (another new window's shell): everything is
# given back as it was.
new_window 70 20
launch
check_notice_only
kill -s TERM "$(program_pid)"
check_given_back
echo "ok: ended at 70x20, the terminal given back"
