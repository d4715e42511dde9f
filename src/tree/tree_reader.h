#pragma once

#include <cstdint>
#include <string_view>

namespace vornell {

// Reads a tree file's bytes line by line, in place: a line ends at CR, a LF right after the CR
// belongs to the same line end, a lone LF is an ordinary character, and a byte 26 ends the file.
class TTreeReader
{
public:
    explicit TTreeReader(std::string_view bytes);

    bool Eof() const { return Pos >= Text.size(); }
    std::string_view ReadLine();
    // Skips everything up to and including the next line end.
    void SkipLine() { ReadLine(); }
    // Reads a level: skips characters of code 32 or less (line ends included), takes the token
    // up to the next such character, at most 32 characters, and requires a decimal number with
    // an optional sign within 32 bits ("Invalid numeric input" otherwise). False when the file
    // ends before any token; the value is then 0.
    bool ReadInteger(std::int32_t& value);

private:
    std::string_view Text;
    std::size_t Pos = 0;
};

} // namespace vornell
