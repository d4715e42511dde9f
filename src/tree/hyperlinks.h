// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vornell {

// The piece of text around a caret that may be a hyperlink: from the double quote (or control
// character) at most 128 characters before the caret to the one at most 128 characters after it.
// caret is the number of characters before the caret. The result is not trimmed; it is empty
// only for an empty text. Works on bytes and on the editor's UTF-16 text alike.
std::string_view HyperlinkAt(std::string_view text, std::size_t caret);
std::u16string_view HyperlinkAt(std::u16string_view text, std::size_t caret);

// What following a link needs besides the document.
class IHyperlinkHost
{
public:
    virtual ~IHyperlinkHost() = default;
    // An information box with an OK button; text is in the document's encoding.
    virtual void ShowHyperlinkMessage(const std::string& text) = 0;
    // Opens an existing file with its application; fileName is absolute and in UTF-8.
    virtual void LaunchFile(const std::string& fileName) = 0;
};

namespace hyperlink_messages {
inline constexpr std::string_view kEmpty = "Can not jump to empty hyperlink";
inline constexpr std::string_view kMissingQuotes = "Missing quotes or hyperlink too long";
inline constexpr std::string_view kNodeNotFound = "Node not found";
inline constexpr std::string_view kHttp = "Not yet implemented. \rhttp:    ";
inline constexpr std::string_view kMalformed = "This is no correctly formatted hyperlink";
inline constexpr std::string_view kNoFile = "File does not exist";
} // namespace hyperlink_messages

} // namespace vornell
