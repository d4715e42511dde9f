#include "tree/errors.h"
#include "tree/file_io.h"
#include "tree/tree.h"
#include "tree/tree_reader.h"
#include "util/file_names.h"

#include <algorithm>
#include <cstdint>

namespace vornell {

namespace {

constexpr std::string_view kHeader = "<qx-Vornell version 0.9>";
constexpr std::string_view kNodeMarker = "<node>";
constexpr std::string_view kEndMarker = "<end node> 5P9i0s8y19Z";
constexpr std::string_view kLineEnd = "\r\n";

// Reads lines up to and including the next "<node>" line; false when the file ended first.
bool ScanToRecord(TTreeReader& reader)
{
    while (!reader.Eof()) {
        reader.ReleaseLines();
        if (reader.ReadLine() == kNodeMarker)
            return true;
    }
    return false;
}

// Ends the container's update also when reading fails half-way.
class TUpdateScope
{
public:
    explicit TUpdateScope(TTreeNodes& nodes)
        : Nodes(nodes)
    {
        Nodes.BeginUpdate();
    }
    ~TUpdateScope() { Nodes.EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TTreeNodes& Nodes;
};

// The next node in document order after node's subtree, inside root's subtree.
const TTreeNode* NextAfterSubtree(const TTreeNode* node, const TTreeNode* root)
{
    for (const TTreeNode* n = node; n && n != root; n = n->Parent()) {
        if (const TTreeNode* next = n->GetNextSibling())
            return next;
    }
    return nullptr;
}

} // namespace

void TTree::ReadNodeRecord(TTreeReader& reader, TTreeNodeRecord& record) const
{
    // A record cut off by the end of the file keeps empty fields for what it did not reach.
    record.Title.clear();
    record.Level = 0;
    record.Lines.clear();
    reader.ReleaseLines();
    if (reader.Eof())
        return;
    record.Title.assign(reader.ReadLine());
    if (reader.Eof())
        return;
    reader.ReadInteger(record.Level);
    if (reader.Eof())
        return;
    for (;;) {
        const std::string_view line = reader.ReadLine();
        if (reader.Eof() || line == kEndMarker)
            break;
        record.Lines.push_back(line);
    }
    while (!record.Lines.empty() && IsBlank(record.Lines.back()))
        record.Lines.pop_back();
}

void TTree::LoadFromFile(const std::string& fileName, TTreeNode* attach)
{
    if (IsBlank(fileName))
        return;
    TTreeNode* top = Nodes.AddChild(attach, TitleFromFileName(fileName, Encoding));
    const std::int64_t baseLevel = top->Level();
    TTreeReader reader(fileName, FileCalls);
    // Opening takes the encoding of all the file's bytes, also when reading failed half-way.
    const auto takeEncoding = [&](TTextEncoding encoding) {
        if (attach || encoding == Encoding)
            return;
        Encoding = encoding;
        Nodes.SetText(top, TitleFromFileName(fileName, Encoding));
    };
    try {
        TUpdateScope update(Nodes);
        TTreeNodeRecord record;
        ScanToRecord(reader);
        ReadNodeRecord(reader, record);
        SetArticle(top, record.Lines);
        TTreeNode* last = top;
        while (!reader.Eof()) {
            if (!ScanToRecord(reader))
                break;
            ReadNodeRecord(reader, record);
            const std::int64_t level = baseLevel + record.Level;
            TTreeNode* parent = last;
            while (parent && parent->Level() >= level)
                parent = parent->Parent();
            // A record that would climb above the top level stays inside the new subtree, so
            // that the next save keeps it.
            last = Nodes.AddChild(parent ? parent : top, record.Title);
            SetArticle(last, record.Lines);
        }
    } catch (const EVornellError&) {
        try {
            takeEncoding(reader.Finish());
        } catch (const EVornellError&) {
            // The error that stopped the reading is the one to report.
        }
        throw;
    }
    takeEncoding(reader.Finish());
    ViewState.Expand(top, false);
    ViewState.Select(top);
}

void TTree::WriteNodeRecord(
    TByteSink& sink, const TTreeNode* node, int level, std::string_view article) const
{
    sink.Write(kNodeMarker);
    sink.Write(kLineEnd);
    // A CR would end the title's line; a blank reads back in its place.
    if (node->Text().find('\r') == std::string::npos) {
        sink.Write(node->Text());
    } else {
        std::string title = node->Text();
        std::replace(title.begin(), title.end(), '\r', ' ');
        sink.Write(title);
    }
    sink.Write(kLineEnd);
    sink.Write(std::to_string(level));
    sink.Write(kLineEnd);
    // The lines GetArticleLines gives, without a copy of each.
    bool any = false;
    ForEachTextLine(article, true, [&](std::string_view line) {
        sink.Write(line);
        // The reader would end the record at this line; with a blank after it, it does not.
        if (line == kEndMarker)
            sink.Write(" ");
        sink.Write(kLineEnd);
        any = true;
    });
    if (any)
        sink.Write(kLineEnd);
    sink.Write(kEndMarker);
    sink.Write(kLineEnd);
}

void TTree::WriteTreeFile(
    TByteSink& sink, const TTreeNode* node, const TPendingArticle& pending) const
{
    WriteTreeFilePart(sink, node, node, pending, SIZE_MAX);
}

const TTreeNode* TTree::WriteTreeFilePart(TByteSink& sink, const TTreeNode* top,
    const TTreeNode* from, const TPendingArticle& pending, std::size_t budget) const
{
    if (from == top) {
        sink.Write(kHeader);
        sink.Write(kLineEnd);
    }
    const int baseLevel = top->Level();
    // The top-level nodes after the root are part of the document too (a drag or a move can
    // make them): written from the root, they follow it one level down, so that they read back
    // as the root's last children with their subtrees, where the next save would drop them.
    const TTreeNode* last = top == Nodes.GetFirstNode() ? nullptr : top;
    const TTreeNode* topLevel = from;
    while (topLevel->Parent())
        topLevel = topLevel->Parent();
    int shift = !last && topLevel != top ? 1 : 0;
    std::size_t written = 0;
    const TTreeNode* n = from;
    while (n && written < budget) {
        if (!n->Parent() && n != top)
            shift = 1;
        const int level = n->Level() - baseLevel + shift;
        std::string_view article;
        if (n == pending.Node)
            article = IsBlank(pending.Text) ? std::string_view() : pending.Text;
        else if (n->Data())
            article = n->Data()->Stream;
        WriteNodeRecord(sink, n, level, article);
        written += n->Text().size() + article.size() + 64;
        n = n->HasChildren() ? n->getFirstChild() : NextAfterSubtree(n, last);
    }
    return n;
}

void TTree::SaveToFile(const std::string& fileName, TTreeNode* node) const
{
    if (IsBlank(fileName) || !node)
        return;
    TSafeFileWriter writer(fileName, FileCalls);
    WriteTreeFile(writer, node);
    writer.Commit();
}

} // namespace vornell
