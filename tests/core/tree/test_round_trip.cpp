// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include "util/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <unistd.h>

namespace vornell::test {
namespace {

namespace fs = std::filesystem;

// Random tree files built from the pieces the reader cares about: markers, levels of every
// kind, blank and marker-like lines, lone line ends and stray text. Whatever the reader makes of
// such a file, saving it and reading the result again must give the same tree.
std::string RandomTreeFile(std::mt19937& random)
{
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const pieces[] = { "<node>", "<end node> 5P9i0s8y19Z", "", " ", "\t", "text",
        "caf\xc3\xa9", "\xe9t\xe9", "a\nb", "<node> ", "<qx-Vornell version 0.9>" };
    std::string file;
    const int records = pick(12);
    for (int r = 0; r < records; ++r) {
        if (pick(4) == 0)
            file += std::string(pieces[pick(11)]) + "\r\n";
        file += "<node>\r\n";
        file += std::string(pieces[2 + pick(9)]) + (pick(5) == 0 ? "\r" : "\r\n");
        if (pick(40) == 0)
            file += "2x\r\n";
        else
            file += std::to_string(pick(6) - 1) + (pick(4) == 0 ? " extra" : "") + "\r\n";
        for (int line = pick(4); line > 0; --line)
            file += std::string(pieces[2 + pick(8)]) + (pick(6) == 0 ? "\r" : "\r\n");
        if (pick(8) != 0)
            file += "<end node> 5P9i0s8y19Z\r\n";
    }
    if (pick(6) == 0)
        file.resize(
            file.size() - static_cast<std::size_t>(pick(static_cast<int>(file.size()) + 1)));
    return file;
}

TEST(TreeFileRoundTrip, SavingWhatWasReadReadsBackTheSame)
{
    TTempDir dir;
    std::mt19937 random(20261222);
    for (int i = 0; i < 3000; ++i) {
        const std::string file = RandomTreeFile(random);
        SCOPED_TRACE(testing::PrintToString(file));
        WriteBytes(dir / "f.qxt", file);
        TDoc first;
        try {
            first.Tree.LoadFromFile((dir / "f.qxt").string(), nullptr);
        } catch (const EVornellError& e) {
            ASSERT_STREQ(e.what(), "Invalid numeric input");
        }
        first.Tree.SaveToFile((dir / "f.qxt").string(), first.Nodes.GetFirstNode());
        TDoc second;
        second.Tree.LoadFromFile((dir / "f.qxt").string(), nullptr);
        // Saving goes through the article's lines, so a lone line feed inside an article line
        // comes back as a line end; titles keep theirs.
        for (TTreeNode* n = first.Nodes.GetFirstNode(); n; n = n->GetNext()) {
            TStringList lines;
            first.Tree.GetArticleLines(n, lines);
            first.Tree.StoreArticle(n, lines);
        }
        ASSERT_EQ(Dump(second.Tree), Dump(first.Tree));
    }
}

// Reads that return the file in small pieces of random sizes, as a pipe or a slow disk may.
std::function<ssize_t(int, void*, std::size_t)> PiecewiseRead(unsigned seed, std::size_t most)
{
    auto random = std::make_shared<std::mt19937>(seed);
    return [random, most](int fd, void* buffer, std::size_t count) {
        return ::read(fd, buffer, std::min<std::size_t>(count, 1 + (*random)() % most));
    };
}

// The reader takes the file piece by piece; where the pieces end must not matter.
TEST(TreeFileRoundTrip, PiecewiseReadsGiveTheSameTree)
{
    TTempDir dir;
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        const std::string file = RandomTreeFile(random);
        SCOPED_TRACE(testing::PrintToString(file));
        WriteBytes(dir / "f.qxt", file);
        TDoc whole;
        TDoc pieces;
        pieces.Tree.FileCalls.Read = PiecewiseRead(static_cast<unsigned>(i), 5);
        std::string wholeError;
        std::string piecesError;
        try {
            whole.Tree.LoadFromFile((dir / "f.qxt").string(), nullptr);
        } catch (const EVornellError& e) {
            wholeError = e.what();
        }
        try {
            pieces.Tree.LoadFromFile((dir / "f.qxt").string(), nullptr);
        } catch (const EVornellError& e) {
            piecesError = e.what();
        }
        ASSERT_EQ(piecesError, wholeError);
        ASSERT_EQ(Dump(pieces.Tree), Dump(whole.Tree));
        ASSERT_EQ(pieces.Tree.Encoding, whole.Tree.Encoding);
    }
}

// Articles far longer than the reader's blocks, with lines and UTF-8 sequences across every
// kind of boundary.
TEST(TreeFileRoundTrip, LongArticlesReadBackInPieces)
{
    TTempDir dir;
    TDoc saved;
    TTreeNode* root = saved.Tree.AddChildNode(nullptr, "big", TTitleEdit::None);
    std::string line;
    for (int i = 0; i < 300'000; ++i)
        line += i % 7 == 0 ? "\xc3\xa9" : "x";
    saved.Tree.SetArticle(
        saved.Tree.AddChildNode(root, "one line", TTitleEdit::None), TStringList { line });
    TStringList lines;
    for (int i = 0; i < 100'000; ++i)
        lines.push_back(std::string(static_cast<std::size_t>(i % 13), 'a') + "\xe2\x82\xac");
    saved.Tree.SetArticle(saved.Tree.AddChildNode(root, "many lines", TTitleEdit::None), lines);
    saved.Tree.AddChildNode(root, "last", TTitleEdit::None);
    saved.Tree.SaveToFile((dir / "big.qxt").string(), root);
    for (const std::size_t most : { std::size_t(3), std::size_t(70'000), std::size_t(1) << 20 }) {
        SCOPED_TRACE(most);
        TDoc back;
        back.Tree.FileCalls.Read = PiecewiseRead(1, most);
        back.Tree.LoadFromFile((dir / "big.qxt").string(), nullptr);
        EXPECT_EQ(back.Tree.Encoding, TTextEncoding::Utf8);
        EXPECT_TRUE(Outline(back.Tree) == Outline(saved.Tree));
    }
}

const std::string kHeader = "<qx-Vornell version 0.9>\r\n";
const std::string kMarker = "<end node> 5P9i0s8y19Z";

std::string Record(const std::string& title, int level, const std::string& article = "")
{
    return "<node>\r\n" + title + "\r\n" + std::to_string(level) + "\r\n" + article + kMarker
        + "\r\n";
}

// Records of one level more each; built without temporaries, which cost seconds in a
// sanitizer build.
std::string Chain(int depth)
{
    std::string bytes = kHeader;
    bytes.reserve(static_cast<std::size_t>(depth) * 40);
    char level[16];
    for (int i = 0; i < depth; ++i) {
        bytes.append("<node>\r\nn\r\n");
        bytes.append(level, std::to_chars(level, level + sizeof level, i).ptr);
        bytes.append("\r\n");
        bytes.append(kMarker);
        bytes.append("\r\n");
    }
    return bytes;
}

// An article goes to the file as it stands only where nothing in it must change: a byte that
// would end or cut the reading, or a line end that is not CR LF, is written at every place of
// short and long articles as the line-by-line writer writes it.
TEST(TreeFileWriting, ArticleBytesThatChangeAtEveryPlace)
{
    const struct
    {
        const char* Name;
        std::string Byte;
        std::string Written; // with the 'b's behind it, or alone when it ends the article
        bool EndsArticle;
    } cases[] = {
        { "lone LF", "\n", "\r\n", false },
        { "lone CR", "\r", "\r\n", false },
        { "byte 26", "\x1a", " ", false },
        { "NUL", std::string(1, '\0'), "\r\n", true },
    };
    TTempDir dir;
    const std::string path = (dir / "f.qxt").string();
    for (const auto& c : cases) {
        for (std::size_t before = 1; before < 40; ++before) {
            const std::string a(before, 'a');
            const std::string b(40 - before, 'b');
            SCOPED_TRACE(std::string(c.Name) + " after " + std::to_string(before));
            TDoc doc;
            TTreeNode* root = doc.Tree.AddChildNode(nullptr, "r", TTitleEdit::None);
            doc.Tree.StoreArticleText(root, a + c.Byte + b + "\r\n");
            doc.Tree.SaveToFile(path, root);
            const std::string article = a + c.Written + (c.EndsArticle ? "" : b + "\r\n");
            EXPECT_EQ(ReadBytes(path), kHeader + Record("r", 0, article + "\r\n"));
        }
    }
}

// A document is made by Make, saved as FileName and read back. What is read back must be the
// saved tree itself (Back empty), or Back where the format cannot carry what the tree held.
// Saving what was read back writes the same bytes again. A document read from a file that saves
// to that file's very bytes reads back as itself: it is not read again.
struct TRoundTripCase
{
    const char* Name;
    std::string FileName;
    std::function<void(TDoc& doc, const std::string& path)> Make;
    std::string Back = {};
    std::string Bytes = {}; // when set, the first save writes exactly these
};

void PrintTo(const TRoundTripCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Reads the file made of bytes as the document, from the name the case saves to.
std::function<void(TDoc&, const std::string&)> Read(std::function<std::string()> bytes)
{
    return [bytes](TDoc& doc, const std::string& path) {
        WriteBytes(path, bytes());
        doc.Tree.LoadFromFile(path, nullptr);
    };
}

class TreeFileRoundTripCases : public testing::TestWithParam<TRoundTripCase>
{
};

TEST_P(TreeFileRoundTripCases, ReadsBackAsWritten)
{
    const TRoundTripCase& c = GetParam();
    TTempDir dir;
    const std::string path = (dir / c.FileName).string();
    TDoc saved;
    c.Make(saved, path);
    const std::string read = fs::exists(path) ? ReadBytes(path) : "";
    saved.Tree.SaveToFile(path, saved.Nodes.GetFirstNode());
    const std::string bytes = ReadBytes(path);
    if (!c.Bytes.empty()) {
        EXPECT_EQ(bytes, c.Bytes);
    }
    if (bytes == read) {
        EXPECT_EQ(c.Back, "");
        return;
    }
    TDoc back;
    back.Tree.LoadFromFile(path, nullptr);
    EXPECT_EQ(back.Tree.Encoding, saved.Tree.Encoding);
    EXPECT_EQ(back.Tree.Encoding, DetectEncoding(bytes));
    EXPECT_EQ(Outline(back.Tree), c.Back.empty() ? Outline(saved.Tree) : c.Back);
    back.Tree.SaveToFile(path, back.Nodes.GetFirstNode());
    EXPECT_EQ(ReadBytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeFileRoundTripCases,
    testing::Values(
        // A CR ends the title's line: it is written as a blank.
        TRoundTripCase { "TitleWithCarriageReturn", "r.qxt",
            [](TDoc& doc, const std::string&) {
                TTreeNode* root = doc.Tree.AddChildNode(nullptr, "r", TTitleEdit::None);
                doc.Tree.AddChildNode(root, "Ro\rses", TTitleEdit::None);
                doc.Tree.AddChildNode(root, "a\nb", TTitleEdit::None);
            },
            "0 r\n1 Ro ses\n1 a\nb\n" },
        // The reader would end the record at a line equal to the end marker.
        TRoundTripCase { "ArticleLineEqualToTheEndMarker", "r.qxt",
            [](TDoc& doc, const std::string&) {
                TTreeNode* root = doc.Tree.AddChildNode(nullptr, "r", TTitleEdit::None);
                TTreeNode* a = doc.Tree.AddChildNode(root, "a", TTitleEdit::None);
                doc.Tree.SetArticle(a, TStringList { "x", kMarker, "y" });
                doc.Tree.AddChildNode(a, "b", TTitleEdit::None);
            },
            "0 r\n1 a [x\\r\\n" + kMarker + " \\r\\ny\\r\\n]\n2 b\n",
            kHeader + Record("r", 0) + Record("a", 1, "x\r\n" + kMarker + " \r\ny\r\n\r\n")
                + Record("b", 2) },
        // A lone LF in a read line splits into a line equal to the marker when written.
        TRoundTripCase { "LoneLineFeedSplittingIntoTheEndMarker", "r.qxt", Read([] {
                            return kHeader + Record("r", 0)
                                + Record("a", 1, "x\n" + kMarker + "\r\n\r\n") + Record("b", 1);
                        }),
            "0 r\n1 a [x\\r\\n" + kMarker + " \\r\\n]\n1 b\n" },
        // Every level is written.
        TRoundTripCase {
            "Chain200Levels", "n.qxt", Read([] { return Chain(200); }), "", Chain(200) },
        TRoundTripCase { "ChainOfAMillionLevels", "n.qxt", Read([] { return Chain(1'000'000); }) },
        // The root's title from a name the code page lacks does not move the document to UTF-8.
        TRoundTripCase { "Windows1252FileUnderACjkName", "\xe6\x97\xa5\xe8\xa8\x98.qxt",
            Read([] { return kHeader + Record("x", 0, "K\xe4se\r\n\r\n") + Record("Br\xf6t", 1); }),
            "", kHeader + Record("??", 0, "K\xe4se\r\n\r\n") + Record("Br\xf6t", 1) }),
    [](const testing::TestParamInfo<TRoundTripCase>& info) {
        return std::string(info.param.Name);
    });

} // namespace
} // namespace vornell::test
