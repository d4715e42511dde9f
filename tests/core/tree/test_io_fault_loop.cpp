// SPDX-License-Identifier: GPL-3.0-or-later
// The I/O fault loop: every operation that writes a file is run once per write call it makes,
// with that call failing (a full disk, then an I/O error). After each run the target must be
// byte for byte and inode for inode what it was, and nothing may be left beside it.
#include "test_support.h"

#include "tree/text_files.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

// Short writes keep the writer's loop busy: a small document takes a few dozen calls.
constexpr std::size_t kBytesPerCall = 16;

// Writes at most kBytesPerCall bytes a call; the call numbered failAt (from 1) fails with error.
// calls counts every call made.
void InjectWrites(TFileCalls& calls, std::shared_ptr<int> made, int failAt, int error)
{
    calls.Write = [made, failAt, error](int fd, const void* data, std::size_t count) -> ssize_t {
        if (++*made == failAt) {
            errno = error;
            return -1;
        }
        return ::write(fd, data, std::min(count, kBytesPerCall));
    };
}

struct TWriter
{
    const char* Name;
    void (*Run)(TDoc& doc, const std::string& target);
};

const TWriter kWriters[] = {
    { "save",
        [](TDoc& doc, const std::string& target) {
            doc.Tree.SaveToFile(target, doc.Nodes.GetFirstNode());
        } },
    { "subtree as tree file",
        [](TDoc& doc, const std::string& target) {
            doc.Tree.SaveToFile(target, doc.Nodes.GetFirstNode()->getFirstChild());
        } },
    { "subtree as text",
        [](TDoc& doc, const std::string& target) {
            doc.Tree.ExportSubtree(target, doc.Nodes.GetFirstNode(), TExportKind::TextLayout);
        } },
    { "subtree as HTML",
        [](TDoc& doc, const std::string& target) {
            doc.Tree.ExportSubtree(target, doc.Nodes.GetFirstNode(), TExportKind::HtmlPage);
        } },
    { "article as text",
        [](TDoc& doc, const std::string& target) {
            WriteTextFile(
                doc.Tree.GetArticleText(doc.Nodes.GetFirstNode()), target, doc.Tree.FileCalls);
        } },
    { "article as HTML",
        [](TDoc& doc, const std::string& target) {
            const TTreeNode* root = doc.Nodes.GetFirstNode();
            WriteTextFile(
                ArticleHtmlPage(root->Text(), doc.Tree.GetArticleText(root), doc.Tree.Encoding),
                target, doc.Tree.FileCalls);
        } },
};

// How the target is replaced: renamed over, or written in place after a copy of the old content
// (beside it, or in the state folder when its directory cannot take the copy).
struct TPath
{
    const char* Name;
    void (*Prepare)(const fs::path& target, TFileCalls& calls);
};

const TPath kPaths[] = {
    { "renamed over", [](const fs::path&, TFileCalls&) {} },
    { "in place",
        [](const fs::path& target, TFileCalls&) {
            fs::create_hard_link(target, target.parent_path() / "second name.qxt");
        } },
    { "in place, copy in the state folder",
        [](const fs::path&, TFileCalls& calls) {
            calls.DirectoryWritable = [](const std::string&) { return false; };
        } },
};

void PrintTo(const TWriter& writer, std::ostream* out)
{
    *out << writer.Name;
}

void PrintTo(const TPath& path, std::ostream* out)
{
    *out << path.Name;
}

struct TIdentity
{
    ino_t Inode;
    nlink_t Links;
    mode_t Mode;
    bool operator==(const TIdentity&) const = default;
};

TIdentity IdentityOf(const fs::path& path)
{
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return { st.st_ino, st.st_nlink, st.st_mode & 07777 };
}

std::set<std::string> FilesBelow(const fs::path& dir)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (!entry.is_directory())
            files.insert(fs::relative(entry.path(), dir).string());
    return files;
}

class IoFaultLoop : public testing::TestWithParam<std::tuple<TWriter, TPath, int>>
{
protected:
    TTempDir Dir;
    TTempDir State;
    TScopedEnvironment StateHome { "XDG_STATE_HOME", State.path().string() };
};

TEST_P(IoFaultLoop, EveryFailingWriteLeavesTheTargetAsItWas)
{
    const auto& [writer, path, error] = GetParam();
    const fs::path target = Dir / "target.qxt";
    const std::string old = "old content\r\n";
    const std::string expectedError = error == ENOSPC ? "Disk full" : "I/O error 5";

    // Counted once without a failure: the operation writes through the injected calls.
    int calls = 0;
    {
        TDoc doc;
        doc.Tree.LoadFromFile((fs::path(VORNELL_FIXTURES) / "garden.qxt").string(), nullptr);
        WriteBytes(target, old);
        path.Prepare(target, doc.Tree.FileCalls);
        auto made = std::make_shared<int>(0);
        InjectWrites(doc.Tree.FileCalls, made, 0, error);
        writer.Run(doc, target.string());
        calls = *made;
        ASSERT_NE(ReadBytes(target), old);
        fs::remove_all(Dir.path() / "second name.qxt");
    }
    ASSERT_GE(calls, 2);

    for (int failAt = 1; failAt <= calls; ++failAt) {
        SCOPED_TRACE("write call " + std::to_string(failAt) + " of " + std::to_string(calls));
        fs::remove(target);
        WriteBytes(target, old);
        TDoc doc;
        doc.Tree.LoadFromFile((fs::path(VORNELL_FIXTURES) / "garden.qxt").string(), nullptr);
        path.Prepare(target, doc.Tree.FileCalls);
        const TIdentity identity = IdentityOf(target);
        const std::set<std::string> files = FilesBelow(Dir.path());
        auto made = std::make_shared<int>(0);
        InjectWrites(doc.Tree.FileCalls, made, failAt, error);
        std::string seen = "no error";
        try {
            writer.Run(doc, target.string());
        } catch (const EVornellError& e) {
            seen = e.what();
        }
        EXPECT_EQ(seen, expectedError);
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_EQ(IdentityOf(target), identity);
        EXPECT_EQ(FilesBelow(Dir.path()), files);
        EXPECT_EQ(FilesBelow(State.path()), std::set<std::string>());
        fs::remove_all(Dir.path() / "second name.qxt");
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IoFaultLoop,
    testing::Combine(
        testing::ValuesIn(kWriters), testing::ValuesIn(kPaths), testing::Values(ENOSPC, EIO)),
    [](const testing::TestParamInfo<IoFaultLoop::ParamType>& info) {
        std::string name = std::string(std::get<0>(info.param).Name) + "_"
            + std::get<1>(info.param).Name + "_"
            + (std::get<2>(info.param) == ENOSPC ? "ENOSPC" : "EIO");
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
} // namespace vornell::test
