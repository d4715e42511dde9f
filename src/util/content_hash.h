// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vornell {

// A fast 64-bit hash of a stream of bytes, fed in pieces of any size: the same bytes give the
// same value however they are cut, on every machine. It tells whether a file's bytes changed; it
// is no defence against someone who wants two files to look the same.
//
// The bytes go through eight independent lanes, 64 bytes at a time, with a multiply per lane and
// no dependency between lanes, so that the processor hashes faster than a disk reads or writes
// and a compiler can vectorize the loop; every 1,024 bytes the lanes are mixed, so that moving a
// piece of the file changes the value.
class TContentHash
{
public:
    TContentHash();
    void Feed(std::string_view bytes);
    // Of everything fed so far; feeding may go on.
    std::uint64_t Value() const;

private:
    static constexpr std::size_t kLanes = 8;
    static constexpr std::size_t kStripe = 64;
    // Accumulates count stripes from bytes, the first being stripe `stripe` of its block, and
    // mixes the lanes at each block's end; answers the stripe of the block that comes next.
    static std::size_t Stripes(std::array<std::uint64_t, kLanes>& lanes, const unsigned char* bytes,
        std::size_t stripe, std::size_t count);

    std::array<std::uint64_t, kLanes> Lanes;
    std::array<unsigned char, kStripe> Partial {};
    std::size_t PartialSize = 0;
    std::size_t StripeInBlock = 0;
    std::uint64_t Total = 0;
};

// The hash of bytes fed at once.
std::uint64_t ContentHash(std::string_view bytes);

} // namespace vornell
