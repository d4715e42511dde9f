// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class IDialogs;

// The text an error shows the user: its message as the core wrote it.
QString ErrorText(const std::exception& error);

// Runs a command at the event-dispatch boundary. An error it raises ends the command and is
// shown in an error box; nothing is thrown past this point, since no exception may leave a
// slot. Answers whether the command ran to its end.
bool RunGuarded(IDialogs& dialogs, const std::function<void()>& command) noexcept;

// Runs a step whose ordinary errors are to be ignored without a word (start-up reads).
bool IgnoreErrors(const std::function<void()>& step) noexcept;

// The application object of the desktop program: the last line of defence for errors raised by
// an event handler that has no guard of its own.
class TVornellApplication : public QApplication
{
public:
    TVornellApplication(int& argc, char** argv);

    void SetErrorDialogs(IDialogs* dialogs) { ErrorDialogs = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    IDialogs* ErrorDialogs = nullptr;
};

// Organisation, application name and the application title "Vornell", as the entry routine sets
// them before anything else.
void SetUpApplication();
