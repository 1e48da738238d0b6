# Shared by the tmux tests: a private tmux server whose pane runs a plain
# shell in a folder of the test's own (new_window makes another, of a size of
# its own), ways to start the program there and drive it, to read the pane's
# text, cursor and colours, and to wait for what the pane shows with a
# deadline.
#
# Source it with the program's path as $1. The server is ended, and its
# socket file and the folder removed, when the test exits, and within a few
# seconds when it is killed at its time limit. (Named .bash so
# that the build does not take it for a test of its own.) Settings, given
# before it is sourced:
#   shell_term  TERM of the pane's shell and so of the program (tmux-256color)
#   shell_lang  LANG of the pane's shell, none when empty (C.UTF-8)
#   pane_title  a title given to the pane at the start, none when empty
#   shell_env   more NAME=value settings for the pane's shell and so for the
#               program, separated by blanks (none)

export LC_ALL=C.UTF-8  # the pane's glyphs are one character each to bash

command -v tmux >/dev/null || {
    echo "FAIL: tmux is not installed" >&2
    exit 1
}

shell_term=${shell_term-tmux-256color}
shell_lang=${shell_lang-C.UTF-8}
pane_title=${pane_title-}
shell_env=${shell_env-}

# The python3 of the tests: Debian's, which make test installs, where it is
# there, else the first on PATH. A version manager's shim that may come first
# on PATH takes several times as long to start as the interpreter itself.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

program=$(realpath "$1")
socket="vellumtone-$(basename "$0" .sh)-$$-$RANDOM"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumtone-tmux.XXXXXX")
pane=""

# Where tmux keeps the socket of the server named $socket. tmux leaves the
# file behind when its server ends, so the test removes it, and only it.
socket_path="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"

cleanup() {
    end_control
    tmux -L "$socket" kill-server >/dev/null 2>&1 || true
    [ ! -S "$socket_path" ] || rm -f "$socket_path"
    # The shell may still be writing its last file as the server goes down.
    rm -rf "$work" 2>/dev/null || { sleep 0.2; rm -rf "$work"; }
}
trap cleanup EXIT

# ctest ends a test at its time limit with SIGKILL, which runs no trap, and
# kills the test's processes, but not the server, which left them. A watcher
# of a session of its own, outside them, does the clean-up once the test's
# shell is gone: it sleeps until the shell's process ends (a pidfd, which
# becomes readable then), or where the kernel has no pidfds looks for the
# shell every tenth of a second.
clean_up_when_killed() {
    (setsid sh -c '"$5" -c "if True:
            import os, select, sys
            select.select([os.pidfd_open(int(sys.argv[1]))], [], [])" "$1" 2>/dev/null ||
            while kill -0 "$1" 2>/dev/null; do sleep 0.1; done
        tmux -L "$2" kill-server 2>/dev/null
        rm -f "$3"
        rm -rf "$4"' _ "$$" "$socket" "$socket_path" "$work" "$python" </dev/null >/dev/null 2>&1 &)
}

# Once the server is up, the test's commands go to it through one client in
# control mode (tmux -C), where a client started for each command would cost
# a process start each time: a command is a line of its words, each quoted
# for tmux, and its answer the lines between the %begin and the %end (or
# %error) that frame it; the notifications between answers are passed over,
# and the pane's output is not sent to this client at all. A command with a
# line feed in a word, which a line cannot carry, and every command before
# the control client is there or once it is gone, start a client of their
# own.
control_in=""
control_out=""
reply=()

start_control() {
    local line
    coproc tmux_control { exec tmux -L "$socket" -C attach-session 2>/dev/null; }
    exec {control_in}>&"${tmux_control[1]}" {control_out}<&"${tmux_control[0]}"
    # The answer to the attach itself comes first.
    while IFS= read -r -u "$control_out" line; do
        [[ $line != "%end "* ]] || break
    done
    t refresh-client -f no-output
}

# Ends the server through the control client, reading what it still sends
# until the client has gone: a server whose control client's answers are no
# longer read does not end, and neither does the client.
end_control() {
    local line deadline=$((SECONDS + 3))
    [ -n "$control_in" ] || return 0
    trap '' PIPE  # the client may have gone already
    printf 'kill-server\n' >&"$control_in" || return 0
    while [ $SECONDS -lt $deadline ] && IFS= read -r -t 1 -u "$control_out" line; do :; done
    control_in=""
}

# Sends one command through the control client; its answer's lines in
# reply. False where tmux says it failed.
control() {
    local words="" word line number=""
    for word in "$@"; do words+=" '${word//\'/\'\\\'\'}'"; done
    reply=()
    # A client gone with its server is an error to write to, not SIGPIPE.
    trap '' PIPE
    printf '%s\n' "${words# }" >&"$control_in" 2>/dev/null || number=gone
    trap - PIPE
    [ "$number" != gone ] || { control_in=""; return 1; }
    while IFS= read -r -u "$control_out" line; do
        if [ -z "$number" ]; then
            [[ $line == "%begin "* ]] || continue
            number=${line#%begin * }
            number=${number%% *}
        elif [[ $line == "%end "*" $number "* ]]; then
            return 0
        elif [[ $line == "%error "*" $number "* ]]; then
            return 1
        else
            reply+=("$line")
        fi
    done
    # The control client ended with the server: no more commands through it.
    control_in=""
    return 1
}

# A command to the server, its output and status as tmux's own client gives
# them.
t() {
    if [ -z "$control_in" ] || [[ $* == *$'\n'* ]]; then
        tmux -L "$socket" "$@"
    elif control "$@"; then
        [ ${#reply[@]} = 0 ] || printf '%s\n' "${reply[@]}"
    else
        [ ${#reply[@]} = 0 ] || printf '%s\n' "${reply[@]}" >&2
        return 1
    fi
}

# The pane's rows, or with -e their colours too, into reply.
capture_rows() {
    if [ -n "$control_in" ] && control capture-pane -p "$@" -t "$pane"; then return 0; fi
    mapfile -t reply < <(tmux -L "$socket" capture-pane -p "$@" -t "$pane")
}
capture() { capture_rows && printf '%s\n' "${reply[@]}"; }
capture_colours() { capture_rows -e && printf '%s\n' "${reply[@]}"; }
# The value of a format of display-message, into shown.
show_into() {
    if [ -n "$control_in" ] && control display-message -p -t "$pane" "$1"; then
        shown=${reply[0]-}
    else
        shown=$(tmux -L "$socket" display-message -p -t "$pane" "$1")
    fi
}
show() { show_into "$1" && printf '%s\n' "$shown"; }

fail() {
    echo "FAIL: $*" >&2
    echo "--- the pane:" >&2
    capture >&2 || true
    exit 1
}

# Runs the command until it succeeds, for up to 10 seconds; false if it never
# did.
poll_until() {
    local deadline=$((SECONDS + 10))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        nap
    done
}

# Two milliseconds of sleep within the shell: a read that times out on a
# pipe that this shell holds both ends of, and so never writes to or closes.
exec {nap_pipe}<> <(:)
nap() { read -r -t 0.002 -u "$nap_pipe" _ || true; }

# Waits, for up to 10 seconds, until the command succeeds; else fails with
# the description and what the command last left in wait_detail.
wait_until() {
    local what=$1
    shift
    wait_detail=""
    poll_until "$@" || fail "waited in vain for $what${wait_detail:+ ($wait_detail)}"
}

shows() {
    local rows
    capture_rows || return 1
    printf -v rows '%s\n' "${reply[@]}"
    [[ $rows == *"$1"* ]]
}
shows_value() {
    show_into "$1"
    wait_detail="it is $shown"
    [ "$shown" = "$2" ]
}

# Waits until the pane shows the text (a fixed string).
wait_for() { wait_until "the text: $1" shows "$1"; }

# Waits until a format of display-message gives the value.
wait_show() { wait_until "$1 to be $2" shows_value "$1" "$2"; }

# Waits until the pane's contents, colours included, equal the given capture.
screen_is() {
    local rows
    capture_rows -e || return 1
    printf -v rows '%s\n' "${reply[@]}"
    # As a command substitution gives it: without the line feeds at the end.
    while [[ $rows == *$'\n' ]]; do rows=${rows%$'\n'}; done
    [ "$rows" = "$1" ]
}
wait_screen() {
    poll_until screen_is "$1" || {
        diff <(echo "$1") <(capture_colours) >&2
        fail "the screen did not come back as it was"
    }
}

# Waits until the cursor stands at screen column and row, counted from 1.
wait_cursor() {
    wait_until "the cursor at column $1 row $2 (x,y from 0)" \
        shows_value '#{cursor_x},#{cursor_y}' "$(($1 - 1)),$(($2 - 1))"
}

# The text of screen row $1 (from 1), as the pane shows it.
row() {
    capture_rows || return 1
    [ "$1" -gt ${#reply[@]} ] || printf '%s\n' "${reply[$1 - 1]}"
}

# `length` characters of screen row `row` from screen column `column`, into
# found.
text_at() {
    local line=""
    capture_rows || return 1
    [ "$2" -gt ${#reply[@]} ] || line=${reply[$2 - 1]}
    printf -v line '%-80s' "$line"  # the capture leaves out trailing blanks
    found=${line:$(($1 - 1)):$3}
}

# Whether the text at column, row is the given one.
has_text() {
    local found
    text_at "$1" "$2" "${#3}"
    wait_detail="found [$found]"
    [ "$found" = "$3" ]
}

# Waits until the text at column, row is the expected one.
expect_text() { wait_until "row $2 from column $1 to show [$3]" has_text "$@"; }

# Colours of the cells of screen row $1 into cell_colour[column] as
# "foreground/background" in the terminal's colour numbers (0-15, the bright
# ones 8-15, a bold dark colour counting as its bright form; -1 for the
# terminal's default), read from the pane's SGR sequences. The capture gives
# only the changes from cell to cell, across the ends of rows too, so every
# row up to the one wanted is read; the colours of the rows read are kept
# for the next call while the capture stays the same.
colours_capture=""
colours_rows=0
colours_kept=()
read_colours() {
    local line rest text r fg=-1 bg=-1 bold=0 params p c k column shown csi=$'\e[' capture
    local -a codes
    cell_colour=()
    capture_rows -e || return 1
    printf -v capture '%s\n' "${reply[@]}"
    if [ "$capture" != "$colours_capture" ] || [ "$1" -gt $colours_rows ]; then
        colours_capture=$capture
        colours_rows=0
        colours_kept=()
        local IFS=';'
        for ((r = 1; r <= $1 && r <= ${#reply[@]}; r++)); do
            line=${reply[r - 1]}
            column=1
            rest=$line
            while [ -n "$rest" ]; do
                # The text up to the next SGR sequence, in the colours set so far.
                text=${rest%%"$csi"*}
                if [ -n "$text" ]; then
                    shown=$fg
                    [ $bold = 1 ] && [ "$fg" -ge 0 ] && [ "$fg" -lt 8 ] && shown=$((fg + 8))
                    # The run of cells: its first column, its length, its colours.
                    colours_kept[r]+="$column ${#text} $shown/$bg;"
                fi
                column=$((column + ${#text}))
                rest=${rest:${#text}}
                [ -n "$rest" ] || break
                rest=${rest:2}
                params=${rest%%m*}
                rest=${rest:${#params}+1}
                # Split at the semicolons (IFS), empty numbers kept.
                codes=(${params:-0})
                p=0
                while [ $p -lt ${#codes[@]} ]; do
                    c=${codes[p]:-0}
                    case $c in
                        0) fg=-1 bg=-1 bold=0 ;;
                        1) bold=1 ;;
                        22) bold=0 ;;
                        3[0-7]) fg=$((c - 30)) ;;
                        39) fg=-1 ;;
                        4[0-7]) bg=$((c - 40)) ;;
                        49) bg=-1 ;;
                        9[0-7]) fg=$((c - 90 + 8)) ;;
                        10[0-7]) bg=$((c - 100 + 8)) ;;
                        38) fg=${codes[p + 2]}; p=$((p + 2)) ;;
                        48) bg=${codes[p + 2]}; p=$((p + 2)) ;;
                    esac
                    p=$((p + 1))
                done
            done
            colours_rows=$r
        done
        # Rows the capture does not have count as read, and empty.
        [ $colours_rows -ge "$1" ] || colours_rows=$1
    fi
    local runs=${colours_kept[$1]-} run count colours
    while [ -n "$runs" ]; do
        run=${runs%%;*}
        runs=${runs#*;}
        column=${run%% *}
        run=${run#* }
        count=${run%% *}
        colours=${run#* }
        for ((k = 0; k < count; k++)); do cell_colour[column + k]=$colours; done
    done
}

# Colours the terminal shows for the PC's attributes of the program.
yellow_on_blue=11/4
dark_grey_on_light_grey=8/7

# Whether `count` cells of row `row` from column `column` show the colours;
# if not, wait_detail says where they differ.
has_colours() {
    local column=$1 row=$2 count=$3 colours=$4 c
    read_colours "$row"
    for ((c = column; c < column + count; c++)); do
        if [ "${cell_colour[c]:-}" != "$colours" ]; then
            wait_detail="column $c shows ${cell_colour[c]:-none}"
            return 1
        fi
    done
}

# Waits until `count` cells of row `row` from column `column` show the
# colours.
expect_colours() {
    wait_until "$3 cells of row $2 from column $1 in colours $4" has_colours "$@"
}

# A server with one pane of $1 columns and $2 rows (80 and 25 if not given)
# running bash without any user settings at a prompt "$ ", in the test's
# folder (its home too, with no system devices file). tmux sends the bytes
# of a key at once, so the program waits only 5 ms after a lone Esc for the
# rest of a key's sequence.
shell_command="env -i PATH=/usr/bin:/bin HOME=$work XDG_CONFIG_DIRS=$work/no-system-config HISTFILE=/dev/null VELLUMTONE_TEST_ESCAPE_DELAY_MS=5 ${shell_lang:+LANG=$shell_lang }${shell_env:+$shell_env }TERM=$shell_term PS1='$ ' \
    bash --norc --noprofile"
start_shell() {
    t -f /dev/null new-session -d -x "${1:-80}" -y "${2:-25}" -c "$work" "$shell_command"
    t set-option -w window-size manual
    socket_path=$(t display-message -p '#{socket_path}')
    clean_up_when_killed
    start_control
    pane=$(t list-panes -F '#{pane_id}')
    [ -z "$pane_title" ] || t select-pane -t "$pane" -T "$pane_title"
    wait_for '$'
}

# The same shell in a new window of $1 columns and $2 rows (of a session of
# its own), its pane the test's pane from then on: tmux gives a pane a new
# size at most every quarter of a second, and a pane made at a size has it
# at once. (The window size is kept by each window's own option: tmux 3.3
# ends when a window is made while the global one says manual.)
new_window() {
    pane=$(t new-session -d -x "$1" -y "$2" -c "$work" -P -F '#{pane_id}' "$shell_command")
    t set-option -w -t "$pane" window-size manual
    [ -z "$pane_title" ] || t select-pane -t "$pane" -T "$pane_title"
    wait_for '$'
}

# Types a line at the shell.
type_line() {
    t send-keys -t "$pane" -l -- "$1"
    t send-keys -t "$pane" Enter
}

# Sends keys by tmux's names (Space, Enter, Escape, Up, F10, ...).
keys() { t send-keys -t "$pane" "$@"; }
# Types text as it stands.
type_text() { t send-keys -t "$pane" -l -- "$1"; }

# Keeps the shell's terminal modes in before.txt, clears its screen, marks
# its first row and starts the program on the second, with its process id in
# pid. Returns when the program has taken the alternate screen. Nothing more
# stands on the command line: a program stopped by Ctrl-Z or SIGTSTP gives
# the shell back its prompt, and the shell would run the rest of the line at
# once; what comes after the real end is typed by check_modes_back.
launch() {
    local command
    command=$(printf '%q' "$program")
    rm -f "$work/pid"
    type_line "stty -a > before.txt; clear; printf 'SHELL-MARK\n'; sh -c 'echo \$\$ > pid; exec \"\$0\"' $command"
    wait_show '#{alternate_on}' 1
}

# Dismisses the banner and waits for the file prompt.
to_prompt() {
    wait_for "Press any key to continue"
    keys x
    wait_for "Enter name of input file:"
}

# Goes on to the file prompt and opens the dump file named.
open_dump() {
    to_prompt
    type_text "$1"
    keys Enter
}

# The program's process id, as written when it started.
program_pid() {
    wait_until "the program to start" test -s "$work/pid"
    cat "$work/pid"
}

# Two outputs of stty -a give the same modes; the size may differ.
same_modes() {
    diff <(sed 's/rows [0-9]*; columns [0-9]*; //' "$1") \
        <(sed 's/rows [0-9]*; columns [0-9]*; //' "$2") >&2
}

# The program has ended: its process is gone.
program_gone() { [ ! -e "/proc/$(cat "$work/pid")" ]; }

# After the program has ended: the shell's screen (alternate screen left),
# the cursor shown and the terminal modes as before the start. Once the
# program is gone, the shell is given a line that writes its exit status
# and the modes after it.
check_modes_back() {
    wait_until "the program to start" test -s "$work/pid"
    wait_until "the program to end" program_gone
    wait_show '#{alternate_on}' 0
    [ "$(show '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
    # The mark is written AFTER-''DONE so that the typed line does not show
    # it: only the shell's output does, once stty is done.
    type_line "echo EXIT-\$?; stty -a > after.txt; echo AFTER-''DONE"
    wait_for AFTER-DONE
    wait_until "the modes after the end" test -s "$work/after.txt"
    same_modes "$work/before.txt" "$work/after.txt" || fail "the terminal modes changed"
}

# And with nothing printed in between: the mark where it was, the shell's
# prompt on the row below it (where the program left the cursor), the
# program's exit status (the status $1 if given), and the shell's colours
# plain.
check_given_back() {
    local status=${1:-*}
    check_modes_back
    local lines
    mapfile -t lines < <(capture)
    [ "${lines[0]}" = SHELL-MARK ] || fail "the shell's screen is not back: [${lines[0]}]"
    [[ ${lines[1]} == '$ echo EXIT-'* ]] || fail "the cursor did not come back below the mark"
    [[ ${lines[2]} == EXIT-$status ]] || fail "the program's end: [${lines[2]}]"
    mapfile -t lines < <(capture_colours)
    [ "${lines[3]}" = AFTER-DONE ] || fail "the shell's colours are not plain: ${lines[3]}"
    rm -f "$work/pid" "$work/before.txt" "$work/after.txt"
}

# Name bytes 0 to 9 of the first `count` patches in a dump file whose
# patches of `size` bytes follow an 8-byte head, into names[0] on (one
# reading of the file; the names are printable ASCII).
patch_names() {
    local -a bytes
    local name byte i=0
    names=()
    while read -r -a bytes; do
        name=""
        for byte in "${bytes[@]:0:10}"; do name+="\\x$byte"; done
        printf -v "names[i++]" "$name"
    done < <(od -An -v -tx1 -w"$2" -j 8 -N $(($2 * $3)) "$1")
}

# A bank of 32 singles named STRESS 01 to STRESS 32, or with the names given
# (ten bytes each, as octal escapes allow) for the first slots.
write_bank() {
    "$python" - "$work/$1" "${@:2}" <<'EOF'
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
