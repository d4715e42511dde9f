// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Timing and reporting shared by the benchmark programs; bench/run.sh reads the report lines.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

using TClock = std::chrono::steady_clock;

inline double Ms(TClock::time_point from, TClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

inline double MillisecondsSince(TClock::time_point start)
{
    return Ms(start, TClock::now());
}

// "WHAT best B ms   median M ms", WHAT padded to width.
inline void Report(const char* what, std::vector<double> times, int width = 8)
{
    std::sort(times.begin(), times.end());
    std::printf("%-*s best %8.1f ms   median %8.1f ms\n", width, what, times.front(),
        times[times.size() / 2]);
}

// The same numbers on every run, so that generated notebooks keep their bytes.
struct TRandom
{
    std::uint64_t State = 0x9E3779B97F4A7C15ULL;
    std::uint32_t Next()
    {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(State >> 33);
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }
};
