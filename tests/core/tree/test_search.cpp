// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include <gtest/gtest.h>

namespace vornell::test {
namespace {

// search.qxt, opened as "search":
//   search  [Intro: the abc of it]
//     Alpha  [aaa]
//       xAbCx
//       Beta  [find abc here | and ABC again]
//     ABC  [abc]
//       Élan  [élan  abc]       (UTF-8: É and é are two bytes each)
//     Omega  [ abc at the end]
class SearchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Doc.Tree.LoadFromFile(std::string(VORNELL_FIXTURES) + "/search.qxt", nullptr);
    }

    TTreeNode* Node(const std::string& path)
    {
        return path.empty() ? Doc.Nodes.GetFirstNode() : Doc.Tree.FindNodeByPath(nullptr, path);
    }

    // Every match of a search to its end, one "path TAB position" each.
    std::vector<std::string> Matches(
        int mode, const std::string& text, bool caseSensitive, TTreeNode* selected)
    {
        Doc.View.Select(selected);
        Search.SearchType = static_cast<std::uint8_t>(mode);
        Search.SearchText = text;
        Search.CaseSensitive = caseSensitive;
        std::vector<std::string> found;
        SearchToEnd(Doc.Tree, Search, [&](const TTreeNode* node, std::int64_t pos) {
            found.push_back(Doc.Tree.GetNodePath(node) + "\t" + std::to_string(pos));
        });
        return found;
    }

    TDoc Doc;
    TTreeSearchRecord Search;
};

TEST(SearchPos, FoldsOnlyAsciiCapitalsAndKeepsSpaces)
{
    struct TCase
    {
        const char* Text;
        const char* Subject;
        bool CaseSensitive;
        std::int64_t Pos;
    };
    const TCase cases[] = {
        { "abc", "ABC", false, 1 },
        { "abc", "xAbCx", false, 2 },
        { "abc", "ABC", true, 0 },
        { "abc", "xAbCx", true, 0 },
        { "AbC", "zzabc", false, 3 },
        { "\xc3\xa9", "\xc3\x89", false, 0 }, // é does not match É
        { "\xc9", "\xe9", false, 0 }, // nor in Windows-1252
        { "[", "{", false, 0 }, // 0x5B and 0x7B differ by 32 but are no letters
        { " abc", "xabc abc", false, 5 },
        { "abc ", "abc", false, 0 },
        { "aab", "aaab", false, 2 },
        { "b", "aAaB", false, 4 },
        { "", "abc", false, 0 },
        { "abcd", "abc", false, 0 },
        { "a", "", false, 0 },
        // The rarest byte of the text anchors the scan, wherever it lies in the text.
        { "eez", "eeeez", true, 3 },
        { "zee", "zezeeze", true, 3 },
        { "eqe", "EQEeqe", true, 4 },
        { "eqe", "EeQqE", false, 0 },
        { "Zz", "zZz", true, 2 },
        { "the q", "xthe q", false, 2 },
        { "abz", "ab", false, 0 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " in " + c.Subject);
        EXPECT_EQ(SearchPos(c.Text, c.Subject, c.CaseSensitive), c.Pos);
    }
    // Bytes after a NUL are searched like any other.
    EXPECT_EQ(SearchPos(std::string_view("\0B", 2), std::string_view("a\0b", 3), false), 2);
}

struct TSearchCase
{
    const char* Name;
    int Mode;
    const char* Text;
    bool CaseSensitive;
    const char* Selected; // a node path; empty for the root
    std::vector<std::string> Expected;
};

class SearchModes : public SearchTest, public testing::WithParamInterface<TSearchCase>
{
};

TEST_P(SearchModes, FindEveryMatchOnceInOrder)
{
    const TSearchCase& c = GetParam();
    EXPECT_EQ(Matches(c.Mode, c.Text, c.CaseSensitive, Node(c.Selected)), c.Expected);
}

const TSearchCase kSearchCases[] = {
    { "AllTitles", 0, "abc", false, "search/omega", { "search/Alpha/xAbCx\t0", "search/ABC\t0" } },
    { "AllTitlesCaseSensitive", 0, "ABC", true, "", { "search/ABC\t0" } },
    { "AllTitlesNothing", 0, "abc", true, "", {} },
    { "AccentedCapitalIsNotFolded", 0, "\xc3\xa9lan", false, "", {} },
    { "AsciiCapitalsFoldAroundAccents", 0, "\xc3\x89LAN", false, "",
        { "search/ABC/\xc3\x89lan\t0" } },
    { "AllArticles", 1, "abc", false, "search/omega",
        { "search\t12", "search/Alpha/Beta\t6", "search/Alpha/Beta\t20", "search/ABC\t1",
            "search/ABC/\xc3\x89lan\t8", "search/Omega\t2" } },
    { "AllArticlesCaseSensitive", 1, "abc", true, "",
        { "search\t12", "search/Alpha/Beta\t6", "search/ABC\t1", "search/ABC/\xc3\x89lan\t8",
            "search/Omega\t2" } },
    { "LeadingSpaceCounts", 1, " abc", false, "",
        { "search\t11", "search/Alpha/Beta\t5", "search/Alpha/Beta\t19",
            "search/ABC/\xc3\x89lan\t7", "search/Omega\t1" } },
    { "SubtreeTitlesStayInTheSubtree", 2, "abc", false, "search/alpha",
        { "search/Alpha/xAbCx\t0" } },
    { "SubtreeTitlesFromTheRoot", 2, "abc", false, "",
        { "search/Alpha/xAbCx\t0", "search/ABC\t0" } },
    { "SubtreeTitlesOfALeaf", 2, "abc", false, "search/omega", {} },
    // Resuming two past the match start skips the middle a of "aaa".
    { "SubtreeArticlesResumeTwoOn", 3, "a", false, "search/alpha",
        { "search/Alpha\t1", "search/Alpha\t3", "search/Alpha/Beta\t6", "search/Alpha/Beta\t16",
            "search/Alpha/Beta\t20", "search/Alpha/Beta\t24", "search/Alpha/Beta\t26" } },
    { "SubtreeTitleThenArticleThenChildren", 4, "abc", false, "search/abc",
        { "search/ABC\t0", "search/ABC\t1", "search/ABC/\xc3\x89lan\t8" } },
    { "TotalTree", 5, "abc", false, "search/omega",
        { "search\t12", "search/Alpha/xAbCx\t0", "search/Alpha/Beta\t6", "search/Alpha/Beta\t20",
            "search/ABC\t0", "search/ABC\t1", "search/ABC/\xc3\x89lan\t8", "search/Omega\t2" } },
    // Each find again resumes one past the match start.
    { "CurrentArticleResumesOneOn", 6, "a", false, "search/alpha",
        { "search/Alpha\t1", "search/Alpha\t2", "search/Alpha\t3" } },
    { "CurrentArticleOnly", 6, "abc", false, "search/abc", { "search/ABC\t1" } },
    { "CurrentArticleWithoutOne", 6, "abc", false, "search/alpha/xabcx", {} },
};

INSTANTIATE_TEST_SUITE_P(Fixture, SearchModes, testing::ValuesIn(kSearchCases),
    [](const testing::TestParamInfo<TSearchCase>& info) { return std::string(info.param.Name); });

TEST_F(SearchTest, NothingSelectedOrNoNodesFindsNothing)
{
    for (int mode : { 2, 3, 4, 6 }) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Matches(mode, "abc", false, nullptr), std::vector<std::string> {});
    }
    Doc.Tree.ClearTree();
    for (int mode = 0; mode <= 6; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Matches(mode, "abc", false, nullptr), std::vector<std::string> {});
        Doc.Tree.FindAgain(Search);
        EXPECT_EQ(Search.FoundNode, nullptr);
    }
}

TEST_F(SearchTest, FindAgainContinuesFromTheSelectedNode)
{
    Doc.View.Select(Node(""));
    Search.SearchType = AllArticles;
    Search.SearchText = "abc";
    Doc.Tree.NewSearch(Search);
    ASSERT_EQ(Search.FoundNode, Node(""));
    ASSERT_EQ(Search.FoundPos, 12);

    // Another node: its article from two past the previous match start, then onwards.
    Doc.View.Select(Node("search/alpha/beta"));
    Doc.Tree.FindAgain(Search);
    EXPECT_EQ(Search.FoundNode, Node("search/alpha/beta"));
    EXPECT_EQ(Search.FoundPos, 20);

    // Bounded by level, not by ancestry: a node at least as deep as the start runs to the end.
    Search.SearchType = SubtreeArticles;
    Doc.View.Select(Node("search/alpha"));
    Doc.Tree.NewSearch(Search);
    ASSERT_EQ(Search.FoundNode, Node("search/alpha/beta"));
    Doc.View.Select(Node("search/abc"));
    Doc.Tree.FindAgain(Search);
    EXPECT_EQ(Search.FoundNode, Node("search/abc/\xc3\x89lan"));

    // A node shallower than the start finds nothing, and so does every later find again.
    Doc.View.Select(Node(""));
    Doc.Tree.FindAgain(Search);
    EXPECT_EQ(Search.FoundNode, nullptr);
    Doc.View.Select(Node("search/abc"));
    Doc.Tree.FindAgain(Search);
    EXPECT_EQ(Search.FoundNode, nullptr);
}

TEST_F(SearchTest, CurrentArticleFindAgainNeedsTheSearchedNode)
{
    Doc.View.Select(Node("search/alpha"));
    Search.SearchType = CurrentArticle;
    Search.SearchText = "a";
    Doc.Tree.NewSearch(Search);
    ASSERT_EQ(Search.FoundPos, 1);
    Doc.View.Select(Node("search/abc"));
    EXPECT_FALSE(Doc.Tree.FindAgainInArticle(Search, 2));
    EXPECT_EQ(Search.FoundPos, 1);

    // Once the searched node is gone, find again runs and finds nothing.
    Doc.View.Select(Node("search/alpha"));
    Search.ForgetNodes(Node("search/alpha"));
    EXPECT_TRUE(Doc.Tree.FindAgainInArticle(Search, 2));
    EXPECT_EQ(Search.FoundPos, 0);
}

TEST_F(SearchTest, ForgettingADeletedSubtreeEndsTheSearch)
{
    Doc.View.Select(Node("search/alpha"));
    Search.SearchType = SubtreeArticles;
    Search.SearchText = "abc";
    Doc.Tree.NewSearch(Search);
    ASSERT_EQ(Search.FoundNode, Node("search/alpha/beta"));

    Search.ForgetNodes(Node("search/abc")); // not referenced: nothing changes
    EXPECT_EQ(Search.FoundNode, Node("search/alpha/beta"));
    EXPECT_EQ(Search.StartNode, Node("search/alpha"));

    TTreeNode* alpha = Node("search/alpha");
    Search.ForgetNodes(alpha);
    Doc.Tree.DeleteNode(alpha);
    EXPECT_EQ(Search.StartNode, nullptr);
    EXPECT_EQ(Search.CurrentNode, nullptr);
    EXPECT_EQ(Search.FoundNode, nullptr);
    Doc.View.Select(Node("search/abc"));
    Doc.Tree.FindAgain(Search);
    EXPECT_EQ(Search.FoundNode, nullptr);
}

// Find again resumes an article two characters after the start of the previous match, counted in
// characters of the document's encoding: "\xc3\xa9" is one character in UTF-8.
TEST(SearchResumption, CountsCharactersInEitherEncoding)
{
    const struct
    {
        TTextEncoding Encoding;
        std::string Article;
        std::string Text;
        std::vector<std::int64_t> Positions;
    } cases[] = {
        { TTextEncoding::Utf8, "\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9", "\xc3\xa9", { 1, 5, 8 } },
        { TTextEncoding::Windows1252, "\xe9\xe9\xe9 \xe9", "\xe9", { 1, 3, 5 } },
    };
    for (const auto& c : cases) {
        for (const int mode :
            { AllArticles, SubtreeArticles, SubtreeArticlesAndNodes, AllArticlesAndNodes }) {
            SCOPED_TRACE(testing::PrintToString(c.Article) + " in mode " + std::to_string(mode));
            TDoc doc;
            doc.Tree.Encoding = c.Encoding;
            TTreeNode* root = doc.Tree.AddChildNode(nullptr, "r", TTitleEdit::Start);
            doc.Tree.SetArticle(root, TStringList { c.Article });
            TTreeSearchRecord search;
            search.SearchType = static_cast<std::uint8_t>(mode);
            search.SearchText = c.Text;
            std::vector<std::int64_t> found;
            SearchToEnd(doc.Tree, search,
                [&](const TTreeNode*, std::int64_t pos) { found.push_back(pos); });
            EXPECT_EQ(found, c.Positions);
        }
    }
}

TEST(SearchDeepTree, WalksAChainWithoutRecursion)
{
    TDoc doc;
    TTreeNode* node = nullptr;
    for (int i = 0; i < 200000; ++i)
        node = doc.Nodes.AddChild(node, "n");
    doc.Nodes.SetText(node, "last");
    TTreeSearchRecord search;
    search.SearchText = "LAST";
    doc.View.Select(doc.Nodes.GetFirstNode());
    std::vector<int> levels;
    SearchToEnd(doc.Tree, search,
        [&](const TTreeNode* found, std::int64_t) { levels.push_back(found->Level()); });
    EXPECT_EQ(levels, std::vector<int> { 199999 });
}

} // namespace
} // namespace vornell::test
