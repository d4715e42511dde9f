// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace vornell {

// Font styles as a set of flags.
enum TFontStyle : unsigned {
    fsBold = 1u << 0,
    fsItalic = 1u << 1,
    fsUnderline = 1u << 2,
    fsStrikeOut = 1u << 3,
};
using TFontStyles = unsigned;

// What the print layouts write to: a printer that takes one line at a time and prints it in its
// current font. The layouts only change the font's style, and put it back.
class ILinePrinter
{
public:
    virtual ~ILinePrinter() = default;
    virtual TFontStyles FontStyle() const = 0;
    virtual void SetFontStyle(TFontStyles style) = 0;
    // The next line at the left margin, in the document's bytes; a text of one space gives a
    // blank line.
    virtual void WriteLine(std::string_view text) = 0;
};

} // namespace vornell
