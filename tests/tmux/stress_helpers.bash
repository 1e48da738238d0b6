# Shared by the stress_*.sh tests: a private tmux server whose one pane runs a
# plain shell in a folder of the test's own, and ways to drive the program in
# it and to wait, with a deadline, for what the pane shows.
#
# Source it with the program's path as $1. Everything started here is ended,
# and the folder removed, when the test exits.

program=$(realpath "$1")
socket="vellumtone-stress-$$-$RANDOM"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumtone-stress.XXXXXX")
pane=""

cleanup() {
    tmux -L "$socket" kill-server >/dev/null 2>&1 || true
    # The shell may still be writing its last file as the server goes down.
    rm -rf "$work" 2>/dev/null || { sleep 0.2; rm -rf "$work"; }
}
trap cleanup EXIT

t() { tmux -L "$socket" "$@"; }
capture() { t capture-pane -p -t "$pane"; }
capture_colours() { t capture-pane -p -e -t "$pane"; }
show() { t display-message -p -t "$pane" "$1"; }

fail() {
    echo "FAIL: $*" >&2
    echo "--- the pane:" >&2
    capture >&2 || true
    exit 1
}

# Waits until the pane shows the text (a fixed string), for up to 10 seconds.
wait_for() {
    local deadline=$((SECONDS + 10))
    until capture | grep -qF -- "$1"; do
        [ $SECONDS -lt $deadline ] || fail "waited in vain for: $1"
        sleep 0.05
    done
}

# Waits until a format of display-message gives the value.
wait_show() {
    local deadline=$((SECONDS + 10))
    until [ "$(show "$1")" = "$2" ]; do
        [ $SECONDS -lt $deadline ] || fail "$1 is $(show "$1"), not $2"
        sleep 0.05
    done
}

# Waits until the pane's contents, colours included, equal the given capture.
wait_screen() {
    local deadline=$((SECONDS + 10))
    until [ "$(capture_colours)" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || {
            diff <(echo "$1") <(capture_colours) >&2
            fail "the screen did not come back as it was"
        }
        sleep 0.05
    done
}

# A server with one pane of the size given, running bash without any user
# settings at a prompt "$ ".
start_shell() {
    t -f /dev/null new-session -d -x "$1" -y "$2" -c "$work" \
        "env -i PATH=/usr/bin:/bin HOME=$work HISTFILE=/dev/null TERM=screen PS1='$ ' bash --norc --noprofile"
    t set-option -g window-size manual
    pane=$(t list-panes -F '#{pane_id}')
    t select-pane -t "$pane" -T stress-title
    wait_for '$'
}

# Types a line at the shell.
type_line() { t send-keys -t "$pane" -l -- "$1"; t send-keys -t "$pane" Enter; }

# Keeps the shell's terminal modes in before.txt, clears its screen, marks
# its first row and starts the program on the second, with its process id in
# pid. When the program has ended, its status and the modes after it follow.
launch() {
    local command
    command=$(printf '%q' "$program")
    type_line "stty -a > before.txt; clear; printf 'SHELL-MARK\n'; sh -c 'echo \$\$ > pid; exec \"\$0\"' $command; echo EXIT-\$?; stty -a > after.txt; echo AFTER-DONE"
    wait_show '#{alternate_on}' 1
}

# The program's process id, as written when it started.
program_pid() {
    local deadline=$((SECONDS + 10))
    until [ -s "$work/pid" ]; do
        [ $SECONDS -lt $deadline ] || fail "the program did not start"
        sleep 0.05
    done
    cat "$work/pid"
}

# Two outputs of stty -a give the same modes; the size may differ.
same_modes() {
    diff <(sed 's/rows [0-9]*; columns [0-9]*; //' "$1") \
        <(sed 's/rows [0-9]*; columns [0-9]*; //' "$2") >&2
}

# After the program has ended: the shell's screen (alternate screen left),
# the cursor shown and the terminal modes as before the start.
check_modes_back() {
    wait_for AFTER-DONE
    wait_show '#{alternate_on}' 0
    [ "$(show '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
    same_modes "$work/before.txt" "$work/after.txt" || fail "the terminal modes changed"
}

# And with nothing printed in between: the mark where it was, the cursor on
# the row below it, and the shell's colours plain.
check_given_back() {
    check_modes_back
    local lines
    mapfile -t lines < <(capture)
    [ "${lines[0]}" = SHELL-MARK ] || fail "the shell's screen is not back: ${lines[0]}"
    [[ ${lines[1]} == EXIT-* ]] || fail "the cursor did not come back below the mark"
    mapfile -t lines < <(capture_colours)
    [ "${lines[2]}" = AFTER-DONE ] || fail "the shell's colours are not plain: ${lines[2]}"
    rm -f "$work/pid" "$work/before.txt" "$work/after.txt"
}

# A bank of 32 singles named STRESS 01 to STRESS 32, or with the names given
# (ten bytes each, as octal escapes allow) for the first slots.
write_bank() {
    python3 - "$work/$1" "${@:2}" <<'EOF'
import sys
names = [f"STRESS {i:02d}".encode() for i in range(1, 33)]
for i, given in enumerate(sys.argv[2:]):
    names[i] = given.encode("latin-1").decode("unicode_escape").encode("latin-1")
data = bytes([0xF0, 0x40, 0x00, 0x21, 0x00, 0x03, 0x00, 0x00])
for name in names:
    body = [0x32] * 78
    body[1] = 0x0C  # four sources
    body[12] = 0x00  # none muted
    data += name.ljust(10)[:10] + bytes(body)
data += b"\xF7"
open(sys.argv[1], "wb").write(data)
EOF
}
