#include "tree/text_files.h"

#include "util/bytes.h"

#include <algorithm>

namespace vornell {

std::string ReadTextFileText(const std::string& fileName, const TFileCalls& calls)
{
    const std::string bytes = ReadFileBytes(fileName, calls);
    std::string joined;
    joined.reserve(bytes.size() + 2);
    ForEachTextLine(bytes, true, [&joined](std::string_view line) {
        joined.append(line);
        joined.append("\r\n");
    });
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
