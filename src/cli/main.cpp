#include "cli/tool.h"

#include <iostream>
#include <string_view>

namespace {

// --help, --version and unknown options in front of the command; the commands' own options
// (--node, ...) come after it. Returns -1 when the command line is left to the commands.
int RunProgramOption(std::string_view option)
{
    if (option == "--help") {
        vornell::PrintToolUsage(std::cout);
        std::cout << "  --help | --version\n"
                     "Errors print \"vornell-tool: \" and the error's text to standard error and "
                     "exit 1;\nusage errors exit 2.\n";
    } else if (option == "--version") {
        std::cout << "vornell-tool " VORNELL_VERSION "\n";
    } else if (option.starts_with("--")) {
        std::cerr << "unknown option '" << option << "'\n";
        vornell::PrintToolUsage(std::cerr);
        return 2;
    } else {
        return -1;
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    if (argc >= 2) {
        const int code = RunProgramOption(argv[1]);
        if (code >= 0)
            return code;
    }
    const int code = vornell::RunTool(argc, argv, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
