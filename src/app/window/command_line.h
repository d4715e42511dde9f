// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The desktop program's command line. Every argument names the start-up file (joined with
// blanks), except options in front of it: an argument there that starts with "--" is an option,
// and "--" alone ends the options, so that a file name may start with "-" or "--".
enum class TStartAction { Run, Help, Version, UsageError };

struct TStartOptions
{
    TStartAction Action = TStartAction::Run;
    std::string Error; // the usage error's text
    bool EndsOptions = false; // the first argument is the "--" that ends the options
};

// Reads the arguments after the program's name; needs no application object.
TStartOptions ParseStartOptions(const std::vector<std::string>& args);

// The texts --help and --version print, each ending with a line feed.
std::string StartHelpText();
std::string StartVersionText();
