#include "test_support.h"

#include "tree/errors.h"

#include <gtest/gtest.h>

#include <random>

namespace vornell::test {
namespace {

// Random tree files built from the pieces the reader cares about: markers, levels of every
// kind, blank and marker-like lines, lone line ends and stray text. Whatever the reader makes of
// such a file, saving it and reading the result again must give the same tree.
std::string RandomTreeFile(std::mt19937& random)
{
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const pieces[] = { "<node>", "<end node> 5P9i0s8y19Z", "", " ", "\t", "text",
        "caf\xc3\xa9", "\xe9t\xe9", "a\nb", "<node> ", "<qx-Vornell version 0.9>" };
    std::string file;
    const int records = pick(12);
    for (int r = 0; r < records; ++r) {
        if (pick(4) == 0)
            file += std::string(pieces[pick(11)]) + "\r\n";
        file += "<node>\r\n";
        file += std::string(pieces[2 + pick(9)]) + (pick(5) == 0 ? "\r" : "\r\n");
        if (pick(40) == 0)
            file += "2x\r\n";
        else
            file += std::to_string(pick(6) - 1) + (pick(4) == 0 ? " extra" : "") + "\r\n";
        for (int line = pick(4); line > 0; --line)
            file += std::string(pieces[2 + pick(8)]) + (pick(6) == 0 ? "\r" : "\r\n");
        if (pick(8) != 0)
            file += "<end node> 5P9i0s8y19Z\r\n";
    }
    if (pick(6) == 0)
        file.resize(
            file.size() - static_cast<std::size_t>(pick(static_cast<int>(file.size()) + 1)));
    return file;
}

TEST(TreeFileRoundTrip, SavingWhatWasReadReadsBackTheSame)
{
    TTempDir dir;
    std::mt19937 random(20261222);
    for (int i = 0; i < 3000; ++i) {
        const std::string file = RandomTreeFile(random);
        SCOPED_TRACE(testing::PrintToString(file));
        WriteBytes(dir / "f.qxt", file);
        TDoc first;
        try {
            first.Tree.LoadFromFile((dir / "f.qxt").string(), nullptr);
        } catch (const EVornellError& e) {
            ASSERT_STREQ(e.what(), "Invalid numeric input");
        }
        first.Tree.SaveToFile((dir / "f.qxt").string(), first.Nodes.GetFirstNode());
        TDoc second;
        second.Tree.LoadFromFile((dir / "f.qxt").string(), nullptr);
        // Saving goes through the article's lines, so a lone line feed inside an article line
        // comes back as a line end; titles keep theirs.
        for (TTreeNode* n = first.Nodes.GetFirstNode(); n; n = n->GetNext()) {
            TStringList lines;
            first.Tree.GetArticleLines(n, lines);
            first.Tree.StoreArticle(n, lines);
        }
        ASSERT_EQ(Dump(second.Tree), Dump(first.Tree));
    }
}

} // namespace
} // namespace vornell::test
