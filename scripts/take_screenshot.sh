#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's screenshot, docs/screenshot.png, from the real window on a virtual X
# display, with a temporary HOME so that no settings of the user's are read or written.
# Needs a build in build/, Xvfb, xdotool and ImageMagick.
#   scripts/take_screenshot.sh [DISPLAY_NUMBER]   (97 when not given)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
display=:${1:-97}
scratch=$(mktemp -d)
server=
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# A small notebook; the reader takes each record as title, level, then article lines.
notebook=$scratch/Garden\ notebook.qxt
record() {
    printf '<node>\r\n%s\r\n%s\r\n' "$1" "$2"
    shift 2
    for line in "$@"; do printf '%s\r\n' "$line"; done
    printf '<end node> 5P9i0s8y19Z\r\n'
}
{
    printf '<qx-Vornell version 0.9>\r\n'
    record "Garden notebook" 0 "Plans and notes for the garden, one node per bed and season." "" \
        "Spring" "- sow peas and broad beans as soon as the soil can be worked" \
        "- divide the perennials along the south fence" "" \
        "Summer" "- water the beds in the evening, never at noon" \
        "- cut the lavender after flowering" "" \
        "See node://Garden notebook/Roses for the pruning calendar."
    record "Roses" 1 "Prune in March, when the forsythia flowers."
    record "Climbers" 2 "Tie in the long shoots horizontally."
    record "Shrub roses" 2 "Remove dead wood only."
    record "Vegetables" 1 "Rotate the beds every year: legumes, brassicas, roots."
    record "Peas" 2 "Sow 5 cm deep, 5 cm apart."
    record "Tomatoes" 2 "Plant out after the last frost."
    record "Herbs" 1 "Basil, thyme, sage, chives."
    record "Tools" 1 "Sharpen the secateurs every spring."
} >"$notebook"

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
    xdpyinfo -display "$display" >/dev/null 2>&1 && break
    sleep 0.1
done
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
# No session bus: the picture shows the default colours, not the desktop's scheme.
HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_RUNTIME_DIR=$scratch/runtime \
    DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-bus \
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$root/build/bin/vornell" "$notebook" &
program=$!
window=
for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --name "QX-Vornell" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not open" >&2; exit 1; }
DISPLAY=$display xdotool windowsize "$window" 900 560 windowmove "$window" 0 0
sleep 1.5
# Open two subtrees by their expand marks (the rows of the tree pane at this size).
DISPLAY=$display xdotool mousemove --window "$window" 29 85 click 1 sleep 0.3 \
    mousemove --window "$window" 29 71 click 1 mousemove --window "$window" 600 400 sleep 0.5
DISPLAY=$display import -window "$window" "$root/docs/screenshot.png"
echo "wrote docs/screenshot.png"
