// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vornell {

// How a document's bytes are to be read as characters. A document opened from a file that is
// valid UTF-8 as a whole is UTF-8; any other file is taken as Windows-1252, the code page of the
// machines older files come from. New documents are UTF-8.
enum class TTextEncoding { Utf8, Windows1252 };

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

TTextEncoding DetectEncoding(std::string_view fileBytes);

// Judges bytes that arrive piece by piece as IsValidUtf8 judges them whole; a sequence may be
// split between pieces.
class TUtf8Validator
{
public:
    void Feed(std::string_view bytes);
    // Whether everything fed is valid UTF-8, with no sequence left incomplete.
    bool Valid() const { return IsValid && Carried == 0; }
    TTextEncoding Encoding() const
    {
        return Valid() ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
    }

private:
    bool IsValid = true;
    char Carry[4] = {};
    std::size_t Carried = 0;
};

// Every byte maps to one character; the five bytes Windows-1252 leaves undefined map to the C1
// control characters of the same value, so that decoding and encoding again is lossless.
std::string Windows1252ToUtf8(std::string_view bytes);

// Empty when the text holds a character Windows-1252 cannot hold. Invalid UTF-8 input also gives
// empty.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

// Reads bytes as UTF-8 and writes them in encoding, never failing: each byte that is not part of
// a valid UTF-8 sequence, and each character the encoding lacks, becomes "?".
std::string Utf8ToEncodingLossy(std::string_view bytes, TTextEncoding encoding);

// The Unicode code point of one Windows-1252 byte.
char32_t Windows1252CodePoint(unsigned char byte);

// UTF-8 text (given on a command line) in encoding; none when it is not valid UTF-8 or holds a
// character the encoding lacks.
std::optional<std::string> Utf8ToEncoding(std::string_view utf8, TTextEncoding encoding);

// An imported file's bytes read as text and written in encoding. A UTF-8 byte order mark at the
// start is dropped; a UTF-16 one (FF FE little endian, FE FF big endian) makes the rest UTF-16,
// decoded, with an unpaired surrogate or an odd last byte as U+FFFD; other bytes are judged as a
// whole as opening judges a tree file. Where the file's encoding is encoding, its bytes are kept
// exactly. When encoding is Windows-1252 and the text holds a character it lacks, encoding turns
// into UTF-8 and the text is given in UTF-8: the document it is for must move to UTF-8 too, so
// that no file mixes two encodings.
std::string ImportText(std::string fileBytes, TTextEncoding& encoding);

// The start of a file's bytes that a failed read cut short, up to and including its last line
// end (CR or LF, in the form its byte order mark gives): the lines that were read whole, without
// the part of a character the read may have stopped in.
std::string_view WholeLines(std::string_view fileBytes);

} // namespace vornell
