// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's side of a private session bus for the desktop session test, as a process of its
// own as a real desktop's services are: the portal's colour scheme and, with --watcher, a
// StatusNotifierWatcher.
//   fake_desktop [--watcher] [--color-scheme=N]
// It prints "ready" once its names are taken, then what the watcher sees (fake_desktop_bus.h),
// and reads commands on standard input, one a line: "color-scheme N" changes and announces the
// colour scheme, "activate" clicks the tray item.
#include "fake_desktop_bus.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // The bus looks the signal's parameter types up by name.
    qRegisterMetaType<QDBusVariant>();
    const QStringList arguments = QCoreApplication::arguments();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::cerr << "fake_desktop: no session bus\n";
        return 1;
    }
    const auto report = [](const QString& line) { std::cout << line.toStdString() << std::endl; };
    TFakePortalSettings portal;
    for (const QString& argument : arguments)
        if (argument.startsWith(QLatin1String("--color-scheme=")))
            portal.ColorScheme = argument.section(QLatin1Char('='), 1).toUInt();
    bool ready = bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    std::unique_ptr<TFakeWatcher> watcher;
    if (arguments.contains(QLatin1String("--watcher"))) {
        watcher = std::make_unique<TFakeWatcher>(bus, report);
        ready = ready
            && bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher.get(),
                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                    | QDBusConnection::ExportAllProperties)
            && bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    if (!ready) {
        std::cerr << "fake_desktop: cannot take the desktop's names\n";
        return 1;
    }
    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            return;
        }
        const QString command = QString::fromStdString(line);
        if (command.startsWith(QLatin1String("color-scheme ")))
            portal.SetColorScheme(command.section(QLatin1Char(' '), 1).toUInt());
        else if (command == QLatin1String("activate") && watcher)
            watcher->ActivateItem();
    });
    report(QStringLiteral("ready"));
    return QCoreApplication::exec();
}
