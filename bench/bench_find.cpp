// SPDX-License-Identifier: GPL-3.0-or-later
// Times Find in notebook's engine over a whole tree file in the document core.
//   bench_find FILE [ROUNDS=5] [EVERY=100]
// The word "foo" is put at the start of the article of every EVERY-th node (in memory), so that
// it occurs in about 1 % of the nodes; then each search lists every match with its node and line,
// and the text around it for the first 10,000 rows, as the panel keeps them. The baseline is
// memmem of a text that is not there over every title and article of the same tree. "worker" is
// the panel's way: the texts copied in batches to the worker thread and its reports collected.
// Prints the best and the median of each in milliseconds.
#include "bench_support.h"
#include "tree/detached_view.h"
#include "tree/find_worker.h"
#include "tree/notebook_search.h"
#include "tree/tree.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRows = 10000;

std::size_t Time(int rounds, std::vector<double>& times, const std::function<std::size_t()>& run)
{
    std::size_t result = 0;
    for (int round = 0; round < rounds; ++round) {
        const TClock::time_point start = TClock::now();
        result = run();
        times.push_back(MillisecondsSince(start));
    }
    return result;
}

void Line(const char* what, std::vector<double> times, std::size_t matches)
{
    std::sort(times.begin(), times.end());
    std::printf("%-28s best %8.1f ms   median %8.1f ms   %zu matches\n", what, times.front(),
        times[times.size() / 2], matches);
}

// Every match as the list needs it, and the context of the rows shown.
std::size_t FindAll(const vornell::TTree& tree, const vornell::TFindPattern& pattern)
{
    vornell::TFindMatcher matcher(pattern);
    std::vector<vornell::TNodeMatch> list;
    std::vector<vornell::TMatchContext> shown;
    const vornell::TTreeNode* last = nullptr;
    std::size_t rows = 0;
    vornell::FindInScope(tree, matcher, {}, [&](const vornell::TNodeMatch& match) {
        list.push_back(match);
        rows += match.Node != last ? 2 : 1;
        last = match.Node;
        if (rows <= kRows) {
            const std::string_view text = match.Field == vornell::TFindField::Title
                ? std::string_view(match.Node->Text())
                : tree.GetArticleText(match.Node);
            shown.push_back(vornell::MatchContext(text, tree.Encoding, match.Start, match.Length));
        }
        return true;
    });
    return list.size();
}

// The panel's way, without the window: batches of up to 4 MiB, four of them ahead.
std::size_t FindThroughWorker(
    const vornell::TTree& tree, const std::shared_ptr<const vornell::TFindPattern>& pattern)
{
    std::mutex lock;
    std::condition_variable reported;
    std::size_t reports = 0;
    std::size_t matches = 0;
    vornell::TFindWorker worker([&](vornell::TFindReport report) {
        std::lock_guard<std::mutex> guard(lock);
        ++reports;
        for (const vornell::TFoundNode& node : report.Nodes)
            matches += static_cast<std::size_t>(node.Matches);
        reported.notify_all();
    });
    worker.Begin(pattern, tree.Encoding, kRows);
    std::size_t pushed = 0;
    vornell::TFindBatch batch;
    const auto push = [&] {
        {
            std::unique_lock<std::mutex> guard(lock);
            reported.wait(guard, [&] { return pushed - reports < 4; });
        }
        worker.Push(std::move(batch));
        batch = {};
        ++pushed;
    };
    vornell::ForEachNodeInScope(tree, {}, [&](vornell::TTreeNode* node) {
        batch.Add(tree, node, *pattern);
        if (batch.Bytes.size() >= (4u << 20))
            push();
        return true;
    });
    push();
    std::unique_lock<std::mutex> guard(lock);
    reported.wait(guard, [&] { return reports == pushed; });
    return matches;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_find FILE [ROUNDS] [EVERY]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int every = argc > 3 ? std::max(1, std::atoi(argv[3])) : 100;
    vornell::TTreeNodes nodes;
    vornell::TDetachedView view;
    vornell::TTree tree(nodes, view);
    tree.LoadFromFile(argv[1], nullptr);
    std::size_t marked = 0;
    std::size_t index = 0;
    for (vornell::TTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext(), ++index) {
        if (index % static_cast<std::size_t>(every) != static_cast<std::size_t>(every / 2))
            continue;
        tree.StoreArticleText(n, "foo " + std::string(tree.GetArticleText(n)));
        ++marked;
    }
    std::printf("%zu nodes, \"foo\" in %zu of them\n", nodes.Count(), marked);

    const std::string absent = "zqxjv quartz";
    std::vector<double> times;
    std::size_t found = Time(rounds, times, [&] {
        std::size_t count = 0;
        for (const vornell::TTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext())
            for (const std::string_view s : { std::string_view(n->Text()), tree.GetArticleText(n) })
                if (memmem(s.data(), s.size(), absent.data(), absent.size()))
                    ++count;
        return count;
    });
    Line("memmem baseline", times, found);

    const struct
    {
        const char* Name;
        const char* Text;
        bool MatchCase;
        bool Regex;
    } searches[] = {
        { "find, match case", "foo", true, false },
        { "find, any case", "foo", false, false },
        { "find, regex", "\\bfo+\\w*", false, true },
    };
    for (const auto& search : searches) {
        vornell::TFindOptions options;
        options.MatchCase = search.MatchCase;
        options.RegularExpression = search.Regex;
        const auto pattern = std::make_shared<vornell::TFindPattern>(search.Text, options);
        times.clear();
        found = Time(rounds, times, [&] { return FindAll(tree, *pattern); });
        Line(search.Name, times, found);
        times.clear();
        found = Time(rounds, times, [&] { return FindThroughWorker(tree, pattern); });
        Line((std::string(search.Name) + ", worker").c_str(), times, found);
    }
    return 0;
}
