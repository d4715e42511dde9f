// SPDX-License-Identifier: GPL-3.0-or-later
#include "checks.h"

#include "tree/detached_view.h"
#include "tree/hyperlinks.h"
#include "tree/tree.h"
#include "util/bytes.h"
#include "util/encoding.h"
#include "util/errors.h"
#include "util/html.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace vornell::fuzz {

namespace {

namespace fs = std::filesystem;

// The marker is compared with whole lines only: a line that merely contains it, or already has a
// blank after it, is expected back unchanged.
constexpr std::string_view kEndMarker = "<end node> 5P9i0s8y19Z";

// A document with no window around it. Tree is built from Nodes and View, so both must stay
// declared before it: members are made in this order and destroyed in reverse.
struct TDoc
{
    TTreeNodes Nodes;
    TDetachedView View;
    TTree Tree { Nodes, View };
};

// The message is built before the call even when the condition holds, so costly text in it slows
// every passing input.
void Require(bool condition, const std::string& what)
{
    if (!condition)
        throw TCheckFailure(what);
}

// Owns one directory for as long as the object lives, with the inputs in "in" and what the code
// under test writes in "out".
class TScratch
{
public:
    TScratch()
    {
        // An unset and an empty TMPDIR both mean /tmp.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vornell-fuzz-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real name only after the call.
        if (!mkdtemp(pattern.data()))
            std::abort();
        Path = pattern;
        fs::create_directories(Path + "/in");
        fs::create_directories(Path + "/out");
    }
    ~TScratch()
    {
        // The overload with an error code does not throw on a file it cannot remove; an exception
        // leaving a destructor would end the process.
        std::error_code ignored;
        fs::remove_all(Path, ignored);
    }
    std::string Path;
};

// Each run overwrites the file of the same name, so inputs do not pile up. The name matters to
// callers: the imports title a node after it.
std::string WriteInput(std::string_view bytes, const std::string& name)
{
    const std::string path = ScratchDir() + "/in/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // An input that cannot be written says nothing about the code under test, so this is no
    // TCheckFailure.
    if (!out)
        std::abort();
    return path;
}

std::string ReadOutput(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file is a failed property here, as the export just run should have made it.
    Require(static_cast<bool>(in), "no output file " + path);
    std::ostringstream bytes;
    // For an empty file this sets the fail bit of bytes, but str() still gives the empty string
    // wanted.
    bytes << in.rdbuf();
    return bytes.str();
}

// Opens or imports, keeping what was read before an error the user is shown.
void Load(TTree& tree, const std::string& path, TTreeNode* attach)
{
    // Only EVornellError is passed over. Any other exception leaves the check, and callers go on
    // to test whatever tree the failed read left behind.
    try {
        tree.LoadFromFile(path, attach);
    } catch (const EVornellError&) {
    }
}

// One node copied by value, so trees of different documents can be compared. A list of these in
// document order fixes the shape as well as the content: levels 0, 1, 2, 1 are a root with two
// children, the first of which has a child.
struct TNodeImage
{
    int Level = 0;
    std::string Title;
    TStringList Lines;
    bool operator==(const TNodeImage&) const = default;
};

// One line per node for the failure message, such as "1 [title] |first line |second line".
std::string Describe(const std::vector<TNodeImage>& image)
{
    std::string text;
    for (const TNodeImage& node : image) {
        text += std::to_string(node.Level) + " [" + node.Title + "]";
        for (const std::string& line : node.Lines)
            text += " |" + line;
        text += "\n";
    }
    return text;
}

// The subtree of root as it is, or as the writer puts it into a file (asWritten): a CR in a title
// as a blank, an end marker line with a blank after it, and without the trailing blank lines the
// reader drops.
std::vector<TNodeImage> Image(const TTree& tree, TTreeNode* root, bool asWritten)
{
    std::vector<TNodeImage> image;
    for (TTreeNode* n = root; n; n = n->GetNextWithin(root)) {
        TNodeImage node;
        // Counted from root, so a subtree taken from deep in one document compares equal to the
        // same nodes at the top of another.
        node.Level = n->Level() - root->Level();
        node.Title = n->Text();
        tree.GetArticleLines(n, node.Lines);
        if (asWritten) {
            for (char& c : node.Title)
                if (c == '\r')
                    c = ' ';
            for (std::string& line : node.Lines)
                if (line == kEndMarker)
                    line += ' ';
            // Only the end is trimmed: a blank line between two others stays, and an article of
            // nothing but blank lines becomes empty.
            while (!node.Lines.empty() && IsBlank(node.Lines.back()))
                node.Lines.pop_back();
        }
        image.push_back(std::move(node));
    }
    return image;
}

// Saves root's subtree and reads it back: the tree read must be the tree written. The top node is
// titled after the file, so its title is left out.
void RequireRoundTrip(TDoc& doc, TTreeNode* root, const std::string& what)
{
    // The save takes only root's subtree, so a node outside it would be lost without the
    // comparison below noticing. This also makes a file that failed to load still leave exactly
    // one top node.
    Require(doc.Nodes.TopCount() == 1, what + ": a node was left outside the document's root");
    const std::string saved = ScratchDir() + "/out/doc.qxt";
    doc.Tree.SaveToFile(saved, root);
    TDoc second;
    second.Tree.LoadFromFile(saved, nullptr);
    // Only the expected side gets the writer's changes. The tree read back is taken as it is, so a
    // marker line without its blank or a trailing blank line that was kept shows up as a
    // difference.
    std::vector<TNodeImage> expected = Image(doc.Tree, root, true);
    std::vector<TNodeImage> actual = Image(second.Tree, second.Nodes.GetFirstNode(), false);
    // Must come before the calls of front(), which are undefined on an empty vector.
    Require(!expected.empty() && !actual.empty(), what + ": nothing read back");
    expected.front().Title.clear();
    actual.front().Title.clear();
    Require(expected == actual,
        what + ": read back differently\nwritten:\n" + Describe(expected) + "read back:\n"
            + Describe(actual));
}

// Declared here because ImportedUtf8 needs it before its definition.
bool ReferenceValidUtf8(std::string_view bytes);

// The text an import into a UTF-8 document takes from a file: a UTF-8 byte order mark dropped,
// then valid UTF-8 as it is and anything else read as Windows-1252. UTF-16 is left to the codec's
// check.
std::string ImportedUtf8(std::string_view bytes)
{
    // For UTF-16 the expected text comes from ImportText itself, so callers then test only what
    // the import does after decoding.
    if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff")) {
        TTextEncoding encoding = TTextEncoding::Utf8;
        return ImportText(std::string(bytes), encoding);
    }
    if (bytes.starts_with("\xef\xbb\xbf"))
        bytes.remove_prefix(3);
    // The choice is made for the file as a whole: the bytes 41 C3 end in a cut sequence, so all of
    // it is read as Windows-1252 and C3 becomes U+00C3.
    return ReferenceValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

// The lines of a comma separated file's text: a line ends at CR, LF or CR LF, a byte 26 ends the
// file.
std::vector<std::string_view> RecordLines(std::string_view text)
{
    // The lines returned are views into the caller's text, which must outlive them unchanged.
    // Without a byte 26, find gives npos and the whole text is kept.
    text = text.substr(0, text.find('\x1a'));
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    // A line end at the very end opens no further line: "a\r\n" gives one line, while "a\r\n\r\nb"
    // gives "a", an empty line and "b".
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == text.npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
        // Only CR followed by LF is taken as a pair; LF followed by CR counts as two line ends.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

// Nothing of a UTF-8 document may be in another encoding after an import.
void RequireUtf8(const TDoc& doc, const std::string& what)
{
    for (const TTreeNode* n = doc.Nodes.GetFirstNode(); n; n = n->GetNext())
        Require(IsValidUtf8(n->Text()) && IsValidUtf8(doc.Tree.GetArticleText(n)),
            what + ": a node is not UTF-8");
}

std::string Unescape(std::string_view html, const std::string& what)
{
    std::string text;
    // Each entity is decoded once and its result is not looked at again, so "&amp;lt;" gives
    // "&lt;" and not "<".
    while (!html.empty()) {
        bool entity = false;
        for (const auto& [mark, c] : { std::pair<std::string_view, char> { "&amp;", '&' },
                 { "&lt;", '<' }, { "&gt;", '>' } }) {
            if (html.starts_with(mark)) {
                text += c;
                html.remove_prefix(mark.size());
                entity = true;
                break;
            }
        }
        if (entity)
            continue;
        // Reached only when no known entity starts here, so a bare mark is text that was not
        // escaped. An entity other than the three, such as "&quot;", fails as well.
        Require(html.front() != '&' && html.front() != '<' && html.front() != '>'
                && html.front() != '\r',
            what + ": unescaped markup in the HTML text");
        text += html.front();
        html.remove_prefix(1);
    }
    return text;
}

// TextToHtml read backwards: each "<br>" CR ends a part, whose leading space marks stand for
// spaces (one each) and tabs (five each), plus one for a part that was blank to its end.
void RequireHtmlOfText(std::string_view text, std::string_view html)
{
    // Text and HTML are consumed in step, one part a turn. A text with two CRs has three parts,
    // and an empty text still has one, so the HTML must have a line end even for that.
    for (;;) {
        const std::size_t cr = text.find('\r');
        const std::string_view part = text.substr(0, cr);
        const std::size_t br = html.find("<br>\r");
        Require(br != html.npos, "TextToHtml: a part without its line end");
        std::string_view piece = html.substr(0, br);
        // Five is the length of "<br>" and its CR.
        html.remove_prefix(br + 5);
        std::size_t marks = 0;
        while (piece.starts_with(kHtmlSpaceMark)) {
            ++marks;
            piece.remove_prefix(kHtmlSpaceMark.size());
        }
        std::size_t lead = 0;
        // A tab and a space before "a" need 5 + 1 = 6 marks. A part of one space needs 1 + 1 = 2,
        // since it is blank to its end, and an empty part needs 1.
        std::size_t expectedMarks = 0;
        while (lead < part.size() && (part[lead] == ' ' || part[lead] == '\t'))
            expectedMarks += part[lead++] == ' ' ? 1 : 5;
        if (lead == part.size())
            ++expectedMarks;
        Require(marks == expectedMarks, "TextToHtml: wrong number of space marks");
        Require(Unescape(piece, "TextToHtml") == part.substr(lead),
            "TextToHtml: the text of a part changed");
        // The last part has no CR after it. Going on would make cr + 1 wrap to 0 and read the same
        // part again.
        if (cr == text.npos)
            break;
        text.remove_prefix(cr + 1);
    }
    Require(html.empty(), "TextToHtml: more parts than the text has");
}

// A piece that ends in CR itself, such as "<DL>\r", comes out with CR CR LF. The page is compared
// byte for byte, so the doubled CR has to stay.
void AppendCrLf(std::string& out, std::string_view piece)
{
    out += piece;
    out += "\r\n";
}

// Builds the expected page part for a node and, by recursion, for its children, whose list lies
// inside the parent's "<DD>". A node without children gets no list at all, not an empty one.
void AppendNodeHtml(std::string& out, const TTree& tree, TTreeNode* node)
{
    std::string head = "<DT><h3>";
    AppendHtmlEscaped(head, node->Text());
    head += "</h3></DT>\r  <DD>";
    AppendCrLf(out, head);
    TStringList lines;
    tree.GetArticleLines(node, lines);
    // Taken as given here; what TextToHtml does to a text is tested by RequireHtmlOfText.
    AppendCrLf(out, TextToHtml(JoinLines(lines)));
    AppendCrLf(out, "");
    if (node->HasChildren()) {
        AppendCrLf(out, "<DL>\r");
        for (std::size_t i = 0; i < node->Count(); ++i)
            AppendNodeHtml(out, tree, node->Child(i));
        AppendCrLf(out, "</DL>\r");
    }
    AppendCrLf(out, "  </DD>\r");
}

// Strict UTF-8 by the table of well-formed byte sequences, one byte at a time.
bool ReferenceValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    // Plain char may be signed, and bytes from 80 up would then compare as negative numbers.
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < bytes.size()) {
        const unsigned char b = at(i);
        std::size_t length;
        // These bounds are for the second byte only; later bytes may be anything from 80 to BF.
        // The lead bytes below narrow them where the full range would allow a code that is not
        // well formed.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b <= 0x7F) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b == 0xE0) {
            // E0 80 to E0 9F would be a longer form of a code that fits in two bytes.
            length = 3, low = 0xA0;
        } else if (b == 0xED) {
            // ED A0 and above would encode the surrogates U+D800 to U+DFFF.
            length = 3, high = 0x9F;
        } else if (b >= 0xE1 && b <= 0xEF) {
            length = 3;
        } else if (b == 0xF0) {
            // F0 80 to F0 8F would be a longer form of a code that fits in three bytes.
            length = 4, low = 0x90;
        } else if (b == 0xF4) {
            // F4 90 and above would lie beyond U+10FFFF, the last code point.
            length = 4, high = 0x8F;
        } else if (b >= 0xF1 && b <= 0xF3) {
            length = 4;
        } else {
            // Bytes 80 to C1 and F5 to FF cannot start a sequence.
            return false;
        }
        // Must precede the reads of the following bytes, which would otherwise run past the end on
        // a cut sequence.
        if (bytes.size() - i < length)
            return false;
        if (at(i + 1) < low || at(i + 1) > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if (at(i + k) < 0x80 || at(i + k) > 0xBF)
                return false;
        i += length;
    }
    return true;
}

// Stands in for the real host, so following a link starts nothing. Messages and launches share one
// counter because CheckLinks asks only that exactly one thing happens.
class TRecordingHost : public IHyperlinkHost
{
public:
    void ShowHyperlinkMessage(const std::string&) override { ++Calls; }
    void LaunchFile(const std::string& fileName) override
    {
        Require(!fileName.empty() && fileName.front() == '/', "a link launched a relative name");
        ++Calls;
    }
    int Calls = 0;
};

} // namespace

std::string ScratchDir()
{
    // Made at the first call and removed when the process exits normally. abort() runs no
    // destructors, so after a finding the directory stays, with the input and output files in it.
    static const TScratch scratch;
    return scratch.Path;
}

void CheckTreeFile(std::string_view bytes)
{
    const std::string path = WriteInput(bytes, "doc.qxt");
    {
        TDoc doc;
        Load(doc.Tree, path, nullptr);
        RequireRoundTrip(doc, doc.Nodes.GetFirstNode(), "opened");
    }
    {
        // Read in short pieces, the file gives the same tree as read at once.
        TDoc whole;
        Load(whole.Tree, path, nullptr);
        TDoc pieces;
        // The first byte picks a piece of 1 to 13 bytes: 12 gives 13, 65 gives 1, as does an empty
        // input. The same input thus repeats the same run.
        const std::size_t piece
            = 1 + (bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 13);
        // A read may return fewer bytes than asked for, and only 0 means the end of the file.
        // Small pieces make line ends and multibyte characters fall across two reads.
        pieces.Tree.FileCalls.Read = [piece](int fd, void* buffer, std::size_t count) {
            return ::read(fd, buffer, std::min(count, piece));
        };
        Load(pieces.Tree, path, nullptr);
        Require(Image(whole.Tree, whole.Nodes.GetFirstNode(), false)
                    == Image(pieces.Tree, pieces.Nodes.GetFirstNode(), false)
                && whole.Tree.Encoding == pieces.Tree.Encoding,
            "read in pieces, the file gives another tree");
    }
    {
        // Imported two levels down, records with small levels may climb to the attach node's
        // ancestors, never out of the document.
        TDoc doc;
        TTreeNode* root = doc.Nodes.AddChild(nullptr, "root");
        TTreeNode* attach = doc.Nodes.AddChild(doc.Nodes.AddChild(root, "a"), "b");
        Load(doc.Tree, path, attach);
        RequireUtf8(doc, "imported");
        // The count of top nodes checked in here is what catches a record that climbed past root.
        RequireRoundTrip(doc, root, "imported");
    }
}

void CheckCommaSeparatedImport(std::string_view bytes)
{
    const std::string path = WriteInput(bytes, "data.csv");
    TDoc doc;
    TTreeNode* root = doc.Nodes.AddChild(nullptr, "root");
    // Not called through Load, so an error the import reports leaves the check instead of being
    // passed over.
    doc.Tree.ImportCommaSeparated(path, root);
    Require(root->Count() == 1, "the import added no top node");
    const TTreeNode* top = root->Child(0);
    Require(top->Text() == "data", "the top node is not titled after the file");
    std::string text = ImportedUtf8(bytes);
    // Done before the split, as the lines are views into text.
    std::replace(text.begin(), text.end(), '\0', ' ');
    const std::vector<std::string_view> lines = RecordLines(text);
    // Must hold before the loop asks for Child(i) by line number.
    Require(top->Count() == lines.size(), "not one node per line");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t comma = lines[i].find(',');
        // A line without a comma has an empty title, not the whole line: "a,b" gives "a", "ab"
        // gives "".
        Require(top->Child(i)->Text() == (comma == lines[i].npos ? "" : lines[i].substr(0, comma)),
            "a node's title is not the text before the first comma");
    }
    RequireUtf8(doc, "comma separated import");
    RequireRoundTrip(doc, root, "comma separated import");
}

void CheckTextImport(std::string_view bytes)
{
    const std::string path = WriteInput(bytes, "notes.txt");
    TDoc doc;
    TTreeNode* root = doc.Nodes.AddChild(nullptr, "root");
    TTreeNode* node = doc.Tree.ImportTextFileAsNode(path, root);
    Require(node && node->Parent() == root && node->Text() == "notes",
        "the text file did not become a child titled after the file");
    std::string expected = JoinLines(SplitTextLines(ImportedUtf8(bytes), false));
    // Unlike in the comma separated import, a byte 26 ends nothing here: the text after it is
    // kept.
    for (char& c : expected)
        if (c == '\x1a' || c == '\0')
            c = ' ';
    // Tested after the replacement, so NULs count as the spaces they became.
    if (IsBlank(expected))
        expected.clear();
    Require(doc.Tree.GetArticleText(node) == expected, "the article is not the file's text");
    RequireUtf8(doc, "text import");
    RequireRoundTrip(doc, root, "text import");
}

void CheckHtml(std::string_view bytes)
{
    // The same bytes serve twice: as plain text here, and as a tree file for the exports below.
    RequireHtmlOfText(bytes, TextToHtml(bytes));

    const std::string path = WriteInput(bytes, "doc.qxt");
    TDoc doc;
    Load(doc.Tree, path, nullptr);
    TTreeNode* root = doc.Nodes.GetFirstNode();
    const std::string html = ScratchDir() + "/out/doc.html";
    doc.Tree.ExportSubtree(html, root, TExportKind::HtmlPage);
    // Head and tail come from the code's own definitions, so the comparison proves their place in
    // the page, not their content.
    std::string expected = HtmlPageHead(root->Text(), doc.Tree.Encoding);
    expected += "\r\n";
    AppendCrLf(expected, "<DL>\r");
    AppendNodeHtml(expected, doc.Tree, root);
    AppendCrLf(expected, "</DL>\r");
    AppendCrLf(expected, kHtmlPageTail);
    Require(ReadOutput(html) == expected, "the HTML page differs from its template");

    const std::string text = ScratchDir() + "/out/doc.text";
    doc.Tree.ExportSubtree(text, root, TExportKind::TextLayout);
    expected.clear();
    for (TTreeNode* n = root; n; n = n->GetNextWithin(root)) {
        TStringList lines;
        doc.Tree.GetArticleLines(n, lines);
        expected += "\r\n" + n->Text() + "\r\n\r\n";
        // An article without lines adds no line end of its own: a node titled "T" is then CR LF,
        // "T" and three more CR LF.
        if (!lines.empty())
            expected += JoinLines(lines) + "\r\n";
        expected += "\r\n";
    }
    Require(ReadOutput(text) == expected, "the text export differs from its layout");
}

void CheckByteCodec(std::string_view bytes)
{
    const bool valid = IsValidUtf8(bytes);
    Require(valid == ReferenceValidUtf8(bytes), "IsValidUtf8 disagrees with the reference");
    // Plain ASCII is valid UTF-8, so it must be detected as such too.
    Require((DetectEncoding(bytes) == TTextEncoding::Utf8) == valid, "DetectEncoding");

    const std::string utf8 = Windows1252ToUtf8(bytes);
    Require(IsValidUtf8(utf8), "Windows1252ToUtf8 gave invalid UTF-8");
    // This holds for every byte value, so even 81, 8D, 8F, 90 and 9D, which Windows-1252 leaves
    // undefined, need a code that maps back to them.
    const std::optional<std::string> back = Utf8ToWindows1252(utf8);
    Require(back && *back == bytes, "Windows-1252 to UTF-8 and back is not lossless");

    const std::string lossyUtf8 = Utf8ToEncodingLossy(bytes, TTextEncoding::Utf8);
    Require(IsValidUtf8(lossyUtf8), "the lossy conversion gave invalid UTF-8");
    Require(valid == (lossyUtf8 == bytes), "the lossy conversion changed valid UTF-8");
    const std::string lossy1252 = Utf8ToEncodingLossy(bytes, TTextEncoding::Windows1252);
    Require(lossy1252.size() <= bytes.size(), "the lossy conversion grew");
    if (valid) {
        // No value means that the code page lacks a character, and then there is no exact result
        // to compare with.
        if (const std::optional<std::string> single = Utf8ToWindows1252(bytes)) {
            Require(Windows1252ToUtf8(*single) == bytes, "UTF-8 to Windows-1252 is not lossless");
            Require(*single == lossy1252, "the lossy conversion differs where none is lost");
        }
    } else {
        Require(!Utf8ToWindows1252(bytes), "invalid UTF-8 converted to Windows-1252");
    }

    // Imported text: UTF-8 in a UTF-8 document, and in a Windows-1252 one the same text, or in
    // UTF-8 as a whole where the code page lacks one of its characters.
    TTextEncoding encoding = TTextEncoding::Utf8;
    const std::string imported = ImportText(std::string(bytes), encoding);
    Require(encoding == TTextEncoding::Utf8 && IsValidUtf8(imported),
        "the import into UTF-8 gave invalid UTF-8");
    Require(!valid || bytes.starts_with("\xef\xbb\xbf") || bytes.starts_with("\xff\xfe")
            || bytes.starts_with("\xfe\xff") || imported == bytes,
        "the import changed UTF-8 bytes");
    encoding = TTextEncoding::Windows1252;
    const std::string single = ImportText(std::string(bytes), encoding);
    // ImportText may change encoding, and the value it leaves decides what is expected. A move to
    // UTF-8 for a text the code page can hold fails here.
    Require(encoding == TTextEncoding::Utf8 ? single == imported && !Utf8ToWindows1252(imported)
                                            : Windows1252ToUtf8(single) == imported,
        "the import into Windows-1252 gave other text");
    Require(WholeLines(bytes).size() <= bytes.size(), "WholeLines grew");
}

void CheckLinks(std::string_view bytes)
{
    const std::size_t nul = bytes.find('\0');
    // Without a NUL the whole input is the file and rest is empty.
    const std::string_view file = bytes.substr(0, nul);
    const std::string_view rest = nul == bytes.npos ? std::string_view() : bytes.substr(nul + 1);

    // The caret also takes the place after the last character and one beyond it, so a position
    // outside the text is tried too.
    for (std::size_t caret = 0; caret <= rest.size() + 1; ++caret) {
        const std::string_view link = HyperlinkAt(rest, caret);
        Require(rest.empty() == link.empty(), "HyperlinkAt: empty result for a text");
        if (!link.empty()) {
            Require(link.data() >= rest.data()
                    && link.data() + link.size() <= rest.data() + rest.size(),
                "HyperlinkAt: result outside the text");
            Require(link.size() <= 256, "HyperlinkAt: result longer than the scan reaches");
        }
    }
    // Each byte becomes one UTF-16 unit without decoding, so the lengths can be compared directly.
    const std::u16string wide(rest.begin(), rest.end());
    for (std::size_t caret = 0; caret <= wide.size() + 1; ++caret)
        Require(
            HyperlinkAt(std::u16string_view(wide), caret).size() == HyperlinkAt(rest, caret).size(),
            "HyperlinkAt: UTF-16 and bytes disagree");

    TDoc doc;
    Load(doc.Tree, WriteInput(file, "doc.qxt"), nullptr);
    // A result is looked up by its address alone and never dereferenced, so even a pointer to no
    // live node is reported cleanly.
    std::unordered_set<const TTreeNode*> nodes;
    for (TTreeNode* n = doc.Nodes.GetFirstNode(); n; n = n->GetNext())
        nodes.insert(n);
    for (TTreeNode* start : { static_cast<TTreeNode*>(nullptr), doc.Nodes.GetFirstNode() }) {
        const TTreeNode* found = doc.Tree.FindNodeByPath(start, rest);
        Require(!found || nodes.count(found), "FindNodeByPath: a node outside the document");
    }
    // A node whose path is unambiguous is found by its path.
    for (TTreeNode* n = doc.Nodes.GetFirstNode(); n; n = n->GetNext()) {
        // Plain means that each title up to the top is not empty, has no blanks around it and no
        // "/", and that no earlier sibling has the same title ignoring ASCII case. Of the siblings
        // "A" and "a" the first must be found by its path; the second is skipped.
        bool plain = true;
        for (const TTreeNode* step = n; step && plain; step = step->Parent()) {
            const std::string& title = step->Text();
            plain = !title.empty() && Trim(title) == title && title.find('/') == title.npos;
            const std::string lowered = LowerAscii(title);
            if (step->Parent())
                for (std::size_t i = 0; i < step->Index() && plain; ++i)
                    plain = LowerAscii(step->Parent()->Child(i)->Text()) != lowered;
        }
        if (plain)
            Require(doc.Tree.FindNodeByPath(nullptr, doc.Tree.GetNodePath(n)) == n,
                "FindNodeByPath does not find a node by its own path");
    }
    TRecordingHost host;
    // Loading may have selected a node, and a selection is how a jump is recognised below.
    doc.View.SelectedNode = nullptr;
    doc.Tree.FollowHyperlink(rest.substr(0, 4096), host);
    // A jump together with a message counts 2 and fails, just as a link that does nothing counts
    // 0.
    Require(host.Calls + (doc.View.SelectedNode ? 1 : 0) == 1,
        "following a link did not end in exactly one message, launch or jump");
}

} // namespace vornell::fuzz
