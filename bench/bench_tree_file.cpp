// SPDX-License-Identifier: GPL-3.0-or-later
// Times opening and saving a tree file in the document core.
//   bench_tree_file FILE [ROUNDS=5]
// Prints the best and the median of each step in milliseconds. Saving writes beside FILE, over a
// file of the same size each time, once as it is and once keeping the replaced bytes as an
// earlier version (in a versions folder beside FILE), the two in turns.
#include "bench_support.h"
#include "tree/detached_view.h"
#include "tree/tree.h"
#include "tree/versions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_tree_file FILE [ROUNDS]\n");
        return 2;
    }
    const std::string file = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string saved = file + ".bench-save.qxt";
    const std::string versioned = file + ".bench-versioned.qxt";
    const std::string versions = file + ".bench-versions";
    CopyToDisk(file, saved);
    CopyToDisk(file, versioned);
    std::vector<double> open, save, saveVersioned, clear;
    std::size_t count = 0;
    for (int round = 0; round < rounds; ++round) {
        vornell::TTreeNodes nodes;
        vornell::TDetachedView view;
        vornell::TTree tree(nodes, view);
        const auto t0 = TClock::now();
        tree.LoadFromFile(file, nullptr);
        const auto t1 = TClock::now();
        open.push_back(Ms(t0, t1));
        const auto plain = [&] {
            const auto start = TClock::now();
            tree.SaveToFile(saved, nodes.GetFirstNode());
            save.push_back(MillisecondsSince(start));
        };
        const auto keeping = [&] {
            const auto start = TClock::now();
            vornell::SaveKeepingVersion(
                tree, versioned, nodes.GetFirstNode(), versions, vornell::NowNs());
            saveVersioned.push_back(MillisecondsSince(start));
        };
        if (round % 2 == 0) {
            plain();
            keeping();
        } else {
            keeping();
            plain();
        }
        count = nodes.Count();
        const auto t2 = TClock::now();
        tree.ClearTree();
        clear.push_back(MillisecondsSince(t2));
    }
    std::filesystem::remove(saved);
    std::filesystem::remove(versioned);
    std::filesystem::remove_all(versions);
    std::printf(
        "%zu nodes, %.1f MB\n", count, static_cast<double>(std::filesystem::file_size(file)) / 1e6);
    Report("open", open);
    Report("save", save);
    Report("save, versions", saveVersioned);
    Report("clear", clear);
    return 0;
}
