// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/detached_view.h"
#include "tree/tree.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

class TTempDir;

// What a run of vornell-tool gave.
struct TRun
{
    int Code;
    std::string Out;
    std::string Err;
};
// Runs vornell-tool with the arguments, each one argument; its standard output goes to out (a
// file in dir unless given), its error output to a file in dir.
TRun Tool(const TTempDir& dir, const std::vector<std::string>& args, std::string out = "");

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Sets an environment variable, or unsets it for nullopt, for as long as it lives; afterwards the
// variable has its old value again, or none when it had none, so that no test sees another's.
class TScopedEnvironment
{
public:
    TScopedEnvironment(const char* name, const std::optional<std::string>& value);
    ~TScopedEnvironment();
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
    std::string Name;
    std::optional<std::string> Saved;
};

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
