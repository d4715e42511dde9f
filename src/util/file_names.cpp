// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/file_names.h"

#include "util/bytes.h"

#include <string>

namespace vornell {

// Takes file names apart and builds new ones purely as text, without touching the disk. Cuts are
// made at the last dot or slash, so the directory has to go before the extension:
// TitleFromFileName does it in that order, since a dot in a folder name would otherwise be taken
// for the extension's.
std::string StripExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string ExtractFileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileDir(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // Cutting before the slash of "/notes" would leave an empty string, which already means no
    // directory.
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string BackupFileName(std::string_view name, unsigned n)
{
    const std::size_t dot = name.rfind('.');
    const std::string_view extension
        = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    std::string number = std::to_string(n);
    // 2 becomes 002, while 1000 keeps its four digits.
    if (number.size() < 3)
        number.insert(0, 3 - number.size(), '0');
    return StripExtension(name) + "." + number + std::string(extension);
}

std::string AddTrailingBackslash(std::string_view directory)
{
    const std::string_view trimmed = Trim(directory);
    if (trimmed.empty())
        return {};
    if (trimmed == "\\")
        return "/";
    std::string result(trimmed);
    if (result.back() != '/')
        result += '/';
    return result;
}

std::string TitleFromFileName(std::string_view path, TTextEncoding encoding)
{
    return Utf8ToEncodingLossy(StripExtension(ExtractFileName(path)), encoding);
}

} // namespace vornell
