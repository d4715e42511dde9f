// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the windowing system lets the program do with its own windows. Under Wayland the
// compositor alone places windows and decides their stacking; X11 leaves both to the program.
bool WaylandSession();
// The program may move its window to a stored position.
bool WindowPositionSettable();
// The program may keep its window above the others.
bool KeepOnTopAvailable();
// Why "&Keep on top" is disabled where it is not available.
QString KeepOnTopUnavailableHint();
