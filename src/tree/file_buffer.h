// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <utility>

namespace vornell {

// Memory a tree file is read into, shared by the articles that are kept as views into it: it
// lives as long as the last of them. Large buffers are mapped on their own with huge pages
// advised, so that the first touch of a large file's bytes costs few page faults.
//
// The count is not atomic: a buffer belongs to its document's thread. Other threads (the
// recovery writer) only ever get bytes copied out of it.
class TFileBuffer
{
public:
    // A buffer with room for capacity bytes, counted once for the caller. Throws
    // std::bad_alloc when there is no memory for it.
    static TFileBuffer* Create(std::size_t capacity);
    TFileBuffer(const TFileBuffer&) = delete;
    TFileBuffer& operator=(const TFileBuffer&) = delete;

    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
    std::size_t Capacity() const { return Room; }
    // Gives the memory behind the first used bytes back to the system; the buffer keeps only
    // used bytes of room.
    void Shrink(std::size_t used);

    void Retain() { ++Count; }
    // Unmaps the buffer with the last release.
    void Release();

private:
    TFileBuffer(std::size_t mapped, std::size_t room, bool ownMapping);
    ~TFileBuffer() = default;

    std::size_t Count = 1;
    std::size_t Mapped; // bytes of the mapping, this header included
    std::size_t Room;
    bool OwnMapping; // mapped on its own (else a small buffer from the heap)
};

// A counted reference to a buffer; empty when it refers to none.
class TFileBufferRef
{
public:
    TFileBufferRef() = default;
    // Takes over the count Create gave.
    static TFileBufferRef Adopt(TFileBuffer* buffer)
    {
        TFileBufferRef ref;
        ref.Buffer = buffer;
        return ref;
    }
    TFileBufferRef(const TFileBufferRef& other)
        : Buffer(other.Buffer)
    {
        if (Buffer)
            Buffer->Retain();
    }
    TFileBufferRef(TFileBufferRef&& other) noexcept
        : Buffer(other.Buffer)
    {
        other.Buffer = nullptr;
    }
    TFileBufferRef& operator=(TFileBufferRef other) noexcept
    {
        std::swap(Buffer, other.Buffer);
        return *this;
    }
    ~TFileBufferRef()
    {
        if (Buffer)
            Buffer->Release();
    }

    TFileBuffer* Get() const { return Buffer; }
    TFileBuffer* operator->() const { return Buffer; }
    explicit operator bool() const { return Buffer != nullptr; }

private:
    TFileBuffer* Buffer = nullptr;
};

} // namespace vornell
