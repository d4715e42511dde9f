// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace vornell {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// Nothing is checked here: callers pass code points up to 0x10FFFF that are not surrogates.
// 0x20AC, for example, takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one strictly valid sequence at bytes[pos]; returns its length, 0 when invalid.
std::size_t DecodeUtf8(std::string_view bytes, std::size_t pos, char32_t& cp)
{
    // Bytes are read as unsigned because a signed char above 127 would be negative and miss every
    // range below. pos must lie inside bytes.
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char b0 = at(pos);
    std::size_t length;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        // C0 and C1 are left out because they could only start overlong forms of ASCII. min is the
        // smallest code point that needs this length.
        length = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of bytes is invalid here; TUtf8Validator holds such a tail
    // back before it gets this far.
    if (bytes.size() - pos < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = at(pos + i);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Well-formed bits can still be forbidden: E0 80 80 decodes to 0, below min 0x800; ED A0 80
    // gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// The Windows-1252 byte of a code point; none when the code page lacks it.
std::optional<char> Windows1252Byte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    // The index in the table is the byte's distance from 0x80, so 0x20AC at index 0 gives 0x80.
    // U+0081 stands in the table as itself, while U+0080 does not and has no byte.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

constexpr std::string_view kUtf8Mark = "\xef\xbb\xbf";
constexpr std::string_view kUtf16LeMark = "\xff\xfe";
constexpr std::string_view kUtf16BeMark = "\xfe\xff";
constexpr char32_t kReplacement = 0xFFFD;

// UTF-16 code units to UTF-8.
std::string Utf16ToUtf8(std::string_view bytes, bool littleEndian)
{
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(littleEndian ? first | second << 8 : first << 8 | second);
    };
    const auto isHigh = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto isLow = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    std::string out;
    // A unit of two bytes becomes at most three in UTF-8, and a surrogate pair of four bytes stays
    // at four, hence half as much again.
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        // i + 3 must be inside bytes for the second unit to be whole. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (isHigh(u) && i + 3 < bytes.size() && isLow(unit(i + 2))) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00));
            // Together with the loop's own step this passes both units of the pair.
            i += 2;
        } else {
            // A surrogate without its partner has no valid UTF-8 form.
            AppendUtf8(out, isHigh(u) || isLow(u) ? kReplacement : u);
        }
    }
    // An odd byte left at the end is half a unit and shows as one replacement character.
    if (i < bytes.size())
        AppendUtf8(out, kReplacement);
    return out;
}

// The length of the sequence a lead byte starts; 1 for ASCII and for bytes that start none.
std::size_t SequenceLength(unsigned char lead)
{
    // These ranges must agree with the lead bytes DecodeUtf8 accepts, since TUtf8Validator decides
    // from them how many bytes to wait for.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t pos = 0;
    const std::size_t size = bytes.size();
    while (pos < size) {
        // Most text is ASCII: test 32 bytes at a time, then eight.
        if (size - pos >= 32) {
            std::uint64_t words[4];
            std::memcpy(words, bytes.data() + pos, 32);
            // The mask picks the top bit of every byte, so zero means all 32 are ASCII, whatever
            // the byte order.
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
                pos += 32;
                continue;
            }
        }
        if (size - pos >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + pos, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                pos += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        char32_t cp;
        const std::size_t length = DecodeUtf8(bytes, pos, cp);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

TTextEncoding DetectEncoding(std::string_view fileBytes)
{
    // Pure ASCII and empty files count as UTF-8. Windows-1252 is the fallback because every byte
    // maps to some code point there.
    return IsValidUtf8(fileBytes) ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

void TUtf8Validator::Feed(std::string_view bytes)
{
    // One bad sequence settles the answer for the whole stream.
    if (!IsValid)
        return;
    if (Carried > 0) {
        // Carry[0] is a lead byte of a longer sequence, as only such a byte moves cut below.
        const std::size_t length = SequenceLength(static_cast<unsigned char>(Carry[0]));
        const std::size_t take = std::min(length - Carried, bytes.size());
        std::memcpy(Carry + Carried, bytes.data(), take);
        Carried += take;
        bytes.remove_prefix(take);
        // The piece was too short to complete the sequence and is used up; the next call goes on
        // filling Carry.
        if (Carried < length)
            return;
        IsValid = IsValidUtf8(std::string_view(Carry, Carried));
        Carried = 0;
        if (!IsValid)
            return;
    }
    // A sequence that the next piece completes waits for it.
    std::size_t cut = bytes.size();
    // Three bytes back are enough, as the longest sequence has four. A piece ending in E2 82
    // passes 82 as a continuation byte, then finds E2, which needs three bytes and has two, so
    // both wait.
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((b & 0xC0) == 0x80)
            continue;
        if (SequenceLength(b) > back)
            cut = bytes.size() - back;
        break;
    }
    IsValid = IsValidUtf8(bytes.substr(0, cut));
    // At most three bytes are carried. If Carried is not zero after the last piece, the stream
    // ended inside a sequence, which IsValid alone does not show.
    Carried = bytes.size() - cut;
    std::memcpy(Carry, bytes.data() + cut, Carried);
}

char32_t Windows1252CodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Only a guess, as a byte above 127 grows to two or three.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes)
        AppendUtf8(out, Windows1252CodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp;
        const std::size_t length = DecodeUtf8(utf8, pos, cp);
        // Invalid UTF-8 and a character the code page lacks both end in nullopt, with nothing of
        // the partial result returned.
        if (length == 0)
            return std::nullopt;
        pos += length;
        const std::optional<char> byte = Windows1252Byte(cp);
        if (!byte)
            return std::nullopt;
        out.push_back(*byte);
    }
    return out;
}

std::string Utf8ToEncodingLossy(std::string_view bytes, TTextEncoding encoding)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t cp;
        const std::size_t length = DecodeUtf8(bytes, pos, cp);
        if (length == 0) {
            out.push_back('?');
            ++pos;
            continue;
        }
        if (encoding == TTextEncoding::Utf8) {
            out.append(bytes.substr(pos, length));
        } else {
            // A valid character without a byte gives one '?', however long its sequence was.
            out.push_back(Windows1252Byte(cp).value_or('?'));
        }
        pos += length;
    }
    return out;
}

std::optional<std::string> Utf8ToEncoding(std::string_view utf8, TTextEncoding encoding)
{
    if (encoding == TTextEncoding::Windows1252)
        return Utf8ToWindows1252(utf8);
    if (!IsValidUtf8(utf8))
        return std::nullopt;
    return std::string(utf8);
}

std::string ImportText(std::string fileBytes, TTextEncoding& encoding)
{
    // This view looks into fileBytes, so it must not be read once the mark is erased or the string
    // moved away.
    const std::string_view bytes(fileBytes);
    std::string text;
    // own is the encoding text is held in; UTF-16 input is converted to UTF-8, so it starts as
    // that.
    TTextEncoding own = TTextEncoding::Utf8;
    if (bytes.starts_with(kUtf16LeMark) || bytes.starts_with(kUtf16BeMark)) {
        text = Utf16ToUtf8(bytes.substr(2), bytes.starts_with(kUtf16LeMark));
    } else {
        if (bytes.starts_with(kUtf8Mark))
            fileBytes.erase(0, kUtf8Mark.size());
        own = DetectEncoding(fileBytes);
        text = std::move(fileBytes);
    }
    if (own == encoding)
        return text;
    // own differs from encoding here, so text can only be Windows-1252.
    if (encoding == TTextEncoding::Utf8)
        return Windows1252ToUtf8(text);
    if (std::optional<std::string> single = Utf8ToWindows1252(text))
        return std::move(*single);
    // Some character has no Windows-1252 byte, so the text stays whole and the caller's encoding
    // changes instead. Callers must read encoding again after the call.
    encoding = TTextEncoding::Utf8;
    return text;
}

std::string_view WholeLines(std::string_view fileBytes)
{
    if (fileBytes.starts_with(kUtf16LeMark) || fileBytes.starts_with(kUtf16BeMark)) {
        // low is the offset of a unit's low byte: 0 in little-endian order, 1 in big-endian.
        const std::size_t low = fileBytes.starts_with(kUtf16LeMark) ? 0 : 1;
        std::size_t end = 0;
        for (std::size_t i = 2; i + 1 < fileBytes.size(); i += 2) {
            const char c = fileBytes[i + low];
            // The other byte must be zero, or U+010A, whose low byte is 0A, would pass for a line
            // feed.
            if ((c == '\r' || c == '\n') && fileBytes[i + 1 - low] == 0)
                end = i + 2;
        }
        // Without a line break end stays 0 and the result is empty, leaving out even the mark.
        return fileBytes.substr(0, end);
    }
    // A single byte search is enough, since CR and LF never occur inside a longer UTF-8 sequence.
    // Whatever follows the last break is left out.
    const std::size_t last = fileBytes.find_last_of("\r\n");
    return last == fileBytes.npos ? std::string_view() : fileBytes.substr(0, last + 1);
}

} // namespace vornell
