// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/node_storage.h"

#include <cstring>
#include <memory>
#include <utility>

namespace vornell {

// Keeps an article's bytes either in an array of its own or as a view into a reference-counted
// file buffer, and a set Buffer is what marks the view. Copying a view only retains the buffer,
// while copying owned bytes duplicates them. A move hands over pointer and reference and leaves
// the source empty.
TNodeStorage::TNodeStorage(std::string_view text)
{
    char* room;
    *this = WithRoom(text.size(), room);
    if (!text.empty())
        std::memcpy(room, text.data(), text.size());
}

TNodeStorage::TNodeStorage(TFileBuffer* buffer, std::string_view text)
    : Bytes(const_cast<char*>(text.data()))
    , Size(text.size())
    , Buffer(buffer)
{
    if (Buffer)
        Buffer->Retain();
}

TNodeStorage TNodeStorage::WithRoom(std::size_t size, char*& room)
{
    TNodeStorage storage;
    if (size > 0) {
        // The bytes start uninitialised; the caller must fill all of them.
        storage.Bytes = std::make_unique_for_overwrite<char[]>(size).release();
        storage.Size = size;
    }
    room = storage.Bytes;
    return storage;
}

TNodeStorage::TNodeStorage(const TNodeStorage& other)
{
    if (other.Buffer) {
        Bytes = other.Bytes;
        Size = other.Size;
        Buffer = other.Buffer;
        Buffer->Retain();
    } else {
        *this = TNodeStorage(other.Text());
    }
}

TNodeStorage::TNodeStorage(TNodeStorage&& other) noexcept
    : Bytes(std::exchange(other.Bytes, nullptr))
    , Size(std::exchange(other.Size, 0))
    , Buffer(std::exchange(other.Buffer, nullptr))
{
}

TNodeStorage& TNodeStorage::operator=(const TNodeStorage& other)
{
    // The copy is complete before the old bytes go, so a failed allocation leaves this storage
    // unchanged.
    if (this != &other)
        *this = TNodeStorage(other);
    return *this;
}

TNodeStorage& TNodeStorage::operator=(TNodeStorage&& other) noexcept
{
    // Moving onto itself would otherwise free the bytes before taking them.
    if (this != &other) {
        Free();
        Bytes = std::exchange(other.Bytes, nullptr);
        Size = std::exchange(other.Size, 0);
        Buffer = std::exchange(other.Buffer, nullptr);
    }
    return *this;
}

void TNodeStorage::Free() noexcept
{
    // An empty storage passes through harmlessly, as deleting null does nothing.
    if (Buffer)
        Buffer->Release();
    else
        std::unique_ptr<char[]>(Bytes).reset();
    Bytes = nullptr;
    Size = 0;
    Buffer = nullptr;
}

} // namespace vornell
