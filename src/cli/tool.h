#pragma once

#include <iosfwd>

namespace vornell {

// The headless companion: runs one command over a tree file and returns the exit code.
int RunTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace vornell
