// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/file_io.h"
#include "tree/text_files.h"
#include "tree/tree.h"
#include "util/errors.h"
#include "util/file_names.h"
#include "util/html.h"

#include <algorithm>

namespace vornell {

namespace {

// Carries text and subtrees between the tree and outside files. An import first brings the file's
// bytes into the document's encoding, which can convert the document itself, and only then opens
// an undo step and adds nodes. An export walks a subtree parent before children and streams it to
// a TSafeFileWriter, which is committed last. The remaining functions build a page for a single
// article and count a subtree for its statistics text.
constexpr std::string_view kLineEnd = "\r\n";
// The HTML page goes to the writer in pieces of about this size, which it takes as they are.
constexpr std::size_t kHtmlPieceSize = 1 << 20;

} // namespace

std::string TTree::ImportedText(std::string fileBytes)
{
    // ImportText may change this copy. If it does, the whole document is converted to follow the
    // text, so callers take titles that depend on Encoding only afterwards.
    TTextEncoding encoding = Encoding;
    std::string text = ImportText(std::move(fileBytes), encoding);
    if (encoding != Encoding)
        ConvertToUtf8();
    return text;
}

std::string TTree::ReadTextFile(const std::string& fileName)
{
    return TextImportLines(ImportedText(ReadFileBytes(fileName, FileCalls)));
}

void TTree::ImportCommaSeparated(const std::string& fileName, TTreeNode* parent)
{
    if (IsBlank(fileName))
        return;
    int readError = 0;
    std::string bytes = ReadFileBytesUntilError(fileName, FileCalls, readError);
    // A line cut off by the read error is dropped, so it cannot become a node with half its
    // fields.
    if (readError != 0)
        bytes.resize(WholeLines(bytes).size());
    // The file is read first, so that its title is written in the encoding the text moved the
    // document to.
    std::string text = ImportedText(std::move(bytes));
    // The text ends at the first byte 26: "a,b", byte 26, "c" becomes "a,b". Without one, find
    // gives npos and min keeps the full size.
    text.resize(std::min(text.find('\x1a'), text.size()));
    std::replace(text.begin(), text.end(), '\0', ' ');
    TUndoStep step(UndoHistory, "Import comma separated file");
    TTreeNode* top = Nodes.AddChild(parent, TitleFromFileName(fileName, Encoding));
    UndoHistory.NoteInserted(top);
    {
        TNodesUpdate update(Nodes);
        // The fields are views into text, which must stay unchanged until SetArticle has taken
        // them.
        std::vector<std::string_view> fields;
        ForEachTextLine(text, false, [&](std::string_view line) {
            const std::size_t comma = line.find(',');
            // "a, b,c" gives the title "a" and the article lines "b" and "c". A line without a
            // comma, such as "a", gets an empty title and "a" as its only article line.
            TTreeNode* node
                = Nodes.AddChild(top, std::string(comma == line.npos ? "" : line.substr(0, comma)));
            std::string_view rest = comma == line.npos ? line : line.substr(comma + 1);
            fields.clear();
            for (;;) {
                const std::size_t next = rest.find(',');
                fields.push_back(Trim(rest.substr(0, next)));
                if (next == rest.npos)
                    break;
                rest.remove_prefix(next + 1);
            }
            SetArticle(node, fields);
        });
    }
    ViewState.Expand(top, false);
    // Thrown last, when the rows that could be read are already in the tree.
    if (readError != 0)
        ThrowIoError(readError);
}

TTreeNode* TTree::ImportTextFileAsNode(const std::string& fileName, TTreeNode* parent)
{
    // Read before the title is made, since reading can change Encoding; an exception here also
    // leaves before the undo step is opened.
    std::string text = ReadTextFile(fileName);
    TUndoStep step(UndoHistory, "Import text file");
    TTreeNode* node = AddChildNode(parent, TitleFromFileName(fileName, Encoding), TTitleEdit::None);
    PutArticleText(node, text);
    return node;
}

void TTree::ExportSubtree(const std::string& fileName, TTreeNode* node, TExportKind kind) const
{
    if (IsBlank(fileName) || !node)
        return;
    TSafeFileWriter writer(fileName, FileCalls);
    if (kind == TExportKind::TextLayout) {
        TSubtreeWalk walk(node, node);
        for (const TTreeNode* n = node; n; n = walk.Next(n))
            ExportNodeText(writer, n);
    } else if (kind == TExportKind::HtmlPage) {
        writer.Write(HtmlPageHead(node->Text(), Encoding));
        writer.Write(kLineEnd);
        writer.Write("<DL>\r\r\n");
        ExportNodeHtml(writer, node);
        writer.Write("</DL>\r\r\n");
        writer.Write(kHtmlPageTail);
        writer.Write(kLineEnd);
    }
    // An exception while writing skips this call.
    writer.Commit();
}

void TTree::ExportNodeText(TSafeFileWriter& writer, const TTreeNode* node) const
{
    writer.Write(kLineEnd);
    writer.Write(node->Text());
    writer.Write(kLineEnd);
    writer.Write(kLineEnd);
    bool any = false;
    ForEachTextLine(GetArticleText(node), true, [&](std::string_view line) {
        writer.Write(line);
        writer.Write(kLineEnd);
        any = true;
    });
    // Two empty lines end the node's text either way: after the last article line, or straight
    // after the title when there are no lines.
    if (any)
        writer.Write(kLineEnd);
    writer.Write(kLineEnd);
}

// Walks without recursion, so a deep tree costs no stack. Going down opens a DL, and climbing back
// closes it together with the parent's DD.
void TTree::ExportNodeHtml(TSafeFileWriter& writer, const TTreeNode* node) const
{
    std::string out;
    out.reserve(kHtmlPieceSize + (64 << 10));
    for (const TTreeNode* n = node; n;) {
        out.append("<DT><h3>");
        AppendHtmlEscaped(out, n->Text());
        out.append("</h3></DT>\r  <DD>\r\n");
        // The article as TextToHtml gives it for its lines joined with CR LF: every part after
        // the first starts with the LF of a line break, so only the first line gets a lead.
        const bool anyLine = AppendHtmlLines(out, GetArticleText(n));
        out.append(anyLine ? std::string_view("\n<br>\r\r\n") : " &nbsp <br>\r\r\n");
        out.append(kLineEnd);
        // Checked once per node, so a piece can exceed the limit by a whole article.
        if (out.size() >= kHtmlPieceSize) {
            writer.Write(out);
            out.clear();
        }
        if (n->HasChildren()) {
            out.append("<DL>\r\r\n");
            n = n->getFirstChild();
            continue;
        }
        // Close this item and those of the ancestors whose last child it ends.
        out.append("  </DD>\r\r\n");
        for (;;) {
            // Tested before looking for a sibling, so the walk never leaves the exported subtree.
            // For A with children B and C, C has no next sibling: the climb to A closes the DL and
            // A's DD, then stops here.
            if (n == node) {
                n = nullptr;
                break;
            }
            if (const TTreeNode* next = n->GetNextSibling()) {
                n = next;
                break;
            }
            n = n->Parent();
            out.append("</DL>\r\r\n");
            out.append("  </DD>\r\r\n");
        }
    }
    writer.Write(out);
}

std::string ArticleHtmlPage(std::string_view title, std::string_view text, TTextEncoding encoding)
{
    return HtmlPageHead(title, encoding) + '\r' + TextToHtml(text) + '\r'
        + std::string(kHtmlPageTail);
}

void TTree::CountSubtree(const TTreeNode* node, std::int64_t& nodes, std::int64_t& characters) const
{
    nodes = 0;
    characters = 0;
    TSubtreeWalk walk(node, node);
    for (const TTreeNode* n = node; n; n = walk.Next(n)) {
        ++nodes;
        // The title counts by its bytes, so an "é" in UTF-8 adds 2.
        characters += static_cast<std::int64_t>(GetArticleLength(n) + n->Text().size());
    }
}

std::string SubtreeStatisticsText(
    std::string_view title, std::int64_t nodes, std::int64_t characters)
{
    // The three lines are separated by a lone CR, and the title goes in unescaped, even if it
    // holds quotes.
    std::string text = "Tree \"";
    text += title;
    text += "\" :\r  Amount of nodes = ";
    text += std::to_string(nodes);
    text += "\r  Amount of characters = ";
    text += std::to_string(characters);
    return text;
}

} // namespace vornell
