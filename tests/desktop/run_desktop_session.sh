#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the desktop session test on real display servers, each run with a private session bus and
# a home of its own: Xvfb (with openbox where it is installed) at scale 1, 1.25, 1.5 and 2 with a
# StatusNotifierWatcher, and at scale 1 without one; then Weston's headless back-end at output
# scale 1 and 2 with a watcher, and at scale 1 without one. Exits 77 (skipped) when a server or the bus is missing.
#   run_desktop_session.sh TEST_PROGRAM [SCREENSHOT_FOLDER]
set -u
test=$1
shots=${2:-}
for tool in Xvfb weston dbus-run-session; do
    command -v "$tool" >/dev/null || {
        echo "SKIP: $tool is not installed"
        exit 77
    }
done
scratch=$(mktemp -d)
servers=()
stop_servers() {
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    servers=()
}
trap 'stop_servers; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR=$scratch/runtime
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM QT_SCALE_FACTOR \
    QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE
failed=()

# run NAME VARIABLE=VALUE...: the test program once, on a bus of its own.
run() {
    local name=$1
    shift
    local home=$scratch/home-$name
    mkdir -p "$home"
    echo "== $name"
    env HOME="$home" XDG_CONFIG_HOME="$home/config" VORNELL_SCREENSHOTS="$shots" "$@" \
        dbus-run-session -- "$test" || failed+=("$name")
}

# The X server picks a free display itself.
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
servers+=($!)
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.05
done
[ -s "$scratch/display" ] || {
    echo "Xvfb did not start"
    exit 1
}
display=:$(head -n 1 "$scratch/display")
if command -v openbox >/dev/null; then
    DISPLAY=$display openbox --sm-disable >/dev/null 2>&1 &
    servers+=($!)
    sleep 0.3
fi
x11=(DISPLAY="$display" QT_QPA_PLATFORM=xcb)
run x11-scale1 "${x11[@]}" VORNELL_TRAY_WATCHER=1
for scale in 1.25 1.5 2; do
    run "x11-scale$scale" "${x11[@]}" VORNELL_TRAY_WATCHER=1 QT_SCALE_FACTOR=$scale
done
run x11-no-watcher "${x11[@]}" VORNELL_TRAY_WATCHER=0
stop_servers

for scale in 1 2; do
    socket=vornell-test-$$-$scale
    weston --backend=headless-backend.so --use-pixman --socket="$socket" --width=2560 \
        --height=1600 --scale="$scale" --idle-time=0 >"$scratch/weston-$scale.log" 2>&1 &
    servers+=($!)
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
        sleep 0.05
    done
    [ -S "$XDG_RUNTIME_DIR/$socket" ] || {
        cat "$scratch/weston-$scale.log"
        echo "weston did not start"
        exit 1
    }
    wayland=(WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland)
    run "wayland-scale$scale" "${wayland[@]}" VORNELL_TRAY_WATCHER=1
    if [ "$scale" = 1 ]; then
        run wayland-no-watcher "${wayland[@]}" VORNELL_TRAY_WATCHER=0
    fi
    stop_servers
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}"
    exit 1
fi
