// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/tree_reader.h"

#include "util/errors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <utility>

namespace vornell {

namespace {

// Read at a time: small enough to stay in the processor's cache while it is parsed.
constexpr std::size_t kReadSize = 256 << 10;
// Room beyond a regular file's size, so that the read that finds its end needs no new buffer.
constexpr std::size_t kSlack = 4 << 10;
// From this size on, reading on a thread of its own pays for starting it.
constexpr std::size_t kReadAheadFrom = 8 << 20;
// Threads that fault a large buffer in ahead of the reading, each a piece of this size at a
// time: more did not gain.
constexpr std::size_t kClearingThreads = 4;
constexpr std::size_t kClearSize = 16 << 20;
// A piece that takes longer than this to fault in is being given huge pages slowly.
constexpr std::chrono::milliseconds kSlowClear(25);
// A reader of text in memory makes no calls.
const TFileCalls kNoCalls;

} // namespace

TTreeReader::TTreeReader(const std::string& path, const TFileCalls& calls)
    : Calls(calls)
{
    Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        ThrowIoError(errno);
    struct stat st;
    const int error = fstat(Fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error != 0) {
        ::close(Fd);
        ThrowIoError(error);
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        Expected = static_cast<std::size_t>(st.st_size);
    Opened = StatusIdentity(st);
}

TTreeReader::TTreeReader(std::string_view text, int readError)
    : Calls(kNoCalls)
    , Total(text.size())
    , FileEnded(true)
    , ReadError(readError)
{
    Utf8.Feed(text);
    Block = TFileBufferRef::Adopt(TFileBuffer::Create(std::max<std::size_t>(text.size(), 1)));
    if (!text.empty())
        std::memcpy(Block->Bytes(), text.data(), text.size());
    Data = Block->Bytes();
    Take(text.size());
}

TTreeReader::~TTreeReader()
{
    StopAhead.store(true, std::memory_order_relaxed);
    JoinReadAhead();
    if (Fd >= 0)
        ::close(Fd);
}

void TTreeReader::ReadAhead(char* bytes, std::size_t capacity)
{
    std::size_t done = 0;
    try {
        while (done < capacity && !StopAhead.load(std::memory_order_relaxed)) {
            const std::size_t got = ReadSome(bytes + done, std::min(kReadSize, capacity - done));
            if (got == 0)
                break;
            // The byte 26 that ends the lines is looked for here, in bytes just read.
            if (FirstStop.load(std::memory_order_relaxed) == kNoStop)
                if (const void* stop = std::memchr(bytes + done, 26, got))
                    FirstStop.store(
                        static_cast<std::size_t>(static_cast<const char*>(stop) - bytes),
                        std::memory_order_relaxed);
            done += got;
            Arrived.store(done << 1, std::memory_order_release);
            Arrived.notify_one();
        }
    } catch (...) {
        AheadError = std::current_exception();
    }
    Arrived.store(done << 1 | 1, std::memory_order_release);
    Arrived.notify_one();
}

void TTreeReader::StartClearing(char* bytes, std::size_t capacity)
{
#ifdef MADV_POPULATE_WRITE
    const std::size_t workers = std::min<std::size_t>(
        kClearingThreads, std::max(1U, std::thread::hardware_concurrency()) - 1);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t worker = 0; worker < workers; ++worker) {
        try {
            Clearing.emplace_back([this, bytes, capacity, worker, workers, page] {
                for (std::size_t from = worker * kClearSize;
                     from < capacity && !StopAhead.load(std::memory_order_relaxed);
                     from += workers * kClearSize) {
                    // Whole pages only: the buffer's first page holds its header.
                    const auto start = reinterpret_cast<std::uintptr_t>(bytes + from);
                    const std::uintptr_t first = (start + page - 1) / page * page;
                    const auto end = reinterpret_cast<std::uintptr_t>(
                                         bytes + std::min(capacity, from + kClearSize))
                        / page * page;
                    if (end <= first)
                        continue;
                    const auto started = std::chrono::steady_clock::now();
                    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
                    // Huge pages that come slowly are being made by compacting memory, which
                    // can take longer than the whole read: the rest goes without them.
                    if (std::chrono::steady_clock::now() - started > kSlowClear
                        && !SmallPages.exchange(true, std::memory_order_relaxed))
                        madvise(reinterpret_cast<void*>(first), capacity - (first - start) - from,
                            MADV_NOHUGEPAGE);
                }
            });
        } catch (const std::system_error&) {
            break;
        }
    }
#else
    (void)bytes;
    (void)capacity;
#endif
}

void TTreeReader::JoinReadAhead()
{
    if (Ahead.joinable())
        Ahead.join();
    for (std::thread& clearing : Clearing)
        clearing.join();
    Clearing.clear();
}

void TTreeReader::EndReadAhead()
{
    JoinReadAhead();
    if (AheadError)
        std::rethrow_exception(std::exchange(AheadError, nullptr));
}

std::size_t TTreeReader::ReadSome(char* into, std::size_t size)
{
    for (;;) {
        const ssize_t got = Calls.Read(Fd, into, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ThrowIoError(errno);
        if (got == 0) {
            FileEnded = true;
            // A file that shrank while it was read ends in the middle of what it held.
            if (Total < Expected)
                ThrowIoError(EIO);
            return 0;
        }
        Total += static_cast<std::size_t>(got);
        Utf8.Feed(std::string_view(into, static_cast<std::size_t>(got)));
        Hash.Feed(std::string_view(into, static_cast<std::size_t>(got)));
        return static_cast<std::size_t>(got);
    }
}

bool TTreeReader::Fill()
{
    if (Stopped)
        return false;
    if (!Block && Expected >= kReadAheadFrom) {
        NewBlock();
        try {
            Ahead = std::thread([this, bytes = Block->Bytes(), room = Block->Capacity()] {
                ReadAhead(bytes, room);
            });
            StartClearing(Block->Bytes(), Block->Capacity());
        } catch (const std::system_error&) {
            // Without the thread the file is read here.
        }
    }
    if (Ahead.joinable()) {
        std::uint64_t state = Arrived.load(std::memory_order_acquire);
        while ((state >> 1) == End && (state & 1) == 0) {
            Arrived.wait(state, std::memory_order_acquire);
            state = Arrived.load(std::memory_order_acquire);
        }
        if ((state >> 1) > End) {
            // The thread has looked for a byte 26 in what arrived.
            const std::size_t stop
                = std::min<std::size_t>(FirstStop.load(std::memory_order_relaxed), state >> 1);
            const std::size_t kept = stop - End;
            End = stop;
            Stopped = stop < (state >> 1);
            return kept > 0;
        }
        EndReadAhead();
        // Read up to the end, or the buffer is full because the file grew: the rest is read
        // here.
    }
    if (FileEnded) {
        if (ReadError != 0)
            ThrowIoError(std::exchange(ReadError, 0));
        return false;
    }
    if (!Block || End == Block->Capacity())
        NewBlock();
    const std::size_t got
        = ReadSome(Block->Bytes() + End, std::min(kReadSize, Block->Capacity() - End));
    return got > 0 && Take(got);
}

bool TTreeReader::Take(std::size_t got)
{
    const char* into = Block->Bytes() + End;
    if (const void* stop = std::memchr(into, 26, got)) {
        Stopped = true;
        const auto kept = static_cast<std::size_t>(static_cast<const char*>(stop) - into);
        End += kept;
        return kept > 0;
    }
    End += got;
    return true;
}

void TTreeReader::NewBlock()
{
    const std::size_t keep = End - Pos;
    // The whole of a regular file at first; after that (a file that grew, or no regular file)
    // twice what came so far.
    const std::size_t capacity = !Block && Expected > 0
        ? Expected + kSlack
        : std::max({ kReadSize, keep * 2, Block ? Block->Capacity() * 2 : 0 });
    TFileBufferRef next = TFileBufferRef::Adopt(TFileBuffer::Create(capacity));
    if (keep > 0)
        std::memcpy(next->Bytes(), Data + Pos, keep);
    if (BlockLent) {
        Retired.push_back(std::move(Block));
        LinesSpanBlocks = true;
    }
    Block = std::move(next);
    Kept = 0;
    Between = 0;
    BlockLent = false;
    Data = Block->Bytes();
    Pos = 0;
    End = keep;
}

namespace {

// One block's masks of CRs, of LFs one position on and of endLine's first character two on:
// the end line at the first candidate with no lone CR before it, or none with lone set at a lone
// CR in the block.
template <typename IsEndLine>
const char* EndInBlock(const char* p, unsigned crs, unsigned lfs, unsigned starts,
    const IsEndLine& isEndLine, bool& lone)
{
    const unsigned lones = crs & ~lfs;
    for (unsigned candidates = crs & lfs & starts; candidates != 0; candidates &= candidates - 1) {
        const int at = __builtin_ctz(candidates);
        if ((lones & ((1u << at) - 1)) != 0)
            break;
        if (isEndLine(p + at + 2))
            return p + at + 2;
    }
    lone = lones != 0;
    return nullptr;
}

// The article scan of ReadLinesInPlace over whole blocks of positions from p on: every CR must
// be followed by a LF, and a CR LF followed by endLine's first character may start endLine,
// which isEndLine tells. Answers the end line found, or none with lone set at a lone CR before
// it, or none with p where fewer than a block's positions are left.
template <typename IsEndLine>
const char* ScanBlocksSse2(
    const char*& p, const char* end, char first, IsEndLine isEndLine, bool& lone)
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i start = _mm_set1_epi8(first);
    const auto load
        = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    for (; end - p >= 18; p += 16) {
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(p), cr)));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(p + 1), lf)));
        const auto starts
            = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(p + 2), start)));
        if (const char* found = EndInBlock(p, crs, lfs, starts, isEndLine, lone); found || lone)
            return found;
    }
#else
    (void)p;
    (void)end;
    (void)first;
    (void)isEndLine;
    (void)lone;
#endif
    return nullptr;
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VORNELL_HAVE_AVX2_SCAN 1
// The same as ScanBlocksSse2, thirty-two positions at a time, where the processor has AVX2: the
// scan is most of the time a large file takes to read.
template <typename IsEndLine>
__attribute__((target("avx2"))) const char* ScanBlocksAvx2(
    const char*& p, const char* end, char first, IsEndLine isEndLine, bool& lone)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i start = _mm256_set1_epi8(first);
    for (; end - p >= 34; p += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
        const auto crs = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, cr)));
        const auto lfs = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(next, lf)));
        const auto starts
            = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(after, start)));
        if (const char* found = EndInBlock(p, crs, lfs, starts, isEndLine, lone); found || lone)
            return found;
    }
    return nullptr;
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

bool TTreeReader::ReadLinesInPlace(std::string_view endLine, std::string_view& lines)
{
    const char* begin = Data + Pos;
    const char* end = Data + End;
    // endLine at p, with its CR and one byte more read.
    const auto isEndLine = [&](const char* p) {
        if (static_cast<std::size_t>(end - p) <= endLine.size() + 1 || p[endLine.size()] != '\r')
            return false;
#ifdef __SSE2__
        // The end marker is found once a record: compared as two blocks that overlap.
        if (endLine.size() >= 16 && endLine.size() <= 32) {
            const auto same = [](const char* a, const char* b) {
                return _mm_movemask_epi8(
                           _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(b))))
                    == 0xFFFF;
            };
            const std::size_t last = endLine.size() - 16;
            return same(p, endLine.data()) && same(p + last, endLine.data() + last);
        }
#endif
        return std::memcmp(p, endLine.data(), endLine.size()) == 0;
    };
    const char* found = nullptr;
    if (Pos < End && isEndLine(begin))
        found = begin;
    const char* p = begin;
    bool lone = false;
#ifdef VORNELL_HAVE_AVX2_SCAN
    if (!found && kHaveAvx2)
        found = ScanBlocksAvx2(p, end, endLine.front(), isEndLine, lone);
#endif
    if (!found && !lone)
        found = ScanBlocksSse2(p, end, endLine.front(), isEndLine, lone);
    if (!found)
        return false;
    lines = std::string_view(begin, static_cast<std::size_t>(found - begin));
    Pos = static_cast<std::size_t>(found - Data) + endLine.size() + 1;
    LastCrLf = Data[Pos] == '\n';
    Pos += LastCrLf ? 1 : 0;
    BlockLent = true;
    return true;
}

std::string_view TTreeReader::Keep(std::string_view bytes)
{
    char* start = Block->Bytes();
    const auto offset = static_cast<std::size_t>(bytes.data() - start);
    Between += offset - Kept;
    // Moving costs a copy of the kept bytes: worth it only where what lies between them is a
    // large share of the file (many small articles), not for a few bytes between large ones.
    if (Between * 8 < offset + bytes.size()) {
        Kept = offset + bytes.size();
        return bytes;
    }
    if (offset != Kept)
        std::memmove(start + Kept, bytes.data(), bytes.size());
    const std::string_view kept(start + Kept, bytes.size());
    Kept += bytes.size();
    return kept;
}

void TTreeReader::ReleaseLines()
{
    Retired.clear();
    BlockLent = false;
    LinesSpanBlocks = false;
}

int TTreeReader::Peek()
{
    if (Pos >= End && !Fill())
        return -1;
    return static_cast<unsigned char>(Data[Pos]);
}

std::string_view TTreeReader::ReadLineFilling()
{
    std::size_t searched = 0; // bytes after Pos known to hold no CR
    for (;;) {
        const auto* cr = static_cast<const char*>(
            std::memchr(Data + Pos + searched, '\r', End - Pos - searched));
        if (!cr) {
            searched = End - Pos;
            if (Fill())
                continue;
            const std::string_view line(Data + Pos, End - Pos);
            Pos = End;
            BlockLent = true;
            LastCrLf = false;
            return line;
        }
        const auto end = static_cast<std::size_t>(cr - Data);
        // Whether a LF follows is known only with the next byte.
        if (end + 1 == End) {
            searched = end - Pos;
            if (Fill())
                continue;
        }
        const std::string_view line(Data + Pos, end - Pos);
        Pos = end + 1;
        LastCrLf = Pos < End && Data[Pos] == '\n';
        if (LastCrLf)
            ++Pos;
        BlockLent = true;
        return line;
    }
}

bool TTreeReader::ReadInteger(std::int32_t& value)
{
    // Mostly a record's level: up to nine digits after an optional sign, then CR LF, all read
    // already. That reads as below, without the copy of the token.
    if (End - Pos >= 16) {
        const char* p = Data + Pos;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        const char* digits = p;
        std::int32_t magnitude = 0;
        for (; p - digits < 9 && *p >= '0' && *p <= '9'; ++p)
            magnitude = magnitude * 10 + (*p - '0');
        if (p > digits && p[0] == '\r' && p[1] == '\n') {
            value = negative ? -magnitude : magnitude;
            Pos = static_cast<std::size_t>(p + 2 - Data);
            LastCrLf = true;
            BlockLent = true;
            return true;
        }
    }
    value = 0;
    int c;
    while ((c = Peek()) >= 0 && c <= 32)
        ++Pos;
    if (c < 0)
        return false;
    char digits[32];
    std::size_t length = 0;
    while (length < sizeof digits && (c = Peek()) > 32) {
        digits[length++] = static_cast<char>(c);
        ++Pos;
    }
    std::string_view token(digits, length);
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

TTextEncoding TTreeReader::Finish()
{
    EndReadAhead();
    if (Fd >= 0) {
        // Past a byte 26 the bytes still count for the encoding and the size.
        auto scratch = std::make_unique_for_overwrite<char[]>(kReadSize);
        while (!FileEnded)
            ReadSome(scratch.get(), kReadSize);
        ::close(Fd);
        Fd = -1;
    }
    // Everything behind the kept bytes is read and no longer needed.
    if (Block)
        Block->Shrink(Kept);
    if (ReadError != 0)
        ThrowIoError(std::exchange(ReadError, 0));
    return Utf8.Encoding();
}

TFileIdentity TTreeReader::Identity() const
{
    TFileIdentity identity = Opened;
    identity.Hash = Hash.Value();
    return identity;
}

} // namespace vornell
