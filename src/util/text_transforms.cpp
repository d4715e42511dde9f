// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/text_transforms.h"

namespace vornell {

std::string TransformLines(std::string_view source, TLineTransform transform)
{
    std::string result;
    result.reserve(source.size() + 2);
    const auto output = [&result](std::string_view line) {
        result.append(line);
        result.append("\r\n");
    };
    std::string paragraph;
    for (const std::string& line : SplitTextLines(source, false)) {
        if (transform == TLineTransform::Trim) {
            output(Trim(line));
        } else if (line.empty()) {
            // Further empty lines find the buffer empty and write nothing, so a run of them leaves
            // one.
            if (!paragraph.empty()) {
                output(paragraph);
                output("");
                paragraph.clear();
            }
        } else {
            // A line of blanks inside a paragraph adds one blank; it does not end the paragraph.
            if (!paragraph.empty())
                paragraph.push_back(' ');
            paragraph.append(Trim(line));
        }
    }
    if (!paragraph.empty())
        output(paragraph);
    return result;
}

} // namespace vornell
