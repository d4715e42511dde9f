// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/file_io.h"
#include "tree/tree.h"
#include "tree/tree_reader.h"
#include "util/errors.h"
#include "util/file_names.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

} // namespace

void TTree::ReadNodeRecord(TTreeReader& reader, TTreeNodeRecord& record) const
{
    // A record cut off by the end of the file keeps empty fields for what it did not reach.
    record.Title.clear();
    record.Level = 0;
    record.Lines.clear();
    record.InPlace = {};
    record.Buffer = nullptr;
    reader.ReleaseLines();
    if (reader.Eof())
        return;
    record.Title.assign(reader.ReadLine());
    if (reader.Eof())
        return;
    reader.ReadInteger(record.Level);
    if (reader.Eof())
        return;
    // Mostly the article's lines lie in the reader's buffer in the stored form already, read up
    // to the end marker: kept without its trailing blank lines (a line is blank when none of its
    // bytes is above 32, which holds up to the last such byte and its line's end).
    std::string_view lines;
    if (reader.ReadLinesInPlace(kEndMarker, lines)) {
        std::size_t size = lines.size();
        while (size > 0 && IsBlankChar(lines[size - 1]))
            --size;
        if (size == 0)
            return;
        const std::string_view kept = lines.substr(0, lines.find('\r', size) + 2);
        record.Buffer = reader.LinesBuffer();
        record.InPlace = record.Buffer ? reader.Keep(kept) : kept;
        return;
    }
    // The lines that follow one another in the reader's buffer, each ended by CR LF: as many of
    // them as are kept are the article's stored form already.
    std::size_t inForm = 0;
    const char* next = nullptr;
    for (;;) {
        const std::string_view line = reader.ReadLine();
        if (reader.Eof() || line == kEndMarker)
            break;
        if (inForm == record.Lines.size() && (inForm == 0 || line.data() == next)
            && reader.LineEndedWithCrLf()) {
            ++inForm;
            next = line.data() + line.size() + 2;
        }
        record.Lines.push_back(line);
    }
    while (!record.Lines.empty() && IsBlank(record.Lines.back()))
        record.Lines.pop_back();
    record.InPlace = {};
    record.Buffer = nullptr;
    if (!record.Lines.empty() && inForm >= record.Lines.size()) {
        record.Buffer = reader.LinesBuffer();
        if (record.Buffer) {
            const std::string_view last = record.Lines.back();
            const char* begin = record.Lines.front().data();
            record.InPlace = reader.Keep(std::string_view(
                begin, static_cast<std::size_t>(last.data() + last.size() + 2 - begin)));
        }
    }
}

void TTree::SetRecordArticle(TTreeNode* node, const TTreeNodeRecord& record)
{
    if (record.InPlace.empty())
        SetArticle(node, record.Lines);
    else if (record.Buffer)
        Nodes.SetData(node, TNodeStorage(record.Buffer, record.InPlace));
    else
        Nodes.SetData(node, TNodeStorage(record.InPlace));
}

TFileIdentity TTree::LoadFromFile(const std::string& fileName, TTreeNode* attach)
{
    if (IsBlank(fileName))
        return {};
    TTreeNode* top = Nodes.AddChild(attach, TitleFromFileName(fileName, Encoding));
    // Whatever is read goes into top's subtree: the step of an import holds all of it.
    UndoHistory.NoteInserted(top);
    const std::int64_t baseLevel = top->Level();
    // Opening reads the file's bytes as they are; an import reads them as text in the
    // document's encoding, so that one file never mixes two encodings.
    std::optional<TTreeReader> opened;
    if (attach) {
        int readError = 0;
        std::string bytes = ReadFileBytesUntilError(fileName, FileCalls, readError);
        if (readError != 0)
            bytes.resize(WholeLines(bytes).size());
        opened.emplace(ImportedText(std::move(bytes)), readError);
    } else {
        opened.emplace(fileName, FileCalls);
    }
    TTreeReader& reader = *opened;
    // Opening takes the encoding of all the file's bytes, also when reading failed half-way.
    const auto takeEncoding = [&](TTextEncoding encoding) {
        if (attach || encoding == Encoding)
            return;
        Encoding = encoding;
        Nodes.SetText(top, TitleFromFileName(fileName, Encoding));
    };
    try {
        TNodesUpdate update(Nodes);
        TTreeNodeRecord record;
        ScanToRecord(reader);
        ReadNodeRecord(reader, record);
        SetRecordArticle(top, record);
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
            SetRecordArticle(last, record);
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
    return reader.Identity();
}

std::size_t TTree::CountFileNodes(const std::string& fileName) const
{
    // The records as LoadFromFile reads them, without nodes made of them.
    TTreeReader reader(fileName, FileCalls);
    TTreeNodeRecord record;
    ScanToRecord(reader);
    ReadNodeRecord(reader, record);
    std::size_t count = 1;
    while (!reader.Eof() && ScanToRecord(reader)) {
        ReadNodeRecord(reader, record);
        ++count;
    }
    reader.Finish();
    return count;
}

void TTree::ImportTreeFile(const std::string& fileName, TTreeNode* attach)
{
    TUndoStep step(UndoHistory, "Import tree");
    // Selecting the new subtree opens attach.
    UndoHistory.NoteExpansion(attach);
    LoadFromFile(fileName, attach);
}

namespace {

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VORNELL_HAVE_AVX2_CHECK 1
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");

// The checks of WritesAsItStands between its first and last bytes, thirty-two positions at a
// time, for an article of at least 33 bytes: whether a CR stands without a LF after it or a LF
// without a CR before it, or a NUL or a byte 26 stands, at a position before the last; and
// whether a "<" stands anywhere.
__attribute__((target("avx2"))) void CheckBlocksAvx2(
    const unsigned char* bytes, std::size_t size, bool& wrong, bool& opens)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i nul = _mm256_setzero_si256();
    const __m256i ctrlZ = _mm256_set1_epi8(26);
    const __m256i open = _mm256_set1_epi8('<');
    __m256i bad = _mm256_setzero_si256();
    __m256i lt = _mm256_setzero_si256();
    const auto check = [&](std::size_t i) __attribute__((target("avx2")))
    {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 1));
        bad = _mm256_or_si256(bad,
            _mm256_or_si256(
                _mm256_xor_si256(_mm256_cmpeq_epi8(here, cr), _mm256_cmpeq_epi8(after, lf)),
                _mm256_or_si256(_mm256_cmpeq_epi8(here, nul), _mm256_cmpeq_epi8(here, ctrlZ))));
        lt = _mm256_or_si256(lt, _mm256_cmpeq_epi8(here, open));
    };
    std::size_t i = 0;
    for (; i + 33 <= size; i += 32)
        check(i);
    if (i + 1 < size)
        check(size - 33);
    wrong = _mm256_movemask_epi8(bad) != 0;
    opens = _mm256_movemask_epi8(lt) != 0;
}
#endif

// Whether the writer puts out the article's bytes as they stand, followed by one empty line:
// every line break is CR LF, the last line has one, and nothing in it is changed on the way (a
// NUL, which ends what is written, a byte 26 or a line that is the end marker).
bool WritesAsItStands(std::string_view article)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(article.data());
    const std::size_t size = article.size();
    if (size < 2 || bytes[size - 2] != '\r' || bytes[size - 1] != '\n' || bytes[0] == '\n')
        return false;
#ifdef VORNELL_HAVE_AVX2_CHECK
    if (kHaveAvx2 && size >= 33) {
        bool wrong = false;
        bool opens = false;
        CheckBlocksAvx2(bytes, size, wrong, opens);
        return !wrong && (!opens || article.find(kEndMarker) == std::string_view::npos);
    }
#endif
#ifdef __SSE2__
    // Wherever a CR stands, a LF follows, and every LF follows a CR: compared position by
    // position over whole notebooks, sixteen bytes at a time where the processor can. Only an
    // article with a "<" can hold the end marker.
    if (size >= 17) {
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i nul = _mm_setzero_si128();
        const __m128i ctrlZ = _mm_set1_epi8(26);
        const __m128i open = _mm_set1_epi8('<');
        __m128i wrong = _mm_setzero_si128();
        __m128i opens = _mm_setzero_si128();
        const auto check = [&](std::size_t i) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
            const __m128i unpaired
                = _mm_xor_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(after, lf));
            wrong = _mm_or_si128(wrong,
                _mm_or_si128(unpaired,
                    _mm_or_si128(_mm_cmpeq_epi8(here, nul), _mm_cmpeq_epi8(here, ctrlZ))));
            opens = _mm_or_si128(opens, _mm_cmpeq_epi8(here, open));
        };
        std::size_t i = 0;
        for (; i + 17 <= size; i += 16)
            check(i);
        // The last positions once more, overlapping those checked: the last one is the LF.
        if (i + 1 < size)
            check(size - 17);
        if (_mm_movemask_epi8(wrong) != 0)
            return false;
        return _mm_movemask_epi8(opens) == 0 || article.find(kEndMarker) == std::string_view::npos;
    }
#endif
    for (std::size_t i = 0; i + 1 < size; ++i) {
        const unsigned char c = bytes[i];
        if ((c == '\r') != (bytes[i + 1] == '\n') || c == 0 || c == 26)
            return false;
    }
    return article.find(kEndMarker) == std::string_view::npos;
}

// Bytes that the reader would take otherwise: a CR ends a line, and a byte 26 ends the file.
bool EndsReading(char c)
{
    return c == '\r' || c == 26;
}

// Records put together for the sink. A record's fixed parts and the pieces of a title or an
// article are copied behind each other into room taken once for the whole record.
class TRecordBuffer
{
public:
    explicit TRecordBuffer(std::size_t capacity)
        : Bytes(std::make_unique_for_overwrite<char[]>(capacity))
        , Capacity(capacity)
    {
    }
    // Room for at least size more bytes, behind the bytes put so far.
    char* Room(std::size_t size)
    {
        if (Capacity - Used < size)
            Grow(size);
        return Bytes.get() + Used;
    }
    // The bytes up to end, in the room given last, are put.
    void PutUpTo(const char* end) { Used = static_cast<std::size_t>(end - Bytes.get()); }
    void Append(std::string_view bytes) { PutUpTo(Copy(Room(bytes.size()), bytes)); }
    // As Append, with a blank for each byte that would end reading.
    void AppendBlanked(std::string_view bytes)
    {
        char* from = Room(bytes.size());
        char* end = Copy(from, bytes);
        std::replace_if(from, end, EndsReading, ' ');
        PutUpTo(end);
    }
    void Push(char c) { PutUpTo(Copy(Room(1), std::string_view(&c, 1))); }
    void DropLast(std::size_t size) { Used -= size; }
    std::size_t Size() const { return Used; }
    std::string_view View() const { return { Bytes.get(), Used }; }
    void Clear() { Used = 0; }

    static char* Copy(char* to, std::string_view bytes)
    {
        std::memcpy(to, bytes.data(), bytes.size());
        return to + bytes.size();
    }

private:
    void Grow(std::size_t size)
    {
        const std::size_t capacity = std::max(Capacity * 2, Used + size);
        auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
        std::memcpy(bytes.get(), Bytes.get(), Used);
        Bytes = std::move(bytes);
        Capacity = capacity;
    }

    std::unique_ptr<char[]> Bytes;
    std::size_t Capacity;
    std::size_t Used = 0;
};

// Appends node's record to out. article: the stored form of the node's article; empty writes
// none.
void WriteNodeRecord(TRecordBuffer& out, const TTreeNode* node, int level, std::string_view article)
{
    const std::string& title = node->Text();
    const bool asItStands = WritesAsItStands(article);
    // Marker, title, level, the article as it stands and the end marker, each with its line end.
    constexpr std::size_t kFixed
        = kNodeMarker.size() + 16 + kEndMarker.size() + 5 * kLineEnd.size();
    char* p = out.Room(kFixed + title.size() + (asItStands ? article.size() : 0));
    p = TRecordBuffer::Copy(p, kNodeMarker);
    p = TRecordBuffer::Copy(p, kLineEnd);
    // A CR would end the title's line and a byte 26 the file; a blank reads back in its place.
    char* titleEnd = TRecordBuffer::Copy(p, title);
    std::replace_if(p, titleEnd, EndsReading, ' ');
    p = TRecordBuffer::Copy(titleEnd, kLineEnd);
    p = std::to_chars(p, p + 16, level).ptr;
    p = TRecordBuffer::Copy(p, kLineEnd);
    if (asItStands) {
        p = TRecordBuffer::Copy(p, article);
        p = TRecordBuffer::Copy(p, kLineEnd);
    } else {
        out.PutUpTo(p);
        // The lines GetArticleLines gives, without a copy of each.
        bool any = false;
        ForEachTextLine(article, true, [&](std::string_view line) {
            out.AppendBlanked(line);
            // The reader would end the record at this line; with a blank after it, it does not.
            if (line == kEndMarker)
                out.Push(' ');
            out.Append(kLineEnd);
            any = true;
        });
        if (any)
            out.Append(kLineEnd);
        p = out.Room(kEndMarker.size() + kLineEnd.size());
    }
    p = TRecordBuffer::Copy(p, kEndMarker);
    out.PutUpTo(TRecordBuffer::Copy(p, kLineEnd));
}

// Pieces at least this large go to the sink as they are instead of through the record buffer.
constexpr std::size_t kDirectSize = 64 << 10;
constexpr std::size_t kPartSize = 1 << 20;

} // namespace

void TTree::WriteTreeFile(
    TByteSink& sink, const TTreeNode* node, const TPendingArticle& pending) const
{
    WriteTreeFilePart(sink, node, node, pending, SIZE_MAX);
}

const TTreeNode* TTree::WriteTreeFilePart(TByteSink& sink, const TTreeNode* top,
    const TTreeNode* from, const TPendingArticle& pending, std::size_t budget) const
{
    // Records are put together in a buffer and handed on in large pieces; a large article that
    // goes out as it stands is handed on straight from where it lies.
    TRecordBuffer out(std::min(budget, kPartSize) + 4096);
    if (from == top) {
        out.Append(kHeader);
        out.Append(kLineEnd);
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
    TSubtreeWalk order(from, last);
    while (n && written < budget) {
        if (!n->Parent() && n != top)
            shift = 1;
        const int level = n->Level() - baseLevel + shift;
        std::string_view article;
        if (n == pending.Node)
            article = IsBlank(pending.Text) ? std::string_view() : pending.Text;
        else if (n->Data())
            article = n->Data()->Text();
        if (article.size() >= kDirectSize && WritesAsItStands(article)) {
            WriteNodeRecord(out, n, level, {});
            // The record without its article ends with the end marker's line; the article and
            // its empty line go in before it.
            out.DropLast(kEndMarker.size() + kLineEnd.size());
            sink.Write(out.View());
            out.Clear();
            sink.Write(article);
            out.Append(kLineEnd);
            out.Append(kEndMarker);
            out.Append(kLineEnd);
        } else {
            WriteNodeRecord(out, n, level, article);
        }
        if (out.Size() >= kPartSize) {
            sink.Write(out.View());
            out.Clear();
        }
        written += n->Text().size() + article.size() + 64;
        n = order.Next(n);
    }
    if (out.Size() > 0)
        sink.Write(out.View());
    return n;
}

TFileIdentity TTree::SaveToFile(
    const std::string& fileName, TTreeNode* node, TKeepReplaced* keep) const
{
    if (IsBlank(fileName) || !node)
        return {};
    TSafeFileWriter writer(fileName, FileCalls, keep);
    WriteTreeFile(writer, node);
    writer.Commit();
    return writer.Identity();
}

} // namespace vornell
