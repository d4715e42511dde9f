// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/file_buffer.h"
#include "tree/file_io.h"
#include "util/encoding.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vornell {

// The first CR among the sixteen bytes from p on; none when there is none (or the processor
// compares no sixteen bytes at once).
inline const char* FirstCrOf16(const char* p)
{
#ifdef __SSE2__
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('\r'))));
    return crs != 0 ? p + __builtin_ctz(crs) : nullptr;
#else
    (void)p;
    return nullptr;
#endif
}

// Reads a tree file line by line: a line ends at CR, a LF right after the CR belongs to the same
// line end, a lone LF is an ordinary character, and a byte 26 ends the file. A file is read piece
// by piece into memory of the reader's own, so that another program changing the file cannot
// crash the reading; a regular file that ends short of the size it had when opened (it shrank
// while being read) is an I/O error. A regular file is read into one buffer of its size, which
// articles can keep sharing after the reader is gone (a file that grew while it was read goes on
// in a buffer of its own). The lines read stay valid until ReleaseLines.
class TTreeReader
{
public:
    // Reads the file at path; throws the I/O error that prevented opening it.
    TTreeReader(const std::string& path, const TFileCalls& calls);
    // Reads text that is in memory already, as from a file that holds it. readError, when not 0,
    // is the I/O error that cut the text short: it is thrown where reading the file would have
    // thrown it, when the lines reach the text's end or at Finish.
    TTreeReader(std::string_view text, int readError);
    ~TTreeReader();
    TTreeReader(const TTreeReader&) = delete;
    TTreeReader& operator=(const TTreeReader&) = delete;

    bool Eof() { return Pos >= End && !Fill(); }
    std::string_view ReadLine()
    {
        // Most lines end inside what was read already, with a byte behind their CR that tells
        // whether a LF belongs to the line end; the short ones (markers, titles, levels) mostly
        // within the next sixteen bytes.
        const char* cr = End - Pos > 16 ? FirstCrOf16(Data + Pos) : nullptr;
        if (!cr && Pos < End)
            cr = static_cast<const char*>(std::memchr(Data + Pos, '\r', End - Pos));
        if (!cr || cr + 1 == Data + End)
            return ReadLineFilling();
        const std::string_view line(Data + Pos, static_cast<std::size_t>(cr - (Data + Pos)));
        Pos = static_cast<std::size_t>(cr - Data) + 1;
        LastCrLf = Data[Pos] == '\n';
        Pos += LastCrLf ? 1 : 0;
        BlockLent = true;
        return line;
    }
    // Whether the line read last ended with CR LF.
    bool LineEndedWithCrLf() const { return LastCrLf; }
    // Skips everything up to and including the next line end.
    void SkipLine() { ReadLine(); }
    // Reads a level: skips characters of code 32 or less (line ends included), takes the token
    // up to the next such character, at most 32 characters, and requires a decimal number with
    // an optional sign within 32 bits ("Invalid numeric input" otherwise). False when the file
    // ends before any token; the value is then 0.
    bool ReadInteger(std::int32_t& value);

    // Reads the lines up to and including the next line that is endLine, where all of them lie
    // among the bytes read already and each of them before endLine ends with CR LF: answers
    // those before endLine, with their line ends, in lines (empty when endLine comes first).
    // False, having read nothing, otherwise: then ReadLine decides line by line.
    bool ReadLinesInPlace(std::string_view endLine, std::string_view& lines);
    // The buffer the lines read since the last ReleaseLines lie in, while they all lie in one;
    // none otherwise.
    TFileBuffer* LinesBuffer() const { return LinesSpanBlocks ? nullptr : Block.Get(); }
    // bytes, which lie in LinesBuffer, stay there for as long as the buffer lives. Where the
    // records' other lines are a large share of the file, kept bytes move down to follow the
    // bytes kept before, so that the memory behind them can be given back once the file is
    // read. Answers where they lie now; the lines read are no longer valid then.
    std::string_view Keep(std::string_view bytes);

    // The lines read so far are no longer used: their memory may be reused.
    void ReleaseLines();
    // Reads the rest of the file, past a byte 26 too, and answers the encoding of all its bytes.
    // Throws the I/O error of a failed read or of a file that shrank.
    TTextEncoding Finish();
    // The file as it was opened, with the hash of all the bytes read; once Finish is done.
    TFileIdentity Identity() const;

private:
    // Reads more of the file behind the unread bytes; false when nothing more is there for
    // lines.
    bool Fill();
    // ReadLine where the line end is not among the bytes read yet.
    std::string_view ReadLineFilling();
    // Moves the unread bytes into a new buffer with room behind them; the old one stays for the
    // lines that point into it.
    void NewBlock();
    // The next byte without taking it; -1 at the end.
    int Peek();
    std::size_t ReadSome(char* into, std::size_t size);

    const TFileCalls& Calls;
    int Fd = -1;
    std::size_t Expected = 0; // the size of a regular file when it was opened
    std::size_t Total = 0;
    bool FileEnded = false;
    bool Stopped = false; // a byte 26 ended the lines
    bool LastCrLf = false;
    int ReadError = 0; // the error that ended text in memory, still to be thrown
    TUtf8Validator Utf8;
    TFileIdentity Opened; // the status when the file was opened
    TContentHash Hash;

    const char* Data = nullptr;
    std::size_t Pos = 0;
    std::size_t End = 0;
    TFileBufferRef Block;
    std::size_t Kept = 0; // Block's bytes up to the end of the last kept ones
    std::size_t Between = 0; // bytes of Block before Kept that were not kept
    bool BlockLent = false; // lines handed out point into Block
    bool LinesSpanBlocks = false; // lines handed out point into more than one buffer
    std::vector<TFileBufferRef> Retired; // buffers that lines handed out still point into
    // A large regular file is read on a thread of its own into the first buffer, ahead of the
    // parsing, so that the copy out of the system, the first touch of the memory and the
    // encoding check run beside it. The thread owns Total, FileEnded, Utf8 and Hash until it is
    // joined; it has read Arrived >> 1 bytes, and the lowest bit tells that it is done.
    void ReadAhead(char* bytes, std::size_t capacity);
    void JoinReadAhead();
    void StartClearing(char* bytes, std::size_t capacity);
    // Joins the thread and throws the error that ended its reading.
    void EndReadAhead();
    // Takes got bytes read behind End, up to a byte 26.
    bool Take(std::size_t got);
    std::thread Ahead;
    // Threads that fault the buffer's memory in ahead of the reading: the system clears every
    // page of it on its first touch, which one thread alone does slower than the reading.
    std::vector<std::thread> Clearing;
    std::atomic<bool> SmallPages { false }; // the rest of the buffer goes without huge pages
    std::atomic<std::uint64_t> Arrived { 0 };
    // Where the first byte 26 the thread read lies; published with Arrived.
    static constexpr std::size_t kNoStop = SIZE_MAX;
    std::atomic<std::size_t> FirstStop { kNoStop };
    std::atomic<bool> StopAhead { false };
    std::exception_ptr AheadError;
};

} // namespace vornell
