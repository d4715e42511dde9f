#include "cli/tool.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    // A closed pipe is reported as a failed write, not by dying of the signal.
    std::signal(SIGPIPE, SIG_IGN);
    vornell::TOutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    return vornell::RunTool(argc, argv, out, std::cerr);
}
