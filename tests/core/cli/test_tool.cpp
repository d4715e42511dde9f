#include "test_support.h"
#include "tree/recovery.h"
#include "tree/versions.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

class ToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Garden = (Dir / "garden.qxt").string();
        WriteBytes(Garden, ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt"));
    }
    TTempDir Dir;
    std::string Garden;
};

TEST_F(ToolTest, TreePrintsEveryNodeEscaped)
{
    const std::string file = (Dir / "esc.qxt").string();
    WriteBytes(file,
        "<node>\r\nr\r\n0\r\n<end node> "
        "5P9i0s8y19Z\r\n<node>\r\na\\b\tc\nd\x01\x7f\xc3\xa9\r\n1\r\n"
        "x\r\n\r\n<end node> 5P9i0s8y19Z\r\n");
    const TRun run = Tool(Dir, { "tree", file });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Out, "0\tesc\t\n1\ta\\\\b\\tc\\nd\\x01\\x7f\xc3\xa9\tx\\r\\n\n");
    EXPECT_EQ(run.Err, "");
}

TEST_F(ToolTest, TreePrintsWhatWasReadBeforeAnError)
{
    const std::string file = (Dir / "bad.qxt").string();
    WriteBytes(file, "<node>\r\nr\r\n0\r\n<end node> 5P9i0s8y19Z\r\n<node>\r\na\r\nx1\r\n");
    TRun run = Tool(Dir, { "tree", file });
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Out, "0\tbad\t\n");
    EXPECT_EQ(run.Err, "vornell-tool: Invalid numeric input\n");

    run = Tool(Dir, { "tree", (Dir / "missing.qxt").string() });
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Out, "0\tmissing\t\n");
    EXPECT_EQ(run.Err, "vornell-tool: File not found\n");
}

TEST_F(ToolTest, SaveAndImportTree)
{
    const std::string out = (Dir / "out.qxt").string();
    EXPECT_EQ(Tool(Dir, { "save", Garden, out }).Code, 0);
    EXPECT_EQ(ReadBytes(out), ReadBytes(Garden).replace(34, 6, "garden"));

    const TRun run = Tool(Dir, { "import-tree", Garden, Garden, out, "--node", "GARDEN/roses" });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(Tool(Dir, { "tree", out }).Out,
        "0\tout\tPlan for spring\\r\\n\n1\tRoses\t\n2\tPruning\tMarch\\r\\n\n"
        "2\tgarden\tPlan for spring\\r\\n\n3\tRoses\t\n4\tPruning\tMarch\\r\\n\n"
        "3\tTulips\tPlant in October\\r\\nBuy bulbs\\r\\n\n"
        "1\tTulips\tPlant in October\\r\\nBuy bulbs\\r\\n\n");
}

// The root's title from the file name is taken as the window takes it, in the document's
// encoding.
TEST_F(ToolTest, SaveTitlesTheRootInTheDocumentEncoding)
{
    const std::string in = (Dir / "caf\xc3\xa9.qxt").string();
    const std::string record = "<node>\r\nx\r\n0\r\nK\xe4se\r\n\r\n<end node> 5P9i0s8y19Z\r\n";
    WriteBytes(in, "<qx-Vornell version 0.9>\r\n" + record);
    const std::string out = (Dir / "out.qxt").string();
    EXPECT_EQ(Tool(Dir, { "save", in, out }).Code, 0);
    std::string expected = ReadBytes(in);
    expected.replace(expected.find("\r\nx\r\n"), 5, "\r\ncaf\xe9\r\n");
    EXPECT_EQ(ReadBytes(out), expected);
}

TEST_F(ToolTest, FailedWriteOfStandardOutputIsAnError)
{
    for (const std::vector<std::string>& args :
        { std::vector<std::string> { "tree", Garden }, std::vector<std::string> { "--version" } }) {
        SCOPED_TRACE(args[0]);
        const TRun run = Tool(Dir, args, "/dev/full");
        EXPECT_EQ(run.Code, 1);
        EXPECT_EQ(run.Err, "vornell-tool: Disk full\n");
    }
}

TEST_F(ToolTest, FailuresWriteNoOutput)
{
    const std::string out = (Dir / "none.qxt").string();
    TRun run = Tool(Dir, { "import-tree", Garden, Garden, out, "--node", "garden/lilies" });
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "vornell-tool: Node not found\n");
    run = Tool(Dir, { "save", (Dir / "missing.qxt").string(), out });
    EXPECT_EQ(run.Err, "vornell-tool: File not found\n");
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ToolTest, UsageErrorsExit2AndWriteNothing)
{
    const std::string out = (Dir / "none.qxt").string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        { "frobnicate", Garden },
        { "tree" },
        { "tree", Garden, "extra" },
        { "tree", Garden, "--node", "garden" },
        { "save", Garden, out, "--bogus" },
        { "import-tree", Garden, Garden, out, "--node" },
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const TRun run = Tool(Dir, args);
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err.find("vornell-tool:"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(out));
}

// The tool runs the engine's searches: the same fixture and results as the engine's table.
TEST_F(ToolTest, SearchPrintsEveryMatch)
{
    const std::string file = (Dir / "search.qxt").string();
    WriteBytes(file, ReadBytes(fs::path(VORNELL_FIXTURES) / "search.qxt"));
    struct TCase
    {
        std::vector<std::string> Args;
        std::string Out;
    };
    const TCase cases[] = {
        { { "abc" }, "search/Alpha/xAbCx\t0\nsearch/ABC\t0\n" },
        { { "abc", "--case" }, "" },
        { { "abc", "--node", "search/alpha" }, "search/Alpha/xAbCx\t0\n" },
        { { "a", "--mode", "3", "--node", "search/alpha", "--case" },
            "search/Alpha\t1\nsearch/Alpha\t3\nsearch/Alpha/Beta\t6\nsearch/Alpha/Beta\t16\n"
            "search/Alpha/Beta\t24\nsearch/Alpha/Beta\t26\n" },
        { { "--mode", "4", "abc", "--node", "SEARCH/abc" },
            "search/ABC\t0\nsearch/ABC\t1\nsearch/ABC/\xc3\x89lan\t8\n" },
        { { "a", "--mode", "6", "--node", "search/alpha" },
            "search/Alpha\t1\nsearch/Alpha\t2\nsearch/Alpha\t3\n" },
        { { " abc", "--mode", "1", "--case" },
            "search\t11\nsearch/Alpha/Beta\t5\nsearch/ABC/\xc3\x89lan\t7\nsearch/Omega\t1\n" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        std::vector<std::string> args = { "search", file };
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TRun run = Tool(Dir, args);
        EXPECT_EQ(run.Code, 0);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, "");
    }

    TRun run = Tool(Dir, { "search", file, "abc", "--node", "search/nowhere" });
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "vornell-tool: Node not found\n");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>> {
             { "search", file },
             { "search", file, "abc", "--mode", "7" },
             { "search", file, "abc", "--mode", "-1" },
             { "search", file, "abc", "--mode", "2", "--mode", "2" },
             { "search", file, "abc", "--mode" },
             { "search", file, "abc", "--case", "--case" },
             { "tree", file, "--case" },
         }) {
        SCOPED_TRACE(testing::PrintToString(args));
        run = Tool(Dir, args);
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Out, "");
    }
}

// recover lists the copies without the desktop program; a damaged one is named on stderr only.
TEST_F(ToolTest, RecoverListsTheRecoveryCopies)
{
    const std::string state = (Dir / "state").string();
    const TScopedEnvironment stateHome("XDG_STATE_HOME", state);
    TRun run = Tool(Dir, { "recover" });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Out, "");

    const std::string dir = state + "/vornell/recovery";
    fs::create_directories(dir);
    const auto put = [&](const std::string& path, const std::string& copy) {
        TRecoveryRecord record;
        record.Path = path;
        record.Time = 1'800'000'000;
        record.Process = { 99'999'999, 1 };
        const std::string stem = RecoveryStem(path);
        WriteBytes(dir + "/" + stem + ".info", FormatRecord(record));
        WriteBytes(dir + "/" + stem + ".qxt", copy);
        return dir + "/" + stem + ".qxt";
    };
    const std::string named = put("/home/u/garden.qxt", ReadBytes(Garden));
    const std::string unnamed = put("", "<node>\r\nx\r\n0\r\n<end node> 5P9i0s8y19Z\r\n");
    const std::string damaged = put("/home/u/bad.qxt", "<node>\r\nx\r\nx1\r\n");
    run = Tool(Dir, { "recover" });
    EXPECT_EQ(run.Code, 0);
    const std::string time = FormatRecoveryTime(1'800'000'000);
    std::vector<std::string> lines = { "/home/u/garden.qxt\t" + time + "\t4\t" + named + "\n",
        "(unnamed)\t" + time + "\t1\t" + unnamed + "\n" };
    if (RecoveryStem("") < RecoveryStem("/home/u/garden.qxt"))
        std::swap(lines[0], lines[1]);
    EXPECT_EQ(run.Out, lines[0] + lines[1]);
    EXPECT_EQ(run.Err, "damaged recovery copy " + damaged + ": Invalid numeric input\n");
    EXPECT_TRUE(fs::exists(damaged));
}

// Every command that saves over an existing file keeps what it replaces, as the window's Save
// does; a new file has nothing to keep.
TEST_F(ToolTest, SavesKeepEarlierVersions)
{
    const TScopedEnvironment stateHome("XDG_STATE_HOME", (Dir / "state").string());
    const std::string out = (Dir / "out.qxt").string();
    WriteBytes(Dir / "rows.csv", "a,b\n");
    WriteBytes(Dir / "note.txt", "text\n");
    const std::vector<std::vector<std::string>> commands = {
        { "save", Garden, out },
        { "import-tree", Garden, Garden, out },
        { "import-csv", Garden, (Dir / "rows.csv").string(), out },
        { "import-text", Garden, out, (Dir / "note.txt").string() },
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0]);
        fs::remove_all(Dir / "state");
        fs::remove(out);
        EXPECT_EQ(Tool(Dir, command).Code, 0);
        EXPECT_FALSE(fs::exists(Dir / "state/vornell/versions"));
        WriteBytes(out, "the bytes replaced");
        const TRun run = Tool(Dir, command);
        EXPECT_EQ(run.Code, 0);
        EXPECT_EQ(run.Err, "");
        const std::vector<TVersion> versions
            = ListVersions(VersionFolder((Dir / "state/vornell/versions").string(), out), false);
        ASSERT_EQ(versions.size(), 1U);
        EXPECT_EQ(ReadBytes(versions[0].Path), "the bytes replaced");
    }
}

TEST_F(ToolTest, VersionsAreListedAndRestored)
{
    const TScopedEnvironment stateHome("XDG_STATE_HOME", (Dir / "state").string());
    const std::string notes = (Dir / "notes.qxt").string();
    EXPECT_EQ(Tool(Dir, { "versions", notes }).Out, "");
    WriteBytes(notes, "<node>\r\nfirst\r\n0\r\n<end node> 5P9i0s8y19Z\r\n");
    const std::string first = ReadBytes(notes);
    EXPECT_EQ(Tool(Dir, { "save", Garden, notes }).Code, 0);
    const std::string second = ReadBytes(notes);

    const std::string folder = VersionFolder(VersionsDirectory(), notes);
    std::vector<TVersion> versions = ListVersions(folder, false);
    ASSERT_EQ(versions.size(), 1U);
    TRun run = Tool(Dir, { "versions", notes });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Out,
        FormatVersionTime(versions[0].TimeNs) + "\t" + std::to_string(first.size()) + "\t1\t"
            + versions[0].Path + "\n");

    run = Tool(Dir, { "restore", notes, versions[0].Path });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Err, "");
    // The version written as Save writes the notebook: its root titled after the file.
    EXPECT_EQ(Tool(Dir, { "tree", notes }).Out, "0\tnotes\t\n");
    versions = ListVersions(folder, false);
    ASSERT_EQ(versions.size(), 2U);
    EXPECT_EQ(ReadBytes(versions[0].Path), second);

    // Only a version of that notebook, read whole, is written back; else nothing is.
    const std::string restored = ReadBytes(notes);
    WriteBytes(versions[1].Path, "<node>\r\nx\r\nno level\r\n");
    const std::string otherFolder = VersionFolder(VersionsDirectory(), Garden);
    fs::create_directories(otherFolder);
    WriteBytes(otherFolder + "/20240501-120000.000000000.qxt", ReadBytes(Garden));
    const std::pair<std::string, std::string> refused[] = {
        { versions[1].Path, "vornell-tool: Invalid numeric input\n" },
        { Garden, "vornell-tool: Not an earlier version of " + notes + "\n" },
        { otherFolder + "/20240501-120000.000000000.qxt",
            "vornell-tool: Not an earlier version of " + notes + "\n" },
        { folder + "/../" + fs::path(otherFolder).filename().string()
                + "/20240501-120000.000000000.qxt",
            "vornell-tool: Not an earlier version of " + notes + "\n" },
    };
    for (const auto& [version, error] : refused) {
        SCOPED_TRACE(version);
        run = Tool(Dir, { "restore", notes, version });
        EXPECT_EQ(run.Code, 1);
        EXPECT_EQ(run.Err, error);
        EXPECT_EQ(ReadBytes(notes), restored);
    }
    EXPECT_EQ(ListVersions(folder, false).size(), 2U);
    // The damaged one is listed with no node count.
    const std::string listed = Tool(Dir, { "versions", notes }).Out;
    EXPECT_NE(listed.find("\t?\t" + versions[1].Path + "\n"), std::string::npos) << listed;
    EXPECT_EQ(Tool(Dir, { "restore", notes }).Code, 2);
}

} // namespace
} // namespace vornell::test
