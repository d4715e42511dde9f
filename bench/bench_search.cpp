// SPDX-License-Identifier: GPL-3.0-or-later
// Times searches over a whole tree file in the document core.
//   bench_search FILE [ROUNDS=5] [TEXT]
// Each search looks for a text that is not in the file (or TEXT), so it reads every title and
// article once. The baseline is memmem over the same bytes in place. Prints the best and the
// median of each in milliseconds.
#include "tree/detached_view.h"
#include "tree/tree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// Sorts its own copy of the times, so the caller's vector keeps its order. There must be at least
// one time, since front() and the median read elements without a check. The median is the element
// at size / 2: the third smallest of 5, or the upper of the two middle ones of 4.
void Report(const char* what, std::vector<double> times, std::size_t matches)
{
    std::sort(times.begin(), times.end());
    std::printf("%-28s best %8.1f ms   median %8.1f ms   %zu matches\n", what, times.front(),
        times[times.size() / 2], matches);
}

// Appends one time per round to times and returns the count of the last run; the counts of earlier
// rounds are overwritten.
std::size_t Time(int rounds, std::vector<double>& times, const std::function<std::size_t()>& run)
{
    std::size_t result = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto t0 = TClock::now();
        result = run();
        times.push_back(std::chrono::duration<double, std::milli>(TClock::now() - t0).count());
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search FILE [ROUNDS] [TEXT]\n");
        return 2;
    }
    const std::string file = argv[1];
    // atoi gives 0 for a word that is not a number; raising it to 1 keeps times from being empty
    // when Report reads it.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string text = argc > 3 ? argv[3] : "zqxjv quartz";
    vornell::TTreeNodes nodes;
    vornell::TDetachedView view;
    vornell::TTree tree(nodes, view);
    tree.LoadFromFile(file, nullptr);
    std::printf("%zu nodes, %.1f MB, searching for \"%s\"\n", nodes.Count(),
        static_cast<double>(std::filesystem::file_size(file)) / 1e6, text.c_str());

    {
        std::vector<double> times;
        const std::size_t matches = Time(rounds, times, [&] {
            std::size_t count = 0;
            for (const vornell::TTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext()) {
                // Counts texts that contain the search text, not occurrences: a title and its
                // article that both hold it add 2, while an article that holds it three times adds
                // 1.
                for (const std::string_view s :
                    { std::string_view(n->Text()), tree.GetArticleText(n) })
                    if (memmem(s.data(), s.size(), text.data(), text.size()))
                        ++count;
            }
            return count;
        });
        Report("memmem baseline", times, matches);
    }
    // The first two rows differ only in case sensitivity, so the gap between their times is the
    // cost of ignoring case.
    const struct
    {
        const char* Name;
        std::uint8_t Mode;
        bool CaseSensitive;
    } searches[] = {
        { "total tree, case sensitive", vornell::AllArticlesAndNodes, true },
        { "total tree, any case", vornell::AllArticlesAndNodes, false },
        { "all articles, any case", vornell::AllArticles, false },
        { "all titles, any case", vornell::AllNodeTitles, false },
    };
    for (const auto& search : searches) {
        std::vector<double> times;
        const std::size_t matches = Time(rounds, times, [&] {
            // A new record, and the selection set back to the first node, let each round start
            // from the same state whatever the round before left behind.
            vornell::TTreeSearchRecord record;
            record.SearchType = search.Mode;
            record.SearchText = text;
            record.CaseSensitive = search.CaseSensitive;
            view.Select(nodes.GetFirstNode());
            std::size_t count = 0;
            vornell::SearchToEnd(
                tree, record, [&](const vornell::TTreeNode*, std::int64_t) { ++count; });
            return count;
        });
        Report(search.Name, times, matches);
    }
    return 0;
}
