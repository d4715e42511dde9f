#include "tree/tree_reader.h"

#include "tree/errors.h"

#include <charconv>
#include <cstring>

namespace vornell {

TTreeReader::TTreeReader(std::string_view bytes)
{
    const void* stop = std::memchr(bytes.data(), 26, bytes.size());
    Text = stop
        ? bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(stop) - bytes.data()))
        : bytes;
}

std::string_view TTreeReader::ReadLine()
{
    const std::size_t start = Pos;
    const void* cr = std::memchr(Text.data() + Pos, '\r', Text.size() - Pos);
    if (!cr) {
        Pos = Text.size();
        return Text.substr(start);
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(cr) - Text.data());
    Pos = end + 1;
    if (Pos < Text.size() && Text[Pos] == '\n')
        ++Pos;
    return Text.substr(start, end - start);
}

bool TTreeReader::ReadInteger(std::int32_t& value)
{
    value = 0;
    while (Pos < Text.size() && static_cast<unsigned char>(Text[Pos]) <= 32)
        ++Pos;
    if (Pos >= Text.size())
        return false;
    const std::size_t start = Pos;
    while (Pos < Text.size() && Pos - start < 32 && static_cast<unsigned char>(Text[Pos]) > 32)
        ++Pos;
    std::string_view token = Text.substr(start, Pos - start);
    SkipLine();
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        token.remove_prefix(1);
    }
    // Digits only: from_chars alone would accept a partial number.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), magnitude);
    if (token.empty() || error != std::errc() || end != token.data() + token.size()
        || magnitude > std::uint64_t(INT32_MAX) + (negative ? 1 : 0))
        throw EVornellError("Invalid numeric input");
    const auto signedMagnitude = static_cast<std::int64_t>(magnitude);
    value = static_cast<std::int32_t>(negative ? -signedMagnitude : signedMagnitude);
    return true;
}

} // namespace vornell
