// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/command_line.h"

// Decides from the first argument alone whether the program runs, shows help or version, or
// reports a usage error, and supplies the two texts. Later arguments are not examined, so
// "notes.qxt" followed by "--help" still means a normal run. Nothing is printed or thrown for a
// bad option; the caller must act on the returned Action and Error.
TStartOptions ParseStartOptions(const std::vector<std::string>& args)
{
    TStartOptions options;
    if (args.empty() || !args.front().starts_with("--"))
        return options;
    const std::string& first = args.front();
    if (first == "--")
        options.EndsOptions = true;
    else if (first == "--help")
        options.Action = TStartAction::Help;
    else if (first == "--version")
        options.Action = TStartAction::Version;
    else {
        // The comparisons above are exact and case-sensitive, so "--Help" and "--help=1" both end
        // up here.
        options.Action = TStartAction::UsageError;
        options.Error = "unknown option '" + first + "'";
    }
    return options;
}

std::string StartHelpText()
{
    return "Usage: vornell [--] [FILE]\n"
           "       vornell --help | --version\n"
           "A desktop notebook that keeps free text in a tree.\n"
           "\n"
           "FILE is the tree file (.qxt) to open. All arguments are joined with single blanks,\n"
           "so a name with blanks works unquoted. Without FILE, or when no such file exists,\n"
           "the file used last is opened.\n"
           "\n"
           "Options, recognized only in front of FILE:\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "  --         end the options; what follows names the file, even when it starts\n"
           "             with \"--\"\n"
           "Qt's own options (-platform, -style, ...) are taken with a single \"-\".\n";
}

std::string StartVersionText()
{
    // Adjacent literals are joined at compile time, so VORNELL_VERSION must expand to a string
    // literal.
    return "vornell " VORNELL_VERSION "\n";
}
