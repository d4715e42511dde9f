/*
 * Saves and loads tree files through TTree and compares the outcome with exact bytes, with the
 * text of Dump or with the error's message. Record composes input files piece by piece, and
 * BuildGarden makes the document that the saving tests share. A table of cases pins how odd input
 * is read; the tests after it cover import below a node, very deep trees, saves that fail and text
 * encodings. File names matter throughout, because loading titles the new top node after the file
 * and not after its first record.
 */
#include "test_support.h"

#include "tree/errors.h"
#include "tree/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

const std::string kEnd = "<end node> 5P9i0s8y19Z\r\n";

// The level is a string so that a case can pass one that is no number, such as "2extra". The
// article goes in as it stands: the caller adds the line ends, and also the blank line that the
// writer puts after an article, where bytes are compared.
std::string Record(
    const std::string& title, const std::string& level, const std::string& article = "")
{
    return "<node>\r\n" + title + "\r\n" + level + "\r\n" + article + kEnd;
}

// Garden, built as the user would have it before saving.
void BuildGarden(TDoc& doc)
{
    TTree& t = doc.Tree;
    TTreeNode* garden = t.AddChildNode(nullptr, "Garden", false);
    t.SetArticle(garden, TStringList { "Plan for spring" });
    // Roses stays without an article, so the saved file also holds a record whose level line is
    // followed directly by the end marker.
    TTreeNode* roses = t.AddChildNode(garden, "Roses", false);
    TTreeNode* pruning = t.AddChildNode(roses, "Pruning", false);
    t.SetArticle(pruning, TStringList { "March" });
    TTreeNode* tulips = t.AddChildNode(garden, "Tulips", false);
    t.SetArticle(tulips, TStringList { "Plant in October", "Buy bulbs" });
}

// The reader is lenient, for instance about a missing header, so a change in what is written could
// still read back well. Only the comparison with a stored file shows it.
TEST(TreeFile, GardenIsWrittenByteForByte)
{
    TTempDir dir;
    TDoc doc;
    BuildGarden(doc);
    doc.Tree.SaveToFile((dir / "out.qxt").string(), doc.Nodes.GetFirstNode());
    EXPECT_EQ(ReadBytes(dir / "out.qxt"), ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt"));
}

TEST(TreeFile, GardenIsReadWithTheRootNamedAfterTheFile)
{
    TTempDir dir;
    const std::string original = ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt");
    WriteBytes(dir / "garden.qxt", original);
    TDoc doc;
    doc.Tree.LoadFromFile((dir / "garden.qxt").string(), nullptr);
    EXPECT_EQ(Dump(doc.Tree),
        "garden [Plan for spring\\r\\n]\n"
        "  Roses\n"
        "    Pruning [March\\r\\n]\n"
        "  Tulips [Plant in October\\r\\nBuy bulbs\\r\\n]\n");
    TTreeNode* root = doc.Nodes.GetFirstNode();
    EXPECT_EQ(doc.View.Selected(), root);
    EXPECT_TRUE(doc.View.IsExpanded(root));

    // Saved again, only the root's title differs from the original.
    doc.Tree.SaveToFile((dir / "again.qxt").string(), root);
    // This replaces the first match, so the root's title must come before any other "Garden" in
    // the file.
    std::string expected = original;
    expected.replace(expected.find("Garden"), 6, "garden");
    EXPECT_EQ(ReadBytes(dir / "again.qxt"), expected);
}

// Expected is compared whether or not loading fails, and an empty Error means that it must
// succeed. Each case is written to f.qxt, which is why the expected trees begin with f.
struct TReadCase
{
    const char* Name;
    std::string Bytes;
    std::string Expected;
    std::string Error;
};

class TreeFileReading : public testing::TestWithParam<TReadCase>
{
};

TEST_P(TreeFileReading, GivesTheStatedTree)
{
    const TReadCase& c = GetParam();
    TTempDir dir;
    WriteBytes(dir / "f.qxt", c.Bytes);
    TDoc doc;
    std::string error;
    // The error is kept instead of ending the test, because the records read before it must still
    // be in the tree: a bad level in the third record leaves the first two.
    try {
        doc.Tree.LoadFromFile((dir / "f.qxt").string(), nullptr);
    } catch (const EVornellError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(Dump(doc.Tree), c.Expected);
}

// Reading does without this line, as NoHeaderReadsTheSame shows, but a saved file begins with it,
// so expected bytes need it.
const std::string H = "<qx-Vornell version 0.9>\r\n";

// Levels are requests that the reader adjusts. After a record at level 1, a level of 3 gives a
// child at 2, and a following 2 becomes its sibling; a level of 0 or less after the first record
// lands at 1, so the document keeps a single top. The number ends at a blank, so "2 extra" is 2
// while "2extra" fails. Only 32 characters count: 32 zeros and a 7 read as 0, which again lands at
// 1. An article of blank lines alone counts as none, so no brackets are shown.
INSTANTIATE_TEST_SUITE_P(Cases, TreeFileReading,
    testing::Values(TReadCase { "EmptyFile", "", "f\n", "" },
        TReadCase { "PlainText", "just some text\r\nno records\r\n", "f\n", "" },
        TReadCase { "NoHeaderReadsTheSame", Record("r", "0", "a\r\n\r\n") + Record("c", "1"),
            "f [a\\r\\n]\n  c\n", "" },
        TReadCase { "TextBeforeAndBetweenRecordsIgnored",
            "other header\r\nnoise\r\n" + Record("r", "0") + "stray\r\n\r\n" + Record("c", "1")
                + "\r\n\r\n\r\n",
            "f\n  c\n", "" },
        TReadCase { "LevelWithBlanksAndWords",
            H + Record("r", "0") + Record("a", "1") + "<node>\r\nb\r\n\r\n\r\n   2 extra\r\n"
                + kEnd,
            "f\n  a\n    b\n", "" },
        TReadCase { "LevelGluedToWordsFails",
            H + Record("r", "0") + Record("a", "1") + Record("b", "2extra") + Record("c", "1"),
            "f\n  a\n", "Invalid numeric input" },
        TReadCase { "HexAndPascalNumbersFail", H + Record("r", "0") + Record("a", "0x1"), "f\n",
            "Invalid numeric input" },
        TReadCase { "DoubleSignFails", H + Record("r", "0") + Record("a", "+-1"), "f\n",
            "Invalid numeric input" },
        TReadCase { "LevelBeyond32BitsFails", H + Record("r", "0") + Record("a", "2147483648"),
            "f\n", "Invalid numeric input" },
        TReadCase { "Only32CharactersOfALevelAreTaken",
            H + Record("r", "0") + Record("a", "1") + Record("b", std::string(32, '0') + "7"),
            "f\n  a\n  b\n", "" },
        TReadCase { "SignedLevels", H + Record("r", "0") + Record("a", "+1") + Record("b", "+2"),
            "f\n  a\n    b\n", "" },
        TReadCase { "TooDeepRecordBecomesChildOfPrevious",
            H + Record("r", "0") + Record("a", "1") + Record("b", "3") + Record("c", "2"),
            "f\n  a\n    b\n    c\n", "" },
        TReadCase { "RecordClimbingAboveTheTopStaysInside",
            H + Record("r", "0") + Record("a", "1") + Record("b", "0") + Record("c", "-2147483648"),
            "f\n  a\n  b\n  c\n", "" },
        TReadCase { "EndMarkerInsideArticleEndsIt",
            H + Record("r", "0", "one\r\n" + kEnd + "two\r\n\r\n") + Record("c", "1"),
            "f [one\\r\\n]\n  c\n", "" },
        TReadCase { "TrailingBlankLinesAndBlankArticles",
            H + Record("r", "0", "text\r\n \r\n\t\r\n\r\n") + Record("c", "1", " \r\n\r\n"),
            "f [text\\r\\n]\n  c\n", "" },
        TReadCase { "LoneLineFeedsStayInLines",
            H + Record("r", "0") + Record("a\nb", "1", "x\ny\r\n\r\n"), "f\n  a\nb [x\\ny\\r\\n]\n",
            "" },
        TReadCase { "LineFeedOnlyFileIsOneLine",
            "<qx-Vornell version 0.9>\n<node>\nr\n0\n<end node> 5P9i0s8y19Z\n", "f\n", "" },
        TReadCase { "LoneCarriageReturnsEndLines",
            "<node>\rr\r0\rart\r\r<end node> 5P9i0s8y19Z\r<node>\rc\r1\r" + kEnd,
            "f [art\\r\\n]\n  c\n", "" },
        TReadCase { "Byte26EndsTheFile",
            H + Record("r", "0") + Record("a", "1") + "\x1a" + Record("b", "1"), "f\n  a\n", "" },
        TReadCase { "CutOffAfterNodeMarker", H + Record("r", "0") + Record("a", "1") + "<node>\r\n",
            "f\n  a\n  \n", "" },
        TReadCase { "CutOffAfterTitle", H + Record("r", "0") + Record("a", "1") + "<node>\r\nt",
            "f\n  a\n  t\n", "" },
        TReadCase { "CutOffInsideArticleLosesTheLastLine",
            H + Record("r", "0") + Record("a", "1") + "<node>\r\nt\r\n2\r\nkept\r\nlost",
            "f\n  a\n    t [kept\\r\\n]\n", "" },
        TReadCase { "CutOffDoesNotInheritThePreviousRecord",
            H + Record("r", "0") + Record("a", "1", "aa\r\n\r\n") + "<node>\r\nt\r\n",
            "f\n  a [aa\\r\\n]\n  t\n", "" }),
    [](const testing::TestParamInfo<TReadCase>& info) { return std::string(info.param.Name); });

TEST(TreeFile, ImportAttachesUnderTheNodeAndClimbsNoHigherThanTheNewTop)
{
    TTempDir dir;
    WriteBytes(dir / "part.qxt",
        H + Record("p", "0", "top\r\n\r\n") + Record("x", "1") + Record("y", "-1")
            + Record("z", "-5"));
    TDoc doc;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "root", false);
    TTreeNode* a = doc.Tree.AddChildNode(root, "a", false);
    doc.Tree.AddChildNode(a, "a1", false);
    // Levels in the file count from the new top node. Since a is at level 1, that node comes to 2,
    // after the existing child a1; x with 1 comes to 3, y with -1 to 1, and z with -5 would come
    // to -3.
    doc.Tree.LoadFromFile((dir / "part.qxt").string(), a);
    // y climbs to the attach node's parent (root); z would climb above the document and stays
    // inside the imported subtree.
    EXPECT_EQ(Dump(doc.Tree),
        "root\n"
        "  a\n"
        "    a1\n"
        "    part [top\\r\\n]\n"
        "      x\n"
        "      z\n"
        "  y\n");
    // An import moves the selection to the node it added, away from the one it was attached to.
    EXPECT_EQ(doc.View.Selected()->Text(), "part");
}

// A failed load is not undone: the node titled after the file stays, so a caller that does not
// want it must remove it.
TEST(TreeFile, MissingFileLeavesTheNewTopNode)
{
    TDoc doc;
    try {
        doc.Tree.LoadFromFile("/nonexistent/dir/missing.qxt", nullptr);
        FAIL() << "no error";
    } catch (const EVornellError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(Dump(doc.Tree), "missing\n");
}

// The tree in memory has 106 nodes, at levels 0 to 105. Levels 0 to 100 are written and the five
// nodes below are left out without an error, so 101 nodes come back.
TEST(TreeFile, WriterStopsBelowLevel100)
{
    TTempDir dir;
    TDoc doc;
    TTreeNode* node = doc.Tree.AddChildNode(nullptr, "n0", false);
    for (int i = 1; i <= 105; ++i)
        node = doc.Tree.AddChildNode(node, "n" + std::to_string(i), false);
    doc.Tree.SaveToFile((dir / "deep.qxt").string(), doc.Nodes.GetFirstNode());
    const std::string bytes = ReadBytes(dir / "deep.qxt");
    EXPECT_NE(bytes.find("<node>\r\nn100\r\n100\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("n101"), std::string::npos);

    TDoc back;
    back.Tree.LoadFromFile((dir / "deep.qxt").string(), nullptr);
    EXPECT_EQ(back.Nodes.Count(), 101u);
}

// Guards against recursion: code that called itself once per level while loading, saving or
// clearing would run out of stack at this depth.
TEST(TreeFile, MillionLevelChainLoadsSavesAndClears)
{
    TTempDir dir;
    std::string bytes = H;
    constexpr int kDepth = 1'000'000;
    bytes.reserve(kDepth * 40);
    for (int i = 0; i < kDepth; ++i)
        bytes += "<node>\r\nn\r\n" + std::to_string(i) + "\r\n" + kEnd;
    WriteBytes(dir / "chain.qxt", bytes);
    TDoc doc;
    doc.Tree.LoadFromFile((dir / "chain.qxt").string(), nullptr);
    // The count and the last level stand in for Dump, whose indentation alone would take about
    // 10^12 bytes here, two blanks per level summed over a million levels.
    ASSERT_EQ(doc.Nodes.Count(), static_cast<std::size_t>(kDepth));
    EXPECT_EQ(doc.Nodes.Item(kDepth - 1)->Level(), kDepth - 1);
    doc.Tree.SaveToFile((dir / "saved.qxt").string(), doc.Nodes.GetFirstNode());
    // The writer stops below level 100, so the expected file is the input up to the record of
    // level 101. The first title then changes from n to chain, after the file's name.
    std::string expected = bytes.substr(0, bytes.find("<node>\r\nn\r\n101\r\n"));
    expected.replace(expected.find("\r\nn\r\n"), 5, "\r\nchain\r\n");
    EXPECT_EQ(ReadBytes(dir / "saved.qxt"), expected);
    doc.Tree.ClearTree();
    EXPECT_EQ(doc.Nodes.Count(), 0u);
}

class TreeFileSaving : public testing::Test
{
protected:
    void SetUp() override
    {
        BuildGarden(Doc);
        // This is not a tree file, so its bytes show at once whether a save has replaced it.
        WriteBytes(Dir / "old.qxt", "old content");
    }
    // The injected failure is static state and would otherwise reach the saves of later tests in
    // the same process. TearDown also runs when a fatal assertion has ended the test early.
    void TearDown() override { TSafeFileWriter::InjectFailureAfter(-1, 0); }

    // An empty result means that the save succeeded. Exceptions of other types are not caught and
    // fail the test.
    std::string SaveError(const fs::path& path)
    {
        try {
            Doc.Tree.SaveToFile(path.string(), Doc.Nodes.GetFirstNode());
        } catch (const EVornellError& e) {
            return e.what();
        }
        return "";
    }

    TTempDir Dir;
    TDoc Doc;
};

TEST_F(TreeFileSaving, FailurePartWayLeavesTheOldFileAndNoLeftovers)
{
    TSafeFileWriter::InjectFailureAfter(40, ENOSPC);
    EXPECT_EQ(SaveError(Dir / "old.qxt"), "Disk full");
    EXPECT_EQ(ReadBytes(Dir / "old.qxt"), "old content");
    // The one entry is old.qxt itself; a temporary file left behind would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.path()), fs::directory_iterator()), 1);
}

TEST_F(TreeFileSaving, FullDeviceReportsDiskFull)
{
    // On Linux, writes to this device fail with ENOSPC, so the error comes from the system and
    // needs no injection.
    EXPECT_EQ(SaveError("/dev/full"), "Disk full");
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    // A save that replaced its target by renaming could, given the rights, leave a regular file
    // where the device was.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(TreeFileSaving, SymbolicLinkIsFollowed)
{
    fs::create_symlink(Dir / "old.qxt", Dir / "link.qxt");
    EXPECT_EQ(SaveError(Dir / "link.qxt"), "");
    EXPECT_TRUE(fs::is_symlink(Dir / "link.qxt"));
    // Read through the target's own name: had the link been replaced instead, this file would
    // still hold the old content.
    EXPECT_EQ(ReadBytes(Dir / "old.qxt"), ReadBytes(fs::path(VORNELL_FIXTURES) / "garden.qxt"));
}

TEST_F(TreeFileSaving, PermissionsAreKept)
{
    // With the common umask of 022 a new file gets 0644, so a mode of 0640 shows whether the old
    // one was carried over.
    fs::permissions(Dir / "old.qxt", fs::perms(0640));
    EXPECT_EQ(SaveError(Dir / "old.qxt"), "");
    EXPECT_EQ(fs::status(Dir / "old.qxt").permissions(), fs::perms(0640));
}

TEST_F(TreeFileSaving, WriteProtectedFileIsNeverReplaced)
{
    // Replacing a file by renaming needs write permission on the folder only, which is granted
    // here, so the refusal must come from the file's own permissions.
    fs::permissions(Dir / "old.qxt", fs::perms(0444));
    EXPECT_EQ(SaveError(Dir / "old.qxt"), "File access denied");
    EXPECT_EQ(ReadBytes(Dir / "old.qxt"), "old content");
}

// Neither call may throw, as nothing catches it here. A blank name and a null node are both
// accepted and ignored.
TEST_F(TreeFileSaving, BlankNameOrNoNodeWritesNothing)
{
    Doc.Tree.SaveToFile("  ", Doc.Nodes.GetFirstNode());
    Doc.Tree.SaveToFile((Dir / "none.qxt").string(), nullptr);
    EXPECT_FALSE(fs::exists(Dir / "none.qxt"));
}

TEST(TreeFileEncoding, Windows1252FileRoundTripsByteForByte)
{
    TTempDir dir;
    const std::string original = ReadBytes(fs::path(VORNELL_FIXTURES) / "cp1252.qxt");
    // Works on a copy, so the stored file is not overwritten. The copy keeps the name because the
    // root's title comes from it, and another name would change the saved bytes.
    WriteBytes(dir / "cp1252.qxt", original);
    TDoc doc;
    doc.Tree.LoadFromFile((dir / "cp1252.qxt").string(), nullptr);
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Windows1252);
    doc.Tree.SaveToFile((dir / "cp1252.qxt").string(), doc.Nodes.GetFirstNode());
    EXPECT_EQ(ReadBytes(dir / "cp1252.qxt"), original);
}

// The root's title from a name the code page cannot hold must not move the document to UTF-8:
// the article's bytes are written back as they were read.
TEST(TreeFileEncoding, Windows1252FileUnderACjkNameKeepsItsBytes)
{
    TTempDir dir;
    const std::string name = "\xe6\x97\xa5\xe8\xa8\x98";
    // The byte E4 followed by a plain letter is not valid UTF-8, which makes this a Windows-1252
    // file.
    const std::string original = H + Record("r", "0", "K\xe4se\r\n\r\n");
    WriteBytes(dir / (name + ".qxt"), original);
    TDoc doc;
    doc.Tree.LoadFromFile((dir / (name + ".qxt")).string(), nullptr);
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Windows1252);
    EXPECT_EQ(Dump(doc.Tree), "?? [K\xe4se\\r\\n]\n");
    // The second load goes through the import path, where the new node's title must be converted
    // in the same way; it becomes a child of the root, at level 1 in the saved file.
    doc.Tree.LoadFromFile((dir / (name + ".qxt")).string(), doc.Nodes.GetFirstNode());
    EXPECT_EQ(doc.Nodes.GetFirstNode()->getFirstChild()->Text(), "??");
    doc.Tree.SaveToFile((dir / "out.qxt").string(), doc.Nodes.GetFirstNode());
    EXPECT_EQ(ReadBytes(dir / "out.qxt"),
        H + Record("??", "0", "K\xe4se\r\n\r\n") + Record("??", "1", "K\xe4se\r\n\r\n"));
}

TEST(TreeFileEncoding, Utf8FileIsUtf8AndImportsKeepTheDocumentEncoding)
{
    TTempDir dir;
    WriteBytes(dir / "u.qxt", H + Record("r", "0", "caf\xc3\xa9\r\n\r\n"));
    TDoc doc;
    // Set to the other encoding first, so that the check proves that opening takes on the file's
    // own.
    doc.Tree.Encoding = TTextEncoding::Windows1252;
    doc.Tree.LoadFromFile((dir / "u.qxt").string(), nullptr);
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Utf8);
    // With a node to attach to, the document's encoding stays: its existing articles are already
    // held in it.
    doc.Tree.LoadFromFile(
        (fs::path(VORNELL_FIXTURES) / "cp1252.qxt").string(), doc.Nodes.GetFirstNode());
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Utf8);
}

} // namespace
} // namespace vornell::test
