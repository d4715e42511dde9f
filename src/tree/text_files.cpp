// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/text_files.h"

#include "util/bytes.h"

#include <algorithm>

namespace vornell {

std::string TextImportLines(std::string_view text)
{
    std::string joined;
    joined.reserve(text.size() + 2);
    // A NUL is a character like any other here: cutting the text there lost the rest of the file.
    ForEachTextLine(text, false, [&joined](std::string_view line) {
        joined.append(line);
        joined.append("\r\n");
    });
    std::replace(joined.begin(), joined.end(), '\0', ' ');
    BlankCtrlZ(joined);
    return joined;
}

void BlankCtrlZ(std::string& text)
{
    std::replace(text.begin(), text.end(), '\x1a', ' ');
}

void WriteTextFile(std::string_view data, const std::string& fileName, const TFileCalls& calls)
{
    TSafeFileWriter writer(fileName, calls);
    writer.Write(data);
    writer.Commit();
}

} // namespace vornell
