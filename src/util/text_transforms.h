// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "util/bytes.h"

#include <string>
#include <string_view>

namespace vornell {

enum class TLineTransform {
    // Joins the lines of each paragraph into one line; an empty line ends a paragraph.
    Paragraphs,
    // Removes blanks from both ends of every line.
    Trim,
};

// Splits source at CR, LF and CR LF (a line end at the very end starts no further line),
// transforms the lines and returns them each followed by CR LF. Works on UTF-8 as on single
// bytes: only characters 0 to 32 are looked at.
std::string TransformLines(std::string_view source, TLineTransform transform);

} // namespace vornell
