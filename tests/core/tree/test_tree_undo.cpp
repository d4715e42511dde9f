// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the tree commands: every kind of step, the saved state, the memory budget and
// the encoding of what the steps hold.
#include "test_support.h"

#include "tree/notebook_search.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vornell::test {
namespace {

// notes(a(a1,a2),b,c(c1)),top2(t1), with articles on notes, a, a2 and c, one of them with a lone
// line feed inside a line: undo must give back each byte.
const char* const kNotes = "<qx-Vornell version 0.9>\r\n"
                           "<node>\r\nnotes\r\n0\r\nPlan\r\n\r\n<end node> 5P9i0s8y19Z\r\n"
                           "<node>\r\na\r\n1\r\nA text\r\nsecond\nhalf\r\n\r\n"
                           "<end node> 5P9i0s8y19Z\r\n"
                           "<node>\r\na1\r\n2\r\n<end node> 5P9i0s8y19Z\r\n"
                           "<node>\r\na2\r\n2\r\nleaf\r\n\r\n<end node> 5P9i0s8y19Z\r\n"
                           "<node>\r\nb\r\n1\r\n<end node> 5P9i0s8y19Z\r\n"
                           "<node>\r\nc\r\n1\r\nsee\r\n\r\n<end node> 5P9i0s8y19Z\r\n"
                           "<node>\r\nc1\r\n2\r\n<end node> 5P9i0s8y19Z\r\n";

// The two extra nodes are added through Nodes and not by a command of Tree, so a test starts with
// an empty history and the first step it counts is its own.
struct TUndoDoc : TDoc
{
    TTempDir Dir;

    TUndoDoc()
    {
        WriteBytes(Dir / "notes.qxt", kNotes);
        Tree.LoadFromFile((Dir / "notes.qxt").string(), nullptr);
        // The inner call makes top2 as a second top level node, the outer one puts t1 below it.
        Nodes.AddChild(Nodes.AddChild(nullptr, "top2"), "t1");
        // Only notes and a start open. The cases that drop onto a collapsed node rely on c being
        // closed here.
        View.Expanded = { (*this)["notes"], (*this)["a"] };
        View.SelectedNode = nullptr;
    }
    // Finds the first node in tree order with this title, so titles must stay unique and a renamed
    // node must be asked for by its new title. A miss is recorded as a failure but does not end
    // the test; the caller then gets null.
    TTreeNode* operator[](const std::string& title) const
    {
        for (TTreeNode* node = Nodes.GetFirstNode(); node; node = node->GetNext())
            if (node->Text() == title)
                return node;
        ADD_FAILURE() << "no node " << title;
        return nullptr;
    }
    // What a save writes now.
    std::string Saved() const
    {
        // Writing to memory lets the tests compare whole documents as bytes, so a lost line feed
        // shows as well as a misplaced node.
        TStringSink sink;
        Tree.WriteTreeFile(sink, Nodes.GetFirstNode());
        return sink.Bytes;
    }
    // Writes a file for an import and returns its path. As it is called within the argument list
    // of the import, the file exists before the command runs.
    std::string File(const std::string& name, const std::string& bytes) const
    {
        WriteBytes(Dir / name, bytes);
        return (Dir / name).string();
    }
};

// Every node's place, level and parent agree with the lists that hold it, and the count with the
// nodes there are.
void ExpectConsistent(const TTreeNodes& nodes)
{
    std::size_t count = 0;
    for (const TTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext()) {
        ++count;
        const TTreeNode* parent = n->Parent();
        // A top level node has no parent, so its index is looked up among the top nodes instead. A
        // failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_EQ(parent ? parent->Child(n->Index()) : nodes.TopNode(n->Index()), n) << n->Text();
        ASSERT_EQ(n->Level(), parent ? parent->Level() + 1 : 0) << n->Text();
    }
    // The walk counts the nodes independently, which catches a subtree taken out or put back
    // without the total being adjusted.
    EXPECT_EQ(nodes.Count(), count);
}

// The fixture's lists are in byte order: this sort turns each of them round.
bool ByBytesDown(const TTreeNode& a, const TTreeNode& b)
{
    // Strictly greater, so two equal titles are not each before the other, as a sort's comparison
    // needs.
    return a.Text() > b.Text();
}

// Each case runs one command on a fresh document. It must leave exactly one step, and undo and
// redo must then switch between the two recorded states, in bytes and in selection.
TEST(TreeUndo, EveryKindOfStepComesBackToTheBytesBeforeIt)
{
    const struct
    {
        const char* What;
        // The name the history must report, as the undo name after the command and as the redo
        // name after the undo.
        const char* Name;
        // The node selected when the command runs, as the window has it.
        const char* Selected;
        // May make several calls, but they must end up as a single step.
        std::function<void(TUndoDoc&)> Step;
    } cases[] = {
        { "add child", "Insert node", "b",
            [](TUndoDoc& d) { d.Tree.AddChildNode(d["b"], "New subject", TTitleEdit::Start); } },
        { "insert before", "Insert node", "a2",
            [](TUndoDoc& d) {
                d.Tree.InsertNode(d["a2"], TInsertPlace::Before, "New", TTitleEdit::None);
            } },
        { "insert after a node with children", "Insert node", "a",
            [](TUndoDoc& d) {
                d.Tree.InsertNode(d["a"], TInsertPlace::After, "New", TTitleEdit::Start);
            } },
        { "first node of a new top level", "Insert node", nullptr,
            [](TUndoDoc& d) { d.Tree.AddChildNode(nullptr, "<new file>", TTitleEdit::Start); } },
        { "delete a subtree with articles", "Delete node", "a",
            [](TUndoDoc& d) { d.Tree.DeleteNode(d["a"]); } },
        { "delete the root", "Delete node", "notes",
            [](TUndoDoc& d) { d.Tree.DeleteNode(d["notes"]); } },
        { "rename", "Rename node", "c", [](TUndoDoc& d) { d.Tree.RenameNode(d["c"], "see"); } },
        { "move up", "Move node", "c", [](TUndoDoc& d) { d.Tree.MoveNodeUp(d["c"]); } },
        { "move down", "Move node", "a", [](TUndoDoc& d) { d.Tree.MoveNodeDown(d["a"]); } },
        { "move right", "Move node", "c", [](TUndoDoc& d) { d.Tree.MoveNodeRight(d["c"]); } },
        { "move left", "Move node", "t1", [](TUndoDoc& d) { d.Tree.MoveNodeLeft(d["t1"]); } },
        { "next siblings right", "Move nodes", "a",
            [](TUndoDoc& d) { d.Tree.MoveNextSiblingsRight(d["a"]); } },
        { "all children left", "Move nodes", "a",
            [](TUndoDoc& d) { d.Tree.MoveChildrenLeft(d["a"]); } },
        { "drop as a child of a collapsed node", "Move node", "a",
            [](TUndoDoc& d) { d.Tree.DropNode(d["a"], d["c"], TTree::TDropKind::Child); } },
        { "drop as the next sibling", "Move node", "c1",
            [](TUndoDoc& d) { d.Tree.DropNode(d["c1"], d["a1"], TTree::TDropKind::NextSibling); } },
        { "sort one level", "Sort subtree", "notes",
            [](TUndoDoc& d) {
                // Turns a, b, c below notes into c, b, a and leaves a1 and a2 in their order,
                // since only one level is sorted.
                d.Tree.SortChildren(d["notes"], ByBytesDown, TSortDepth::OneLevel);
            } },
        { "sort every level", "Sort total tree", "notes",
            [](TUndoDoc& d) { d.Tree.SortChildren(nullptr, ByBytesDown, TSortDepth::AllLevels); } },
        { "import a tree file", "Import tree", "b",
            [](TUndoDoc& d) { d.Tree.ImportTreeFile(d.File("more.qxt", kNotes), d["b"]); } },
        { "import a comma separated file", "Import comma separated file", "c1",
            [](TUndoDoc& d) {
                d.Tree.ImportCommaSeparated(d.File("list.csv", "x, 1 ,2\r\ny\r\n"), d["c1"]);
            } },
        { "import text files as one step", "Import text files", "b",
            [](TUndoDoc& d) {
                // The step stays open until the end of the lambda, so both imports fall into it
                // and undo takes both nodes away at once.
                TUndoStep step(d.Tree.History(), "Import text files");
                d.Tree.ImportTextFileAsNode(d.File("one.txt", "first\nfile"), d["b"]);
                d.Tree.ImportTextFileAsNode(d.File("two.txt", "second"), d["b"]);
            } },
        { "titles and articles replaced as one step", "Replace all", "notes",
            [](TUndoDoc& d) {
                // The letter is in the article of notes (Plan), in the title and article of a, in
                // the title of a1 and in the title and article of a2. A node that matches in both
                // places counts once, which gives 4.
                const TFindPattern pattern("a", {});
                TFindMatcher matcher(pattern);
                EXPECT_EQ(ReplaceMatches(d.Tree, matcher, {}, "e").Nodes, 4);
            } },
        { "one match replaced", "Replace", "notes",
            [](TUndoDoc& d) {
                const TFindPattern pattern("leaf", {});
                TFindMatcher matcher(pattern);
                // The word starts at byte 0 of the article of a2 and is 4 bytes long. Passing this
                // match limits the replacement to it.
                const TNodeMatch match { d["a2"], TFindField::Article, 0, 4, 1 };
                EXPECT_EQ(ReplaceMatches(d.Tree, matcher, {}, "stem", &match).Matches, 1);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TUndoDoc doc;
        TTreeUndo& history = doc.Tree.History();
        // Set on the view directly, before the bytes and the selection are recorded, so that undo
        // has a known selection to return to.
        doc.View.SelectedNode = c.Selected ? doc[c.Selected] : nullptr;
        TTreeNode* selectedBefore = doc.View.SelectedNode;
        const std::string before = doc.Saved();
        c.Step(doc);
        // Fatal, because the checks below mean nothing if the command left no step or more than
        // one. It ends the whole test, later cases included.
        ASSERT_EQ(history.UndoCount(), 1u);
        EXPECT_EQ(history.UndoName(), c.Name);
        EXPECT_FALSE(history.CanRedo());
        const std::string after = doc.Saved();
        // Without this, a command that did nothing would pass every comparison that follows.
        ASSERT_NE(after, before);
        TTreeNode* selectedAfter = doc.View.SelectedNode;

        // The second round shows that a redone step can be undone again. Selections are compared
        // as pointers, so a deleted node must come back as the same object and not as a copy.
        for (int round = 0; round < 2; ++round) {
            history.Undo();
            ExpectConsistent(doc.Nodes);
            EXPECT_EQ(doc.Saved(), before);
            EXPECT_EQ(doc.View.SelectedNode, selectedBefore);
            EXPECT_FALSE(history.CanUndo());
            EXPECT_EQ(history.RedoName(), c.Name);
            history.Redo();
            ExpectConsistent(doc.Nodes);
            EXPECT_EQ(doc.Saved(), after);
            EXPECT_EQ(doc.View.SelectedNode, selectedAfter);
        }
    }
}

// Three steps are made and two undone, then a new one is made in place of those two. Undoing
// everything from there must still reach the starting bytes.
TEST(TreeUndo, StepsGoBackInOrderAndANewStepEndsTheRedo)
{
    TUndoDoc doc;
    TTreeUndo& history = doc.Tree.History();
    const std::string start = doc.Saved();
    doc.Tree.RenameNode(doc["b"], "bee");
    const std::string renamed = doc.Saved();
    doc.Tree.DeleteNode(doc["c"]);
    // With c gone, notes holds a and bee, so bee still has a sibling to move above.
    doc.Tree.MoveNodeUp(doc["bee"]);
    EXPECT_EQ(history.UndoCount(), 3u);
    EXPECT_EQ(history.UndoName(), "Move node");
    history.Undo();
    history.Undo();
    EXPECT_EQ(doc.Saved(), renamed);
    EXPECT_EQ(history.RedoCount(), 2u);
    // The deletion was undone last, so it is the first to be redone.
    EXPECT_EQ(history.RedoName(), "Delete node");

    // A new step forgets the undone ones, and the deleted c with them.
    doc.Tree.MoveNodeDown(doc["a"]);
    EXPECT_FALSE(history.CanRedo());
    // The rename, which was never undone, and the move just made.
    EXPECT_EQ(history.UndoCount(), 2u);
    history.Undo();
    history.Undo();
    EXPECT_EQ(doc.Saved(), start);
    EXPECT_FALSE(history.CanUndo());
    // Nothing left: both do nothing.
    history.Undo();
    // These two calls redo the steps undone above, the rename and the move, which leaves nothing
    // more to redo.
    history.Redo();
    history.Redo();
    EXPECT_FALSE(history.CanRedo());
}

TEST(TreeUndo, CommandsThatChangeNothingLeaveNoStep)
{
    TUndoDoc doc;
    TTreeUndo& history = doc.Tree.History();
    // The node a is the first child of notes and has no place above it, so the command reports
    // false.
    EXPECT_FALSE(doc.Tree.MoveNodeUp(doc["a"]));
    doc.Tree.RenameNode(doc["b"], "b");
    // Accepted, but a drop into its own subtree moves nothing; the target's state alone is no step.
    doc.Tree.DropNode(doc["notes"], doc["a1"], TTree::TDropKind::Child);
    doc.Tree.DropNode(doc["a"], doc["b"], TTree::TDropKind::Nothing);
    // c has one child, so no order can change.
    doc.Tree.SortChildren(doc["c"], ByBytesDown, TSortDepth::OneLevel);
    // The article of c already reads like this, and storing equal text is not a change.
    doc.Tree.ChangeArticleText(doc["c"], "see\r\n");
    EXPECT_EQ(history.UndoCount(), 0u);
    EXPECT_EQ(history.MemoryUsed(), 0u);
}

TEST(TreeUndo, UndoReturnsExpandedStates)
{
    TUndoDoc doc;
    TTreeUndo& history = doc.Tree.History();
    // The pointers are taken once and used across undo and redo, which works only because a node
    // keeps its address through both.
    TTreeNode* a = doc["a"];
    TTreeNode* c = doc["c"];
    // A move right into a collapsed node opens it; undo closes it again.
    doc.View.Collapse(a, false);
    // The sibling before b is a, so b becomes a child of a, and a must open to show it.
    doc.Tree.MoveNodeRight(doc["b"]);
    EXPECT_TRUE(doc.View.IsExpanded(a));
    history.Undo();
    EXPECT_FALSE(doc.View.IsExpanded(a));
    history.Redo();
    EXPECT_TRUE(doc.View.IsExpanded(a));
    history.Undo();

    // A deleted subtree comes back with its open nodes open; a drop keeps a collapsed target so.
    doc.View.Expanded = { doc["notes"], a, c };
    doc.Tree.DeleteNode(doc["notes"]);
    // Empties the view's own record, so the open nodes found after the undo can only have come
    // from the step.
    doc.View.Expanded.clear();
    history.Undo();
    EXPECT_EQ(doc.View.Expanded, (std::unordered_set<const TTreeNode*> { doc["notes"], a, c }));
    doc.View.Collapse(c, false);
    doc.Tree.DropNode(a, c, TTree::TDropKind::Child);
    EXPECT_FALSE(doc.View.IsExpanded(c));
    // The dropped node is hidden inside the collapsed target, and the target is what gets
    // selected.
    EXPECT_EQ(doc.View.SelectedNode, c);
    history.Undo();
    history.Redo();
    EXPECT_FALSE(doc.View.IsExpanded(c));
}

// The saved state is a place in the history: undo and redo can leave it and come back, but it is
// lost once its steps are replaced or an article changes outside the history.
TEST(TreeUndo, TheSavedStateIsReachedByUndoAloneUntilSomethingElseChanges)
{
    TUndoDoc doc;
    TTreeUndo& history = doc.Tree.History();
    EXPECT_TRUE(history.AtSavedState());
    doc.Tree.RenameNode(doc["b"], "bee");
    // Marks the state with one step done, the rename. The deletion leads away from it and its undo
    // leads back.
    history.MarkSaved();
    doc.Tree.DeleteNode(doc["c"]);
    EXPECT_FALSE(history.AtSavedState());
    history.Undo();
    EXPECT_TRUE(history.AtSavedState());
    history.Undo();
    // Going back past the save leaves the saved state just as going forward does.
    EXPECT_FALSE(history.AtSavedState());
    history.Redo();
    EXPECT_TRUE(history.AtSavedState());
    // Undone steps that a new one replaces cannot lead back to a save made after them.
    history.Redo();
    history.MarkSaved();
    history.Undo();
    // The save was made with the rename and the deletion done. This move replaces the undone
    // deletion, so after the next undo only the rename stands, which is not what was saved.
    doc.Tree.MoveNodeDown(doc["a"]);
    history.Undo();
    EXPECT_FALSE(history.AtSavedState());

    // An article stored from the editor is no step: the state before it is gone for good.
    history.MarkSaved();
    doc.Tree.RenameNode(doc["a"], "aa");
    // Comes after the rename of a but leaves no step, so undoing that rename returns to the marked
    // place with a different article in bee.
    doc.Tree.StoreArticleText(doc["bee"], "typed\r\n");
    history.Undo();
    EXPECT_FALSE(history.AtSavedState());
    history.Redo();
    EXPECT_FALSE(history.AtSavedState());
    // Neither undo nor redo touches the stored text, as no step knows of it.
    EXPECT_EQ(doc.Tree.GetArticleText(doc["bee"]), "typed\r\n");
}

TEST(TreeUndo, ClearingTheTreeForgetsTheHistory)
{
    TUndoDoc doc;
    TTreeUndo& history = doc.Tree.History();
    int changes = 0;
    // Counts the notifications, to show that a command and a clearing each send exactly one.
    history.Changed = [&changes] { ++changes; };
    doc.Tree.DeleteNode(doc["a"]);
    EXPECT_EQ(changes, 1);
    EXPECT_GT(history.MemoryUsed(), 0u);
    doc.Tree.ClearTree();
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.MemoryUsed(), 0u);
    // The emptied tree counts as saved, although it was never written.
    EXPECT_TRUE(history.AtSavedState());
}

TEST(TreeUndo, AFailedImportIsUndoneWithWhatItLeft)
{
    TUndoDoc doc;
    const std::string before = doc.Saved();
    EXPECT_THROW(
        doc.Tree.ImportTreeFile((doc.Dir / "missing.qxt").string(), doc["b"]), EVornellError);
    // The import had already made its node below b when the missing file stopped it. That node
    // stays, and so does the step, so one undo removes it.
    EXPECT_EQ(doc["b"]->Count(), 1u);
    EXPECT_EQ(doc.Tree.History().UndoName(), "Import tree");
    doc.Tree.History().Undo();
    EXPECT_EQ(doc.Saved(), before);
}

// Builds count children of parent, each with an article of articleBytes bytes.
void AddChildren(TDoc& doc, TTreeNode* parent, int count, std::size_t articleBytes)
{
    // Neither adding through Nodes nor storing an article makes a step, so trees of any size can
    // be built without touching the history under test.
    for (int i = 0; i < count; ++i)
        doc.Tree.StoreArticleText(
            doc.Nodes.AddChild(parent, "n" + std::to_string(i)), std::string(articleBytes, 'x'));
}

TEST(TreeUndo, StepsCostWhatTheyChangedAndTheOldestGoPastTheBudget)
{
    TDoc doc;
    TTreeUndo& history = doc.Tree.History();
    TTreeNode* root = doc.Nodes.AddChild(nullptr, "root");
    std::vector<TTreeNode*> branches;
    // Four branches with 100 articles of 1000 bytes each: a deleted branch has at least 100000
    // bytes to hold.
    for (int i = 0; i < 4; ++i) {
        branches.push_back(doc.Nodes.AddChild(root, "branch" + std::to_string(i)));
        AddChildren(doc, branches.back(), 100, 1000);
    }
    // Makes the tree so large that a step which copied it would go far over the 1024 bytes allowed
    // to a rename.
    AddChildren(doc, root, 50000, 10);

    // A rename costs little however large the tree; a deletion what its subtree holds.
    doc.Tree.RenameNode(root, "renamed");
    EXPECT_LT(history.MemoryUsed(), 1024u);
    doc.Tree.DeleteNode(branches[0]);
    // Includes the small rename step as well. The limit of twice the article bytes leaves room for
    // nodes and titles.
    const std::size_t oneBranch = history.MemoryUsed();
    EXPECT_GT(oneBranch, 100u * 1000);
    EXPECT_LT(oneBranch, 100u * 1000 * 2);
    // An undone insertion holds its subtree too.
    doc.Tree.History().Clear();
    TTreeNode* added = doc.Tree.AddChildNode(root, "added", TTitleEdit::None);
    // Filled after the insertion and outside the history. The children belong to the inserted
    // node, so undoing the insertion takes them along, and the step then pays for them.
    AddChildren(doc, added, 100, 1000);
    EXPECT_LT(history.MemoryUsed(), 1024u);
    history.Undo();
    EXPECT_GT(history.MemoryUsed(), 100u * 1000);
    history.Redo();
    EXPECT_LT(history.MemoryUsed(), 1024u);

    // Room for two and a half branches: two deletions fit, the third one goes over.
    history.SetBudget(oneBranch * 5 / 2);
    doc.Tree.DeleteNode(branches[1]);
    doc.Tree.DeleteNode(branches[2]);
    EXPECT_EQ(history.UndoCount(), 3u);
    doc.Tree.DeleteNode(branches[3]);
    // The insertion and the first deletion went, oldest first.
    EXPECT_EQ(history.UndoCount(), 2u);
    EXPECT_LE(history.MemoryUsed(), history.Budget());
    history.Undo();
    history.Undo();
    EXPECT_FALSE(history.CanUndo());
    // Branch 0 cannot come back because its step was cleared, nor branch 1 because its step went
    // over the budget, so branches 2 and 3 now lead the list.
    EXPECT_EQ(root->Child(0), branches[2]);
    EXPECT_EQ(root->Child(1), branches[3]);

    // The last step stays even when it alone is larger than the budget.
    history.SetBudget(10);
    // A smaller budget takes effect at once and on undone steps too: of the two waiting for redo,
    // one is left.
    EXPECT_EQ(history.RedoCount(), 1u);
    doc.Tree.DeleteNode(root);
    EXPECT_EQ(history.UndoCount(), 1u);
    history.Undo();
    // The root, two branches of 101 nodes, the 50000 small children and the added node with its
    // 100: 50304 in all.
    EXPECT_EQ(doc.Nodes.Count(), 1u + 2 * 101 + 50000 + 101);
}

// Steps keep titles and articles in the encoding of the tree. The conversion must reach those too,
// or undo would put Windows-1252 bytes into a UTF-8 tree.
TEST(TreeUndo, AMoveToUtf8ConvertsWhatTheStepsHold)
{
    TDoc doc;
    doc.Tree.Encoding = TTextEncoding::Windows1252;
    TTreeNode* root = doc.Nodes.AddChild(nullptr, "root");
    TTreeNode* gone = doc.Nodes.AddChild(root, "\xe9t\xe9");
    doc.Tree.StoreArticleText(doc.Nodes.AddChild(gone, "child"), "caf\xe9\r\n");
    TTreeNode* renamed = doc.Nodes.AddChild(root, "na\xefve");
    // The step keeps the old title, with its single byte ef, while the tree holds only plain ASCII
    // for this node.
    doc.Tree.RenameNode(renamed, "plain");
    doc.Tree.DeleteNode(gone);
    doc.Tree.ConvertToUtf8();
    // Two undos bring back the deletion and the rename, so the conversion neither clears the
    // history nor adds a step to it.
    doc.Tree.History().Undo();
    doc.Tree.History().Undo();
    // Each e9 has become c3 a9 and the ef has become c3 af, in the restored titles and in the
    // article of the child alike.
    EXPECT_EQ(Dump(doc.Tree),
        "root\n  \xc3\xa9t\xc3\xa9\n    child [caf\xc3\xa9\\r\\n]\n  na\xc3\xafve\n");
}

} // namespace
} // namespace vornell::test
