#pragma once

#include <string>
#include <string_view>

namespace vornell {

// The name up to, not including, its last dot; the whole name when it has no dot.
// Apply it to a name without directory.
std::string StripExtension(std::string_view name);

// The part after the last '/'.
std::string ExtractFileName(std::string_view path);

// The part before the last '/' (without it); empty when there is none; "/" for a file in the
// root directory.
std::string ExtractFileDir(std::string_view path);

} // namespace vornell
