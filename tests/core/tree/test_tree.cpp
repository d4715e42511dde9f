// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include <gtest/gtest.h>

namespace vornell::test {
namespace {

// Lines of only blanks and tabs, or none at all, count as no article. Data() must then be null,
// whether the node never had an article or had one that is now replaced.
TEST(Article, BlankArticlesHaveNoStorage)
{
    TDoc doc;
    TTreeNode* n = doc.Tree.AddChildNode(nullptr, "n", TTitleEdit::None);
    doc.Tree.SetArticle(n, TStringList { " ", "\t", "" });
    EXPECT_EQ(n->Data(), nullptr);
    EXPECT_EQ(doc.Tree.GetArticleText(n), "");
    EXPECT_EQ(doc.Tree.GetArticleLength(n), 0u);

    // The shorter article replaces a longer one, so leftover bytes would show here: the text must
    // be exactly "short" plus CR LF, 5 + 2 = 7 bytes.
    doc.Tree.StoreArticle(n, TStringList { "long text", "second line" });
    ASSERT_NE(n->Data(), nullptr);
    doc.Tree.StoreArticle(n, TStringList { "short" });
    EXPECT_EQ(doc.Tree.GetArticleText(n), "short\r\n");
    EXPECT_EQ(doc.Tree.GetArticleLength(n), 7u);
    doc.Tree.StoreArticle(n, TStringList { "  " });
    EXPECT_EQ(n->Data(), nullptr);
}

TEST(Article, NoNodeDoesNothing)
{
    TDoc doc;
    // The list starts filled so that the check for emptiness below proves something:
    // GetArticleLines must clear what the caller passed even when there is no node to read from.
    TStringList lines { "x" };
    doc.Tree.SetArticle(nullptr, lines);
    doc.Tree.StoreArticle(nullptr, lines);
    doc.Tree.FreeArticle(nullptr);
    doc.Tree.GetArticleLines(nullptr, lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(doc.Tree.GetArticleText(nullptr), "");
    EXPECT_EQ(doc.Tree.GetArticleLength(nullptr), 0u);
    doc.Tree.DeleteNode(nullptr);
    doc.Tree.DeleteSubtree(nullptr);
    EXPECT_EQ(doc.Tree.GetNodePath(nullptr), "");
}

// CR LF is one line end, while a lone CR or LF is one of its own. So LF CR makes two ends with an
// empty line between them, and a line end at the very end of the text adds no empty line.
TEST(Article, LinesSplitAtEveryLineEndAndStopAtNul)
{
    const struct
    {
        // A std::string rather than a char pointer, because the last case holds a NUL. Its length
        // of 8 is given outright, as the text would otherwise stop after "b" and the case would
        // not test the cut.
        std::string Text;
        TStringList Lines;
    } cases[] = {
        { "", {} },
        { "a", { "a" } },
        { "a\r\n", { "a" } },
        { "a\r\n\r\nb\r\n", { "a", "", "b" } },
        { "a\rb\nc", { "a", "b", "c" } },
        { "a\n\rb", { "a", "", "b" } },
        { std::string("a\r\nb\0c\r\n", 8), { "a", "b" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(SplitTextLines(c.Text), c.Lines);
    }
}

TEST(NodeOperations, AddAndInsertPlaceAndSelect)
{
    TDoc doc;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "root", TTitleEdit::Start);
    EXPECT_EQ(doc.Nodes.GetFirstNode(), root);
    EXPECT_EQ(doc.View.SelectedNode, root);
    EXPECT_EQ(doc.View.EditedNode, root);

    TTreeNode* a = doc.Tree.AddChildNode(root, "a", TTitleEdit::None);
    // With a as the only child, After must append at row 1 and Before must put the new node at row
    // 0, the two edges of the child list.
    doc.Tree.InsertNode(a, TInsertPlace::After, "after-last", TTitleEdit::None);
    doc.Tree.InsertNode(a, TInsertPlace::Before, "before-first", TTitleEdit::Start);
    EXPECT_EQ(Dump(doc.Tree), "root\n  before-first\n  a\n  after-last\n");
    EXPECT_EQ(doc.View.SelectedNode->Text(), "before-first");
    EXPECT_EQ(doc.View.EditedNode->Text(), "before-first");
    // The insertion at row 0 pushed a from 0 to 1 and after-last from 1 to 2, so Index() must
    // follow the new rows.
    for (std::size_t i = 0; i < root->Count(); ++i)
        EXPECT_EQ(root->Child(i)->Index(), i);

    // Without a reference node the insertion goes to the top level, beside root and not below it.
    doc.Tree.InsertNode(nullptr, TInsertPlace::After, "top", TTitleEdit::None);
    EXPECT_EQ(doc.Nodes.TopCount(), 2u);
    EXPECT_EQ(doc.Tree.GetNodePath(a), "root/a");
}

TEST(NodeOperations, DeletingReleasesTheWholeBranch)
{
    TDoc doc;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "root", TTitleEdit::None);
    TTreeNode* a = doc.Tree.AddChildNode(root, "a", TTitleEdit::None);
    TTreeNode* b = doc.Tree.AddChildNode(a, "b", TTitleEdit::None);
    doc.Tree.SetArticle(b, TStringList { "x" });
    doc.Tree.AddChildNode(b, "c", TTitleEdit::None);
    doc.Tree.AddChildNode(root, "d", TTitleEdit::None);
    // Takes a, b and c, including b's article, and leaves 2 of the 5 nodes. The surviving d moves
    // up from row 1 to row 0.
    doc.Tree.DeleteSubtree(a);
    EXPECT_EQ(Dump(doc.Tree), "root\n  d\n");
    EXPECT_EQ(doc.Nodes.Count(), 2u);
    EXPECT_EQ(root->Child(0)->Index(), 0u);

    doc.Tree.ClearTree();
    EXPECT_EQ(doc.Nodes.Count(), 0u);
    EXPECT_EQ(doc.View.SelectedNode, nullptr);
    // Clearing a tree that is already empty must be harmless.
    doc.Tree.ClearTree();
}

// A top-level node left behind would become the root of the next document opened, and the next
// save would write it over that file.
TEST(NodeOperations, ClearTreeRemovesEveryTopLevelNode)
{
    TDoc doc;
    doc.Tree.AddChildNode(
        doc.Tree.AddChildNode(nullptr, "root", TTitleEdit::None), "child", TTitleEdit::None);
    doc.Tree.AddChildNode(nullptr, "second", TTitleEdit::None);
    doc.Tree.ClearTree();
    EXPECT_EQ(Dump(doc.Tree), "");
}

TEST(NodeOperations, MovesKeepLevelsAndPositions)
{
    TDoc doc;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, "root", TTitleEdit::None);
    TTreeNode* a = doc.Tree.AddChildNode(root, "a", TTitleEdit::None);
    TTreeNode* b = doc.Tree.AddChildNode(root, "b", TTitleEdit::None);
    TTreeNode* c = doc.Tree.AddChildNode(root, "c", TTitleEdit::None);
    doc.Tree.AddChildNode(a, "a1", TTitleEdit::None);

    // The whole branch moves along: a goes from level 1 to 2 and a1 from 2 to 3.
    doc.Tree.MoveNodeAsChild(a, c);
    EXPECT_EQ(Dump(doc.Tree), "root\n  b\n  c\n    a\n      a1\n");
    // naInsert places a directly before b among b's siblings; naAdd below makes it the last
    // sibling in c's list.
    doc.Nodes.MoveTo(a, b, naInsert);
    EXPECT_EQ(Dump(doc.Tree), "root\n  a\n    a1\n  b\n  c\n");
    doc.Nodes.MoveTo(a, c, naAdd);
    EXPECT_EQ(Dump(doc.Tree), "root\n  b\n  c\n  a\n    a1\n");
    // Into its own subtree: refused.
    doc.Nodes.MoveTo(a, a->getFirstChild(), naAddChild);
    EXPECT_EQ(Dump(doc.Tree), "root\n  b\n  c\n  a\n    a1\n");
    for (std::size_t i = 0; i < root->Count(); ++i)
        EXPECT_EQ(root->Child(i)->Index(), i);
    // Absolute indexes count in document order from 0: root 0, b 1, c 2, a 3, a1 4. Item is the
    // inverse and gives null past the last node.
    EXPECT_EQ(doc.Nodes.AbsoluteIndex(a->getFirstChild()), 4u);
    EXPECT_EQ(doc.Nodes.Item(4), a->getFirstChild());
    EXPECT_EQ(doc.Nodes.Item(5), nullptr);
}

// Records what a view would hear, to check the container announces every change in order.
class TRecordingObserver : public ITreeNodesObserver
{
public:
    // Titles are copied in as text when the call comes, so the log stays readable after the nodes
    // are deleted. A null parent, meaning the top level, is logged as "-".
    std::vector<std::string> Events;
    void BeforeInsert(TTreeNode* parent, std::size_t row) override
    {
        Events.push_back("insert " + (parent ? parent->Text() : "-") + " " + std::to_string(row));
    }
    void AfterInsert() override { Events.push_back("inserted"); }
    void BeforeRemove(TTreeNode* node) override { Events.push_back("remove " + node->Text()); }
    void AfterRemove() override { Events.push_back("removed"); }
    void BeforeMove(
        TTreeNode* first, std::size_t count, TTreeNode* parent, std::size_t row) override
    {
        Events.push_back("move " + first->Text() + "+" + std::to_string(count) + " "
            + (parent ? parent->Text() : "-") + " " + std::to_string(row));
    }
    void AfterMove() override { Events.push_back("moved"); }
    void TitleChanged(TTreeNode* node) override { Events.push_back("title " + node->Text()); }
    void BeforeLayoutChange(const std::vector<TTreeNode*>& parents) override
    {
        std::string event = "layout";
        for (const TTreeNode* parent : parents)
            event += " " + (parent ? parent->Text() : "-");
        Events.push_back(event);
    }
    void AfterLayoutChange() override { Events.push_back("laid out"); }
    void BeforeReset() override { Events.push_back("reset"); }
    void AfterReset() override { Events.push_back("reset done"); }
    void AboutToDelete(TTreeNode* node) override { Events.push_back("deleting " + node->Text()); }
};

// The walk gives GetNextWithin's order from every node of a tree whose levels have next
// siblings here and there, below each root and through the whole container.
TEST(NodeContainer, WalkGivesDocumentOrderFromEveryNode)
{
    TDoc doc;
    TTreeNode* top = doc.Nodes.AddChild(nullptr, "top");
    TTreeNode* parent = top;
    for (int level = 1; level <= 12; ++level) {
        TTreeNode* child = doc.Nodes.AddChild(parent, "level " + std::to_string(level));
        // Levels 4, 8 and 12 get a next sibling with a child of its own. Leaving the deepest leaf
        // therefore climbs past several levels without a sibling before it finds one, then has to
        // descend again.
        if (level % 4 == 0)
            doc.Nodes.AddChild(doc.Nodes.AddChild(parent, "after"), "below after");
        parent = child;
    }
    doc.Nodes.AddChild(parent, "leaf");
    doc.Nodes.AddChild(parent, "leaf");
    doc.Nodes.AddChild(doc.Nodes.AddChild(nullptr, "second top"), "below");
    const auto order = [](const TTreeNode* from, const TTreeNode* root, bool walk) {
        std::vector<const TTreeNode*> nodes;
        // One walker serves the whole pass and may carry state from step to step, whereas
        // GetNextWithin works from the node alone and serves as the reference.
        TSubtreeWalk walker(from, root);
        for (const TTreeNode* n = from; n; n = walk ? walker.Next(n) : n->GetNextWithin(root))
            nodes.push_back(n);
        return nodes;
    };
    for (const TTreeNode* root = top; root; root = root->GetNext())
        for (const TTreeNode* from = root; from; from = from->GetNextWithin(root))
            EXPECT_EQ(order(from, root, true), order(from, root, false)) << from->Text();
    // With a null root the walk does not stop at the end of a branch but runs on into "second
    // top".
    for (const TTreeNode* from = top; from; from = from->GetNext())
        EXPECT_EQ(order(from, nullptr, true), order(from, nullptr, false)) << from->Text();
}

TEST(NodeContainer, AnnouncesChangesAndOneResetPerUpdate)
{
    TDoc doc;
    TRecordingObserver observer;
    doc.Nodes.SetObserver(&observer);
    TTreeNode* root = doc.Nodes.AddChild(nullptr, "root");
    TTreeNode* a = doc.Nodes.AddChild(root, "a");
    doc.Nodes.AddChild(root, "b");
    // The row is counted before a is taken out: with a and b below root the end is row 2, although
    // a lands at index 1.
    doc.Nodes.MoveTo(a, root, naAddChild);
    doc.Nodes.SetText(a, "A");
    doc.Nodes.SortChildren(
        root, [](const TTreeNode& x, const TTreeNode& y) { return x.Text() < y.Text(); },
        TSortDepth::OneLevel);
    // Updates nest: only the outermost pair announces a reset, so adding "d" after the inner
    // EndUpdate is still silent. Deletions are the exception: "deleting A" is reported between the
    // two reset events.
    doc.Nodes.BeginUpdate();
    doc.Nodes.BeginUpdate();
    doc.Nodes.AddChild(root, "c");
    doc.Nodes.Delete(a);
    doc.Nodes.EndUpdate();
    doc.Nodes.AddChild(root, "d");
    doc.Nodes.EndUpdate();
    // Outside an update the branch is announced by its top node alone; b, c and d get no events.
    // AboutToDelete comes before BeforeRemove, and the node's title must still be readable in
    // both.
    doc.Nodes.Delete(root);
    EXPECT_EQ(observer.Events,
        (std::vector<std::string> { "insert - 0", "inserted", "insert root 0", "inserted",
            "insert root 1", "inserted", "move a+1 root 2", "moved", "title A", "layout root",
            "laid out", "reset", "deleting A", "reset done", "deleting root", "remove root",
            "removed" }));
    EXPECT_EQ(doc.Nodes.Count(), 0u);
}

// Steps are trimmed and compared without regard to case, and empty steps are skipped. The root "
// Garden " is found by "garden", but a child's title keeps its blanks, so "tulips" misses "
// Tulips". The first step is matched against the first top-level node only, hence no result for
// "second".
TEST(NodePaths, FollowLoweredTrimmedSteps)
{
    TDoc doc;
    TTreeNode* root = doc.Tree.AddChildNode(nullptr, " Garden ", TTitleEdit::None);
    TTreeNode* roses = doc.Tree.AddChildNode(root, "Roses", TTitleEdit::None);
    TTreeNode* pruning = doc.Tree.AddChildNode(roses, "Pruning", TTitleEdit::None);
    doc.Tree.AddChildNode(root, " Tulips", TTitleEdit::None);
    doc.Tree.AddChildNode(nullptr, "Second", TTitleEdit::None);
    const struct
    {
        const char* Path;
        TTreeNode* Expected;
    } cases[] = {
        { "garden", root },
        { "GARDEN/roses/ pruning ", pruning },
        { "garden//roses/", roses },
        { "garden/tulips", nullptr },
        { "second", nullptr },
        { "garden/roses/pruning/x", nullptr },
        { "", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(doc.Tree.FindNodeByPath(nullptr, c.Path), c.Expected);
    }
    // The path is built from the titles as they stand, with capitals and blanks.
    EXPECT_EQ(doc.Tree.GetNodePath(pruning), " Garden /Roses/Pruning");
}

} // namespace
} // namespace vornell::test
