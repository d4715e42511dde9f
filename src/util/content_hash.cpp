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

std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 33);
}

} // namespace

TContentHash::TContentHash()
{
    std::copy_n(kKeys.begin() + 32, kLanes, Lanes.begin());
}

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORNELL_HASH_X86 1

// The stripes of TContentHash in vectors of two lanes (SSE2, which every x86-64 processor has)
// or of four (AVX2, where the processor has it).
void StripesSse2(
    std::uint64_t* lanes, const unsigned char* bytes, std::size_t first, std::size_t count)
{
    __m128i acc[4];
    for (int i = 0; i < 4; ++i)
        acc[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + 2 * i));
    for (std::size_t s = first; s < first + count; ++s, bytes += 64) {
        for (int i = 0; i < 4; ++i) {
            const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes) + i);
            const __m128i key
                = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kKeys[s + 2 * i]));
            const __m128i keyed = _mm_xor_si128(data, key);
            const __m128i product = _mm_mul_epu32(keyed, _mm_srli_epi64(keyed, 32));
            const __m128i swapped = _mm_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2));
            acc[i] = _mm_add_epi64(acc[i], _mm_add_epi64(product, swapped));
        }
    }
    for (int i = 0; i < 4; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 2 * i), acc[i]);
}

__attribute__((target("avx2"))) void StripesAvx2(
    std::uint64_t* lanes, const unsigned char* bytes, std::size_t first, std::size_t count)
{
    __m256i acc[2];
    for (int i = 0; i < 2; ++i)
        acc[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 4 * i));
    for (std::size_t s = first; s < first + count; ++s, bytes += 64) {
        for (int i = 0; i < 2; ++i) {
            const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes) + i);
            const __m256i key
                = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kKeys[s + 4 * i]));
            const __m256i keyed = _mm256_xor_si256(data, key);
            const __m256i product = _mm256_mul_epu32(keyed, _mm256_srli_epi64(keyed, 32));
            const __m256i swapped = _mm256_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2));
            acc[i] = _mm256_add_epi64(acc[i], _mm256_add_epi64(product, swapped));
        }
    }
    for (int i = 0; i < 2; ++i)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 4 * i), acc[i]);
}

const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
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

// Elsewhere the same in plain code.
void StripesPlain(
    std::uint64_t* lanes, const unsigned char* bytes, std::size_t first, std::size_t count)
{
    for (std::size_t s = first; s < first + count; ++s, bytes += 64) {
        // The bytes themselves go into the neighbouring lane too: a product of zero loses
        // nothing.
        for (std::size_t i = 0; i < 8; i += 2) {
            const std::uint64_t even = Load64(bytes + 8 * i);
            const std::uint64_t odd = Load64(bytes + 8 * i + 8);
            const std::uint64_t evenKeyed = even ^ kKeys[s + i];
            const std::uint64_t oddKeyed = odd ^ kKeys[s + i + 1];
            lanes[i] += (evenKeyed & 0xFFFFFFFFU) * (evenKeyed >> 32) + odd;
            lanes[i + 1] += (oddKeyed & 0xFFFFFFFFU) * (oddKeyed >> 32) + even;
        }
    }
}

#endif

} // namespace

void TContentHash::Stripes(std::array<std::uint64_t, kLanes>& lanes, const unsigned char* bytes,
    std::size_t first, std::size_t count)
{
#ifdef VORNELL_HASH_X86
    if (kHasAvx2)
        StripesAvx2(lanes.data(), bytes, first, count);
    else
        StripesSse2(lanes.data(), bytes, first, count);
#else
    StripesPlain(lanes.data(), bytes, first, count);
#endif
}

void TContentHash::Scramble(std::array<std::uint64_t, kLanes>& lanes)
{
    for (std::size_t i = 0; i < kLanes; ++i) {
        std::uint64_t lane = lanes[i];
        lane ^= lane >> 47;
        lane ^= kKeys[24 + i];
        lanes[i] = lane * 0x9E3779B1U;
    }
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
        Stripes(Lanes, Partial.data(), StripeInBlock, 1);
        if (++StripeInBlock == kStripesPerBlock) {
            Scramble(Lanes);
            StripeInBlock = 0;
        }
    }
    while (size >= kStripe) {
        const std::size_t count = std::min(size / kStripe, kStripesPerBlock - StripeInBlock);
        Stripes(Lanes, bytes, StripeInBlock, count);
        bytes += count * kStripe;
        size -= count * kStripe;
        StripeInBlock += count;
        if (StripeInBlock == kStripesPerBlock) {
            Scramble(Lanes);
            StripeInBlock = 0;
        }
    }
    std::memcpy(Partial.data(), bytes, size);
    PartialSize = size;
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
