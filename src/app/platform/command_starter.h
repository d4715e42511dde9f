// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xdg/file_launch.h"

// Starts programs detached with QProcess: the program and its arguments go to the system as
// they are, never through a shell.
class TQtCommandStarter : public vornell::ICommandStarter
{
public:
    void StartDetached(const vornell::TCommandArguments& arguments) override;
};
