// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/qt_dialogs.h"
#include "app/text/path_names.h"
#include "app/window/command_line.h"
#include "app/window/error_guard.h"
#include "app/window/form_main.h"
#include "settings/qx_registry.h"
#include "shell/color_scheme.h"
#include "shell/deferred_icon.h"
#include "shell/vornell_tray.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>

int main(int argc, char* argv[])
{
    // Before the application object: --help and --version need no display.
    const TStartOptions options = ParseStartOptions({ argv + std::min(argc, 1), argv + argc });
    switch (options.Action) {
    case TStartAction::Help:
        std::cout << StartHelpText() << std::flush;
        return std::cout ? 0 : 1;
    case TStartAction::Version:
        std::cout << StartVersionText() << std::flush;
        return std::cout ? 0 : 1;
    case TStartAction::UsageError:
        std::cerr << "vornell: " << options.Error
                  << "\nTry 'vornell --help' for more information.\n";
        return 2;
    case TStartAction::Run:
        break;
    }
    // After "--" Qt sees no argument either: it would take "--style" and the like as its own.
    int qtArgc = options.EndsOptions ? 1 : argc;
    TVornellApplication application(qtArgc, argv);
    SetUpApplication();
    // The same style, but the menu bar's icon is read when it is first drawn.
    QApplication::setStyle(new TDeferredIconStyle(QApplication::style()->name()));
    // Lets the desktop match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kwz.vornell"));
    TFormMain::SetApplicationTitle(QStringLiteral("Vornell"));
    // Before the window: it is made in the desktop's light or dark colours from the start.
    TColorScheme colorScheme;
    colorScheme.FollowDesktop();
    if (ReadTrayOption())
        HideTaskbarButton();
    TQtDialogs dialogs;
    application.SetErrorDialogs(&dialogs);
    // The window's close ends the run, not the last window to go: the tray may hold it hidden.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    int exitCode = 0;
    try {
        auto registry = std::make_unique<TQXRegistry>();
        // The parameters as the bytes they came as: a file name need not be valid UTF-8. Qt has
        // taken its own options out of them, unless "--" came first.
        const QStringList parameters = options.EndsOptions
            ? CommandLineParameters(argc - 1, argv + 1)
            : CommandLineParameters(qtArgc, argv);
        auto window = std::make_unique<TFormMain>(dialogs, *registry, parameters);
        dialogs.SetParentWindow(window.get());
        QObject::connect(window.get(), &TFormMain::Closed, &application, &QCoreApplication::quit,
            Qt::QueuedConnection);
        window->show();
        QCoreApplication::exec();
        dialogs.SetParentWindow(nullptr);
        window.reset();
        registry.reset();
    } catch (const std::exception& error) {
        dialogs.ShowMessage(QStringLiteral("Vornell error: \r  ") + ErrorText(error));
        exitCode = 1;
    }
    return exitCode;
}
