#pragma once

#include <string>

namespace vornell {

// A node's article: one string whose lines end with CR LF. A node has a storage exactly when
// its article is not blank.
class TNodeStorage
{
public:
    TNodeStorage() = default;
    explicit TNodeStorage(std::string text)
        : Stream(std::move(text))
    {
    }

    std::string Stream;
};

} // namespace vornell
