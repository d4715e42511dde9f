// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/hyperlinks.h"

#include "tree/tree.h"
#include "xdg/file_launch.h"

#include <algorithm>

namespace vornell {

namespace {

template <typename Char>
std::basic_string_view<Char> ScanHyperlink(std::basic_string_view<Char> text, std::size_t caret)
{
    const auto length = static_cast<std::ptrdiff_t>(text.size());
    if (length == 0)
        return {};
    // Positions count from 1; one outside the text stops a scan like a control character.
    const auto stops = [&](std::ptrdiff_t position) {
        if (position < 1 || position > length)
            return true;
        const auto c = static_cast<std::make_unsigned_t<Char>>(text[std::size_t(position - 1)]);
        return c <= 31 || c == '"';
    };
    const auto p = static_cast<std::ptrdiff_t>(std::min(caret, text.size()));

    std::ptrdiff_t end = p;
    for (int count = 0; !stops(end);) {
        if (++end > length || ++count > 127)
            break;
    }
    std::ptrdiff_t start = p;
    for (int count = 0; !stops(start);) {
        if (--start <= 0 || ++count > 126)
            break;
    }
    // A start before the text counts as the first character, without shortening the piece.
    const std::ptrdiff_t first = std::max<std::ptrdiff_t>(start, 1);
    const std::ptrdiff_t last = std::min(first + (end - start), length);
    return text.substr(std::size_t(first - 1), std::size_t(last - first + 1));
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// What follows the seven characters of a leading "node://" or "file://".
std::string_view AfterScheme(std::string_view inner)
{
    return inner.size() > 7 ? inner.substr(7) : std::string_view();
}

} // namespace

std::string_view HyperlinkAt(std::string_view text, std::size_t caret)
{
    return ScanHyperlink(text, caret);
}

std::u16string_view HyperlinkAt(std::u16string_view text, std::size_t caret)
{
    return ScanHyperlink(text, caret);
}

void TTree::FollowHyperlink(std::string_view link, IHyperlinkHost& host)
{
    using namespace hyperlink_messages;
    const std::string lowered = LowerAscii(Trim(link));
    const std::string_view text = lowered;
    if (text.empty()) {
        host.ShowHyperlinkMessage(std::string(kEmpty));
        return;
    }
    if (text.front() != '"' || text.back() != '"') {
        host.ShowHyperlinkMessage(std::string(kMissingQuotes));
        return;
    }
    // A lone quote is both the opening and the closing one: nothing lies between.
    const std::string_view inner = text.size() > 2 ? text.substr(1, text.size() - 2) : "";
    if (Contains(inner, "node://")) {
        TTreeNode* node = FindNodeByPath(nullptr, AfterScheme(inner));
        if (!node) {
            host.ShowHyperlinkMessage(std::string(kNodeNotFound));
            return;
        }
        ViewState.Select(node);
        ViewState.Expand(node, false);
    } else if (Contains(inner, "http://")) {
        host.ShowHyperlinkMessage(std::string(kHttp) + std::string(inner));
    } else if (!Contains(inner, "file://")) {
        host.ShowHyperlinkMessage(std::string(kMalformed));
    } else {
        // File names on this system are UTF-8, whatever the document's encoding.
        const std::string_view name = AfterScheme(inner);
        const std::string utf8Name
            = Encoding == TTextEncoding::Windows1252 ? Windows1252ToUtf8(name) : std::string(name);
        // The link holds the name lowered; the file may have capitals.
        const std::string fileName = ResolveFileNameIgnoringCase(utf8Name);
        if (!fileName.empty() && IsExistingFile(fileName))
            host.LaunchFile(fileName);
        else
            host.ShowHyperlinkMessage(std::string(kNoFile));
    }
}

} // namespace vornell
