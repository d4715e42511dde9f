// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/error_guard.h"

#include "app/platform/dialogs.h"

#include <cstdio>

// Turns exceptions from commands and event handlers into an error message or a false result. The
// application's notify sends events through RunGuarded once it has dialogs, and writes errors to
// stderr until then.
QString ErrorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

bool RunGuarded(IDialogs& dialogs, const std::function<void()>& command) noexcept
{
    QString text;
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        // Copied now, because the exception that owns the message may be gone once this handler
        // ends.
        text = ErrorText(error);
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    // Showing the box may fail too; nothing must escape from here.
    try {
        dialogs.ShowError(text);
    } catch (...) {
        std::fprintf(stderr, "vornell: %s\n", text.toLocal8Bit().constData());
    }
    return false;
}

// Anything thrown that is not a std::exception meets noexcept and terminates the program.
bool IgnoreErrors(const std::function<void()>& step) noexcept
{
    try {
        step();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TVornellApplication::TVornellApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TVornellApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    // RunGuarded answers only whether dispatch finished, so Qt's own answer is captured by
    // reference; it stays false when a handler throws.
    const auto dispatch = [&] { result = QApplication::notify(receiver, event); };
    if (ErrorDialogs) {
        RunGuarded(*ErrorDialogs, dispatch);
        return result;
    }
    try {
        dispatch();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vornell: %s\n", error.what());
    }
    return result;
}

void SetUpApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KWZ"));
    QCoreApplication::setApplicationName(QStringLiteral("Vornell"));
}
