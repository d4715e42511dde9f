// SPDX-License-Identifier: GPL-3.0-or-later
// Faults from outside: targets that cannot be written, input that cannot be read, and a chain of
// nodes deep enough to overflow any walk that recurses. Each gives its error text and leaves
// every file as it was.
#include "test_support.h"

#include "util/encoding.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

// What a place on disk holds, to compare before and after a failed command.
struct TState
{
    bool Exists = false;
    fs::file_type Type = fs::file_type::none;
    fs::perms Mode = fs::perms::none;
    std::string Bytes;
    std::vector<std::string> Names; // of a directory
    bool operator==(const TState&) const = default;
};

// A directory's names are compared only where the test made it: others may change meanwhile.
TState StateOf(const fs::path& path, const fs::path& ours)
{
    TState state;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    state.Exists = fs::exists(status);
    if (!state.Exists)
        return state;
    state.Type = status.type();
    state.Mode = status.permissions();
    if (state.Type == fs::file_type::regular
        && (state.Mode & fs::perms::owner_read) != fs::perms::none)
        state.Bytes = ReadBytes(path);
    if (state.Type == fs::file_type::directory && path.string().starts_with(ours.string()))
        for (const auto& entry : fs::directory_iterator(path, error))
            state.Names.push_back(entry.path().filename().string());
    std::sort(state.Names.begin(), state.Names.end());
    return state;
}

// A target that cannot be written: how to make it, and the error text it gives.
struct TFaultyTarget
{
    const char* Name;
    const char* Error;
    // Makes the target under dir and answers its path.
    fs::path (*Make)(const fs::path& dir);
    bool NeedsNonRoot = false;
};

const TFaultyTarget kTargets[] = {
    { "full disk", "Disk full", [](const fs::path&) { return fs::path("/dev/full"); } },
    // A file system of its own, mounted where the test may mount one, and filled up.
    { "full file system", "Disk full",
        [](const fs::path& dir) {
            const fs::path mounted = dir / "full";
            fs::create_directory(mounted);
            if (mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k") != 0)
                return fs::path();
            WriteBytes(mounted / "old.qxt", "old content");
            const int fd = ::open((mounted / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
            const std::string block(4096, 'x');
            while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) { }
            ::close(fd);
            return mounted / "old.qxt";
        } },
    { "read-only file", "File access denied",
        [](const fs::path& dir) {
            WriteBytes(dir / "old.qxt", "old content");
            fs::permissions(dir / "old.qxt", fs::perms(0444));
            return dir / "old.qxt";
        } },
    { "missing directory", "File not found",
        [](const fs::path& dir) { return dir / "missing" / "new.qxt"; } },
    { "directory as the file", "File access denied",
        [](const fs::path& dir) {
            fs::create_directory(dir / "folder.qxt");
            WriteBytes(dir / "folder.qxt" / "inside", "x");
            return dir / "folder.qxt";
        } },
    // Root may write into any directory.
    { "read-only directory", "File access denied",
        [](const fs::path& dir) {
            fs::create_directory(dir / "locked");
            WriteBytes(dir / "locked" / "old.qxt", "old content");
            fs::permissions(dir / "locked", fs::perms(0555));
            return dir / "locked" / "old.qxt";
        },
        true },
};

class FaultyTarget : public testing::TestWithParam<TFaultyTarget>
{
protected:
    void SetUp() override
    {
        if (GetParam().NeedsNonRoot && geteuid() == 0)
            GTEST_SKIP() << "root writes into read-only directories";
        Garden = (Dir / "garden.qxt").string();
        WriteBytes(Garden, ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt"));
        Target = GetParam().Make(Dir.path());
        if (Target.empty())
            GTEST_SKIP() << "no file system can be mounted here";
    }
    void TearDown() override
    {
        umount2((Dir / "full").c_str(), MNT_DETACH);
        // Let the temporary directory go again.
        std::error_code ignored;
        fs::permissions(Dir / "locked", fs::perms(0755), ignored);
        fs::permissions(Dir / "old.qxt", fs::perms(0644), ignored);
    }

    // The places the command may touch: the target, its directory and the test's directory.
    std::vector<TState> States() const
    {
        return { StateOf(Target, Dir.path()), StateOf(Target.parent_path(), Dir.path()),
            StateOf(Dir.path(), Dir.path()) };
    }

    TTempDir Dir;
    std::string Garden;
    fs::path Target;
};

void PrintTo(const TFaultyTarget& target, std::ostream* out)
{
    *out << target.Name;
}

std::string ErrorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const EVornellError& error) {
        return error.what();
    }
    return "no error";
}

TEST_P(FaultyTarget, EveryWriterFailsWithItsTextAndTouchesNothing)
{
    TDoc doc;
    doc.Tree.LoadFromFile(Garden, nullptr);
    TTreeNode* root = doc.Nodes.GetFirstNode();
    const std::string target = Target.string();
    const std::vector<TState> before = States();
    const std::pair<const char*, std::function<void()>> writers[] = {
        { "save", [&] { doc.Tree.SaveToFile(target, root); } },
        { "text export", [&] { doc.Tree.ExportSubtree(target, root, TExportKind::TextLayout); } },
        { "HTML export", [&] { doc.Tree.ExportSubtree(target, root, TExportKind::HtmlPage); } },
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorOf(write), GetParam().Error);
        EXPECT_EQ(States(), before);
    }
}

TEST_P(FaultyTarget, ToolFailsWithItsTextAndTouchesNothing)
{
    const std::vector<TState> before = States();
    const std::string err
        = (fs::temp_directory_path() / ("vornell-err-" + std::to_string(getpid()))).string();
    const std::string in = "'" + Garden + "' '" + Target.string() + "'";
    const std::string csv = (Dir / "garden.qxt").string();
    for (const std::string& args : { "save " + in, "export-text " + in, "export-html " + in,
             "import-csv '" + Garden + "' '" + csv + "' '" + Target.string() + "'" }) {
        SCOPED_TRACE(args);
        const int status = std::system(("'" VORNELL_TOOL "' " + args + " 2>'" + err + "'").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(
            ReadBytes(err), "vornell-tool: " + Target.string() + ": " + GetParam().Error + "\n");
        EXPECT_EQ(States(), before);
    }
    std::remove(err.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultyTarget, testing::ValuesIn(kTargets),
    [](const testing::TestParamInfo<TFaultyTarget>& info) {
        std::string name = info.param.Name;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(FaultyInput, ReadersFailWithTheirTextAndKeepWhatTheyHad)
{
    TTempDir dir;
    fs::create_directory(dir / "folder");
    const struct
    {
        fs::path Path;
        const char* Error;
    } inputs[] = {
        { dir / "missing.qxt", "File not found" },
        { dir / "folder", "File access denied" },
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.Path.string());
        TDoc doc;
        TTreeNode* root = doc.Tree.AddChildNode(nullptr, "root", TTitleEdit::None);
        const std::string path = input.Path.string();
        EXPECT_EQ(ErrorOf([&] { doc.Tree.LoadFromFile(path, root); }), input.Error);
        EXPECT_EQ(ErrorOf([&] { doc.Tree.ImportCommaSeparated(path, root); }), input.Error);
        EXPECT_EQ(ErrorOf([&] { doc.Tree.ImportTextFileAsNode(path, root); }), input.Error);
        // The tree import's new top node stays, empty; the other imports add nothing.
        EXPECT_EQ(Dump(doc.Tree), "root\n  " + input.Path.stem().string() + "\n");
    }
}

// Every walk over the tree on a chain of a million nodes, each the only child of the one before.
TEST(DeepChain, EveryTraversalCopesWithAMillionLevels)
{
    constexpr int kDepth = 1'000'000;
    TTempDir dir;
    TDoc doc;
    TTreeNode* top = doc.Nodes.AddChild(nullptr, "n");
    TTreeNode* deepest = top;
    while (deepest->Level() < kDepth - 1)
        deepest = doc.Nodes.AddChild(deepest, "n");
    doc.Tree.SetArticle(deepest, TStringList { "bottom" });

    const std::string saved = (dir / "chain.qxt").string();
    doc.Tree.SaveToFile(saved, top);
    {
        TDoc back;
        back.Tree.LoadFromFile(saved, nullptr);
        EXPECT_EQ(back.Nodes.Count(), std::size_t(kDepth));
        EXPECT_EQ(back.Tree.GetArticleText(back.Nodes.Item(kDepth - 1)), "bottom\r\n");
    }

    doc.Tree.ExportSubtree((dir / "chain.text").string(), top, TExportKind::TextLayout);
    EXPECT_EQ(fs::file_size(dir / "chain.text"), std::uintmax_t(kDepth) * 9 + 10);
    doc.Tree.ExportSubtree((dir / "chain.html").string(), top, TExportKind::HtmlPage);
    const std::string html = ReadBytes(dir / "chain.html");
    // Six lines a node; the leaf has no list but one article line; head, outer list and tail.
    EXPECT_EQ(std::count(html.begin(), html.end(), '\n'), std::ptrdiff_t(kDepth) * 6 - 1 + 4);

    std::int64_t nodes = 0;
    std::int64_t characters = 0;
    doc.Tree.CountSubtree(top, nodes, characters);
    EXPECT_EQ(nodes, kDepth);
    EXPECT_EQ(characters, kDepth + 8);

    const std::string path = doc.Tree.GetNodePath(deepest);
    EXPECT_EQ(path.size(), std::size_t(kDepth) * 2 - 1);
    EXPECT_EQ(doc.Tree.FindNodeByPath(nullptr, path), deepest);

    doc.Nodes.SortChildren(
        nullptr, [](const TTreeNode& a, const TTreeNode& b) { return a.Text() < b.Text(); },
        TSortDepth::AllLevels);
    doc.Tree.Encoding = TTextEncoding::Windows1252;
    doc.Tree.ConvertToUtf8();
    EXPECT_EQ(doc.Nodes.Item(kDepth - 1), deepest);

    // Undone, the deleted chain comes back whole; a move shifts every level of it and back.
    doc.Tree.DeleteSubtree(top->getFirstChild());
    EXPECT_EQ(doc.Nodes.Count(), 1u);
    doc.Tree.History().Undo();
    EXPECT_EQ(doc.Nodes.Count(), std::size_t(kDepth));
    EXPECT_EQ(doc.Tree.GetArticleText(deepest), "bottom\r\n");
    EXPECT_EQ(doc.Tree.MoveChildrenLeft(top), 1u);
    EXPECT_EQ(deepest->Level(), kDepth - 2);
    doc.Tree.History().Undo();
    EXPECT_EQ(deepest->Level(), kDepth - 1);
    doc.Tree.DeleteSubtree(top->getFirstChild());
    EXPECT_EQ(doc.Nodes.Count(), 1u);
    while (top->Level() < kDepth - 1)
        top = doc.Nodes.AddChild(top, "n");
    doc.Tree.ClearTree();
    EXPECT_EQ(doc.Nodes.Count(), 0u);
}

} // namespace
} // namespace vornell::test
