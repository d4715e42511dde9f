// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/file_buffer.h"

#include <cstddef>
#include <string_view>

namespace vornell {

// A node's article: bytes whose lines end with CR LF. An article read from a file in that form
// and not changed since is a view into the buffer the file was read into, which it keeps alive;
// any other article owns its bytes. A node has a storage exactly when its article is not empty.
class TNodeStorage
{
public:
    TNodeStorage() = default;
    // Owns a copy of text.
    explicit TNodeStorage(std::string_view text);
    // Shares text, which lies in buffer.
    TNodeStorage(TFileBuffer* buffer, std::string_view text);
    // Owns size bytes for the caller to fill through room.
    static TNodeStorage WithRoom(std::size_t size, char*& room);
    TNodeStorage(const TNodeStorage& other);
    TNodeStorage(TNodeStorage&& other) noexcept;
    TNodeStorage& operator=(const TNodeStorage& other);
    TNodeStorage& operator=(TNodeStorage&& other) noexcept;
    ~TNodeStorage() { Free(); }

    std::string_view Text() const { return { Bytes, Size }; }
    bool Empty() const { return Size == 0; }
    // Whether the bytes are a view into a file buffer.
    bool Shared() const { return Buffer != nullptr; }
    const TFileBuffer* SharedBuffer() const { return Buffer; }

private:
    void Free() noexcept;

    char* Bytes = nullptr;
    std::size_t Size = 0;
    // The buffer the bytes lie in; none when they are the storage's own.
    TFileBuffer* Buffer = nullptr;
};

} // namespace vornell
