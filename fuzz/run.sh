#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang into build-fuzz/ and runs each for SECONDS (default 60), all
# at once, each on a copy of its seed corpus. Findings (crash-*, leak-*, timeout-*) are left in
# build-fuzz/findings/TARGET/; replay one with build-fuzz/bin/fuzz_TARGET FILE. Exits non-zero
# when any target found something.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
vornell_install "${VORNELL_PACKAGES[@]}" clang
cd "$VORNELL_ROOT"

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(tree_file csv_import text_import html codec document_codec clipboard links)
fi

dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORNELL_BUILD_FUZZ=ON -DVORNELL_BUILD_TESTS=OFF -DVORNELL_BUILD_BENCH=OFF >/dev/null
ninja -C "$dir" "${targets[@]/#/fuzz_}"

pids=()
for target in "${targets[@]}"; do
    work="$dir/corpus/$target"
    findings="$dir/findings/$target"
    mkdir -p "$work" "$findings"
    cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
    # The Qt checks need no display; leaks are reported at exit only by the driver, so keep them.
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
        "$dir/bin/fuzz_$target" "$work" -max_total_time="$seconds" -max_len=65536 \
        -timeout=20 -rss_limit_mb=4096 -artifact_prefix="$findings/" -print_final_stats=1 \
        >"$dir/$target.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    if wait "${pids[$i]}"; then
        echo "== ${targets[$i]}: no finding ($(grep -o 'stat::number_of_executed_units: *[0-9]*' \
            "$dir/${targets[$i]}.log" | grep -o '[0-9]*$') runs)"
    else
        status=1
        echo "== ${targets[$i]}: FINDING, see $dir/${targets[$i]}.log and $dir/findings/${targets[$i]}/"
        grep -m1 -E 'finding:|ERROR: ' "$dir/${targets[$i]}.log" || true
    fi
done
exit $status
