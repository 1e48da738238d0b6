#!/usr/bin/env bash
# A tmux test that ctest ends at its time limit, with SIGKILL to its
# processes and so no trap of its own: its server still ends within a few
# seconds, and its socket file and folder go.
# Arguments: the program's path and the build folder.
set -u
source "$(dirname "$0")/lib.bash"
lib=$(realpath "$(dirname "$0")/lib.bash")

# A test held up once its shell has started, in a process group of its own
# that is then killed whole; it says where its server's socket and folder
# are, and the server's process id.
setsid bash -c 'source "$1" "$2"
    start_shell
    printf "%s\n%s\n%s\n" "$socket_path" "$work" "$(t display-message -p "#{pid}")" >"$3.new"
    mv "$3.new" "$3"
    exec sleep 60' _ "$lib" "$program" "$work/held" </dev/null >/dev/null 2>&1 &
held=$!
wait_until "the held test's shell" test -s "$work/held"
{
    read -r held_socket
    read -r held_work
    read -r held_server
} <"$work/held"
[ -S "$held_socket" ] && [ -d "$held_work" ] && kill -0 "$held_server" ||
    fail "the held test has no server, socket or folder"
kill -KILL -- "-$held"

# Ended: no such process, or one that has ended and waits only to be reaped
# by init (a zombie, which kill -0 still finds), which may take its time.
gone() {
    local state
    state=$(sed 's/.*) \([A-Za-z]\).*/\1/' "/proc/$1/stat" 2>/dev/null) || return 0
    [ "$state" = Z ]
}
wait_until "the held test's server to end" gone "$held_server"
wait_until "its socket file to go" test ! -e "$held_socket"
wait_until "its folder to go" test ! -e "$held_work"
echo "a test killed at its limit: all cleaned up"
