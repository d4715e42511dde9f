// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/window_system.h"

#include <QGuiApplication>

bool WaylandSession()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool WindowPositionSettable()
{
    return !WaylandSession();
}

bool KeepOnTopAvailable()
{
    // xdg-shell has no request for it, and Qt asks for nothing else.
    return !WaylandSession();
}

QString KeepOnTopUnavailableHint()
{
    return QStringLiteral("Not available under Wayland: the compositor does not let a program "
                          "keep its window on top");
}
