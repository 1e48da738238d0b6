#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query, apt-get, sudo and id:
# what it runs as root, as a user with sudo and as a user without, and that it
# runs nothing when every package is there.
#   tests/scripts/install_deps.sh
set -u
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The stand-ins; PATH holds only them and the two tools the script needs, so
# that no real sudo or apt-get of this machine is found.
bin=$work/bin
mkdir -p "$bin"
ln -s "$(command -v grep)" "$bin/grep"
ln -s "$(command -v env)" "$bin/env"
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/bash
for p in $INSTALLED; do [ "$p" = "${!#}" ] && { echo 'install ok installed'; exit 0; }; done
exit 1
STUB
cat >"$bin/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} $*" >>"$LOG"
STUB
cat >"$bin/id" <<'STUB'
#!/bin/bash
echo "$FAKE_UID"
STUB
cat >"$bin/sudo.stub" <<'STUB'
#!/bin/bash
echo "sudo $1" >>"$LOG"
exec env -u DEBIAN_FRONTEND "$@"
STUB
chmod +x "$bin"/*

# run NAME UID SUDO(yes|no) INSTALLED -- PACKAGE...: runs the script, leaving
# its status in $status, its output in $out and what it ran in $ran.
run() {
    local uid=$2 with_sudo=$3 installed=$4
    shift 5
    rm -f "$bin/sudo" "$work/log"
    : >"$work/log"
    [ "$with_sudo" = yes ] && ln -s sudo.stub "$bin/sudo"
    out=$(PATH=$bin LOG=$work/log FAKE_UID=$uid INSTALLED=$installed DEBIAN_FRONTEND= \
        /bin/bash "$script" "$@" 2>&1)
    status=$?
    ran=$(cat "$work/log")
}

expect() { # NAME WHAT EXPECTED ACTUAL
    if [ "$3" != "$4" ]; then
        printf 'FAIL %s: %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3" "$4"
        failures=$((failures + 1))
    fi
}

run root 0 no "cmake" -- cmake tmux libvterm-dev
expect root status 0 "$status"
expect root output "Installing: tmux libvterm-dev
Installed: tmux libvterm-dev" "$out"
expect root "what it ran" "apt-get DEBIAN_FRONTEND=noninteractive update -qq
apt-get DEBIAN_FRONTEND=noninteractive install -y -qq tmux libvterm-dev" "$ran"

# The same as root, sudo or not on the machine.
run root-with-sudo 0 yes "cmake" -- cmake tmux libvterm-dev
expect root-with-sudo "what it ran" "apt-get DEBIAN_FRONTEND=noninteractive update -qq
apt-get DEBIAN_FRONTEND=noninteractive install -y -qq tmux libvterm-dev" "$ran"

# Through sudo, which drops DEBIAN_FRONTEND from the environment it passes on.
run user-with-sudo 1000 yes "cmake" -- cmake tmux
expect user-with-sudo status 0 "$status"
expect user-with-sudo output "Installing with sudo: tmux
Installed: tmux" "$out"
expect user-with-sudo "what it ran" "sudo env
apt-get DEBIAN_FRONTEND=noninteractive update -qq
sudo env
apt-get DEBIAN_FRONTEND=noninteractive install -y -qq tmux" "$ran"

run user-without-sudo 1000 no "" -- cmake tmux
expect user-without-sudo status 1 "$status"
expect user-without-sudo output "install-deps: this machine lacks cmake tmux; installing them needs root or sudo:
    apt-get install cmake tmux" "$out"
expect user-without-sudo "what it ran" "" "$ran"

run all-there 1000 no "cmake tmux" -- cmake tmux
expect all-there status 0 "$status"
expect all-there output "" "$out"
expect all-there "what it ran" "" "$ran"

[ "$failures" -eq 0 ] && echo "install-deps: all cases pass"
exit $((failures > 0))
