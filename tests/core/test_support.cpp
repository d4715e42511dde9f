// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace vornell::test {

namespace {

// Walks in a loop, so a deep chain costs no stack. A node at level 2 is led by four blanks with
// indent, and by "2 " without.
std::string Lines(const TTree& tree, bool indent)
{
    std::string out;
    for (const TTreeNode* n = tree.Items().GetFirstNode(); n; n = n->GetNext()) {
        if (indent)
            out.append(static_cast<std::size_t>(n->Level()) * 2, ' ');
        else
            out += std::to_string(n->Level()) + ' ';
        out += n->Text();
        // A node without storage gets no brackets at all, which keeps it apart from one whose
        // article is empty, shown as [].
        if (n->Data()) {
            out += " [";
            for (char c : tree.GetArticleText(n)) {
                if (c == '\r')
                    out += "\\r";
                else if (c == '\n')
                    out += "\\n";
                else
                    out += c;
            }
            out += "]";
        }
        out += "\n";
    }
    return out;
}

// The tool keeps earlier versions of what it saves, under XDG_STATE_HOME: the tests' go to a
// folder of their own, never to the user's.
struct TStateHomeOfTheTests
{
    TTempDir Dir;
    TStateHomeOfTheTests() { ::setenv("XDG_STATE_HOME", Dir.path().c_str(), 1); }
};
// Built during static initialisation, before main runs the tests, so the processes started by Tool
// inherit the variable.
const TStateHomeOfTheTests kStateHome;

} // namespace

std::string Dump(const TTree& tree)
{
    return Lines(tree, true);
}

std::string Outline(const TTree& tree)
{
    return Lines(tree, false);
}

void FailWritesAfter(TFileCalls& calls, std::size_t bytes, int error)
{
    // Held by pointer so that copies of the lambda go on counting together.
    auto written = std::make_shared<std::size_t>(0);
    calls.Write = [written, bytes, error](int fd, const void* data, std::size_t count) -> ssize_t {
        if (*written >= bytes) {
            errno = error;
            return -1;
        }
        // The write that crosses the limit is cut short, not refused: with a limit of 40, a first
        // write of 100 puts 40 bytes and returns 40, and the next one fails with error in errno.
        const ssize_t put = ::write(fd, data, std::min(count, bytes - *written));
        if (put > 0)
            *written += static_cast<std::size_t>(put);
        return put;
    };
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    // An empty file sets the failbit of bytes here, which does no harm: str() still gives the
    // empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TScopedEnvironment::TScopedEnvironment(const char* name, const std::optional<std::string>& value)
    : Name(name)
{
    // Copied at once, because the pointer from getenv may not outlast the change made below.
    if (const char* old = std::getenv(name))
        Saved = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

TScopedEnvironment::~TScopedEnvironment()
{
    if (Saved)
        setenv(Name.c_str(), Saved->c_str(), 1);
    else
        unsetenv(Name.c_str());
}

TTempDir::TTempDir()
{
    // mkdtemp replaces the six X in place, so it needs a writable string, which then holds the
    // real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "vornell-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    Path = pattern;
}

TTempDir::~TTempDir()
{
    // Entries of a folder without write permission cannot be removed, so the owner's rights are
    // put back first. Errors are swallowed because an exception leaving a destructor would end the
    // program.
    std::error_code ignored;
    std::filesystem::permissions(
        Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(Path, ignored);
}

TRun Tool(const TTempDir& dir, const std::vector<std::string>& args, std::string out)
{
    if (out.empty())
        out = (dir / "stdout").string();
    // The quotes keep blanks and wildcards from the shell; an argument must not hold a single
    // quote itself.
    std::string command = "'" VORNELL_TOOL "'";
    for (const auto& arg : args)
        command += " '" + arg + "'";
    command += " >'" + out + "' 2>'" + (dir / "stderr").string() + "'";
    const int status = std::system(command.c_str());
    // Only a regular file is read back: with out set to a device, Out stays empty.
    return { WEXITSTATUS(status),
        std::filesystem::is_regular_file(out) ? ReadBytes(out) : std::string(),
        ReadBytes(dir / "stderr") };
}

} // namespace vornell::test
