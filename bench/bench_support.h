// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Timing and reporting shared by the benchmark programs; bench/run.sh reads the report lines.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

// Copies from to to and waits until the copy is on the disk. Writing over a file truncates it,
// and ext4 then starts writing the new content out when it is closed; without the fsync that
// write-out of the whole copy would still be running during the timed save and slow its fsync
// (at 100k nodes by about 70 ms), a cost of this set-up and not of the window.
inline void CopyToDisk(const std::string& from, const std::string& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        std::perror(to.c_str());
        std::exit(1);
    }
    ::close(fd);
}
