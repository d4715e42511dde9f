// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"
#include "tree/recovery.h"
#include "tree/versions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

// Runs the command-line tool as a program of its own and checks its exit status, standard output
// and standard error. SetUp gives a test its own copy of the garden fixture in a temporary folder,
// so commands may overwrite files there without touching the fixture. The statuses tell the
// outcomes apart: 0 for success, 1 for a command that failed, 2 for a wrong command line and 141
// for a closed pipe. Tests of recovery copies and earlier versions must also point XDG_STATE_HOME
// into that folder before the tool first runs, because it looks for both there.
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
    // A record's lines end in "\r\n", so the lone "\n" belongs to the second node's title and must
    // come out escaped. The last "\r\n" before the end mark closes the content and is not part of
    // it: the content is "x\r\n".
    WriteBytes(file,
        "<node>\r\nr\r\n0\r\n<end node> "
        "5P9i0s8y19Z\r\n<node>\r\na\\b\tc\nd\x01\x7f\xc3\xa9\r\n1\r\n"
        "x\r\n\r\n<end node> 5P9i0s8y19Z\r\n");
    const TRun run = Tool(Dir, { "tree", file });
    EXPECT_EQ(run.Code, 0);
    // The root prints as "esc", from the file name, although its record says "r". Control bytes
    // turn into escapes, while the two UTF-8 bytes of "\xc3\xa9" pass unchanged.
    EXPECT_EQ(run.Out, "0\tesc\t\n1\ta\\\\b\\tc\\nd\\x01\\x7f\xc3\xa9\tx\\r\\n\n");
    EXPECT_EQ(run.Err, "");
}

TEST_F(ToolTest, TreePrintsWhatWasReadBeforeAnError)
{
    const std::string file = (Dir / "bad.qxt").string();
    // The first record is whole and the second breaks at its level, "x1", so exactly the root line
    // is expected before the error.
    WriteBytes(file, "<node>\r\nr\r\n0\r\n<end node> 5P9i0s8y19Z\r\n<node>\r\na\r\nx1\r\n");
    TRun run = Tool(Dir, { "tree", file });
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Out, "0\tbad\t\n");
    EXPECT_EQ(run.Err, "vornell-tool: " + file + ": Invalid numeric input\n");

    const std::string missing = (Dir / "missing.qxt").string();
    run = Tool(Dir, { "tree", missing });
    EXPECT_EQ(run.Code, 1);
    // Even a file that does not exist yields a root line, since the root's title comes from the
    // file name and not from the content.
    EXPECT_EQ(run.Out, "0\tmissing\t\n");
    EXPECT_EQ(run.Err, "vornell-tool: " + missing + ": File not found\n");
}

TEST_F(ToolTest, SaveAndImportTree)
{
    const std::string out = (Dir / "out.qxt").string();
    EXPECT_EQ(Tool(Dir, { "save", Garden, out }).Code, 0);
    // Saving changes the root's title and nothing else. Offset 34 is where that title starts after
    // a 26-byte version line and the 8 bytes of "<node>\r\n". The new title comes from the input's
    // name, "garden", not from the output's, "out".
    EXPECT_EQ(ReadBytes(out), ReadBytes(Garden).replace(34, 6, "garden"));

    // The first file is the target and the second the source; here they are the same. The path
    // finds "Roses" although its case differs. The source's root lands below it as the last child,
    // at level 2, so its own nodes move down by two: Roses from 1 to 3, Pruning from 2 to 4.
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
    // The byte "\xe4" followed by "s" is not valid UTF-8, so this document is held in a
    // single-byte encoding, while the file name is in UTF-8.
    const std::string record = "<node>\r\nx\r\n0\r\nK\xe4se\r\n\r\n<end node> 5P9i0s8y19Z\r\n";
    WriteBytes(in, "<qx-Vornell version 0.9>\r\n" + record);
    const std::string out = (Dir / "out.qxt").string();
    EXPECT_EQ(Tool(Dir, { "save", in, out }).Code, 0);
    std::string expected = ReadBytes(in);
    // The two bytes "\xc3\xa9" of the file name must become the one byte "\xe9". The search
    // includes the line ends around "x" so that it hits the title line; the rest of the file has
    // to stay the same byte for byte.
    expected.replace(expected.find("\r\nx\r\n"), 5, "\r\ncaf\xe9\r\n");
    EXPECT_EQ(ReadBytes(out), expected);
}

TEST_F(ToolTest, FailedWriteOfStandardOutputIsAnError)
{
    // /dev/full can be opened but fails writes for lack of space. One command that reads a
    // document and one that does not are tried, as both must notice the failed write before they
    // report success.
    for (const std::vector<std::string>& args :
        { std::vector<std::string> { "tree", Garden }, std::vector<std::string> { "--version" } }) {
        SCOPED_TRACE(args[0]);
        const TRun run = Tool(Dir, args, "/dev/full");
        EXPECT_EQ(run.Code, 1);
        EXPECT_EQ(run.Err, "vornell-tool: Disk full\n");
    }
}

// Runs the tool with its standard output on a pipe whose reader has gone, as after `| head`;
// the code is the status a shell reports, also for a program ended by a signal.
TRun ToolIntoClosedPipe(const TTempDir& dir, const std::vector<std::string>& args)
{
    // The pointers refer to the strings in args, which outlive the fork; execv needs the null
    // pointer at the end of the list.
    std::vector<const char*> argv = { VORNELL_TOOL };
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const std::string errPath = (dir / "stderr").string();
    // Standard error goes to a file rather than a second pipe, so it can be read after the program
    // has ended.
    const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int fds[2];
    // The status -1 matches no status a test expects, so a failed setup shows up as a failed test.
    if (errFd < 0 || ::pipe(fds) != 0)
        return { -1, "", "no pipe" };
    ::close(fds[0]);
    // The reading end is closed before the fork so that the child does not inherit it. While a
    // copy of it stayed open, the pipe would still have a reader and the write would not raise
    // SIGPIPE.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        ::execv(VORNELL_TOOL, const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(fds[1]);
    ::close(errFd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // SIGPIPE is signal 13, which gives 128 + 13 = 141. A program that could not be started gives
    // 127 from the child's _exit.
    const int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return { code, "", ReadBytes(errPath) };
}

// `vornell-tool tree big.qxt | head` ends quietly, as a program ended by SIGPIPE does, also
// when the command had failed before it wrote.
TEST_F(ToolTest, ClosedPipeEndsQuietlyWith141)
{
    // The file that does not exist is the case that fails before its output is written: with a
    // reader present it ends with 1 and a message, here the signal must come first and leave
    // standard error empty.
    const std::vector<std::vector<std::string>> cases = {
        { "tree", Garden },
        { "tree", (Dir / "missing.qxt").string() },
        { "stats", Garden },
        { "search", Garden, "r", "--mode", "5" },
        { "--help" },
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const TRun run = ToolIntoClosedPipe(Dir, args);
        EXPECT_EQ(run.Code, 141);
        EXPECT_EQ(run.Err, "");
    }
}

TEST_F(ToolTest, FailuresWriteNoOutput)
{
    const std::string out = (Dir / "none.qxt").string();
    // Both inputs can be read and only the node is unknown, so the failure comes late, and still
    // no output file may appear.
    TRun run = Tool(Dir, { "import-tree", Garden, Garden, out, "--node", "garden/lilies" });
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "vornell-tool: Node not found\n");
    const std::string missing = (Dir / "missing.qxt").string();
    run = Tool(Dir, { "save", missing, out });
    EXPECT_EQ(run.Err, "vornell-tool: " + missing + ": File not found\n");
    // One check covers both commands, as they were given the same output name.
    EXPECT_FALSE(fs::exists(out));
}

// What was wrong comes first, then the usage.
TEST_F(ToolTest, UsageErrorsSayWhatWasWrongExit2AndWriteNothing)
{
    const std::string out = (Dir / "none.qxt").string();
    // The pairs hold the arguments and the message expected for them. A repeated option is refused
    // even when both values are equal, and "recover" is tried because it takes no file at all.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        { {}, "no command given" },
        { { "frobnicate", Garden }, "unknown command 'frobnicate'" },
        { { "tree" }, "tree needs IN" },
        { { "tree", Garden, "extra" }, "unexpected argument 'extra'" },
        { { "tree", Garden, "--node", "garden" }, "tree does not take --node" },
        { { "save", Garden, out, "--bogus" }, "unknown option '--bogus'" },
        { { "import-tree", Garden, Garden, out, "--node" }, "--node needs a PATH" },
        { { "import-tree", Garden, Garden, out, "--node", "a", "--node", "a" },
            "--node is given twice" },
        { { "recover", "extra" }, "unexpected argument 'extra'" },
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const TRun run = Tool(Dir, args);
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Out, "");
        // Only the start is compared, so the usage text can grow without changing this test; on
        // failure the whole of standard error is printed.
        EXPECT_TRUE(run.Err.starts_with("vornell-tool: " + error + "\nusage: vornell-tool "))
            << run.Err;
    }
    EXPECT_FALSE(fs::exists(out));
}

// The tool runs the engine's searches: the same fixture and results as the engine's table.
TEST_F(ToolTest, SearchPrintsEveryMatch)
{
    // The copy keeps the name "search.qxt" because the root is titled after the file and the
    // expected paths begin with "search".
    const std::string file = (Dir / "search.qxt").string();
    WriteBytes(file, ReadBytes(fs::path(VORNELL_FIXTURES) / "search.qxt"));
    struct TCase
    {
        std::vector<std::string> Args;
        std::string Out;
    };
    // An output line is the node's path, a tab and a number. Paths print with the titles' own
    // case, so "--node SEARCH/abc" gives "search/ABC". Options may stand before TEXT, and the
    // blank at the start of " abc" belongs to the text sought.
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
        // A search without matches, such as "abc" with --case, also ends with 0; unlike grep, the
        // tool does not report it through the status.
        EXPECT_EQ(run.Code, 0);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, "");
    }

    TRun run = Tool(Dir, { "search", file, "abc", "--node", "search/nowhere" });
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "vornell-tool: Node not found\n");
    // The mode must be written as one digit from 0 to 6: "02" is refused although its value is in
    // range, and "-1" is read as the mode's value, not as an unknown option. A mode left out
    // altogether gets the same message.
    const std::pair<std::vector<std::string>, std::string> usageErrors[] = {
        { { "search", file }, "search needs IN and TEXT" },
        { { "search", file, "abc", "--mode", "7" }, "--mode must be 0 to 6" },
        { { "search", file, "abc", "--mode", "-1" }, "--mode must be 0 to 6" },
        { { "search", file, "abc", "--mode", "02" }, "--mode must be 0 to 6" },
        { { "search", file, "abc", "--mode" }, "--mode must be 0 to 6" },
        { { "search", file, "abc", "--mode", "2", "--mode", "2" }, "--mode is given twice" },
        { { "search", file, "abc", "--case", "--case" }, "--case is given twice" },
        { { "tree", file, "--case" }, "tree does not take --case" },
    };
    for (const auto& [args, error] : usageErrors) {
        SCOPED_TRACE(testing::PrintToString(args));
        run = Tool(Dir, args);
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_TRUE(run.Err.starts_with("vornell-tool: " + error + "\n")) << run.Err;
    }
}

// TEXT and PATH come from a terminal in UTF-8 and are sought in the document's encoding; one the
// document cannot hold finds nothing.
TEST_F(ToolTest, SearchTextAndNodePathAreUtf8)
{
    const std::string cp = (Dir / "cp1252.qxt").string();
    WriteBytes(cp, ReadBytes(fs::path(VORNELL_FIXTURES) / "cp1252.qxt"));
    // Paths are printed in the document's own bytes: "\xfc" and "\xe9" are one byte each here,
    // while the same letters in the arguments below take two bytes in UTF-8.
    const std::string cafe = "cp1252/M\xfcller Caf\xe9";
    // "\xe2\x86\x92" is an arrow that Windows-1252 has no code for. The lone "\xe9" is the very
    // byte the document uses for a letter, yet it must find nothing, because arguments are read as
    // UTF-8 and it is not valid there.
    const struct
    {
        std::vector<std::string> Args;
        std::string Out;
    } cases[] = {
        { { cp, "R\xc3\xa9sum\xc3\xa9", "--mode", "1" }, "cp1252\t1\n" },
        { { cp, "\xc2\xab", "--mode", "3", "--node", "cp1252/m\xc3\xbcller CAF\xc3\xa9" },
            cafe + "\t1\n" },
        { { cp, "\xe2\x86\x92", "--mode", "1" }, "" },
        { { cp, "\xe9", "--mode", "1" }, "" }, // not UTF-8
        { { Garden, "\xe9", "--mode", "1" }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        std::vector<std::string> args = { "search" };
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TRun run = Tool(Dir, args);
        EXPECT_EQ(run.Code, 0);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, "");
    }
    // A path that cannot be converted is treated like an unknown node and fails with 1, whereas a
    // text that cannot be converted is a search without matches and ends with 0.
    for (const std::string& path :
        { std::string("cp1252/m\xfcller caf\xe9"), std::string("\xe2\x86\x92") }) {
        SCOPED_TRACE(testing::PrintToString(path));
        const TRun run = Tool(Dir, { "stats", cp, "--node", path });
        EXPECT_EQ(run.Code, 1);
        EXPECT_EQ(run.Err, "vornell-tool: Node not found\n");
    }
}

// recover lists the copies without the desktop program; a damaged one is named on stderr only.
TEST_F(ToolTest, RecoverListsTheRecoveryCopies)
{
    const std::string state = (Dir / "state").string();
    const TScopedEnvironment stateHome("XDG_STATE_HOME", state);
    // No state folder exists yet, which counts as having no copies and not as an error.
    TRun run = Tool(Dir, { "recover" });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Out, "");

    const std::string dir = state + "/vornell/recovery";
    fs::create_directories(dir);
    // Writes a copy as a pair of files with a common stem made from the notebook's path: ".info"
    // holds the record and ".qxt" the content. An empty path stands for a notebook that has no
    // file yet. The returned name is the one the tool is expected to print.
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
    // The expected time comes from the formatting function itself, so the test does not depend on
    // how a time is written.
    const std::string time = FormatRecoveryTime(1'800'000'000);
    // The fields are the notebook's path, the time, the number of nodes and the copy's file. The
    // garden has four nodes: its root, Roses, Pruning and Tulips.
    std::vector<std::string> lines = { "/home/u/garden.qxt\t" + time + "\t4\t" + named + "\n",
        "(unnamed)\t" + time + "\t1\t" + unnamed + "\n" };
    // The copies are listed in the order of their stems, not of their paths, so the expected lines
    // are put in that order too.
    if (RecoveryStem("") < RecoveryStem("/home/u/garden.qxt"))
        std::swap(lines[0], lines[1]);
    EXPECT_EQ(run.Out, lines[0] + lines[1]);
    EXPECT_EQ(run.Err, "damaged recovery copy " + damaged + ": Invalid numeric input\n");
    // Listing must leave a damaged copy on disk; it is reported, but the status above stays 0.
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
    // The output stands last except for import-text, where the text file follows it, so the
    // position of OUT differs between the commands.
    const std::vector<std::vector<std::string>> commands = {
        { "save", Garden, out },
        { "import-tree", Garden, Garden, out },
        { "import-csv", Garden, (Dir / "rows.csv").string(), out },
        { "import-text", Garden, out, (Dir / "note.txt").string() },
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0]);
        // The state and the output of the previous command are removed, or its versions would be
        // counted for this one.
        fs::remove_all(Dir / "state");
        fs::remove(out);
        EXPECT_EQ(Tool(Dir, command).Code, 0);
        EXPECT_FALSE(fs::exists(Dir / "state/vornell/versions"));
        // These bytes are no notebook, which shows that the replaced file is kept as it is,
        // without having to be readable.
        WriteBytes(out, "the bytes replaced");
        const TRun run = Tool(Dir, command);
        EXPECT_EQ(run.Code, 0);
        EXPECT_EQ(run.Err, "");
        const std::vector<TVersion> versions
            = ListVersions(VersionFolder((Dir / "state/vornell/versions").string(), out), false);
        // ASSERT ends the test here when the list is empty; the next line would otherwise read
        // past its end.
        ASSERT_EQ(versions.size(), 1U);
        EXPECT_EQ(ReadBytes(versions[0].Path), "the bytes replaced");
    }
}

TEST_F(ToolTest, VersionsAreListedAndRestored)
{
    const TScopedEnvironment stateHome("XDG_STATE_HOME", (Dir / "state").string());
    const std::string notes = (Dir / "notes.qxt").string();
    // A notebook that does not exist has no versions, and asking for them prints nothing.
    EXPECT_EQ(Tool(Dir, { "versions", notes }).Out, "");
    WriteBytes(notes, "<node>\r\nfirst\r\n0\r\n<end node> 5P9i0s8y19Z\r\n");
    const std::string first = ReadBytes(notes);
    // This save replaces the one-node notebook, which becomes the first version; the file now
    // holds the garden.
    EXPECT_EQ(Tool(Dir, { "save", Garden, notes }).Code, 0);
    const std::string second = ReadBytes(notes);

    const std::string folder = VersionFolder(VersionsDirectory(), notes);
    std::vector<TVersion> versions = ListVersions(folder, false);
    ASSERT_EQ(versions.size(), 1U);
    TRun run = Tool(Dir, { "versions", notes });
    EXPECT_EQ(run.Code, 0);
    // The fields are the time, the size in bytes, the number of nodes and the version's file.
    EXPECT_EQ(run.Out,
        FormatVersionTime(versions[0].TimeNs) + "\t" + std::to_string(first.size()) + "\t1\t"
            + versions[0].Path + "\n");

    run = Tool(Dir, { "restore", notes, versions[0].Path });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Err, "");
    // The version written as Save writes the notebook: its root titled after the file.
    EXPECT_EQ(Tool(Dir, { "tree", notes }).Out, "0\tnotes\t\n");
    versions = ListVersions(folder, false);
    // Restoring is a save as well, so the garden it replaced became a second version. The list
    // runs from newest to oldest: index 0 is the garden, index 1 the version just restored.
    ASSERT_EQ(versions.size(), 2U);
    EXPECT_EQ(ReadBytes(versions[0].Path), second);

    // Only a version of that notebook, read whole, is written back; else nothing is.
    const std::string restored = ReadBytes(notes);
    // Spoils the older version on purpose: "no level" stands where a number is needed.
    WriteBytes(versions[1].Path, "<node>\r\nx\r\nno level\r\n");
    const std::string otherFolder = VersionFolder(VersionsDirectory(), Garden);
    fs::create_directories(otherFolder);
    WriteBytes(otherFolder + "/20240501-120000.000000000.qxt", ReadBytes(Garden));
    // The first entry is a true version that cannot be read. The others can be read but do not
    // belong to this notebook: a file outside the versions, another notebook's version, and that
    // same version reached through "/../", whose path begins with the right folder and then leaves
    // it. A check of the path's beginning alone would let the last one through.
    const std::pair<std::string, std::string> refused[] = {
        { versions[1].Path, "vornell-tool: " + versions[1].Path + ": Invalid numeric input\n" },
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
    // Refused restores must not add versions either, so the count is still the two from before the
    // loop.
    EXPECT_EQ(ListVersions(folder, false).size(), 2U);
    // The damaged one is listed with no node count.
    const std::string listed = Tool(Dir, { "versions", notes }).Out;
    EXPECT_NE(listed.find("\t?\t" + versions[1].Path + "\n"), std::string::npos) << listed;
    // Leaving out the version is a wrong command line, hence 2 and not 1.
    EXPECT_EQ(Tool(Dir, { "restore", notes }).Code, 2);
}

} // namespace
} // namespace vornell::test
