// SPDX-License-Identifier: GPL-3.0-or-later
// Times starting a Qt program until its main window is idle, process start included: each round
// starts PROGRAM with bench_startup_hook preloaded and waits for the hook's byte.
//   bench_startup ROUNDS HOOK PROGRAM [ARGUMENT...]
// Prints the best and the median in milliseconds. The program runs on Qt's offscreen platform
// unless QT_QPA_PLATFORM says otherwise.
#include "bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_startup ROUNDS HOOK PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    ::setenv("LD_PRELOAD", argv[2], 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        int ready[2];
        if (::pipe(ready) != 0) {
            std::perror("pipe");
            return 1;
        }
        ::setenv("VORNELL_BENCH_READY_FD", std::to_string(ready[1]).c_str(), 1);
        const auto start = TClock::now();
        pid_t child = 0;
        if (posix_spawn(&child, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
            std::perror(argv[3]);
            return 1;
        }
        ::close(ready[1]);
        char byte = 0;
        const bool idle = ::read(ready[0], &byte, 1) == 1;
        const double ms = MillisecondsSince(start);
        ::close(ready[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!idle || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench_startup: %s did not become idle\n", argv[3]);
            return 1;
        }
        times.push_back(ms);
    }
    Report("startup", times);
    return 0;
}
