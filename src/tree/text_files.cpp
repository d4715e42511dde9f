#include "tree/text_files.h"

#include "tree/file_io.h"
#include "util/bytes.h"

#include <algorithm>

namespace vornell {

std::string ReadTextFileText(const std::string& fileName)
{
    const TMappedFile file(fileName);
    std::string_view text = file.Bytes();
    text = text.substr(0, text.find('\0'));
    std::string joined;
    joined.reserve(text.size() + 2);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = FindLineBreak(text, pos);
        joined.append(text.substr(pos, end - pos));
        joined.append("\r\n");
        if (end == text.size())
            break;
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return joined;
}

void BlankCtrlZ(std::string& text)
{
    std::replace(text.begin(), text.end(), '\x1a', ' ');
}

void WriteTextFile(std::string_view data, const std::string& fileName)
{
    TSafeFileWriter writer(fileName);
    writer.Write(data);
    writer.Commit();
}

} // namespace vornell
