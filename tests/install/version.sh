#!/usr/bin/env bash
# One version: the one that CMakeLists.txt sets, written into the build's
# version.h, is the one the programs show and the one at the top of
# debian/changelog, which names the package's version.
#   tests/install/version.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
failures=0

expect() { # WHAT EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

version=$(sed -n 's/^project(vellumtone VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
expect "a version in CMakeLists.txt" yes "$([ -n "$version" ] && echo yes)"
expect "version.h" "#define VELLUMTONE_VERSION \"$version\"" \
    "$(grep '^#define VELLUMTONE_VERSION' "$build_dir/generated/version.h")"
expect "vellumtone-sheets --version" "vellumtone-sheets $version" \
    "$("$build_dir/vellumtone-sheets" --version)"
expect "vellumtone --version" "vellumtone $version" "$("$build_dir/vellumtone" --version)"
expect "debian/changelog" "$version" \
    "$(sed -n '1s/^vellumtone (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")"

if [ $failures -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "version: all passed"
