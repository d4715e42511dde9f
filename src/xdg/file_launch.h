// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xdg/desktop_apps.h"

#include <string>
#include <string_view>

namespace vornell {

// A file name resolved for a link that holds it lowered: made absolute against the current
// directory, and each step that does not exist as written replaced by the entry of its folder
// whose name is the same ignoring ASCII case (the first in byte order when several are). Steps
// that match nothing stay as written. Empty for an empty name.
std::string ResolveFileNameIgnoringCase(std::string_view name);

// Exists as a file, possibly through a symbolic link, and not as a folder.
bool IsExistingFile(const std::string& fileName);

// A command to start: the command line as shown and measured, and the arguments it is started
// with, the program first. The arguments are never given to a shell.
struct TCommandLine
{
    std::string Text;
    TCommandArguments Arguments;
};

// Starts a program on its own, without waiting for it.
class ICommandStarter
{
public:
    virtual ~ICommandStarter() = default;
    // Whether the start succeeded is not reported.
    virtual void StartDetached(const TCommandArguments& arguments) = 0;
};

// The command a template (from FindAssociatedCommand) makes for a file: the file stands for the
// first "%1", or is added as the last argument when the template has none. Either way the file
// name is exactly one argument.
TCommandLine CommandFromTemplate(
    const TCommandArguments& commandTemplate, const std::string& fileName);

// The command that opens fileName. The extension is the one given unless it is blank, else the
// file name's own; ".exe", ".com" and ".bat" files, and files of a type with no application,
// are started themselves.
TCommandLine FileCommand(
    const std::string& fileName, std::string_view extension, const TXdgDirs& dirs);

// Throws "CommandLine too long\r" + the command line when it is longer than 250 characters.
void RunCommand(const TCommandLine& command, ICommandStarter& starter);

void LaunchFile(const std::string& fileName, std::string_view extension, const TXdgDirs& dirs,
    ICommandStarter& starter);

} // namespace vornell
