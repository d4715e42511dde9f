#include "tree/errors.h"
#include "tree/file_io.h"
#include "tree/tree.h"
#include "tree/tree_reader.h"
#include "util/file_names.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace vornell {

namespace {

constexpr std::string_view kHeader = "<qx-Vornell version 0.9>";
constexpr std::string_view kNodeMarker = "<node>";
constexpr std::string_view kEndMarker = "<end node> 5P9i0s8y19Z";
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kDeepestWrittenLevel = 100;

// Reads lines up to and including the next "<node>" line; false when the file ended first.
bool ScanToRecord(TTreeReader& reader)
{
    while (!reader.Eof()) {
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

TTreeReader::TTreeReader(std::string_view bytes)
{
    const void* stop = std::memchr(bytes.data(), 26, bytes.size());
    Text = stop
        ? bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(stop) - bytes.data()))
        : bytes;
}

std::string_view TTreeReader::ReadLine()
{
    const std::size_t start = Pos;
    const void* cr = std::memchr(Text.data() + Pos, '\r', Text.size() - Pos);
    if (!cr) {
        Pos = Text.size();
        return Text.substr(start);
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(cr) - Text.data());
    Pos = end + 1;
    if (Pos < Text.size() && Text[Pos] == '\n')
        ++Pos;
    return Text.substr(start, end - start);
}

bool TTreeReader::ReadInteger(std::int32_t& value)
{
    value = 0;
    while (Pos < Text.size() && static_cast<unsigned char>(Text[Pos]) <= 32)
        ++Pos;
    if (Pos >= Text.size())
        return false;
    const std::size_t start = Pos;
    while (Pos < Text.size() && Pos - start < 32 && static_cast<unsigned char>(Text[Pos]) > 32)
        ++Pos;
    std::string_view token = Text.substr(start, Pos - start);
    SkipLine();
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        token.remove_prefix(1);
    }
    // Digits only: from_chars alone would accept a partial number.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), magnitude);
    if (token.empty() || error != std::errc() || end != token.data() + token.size()
        || magnitude > std::uint64_t(INT32_MAX) + (negative ? 1 : 0))
        throw EVornellError("Invalid numeric input");
    const auto signedMagnitude = static_cast<std::int64_t>(magnitude);
    value = static_cast<std::int32_t>(negative ? -signedMagnitude : signedMagnitude);
    return true;
}

void TTree::ReadNodeRecord(TTreeReader& reader, TTreeNodeRecord& record) const
{
    // A record cut off by the end of the file keeps empty fields for what it did not reach.
    record.Title.clear();
    record.Level = 0;
    record.Lines.clear();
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
    const TMappedFile file(fileName);
    if (!attach) {
        const TTextEncoding encoding = DetectEncoding(file.Bytes());
        if (encoding != Encoding) {
            Encoding = encoding;
            Nodes.SetText(top, TitleFromFileName(fileName, Encoding));
        }
    }
    {
        TUpdateScope update(Nodes);
        TTreeReader reader(file.Bytes());
        TTreeNodeRecord record;
        ScanToRecord(reader);
        ReadNodeRecord(reader, record);
        SetArticle(top, std::span<const std::string_view>(record.Lines));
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
            SetArticle(last, std::span<const std::string_view>(record.Lines));
        }
    }
    ViewState.Expand(top, false);
    ViewState.Select(top);
}

void TTree::WriteNodeRecord(
    TByteSink& sink, const TTreeNode* node, int level, std::string_view article) const
{
    sink.Write(kNodeMarker);
    sink.Write(kLineEnd);
    sink.Write(node->Text());
    sink.Write(kLineEnd);
    sink.Write(std::to_string(level));
    sink.Write(kLineEnd);
    // The article's lines, split as GetArticleLines splits them, without a copy of each.
    const std::string_view text = article.substr(0, article.find('\0'));
    std::size_t pos = 0;
    bool any = false;
    while (pos < text.size()) {
        const std::size_t end = FindLineBreak(text, pos);
        sink.Write(text.substr(pos, end - pos));
        sink.Write(kLineEnd);
        any = true;
        pos = end + 1;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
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
    std::size_t written = 0;
    const TTreeNode* n = from;
    while (n && written < budget) {
        const int level = n->Level() - baseLevel;
        std::string_view article;
        if (n == pending.Node)
            article = IsBlank(pending.Text) ? std::string_view() : pending.Text;
        else if (n->Data())
            article = n->Data()->Stream;
        WriteNodeRecord(sink, n, level, article);
        written += n->Text().size() + article.size() + 64;
        // Level 100 is the deepest written: nothing below it goes to the file.
        n = level < kDeepestWrittenLevel && n->HasChildren() ? n->getFirstChild()
                                                             : NextAfterSubtree(n, top);
    }
    return n;
}

void TTree::SaveToFile(const std::string& fileName, TTreeNode* node) const
{
    if (IsBlank(fileName) || !node)
        return;
    TSafeFileWriter writer(fileName);
    WriteTreeFile(writer, node);
    writer.Commit();
}

} // namespace vornell
