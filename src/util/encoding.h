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

} // namespace vornell
