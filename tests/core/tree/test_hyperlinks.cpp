// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include "tree/hyperlinks.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace vornell::test {
namespace {

// Records what following a link asked of the window.
struct TRecordingHost : IHyperlinkHost
{
    // Calls are kept in order and Follow joins them without a separator, so a second message or
    // launch from one link would make the comparison fail.
    std::vector<std::string> Seen;
    void ShowHyperlinkMessage(const std::string& text) override
    {
        Seen.push_back("message: " + text);
    }
    void LaunchFile(const std::string& fileName) override { Seen.push_back("launch: " + fileName); }
};

// Garden
//   Roses        (the first of two)
//     Pruning
//   Tools
//   Roses        (the second)
//     Second
//    Spaced      (a title that starts with a blank)
// Kitchen
//   Pans
struct TLinkDoc : TDoc
{
    // AddChild returns the node it made, so in the nested calls the inner result is the parent of
    // the outer one. The titles and their order fix the paths and indexes the tests expect: below
    // Garden, the first Roses is 0, Tools 1, the second Roses 2.
    TLinkDoc()
    {
        TTreeNode* garden = Nodes.AddChild(nullptr, "Garden");
        Nodes.AddChild(Nodes.AddChild(garden, "Roses"), "Pruning");
        Nodes.AddChild(garden, "Tools");
        Nodes.AddChild(Nodes.AddChild(garden, "Roses"), "Second");
        Nodes.AddChild(garden, " Spaced");
        Nodes.AddChild(Nodes.AddChild(nullptr, "Kitchen"), "Pans");
    }

    // Follows the link at the caret as the window does, and tells what came of it.
    std::string Follow(std::string_view text, std::size_t caret)
    {
        TRecordingHost host;
        // The view outlives a call, and a test may follow several links in one document. Without
        // this reset, a link that selects nothing would report the node of the link before.
        View.SelectedNode = nullptr;
        View.Expanded.clear();
        // Trimming turns a piece of mere blanks into an empty link, which is why four blanks give
        // the same message as an empty text.
        Tree.FollowHyperlink(Trim(HyperlinkAt(text, caret)), host);
        std::string outcome;
        for (const std::string& seen : host.Seen)
            outcome += seen;
        if (TTreeNode* node = View.SelectedNode) {
            // Both Roses nodes have the path Garden/Roses; only the index after the # tells which
            // one was selected.
            outcome += "select " + Tree.GetNodePath(node) + "#" + std::to_string(node->Index());
            // No expected text holds this suffix, so each case that selects a node also demands
            // that the node is expanded.
            if (!View.IsExpanded(node))
                outcome += " (not expanded)";
        }
        return outcome;
    }
};

struct TLinkCase
{
    const char* Name;
    std::string Text;
    std::size_t Caret;
    std::string Expected;
};

std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

TEST(Hyperlinks, LinkAtTheCaretIsFollowed)
{
    const std::string notFormatted = "message: This is no correctly formatted hyperlink";
    const std::string missing = "message: Missing quotes or hyperlink too long";
    // "node://garden/tools" and '/' steps up to 128 characters between the quotes.
    const std::string tools = "node://garden/tools";
    // The address is 19 characters long, so 109 slashes fill it up to 128. The subtraction is
    // unsigned: an address longer than 127 would wrap around in one of these four lines and ask
    // for a huge string.
    const std::string fits = "\"" + tools + Repeat('/', 128 - tools.size()) + "\"";
    const std::string tooLong = "\"" + tools + Repeat('/', 129 - tools.size()) + "\"";
    const std::string openingFits = "\"" + tools + Repeat('/', 127 - tools.size()) + "\"";
    // This is the same text as fits; only the caret differs. From caret 2 the closing quote, byte
    // 129, is the 128th character ahead and is found. From caret 129 the opening quote, byte 0, is
    // the 129th back and is not.
    const std::string openingTooFar = "\"" + tools + Repeat('/', 128 - tools.size()) + "\"";
    // The node cases pin the lookup rules: steps match without regard to case, an empty step in
    // the middle or at the end is passed over, and the first sibling of a title wins. So
    // garden/roses/second fails, since the first Roses holds only Pruning.
    const TLinkCase cases[] = {
        { "inside a link", "see \"node://garden/roses/pruning\" there", 10,
            "select Garden/Roses/Pruning#0" },
        { "case and blanks around steps", "\"NODE:// Garden / ROSES \"", 3,
            "select Garden/Roses#0" },
        { "caret before the closing quote", "\"node://garden/tools\"", 20,
            "select Garden/Tools#1" },
        { "after the opening quote", "x \"node://garden\" y", 3, notFormatted },
        { "after the closing quote", "x \"node://garden\" y", 17, notFormatted },
        { "no quotes on the line", "just some text", 5, missing },
        { "line break ends the link", "\"node://garden\n/tools\"", 4, missing },
        { "tab ends the link", "\"node://garden\t/tools\"", 4, missing },
        { "closing quote 128th after the caret", fits, 1 + 1, "select Garden/Tools#1" },
        { "closing quote 129th after the caret", tooLong, 1 + 1, missing },
        { "opening quote 128th before the caret", openingFits, openingFits.size() - 1,
            "select Garden/Tools#1" },
        { "opening quote 129th before the caret", openingTooFar, openingTooFar.size() - 1,
            missing },
        { "trailing slash", "\"node://garden/tools/\"", 5, "select Garden/Tools#1" },
        { "empty middle step", "\"node://garden//tools\"", 5, "select Garden/Tools#1" },
        { "leading slash", "\"node:///garden/tools\"", 5, "message: Node not found" },
        { "top-level node alone", "\"node://garden\"", 5, "select Garden#0" },
        { "under the second top-level node", "\"node://kitchen/pans\"", 5,
            "message: Node not found" },
        { "second top-level node", "\"node://kitchen\"", 5, "message: Node not found" },
        { "siblings with the same title", "\"node://garden/roses\"", 5, "select Garden/Roses#0" },
        { "no such node", "\"node://garden/roses/second\"", 5, "message: Node not found" },
        { "title starting with a blank", "\"node://garden/ spaced\"", 5,
            "message: Node not found" },
        { "http link", "\"http://Example.COM/Page\"", 5,
            "message: Not yet implemented. \rhttp:    http://example.com/page" },
        { "other scheme", "\"mailto:someone\"", 5, notFormatted },
        { "caret between empty quotes", "\"\"", 1, notFormatted },
        { "only blanks", "    ", 2, "message: Can not jump to empty hyperlink" },
        { "empty text", "", 0, "message: Can not jump to empty hyperlink" },
        { "missing file", "\"file:///nonexistent/vornell/file.txt\"", 5,
            "message: File does not exist" },
        { "file link to a folder", "\"file:///\"", 5, "message: File does not exist" },
    };
    for (const TLinkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new document for each case keeps one link's effects on tree and view out of the next.
        TLinkDoc doc;
        EXPECT_EQ(doc.Follow(c.Text, c.Caret), c.Expected);
    }
}

TEST(Hyperlinks, ScanCountsTheEditorsCharacters)
{
    // "ä" is one character of the editor's text, two bytes of UTF-8.
    const std::u16string text = u"x \"node://g\u00e4rten\" y";
    // The piece comes back with both quotes but without the text around them. A length counted in
    // UTF-8 bytes would run one character too far here.
    EXPECT_EQ(HyperlinkAt(text, 5), u"\"node://g\u00e4rten\"");
    // A start before the text keeps the length: the piece grows at its end instead.
    EXPECT_EQ(HyperlinkAt(std::string_view("ab\"cd"), 1), "ab\"c");
}

TEST(Hyperlinks, CopiedAddressLeadsBackToItsNode)
{
    TLinkDoc doc;
    // GetNext goes on from the last node below Garden to Kitchen, so the loop meets all nine
    // nodes. Four are reachable: Garden, the first Roses, Pruning and Tools.
    for (TTreeNode* node = doc.Nodes.GetFirstNode(); node; node = node->GetNext()) {
        const std::string path = doc.Tree.GetNodePath(node);
        // Only these may: the second "Roses", a title with a blank, the second top-level node.
        const bool reachable = path.find("Second") == std::string::npos
            && path.find(" Spaced") == std::string::npos && path.rfind("Kitchen", 0) != 0
            && !(path == "Garden/Roses" && node->Index() != 0);
        if (!reachable)
            continue;
        SCOPED_TRACE(path);
        const std::string link = "\"node://" + path + "\"";
        EXPECT_EQ(doc.Follow(link, 3), "select " + path + "#" + std::to_string(node->Index()));
    }
}

TEST(Hyperlinks, FileLinksFindTheFileWhateverItsCase)
{
    TTempDir dir;
    std::filesystem::create_directories(dir / "Notes Folder");
    WriteBytes(dir / "Notes Folder" / "Report; Final.TXT", "x");
    // A folder whose name looks like a file's, to show that a match in the folder listing is not
    // enough: the link must lead to a file.
    std::filesystem::create_directories(dir / "Sub.Dir");
    TLinkDoc doc;
    const std::string base = dir.path().string();

    // The link holds the name lowered; the file is found with its capitals.
    EXPECT_EQ(doc.Follow("\"file://" + base + "/notes folder/report; final.txt\"", 5),
        "launch: " + base + "/Notes Folder/Report; Final.TXT");
    EXPECT_EQ(doc.Follow("\"file://" + base + "/notes folder/report; final.txt/\"", 5),
        "message: File does not exist");
    EXPECT_EQ(doc.Follow("\"file://" + base + "/sub.dir\"", 5), "message: File does not exist");

    // A name relative to the current folder is given to the program as a full name.
    const std::filesystem::path before = std::filesystem::current_path();
    // The current folder belongs to the whole process. It is set back before the result is checked
    // and before dir goes out of scope, so later tests don't start in a removed folder.
    std::filesystem::current_path(dir / "Notes Folder");
    const std::string relative = doc.Follow("\"file://report; final.txt\"", 5);
    std::filesystem::current_path(before);
    EXPECT_EQ(relative, "launch: " + base + "/Notes Folder/Report; Final.TXT");
}

TEST(Hyperlinks, FileNamesOfAWindows1252DocumentAreTakenAsUtf8)
{
    TTempDir dir;
    WriteBytes(dir / "Caf\xc3\xa9.txt", "x");
    TLinkDoc doc;
    // The link spells the last letter as the single byte E9, while the name on disk has the two
    // bytes C3 A9. The document's encoding tells how to read that byte, and the launched name has
    // the bytes and the capital found on disk.
    doc.Tree.Encoding = TTextEncoding::Windows1252;
    EXPECT_EQ(doc.Follow("\"file://" + dir.path().string() + "/caf\xe9.txt\"", 5),
        "launch: " + dir.path().string() + "/Caf\xc3\xa9.txt");
}

} // namespace
} // namespace vornell::test
