// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/tool.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    // A closed pipe shows as a failed write: a closed standard output ends the run with the
    // signal's status, and a pipe named as an output file fails like any other file.
    std::signal(SIGPIPE, SIG_IGN);
    vornell::TOutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    return vornell::RunTool(argc, argv, out, std::cerr);
}
