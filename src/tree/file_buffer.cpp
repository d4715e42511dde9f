// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/file_buffer.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace vornell {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this a buffer comes from the heap: a mapping of its own would cost more than it saves.
constexpr std::size_t kMapFrom = std::size_t(1) << 20;

std::size_t PageSize()
{
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t RoundUp(std::size_t value, std::size_t unit)
{
    // With a unit of 4096, 4097 becomes 8192 while 4096 stays as it is.
    return (value + unit - 1) / unit * unit;
}

} // namespace

TFileBuffer::TFileBuffer(std::size_t mapped, std::size_t room, bool ownMapping)
    : Mapped(mapped)
    , Room(room)
    , OwnMapping(ownMapping)
{
}

TFileBuffer* TFileBuffer::Create(std::size_t capacity)
{
    const std::size_t header = sizeof(TFileBuffer);
    // Keeps the sums below, with header, page rounding and the extra huge page, from wrapping
    // around.
    if (capacity > SIZE_MAX / 2)
        throw std::bad_alloc();
    if (capacity < kMapFrom) {
        void* memory = ::operator new(header + capacity);
        return new (memory) TFileBuffer(header + capacity, capacity, false);
    }
    // Mapped on a huge-page boundary, so that the kernel can back it with huge pages.
    const std::size_t size = RoundUp(header + capacity, PageSize());
    // The extra 2 MiB guarantee an aligned start inside the mapping: one starting at 5 MiB is used
    // from 6 MiB, and the 1 MiB before it and the 1 MiB left at the end are unmapped.
    const std::size_t reserve = size + kHugePage;
    void* mapping
        = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t aligned = RoundUp(start, kHugePage);
    if (aligned > start)
        munmap(mapping, aligned - start);
    if (const std::size_t tail = reserve - (aligned - start) - size; tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    // Only advice: without huge pages the buffer works the same.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return new (reinterpret_cast<void*>(aligned)) TFileBuffer(size, size - header, true);
}

void TFileBuffer::Shrink(std::size_t used)
{
    if (!OwnMapping || used >= Room)
        return;
    // Only whole pages can go, so Room may stay somewhat above used.
    const std::size_t keep = RoundUp(sizeof(TFileBuffer) + used, PageSize());
    if (keep >= Mapped)
        return;
    if (munmap(reinterpret_cast<char*>(this) + keep, Mapped - keep) == 0) {
        Mapped = keep;
        Room = keep - sizeof(TFileBuffer);
    }
}

void TFileBuffer::Release()
{
    if (--Count > 0)
        return;
    // Read out first: the header lies in the memory being freed.
    const std::size_t mapped = Mapped;
    const bool ownMapping = OwnMapping;
    this->~TFileBuffer();
    if (ownMapping)
        munmap(this, mapped);
    else
        ::operator delete(this);
}

} // namespace vornell
