#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# --help, --version and unknown options of both programs, with no display to connect to: the
# desktop program must answer them before it opens a window.
#   packaging/check_command_line.sh VORNELL VORNELL_TOOL VERSION
set -euo pipefail
vornell=$1
tool=$2
version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# run NAME PROGRAM ARGS...: sets code, out and err
run() {
    local name=$1
    shift
    code=0
    "$@" >"$scratch/$name.out" 2>"$scratch/$name.err" || code=$?
    out=$(cat "$scratch/$name.out")
    err=$(cat "$scratch/$name.err")
}

for program in "$vornell" "$tool"; do
    name=$(basename "$program")
    run "$name" "$program" --help
    [ "$code" = 0 ] || fail "$name --help exits $code: $err"
    grep -qi "^usage: $name" <<<"$out" || fail "$name --help prints no usage: $out"
    grep -q -- "--version" <<<"$out" || fail "$name --help does not name --version"
    [ -z "$err" ] || fail "$name --help writes to stderr: $err"

    run "$name" "$program" --version
    [ "$code" = 0 ] && [ "$out" = "$name $version" ] && [ -z "$err" ] \
        || fail "$name --version: exit $code, '$out', '$err'"

    # A help that cannot be written is an error, not a success.
    code=0
    "$program" --help >/dev/full 2>/dev/null || code=$?
    [ "$code" = 1 ] || fail "$name --help to a full disk exits $code"

    for option in --bogus --help=x --versions; do
        run "$name" "$program" "$option"
        [ "$code" = 2 ] || fail "$name $option exits $code"
        [ -z "$out" ] || fail "$name $option writes to stdout: $out"
        grep -q "unknown option '$option'" <<<"$err" || fail "$name $option: $err"
    done
done
echo "ok"
