#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the pictures of the window in docs/: from the desktop session test under Xvfb light, dark
# and dark at scale 2, and the Weston desktop with the program on it, taken by the compositor.
# Needs a build in build/, Xvfb, Weston and dbus-run-session.
#   scripts/take_desktop_screenshots.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shots=$(mktemp -d)
weston_pid=
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
    rm -rf "$shots"
}
trap cleanup EXIT
"$root/tests/desktop/run_desktop_session.sh" "$root/build/bin/tst_desktop_session" "$shots" \
    >"$shots/log.txt" 2>&1 || {
    cat "$shots/log.txt" >&2
    exit 1
}
cp "$shots/x11-light-scale1.png" "$root/docs/screenshot-light.png"
cp "$shots/x11-dark-scale1.png" "$root/docs/screenshot-dark.png"
cp "$shots/x11-dark-scale2.png" "$root/docs/screenshot-scale2.png"

# Weston lets a client take the screen only when started with --debug.
mkdir -p "$shots/runtime" "$shots/home"
chmod 700 "$shots/runtime"
cp "$root/tests/fixtures/garden.qxt" "$shots/home/garden.qxt"
export XDG_RUNTIME_DIR=$shots/runtime
socket=vornell-shot-$$
weston --backend=headless-backend.so --use-pixman --socket="$socket" --width=1024 --height=640 \
    --debug --idle-time=0 >"$shots/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    sleep 0.05
done
HOME=$shots/home XDG_CONFIG_HOME=$shots/home/.config DBUS_SESSION_BUS_ADDRESS=unix:path=$shots/no-bus \
    WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland \
    "$root/build/bin/vornell" "$shots/home/garden.qxt" >/dev/null 2>&1 &
program=$!
sleep 2
(cd "$shots" && WAYLAND_DISPLAY=$socket weston-screenshooter >/dev/null 2>&1)
mv "$shots"/wayland-screenshot-*.png "$root/docs/screenshot-wayland.png"
echo "wrote docs/screenshot-light.png, -dark.png, -scale2.png and -wayland.png"
