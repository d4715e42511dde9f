// Times what the machine itself takes to write as many bytes as FILE holds to a new file beside
// it, plus fsync: the baseline of saves and exports.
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

void WriteAndSync(const std::string& name, const std::vector<char>& bytes)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(name.c_str());
        std::exit(1);
    }
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, std::min(kChunk, bytes.size() - at));
        if (n <= 0) {
            std::perror(name.c_str());
            std::exit(1);
        }
        at += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::perror(name.c_str());
        std::exit(1);
    }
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
    std::filesystem::remove(written);
    std::printf("%.1f MB\n", static_cast<double>(bytes.size()) / 1e6);
    Report("write", write);
    return 0;
}
