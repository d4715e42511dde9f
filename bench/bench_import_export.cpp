// SPDX-License-Identifier: GPL-3.0-or-later
// Times the subtree exports, the statistics count and the comma separated import in the
// document core, and reports the peak memory, which shows whether the exports stream.
//   bench_import_export FILE [ROUNDS=3]
// Writes its outputs beside FILE and removes them again.
#include "bench_support.h"
#include "tree/detached_view.h"
#include "tree/tree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Linux gives ru_maxrss in KiB, so 204800 becomes 200. It is the highest resident size since the
// process began and never falls, so a later reading still includes what loading the tree took.
double PeakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_import_export FILE [ROUNDS]\n");
        return 2;
    }
    const std::string file = argv[1];
    // atoi turns text that is no number into 0, which the max raises to 1, so each list of times
    // gets at least one entry.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::string text = file + ".bench.text";
    const std::string html = file + ".bench.html";
    const std::string csv = file + ".bench.csv";

    vornell::TTreeNodes nodes;
    vornell::TDetachedView view;
    vornell::TTree tree(nodes, view);
    tree.LoadFromFile(file, nullptr);
    std::printf("%zu nodes, peak %.0f MB after opening\n", nodes.Count(), PeakMegabytes());
    {
        // The block closes the stream, so all 500,000 rows are flushed before the first import
        // reads them.
        std::ofstream out(csv, std::ios::binary);
        for (int i = 0; i < 500'000; ++i)
            out << "title " << i << ", field one ,field two,  field three\r\n";
    }

    std::vector<double> exportText, exportHtml, count, importCsv;
    for (int round = 0; round < rounds; ++round) {
        // Neighbouring steps share a time point: t1 ends the text export and begins the HTML one,
        // so nothing but the steps themselves may go between t0 and t4.
        const auto t0 = TClock::now();
        tree.ExportSubtree(text, nodes.GetFirstNode(), vornell::TExportKind::TextLayout);
        const auto t1 = TClock::now();
        tree.ExportSubtree(html, nodes.GetFirstNode(), vornell::TExportKind::HtmlPage);
        const auto t2 = TClock::now();
        std::int64_t n = 0;
        std::int64_t characters = 0;
        tree.CountSubtree(nodes.GetFirstNode(), n, characters);
        const auto t3 = TClock::now();
        tree.ImportCommaSeparated(csv, nullptr);
        const auto t4 = TClock::now();
        // Counts on the import's rows hanging under one new last top-level node. Removing it after
        // t4 keeps it untimed, and the next round starts without those rows.
        tree.DeleteSubtree(nodes.TopNode(nodes.TopCount() - 1));
        exportText.push_back(Ms(t0, t1));
        exportHtml.push_back(Ms(t1, t2));
        count.push_back(Ms(t2, t3));
        importCsv.push_back(Ms(t3, t4));
    }
    // The sizes must be read before the files are removed below. This peak covers the imports too,
    // not just the exports.
    std::printf("text %.1f MB, HTML %.1f MB, peak %.0f MB\n",
        static_cast<double>(std::filesystem::file_size(text)) / 1e6,
        static_cast<double>(std::filesystem::file_size(html)) / 1e6, PeakMegabytes());
    for (const std::string& output : { text, html, csv })
        std::filesystem::remove(output);
    Report("export text", exportText, 12);
    Report("export html", exportHtml, 12);
    Report("count", count, 12);
    Report("import csv", importCsv, 12);
    return 0;
}
