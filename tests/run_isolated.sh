#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program with a HOME and settings folder of its own, so that no test reads or
# writes the user's settings and no two tests see each other's.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen
# No session bus: the user's desktop (its colour scheme, its tray) stays out of the tests.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/runtime/no-bus"
"$@"
