// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/bytes.h"

#include <algorithm>
#include <cstring>

namespace vornell {

bool IsBlank(std::string_view text)
{
    // An empty text counts as blank, since all_of holds over no characters.
    return std::all_of(text.begin(), text.end(), IsBlankChar);
}

std::string_view Trim(std::string_view text)
{
    // A text of blanks alone takes first to the end, so the second loop stops at once and the view
    // is empty. The result points into text and lives only as long as its bytes.
    std::size_t first = 0;
    while (first < text.size() && IsBlankChar(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && IsBlankChar(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string_view TrimRight(std::string_view text)
{
    std::size_t last = text.size();
    while (last > 0 && IsBlankChar(text[last - 1]))
        --last;
    return text.substr(0, last);
}

std::string LowerAscii(std::string_view text)
{
    std::string result(text);
    // Comparing ranges by hand keeps the result independent of the locale.
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string UpperAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::size_t FindLineBreak(std::string_view text, std::size_t pos)
{
    // Two memchr calls beat a byte loop by far on long articles.
    const char* begin = text.data() + pos;
    // pos may equal text.size() but not exceed it, or end - begin would wrap to a huge length.
    const char* end = text.data() + text.size();
    const auto* cr
        = static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
    const char* limit = cr ? cr : end;
    // Searching only up to the CR means an LF found here comes first: "ab\ncd\r" gives 2.
    const auto* lf = static_cast<const char*>(
        std::memchr(begin, '\n', static_cast<std::size_t>(limit - begin)));
    return static_cast<std::size_t>((lf ? lf : limit) - text.data());
}

TStringList SplitTextLines(std::string_view text, bool stopAtNul)
{
    TStringList lines;
    // Each line is copied, so the list may outlive text.
    ForEachTextLine(text, stopAtNul, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

} // namespace vornell
