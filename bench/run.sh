#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in a release build (build-bench/), generates the benchmark notebooks with
# make_large_tree and prints one table of medians, each figure beside its baseline measured in
# the same run on the same bytes: reading the file (cat), writing as many bytes plus fsync, the
# same written crash-safe (temporary file, fsync, rename, folder fsync), memmem over all titles
# and articles, and the start-up of an empty Qt main window. Not part of test.sh.
#   bench/run.sh                       10k and 100k nodes, 100,000 children, a 100,000-level
#                                      chain, 1,000,000-character articles (a few minutes)
#   VORNELL_BENCH_FULL=1 bench/run.sh  also the 1,000,000-node notebook (1 GB; some more minutes)
#   VORNELL_BENCH_ROUNDS=N             rounds per figure (default 5; 3 for the 1M cases)
#   VORNELL_BENCH_DATA=DIR             where the notebooks go (default build-bench/data)
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
vornell_install "${VORNELL_PACKAGES[@]}"
cd "$VORNELL_ROOT"

rounds=${VORNELL_BENCH_ROUNDS:-5}
data=${VORNELL_BENCH_DATA:-build-bench/data}
bin=build-bench/bin
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build-bench make_large_tree bench_baseline bench_tree_file bench_open_window \
    bench_import_export bench_search bench_tree_edit bench_big_article bench_find \
    bench_find_window bench_startup bench_startup_hook empty_window vornell >/dev/null
mkdir -p "$data"
# The window keeps earlier versions of what it saves: the benchmark notebooks' go beside them.
export XDG_STATE_HOME=$(cd "$data" && pwd)/state

# Each notebook once; the generator writes the same bytes for the same arguments.
make_case() {
    local name=$1
    shift
    [ -s "$data/$name.qxt" ] || "$bin/make_large_tree" "$data/$name.qxt" "$@"
}
make_case n100 100 1000
make_case n10k 10000 1000
make_case n100k 100000 1000
make_case wide100k 100001 100 --shape=wide
make_case chain100k 100000 100 --shape=chain
make_case article-lines 3 100 --big-node=1 --big-chars=1000000
make_case article-line 3 100 --big-node=1 --big-chars=1000000 --one-line
cases=(n10k n100k wide100k chain100k)
if [ -n "${VORNELL_BENCH_FULL:-}" ]; then
    make_case n1m 1000000 1000
    cases+=(n1m)
fi

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT

# The median of a benchmark's line that starts with LABEL, from FILE.
median() { sed -n "s/^$2 .*median *\([0-9.]*\) ms.*/\1/p" "$1" | head -1; }
median_of() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cat_ms() {
    cat "$1" >/dev/null
    for _ in $(seq "$2"); do
        local t0 t1
        t0=$(date +%s%N)
        cat "$1" >/dev/null
        t1=$(date +%s%N)
        echo "scale=1; ($t1 - $t0) / 1000000" | bc
    done | median_of
}

rows=()
# row CASE FIGURE VALUE UNIT BASELINE-NAME BASELINE LIMIT TARGET-TEXT
row() {
    local ratio="" verdict=""
    if [ -n "$6" ] && [ "$6" != 0 ]; then ratio=$(echo "scale=2; $3 / $6" | bc); fi
    if [ -n "$7" ]; then
        if [ "$(echo "$3 <= $7" | bc)" = 1 ]; then verdict=holds; else verdict=MISSES; fi
    fi
    rows+=("| $1 | $2 | $3 $4 | ${5:+$5 $6 $4} | ${ratio:+${ratio}x} | $8 | $verdict |")
}

for c in "${cases[@]}"; do
    f=$data/$c.qxt
    r=$rounds
    [ "$c" = n1m ] && r=${VORNELL_BENCH_ROUNDS:-3}
    echo "== $c" >&2
    mib=$(echo "scale=1; $(stat -c %s "$f") / 1048576" | bc)
    cat_=$(cat_ms "$f" "$r")
    "$bin/bench_baseline" "$f" "$r" >"$log/base"
    write=$(median "$log/base" write)
    safe=$(median "$log/base" crash-safe)
    "$bin/bench_search" "$f" "$r" >"$log/search"
    memmem=$(median "$log/search" "memmem baseline")
    "$bin/bench_tree_file" "$f" "$r" >"$log/core"
    "$bin/bench_open_window" "$f" "$r" >"$log/window"
    "$bin/bench_import_export" "$f" "$r" >"$log/io"
    resident=$(sed -n 's/.*resident \([0-9]*\) MiB.*/\1/p' "$log/window")
    peak=$(sed -n 's/.*peak \([0-9]*\) MiB.*/\1/p' "$log/window")
    empty=$(sed -n 's/.*empty window \([0-9]*\) MiB.*/\1/p' "$log/window")
    open=$(median "$log/window" open)
    # The first open in a process of its own, once a round.
    first=$(for _ in $(seq "$r"); do
        "$bin/bench_open_window" --first "$f" >"$log/first"
        median "$log/first" first
    done | median_of)
    row "$c ($mib MiB)" "open, core" "$(median "$log/core" open)" ms cat "$cat_" "" ""
    row "$c" "open, window until idle" "$open" ms cat "$cat_" \
        "$(echo "4 * $cat_ + 30" | bc)" "4x cat + 30 ms"
    row "$c" "first open in a fresh process, window" "$first" ms cat "$cat_" \
        "$(echo "4 * $cat_ + 60" | bc)" "4x cat + 60 ms"
    row "$c" "resident after open" "$resident" MiB file "$mib" \
        "$(echo "1.2 * $mib + 40" | bc)" "1.2x file + 40 MiB"
    row "$c" "peak after open" "$peak" MiB file "$mib" \
        "$(echo "1.3 * $mib + 60" | bc)" "1.3x file + 60 MiB"
    row "$c" "resident of the window before opening" "$empty" MiB "" "" "" ""
    save=$(median "$log/window" save)
    core=$(median "$log/core" save)
    row "$c" "save, core" "$core" ms crash-safe "$safe" "" ""
    row "$c" "save keeping a version, core" "$(median "$log/core" "save, versions")" ms \
        "save, core" "$core" "$(echo "1.1 * $core" | bc)" "1.1x save"
    # Against the plain write only from 100 MB on, where the rename's fixed costs are small.
    if [ "$(stat -c %s "$f")" -ge 100000000 ]; then
        row "$c" "save after an edit, window" "$save" ms write+fsync "$write" \
            "$(echo "1.3 * $write" | bc)" "1.3x write+fsync"
    else
        row "$c" "save after an edit, window" "$save" ms write+fsync "$write" "" ""
    fi
    row "$c" "save after an edit, window" "$save" ms crash-safe "$safe" \
        "$(echo "1.2 * $safe" | bc)" "1.2x crash-safe"
    row "$c" "export text" "$(median "$log/io" "export text")" ms write+fsync "$write" \
        "$(echo "2 * $write" | bc)" "2x write+fsync"
    row "$c" "export HTML" "$(median "$log/io" "export html")" ms write+fsync "$write" \
        "$(echo "2 * $write" | bc)" "2x write+fsync"
    row "$c" "statistics" "$(median "$log/io" count)" ms cat "$cat_" "$cat_" "1x cat"
    row "$c" "search, no match, case sensitive" \
        "$(median "$log/search" "total tree, case sensitive")" ms memmem "$memmem" \
        "$(echo "2 * $memmem" | bc)" "2x memmem"
    row "$c" "search, no match, any case" "$(median "$log/search" "total tree, any case")" ms \
        memmem "$memmem" "$(echo "4 * $memmem" | bc)" "4x memmem"
    # Find in notebook: "foo" put into 1 % of the articles; every match listed with its line.
    "$bin/bench_find" "$f" "$r" >"$log/find"
    "$bin/bench_find_window" "$f" 3 >"$log/find-window"
    memmem=$(median "$log/find" "memmem baseline")
    row "$c" "find in notebook, word in 1 % of nodes, match case" \
        "$(median "$log/find" "find, match case")" ms memmem "$memmem" \
        "$(echo "2 * $memmem" | bc)" "2x memmem"
    row "$c" "find in notebook, any case" "$(median "$log/find" "find, any case")" ms \
        memmem "$memmem" "$(echo "4 * $memmem" | bc)" "4x memmem"
    row "$c" "find in notebook, regex \\bfo+\\w*" "$(median "$log/find" "find, regex")" ms \
        memmem "$memmem" "$(echo "10 * $memmem" | bc)" "10x memmem"
    row "$c" "find panel: worst wait of an event while typing and searching" \
        "$(median "$log/find-window" "worst wait of an event")" ms "" "" 50 "50 ms"
    row "$c" "find panel: first rows after the search began" \
        "$(median "$log/find-window" "first rows after the search began")" ms "" "" 100 "100 ms"
    row "$c" "find panel: all rows after the last key" \
        "$(median "$log/find-window" "all rows after the last key")" ms "" "" "" ""
    row "$c" "find panel: rows held" "$(sed -n 's/^rows held \([0-9]*\).*/\1/p' "$log/find-window")" \
        rows "" "" 10000 "10,000 rows"
done

# Start-up on a small notebook until the window is idle, process start included, beside an
# empty Qt main window, each started by bench_startup with the same hook; settings of their own.
echo "== start-up" >&2
home=$log/home
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
startup() {
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/runtime \
        "$bin/bench_startup" 21 "$bin/bench_startup_hook.so" "$@" \
        2> >(grep -v propagateSizeHints >&2) >"$log/startup"
    median "$log/startup" startup
}
floor=$(startup "$bin/empty_window")
texted=$(startup "$bin/empty_window" --text)
started=$(startup "$bin/vornell" "$data/n100.qxt")
row "n100 (100 nodes)" "start-up until idle" "$started" ms "empty window" "$floor" \
    "$(echo "1.3 * $floor + 100" | bc)" "1.3x empty window + 100 ms"
row "n100" "start-up until idle" "$started" ms "window with a line of text" "$texted" "" ""

tree_edit() {
    echo "== tree commands, $1 nodes" >&2
    "$bin/bench_tree_edit" "$1" "$2" >"$log/edit"
    row "$3 built" "expand all levels" "$(median "$log/edit" "expand all levels")" ms "" "" \
        "$4" "$4 ms"
    local sort
    sort=$(median "$log/edit" "sort one level")
    row "$3 built" "sort $6 siblings" "$sort" ms "" "" "$5" "${5:+$5 ms}"
    # Undo and redo: the deletion of the whole tree of $1 nodes, the sort of $1 siblings.
    row "$3 built" "undo the deletion of $6 nodes" "$(median "$log/edit" "undo the deletion")" \
        ms "" "" 100 "100 ms"
    row "$3 built" "redo the deletion of $6 nodes" "$(median "$log/edit" "redo the deletion")" \
        ms "" "" 100 "100 ms"
    row "$3 built" "undo the sort of $6 siblings" "$(median "$log/edit" "undo the sort")" ms \
        sort "$sort" "$(echo "2 * $sort" | bc)" "2x the sort"
    row "$3 built" "redo the sort of $6 siblings" "$(median "$log/edit" "redo the sort")" ms \
        sort "$sort" "" ""
    row "$3 built" "held by the deletion's step, a node" \
        "$(sed -n 's/^held by the deletion .* \([0-9.]*\) a node/\1/p' "$log/edit")" B "" "" "" ""
    row "$3 built" "held by the sort's step, a sibling" \
        "$(sed -n 's/^held by the sort .* \([0-9.]*\) a node/\1/p' "$log/edit")" B "" "" 8 "8 B"
    row "$3 built" "held by a rename's step" \
        "$(sed -n 's/^held by a rename \([0-9]*\) bytes/\1/p' "$log/edit")" B "" "" 1024 "1 KiB"
}
tree_edit 100000 3 100k 300 500 100,000
# The undo of a sort is measured on a million siblings in every run.
tree_edit 1000000 1 1M 3000 "" 1,000,000

for c in article-lines article-line; do
    echo "== $c" >&2
    "$bin/bench_big_article" "$data/$c.qxt" 20 3 >"$log/article"
    limit=200
    [ "$c" = article-line ] && limit=1000
    row "$c (1,000,000 chars)" "select the node" "$(median "$log/article" select)" ms "" "" \
        "$limit" "$limit ms"
    row "$c" "type a character" "$(median "$log/article" key)" ms "" "" 30 "30 ms"
done

echo
echo "$(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
    "load $(cut -d' ' -f1-3 /proc/loadavg) at the start of the table; $(date -u '+%F %H:%M UTC')"
echo
echo "| case | figure | median | baseline | ratio | target | |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
