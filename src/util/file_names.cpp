#include "util/file_names.h"

namespace vornell {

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
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string TitleFromFileName(std::string_view path, TTextEncoding encoding)
{
    return Utf8ToEncodingLossy(StripExtension(ExtractFileName(path)), encoding);
}

} // namespace vornell
