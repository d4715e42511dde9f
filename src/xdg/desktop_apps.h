// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornell {

// The freedesktop.org base directories, most important first within each list. Relative
// entries are ignored, as the base directory rules require.
struct TXdgDirs
{
    std::string DataHome;
    std::vector<std::string> DataDirs;
    std::string ConfigHome;
    std::vector<std::string> ConfigDirs;
    // From XDG_CURRENT_DESKTOP, lowered: "gnome" looks in gnome-mimeapps.list first.
    std::vector<std::string> CurrentDesktops;

    // From the process environment, with the standard defaults.
    static TXdgDirs FromEnvironment();
};

// A command as an argument vector, the program first.
using TCommandArguments = std::vector<std::string>;

// The file type of files with this extension (".txt"), from the shared MIME database's globs;
// empty when none matches.
std::string MimeTypeOfExtension(std::string_view extension, const TXdgDirs& dirs);

// Splits a desktop entry's Exec value into arguments by its quoting rules and expands its field
// codes: the first file or URL code (%f %F %u %U) becomes "%1", %c the entry's name, %k its
// file, %i the icon option, %% a percent sign; other codes are removed.
TCommandArguments ExecLineArguments(std::string_view exec, std::string_view name = {},
    std::string_view icon = {}, std::string_view desktopFile = {});

// The command template of the default application for files with this extension: the desktop
// entry chosen by the mimeapps.list files (defaults first, then added associations and the
// installed applications' cache), for the file type or else one it is a kind of. Its file code
// stands as "%1"; "%systemroot%" is expanded; a terminal program runs in x-terminal-emulator.
// None when the type or an application is unknown.
std::optional<TCommandArguments> FindAssociatedCommand(
    std::string_view extension, const TXdgDirs& dirs);

// The first "%systemroot%", in any case, replaced by the root directory "/".
std::string ExpandSystemRoot(std::string_view text);

} // namespace vornell
