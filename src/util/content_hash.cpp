// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/content_hash.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vornell {

namespace {

constexpr std::uint64_t SplitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Keys of the lanes: stripe s of a block takes kKeys[s .. s + 7], the block's mix kKeys[24 ..
// 31], the start kKeys[32 .. 39] and the end kKeys[40 .. 47].
constexpr auto kKeys = [] {
    std::array<std::uint64_t, 48> keys {};
    std::uint64_t state = 0x566F726E656C6C31ULL;
    for (std::uint64_t& key : keys)
        key = SplitMix(state);
    return keys;
}();
constexpr std::size_t kStripesPerBlock = 16;
constexpr std::uint64_t kScramble = 0x9E3779B1U;

std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 33);
}

// Each form below accumulates count stripes of 64 bytes from bytes into the eight lanes, the first
// being stripe `stripe` of its block, and mixes the lanes at the end of each block; it answers
// the stripe of the block that comes next. Per stripe and lane: the lane's 8 bytes, keyed, give
// the product of their two halves, and the bytes themselves go into the neighbouring lane too
// (a product of zero loses nothing). At a block's end each lane is shifted into itself, keyed and
// multiplied. All forms give the same values.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORNELL_HASH_X86 1

// Vectors of two lanes: SSE2, which every x86-64 processor has.
std::size_t StripesSse2(
    std::uint64_t* lanes, const unsigned char* bytes, std::size_t stripe, std::size_t count)
{
    __m128i acc[4];
    for (int i = 0; i < 4; ++i)
        acc[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + 2 * i));
    const __m128i scramble = _mm_set1_epi64x(kScramble);
    for (; count > 0; --count, bytes += 64) {
        for (int i = 0; i < 4; ++i) {
            const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes) + i);
            const __m128i key
                = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kKeys[stripe + 2 * i]));
            const __m128i keyed = _mm_xor_si128(data, key);
            const __m128i product = _mm_mul_epu32(keyed, _mm_srli_epi64(keyed, 32));
            const __m128i swapped = _mm_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2));
            acc[i] = _mm_add_epi64(acc[i], _mm_add_epi64(product, swapped));
        }
        if (++stripe < kStripesPerBlock)
            continue;
        stripe = 0;
        for (int i = 0; i < 4; ++i) {
            __m128i lane = _mm_xor_si128(acc[i], _mm_srli_epi64(acc[i], 47));
            lane = _mm_xor_si128(
                lane, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kKeys[24 + 2 * i])));
            acc[i] = _mm_add_epi64(_mm_mul_epu32(lane, scramble),
                _mm_slli_epi64(_mm_mul_epu32(_mm_srli_epi64(lane, 32), scramble), 32));
        }
    }
    for (int i = 0; i < 4; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 2 * i), acc[i]);
    return stripe;
}

// Vectors of four lanes: AVX2.
__attribute__((target("avx2"))) std::size_t StripesAvx2(
    std::uint64_t* lanes, const unsigned char* bytes, std::size_t stripe, std::size_t count)
{
    __m256i acc[2];
    for (int i = 0; i < 2; ++i)
        acc[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 4 * i));
    const __m256i scramble = _mm256_set1_epi64x(kScramble);
    for (; count > 0; --count, bytes += 64) {
        for (int i = 0; i < 2; ++i) {
            const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes) + i);
            const __m256i key
                = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kKeys[stripe + 4 * i]));
            const __m256i keyed = _mm256_xor_si256(data, key);
            const __m256i product = _mm256_mul_epu32(keyed, _mm256_srli_epi64(keyed, 32));
            const __m256i swapped = _mm256_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2));
            acc[i] = _mm256_add_epi64(acc[i], _mm256_add_epi64(product, swapped));
        }
        if (++stripe < kStripesPerBlock)
            continue;
        stripe = 0;
        for (int i = 0; i < 2; ++i) {
            __m256i lane = _mm256_xor_si256(acc[i], _mm256_srli_epi64(acc[i], 47));
            lane = _mm256_xor_si256(
                lane, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kKeys[24 + 4 * i])));
            acc[i] = _mm256_add_epi64(_mm256_mul_epu32(lane, scramble),
                _mm256_slli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(lane, 32), scramble), 32));
        }
    }
    for (int i = 0; i < 2; ++i)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 4 * i), acc[i]);
    return stripe;
}

// All eight lanes in one vector: AVX-512. (GCC 12 takes the headers' undefined vectors for
// uninitialized ones.)
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f"))) std::size_t StripesAvx512(
    std::uint64_t* lanes, const unsigned char* bytes, std::size_t stripe, std::size_t count)
{
    __m512i acc = _mm512_loadu_si512(lanes);
    const __m512i scramble = _mm512_set1_epi64(kScramble);
    const __m512i blockKey = _mm512_loadu_si512(&kKeys[24]);
    for (; count > 0; --count, bytes += 64) {
        const __m512i data = _mm512_loadu_si512(bytes);
        const __m512i keyed = _mm512_xor_si512(data, _mm512_loadu_si512(&kKeys[stripe]));
        const __m512i product = _mm512_mul_epu32(keyed, _mm512_srli_epi64(keyed, 32));
        const __m512i swapped = _mm512_shuffle_epi32(data, _MM_PERM_BADC);
        acc = _mm512_add_epi64(acc, _mm512_add_epi64(product, swapped));
        if (++stripe < kStripesPerBlock)
            continue;
        stripe = 0;
        const __m512i lane
            = _mm512_xor_si512(_mm512_xor_si512(acc, _mm512_srli_epi64(acc, 47)), blockKey);
        acc = _mm512_add_epi64(_mm512_mul_epu32(lane, scramble),
            _mm512_slli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(lane, 32), scramble), 32));
    }
    _mm512_storeu_si512(lanes, acc);
    return stripe;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

enum class TVectors { Sse2, Avx2, Avx512 };
const TVectors kVectors = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") ? TVectors::Avx512
        : __builtin_cpu_supports("avx2")     ? TVectors::Avx2
                                             : TVectors::Sse2;
}();
#else
// Little-endian on every machine, so that the value does not depend on it.
std::uint64_t Load64(const unsigned char* bytes)
{
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return value;
}

// Elsewhere in plain code.
std::size_t StripesPlain(
    std::uint64_t* lanes, const unsigned char* bytes, std::size_t stripe, std::size_t count)
{
    for (; count > 0; --count, bytes += 64) {
        for (std::size_t i = 0; i < 8; i += 2) {
            const std::uint64_t even = Load64(bytes + 8 * i);
            const std::uint64_t odd = Load64(bytes + 8 * i + 8);
            const std::uint64_t evenKeyed = even ^ kKeys[stripe + i];
            const std::uint64_t oddKeyed = odd ^ kKeys[stripe + i + 1];
            lanes[i] += (evenKeyed & 0xFFFFFFFFU) * (evenKeyed >> 32) + odd;
            lanes[i + 1] += (oddKeyed & 0xFFFFFFFFU) * (oddKeyed >> 32) + even;
        }
        if (++stripe < kStripesPerBlock)
            continue;
        stripe = 0;
        for (std::size_t i = 0; i < 8; ++i)
            lanes[i] = (lanes[i] ^ (lanes[i] >> 47) ^ kKeys[24 + i]) * kScramble;
    }
    return stripe;
}
#endif

} // namespace

TContentHash::TContentHash()
{
    std::copy_n(kKeys.begin() + 32, kLanes, Lanes.begin());
}

std::size_t TContentHash::Stripes(std::array<std::uint64_t, kLanes>& lanes,
    const unsigned char* bytes, std::size_t stripe, std::size_t count)
{
#ifdef VORNELL_HASH_X86
    switch (kVectors) {
    case TVectors::Avx512:
        return StripesAvx512(lanes.data(), bytes, stripe, count);
    case TVectors::Avx2:
        return StripesAvx2(lanes.data(), bytes, stripe, count);
    case TVectors::Sse2:
        break;
    }
    return StripesSse2(lanes.data(), bytes, stripe, count);
#else
    return StripesPlain(lanes.data(), bytes, stripe, count);
#endif
}

void TContentHash::Feed(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();
    Total += size;
    if (PartialSize > 0) {
        const std::size_t take = std::min(size, kStripe - PartialSize);
        std::memcpy(Partial.data() + PartialSize, bytes, take);
        PartialSize += take;
        bytes += take;
        size -= take;
        if (PartialSize < kStripe)
            return;
        PartialSize = 0;
        StripeInBlock = Stripes(Lanes, Partial.data(), StripeInBlock, 1);
    }
    const std::size_t whole = size / kStripe;
    StripeInBlock = Stripes(Lanes, bytes, StripeInBlock, whole);
    std::memcpy(Partial.data(), bytes + whole * kStripe, size % kStripe);
    PartialSize = size % kStripe;
}

std::uint64_t TContentHash::Value() const
{
    std::array<std::uint64_t, kLanes> lanes = Lanes;
    if (PartialSize > 0) {
        // The last bytes, padded with zeros; the length tells them from zeros that were fed.
        std::array<unsigned char, kStripe> last {};
        std::memcpy(last.data(), Partial.data(), PartialSize);
        Stripes(lanes, last.data(), StripeInBlock, 1);
    }
    std::uint64_t h = Mix(Total ^ kKeys[40]);
    for (std::size_t i = 0; i < kLanes; ++i)
        h = Mix(h ^ (lanes[i] + kKeys[40 + i]));
    return h;
}

std::uint64_t ContentHash(std::string_view bytes)
{
    TContentHash hash;
    hash.Feed(bytes);
    return hash.Value();
}

} // namespace vornell
