#include "tree/errors.h"
#include "tree/file_io.h"
#include "tree/tree.h"
#include "tree/tree_reader.h"
#include "util/file_names.h"

#include <algorithm>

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

void TTree::WriteNodeRecord(TSafeFileWriter& writer, const TTreeNode* node, int level) const
{
    writer.Write(kNodeMarker);
    writer.Write(kLineEnd);
    // A CR would end the title's line; a blank reads back in its place.
    if (node->Text().find('\r') == std::string::npos) {
        writer.Write(node->Text());
    } else {
        std::string title = node->Text();
        std::replace(title.begin(), title.end(), '\r', ' ');
        writer.Write(title);
    }
    writer.Write(kLineEnd);
    writer.Write(std::to_string(level));
    writer.Write(kLineEnd);
    if (node->Data()) {
        // The lines GetArticleLines gives, without a copy of each.
        bool any = false;
        ForEachTextLine(node->Data()->Stream, true, [&](std::string_view line) {
            writer.Write(line);
            // The reader would end the record at this line; with a blank after it, it does not.
            if (line == kEndMarker)
                writer.Write(" ");
            writer.Write(kLineEnd);
            any = true;
        });
        if (any)
            writer.Write(kLineEnd);
    }
    writer.Write(kEndMarker);
    writer.Write(kLineEnd);
}

void TTree::SaveToFile(const std::string& fileName, TTreeNode* node) const
{
    if (IsBlank(fileName) || !node)
        return;
    TSafeFileWriter writer(fileName, FileCalls);
    writer.Write(kHeader);
    writer.Write(kLineEnd);
    const int baseLevel = node->Level();
    // The top-level nodes after the root are part of the document too (a drag or a move can
    // make them): written from the root, they follow it one level down, so that they read back
    // as the root's last children with their subtrees, where the next save would drop them.
    const TTreeNode* last = node == Nodes.GetFirstNode() ? nullptr : node;
    int shift = 0;
    for (const TTreeNode* n = node; n;) {
        if (!n->Parent() && n != node)
            shift = 1;
        WriteNodeRecord(writer, n, n->Level() - baseLevel + shift);
        n = n->HasChildren() ? n->getFirstChild() : NextAfterSubtree(n, last);
    }
    writer.Commit();
}

} // namespace vornell
