// Times opening and saving a tree file in the document core.
//   bench_tree_file FILE [ROUNDS=5]
// Prints the best and the median of each step in milliseconds. Saving writes beside FILE.
#include "bench_support.h"
#include "tree/detached_view.h"
#include "tree/tree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_tree_file FILE [ROUNDS]\n");
        return 2;
    }
    const std::string file = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string saved = file + ".bench-save.qxt";
    std::vector<double> open, save, clear;
    std::size_t count = 0;
    for (int round = 0; round < rounds; ++round) {
        vornell::TTreeNodes nodes;
        vornell::TDetachedView view;
        vornell::TTree tree(nodes, view);
        const auto t0 = TClock::now();
        tree.LoadFromFile(file, nullptr);
        const auto t1 = TClock::now();
        tree.SaveToFile(saved, nodes.GetFirstNode());
        const auto t2 = TClock::now();
        count = nodes.Count();
        tree.ClearTree();
        const auto t3 = TClock::now();
        open.push_back(Ms(t0, t1));
        save.push_back(Ms(t1, t2));
        clear.push_back(Ms(t2, t3));
    }
    std::filesystem::remove(saved);
    std::printf(
        "%zu nodes, %.1f MB\n", count, static_cast<double>(std::filesystem::file_size(file)) / 1e6);
    Report("open", open);
    Report("save", save);
    Report("clear", clear);
    return 0;
}
