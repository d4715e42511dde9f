// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/command_starter.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

void TQtCommandStarter::StartDetached(const vornell::TCommandArguments& arguments)
{
    if (arguments.empty())
        return;
    const auto name = [](const std::string& bytes) {
        return QFile::decodeName(QByteArray::fromStdString(bytes));
    };
    QStringList rest;
    for (auto it = arguments.begin() + 1; it != arguments.end(); ++it)
        rest << name(*it);
    // A start that fails is not reported, as with any program started and left to itself.
    QProcess::startDetached(name(arguments.front()), rest);
}
