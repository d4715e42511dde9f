// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Titles and articles are byte strings exactly as they stand in the file; these helpers never
// interpret bytes above 127.
namespace vornell {

using TStringList = std::vector<std::string>;

// Characters 0 to 32 are "blanks": trimming removes exactly those.
constexpr bool IsBlankChar(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

bool IsBlank(std::string_view text);
std::string_view Trim(std::string_view text);
std::string_view TrimRight(std::string_view text);

// ASCII letters only; other bytes stay as they are.
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);

// The position of the first CR or LF at or after pos; text.size() when there is none.
std::size_t FindLineBreak(std::string_view text, std::size_t pos);

// Calls onLine with each line of text, split at CR, LF or CR LF; a line end at the very end adds
// no empty line. Stored articles end at a NUL; editor text does not.
template <typename OnLine>
void ForEachTextLine(std::string_view text, bool stopAtNul, OnLine onLine)
{
    const std::size_t nul = stopAtNul ? text.find('\0') : std::string_view::npos;
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = FindLineBreak(text, pos);
        onLine(text.substr(pos, end - pos));
        if (end == text.size())
            break;
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
}

// The lines ForEachTextLine gives, as a list.
TStringList SplitTextLines(std::string_view text, bool stopAtNul = true);

template <typename Range> bool AllBlank(const Range& lines)
{
    for (const auto& line : lines) {
        if (!IsBlank(line))
            return false;
    }
    return true;
}

// Each line followed by CR LF, the last one included.
template <typename Range> std::string JoinLines(const Range& lines)
{
    std::size_t size = 0;
    for (const auto& line : lines)
        size += std::string_view(line).size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        text.append(std::string_view(line));
        text.append("\r\n", 2);
    }
    return text;
}

} // namespace vornell
