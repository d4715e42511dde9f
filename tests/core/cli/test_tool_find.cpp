// SPDX-License-Identifier: GPL-3.0-or-later
// vornell-tool grep and replace against hand-made expected output.
#include "test_support.h"

#include <gtest/gtest.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

// Runs the command-line tool on scratch copies of two fixture documents and compares its exit
// status, stdout and stderr with literal text. Each test hands its arguments to Tool, which
// returns all three in a TRun. The replace tests also check the file that was written, by listing
// it with the tree command or by comparing its bytes with those save writes. Google Test builds a
// new fixture object for each test, so the tests share no files.
class ToolFindTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The root takes its title from the file name, so the copy must stay search.qxt: the
        // expected paths begin with "search".
        Search = (Dir / "search.qxt").string();
        WriteBytes(Search, ReadBytes(fs::path(VORNELL_FIXTURES) / "search.qxt"));
        Cp1252 = (Dir / "cp1252.qxt").string();
        WriteBytes(Cp1252, ReadBytes(fs::path(VORNELL_FIXTURES) / "cp1252.qxt"));
    }
    TTempDir Dir;
    std::string Search;
    std::string Cp1252;
};

// search.qxt, opened as "search":
//   search  [Intro: the abc of it]
//     Alpha  [aaa]
//       xAbCx
//       Beta  [find abc here | and ABC again]
//     ABC  [abc]
//       Élan  [élan  abc]
//     Omega  [ abc at the end]
TEST_F(ToolFindTest, GrepPrintsOneLinePerMatch)
{
    struct TCase
    {
        std::vector<std::string> Args;
        std::string Out;
    };
    const TCase cases[] = {
        { { "abc" },
            "search\t1\tIntro: the abc of it\n"
            "search/Alpha/xAbCx\t0\txAbCx\n"
            "search/Alpha/Beta\t1\tfind abc here\n"
            "search/Alpha/Beta\t2\tand ABC again\n"
            "search/ABC\t0\tABC\n"
            "search/ABC\t1\tabc\n"
            "search/ABC/\xc3\x89lan\t1\t\xc3\xa9lan  abc\n"
            "search/Omega\t1\t abc at the end\n" },
        { { "ABC", "--case", "--node", "search/ALPHA" }, "search/Alpha/Beta\t2\tand ABC again\n" },
        { { "abc", "--titles", "--word" }, "search/ABC\t0\tABC\n" },
        { { "a", "--case", "--articles", "--node", "search/alpha/beta" },
            "search/Alpha/Beta\t1\tfind abc here\nsearch/Alpha/Beta\t2\tand ABC again\n"
            "search/Alpha/Beta\t2\tand ABC again\nsearch/Alpha/Beta\t2\tand ABC again\n" },
        { { "^\\w+an\\b", "--regex" },
            "search/ABC/\xc3\x89lan\t0\t\xc3\x89lan\nsearch/ABC/\xc3\x89lan\t1\t\xc3\xa9lan  "
            "abc\n" },
        { { "\xc3\x89LAN", "--articles" }, "search/ABC/\xc3\x89lan\t1\t\xc3\xa9lan  abc\n" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        std::vector<std::string> args = { "grep", Search };
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TRun run = Tool(Dir, args);
        EXPECT_EQ(run.Code, 0);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, "");
    }
}

TEST_F(ToolFindTest, GrepEscapesAndDecodes)
{
    const std::string file = (Dir / "esc.qxt").string();
    WriteBytes(file,
        "<node>\r\nr\r\n0\r\n<end node> 5P9i0s8y19Z\r\n<node>\r\na\tb\\c\r\n1\r\n"
        "one\r\ntwo\x01 b\r\n<end node> 5P9i0s8y19Z\r\n");
    EXPECT_EQ(Tool(Dir, { "grep", file, "b" }).Out,
        "esc/a\\tb\\\\c\t0\ta\\tb\\\\c\nesc/a\\tb\\\\c\t2\ttwo\\x01 b\n");
    // A Windows-1252 document is matched as text and printed in its own bytes.
    EXPECT_EQ(Tool(Dir, { "grep", Cp1252, "CAF\xc3\x89" }).Out,
        "cp1252/M\xfcller Caf\xe9\t0\tM\xfcller Caf\xe9\n");
    // The pattern is the euro sign in UTF-8, three bytes, and it has to find the single byte 0x80.
    EXPECT_EQ(Tool(Dir, { "grep", Cp1252, "\xe2\x82\xac", "--articles" }).Out,
        "cp1252\t1\tR\xe9sum\xe9 \x80 \x93 \x9f \x81\n");
}

// As grep's: 0 when something matched, 1 when nothing did, 2 for every error.
TEST_F(ToolFindTest, GrepExitStatus)
{
    const std::string missing = (Dir / "missing.qxt").string();
    // A pattern that is not valid UTF-8, here the byte 0xff, counts as one that matches nothing,
    // so it gives 1 and no message.
    const struct
    {
        std::vector<std::string> Args;
        int Code;
        std::string Err;
    } cases[] = {
        { { "grep", Search, "zzz" }, 1, "" },
        { { "grep", Search, "\xff" }, 1, "" },
        { { "grep", Search, "a(", "--regex" }, 2,
            "vornell-tool: Invalid regular expression: missing closing parenthesis\n" },
        { { "grep", missing, "a" }, 2, "vornell-tool: " + missing + ": File not found\n" },
        { { "grep", Search, "a", "--node", "search/nowhere" }, 2,
            "vornell-tool: Node not found\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        const TRun run = Tool(Dir, c.Args);
        EXPECT_EQ(run.Code, c.Code);
        EXPECT_EQ(run.Err, c.Err);
    }
    // A pattern that gives up after some matches leaves those printed.
    const std::string hard = (Dir / "hard.qxt").string();
    // Nodes are searched in document order, so aab is matched and printed first. In the other
    // title the c rules out a match, but 40 letters a split into a and aa in about 165 million
    // ways, which a backtracking matcher could go through before giving up.
    WriteBytes(hard,
        "<node>\r\nr\r\n0\r\n<end node> 5P9i0s8y19Z\r\n<node>\r\naab\r\n1\r\n<end node> "
        "5P9i0s8y19Z\r\n<node>\r\n"
            + std::string(40, 'a') + "cb\r\n1\r\n<end node> 5P9i0s8y19Z\r\n");
    const TRun run = Tool(Dir, { "grep", hard, "^(a|aa)+b$", "--regex", "--titles" });
    EXPECT_EQ(run.Code, 2);
    EXPECT_EQ(run.Out, "hard/aab\t0\taab\n");
    EXPECT_EQ(run.Err, "vornell-tool: The regular expression is too complex\n");
    const std::pair<std::vector<std::string>, std::string> usageErrors[] = {
        { { "grep", Search }, "grep needs IN and PATTERN" },
        { { "grep", Search, "a", "--titles", "--articles" },
            "--titles and --articles exclude each other" },
        { { "grep", Search, "a", "--word", "--word" }, "--word is given twice" },
        { { "grep", Search, "a", "--mode", "2" }, "grep does not take --mode" },
        { { "search", Search, "a", "--regex" }, "search does not take --regex" },
        { { "replace", Search, Search, "a", "\xff" }, "REPLACEMENT is not valid UTF-8" },
    };
    for (const auto& [args, error] : usageErrors) {
        SCOPED_TRACE(testing::PrintToString(args));
        const TRun usage = Tool(Dir, args);
        EXPECT_EQ(usage.Code, 2);
        EXPECT_EQ(usage.Out, "");
        EXPECT_TRUE(usage.Err.starts_with("vornell-tool: " + error + "\nusage: ")) << usage.Err;
    }
}

TEST_F(ToolFindTest, ReplaceWritesTheResultAsSaveDoes)
{
    const std::string out = (Dir / "out.qxt").string();
    // In xAbCx the groups are A and b and the whole match is AbC, so \2\1[\0] gives xbA[AbC]x.
    // That title and the two lines of Beta make 3 matches in 2 nodes; the node ABC lies outside
    // search/Alpha and stays as it is.
    TRun run = Tool(Dir,
        { "replace", Search, out, "(a)(b)c", "\\2\\1[\\0]", "--regex", "--node", "search/Alpha" });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Out, "Replaced 3 matches in 2 nodes\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(Tool(Dir, { "tree", out }).Out,
        "0\tout\tIntro: the abc of it\\r\\n\n"
        "1\tAlpha\taaa\\r\\n\n"
        "2\txbA[AbC]x\t\n"
        "2\tBeta\tfind ba[abc] here\\r\\nand BA[ABC] again\\r\\n\n"
        "1\tABC\tabc\\r\\n\n"
        "2\t\xc3\x89lan\t\xc3\xa9lan  abc\\r\\n\n"
        "1\tOmega\t abc at the end\\r\\n\n");

    run = Tool(Dir, { "replace", Search, out, "nothing here", "x" });
    EXPECT_EQ(run.Out, "Replaced 0 matches in 0 nodes\n");
    // The second file gets a folder of its own so that it can also be called out.qxt: a difference
    // in the bytes then cannot come from the name.
    fs::create_directory(Dir / "saved");
    const std::string saved = (Dir / "saved" / "out.qxt").string();
    EXPECT_EQ(Tool(Dir, { "save", Search, saved }).Code, 0);
    EXPECT_EQ(ReadBytes(out), ReadBytes(saved));
}

TEST_F(ToolFindTest, ReplaceRefusesWhatWouldDamageTheDocument)
{
    const std::string out = (Dir / "out.qxt").string();
    // The replacement ends in a real line feed. With --case, ABC occurs in Beta's article and as a
    // title; the title fails the whole run, so nothing is written for the article either.
    TRun run = Tool(Dir, { "replace", Search, out, "(ABC)", "\\1\n", "--regex", "--case" });
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "vornell-tool: The replacement would put a line break into a title\n");
    EXPECT_FALSE(fs::exists(out));
    run = Tool(Dir, { "replace", Search, out, "a)", "x", "--regex" });
    EXPECT_EQ(run.Code, 2);
    EXPECT_FALSE(fs::exists(out));

    // A character Windows-1252 lacks turns the document into UTF-8, as typing it does.
    run = Tool(Dir, { "replace", Cp1252, out, "\xc3\xa9", "\xc4\x81", "--case" });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Out, "Replaced 3 matches in 2 nodes\nThe document now uses UTF-8\n");
    // Text that was not replaced is converted too: the byte 0x80 becomes e2 82 ac, and 0x81, which
    // Windows-1252 leaves undefined, becomes U+0081.
    EXPECT_EQ(Tool(Dir, { "tree", out }).Out,
        "0\tout\tR\xc4\x81sum\xc4\x81 \xe2\x82\xac \xe2\x80\x9c \xc5\xb8 \xc2\x81\\r\\n\n"
        "1\tM\xc3\xbcller Caf\xc4\x81\t\xc2\xabquoted\xc2\xbb\\r\\n\n");
}

} // namespace
} // namespace vornell::test
