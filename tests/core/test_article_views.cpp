// Articles read from a file in the stored form share the buffer the file was read into; these
// tests check that sharing never shows: in what is read, edited, converted and saved, and in how
// long the bytes live.
#include "test_support.h"

#include "tree/errors.h"
#include "tree/file_io.h"

#include <gtest/gtest.h>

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
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "root\x1a", false);
    TTreeNode* child = doc.Tree.AddChildNode(root, "a\x1a\rb", false);
    doc.Tree.SetArticle(child, TStringList { "x\x1ay", "\x1a" });
    doc.Tree.AddChildNode(root, "after", false);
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

} // namespace
} // namespace vornell::test
