// SPDX-License-Identifier: GPL-3.0-or-later
// Times what the machine itself takes to write as many bytes as FILE holds, the baselines of saves
// and exports:
//   write       to a new file beside it, plus fsync;
//   crash-safe  the least a save that cannot lose the last good file does: to a temporary file,
//               fsync, rename over the file written before (of the same size), fsync the folder.
//   bench_baseline FILE [ROUNDS=5]
// Prints the best and the median in milliseconds. Reading the file is timed by bench/run.sh with
// cat itself, and memmem over titles and articles by bench_search.
#include "bench_support.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Fail(const std::string& name)
{
    std::perror(name.c_str());
    std::exit(1);
}

void WriteAndSync(const std::string& name, const std::vector<char>& bytes)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail(name);
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, std::min(kChunk, bytes.size() - at));
        if (n <= 0)
            Fail(name);
        at += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        Fail(name);
}

// Replaces target by a temporary file with bytes, as a crash-safe save does at the least.
void ReplaceSafely(
    const std::string& target, const std::string& dir, const std::vector<char>& bytes)
{
    const std::string temporary = target + ".tmp";
    WriteAndSync(temporary, bytes);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        Fail(target);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0)
        Fail(dir);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_baseline FILE [ROUNDS]\n");
        return 2;
    }
    const std::string file = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string written = file + ".bench-baseline";
    // Bytes like the file's in count; their values do not matter to write().
    std::vector<char> bytes(std::filesystem::file_size(file), 'x');

    std::vector<double> write;
    for (int round = 0; round < rounds; ++round) {
        const auto t0 = TClock::now();
        WriteAndSync(written, bytes);
        write.push_back(Ms(t0, TClock::now()));
    }
    // Each round replaces the file the round before left, the first one write's last file.
    const std::string dir = std::filesystem::absolute(written).parent_path().string();
    std::vector<double> safe;
    for (int round = 0; round < rounds; ++round) {
        const auto t0 = TClock::now();
        ReplaceSafely(written, dir, bytes);
        safe.push_back(Ms(t0, TClock::now()));
    }
    std::filesystem::remove(written);
    std::printf("%.1f MB\n", static_cast<double>(bytes.size()) / 1e6);
    Report("write", write, 10);
    Report("crash-safe", safe, 10);
    return 0;
}
