#include "app/error_guard.h"
#include "app/form_main.h"
#include "app/path_names.h"
#include "app/qt_dialogs.h"
#include "settings/qx_registry.h"
#include "shell/vornell_tray.h"

#include <QCoreApplication>

#include <exception>
#include <memory>

int main(int argc, char* argv[])
{
    TVornellApplication application(argc, argv);
    SetUpApplication();
    TFormMain::SetApplicationTitle(QStringLiteral("Vornell"));
    if (ReadTrayOption())
        HideTaskbarButton();
    TQtDialogs dialogs;
    application.SetErrorDialogs(&dialogs);
    // The window's close ends the run, not the last window to go: the tray may hold it hidden.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    int exitCode = 0;
    try {
        auto registry = std::make_unique<TQXRegistry>();
        // The parameters as the bytes they came as: a file name need not be valid UTF-8.
        auto window
            = std::make_unique<TFormMain>(dialogs, *registry, CommandLineParameters(argc, argv));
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
