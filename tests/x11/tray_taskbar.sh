#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tray icon and the task bar under a real X server, with openbox as the window manager and
# trayer as the tray host. With "Show icon in System Tray" stored, the window is off the task bar
# (_NET_WM_STATE_SKIP_TASKBAR) once it starts, after "&Keep on top" has made a new native window
# and after a trip through the tray, from which a maximized window comes back maximized; with no
# tray host it keeps its task bar button, minimized too, and a window hidden in the tray comes back
# when the tray host goes away.
# Exits 77 (skipped) when a tool it needs is missing.
#   tests/x11/tray_taskbar.sh VORNELL
set -euo pipefail
program=$1
for tool in Xvfb openbox trayer xprop xwininfo xdotool wmctrl; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# until SECONDS COMMAND...: true once COMMAND succeeds, polled every tenth of a second.
until_true() {
    local tries=$(($1 * 10))
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

mkdir -p "$scratch/home" "$scratch/config/KWZ" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER
printf '[software]\nKWZ\\Vornell\\MainForm\\MenuItems\\minimizetotray_checked=1\n' \
    >"$scratch/config/KWZ/Vornell.ini"
notebook=$scratch/garden.qxt
printf '<qx-Vornell version 0.9>\r\n<node>\r\ngarden\r\n0\r\n<end node> 5P9i0s8y19Z\r\n' >"$notebook"

# A display number no other server holds: the server picks it and writes it when it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
until_true 10 grep -q . "$scratch/display" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=:$(head -n 1 "$scratch/display")
openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
pids+=($!)
wm_running() {
    [[ $(xprop -root _NET_SUPPORTING_WM_CHECK) == *"window id"* ]]
}
until_true 10 wm_running || fail "openbox did not start"

window=
vornell_pid=
start_vornell() {
    "$program" "$notebook" >"$scratch/vornell.log" 2>&1 &
    vornell_pid=$!
    pids+=("$vornell_pid")
    # The caption names the file once start-up has loaded it, after the tray icon was shown.
    until_true 30 xdotool search --name "QX-Vornell:  $notebook" || fail "the window did not open"
    window=$(xdotool search --name "QX-Vornell:  $notebook" | head -n 1)
}
stop_vornell() {
    kill "$vornell_pid" 2>/dev/null || true
    wait "$vornell_pid" 2>/dev/null || true
}
# The main window as it is now: "&Keep on top" gives it a new id.
find_window() {
    window=$(xdotool search --onlyvisible --name "QX-Vornell:  $notebook" | head -n 1) &&
        [ -n "$window" ]
}
state() {
    xprop -id "$window" _NET_WM_STATE
}
has_state() {
    [[ $(state) == *"_NET_WM_STATE_$1"* ]]
}
lacks_state() {
    ! has_state "$1"
}
map_state_is() {
    [[ $(xwininfo -id "$window") == *"Map State: $1"* ]]
}
on_top() {
    find_window && has_state ABOVE
}

# No tray host: the task bar button stays, also for the minimized window.
start_vornell
sleep 0.5
lacks_state SKIP_TASKBAR || fail "off the task bar with no tray: $(state)"
xdotool windowminimize "$window"
until_true 5 has_state HIDDEN || fail "not minimized: $(state)"
lacks_state SKIP_TASKBAR || fail "minimized off the task bar with no tray: $(state)"
stop_vornell

trayer --edge bottom --align right --widthtype pixel --width 100 --height 24 \
    >"$scratch/trayer.log" 2>&1 &
trayer_pid=$!
pids+=("$trayer_pid")
until_true 10 xdotool search --onlyvisible --class trayer || fail "trayer did not start"

start_vornell
until_true 5 has_state SKIP_TASKBAR || fail "on the task bar at start: $(state)"

# "&Keep on top" from the "&View" menu, by its keys, once the menu is open.
shown_windows() {
    xdotool search --onlyvisible --classname '^vornell$' | wc -l
}
menu_open() {
    [ "$(shown_windows)" -gt "$before" ]
}
before=$(shown_windows)
xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers alt+v
until_true 5 menu_open || fail "the View menu did not open"
xdotool key --clearmodifiers k
until_true 5 on_top || fail "\"&Keep on top\" did not take effect"
until_true 5 has_state SKIP_TASKBAR || fail "on the task bar after \"&Keep on top\": $(state)"

xdotool windowminimize "$window"
until_true 5 map_state_is IsUnMapped || fail "not hidden in the tray"
# The main window is hidden: the program's one window still shown is the icon.
icon=$(xdotool search --onlyvisible --classname '^vornell$' | head -n 1 || true)
[ -n "$icon" ] || fail "no tray icon: $(xwininfo -root -tree | grep -i vornell)"
xdotool mousemove --window "$icon" 5 5 click 1
until_true 5 map_state_is IsViewable || fail "the icon did not bring the window back"
until_true 5 has_state SKIP_TASKBAR || fail "on the task bar after the tray: $(state)"

# A maximized window comes back from the tray maximized.
maximized() {
    has_state MAXIMIZED_VERT && has_state MAXIMIZED_HORZ
}
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
until_true 5 maximized || fail "not maximized: $(state)"
xdotool windowminimize "$window"
until_true 5 map_state_is IsUnMapped || fail "not hidden in the tray"
# Soon after the first click: the tray reports a double click, which restores as well.
xdotool mousemove --window "$icon" 5 5 click 1
until_true 5 map_state_is IsViewable || fail "the icon did not bring the window back"
until_true 5 maximized || fail "not maximized after the tray: $(state)"
has_state SKIP_TASKBAR || fail "on the task bar after the tray: $(state)"

# The tray host goes away while the window is hidden in the tray: the window comes back, with
# its task bar button, rather than stay out of reach.
xdotool windowminimize "$window"
until_true 5 map_state_is IsUnMapped || fail "not hidden in the tray"
kill "$trayer_pid"
wait "$trayer_pid" 2>/dev/null || true
until_true 5 map_state_is IsViewable || fail "the window stayed hidden when the tray went away"
lacks_state SKIP_TASKBAR || fail "off the task bar with the tray gone: $(state)"
stop_vornell
echo "PASS: off the task bar only while the tray icon is shown, back from the tray as it was," \
    "and back when the tray goes away"
