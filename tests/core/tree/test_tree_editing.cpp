// SPDX-License-Identifier: GPL-3.0-or-later
// The moves, drops and sorts of the tree editing commands, on the document with a plain view.
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vornell::test {
namespace {

// "root(a(a1,a2),b)": titles with their children in brackets. Every node's level and index are
// checked on the way, as the moves must keep them right.
std::string Outline(const TTreeNodes& nodes, const TTreeNode* parent = nullptr)
{
    std::string text;
    // A null parent stands for the list of top-level nodes, so the same loop serves the first call
    // and the recursive ones. The recursion goes as deep as the tree, which suits these small
    // fixtures; the deep chain test below checks single nodes instead.
    const std::size_t count = parent ? parent->Count() : nodes.TopCount();
    for (std::size_t i = 0; i < count; ++i) {
        const TTreeNode* node = parent ? parent->Child(i) : nodes.TopNode(i);
        // These are non-fatal checks: a wrong index, level or parent is reported with the node's
        // title, and the outline is still built for the caller's comparison.
        EXPECT_EQ(node->Index(), i) << node->Text();
        EXPECT_EQ(node->Level(), parent ? parent->Level() + 1 : 0) << node->Text();
        EXPECT_EQ(node->Parent(), parent) << node->Text();
        if (i > 0)
            text += ',';
        text += node->Text();
        if (node->HasChildren())
            text += '(' + Outline(nodes, node) + ')';
    }
    return text;
}

// root(a(a1,a2),b,c(c1)),top2(t1)
struct TEditDoc : TDoc
{
    TEditDoc()
    {
        // AddChild appends at the end of the parent's list and returns the new node, so the order
        // of these calls is the order in kFixture. A null parent makes a top-level node.
        TTreeNode* root = Nodes.AddChild(nullptr, "root");
        TTreeNode* a = Nodes.AddChild(root, "a");
        Nodes.AddChild(a, "a1");
        Nodes.AddChild(a, "a2");
        Nodes.AddChild(root, "b");
        Nodes.AddChild(Nodes.AddChild(root, "c"), "c1");
        Nodes.AddChild(Nodes.AddChild(nullptr, "top2"), "t1");
    }
    // Finds a node by title in document order and returns the first match, so the titles in a
    // fixture must stay unique for the tables to name nodes by them.
    TTreeNode* operator[](const std::string& title) const
    {
        for (TTreeNode* node = Nodes.GetFirstNode(); node; node = node->GetNext())
            if (node->Text() == title)
                return node;
        // ADD_FAILURE does not stop the test: after a mistyped title it goes on with the null
        // pointer returned below.
        ADD_FAILURE() << "no node " << title;
        return nullptr;
    }
};

// Must stay equal to the outline of what the TEditDoc constructor builds. The move table falls
// back on it for refused moves, and the drop table names it where nothing may change.
const std::string kFixture = "root(a(a1,a2),b,c(c1)),top2(t1)";

enum class TMove { Up, Down, Right, Left, NextSiblingsRight, ChildrenLeft };

// Moves as the commands make them; the number of nodes moved, 0 for a refusal.
std::size_t RunMove(TTree& tree, TMove move, TTreeNode* node)
{
    // Four of the commands answer with a bool, which becomes a count of 1 or 0; the two that move
    // several nodes already return their count. The table can then compare one number for each of
    // them.
    switch (move) {
    case TMove::Up:
        return tree.MoveNodeUp(node) ? 1 : 0;
    case TMove::Down:
        return tree.MoveNodeDown(node) ? 1 : 0;
    case TMove::Right:
        return tree.MoveNodeRight(node) ? 1 : 0;
    case TMove::Left:
        return tree.MoveNodeLeft(node) ? 1 : 0;
    case TMove::NextSiblingsRight:
        return tree.MoveNextSiblingsRight(node);
    case TMove::ChildrenLeft:
        return tree.MoveChildrenLeft(node);
    }
    return 0;
}

// Each row runs on a fresh document, so rows do not depend on one another. A refused move has to
// return 0 and leave the outline as it was; an accepted one has to give the stated count and
// outline.
TEST(TreeMoves, Table)
{
    const struct
    {
        const char* Node;
        TMove Move;
        std::size_t Moved;
        std::string After; // empty: refused, the tree as it was
    } cases[] = {
        { "a", TMove::Up, 0, "" },
        { "b", TMove::Up, 1, "root(b,a(a1,a2),c(c1)),top2(t1)" },
        { "a2", TMove::Up, 1, "root(a(a2,a1),b,c(c1)),top2(t1)" },
        { "top2", TMove::Up, 1, "top2(t1),root(a(a1,a2),b,c(c1))" },
        { "c", TMove::Down, 0, "" },
        { "t1", TMove::Down, 0, "" },
        { "a", TMove::Down, 1, "root(b,a(a1,a2),c(c1)),top2(t1)" },
        { "root", TMove::Down, 1, "top2(t1),root(a(a1,a2),b,c(c1))" },
        { "a", TMove::Right, 0, "" },
        { "root", TMove::Right, 0, "" },
        { "b", TMove::Right, 1, "root(a(a1,a2,b),c(c1)),top2(t1)" },
        { "c", TMove::Right, 1, "root(a(a1,a2),b(c(c1))),top2(t1)" },
        { "top2", TMove::Right, 1, "root(a(a1,a2),b,c(c1),top2(t1))" },
        // Later siblings stay with the old parent.
        { "a1", TMove::Left, 1, "root(a(a2),a1,b,c(c1)),top2(t1)" },
        { "c1", TMove::Left, 1, "root(a(a1,a2),b,c,c1),top2(t1)" },
        { "a", TMove::Left, 0, "" }, // a child of the first top-level node
        { "root", TMove::Left, 0, "" },
        { "t1", TMove::Left, 1, "root(a(a1,a2),b,c(c1)),top2,t1" },
        { "a", TMove::NextSiblingsRight, 2, "root(a(a1,a2,b,c(c1))),top2(t1)" },
        { "a1", TMove::NextSiblingsRight, 1, "root(a(a1(a2)),b,c(c1)),top2(t1)" },
        { "c", TMove::NextSiblingsRight, 0, "" },
        { "root", TMove::NextSiblingsRight, 1, "root(a(a1,a2),b,c(c1),top2(t1))" },
        { "a", TMove::ChildrenLeft, 2, "root(a,a1,a2,b,c(c1)),top2(t1)" },
        { "c", TMove::ChildrenLeft, 1, "root(a(a1,a2),b,c,c1),top2(t1)" },
        { "b", TMove::ChildrenLeft, 0, "" },
        { "top2", TMove::ChildrenLeft, 1, "root(a(a1,a2),b,c(c1)),top2,t1" },
    };
    for (const auto& c : cases) {
        // The trace shows the move as its number in TMove, counted from 0, so "b move 2" is b
        // moved right.
        SCOPED_TRACE(std::string(c.Node) + " move " + std::to_string(static_cast<int>(c.Move)));
        TEditDoc doc;
        TTreeNode* node = doc[c.Node];
        // The moved node is selected beforehand, so that the check after the move shows the
        // selection staying on the same node object, wherever that node has gone.
        doc.View.SelectedNode = node;
        EXPECT_EQ(RunMove(doc.Tree, c.Move, node), c.Moved);
        EXPECT_EQ(Outline(doc.Nodes), c.After.empty() ? kFixture : c.After);
        EXPECT_EQ(doc.View.SelectedNode, node);
        // The fixture has nine nodes: root, a, a1, a2, b, c, c1, top2 and t1. A move must neither
        // lose nor duplicate one.
        EXPECT_EQ(doc.Nodes.Count(), 9u);
        // A node that lands under another parent can be seen there.
        if (c.Moved > 0 && node->Parent() && c.Move != TMove::NextSiblingsRight) {
            EXPECT_TRUE(doc.View.IsExpanded(node->Parent()));
        }
        // Here the later siblings become children of the node itself, so the node has to be
        // expanded for them to be seen, rather than its parent.
        if (c.Move == TMove::NextSiblingsRight && c.Moved > 0) {
            EXPECT_TRUE(doc.View.IsExpanded(node));
        }
    }
    // With no nodes there is nothing selected to act on, and a null node must count as a refusal
    // in each command.
    TDoc empty;
    for (TMove move : { TMove::Up, TMove::Down, TMove::Right, TMove::Left, TMove::NextSiblingsRight,
             TMove::ChildrenLeft })
        EXPECT_EQ(RunMove(empty.Tree, move, nullptr), 0u);
}

// Records the moves and layout changes a view hears.
class TChangeRecorder : public ITreeNodesObserver
{
public:
    // Only the announcements made before a change are recorded, one string each. A command that
    // worked by removing and inserting, or in several steps, would leave more than one entry or a
    // different one.
    std::vector<std::string> Events;
    void BeforeInsert(TTreeNode*, std::size_t) override { Events.push_back("insert"); }
    void AfterInsert() override { }
    void BeforeRemove(TTreeNode*) override { Events.push_back("remove"); }
    void AfterRemove() override { }
    void BeforeMove(
        TTreeNode* first, std::size_t count, TTreeNode* parent, std::size_t row) override
    {
        // Reads as first node, plus count, then new parent and row, with "-" for the top level:
        // "move b+2 to a 2" takes b and the sibling after it to row 2 under a.
        Events.push_back("move " + first->Text() + "+" + std::to_string(count) + " to "
            + (parent ? parent->Text() : "-") + " " + std::to_string(row));
    }
    void AfterMove() override { }
    void TitleChanged(TTreeNode*) override { }
    void BeforeLayoutChange(const std::vector<TTreeNode*>& parents) override
    {
        // An empty list of parents gives the bare word "layout", which is what a sort of all
        // levels is expected to announce. A null entry is the top level and prints as "-".
        std::string event = "layout";
        for (const TTreeNode* parent : parents)
            event += " " + (parent ? parent->Text() : "-");
        Events.push_back(event);
    }
    void AfterLayoutChange() override { }
    void BeforeReset() override { Events.push_back("reset"); }
    void AfterReset() override { }
};

// Moving a down is expected to be announced as b moving up to row 0, since swapping two neighbours
// can be told either way. Moving a1 left gives row 1 under root, directly after its old parent a
// at row 0.
TEST(TreeMoves, EachCommandIsOneChange)
{
    const struct
    {
        const char* Node;
        TMove Move;
        const char* Announced;
    } cases[] = {
        { "b", TMove::Up, "move b+1 to root 0" },
        { "a", TMove::Down, "move b+1 to root 0" },
        { "a1", TMove::Left, "move a1+1 to root 1" },
        { "t1", TMove::Left, "move t1+1 to - 2" },
        { "a", TMove::NextSiblingsRight, "move b+2 to a 2" },
        { "a", TMove::ChildrenLeft, "move a1+2 to root 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Announced);
        TEditDoc doc;
        TChangeRecorder recorder;
        doc.Nodes.SetObserver(&recorder);
        RunMove(doc.Tree, c.Move, doc[c.Node]);
        // The whole list is compared, so a second announcement fails the test as much as a wrong
        // one.
        EXPECT_EQ(recorder.Events, std::vector<std::string> { c.Announced });
        // The recorder is declared after the document and so destroyed before it. Detaching it
        // first keeps the document from holding a pointer to a dead observer.
        doc.Nodes.SetObserver(nullptr);
    }
}

TEST(TreeMoves, RangeMovesRefuseTheirOwnSubtrees)
{
    TEditDoc doc;
    TTreeNode* a = doc["a"];
    // The range is a and b. The new parent may not lie inside it: a2 is below the first node of
    // the range, b is its second node, and in the next call c1 is below c, the third node of a
    // longer range.
    EXPECT_FALSE(doc.Nodes.MoveRange(a, 2, doc["a2"], 0));
    EXPECT_FALSE(doc.Nodes.MoveRange(a, 2, doc["b"], 0));
    EXPECT_FALSE(doc.Nodes.MoveRange(a, 3, doc["c1"], 0));
    EXPECT_FALSE(doc.Nodes.MoveRange(a, 4, nullptr, 0)); // more siblings than there are
    // Inside the same list, onto the range's own place.
    EXPECT_FALSE(doc.Nodes.MoveRange(a, 2, doc["root"], 0));
    // The target row is counted before the range is taken out. The range fills rows 0 and 1, so
    // row 0 is its start and row 2 the place right behind it; either would change nothing, and the
    // move is refused.
    EXPECT_FALSE(doc.Nodes.MoveRange(a, 2, doc["root"], 2));
    EXPECT_EQ(Outline(doc.Nodes), kFixture);
    // Row 3 is the end of root's list while a, b and c are still in it. Once a and b are lifted
    // out, they land behind c.
    EXPECT_TRUE(doc.Nodes.MoveRange(a, 2, doc["root"], 3));
    EXPECT_EQ(Outline(doc.Nodes), "root(c(c1),a(a1,a2),b),top2(t1)");
    EXPECT_TRUE(doc.Nodes.MoveRange(doc["a"], 2, doc["t1"], 0));
    EXPECT_EQ(Outline(doc.Nodes), "root(c(c1)),top2(t1(a(a1,a2),b))");
    // The level follows from the new place: top2 is 0, t1 is 1, a is 2, so a1 is 3, one deeper
    // than before. Descendants of a moved node must be updated as well, not just the node.
    EXPECT_EQ(doc["a1"]->Level(), 3);
}

TEST(TreeDrops, AcceptRules)
{
    TEditDoc doc;
    EXPECT_FALSE(TTree::AcceptsDrop(doc["b"], doc["root"])); // onto its parent
    EXPECT_FALSE(TTree::AcceptsDrop(doc["b"], doc["b"]));
    EXPECT_FALSE(TTree::AcceptsDrop(nullptr, doc["b"]));
    EXPECT_FALSE(TTree::AcceptsDrop(doc["b"], nullptr));
    // The rule looks at the direct parent and the node itself, not at the whole subtree. A drop
    // into the node's own subtree is therefore accepted here, and it is DropNode that must leave
    // the tree alone, as the table below shows.
    EXPECT_TRUE(TTree::AcceptsDrop(doc["a"], doc["a1"])); // a descendant: moves nothing
    EXPECT_TRUE(TTree::AcceptsDrop(doc["a1"], doc["root"])); // a grandparent
    EXPECT_TRUE(TTree::AcceptsDrop(doc["root"], doc["top2"]));
}

// SelectedAfter tells which node holds the selection: the dragged node when it can be seen at its
// new place, the target when the drop went into a collapsed one. Refused drops leave the selection
// on the dragged node.
TEST(TreeDrops, Table)
{
    using TKind = TTree::TDropKind;
    const struct
    {
        const char* Dragged;
        const char* Target;
        TKind Kind;
        bool TargetExpanded;
        std::string After;
        const char* SelectedAfter;
    } cases[] = {
        { "b", "a", TKind::Child, true, "root(a(a1,a2,b),c(c1)),top2(t1)", "b" },
        // A collapsed target is selected and stays collapsed.
        { "b", "a", TKind::Child, false, "root(a(a1,a2,b),c(c1)),top2(t1)", "a" },
        { "a1", "t1", TKind::Child, false, "root(a(a2),b,c(c1)),top2(t1(a1))", "t1" },
        // Into its own subtree: nothing moves.
        { "a", "a1", TKind::Child, false, kFixture, "a1" },
        { "a", "a1", TKind::NextSibling, true, kFixture, "a" },
        { "a1", "b", TKind::NextSibling, true, "root(a(a2),b,a1,c(c1)),top2(t1)", "a1" },
        // After the last child; after a top-level node.
        { "a1", "c", TKind::NextSibling, true, "root(a(a2),b,c(c1),a1),top2(t1)", "a1" },
        { "a1", "top2", TKind::NextSibling, true, "root(a(a2),b,c(c1)),top2(t1),a1", "a1" },
        { "b", "a", TKind::NextSibling, true, kFixture, "b" }, // stands there already
        { "b", "c", TKind::Nothing, false, kFixture, "b" },
        { "b", "root", TKind::Child, true, kFixture, "b" }, // refused: its parent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Dragged) + " onto " + c.Target);
        TEditDoc doc;
        TTreeNode* target = doc[c.Target];
        // The top-level nodes start expanded, then the target is set to what the row asks for. The
        // target may be one of these two, so its state has to be applied last.
        doc.View.Expanded = { doc["root"], doc["top2"] };
        if (c.TargetExpanded)
            doc.View.Expanded.insert(target);
        else
            doc.View.Expanded.erase(target);
        // The dragged node starts as the selected one, as in a real drag, so a row that ends with
        // the target selected proves that the drop changed the selection.
        doc.View.SelectedNode = doc[c.Dragged];
        doc.Tree.DropNode(doc[c.Dragged], target, c.Kind);
        EXPECT_EQ(Outline(doc.Nodes), c.After);
        EXPECT_EQ(doc.View.SelectedNode, doc[c.SelectedAfter]);
        // Dropping into a node must not open or close it. The other kinds put nothing into the
        // target, so its state is not checked for them.
        if (c.Kind == TKind::Child) {
            EXPECT_EQ(doc.View.IsExpanded(target), c.TargetExpanded);
        }
    }
}

bool ByBytes(const TTreeNode& a, const TTreeNode& b)
{
    // std::string compares by byte value, so uppercase ASCII letters come before lowercase ones
    // and digits before both. The order is strict: equal titles are not less than each other, as
    // sorting needs.
    return a.Text() < b.Text();
}

TEST(TreeSort, OneLevelOrAllLevelsKeepingEqualTitlesInOrder)
{
    const auto build = [](TDoc& doc) {
        TTreeNode* root = doc.Nodes.AddChild(nullptr, "root");
        TTreeNode* c = doc.Nodes.AddChild(root, "c");
        doc.Nodes.AddChild(c, "z");
        doc.Nodes.AddChild(c, "y");
        doc.Nodes.AddChild(root, "a");
        doc.Nodes.AddChild(root, "b");
        doc.Nodes.AddChild(nullptr, "first");
    };
    TDoc one;
    build(one);
    TChangeRecorder recorder;
    one.Nodes.SetObserver(&recorder);
    // Only root's own children are reordered: c moves behind a and b, but its children stay as z,
    // y.
    one.Tree.SortChildren(one.Nodes.GetFirstNode(), ByBytes, TSortDepth::OneLevel);
    EXPECT_EQ(Outline(one.Nodes), "root(a,b,c(z,y)),first");
    // A null parent sorts the top-level list. "first" now precedes "root", so the next call, which
    // asks for the first node again, gets a node without children; even that is expected to
    // announce a layout change.
    one.Tree.SortChildren(nullptr, ByBytes, TSortDepth::OneLevel);
    EXPECT_EQ(Outline(one.Nodes), "first,root(a,b,c(z,y))");
    one.Tree.SortChildren(one.Nodes.GetFirstNode(), ByBytes, TSortDepth::OneLevel); // no children
    EXPECT_EQ(
        recorder.Events, (std::vector<std::string> { "layout root", "layout -", "layout first" }));
    one.Nodes.SetObserver(nullptr);

    TDoc all;
    build(all);
    all.Nodes.SetObserver(&recorder);
    // The recorder is shared with the first document, so its earlier events must go before the
    // next comparison.
    recorder.Events.clear();
    all.Tree.SortChildren(nullptr, ByBytes, TSortDepth::AllLevels);
    EXPECT_EQ(Outline(all.Nodes), "first,root(a,b,c(y,z))");
    EXPECT_EQ(recorder.Events, std::vector<std::string> { "layout" });
    all.Nodes.SetObserver(nullptr);

    // Titles that compare equal keep their order.
    TDoc same;
    TTreeNode* root = same.Nodes.AddChild(nullptr, "root");
    for (const char* title : { "b", "B", "a", "A", "b" })
        same.Nodes.AddChild(root, title);
    // Under this comparison the three spellings of b are equal, and so are the two of a. Only a
    // stable sort gives a, A, b, B, b from b, B, a, A, b.
    const auto ignoringCase = [](const TTreeNode& x, const TTreeNode& y) {
        return LowerAscii(x.Text()) < LowerAscii(y.Text());
    };
    same.Tree.SortChildren(root, ignoringCase, TSortDepth::OneLevel);
    EXPECT_EQ(Outline(same.Nodes), "root(a,A,b,B,b)");
}

TEST(TreeSort, DeepChainsNeedNoDeepStack)
{
    TDoc doc;
    TTreeNode* node = doc.Nodes.AddChild(nullptr, "0");
    TTreeNode* second = node;
    // Builds a chain of 200000 nodes, where each node but the last has two children: the next link
    // and a "sibling". Sorting or moving with one call frame per level could exhaust the stack at
    // this depth.
    for (int i = 1; i < 200000; ++i) {
        node = doc.Nodes.AddChild(node, std::to_string(i));
        if (i == 1)
            second = node;
        doc.Nodes.AddChild(node->Parent(), "sibling");
    }
    doc.Tree.SortChildren(nullptr, ByBytes, TSortDepth::AllLevels);
    // Titles of digits sort before "sibling", so the next link must still be the first child after
    // the sort.
    EXPECT_EQ(doc.Nodes.GetFirstNode()->getFirstChild(), second);
    // The whole chain moves one level up.
    EXPECT_EQ(doc.Tree.MoveChildrenLeft(doc.Nodes.GetFirstNode()), 2u);
    // The last node began at level 199999, as the first has level 0. Its ancestor "1" becomes a
    // top-level node, which takes one level from everything below it.
    EXPECT_EQ(node->Level(), 199998);
}

} // namespace
} // namespace vornell::test
