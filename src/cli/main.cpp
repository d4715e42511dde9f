#include "cli/tool.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const int code = vornell::RunTool(argc, argv, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
