#pragma once

#include "tree/detached_view.h"
#include "tree/tree.h"

#include <filesystem>
#include <string>

namespace vornell::test {

// A document with a plain view, as the headless tool has it.
struct TDoc
{
    TTreeNodes Nodes;
    TDetachedView View;
    TTree Tree { Nodes, View };
};

// One line per node in document order: indentation by level, the title, and the article in
// brackets when there is one, with CR and LF shown as \r and \n.
std::string Dump(const TTree& tree);
// The same without indentation, each line led by the level instead: for chains too deep to indent.
std::string Outline(const TTree& tree);

// Makes the writes of calls fail with error once this many bytes went through them.
void FailWritesAfter(TFileCalls& calls, std::size_t bytes, int error);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// A fresh directory that is removed again at the end of the test.
class TTempDir
{
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return Path / name; }
    const std::filesystem::path& path() const { return Path; }

private:
    std::filesystem::path Path;
};

} // namespace vornell::test
