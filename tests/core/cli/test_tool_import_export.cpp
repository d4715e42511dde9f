// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

// garden.qxt: garden [Plan for spring] > Roses > Pruning [March]; garden > Tulips [two lines].
class ToolImportExport : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteBytes(Garden, ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt"));
    }
    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    TTempDir Dir;
    // Members are initialized in the order they are declared, and Path reads Dir, so Dir has to
    // stay above Garden.
    const std::string Garden = Path("garden.qxt");
};

TEST_F(ToolImportExport, ExportText)
{
    // Blanks around the parts of a node path and the case of its letters are ignored. The export
    // takes the node with its subtree, so Pruning follows Roses. Roses has no article, which
    // leaves only line ends between the two titles.
    EXPECT_EQ(
        Tool(Dir, { "export-text", Garden, Path("out.text"), "--node", " garden / ROSES" }).Code,
        0);
    EXPECT_EQ(
        ReadBytes(Path("out.text")), "\r\nRoses\r\n\r\n\r\n\r\nPruning\r\n\r\nMarch\r\n\r\n\r\n");
    EXPECT_EQ(Tool(Dir, { "export-text", Garden, Path("all.text") }).Code, 0);
    EXPECT_TRUE(ReadBytes(Path("all.text"))
                    .starts_with("\r\ngarden\r\n\r\nPlan for spring\r\n\r\n\r\n\r\nRoses"));
}

TEST_F(ToolImportExport, ExportHtml)
{
    const TRun run
        = Tool(Dir, { "export-html", Garden, Path("p.html"), "--node", "garden/tulips" });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Err, "");
    const std::string page = ReadBytes(Path("p.html"));
    // The line ends are part of what is compared: lines of the page head end in a lone CR, the
    // lines of the article in CR LF.
    EXPECT_TRUE(page.starts_with("<html>\r<head>\r<meta http-equiv=\"Content-Type\" "
                                 "content=\"text/html; charset=utf-8\">\r<title>Tulips</title>\r"));
    EXPECT_NE(page.find("<DL>\r\r\n<DT><h3>Tulips</h3></DT>\r  <DD>\r\nPlant in October<br>\r\n"
                        "Buy bulbs<br>\r\n<br>\r\r\n\r\n  </DD>\r\r\n</DL>\r\r\n<pre>"),
        std::string::npos);

    // The byte 0xe9 followed by t is not valid UTF-8, so this document is taken as Windows-1252
    // and the page has to declare that charset.
    WriteBytes(Path("cp.qxt"), "<node>\r\n\xe9t\xe9\r\n0\r\n<end node> 5P9i0s8y19Z\r\n");
    EXPECT_EQ(Tool(Dir, { "export-html", Path("cp.qxt"), Path("cp.html") }).Code, 0);
    EXPECT_NE(ReadBytes(Path("cp.html")).find("charset=windows-1252"), std::string::npos);
}

TEST_F(ToolImportExport, ImportCsvAndText)
{
    // The file becomes a node named after it without the last extension, data.backup, and each row
    // a child of that node. The first field is the title and the others are article lines, with
    // the blanks around them cut off. The row with only a comma still gives a node, with no title
    // and no article.
    WriteBytes(Path("data.backup.csv"), "Paris, France ,  Europe\r\n,\r\n");
    TRun run = Tool(Dir,
        { "import-csv", Garden, Path("data.backup.csv"), Path("csv.qxt"), "--node",
            "garden/roses" });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(Tool(Dir, { "tree", Path("csv.qxt") }).Out,
        "0\tcsv\tPlan for spring\\r\\n\n1\tRoses\t\n2\tPruning\tMarch\\r\\n\n2\tdata.backup\t\n"
        "3\tParis\tFrance\\r\\nEurope\\r\\n\n3\t\t\n"
        "1\tTulips\tPlant in October\\r\\nBuy bulbs\\r\\n\n");

    // Lone line feeds become CR LF and the byte 26 a blank, so the second line reads back as "two
    // ". Without --node the files go below the root, after its other children and in the order
    // given. README is empty and has no extension: its whole name is the title and it gets no
    // article.
    WriteBytes(Path("a.txt"), "one\ntwo\x1a");
    WriteBytes(Path("README"), "");
    run = Tool(Dir, { "import-text", Garden, Path("text.qxt"), Path("a.txt"), Path("README") });
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(Tool(Dir, { "tree", Path("text.qxt") }).Out,
        "0\ttext\tPlan for spring\\r\\n\n1\tRoses\t\n2\tPruning\tMarch\\r\\n\n"
        "1\tTulips\tPlant in October\\r\\nBuy bulbs\\r\\n\n1\ta\tone\\r\\ntwo "
        "\\r\\n\n1\tREADME\t\n");
}

// The imports bring what they read into the document's encoding; a character Windows-1252 lacks
// turns the whole document into UTF-8.
TEST_F(ToolImportExport, ImportsBringTextIntoTheDocumentsEncoding)
{
    // The length is passed because the text holds a NUL, at which a plain C string would end. The
    // import turns the NUL into a blank, and "after" must still be there.
    WriteBytes(Path("cp.txt"), std::string("\xe9t\xe9\0after", 9));
    // The other direction: the é is two bytes of UTF-8 here and has to arrive as the single byte
    // 0xe9 in the Windows-1252 document.
    WriteBytes(Path("lf.csv"), "a,\xc3\xa9\nb,2\n");
    const std::string cp = Path("cp1252.qxt");
    WriteBytes(cp, ReadBytes(fs::path(VORNELL_FIXTURES) / "cp1252.qxt"));
    EXPECT_EQ(
        Tool(Dir,
            { "import-text", Garden, Path("t.qxt"), Path("cp.txt"), "--node", "garden/tulips" })
            .Code,
        0);
    EXPECT_NE(
        Tool(Dir, { "tree", Path("t.qxt") }).Out.find("2\tcp\t\xc3\xa9t\xc3\xa9 after\\r\\n\n"),
        std::string::npos);
    EXPECT_EQ(Tool(Dir, { "import-csv", cp, Path("lf.csv"), Path("c.qxt") }).Code, 0);
    EXPECT_EQ(Tool(Dir, { "tree", Path("c.qxt") }).Out,
        "0\tc\tR\xe9sum\xe9 \x80 \x93 \x9f \x81\\r\\n\n1\tM\xfcller Caf\xe9\t\xabquoted\xbb\\r\\n\n"
        "1\tlf\t\n2\ta\t\xe9\\r\\n\n2\tb\t2\\r\\n\n");

    // U+2192, an arrow, has no place in Windows-1252, so the text that was already in the document
    // must change its bytes as well.
    WriteBytes(Path("arrow.txt"), "\xe2\x86\x92");
    EXPECT_EQ(Tool(Dir, { "import-text", cp, Path("u.qxt"), Path("arrow.txt") }).Code, 0);
    EXPECT_EQ(Tool(Dir, { "tree", Path("u.qxt") }).Out,
        "0\tu\tR\xc3\xa9sum\xc3\xa9 \xe2\x82\xac \xe2\x80\x9c \xc5\xb8 \xc2\x81\\r\\n\n"
        "1\tM\xc3\xbcller "
        "Caf\xc3\xa9\t\xc2\xabquoted\xc2\xbb\\r\\n\n1\tarrow\t\xe2\x86\x92\\r\\n\n");
    // The imported root comes along as a child of Roses, at level 2, which puts its own child at
    // level 3. Its Windows-1252 bytes are converted, since garden.qxt is UTF-8.
    EXPECT_EQ(
        Tool(Dir, { "import-tree", Garden, cp, Path("g.qxt"), "--node", "garden/roses" }).Code, 0);
    EXPECT_NE(Tool(Dir, { "tree", Path("g.qxt") }).Out.find("3\tM\xc3\xbcller Caf\xc3\xa9\t"),
        std::string::npos);
}

TEST_F(ToolImportExport, Stats)
{
    TRun run = Tool(Dir, { "stats", Garden });
    EXPECT_EQ(run.Code, 0);
    // Titles 6 + 5 + 7 + 6, articles 17 + 7 + 29.
    EXPECT_EQ(run.Out, "Tree \"garden\" :\n  Amount of nodes = 4\n  Amount of characters = 77\n");
    // Line ends count as two characters: Roses 5, Pruning 7 and March 5 + 2 make 19.
    run = Tool(Dir, { "stats", Garden, "--node", "garden/roses" });
    EXPECT_EQ(run.Out, "Tree \"Roses\" :\n  Amount of nodes = 2\n  Amount of characters = 19\n");

    // On Linux every write to /dev/full fails as if the disk were full. The shell is used to put
    // stdout there while stderr goes to a file that can be read afterwards.
    const std::string full
        = "'" VORNELL_TOOL "' stats '" + Garden + "' >/dev/full 2>'" + Path("stderr") + "'";
    // std::system returns a wait status, from which WEXITSTATUS takes the exit code.
    EXPECT_EQ(WEXITSTATUS(std::system(full.c_str())), 1);
    EXPECT_EQ(ReadBytes(Path("stderr")), "vornell-tool: Disk full\n");
}

// An error reading or writing one file names it as it was given; other errors name none.
TEST_F(ToolImportExport, FailuresNameTheFileAndWriteNoOutput)
{
    // This file exists, so in the import-text case only the second one fails, and the error has to
    // name that one.
    WriteBytes(Path("a.txt"), "a");
    fs::create_directory(Path("folder"));
    // The path is left unresolved on purpose: the message must repeat it with the folder/.. still
    // in it.
    const std::string unresolved = Path("folder/../missing.qxt");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        { { "import-csv", Garden, Path("missing.csv"), Path("out") },
            Path("missing.csv") + ": File not found" },
        { { "import-text", Garden, Path("out"), Path("a.txt"), Path("missing.txt") },
            Path("missing.txt") + ": File not found" },
        { { "import-tree", Garden, Path("folder"), Path("out") },
            Path("folder") + ": File access denied" },
        { { "export-html", unresolved, Path("out") }, unresolved + ": File not found" },
        { { "stats", Path("folder") }, Path("folder") + ": File access denied" },
        { { "export-text", Garden, Path("out"), "--node", "garden/lilies" }, "Node not found" },
        { { "stats", Garden, "--node", "lilies" }, "Node not found" },
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const TRun run = Tool(Dir, args);
        EXPECT_EQ(run.Code, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "vornell-tool: " + error + "\n");
        // The cases share one output path, so a file left behind by one of them would also fail
        // those after it.
        EXPECT_FALSE(fs::exists(Path("out")));
    }
}

// A usage error says what was wrong, then gives the usage.
TEST_F(ToolImportExport, UsageErrors)
{
    // Arguments are checked before any file is opened: a.txt is never created in this test, yet
    // the case naming it gives status 2 and the complaint about --node, not 1 and "File not
    // found".
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        { { "export-text", Garden }, "export-text needs IN and OUT" },
        { { "export-html", Garden, Path("out"), "extra" }, "unexpected argument 'extra'" },
        { { "import-csv", Garden, Path("out") }, "import-csv needs IN, CSV and OUT" },
        { { "import-text", Garden, Path("out") },
            "import-text needs IN, OUT and at least one FILE" },
        { { "import-text", Garden, Path("out"), Path("a.txt"), "--node" }, "--node needs a PATH" },
        { { "stats" }, "stats needs IN" },
        { { "stats", Garden, "--mode", "1" }, "stats does not take --mode" },
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const TRun run = Tool(Dir, args);
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_TRUE(run.Err.starts_with("vornell-tool: " + error + "\nusage: vornell-tool "))
            << run.Err;
    }
    EXPECT_FALSE(fs::exists(Path("out")));
}

} // namespace
} // namespace vornell::test
