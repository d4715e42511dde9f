// SPDX-License-Identifier: GPL-3.0-or-later
// Articles read from a file in the stored form share the buffer the file was read into; these
// tests check that sharing never shows: in what is read, edited, converted and saved, and in how
// long the bytes live.
#include "test_support.h"

#include "tree/file_io.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <unistd.h>

namespace vornell::test {
namespace {

const std::string kHead = "<qx-Vornell version 0.9>\r\n";
const std::string kEnd = "<end node> 5P9i0s8y19Z\r\n";

std::string Record(const std::string& title, int level, const std::string& article = "")
{
    return "<node>\r\n" + title + "\r\n" + std::to_string(level) + "\r\n" + article + kEnd;
}

// Records whose articles lie in the file in the stored form, next to ones that do not.
const std::string kMixed = kHead + Record("root", 0, "first\r\nsecond\r\n\r\n")
    + Record("lone cr", 1, "one\rtwo\r\n\r\n") + Record("lone lf", 1, "a\nb\r\n \r\n\r\n")
    + Record("nul", 2, std::string("x\0y\r\n\r\n", 7)) + Record("blank", 1, " \r\n\t\r\n")
    + Record("last", 1, "end\r\n\r\n");

struct TMixedDoc : TDoc
{
    explicit TMixedDoc(const std::filesystem::path& path)
    {
        WriteBytes(path, kMixed);
        Tree.LoadFromFile(path.string(), nullptr);
    }
    TTreeNode* Node(const char* path) { return Tree.FindNodeByPath(nullptr, path); }
};

TEST(ArticleViews, ArticlesInTheStoredFormShareTheFileAndTheOthersAreCopied)
{
    TTempDir dir;
    TMixedDoc doc(dir / "mixed.qxt");
    EXPECT_EQ(Dump(doc.Tree),
        std::string("mixed [first\\r\\nsecond\\r\\n]\n"
                    "  lone cr [one\\r\\ntwo\\r\\n]\n"
                    "  lone lf [a\\nb\\r\\n]\n")
            + "    nul [x" + std::string(1, '\0')
            + "y\\r\\n]\n"
              "  blank\n"
              "  last [end\\r\\n]\n");
    struct TCase
    {
        const char* Path;
        bool Shared;
    };
    const TCase cases[] = { { "mixed", true }, { "mixed/lone cr", false },
        { "mixed/lone lf", true }, { "mixed/lone lf/nul", true }, { "mixed/last", true } };
    const TFileBuffer* buffer = doc.Node("mixed")->Data()->SharedBuffer();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        const TNodeStorage* storage = doc.Node(c.Path)->Data();
        ASSERT_NE(storage, nullptr);
        EXPECT_EQ(storage->Shared(), c.Shared);
        if (c.Shared) {
            EXPECT_EQ(storage->SharedBuffer(), buffer);
        }
    }
    EXPECT_EQ(doc.Node("mixed/blank")->Data(), nullptr);

    // Saved, every article is written as before: the shared ones as they lie, the lone LF split
    // into a line of its own and the NUL ending what is written.
    doc.Tree.SaveToFile((dir / "out.qxt").string(), doc.Nodes.GetFirstNode());
    EXPECT_EQ(ReadBytes(dir / "out.qxt"),
        kHead + Record("mixed", 0, "first\r\nsecond\r\n\r\n")
            + Record("lone cr", 1, "one\r\ntwo\r\n\r\n") + Record("lone lf", 1, "a\r\nb\r\n\r\n")
            + Record("nul", 2, "x\r\n\r\n") + Record("blank", 1)
            + Record("last", 1, "end\r\n\r\n"));
}

TEST(ArticleViews, EditedAndConvertedArticlesOwnTheirBytes)
{
    TTempDir dir;
    TMixedDoc doc(dir / "mixed.qxt");
    TTreeNode* root = doc.Node("mixed");
    TTreeNode* last = doc.Node("mixed/last");
    doc.Tree.StoreArticle(root, TStringList { "edited" });
    EXPECT_FALSE(root->Data()->Shared());
    EXPECT_TRUE(last->Data()->Shared());
    doc.Tree.SaveToFile((dir / "out.qxt").string(), root);
    const std::string saved = ReadBytes(dir / "out.qxt");
    EXPECT_TRUE(saved.starts_with(kHead + Record("mixed", 0, "edited\r\n\r\n")));
    EXPECT_TRUE(saved.ends_with(Record("last", 1, "end\r\n\r\n")));

    // A Windows-1252 document converted to UTF-8 holds converted copies only.
    WriteBytes(
        dir / "cp.qxt", kHead + Record("r", 0, "caf\xe9\r\n\r\n") + Record("c", 1, "plain\r\n"));
    TDoc cp;
    cp.Tree.LoadFromFile((dir / "cp.qxt").string(), nullptr);
    ASSERT_EQ(cp.Tree.Encoding, TTextEncoding::Windows1252);
    EXPECT_TRUE(cp.Nodes.Item(1)->Data()->Shared());
    cp.Tree.ConvertToUtf8();
    EXPECT_EQ(cp.Tree.GetArticleText(cp.Nodes.GetFirstNode()), "caf\xc3\xa9\r\n");
    EXPECT_EQ(cp.Tree.GetArticleText(cp.Nodes.Item(1)), "plain\r\n");
    for (const TTreeNode* n = cp.Nodes.GetFirstNode(); n; n = n->GetNext())
        EXPECT_FALSE(n->Data() && n->Data()->Shared()) << n->Text();
}

// Written in place (the file has a second name), the file the articles were read from is emptied
// before it is written again: the shared bytes are the program's own and stay intact.
TEST(ArticleViews, SavingInPlaceOverTheFileReadFromKeepsEveryByte)
{
    TTempDir dir;
    TMixedDoc doc(dir / "mixed.qxt");
    ASSERT_EQ(::link((dir / "mixed.qxt").c_str(), (dir / "second.qxt").c_str()), 0);
    TStringSink expected;
    doc.Tree.WriteTreeFile(expected, doc.Nodes.GetFirstNode());
    doc.Tree.SaveToFile((dir / "mixed.qxt").string(), doc.Nodes.GetFirstNode());
    EXPECT_EQ(ReadBytes(dir / "second.qxt"), expected.Bytes);
    EXPECT_EQ(doc.Tree.GetArticleText(doc.Nodes.GetFirstNode()), "first\r\nsecond\r\n");
}

// A storage taken out of a node, or copied, keeps the bytes alive after the document is gone
// (the sanitizer run would see a read of freed memory).
TEST(ArticleViews, SharedBytesOutliveTheDocumentWhileAStorageRefersToThem)
{
    TTempDir dir;
    std::optional<TNodeStorage> taken;
    std::optional<TNodeStorage> copied;
    {
        TMixedDoc doc(dir / "mixed.qxt");
        taken = doc.Nodes.TakeData(doc.Node("mixed"));
        copied = *doc.Node("mixed/last")->Data();
        EXPECT_EQ(doc.Node("mixed")->Data(), nullptr);
        doc.Tree.ClearTree();
    }
    EXPECT_TRUE(taken->Shared());
    EXPECT_EQ(taken->Text(), "first\r\nsecond\r\n");
    EXPECT_EQ(copied->Text(), "end\r\n");
    TNodeStorage moved = std::move(*taken);
    taken.reset();
    copied.reset();
    EXPECT_EQ(moved.Text(), "first\r\nsecond\r\n");
}

// A file that grows while it is read goes on in a buffer of its own: the article that lies
// across the two is copied, the later ones share the new buffer. Small files are read into the
// heap, large ones into a mapping of their own.
class ArticleViewsGrowing : public testing::TestWithParam<std::size_t>
{
};

TEST_P(ArticleViewsGrowing, FileGrowingWhileReadIsReadWhole)
{
    TTempDir dir;
    std::string first;
    while (first.size() < GetParam())
        first += std::string(98, 'f') + "\r\n";
    const std::string start
        = kHead + Record("root", 0, first + "\r\n") + "<node>\r\ngrown\r\n1\r\nacross";
    // More than the room the buffer has beyond the file's first size.
    std::string across = "across the two\r\n";
    for (int i = 0; i < 100; ++i)
        across += std::string(99, 'y') + "\r\n";
    const std::string rest = across.substr(6) + "\r\n" + kEnd + Record("after", 1, "later\r\n\r\n");
    WriteBytes(dir / "g.qxt", start);
    TDoc doc;
    doc.Tree.FileCalls.Read = [&, grown = false](int fd, void* buffer, std::size_t count) mutable {
        const ssize_t got = ::read(fd, buffer, count);
        if (!grown) {
            grown = true;
            WriteBytes(dir / "g.qxt", start + rest);
        }
        return got;
    };
    doc.Tree.LoadFromFile((dir / "g.qxt").string(), nullptr);
    ASSERT_EQ(doc.Nodes.Count(), 3u);
    const TNodeStorage* root = doc.Nodes.Item(0)->Data();
    const TNodeStorage* grown = doc.Nodes.Item(1)->Data();
    const TNodeStorage* after = doc.Nodes.Item(2)->Data();
    EXPECT_TRUE(root->Text() == first);
    EXPECT_EQ(grown->Text(), across);
    EXPECT_EQ(after->Text(), "later\r\n");
    EXPECT_TRUE(root->Shared());
    EXPECT_FALSE(grown->Shared());
    EXPECT_TRUE(after->Shared());
    EXPECT_NE(after->SharedBuffer(), root->SharedBuffer());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ArticleViewsGrowing,
    testing::Values(std::size_t(100), std::size_t(3) << 20),
    [](const testing::TestParamInfo<std::size_t>& info) {
        return info.param < 4096 ? std::string("Small") : std::string("Mapped");
    });

// A byte 26 would end the file for the reader: written as a blank, everything after it reads
// back.
TEST(ArticleViews, Byte26InTitleOrArticleIsWrittenAsABlank)
{
    TTempDir dir;
    TDoc doc;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "root\x1a", TTitleEdit::None);
    TTreeNode* child = doc.Tree.AddChildNode(root, "a\x1a\rb", TTitleEdit::None);
    doc.Tree.SetArticle(child, TStringList { "x\x1ay", "\x1a" });
    doc.Tree.AddChildNode(root, "after", TTitleEdit::None);
    const std::string path = (dir / "z.qxt").string();
    doc.Tree.SaveToFile(path, root);
    EXPECT_EQ(ReadBytes(path),
        kHead + Record("root ", 0) + Record("a  b", 1, "x y\r\n \r\n\r\n") + Record("after", 1));
    TDoc back;
    back.Tree.LoadFromFile(path, nullptr);
    EXPECT_EQ(Dump(back.Tree), "z\n  a  b [x y\\r\\n]\n  after\n");
}

TEST(ArticleViews, ToolWritesByte26InATitleAsABlank)
{
    TTempDir dir;
    WriteBytes(dir / "doc.qxt", kHead + Record("doc", 0, "text\r\n\r\n") + Record("b", 1));
    WriteBytes(dir / "a\x1az.txt", "line\r\n");
    const TRun import = Tool(dir,
        { "import-text", (dir / "doc.qxt").string(), (dir / "out.qxt").string(),
            (dir / "a\x1az.txt").string() });
    ASSERT_EQ(import.Code, 0) << import.Err;
    EXPECT_EQ(Tool(dir, { "tree", (dir / "out.qxt").string() }).Out,
        "0\tout\ttext\\r\\n\n1\tb\t\n1\ta z\tline\\r\\n\n");
}

// An article lying in the reader's memory is read in one pass; read a byte at a time, each line
// is read on its own. Both must give the same tree.
TEST(ArticleViews, ArticlesReadInOnePassAndLineByLineAgree)
{
    struct TCase
    {
        const char* Name;
        std::string Article;
        std::string Shown;
    };
    const std::string marker = "<end node> 5P9i0s8y19Z";
    const std::string filler(40, '-');
    const TCase cases[] = {
        { "MarkerFirst", "", "" },
        { "BlankLinesOnly", " \r\n\t\r\n\r\n", "" },
        { "TrailingBlanksTrimmed", "a\r\n\r\n \n\r\n", " [a\\r\\n]" },
        { "BlankInsideKept", "a\r\n \r\nb \r\n", " [a\\r\\n \\r\\nb \\r\\n]" },
        { "LessThanIsNoMarker", filler + "\r\n<b>bold\r\n<end node>\r\n",
            " [" + filler + "\\r\\n<b>bold\\r\\n<end node>\\r\\n]" },
        { "MarkerWithBlankIsText", filler + "\r\n" + marker + " \r\n",
            " [" + filler + "\\r\\n" + marker + " \\r\\n]" },
        { "MarkerEndsTheArticle", filler + "\r\n" + marker + "\r\nlost\r\n",
            " [" + filler + "\\r\\n]" },
        { "LoneCrBeforeMarker", filler + "\r" + filler + "\r\n",
            " [" + filler + "\\r\\n" + filler + "\\r\\n]" },
        { "MarkerAfterLoneCr", filler + "\r" + marker + "\r\nlost\r\n", " [" + filler + "\\r\\n]" },
        { "LoneLfBeforeMarker", filler + "\n" + marker + "\r\n",
            " [" + filler + "\\n" + marker + "\\r\\n]" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        // Records behind it, so that its end marker lies well inside what is read.
        WriteBytes(dir / "f.qxt",
            kHead + Record("r", 0, c.Article) + Record("next", 1, filler + "\r\n")
                + Record("last", 1, filler + "\r\n"));
        const std::string expected
            = "f" + c.Shown + "\n  next [" + filler + "\\r\\n]\n  last [" + filler + "\\r\\n]\n";
        TDoc whole;
        whole.Tree.LoadFromFile((dir / "f.qxt").string(), nullptr);
        EXPECT_EQ(Dump(whole.Tree), expected);
        TDoc byteWise;
        byteWise.Tree.FileCalls.Read
            = [](int fd, void* buffer, std::size_t) { return ::read(fd, buffer, 1); };
        byteWise.Tree.LoadFromFile((dir / "f.qxt").string(), nullptr);
        EXPECT_EQ(Dump(byteWise.Tree), expected);
    }
}

// A large file is read on a thread of its own ahead of the parsing; what it gives must not
// differ from what the reading in one thread gives.
struct TLargeFile
{
    std::string Bytes;
    std::string Dump; // what Dump shows of it opened as large.qxt
};

const TLargeFile& LargeFile()
{
    static const TLargeFile file = [] {
        TLargeFile f;
        f.Bytes = kHead + Record("large", 0, "top\r\n\r\n");
        f.Dump = "large [top\\r\\n]\n";
        for (int i = 0; f.Bytes.size() < (std::size_t(10) << 20); ++i) {
            const int level = 1 + i % 3;
            const std::string line(60 + i % 50, static_cast<char>('a' + i % 26));
            std::string article = line + "\r\n" + std::to_string(i) + "\r\n";
            std::string shown = line + "\\r\\n" + std::to_string(i) + "\\r\\n";
            if (i % 1000 == 0) { // a lone CR: copied
                article = line + "\r" + std::to_string(i) + "\r\n";
                shown = line + "\\r\\n" + std::to_string(i) + "\\r\\n";
            }
            f.Bytes += Record("n" + std::to_string(i), level, article + "\r\n");
            f.Dump += std::string(static_cast<std::size_t>(level) * 2, ' ') + "n"
                + std::to_string(i) + " [" + shown + "]\n";
        }
        return f;
    }();
    return file;
}

TEST(ArticleViews, LargeFileIsReadAsASmallOne)
{
    TTempDir dir;
    WriteBytes(dir / "large.qxt", LargeFile().Bytes);
    TDoc doc;
    doc.Tree.LoadFromFile((dir / "large.qxt").string(), nullptr);
    EXPECT_TRUE(Dump(doc.Tree) == LargeFile().Dump);
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Utf8);
    EXPECT_TRUE(doc.Nodes.Item(2)->Data()->Shared());
    EXPECT_FALSE(doc.Nodes.Item(1)->Data()->Shared());
}

struct TLargeFailure
{
    const char* Name;
    // Read as the system call, given how many calls came before.
    std::function<ssize_t(int fd, void* buffer, std::size_t count, int call)> Read;
    std::string Error;
};

class ArticleViewsLargeFailing : public testing::TestWithParam<TLargeFailure>
{
};

// The reading thread's errors reach the opening as the reading in one thread gives them, with
// the nodes read before the error in the tree.
TEST_P(ArticleViewsLargeFailing, ErrorOfTheReadingThreadIsTheOpeningsError)
{
    TTempDir dir;
    WriteBytes(dir / "large.qxt", LargeFile().Bytes);
    TDoc doc;
    doc.Tree.FileCalls.Read = [&, call = 0](int fd, void* buffer, std::size_t count) mutable {
        return GetParam().Read(fd, buffer, count, call++);
    };
    std::string error;
    try {
        doc.Tree.LoadFromFile((dir / "large.qxt").string(), nullptr);
    } catch (const EVornellError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, GetParam().Error);
    EXPECT_GT(doc.Nodes.Count(), 100u);
    EXPECT_TRUE(LargeFile().Dump.starts_with(Dump(doc.Tree).substr(0, 1000)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ArticleViewsLargeFailing,
    testing::Values(TLargeFailure { "Shrinks",
                        [](int fd, void* buffer, std::size_t count, int call) -> ssize_t {
                            return call < 8 ? ::read(fd, buffer, count) : 0;
                        },
                        "I/O error 5" },
        TLargeFailure { "ReadFails",
            [](int fd, void* buffer, std::size_t count, int call) -> ssize_t {
                if (call < 8)
                    return ::read(fd, buffer, count);
                errno = EACCES;
                return -1;
            },
            "File access denied" },
        TLargeFailure { "Interrupted",
            [](int fd, void* buffer, std::size_t count, int call) -> ssize_t {
                if (call % 2 == 0)
                    return ::read(fd, buffer, std::min<std::size_t>(count, 1000));
                errno = EINTR;
                return -1;
            },
            "" }),
    [](const testing::TestParamInfo<TLargeFailure>& info) { return std::string(info.param.Name); });

TEST(ArticleViews, LargeFileGrowingWhileReadIsReadWhole)
{
    TTempDir dir;
    const std::string tail
        = Record("tail", 1, std::string(20000, 't') + "\r\n\r\n") + Record("after", 1, "x\r\n");
    WriteBytes(dir / "large.qxt", LargeFile().Bytes);
    TDoc doc;
    doc.Tree.FileCalls.Read = [&, grown = false](int fd, void* buffer, std::size_t count) mutable {
        const ssize_t got = ::read(fd, buffer, count);
        if (!grown) {
            grown = true;
            WriteBytes(dir / "large.qxt", LargeFile().Bytes + tail);
        }
        return got;
    };
    doc.Tree.LoadFromFile((dir / "large.qxt").string(), nullptr);
    const TTreeNode* after = doc.Nodes.GetFirstNode()->GetLastChild();
    ASSERT_EQ(after->Text(), "after");
    EXPECT_EQ(doc.Tree.GetArticleText(after), "x\r\n");
    EXPECT_EQ(doc.Tree.GetArticleLength(after->GetPrevSibling()), 20002u);
}

// The records end at a byte 26; the bytes behind it still decide the encoding.
TEST(ArticleViews, LargeFileEndsAtByte26)
{
    TTempDir dir;
    WriteBytes(dir / "large.qxt",
        kHead + Record("r", 0, "text\r\n") + "\x1a" + LargeFile().Bytes + "\xe9");
    TDoc doc;
    doc.Tree.LoadFromFile((dir / "large.qxt").string(), nullptr);
    EXPECT_EQ(Dump(doc.Tree), "large [text\\r\\n]\n");
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Windows1252);
}

} // namespace
} // namespace vornell::test
