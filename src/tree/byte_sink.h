// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace vornell {

// Where a writer's bytes go: a file being saved, or memory. The tree file writer writes through
// it, so that a file and an in-memory copy of it are written by the same code.
class TByteSink
{
public:
    virtual ~TByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// Collects the bytes in memory.
class TStringSink : public TByteSink
{
public:
    void Write(std::string_view bytes) override { Bytes.append(bytes); }
    std::string Bytes;
};

} // namespace vornell
