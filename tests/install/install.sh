#!/usr/bin/env bash
# make install and make uninstall into a staging folder (DESTDIR): the exact
# files install puts under PREFIX, their modes, the installed programs and
# completion working from there, and uninstall leaving no file behind. The
# programs, man pages and tree are those of the build under test.
#   tests/install/install.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() { # WHAT EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

# make in the source tree with the build under test, its build not run again.
run_make() {
    make -s -C "$source_dir" -o programs -o configure -o deps BUILD="$build_dir" "$@" >"$work/make.log" 2>&1
    local status=$?
    [ $status -eq 0 ] || { echo "make $* failed:"; cat "$work/make.log"; }
    return $status
}

# Files and links under a folder, one a line, with their modes.
listing() { (cd "$1" && find . ! -type d -printf '%m %P\n' | LC_ALL=C sort); }
folders() { (cd "$1" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort); }

examples='bank_multis.syx bank_singles.syx demo_brass.syx edisyn_KawaiK1.iD8.RimSnare.syx multi_demo.syx'
expected_files() { # PREFIX without its leading /
    local p=$1
    {
        echo "755 $p/bin/vellumtone"
        echo "755 $p/bin/vellumtone-sheets"
        echo "644 $p/share/bash-completion/completions/vellumtone"
        echo "777 $p/share/bash-completion/completions/vellumtone-sheets"
        echo "644 $p/share/doc/vellumtone/LICENSE"
        echo "644 $p/share/doc/vellumtone/README.md"
        echo "644 $p/share/doc/vellumtone/examples/LICENSE.Apache-2.0"
        echo "644 $p/share/doc/vellumtone/examples/README.md"
        for f in $examples; do echo "644 $p/share/doc/vellumtone/examples/$f"; done
        echo "644 $p/share/man/man1/vellumtone-sheets.1"
        echo "644 $p/share/man/man1/vellumtone.1"
        echo "644 $p/share/man/man5/vellumtone-devices.5"
    } | LC_ALL=C sort
}

# The default prefix is /usr/local.
stage=$work/default
run_make install DESTDIR="$stage" || exit 1
expect "files installed under the default prefix" "$(expected_files usr/local)" "$(listing "$stage")"

# PREFIX=/usr, as the package installs.
stage=$work/stage
run_make install DESTDIR="$stage" PREFIX=/usr || exit 1
expect "files installed under PREFIX=/usr" "$(expected_files usr)" "$(listing "$stage")"
expect "the completion's second name" "vellumtone" \
    "$(readlink "$stage/usr/share/bash-completion/completions/vellumtone-sheets")"
for f in $examples README.md LICENSE.Apache-2.0; do
    cmp -s "$source_dir/examples/$f" "$stage/usr/share/doc/vellumtone/examples/$f" ||
        expect "examples/$f installed as it is" same different
done
for page in man1/vellumtone.1 man1/vellumtone-sheets.1 man5/vellumtone-devices.5; do
    cmp -s "$build_dir/man/${page#*/}" "$stage/usr/share/man/$page" ||
        expect "the built $page installed" same different
done

# The installed programs run, and the completion loads by the name that
# bash-completion looks for when vellumtone-sheets is completed first.
version=$(sed -n 's/^#define VELLUMTONE_VERSION "\(.*\)"$/\1/p' "$build_dir/generated/version.h")
expect "installed vellumtone --version" "vellumtone $version" "$("$stage/usr/bin/vellumtone" --version)"
expect "installed vellumtone-sheets --version" "vellumtone-sheets $version" \
    "$("$stage/usr/bin/vellumtone-sheets" --version)"
sheet=$("$stage/usr/bin/vellumtone-sheets" "$stage/usr/share/doc/vellumtone/examples/demo_brass.syx")
expect "installed vellumtone-sheets on an installed example" "Demo Brass" \
    "$(grep -o 'Demo Brass' <<<"$sheet" | head -1)"
expect "completion loaded through its second name" \
    "complete -F _vellumtone_sheets vellumtone-sheets" \
    "$(bash --norc --noprofile -c \
        "source '$stage/usr/share/bash-completion/completions/vellumtone-sheets' && complete -p vellumtone-sheets")"

# Uninstall removes every file and the program's own folders; the shared
# folders stay, and so does a file of someone else's in them.
touch "$stage/usr/bin/other-program"
run_make uninstall DESTDIR="$stage" PREFIX=/usr || exit 1
expect "files left after uninstall" "644 usr/bin/other-program" "$(listing "$stage")"
expect "folders left after uninstall" "$(printf '%s\n' usr usr/bin usr/share usr/share/bash-completion \
    usr/share/bash-completion/completions usr/share/doc usr/share/man usr/share/man/man1 usr/share/man/man5)" \
    "$(folders "$stage")"
# A second uninstall finds nothing to remove and still succeeds.
run_make uninstall DESTDIR="$stage" PREFIX=/usr || expect "a second uninstall" success failure

if [ $failures -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "make install and uninstall: all passed"
