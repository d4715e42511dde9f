// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For the benchmarks that drive the main window: call before the application object is made.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>

inline void UseOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns about each size hint it cannot pass on.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}
