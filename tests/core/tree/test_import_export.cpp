// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include "tree/file_io.h"
#include "tree/text_files.h"
#include "util/encoding.h"
#include "util/errors.h"
#include "util/html.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

// Lines inside the page end at a lone CR and its blocks at CR CR LF. Turning these into ordinary
// line ends would break the byte-exact comparisons below.
const std::string SubtreeExportTail = "<pre>\r \r</pre>\r</body>\r</html>\r\r\n";

// Gives the message of the EVornellError the step throws, or an empty string when it finishes.
// Other exception types are not caught, so they fail the calling test instead of passing for a
// message.
std::string ErrorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const EVornellError& error) {
        return error.what();
    }
    return "";
}

struct TCsvCase
{
    // Becomes the test's name suffix through the lambda at the end of the instantiation, so it may
    // hold only letters, digits and underscores and must be unique.
    const char* Name;
    // A std::string rather than a C string, because one case holds NUL bytes.
    std::string Bytes;
    // Starts at four blanks, as these nodes stand two levels deep. An article follows its title
    // after one blank, in brackets, with its line ends spelled out.
    std::string Expected; // Dump of the imported node's children
};

class CommaSeparatedImport : public testing::TestWithParam<TCsvCase>
{
};

TEST_P(CommaSeparatedImport, GivesOneNodePerLine)
{
    TTempDir dir;
    WriteBytes(dir / "data.csv", GetParam().Bytes);
    TDoc doc;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "r", TTitleEdit::None);
    doc.Tree.ImportCommaSeparated((dir / "data.csv").string(), root);
    EXPECT_EQ(Dump(doc.Tree), "r\n  data\n" + GetParam().Expected);
    // The node made for the file is opened, while the parent it was put under stays as it was.
    EXPECT_TRUE(doc.View.IsExpanded(root->Child(0)));
    EXPECT_FALSE(doc.View.IsExpanded(root));
}

// Text before the first comma is the title, kept with its blanks; the later fields are trimmed and
// become one article line each. So "  a ,b" gives the title "  a " and the line "b". Without a
// comma the whole line is the article and the title is empty. A single empty field leaves no
// article, but "t,x," keeps the empty line after x. The NUL case has 13 written bytes; length 14
// takes in the literal's own terminator, which is trimmed off after the 2.
INSTANTIATE_TEST_SUITE_P(Lines, CommaSeparatedImport,
    testing::Values(TCsvCase { "FieldsTrimmedTitleNot", "Paris, France ,  Europe\r\n  a ,b\r\n",
                        "    Paris [France\\r\\nEurope\\r\\n]\n      a  [b\\r\\n]\n" },
        TCsvCase { "NoCommaGivesEmptyTitle", "  whole line \r\n", "     [whole line\\r\\n]\n" },
        TCsvCase { "OneCommaAlone", ",\r\n", "    \n" },
        TCsvCase { "QuotesAreOrdinary", "\"a,b\",\"c\"\r\n", "    \"a [b\"\\r\\n\"c\"\\r\\n]\n" },
        TCsvCase { "TrailingCommaGivesEmptyLastLine", "t,x,\r\n", "    t [x\\r\\n\\r\\n]\n" },
        TCsvCase {
            "EmptyLineInTheMiddle", "a,1\r\n\r\nb,2", "    a [1\\r\\n]\n    \n    b [2\\r\\n]\n" },
        TCsvCase {
            "CtrlZEndsTheFile", "a,1\r\nb,2\x1a\r\nc,3\r\n", "    a [1\\r\\n]\n    b [2\\r\\n]\n" },
        TCsvCase { "LoneLfEndsALine", "a,1\nb,2\n\nc,3",
            "    a [1\\r\\n]\n    b [2\\r\\n]\n    \n    c [3\\r\\n]\n" },
        TCsvCase { "LoneCrEndsALine", "a,1\rb,2\r", "    a [1\\r\\n]\n    b [2\\r\\n]\n" },
        TCsvCase { "NulIsABlank", std::string("a\0b,1\0,\0\r\nc,2", 14),
            "    a b [1\\r\\n\\r\\n]\n    c [2\\r\\n]\n" },
        TCsvCase { "EmptyFile", "", "" }),
    [](const testing::TestParamInfo<TCsvCase>& info) { return info.param.Name; });

TEST(CommaSeparatedImportFile, TitleAndPlace)
{
    TTempDir dir;
    // Two dots in the name show that only the last extension is dropped from the title.
    WriteBytes(dir / "data.backup.csv", "x,y\r\n");
    TDoc doc;
    doc.Tree.AddChildNode(nullptr, "r", TTitleEdit::None);
    // With no parent the new node goes after the existing top-level nodes.
    doc.Tree.ImportCommaSeparated((dir / "data.backup.csv").string(), nullptr);
    EXPECT_EQ(Dump(doc.Tree), "r\ndata.backup\n  x [y\\r\\n]\n");

    // A path that names no file throws, whereas the blank path further down is ignored without an
    // error.
    EXPECT_EQ(ErrorOf([&] {
        doc.Tree.ImportCommaSeparated((dir / "missing.csv").string(), doc.Nodes.GetFirstNode());
    }),
        "File not found");
    doc.Tree.ImportCommaSeparated(" \t", doc.Nodes.GetFirstNode());
    // The three are r, data.backup and x, so neither the failed import nor the ignored one left a
    // node behind.
    EXPECT_EQ(doc.Nodes.Count(), 3u);
}

// Titles from file names are read as UTF-8 and written in the document's encoding; the
// document keeps its encoding.
TEST(ImportTitles, FollowTheDocumentsEncoding)
{
    // Name holds the bytes on disk and Title the bytes expected in the tree. In Windows-1252 the
    // two bytes C3 A9 become the single byte E9; a character it lacks, or a byte that is not valid
    // UTF-8, becomes "?".
    const struct
    {
        TTextEncoding Encoding;
        std::string Name;
        std::string Title;
    } cases[] = {
        { TTextEncoding::Utf8, "caf\xc3\xa9.v1.txt", "caf\xc3\xa9.v1" },
        { TTextEncoding::Windows1252, "caf\xc3\xa9.txt", "caf\xe9" },
        { TTextEncoding::Windows1252, "\xe2\x86\x92 x", "? x" },
        { TTextEncoding::Utf8, "bad\xff.csv", "bad?" },
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The content is plain ASCII, which fits both encodings, so only the file name can
        // influence the result.
        WriteBytes(dir / c.Name, "a,b\r\n");
        TDoc doc;
        doc.Tree.Encoding = c.Encoding;
        TTreeNode* root = doc.Tree.AddChildNode(nullptr, "r", TTitleEdit::None);
        // Both importers run on the same file under one root, so child 0 comes from the comma
        // separated import and child 1 from the text import.
        doc.Tree.ImportCommaSeparated((dir / c.Name).string(), root);
        doc.Tree.ImportTextFileAsNode((dir / c.Name).string(), root);
        EXPECT_EQ(root->Child(0)->Text(), c.Title);
        EXPECT_EQ(root->Child(1)->Text(), c.Title);
        EXPECT_EQ(doc.Tree.Encoding, c.Encoding);
    }
}

TEST(TextImport, ReadsLinesWithCrLf)
{
    // CR, LF and CR LF each end a line, and a last line without an end gets one. In the NUL case
    // the ninth byte is a NUL after the final line end, so it forms a further line of one blank.
    const struct
    {
        std::string Bytes;
        std::string Text;
    } cases[] = {
        { "a\nb\n", "a\r\nb\r\n" },
        { "a\r\nb", "a\r\nb\r\n" },
        { "a\rb\r\n\r\n", "a\r\nb\r\n\r\n" },
        { "\n", "\r\n" },
        { "", "" },
        // A NUL no longer cuts the file: it is a blank, as a Ctrl+Z is.
        { std::string("a\r\nb\0c\r\n\0", 9), "a\r\nb c\r\n \r\n" },
        { "x\x1ay", "x y\r\n" },
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        WriteBytes(dir / "in.txt", c.Bytes);
        TDoc doc;
        EXPECT_EQ(doc.Tree.ReadTextFile((dir / "in.txt").string()), c.Text);
    }
    // The replacement is made in place, one blank for each Ctrl+Z, so the text keeps its length of
    // six.
    std::string text = "a\x1a\x1a b\x1a";
    BlankCtrlZ(text);
    EXPECT_EQ(text, "a   b ");
}

TEST(TextImport, FilesAsNodes)
{
    TTempDir dir;
    WriteBytes(dir / "notes.backup.txt", "one\x1atwo\nthree");
    WriteBytes(dir / "README", "");
    // A file of nothing but blanks, tabs, line ends and Ctrl+Z gives a node without an article,
    // just like the empty README.
    WriteBytes(dir / "blank.txt", " \x1a\r\n\t\n");
    TDoc doc;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "r", TTitleEdit::None);
    for (const char* name : { "notes.backup.txt", "README", "blank.txt" })
        doc.Tree.ImportTextFileAsNode((dir / name).string(), root);
    EXPECT_EQ(Dump(doc.Tree), "r\n  notes.backup [one two\\r\\nthree\\r\\n]\n  README\n  blank\n");
    // Importing must not move the selection to the new nodes.
    EXPECT_EQ(doc.View.Selected(), nullptr);

    EXPECT_EQ(ErrorOf([&] { doc.Tree.ImportTextFileAsNode((dir / "none.txt").string(), root); }),
        "File not found");
    // The failed import must not leave an empty node titled "none".
    EXPECT_EQ(root->Count(), 3u);
}

enum class TFileForm { Utf8File, MarkedUtf8File, Windows1252File, Utf16LeFile };

// UTF-8 text (of characters below U+0800) as a file of that form holds it.
std::string InForm(const std::string& utf8, TFileForm form)
{
    switch (form) {
    case TFileForm::Utf8File:
        return utf8;
    case TFileForm::MarkedUtf8File:
        return "\xef\xbb\xbf" + utf8;
    case TFileForm::Windows1252File:
        // value() throws when there is no converted text, so this form is paired only with a word
        // Windows-1252 can hold.
        return Utf8ToWindows1252(utf8).value();
    case TFileForm::Utf16LeFile:
        break;
    }
    // FF FE is the byte order mark of little-endian UTF-16, hence the low byte of each unit is
    // written first below.
    std::string units = "\xff\xfe";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // The cast keeps bytes above 7F from being sign-extended where char is signed, which would
        // spoil the comparison and the shifts.
        unsigned unit = static_cast<unsigned char>(utf8[i]);
        // A lead byte takes its one continuation byte along: C3 A9 gives 3 << 6 | 29 hex = E9,
        // written as E9 00. Three-byte sequences would be decoded wrongly, which is why the input
        // must stay below U+0800.
        if (unit >= 0xC0)
            unit = (unit & 0x1F) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        units += static_cast<char>(unit & 0xFF);
        units += static_cast<char>(unit >> 8);
    }
    return units;
}

// Every import reads its file as text and brings it into the document's encoding, so that one
// file never mixes two encodings; a Windows-1252 document that cannot hold the text becomes UTF-8
// as a whole.
TEST(Imports, BringTheFilesTextIntoTheDocumentsEncoding)
{
    using enum TFileForm;
    using enum TTextEncoding;
    // The third word is split into two literals because the "d" after \xb3 is a hex digit and
    // would otherwise be read as part of the escape.
    const struct
    {
        const char* Name;
        TFileForm Form;
        std::string Word; // UTF-8
        TTextEncoding Document;
        // The article's bytes in the encoding named by After, without the line end that the check
        // adds.
        std::string Stored;
        TTextEncoding After;
    } cases[] = {
        { "Windows-1252 into UTF-8", Windows1252File, "\xc3\xa9t\xc3\xa9", Utf8,
            "\xc3\xa9t\xc3\xa9", Utf8 },
        { "UTF-8 into Windows-1252", Utf8File, "\xc3\xa9t\xc3\xa9", Windows1252, "\xe9t\xe9",
            Windows1252 },
        { "a character Windows-1252 lacks", Utf8File,
            "\xc5\x82\xc3\xb3"
            "d\xc5\xba",
            Windows1252,
            "\xc5\x82\xc3\xb3"
            "d\xc5\xba",
            Utf8 },
        { "UTF-16 into UTF-8", Utf16LeFile, "\xc3\xa9t\xc3\xa9", Utf8, "\xc3\xa9t\xc3\xa9", Utf8 },
        { "UTF-16 into Windows-1252", Utf16LeFile, "\xc3\xa9t\xc3\xa9", Windows1252, "\xe9t\xe9",
            Windows1252 },
        { "marked UTF-8 into UTF-8", MarkedUtf8File, "\xc3\xa9t\xc3\xa9", Utf8, "\xc3\xa9t\xc3\xa9",
            Utf8 },
    };
    // Each import with a file holding word and the node whose article then holds it.
    const struct
    {
        const char* Name;
        const char* File;
        // Builds the file content around the word in UTF-8; InForm then turns the whole of it into
        // the form under test.
        std::string (*Content)(const std::string& word);
        TTreeNode* (*Import)(TTree& tree, const std::string& path, TTreeNode* root);
    } imports[] = {
        { "text", "in.txt", [](const std::string& word) { return word + "\r\n"; },
            [](TTree& tree, const std::string& path, TTreeNode* root) {
                return tree.ImportTextFileAsNode(path, root);
            } },
        { "comma separated", "in.csv", [](const std::string& word) { return word + "," + word; },
            [](TTree& tree, const std::string& path, TTreeNode* root) {
                // The import's own node is child 0 of root, and the record read from the file is
                // the first child of that.
                tree.ImportCommaSeparated(path, root);
                return root->Child(0)->Child(0);
            } },
        // Without a header, so that a byte order mark left in would hide the first record.
        { "tree file", "in.qxt",
            [](const std::string& word) {
                // A record holds its title, its level and its article lines between the two marker
                // lines.
                return "<node>\r\n" + word + "\r\n0\r\n" + word + "\r\n<end node> 5P9i0s8y19Z\r\n";
            },
            [](TTree& tree, const std::string& path, TTreeNode* root) {
                tree.LoadFromFile(path, root);
                return root->Child(0);
            } },
    };
    TTempDir dir;
    for (const auto& c : cases) {
        for (const auto& import : imports) {
            SCOPED_TRACE(std::string(c.Name) + ", " + import.Name);
            const std::string path = (dir / import.File).string();
            WriteBytes(path, InForm(import.Content(c.Word), c.Form));
            TDoc doc;
            doc.Tree.Encoding = c.Document;
            // The title is given in the document's starting encoding. When the import moves the
            // document to UTF-8, this older node must be converted too, from E9 to C3 A9, or the
            // tree would mix encodings.
            TTreeNode* root = doc.Tree.AddChildNode(
                nullptr, c.Document == Utf8 ? "Caf\xc3\xa9" : "Caf\xe9", TTitleEdit::None);
            const TTreeNode* holder = import.Import(doc.Tree, path, root);
            EXPECT_EQ(doc.Tree.GetArticleText(holder), c.Stored + "\r\n");
            EXPECT_EQ(doc.Tree.Encoding, c.After);
            EXPECT_EQ(root->Text(), c.After == Utf8 ? "Caf\xc3\xa9" : "Caf\xe9");
        }
    }
}

// A text or comma separated import reads its file before it titles the new node, a tree file
// import titles its top node first: a file that moves the document to UTF-8 gives the one a title
// in UTF-8, the other a "?" for the character Windows-1252 lacks.
TEST(ImportTitles, AreWrittenWhenTheirNodeIsMade)
{
    TTempDir dir;
    // U+2192, which Windows-1252 has no code for. It stands in both the file names and the
    // contents, so each import meets it in the title as well as in the text.
    const std::string arrow = "\xe2\x86\x92";
    WriteBytes(dir / (arrow + ".txt"), arrow);
    WriteBytes(dir / (arrow + ".csv"), arrow);
    WriteBytes(
        dir / (arrow + ".qxt"), "<node>\r\nr\r\n0\r\n" + arrow + "\r\n<end node> 5P9i0s8y19Z\r\n");
    for (const std::string extension : { ".txt", ".csv", ".qxt" }) {
        SCOPED_TRACE(extension);
        const std::string path = (dir / (arrow + extension)).string();
        TDoc doc;
        doc.Tree.Encoding = TTextEncoding::Windows1252;
        TTreeNode* root = doc.Tree.AddChildNode(nullptr, "r", TTitleEdit::None);
        if (extension == ".txt")
            doc.Tree.ImportTextFileAsNode(path, root);
        else if (extension == ".csv")
            doc.Tree.ImportCommaSeparated(path, root);
        else
            doc.Tree.LoadFromFile(path, root);
        EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Utf8);
        // The tree file's title was already stored as "?" when the records moved the document to
        // UTF-8, and that conversion cannot bring the arrow back.
        EXPECT_EQ(root->Child(0)->Text(), extension == ".qxt" ? "?" : arrow);
    }
}

// A read that fails part-way keeps the lines read whole before it: the comma separated import's
// top node is expanded then too, and the tree import keeps the records read.
TEST(Imports, FailingPartWayKeepWhatWasReadWhole)
{
    TTempDir dir;
    // The first line takes 5 bytes and "b," two more, so a read of 8 bytes ends between the two
    // bytes of the accented letter.
    WriteBytes(dir / "data.csv", "a,1\r\nb,\xc3\xa9\r\nc,3\r\n");
    // The first two records take 38 and 42 bytes, so a read of 80 bytes delivers exactly those two
    // and nothing of the third.
    WriteBytes(dir / "part.qxt",
        "<node>\r\np\r\n0\r\n<end node> 5P9i0s8y19Z\r\n<node>\r\nx\r\n1\r\n\xc3\xa9\r\n"
        "<end node> 5P9i0s8y19Z\r\n<node>\r\ny\r\n1\r\n");
    // The read stops inside the second line's character, or the last record.
    const auto failAfter = [](std::size_t bytes) {
        // The counter lives inside the returned callable: the first call reads at most the given
        // number of bytes and later calls fail with EIO. A used one stays failing, so each import
        // needs a fresh one.
        return [bytes, calls = 0](int fd, void* buffer, std::size_t count) mutable -> ssize_t {
            if (++calls > 1) {
                errno = EIO;
                return -1;
            }
            return ::read(fd, buffer, std::min(count, bytes));
        };
    };
    TDoc doc;
    doc.Tree.Encoding = TTextEncoding::Windows1252;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "r", TTitleEdit::None);
    doc.Tree.FileCalls.Read = failAfter(8);
    EXPECT_EQ(ErrorOf([&] { doc.Tree.ImportCommaSeparated((dir / "data.csv").string(), root); }),
        "I/O error 5");
    doc.Tree.FileCalls.Read = failAfter(80);
    EXPECT_EQ(
        ErrorOf([&] { doc.Tree.LoadFromFile((dir / "part.qxt").string(), root); }), "I/O error 5");
    // Line b is missing because its character was cut. The record at level 0 shows as "part", the
    // file's name, instead of its own title p, and x at level 1 hangs below it with its letter
    // converted to E9.
    EXPECT_EQ(Dump(doc.Tree), "r\n  data\n    a [1\\r\\n]\n  part\n    x [\xe9\\r\\n]\n");
    EXPECT_TRUE(doc.View.IsExpanded(root->Child(0)));
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Windows1252);
}

// A with the article given, and under it B without one.
class SubtreeExport : public testing::Test
{
protected:
    // Sets A's article anew on each call, so leaving the list out clears what an earlier call set,
    // even when B is exported. B's article is left alone, which lets tests store one first. A null
    // node means A, since a default argument cannot name a non-static member.
    std::string Export(
        TExportKind kind, const TStringList& articleOfA = {}, TTreeNode* node = nullptr)
    {
        Doc.Tree.SetArticle(A, articleOfA);
        const std::string path = (Dir / "out").string();
        Doc.Tree.ExportSubtree(path, node ? node : A, kind);
        return ReadBytes(path);
    }
    // The page from its start to the empty <pre> block before the list. The title is inserted as
    // given, so callers must pass it already escaped.
    static std::string Head(const std::string& title, const std::string& charset = "utf-8")
    {
        return "<html>\r<head>\r<meta http-equiv=\"Content-Type\" content=\"text/html; charset="
            + charset + "\">\r<title>" + title
            + "</title>\r</head>\r<!-- HTML created by Vornell 2.0 (" VORNELL_HOMEPAGE
              ") -->\r<body>\r<pre>\r</pre>\r\r\n";
    }
    // An empty article still yields one space mark and a line break, followed by the two line ends
    // that close an article.
    static constexpr const char* kEmptyArticle = " &nbsp <br>\r\r\n\r\n";

    TTempDir Dir;
    // Must stay declared before A and B, and A before B: members are initialised in declaration
    // order, and each of these initialisers uses the earlier ones.
    TDoc Doc;
    TTreeNode* A = Doc.Tree.AddChildNode(nullptr, "A", TTitleEdit::None);
    TTreeNode* B = Doc.Tree.AddChildNode(A, "B", TTitleEdit::None);
};

TEST_F(SubtreeExport, TextBlocks)
{
    // A block is an empty line, the title, then the article set off by an empty line, and two
    // empty lines at the end. Without an article only the two closing empty lines follow the
    // title.
    EXPECT_EQ(Export(TExportKind::TextLayout, {}, B), "\r\nB\r\n\r\n\r\n");
    EXPECT_EQ(Export(TExportKind::TextLayout, { "x", "", "  y" }),
        "\r\nA\r\n\r\nx\r\n\r\n  y\r\n\r\n\r\n"
        "\r\nB\r\n\r\n\r\n");
    // A blank article is no article; an article's lines end at a NUL.
    EXPECT_EQ(Export(TExportKind::TextLayout, { " ", "\t" }, B), "\r\nB\r\n\r\n\r\n");
    // StoreArticleText puts in raw bytes that a list of lines would not give: a lone LF and a NUL.
    // The export writes p and q with CR LF and drops the r behind the NUL.
    Doc.Tree.StoreArticleText(B, std::string("p\nq\0r\r\n", 7));
    EXPECT_EQ(Export(TExportKind::TextLayout, {}, B), "\r\nB\r\n\r\np\r\nq\r\n\r\n\r\n");
}

TEST_F(SubtreeExport, HtmlPage)
{
    const std::string itemB
        = "<DT><h3>B</h3></DT>\r  <DD>\r\n" + std::string(kEmptyArticle) + "  </DD>\r\r\n";
    EXPECT_EQ(Export(TExportKind::HtmlPage, {}, B),
        Head("B") + "<DL>\r\r\n" + itemB + "</DL>\r\r\n" + SubtreeExportTail);
    // A child's list stands inside its parent's <DD>, after the parent's article, so B's item
    // appears unchanged within A's.
    EXPECT_EQ(Export(TExportKind::HtmlPage),
        Head("A") + "<DL>\r\r\n<DT><h3>A</h3></DT>\r  <DD>\r\n" + kEmptyArticle + "<DL>\r\r\n"
            + itemB + "</DL>\r\r\n  </DD>\r\r\n</DL>\r\r\n" + SubtreeExportTail);

    // Only the first line's leading blanks become space marks; markup in the text is escaped.
    const std::string page = Export(TExportKind::HtmlPage, { "  a<b", "  c&d>" }, A);
    // The lone <br> at the end comes from the empty text after the last line's CR LF. The second
    // line keeps its two plain blanks.
    EXPECT_NE(page.find(" &nbsp  &nbsp a&lt;b<br>\r\n  c&amp;d&gt;<br>\r\n<br>\r\r\n\r\n"),
        std::string::npos);
    EXPECT_EQ(page.find("a<b"), std::string::npos);
}

// Articles as they may stand in a file: lines end at CR, LF or CR LF, the text at a NUL.
TEST_F(SubtreeExport, HtmlArticleLines)
{
    const std::string mark = " &nbsp ";
    // On the first line a leading blank gives one mark and a tab five, and a line with nothing
    // after them gets one more: " \t" makes 1 + 5 + 1 = 7. Later empty lines are a bare <br>. In
    // the case that starts with a NUL the article counts as empty.
    const struct
    {
        std::string Article;
        std::string Html; // between the item's head and the end of its <DD>
    } cases[] = {
        { std::string("p\nq\0r\r\n", 7), "p<br>\r\nq<br>\r\n<br>\r\r\n" },
        { std::string("\0x", 2), " &nbsp <br>\r\r\n" },
        { "\r\nx", mark + "<br>\r\nx<br>\r\n<br>\r\r\n" },
        { "a\r\rb", "a<br>\r\n<br>\r\nb<br>\r\n<br>\r\r\n" },
        { "x\n", "x<br>\r\n<br>\r\r\n" },
        { " \t\ry",
            mark + mark + mark + mark + mark + mark + mark + "<br>\r\ny<br>\r\n<br>\r\r\n" },
        { "\t&\r\n <", mark + mark + mark + mark + mark + "&amp;<br>\r\n &lt;<br>\r\n<br>\r\r\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Article));
        Doc.Tree.StoreArticleText(B, c.Article);
        EXPECT_EQ(Export(TExportKind::HtmlPage, {}, B),
            Head("B") + "<DL>\r\r\n<DT><h3>B</h3></DT>\r  <DD>\r\n" + c.Html + "\r\n"
                + "  </DD>\r\r\n</DL>\r\r\n" + SubtreeExportTail);
    }
    // Markup and line ends at every place of long lines, in the title and the article.
    const auto escaped = [](const std::string& text) {
        std::string html;
        for (const char c : text)
            html += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
        return html;
    };
    for (std::size_t at = 0; at < 40; ++at) {
        std::string line(40, 'x');
        // Cycles through the three markup characters. The "&" set next goes to the mirrored place;
        // as 39 is odd, the two places never coincide, so each line holds two characters to
        // escape.
        line[at] = "<>&"[at % 3];
        line[39 - at] = '&';
        Doc.Nodes.SetText(B, line);
        // The middle line is cut to a length of 0 to 39, which moves the following line end
        // through all these offsets. One break is CR LF and the other a lone LF.
        Doc.Tree.StoreArticleText(B, line + "\r\n" + line.substr(0, at) + "\n" + line);
        SCOPED_TRACE(line);
        EXPECT_NE(Export(TExportKind::HtmlPage, {}, B)
                      .find("<DT><h3>" + escaped(line) + "</h3></DT>\r  <DD>\r\n" + escaped(line)
                          + "<br>\r\n" + escaped(line.substr(0, at)) + "<br>\r\n" + escaped(line)
                          + "<br>\r\n<br>\r\r\n\r\n  </DD>"),
            std::string::npos);
    }
}

TEST_F(SubtreeExport, HtmlEscapesTitlesAndNamesTheCharacterSet)
{
    // Double quotes are expected unescaped in both the title element and the heading.
    Doc.Nodes.SetText(B, "x<y & \"z\"");
    Doc.Tree.Encoding = TTextEncoding::Windows1252;
    const std::string page = Export(TExportKind::HtmlPage, {}, B);
    EXPECT_EQ(page.substr(0, Head("x&lt;y &amp; \"z\"", "windows-1252").size()),
        Head("x&lt;y &amp; \"z\"", "windows-1252"));
    EXPECT_NE(page.find("<DT><h3>x&lt;y &amp; \"z\"</h3></DT>"), std::string::npos);
}

TEST_F(SubtreeExport, NothingOrAnEmptyFile)
{
    // A blank path is ignored without an error, and a null node creates no file at all.
    Doc.Tree.ExportSubtree("  ", A, TExportKind::TextLayout);
    Doc.Tree.ExportSubtree((Dir / "none").string(), nullptr, TExportKind::TextLayout);
    EXPECT_FALSE(fs::exists(Dir / "none"));
    // A kind that selects neither layout gives empty output rather than an error.
    EXPECT_EQ(Export(static_cast<TExportKind>(2)), "");
}

TEST_F(SubtreeExport, FailedWriteKeepsTheOldFile)
{
    const fs::path path = Dir / "old.txt";
    WriteBytes(path, "old");
    // A mode that new files do not usually get, so the check further down can tell kept
    // permissions from default ones.
    chmod(path.c_str(), 0640);
    FailWritesAfter(Doc.Tree.FileCalls, 5, ENOSPC);
    EXPECT_EQ(ErrorOf([&] { Doc.Tree.ExportSubtree(path.string(), A, TExportKind::HtmlPage); }),
        "Disk full");
    // Puts the real calls back; otherwise the exports below would still run with the injected
    // failure.
    Doc.Tree.FileCalls = TFileCalls();
    EXPECT_EQ(ReadBytes(path), "old");

    // What replaces the file keeps its permissions.
    Doc.Tree.ExportSubtree(path.string(), A, TExportKind::TextLayout);
    EXPECT_EQ(ReadBytes(path), "\r\nA\r\n\r\n\r\n\r\nB\r\n\r\n\r\n");
    struct stat st;
    // An assertion that stops the test, because st holds nothing usable if stat fails.
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Renaming over a file needs write permission on the directory only, so this pins down that a
    // read-only target is refused, not replaced, and keeps its content.
    chmod(path.c_str(), 0444);
    EXPECT_EQ(
        ErrorOf([&] { WriteTextFile("new", path.string(), TFileCalls()); }), "File access denied");
    EXPECT_EQ(ErrorOf([&] { Doc.Tree.ExportSubtree(path.string(), A, TExportKind::TextLayout); }),
        "File access denied");
    EXPECT_EQ(ReadBytes(path), "\r\nA\r\n\r\n\r\n\r\nB\r\n\r\n\r\n");
}

TEST(WriteTextFile, ReplacesTheFileByExactlyTheData)
{
    TTempDir dir;
    // Longer than the new data, so leftover bytes at the end would show.
    WriteBytes(dir / "f.html", "a much longer old content");
    // The lone CR must not be turned into another line end, nor the NUL end the data: all four
    // bytes arrive.
    WriteTextFile(std::string("x\r\0y", 4), (dir / "f.html").string(), TFileCalls());
    EXPECT_EQ(ReadBytes(dir / "f.html"), std::string("x\r\0y", 4));
}

TEST(TextToHtml, Parts)
{
    const std::string mark = " &nbsp ";
    // An empty line after CR LF is a bare <br>, while one after a lone CR gets a space mark, and
    // the lone CR itself stays a CR. Quotes and bytes above 7F pass unchanged, and an "&" is
    // escaped even where it already starts an entity.
    const struct
    {
        std::string Text;
        std::string Html;
    } cases[] = {
        { "", mark + "<br>\r" },
        { "ab\r\n", "ab<br>\r\n<br>\r" },
        { "  x", mark + mark + "x<br>\r" },
        { "\t y", mark + mark + mark + mark + mark + mark + "y<br>\r" },
        { " \r\n", mark + mark + "<br>\r\n<br>\r" },
        { "a\r\n  b\r\r", "a<br>\r\n  b<br>\r" + mark + "<br>\r" + mark + "<br>\r" },
        { "<p>&amp;\xe9\"", "&lt;p&gt;&amp;amp;\xe9\"<br>\r" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Text));
        EXPECT_EQ(TextToHtml(c.Text), c.Html);
    }
}

// Export writes each article from its lines; the page must hold what TextToHtml makes of them.
TEST(TextToHtml, AgreesWithTheSubtreePage)
{
    // None of these lines contains a CR or LF. That matters because the subtree page and
    // TextToHtml treat a lone CR differently.
    const TStringList articles[] = { { "x" }, { "", "a" }, { " \t", "\tb", "" }, { "<", ">&" } };
    for (const TStringList& lines : articles) {
        SCOPED_TRACE(testing::PrintToString(lines));
        TTempDir dir;
        TDoc doc;
        TTreeNode* node = doc.Tree.AddChildNode(nullptr, "n", TTitleEdit::None);
        doc.Tree.SetArticle(node, lines);
        doc.Tree.ExportSubtree((dir / "p.html").string(), node, TExportKind::HtmlPage);
        EXPECT_NE(ReadBytes(dir / "p.html")
                      .find("<DD>\r\n" + TextToHtml(JoinLines(lines)) + "\r\n\r\n  </DD>"),
            std::string::npos);
    }
}

TEST(SubtreeStatistics, CountsTitlesAndStoredArticles)
{
    TDoc doc;
    TTreeNode* ab = doc.Tree.AddChildNode(nullptr, "Ab", TTitleEdit::None);
    // Starting at -1 shows that the counts are set even where the expected value is small.
    std::int64_t nodes = -1;
    std::int64_t characters = -1;
    doc.Tree.CountSubtree(ab, nodes, characters);
    EXPECT_EQ(nodes, 1);
    EXPECT_EQ(characters, 2);
    EXPECT_EQ(SubtreeStatisticsText("Ab", nodes, characters),
        "Tree \"Ab\" :\r  Amount of nodes = 1\r  Amount of characters = 2");

    doc.Tree.SetArticle(ab, TStringList { "x", "yz" });
    doc.Tree.CountSubtree(ab, nodes, characters);
    // The title's 2 characters plus the stored article's 7: line ends count as two each, so "x"
    // gives 3 and "yz" gives 4.
    EXPECT_EQ(characters, 9);

    doc.Tree.FreeArticle(ab);
    doc.Tree.AddChildNode(ab, "one", TTitleEdit::None);
    doc.Tree.AddChildNode(ab, "two", TTitleEdit::None);
    doc.Tree.AddChildNode(nullptr, "not counted", TTitleEdit::None);
    doc.Tree.CountSubtree(ab, nodes, characters);
    EXPECT_EQ(nodes, 3);
    // The article is gone, leaving the titles 2 + 3 + 3. The top-level sibling lies outside the
    // subtree.
    EXPECT_EQ(characters, 8);

    // A null node resets both counts to zero instead of leaving the 3 and 8 of the call before.
    doc.Tree.CountSubtree(nullptr, nodes, characters);
    EXPECT_EQ(nodes, 0);
    EXPECT_EQ(characters, 0);
}

// A chain far deeper than the machine stack could follow by recursion.
TEST(DeepTree, ExportsAndCountsWithoutRecursion)
{
    constexpr int kDepth = 200'000;
    TDoc doc;
    TTreeNode* top = doc.Tree.AddChildNode(nullptr, "t", TTitleEdit::None);
    TTreeNode* last = top;
    for (int i = 1; i < kDepth; ++i)
        last = doc.Nodes.AddChild(last, "n");
    std::int64_t nodes = 0;
    std::int64_t characters = 0;
    doc.Tree.CountSubtree(top, nodes, characters);
    EXPECT_EQ(nodes, kDepth);
    // Titles here are one character long and there are no articles, so characters and nodes must
    // be equal.
    EXPECT_EQ(characters, kDepth);

    TTempDir dir;
    doc.Tree.ExportSubtree((dir / "deep.text").string(), top, TExportKind::TextLayout);
    // A block without an article is four CR LF pairs and a one-character title, 9 bytes in all.
    EXPECT_EQ(fs::file_size(dir / "deep.text"), std::uintmax_t(kDepth) * 9);
    doc.Tree.ExportSubtree((dir / "deep.html").string(), top, TExportKind::HtmlPage);
    const std::string page = ReadBytes(dir / "deep.html");
    // The end of a child list directly followed by the end of the parent's item, which occurs once
    // for each node that has a child.
    const std::string closing = "</DL>\r\r\n  </DD>\r\r\n";
    std::size_t closings = 0;
    for (std::size_t pos = page.find(closing); pos != std::string::npos;
         pos = page.find(closing, pos + 1))
        ++closings;
    // The deepest node has no child list, and the outermost list is followed by the page's tail
    // instead of an item's end, so one fewer than the depth remains.
    EXPECT_EQ(closings, std::size_t(kDepth - 1));
    EXPECT_TRUE(page.ends_with(closing + "</DL>\r\r\n" + SubtreeExportTail));
}

} // namespace
} // namespace vornell::test
