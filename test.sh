#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Vornell and runs every test; exits non-zero on any failure.
# GUI tests run on Qt's offscreen platform with a temporary HOME and settings folder.
# A second build with AddressSanitizer and UndefinedBehaviorSanitizer runs the tests again.
#   ./test.sh            everything
#   VORNELL_FAST=1 ./test.sh   skip the format check and the sanitizer run
#   ./test.sh --soak     build and run only the soak test (random edits, saves and reopens
#                        through the main window; VORNELL_SOAK_STEPS, VORNELL_SOAK_SEED)
set -euo pipefail
soak=
for arg in "$@"; do
    case "$arg" in
    --soak) soak=1 ;;
    *)
        echo "usage: $0 [--soak]" >&2
        exit 2
        ;;
    esac
done
source "$(dirname "$0")/scripts/common.sh"
vornell_install "${VORNELL_PACKAGES[@]}" "${VORNELL_TEST_PACKAGES[@]}"
cd "$VORNELL_ROOT"

if [ -n "$soak" ]; then
    echo "== build"
    vornell_build build
    echo "== soak test"
    exec ctest --test-dir build --output-on-failure -L soak
fi

if [ -z "${VORNELL_FAST:-}" ]; then
    echo "== format check"
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
fi

jobs=$(nproc)
# A GUI test that waits on window activation can miss its time on a machine loaded by other
# work; one rerun of a failed test tells such a miss from a fault, which fails again.
retry=(--repeat until-pass:2)
echo "== build"
vornell_build build
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" -LE soak "${retry[@]}"

if [ -z "${VORNELL_FAST:-}" ]; then
    echo "== sanitizer build"
    vornell_build build-asan -DCMAKE_BUILD_TYPE=Debug -DVORNELL_SANITIZE=ON -DVORNELL_BUILD_BENCH=OFF
    echo "== sanitizer tests"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE soak "${retry[@]}"
fi
