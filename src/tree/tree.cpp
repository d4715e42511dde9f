// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/tree.h"

#include <algorithm>

namespace vornell {

// Carries out the document's edits on a node container and its view, keeping an undo history in
// step with them. A recorded command opens a TUndoStep, makes the change and then hands the
// history what it needs to reverse it, such as the old title, article or position. The move
// commands for one node choose a target and meet in the private MoveNode, which also opens the
// receiving parent through ExpandNoted. StoreArticle, StoreArticleText and ConvertToUtf8 open no
// step and only report an unrecorded change. Paths are resolved one title at a time by
// FindNodeByPath and FindChildByTitle.
TTree::TTree(TTreeNodes& nodes, ITreeViewState& view)
    : Nodes(nodes)
    , ViewState(view)
{
}

TTree::~TTree()
{
    // Whoever listened may be going too.
    UndoHistory.Changed = nullptr;
    ClearTree();
}

void TTree::FreeArticle(TTreeNode* node)
{
    // A node without an article is left alone, so freeing twice does not reach the container a
    // second time.
    if (node && node->Data())
        Nodes.SetData(node, TNodeStorage());
}

void TTree::StoreArticle(TTreeNode* node, std::span<const std::string> lines)
{
    if (!node)
        return;
    SetArticle(node, lines);
    UndoHistory.NoteUnrecordedChange();
}

void TTree::StoreArticleText(TTreeNode* node, std::string_view text)
{
    if (!node)
        return;
    PutArticleText(node, text);
    UndoHistory.NoteUnrecordedChange();
}

// Neither checks node nor tells the history; the callers do both. A blank text ends up as no
// storage at all rather than as stored blanks.
void TTree::PutArticleText(TTreeNode* node, std::string_view text)
{
    if (IsBlank(text))
        FreeArticle(node);
    else
        Nodes.SetData(node, TNodeStorage(text));
}

void TTree::ChangeArticleText(TTreeNode* node, std::string_view text)
{
    // Compared before the step is opened, so that storing the same text again adds no step.
    if (!node || GetArticleText(node) == text)
        return;
    TUndoStep step(UndoHistory, "Change article");
    // The old article has to be taken out before the new one is put in, since the history needs it
    // to undo the change.
    TNodeStorage old = Nodes.TakeData(node);
    PutArticleText(node, text);
    UndoHistory.NoteArticle(node, std::move(old));
}

void TTree::GetArticleLines(TTreeNode* node, TStringList& lines) const
{
    lines.clear();
    if (node && node->Data())
        lines = SplitTextLines(node->Data()->Text());
}

std::string_view TTree::GetArticleText(const TTreeNode* node) const
{
    return node && node->Data() ? node->Data()->Text() : std::string_view();
}

std::size_t TTree::GetArticleLength(const TTreeNode* node) const
{
    return GetArticleText(node).size();
}

TTreeNode* TTree::AddChildNode(TTreeNode* node, const std::string& title, TTitleEdit edit)
{
    TUndoStep step(UndoHistory, "Insert node");
    TTreeNode* child = Nodes.AddChild(node, title);
    UndoHistory.NoteInserted(child);
    if (edit == TTitleEdit::Start) {
        ExpandNoted(node);
        ViewState.Select(child);
        ViewState.StartTitleEdit(child);
    }
    return child;
}

TTreeNode* TTree::InsertNode(
    TTreeNode* node, TInsertPlace place, const std::string& title, TTitleEdit edit)
{
    TUndoStep step(UndoHistory, "Insert node");
    TTreeNode* created;
    if (node) {
        created = Nodes.Insert(node, title);
        ViewState.ProcessPendingEvents();
        // Insert put the new node before node, so node is moved in front of it. With siblings A, B
        // and a new X after A, the order goes from X, A, B to A, X, B.
        if (place == TInsertPlace::After)
            Nodes.MoveTo(node, created, naInsert);
    } else {
        created = Nodes.AddChild(nullptr, title);
    }
    // Inserted where it stands now: before node, or after it once node has moved before it.
    UndoHistory.NoteInserted(created);
    ViewState.Select(created);
    if (edit == TTitleEdit::Start)
        ViewState.StartTitleEdit(created);
    return created;
}

void TTree::ClearTree()
{
    // The history goes first, because its steps were told of nodes that are deleted below. Those
    // deletions bypass the history, unlike DeleteNode, and cannot be undone.
    UndoHistory.Clear();
    ViewState.Select(nullptr);
    // Every top-level node: the document may hold more than its root.
    while (TTreeNode* top = Nodes.GetFirstNode()) {
        ViewState.Collapse(top, true);
        Nodes.Delete(top);
    }
}

// Removing the whole branch at once releases every storage below it just as removing leaf after
// leaf would, without announcing each node.
void TTree::DeleteSubtree(TTreeNode* node)
{
    DeleteNode(node);
}

// The nodes move into the step, to come back as they were when it is undone.
void TTree::DeleteNode(TTreeNode* node)
{
    if (!node)
        return;
    TUndoStep step(UndoHistory, "Delete node");
    UndoHistory.Remove(node);
}

void TTree::EditSelectedTitle()
{
    if (TTreeNode* node = ViewState.Selected())
        ViewState.StartTitleEdit(node);
}

void TTree::RenameNode(TTreeNode* node, const std::string& title)
{
    if (!node || node->Text() == title)
        return;
    TUndoStep step(UndoHistory, "Rename node");
    // Copied before SetText, after which the node only knows its new title.
    std::string old = node->Text();
    Nodes.SetText(node, title);
    UndoHistory.NoteTitle(node, std::move(old));
}

void TTree::MoveNodeAsChild(TTreeNode* node, TTreeNode* target)
{
    if (node && target)
        MoveNode(node, target, naAddChild);
}

bool TTree::MoveNode(TTreeNode* node, TTreeNode* target, TNodeAttachMode mode)
{
    if (!node)
        return false;
    TUndoStep step(UndoHistory, "Move node");
    // Parent and row are read before the move; afterwards node would report its new place, and
    // undo could not find the old one.
    TTreeNode* fromParent = node->Parent();
    const std::size_t fromRow = node->Index();
    if (!Nodes.MoveTo(node, target, mode))
        return false;
    UndoHistory.NoteMoved(node, 1, fromParent, fromRow);
    ExpandNoted(node->Parent());
    return true;
}

void TTree::ExpandNoted(TTreeNode* parent)
{
    if (!parent)
        return;
    // Noted before the view opens the parent, while its earlier state can still be read.
    UndoHistory.NoteExpansion(parent);
    ViewState.Expand(parent, false);
}

bool TTree::MoveNodeUp(TTreeNode* node)
{
    TTreeNode* previous = node ? node->GetPrevSibling() : nullptr;
    return previous && MoveNode(node, previous, naInsert);
}

bool TTree::MoveNodeDown(TTreeNode* node)
{
    TTreeNode* next = node ? node->GetNextSibling() : nullptr;
    // It is the next sibling that moves, to the place before node: for A in A, B, C, moving B
    // before A gives B, A, C.
    return next && MoveNode(next, node, naInsert);
}

bool TTree::MoveNodeRight(TTreeNode* node)
{
    TTreeNode* previous = node ? node->GetPrevSibling() : nullptr;
    return previous && MoveNode(node, previous, naAddChild);
}

bool TTree::MoveNodeLeft(TTreeNode* node)
{
    TTreeNode* parent = node ? node->Parent() : nullptr;
    // A top-level node has no parent to leave, and children of the first top-level node stay under
    // it.
    if (!parent || parent == Nodes.GetFirstNode())
        return false;
    // One move to the place after the parent, where moving before the parent and then the
    // parent before the node would end as well.
    if (TTreeNode* after = parent->GetNextSibling())
        return MoveNode(node, after, naInsert);
    // The parent is the last of its siblings here, so adding at the end of that level is the place
    // directly after it.
    return MoveNode(node, parent, naAdd);
}

std::size_t TTree::MoveNextSiblingsRight(TTreeNode* node)
{
    if (!node)
        return 0;
    // With five siblings and node at row 1, 5 - 1 - 1 = 3 follow it. For the last sibling the
    // result is 0.
    const std::size_t count = Nodes.SiblingsOf(node).size() - node->Index() - 1;
    TTreeNode* first = node->GetNextSibling();
    TUndoStep step(UndoHistory, "Move nodes");
    // The count is tested first, so MoveRange is not called with a missing first node. The target
    // row node->Count() puts the moved nodes behind the children already there.
    if (count == 0 || !Nodes.MoveRange(first, count, node, node->Count()))
        return 0;
    // Only later siblings left, so node's own row is unchanged and the row after it is still where
    // the range began.
    UndoHistory.NoteMoved(first, count, node->Parent(), node->Index() + 1);
    ExpandNoted(node);
    return count;
}

std::size_t TTree::MoveChildrenLeft(TTreeNode* node)
{
    if (!node || !node->HasChildren())
        return 0;
    // Taken before the move, which empties node's child list.
    const std::size_t count = node->Count();
    TTreeNode* first = node->getFirstChild();
    TUndoStep step(UndoHistory, "Move nodes");
    // For node at row 2 with three children, these land at rows 3, 4 and 5, ahead of its former
    // next sibling.
    if (!Nodes.MoveRange(first, count, node->Parent(), node->Index() + 1))
        return 0;
    UndoHistory.NoteMoved(first, count, node, 0);
    ExpandNoted(node->Parent());
    return count;
}

bool TTree::AcceptsDrop(const TTreeNode* dragged, const TTreeNode* target)
{
    return dragged && target && target != dragged && target != dragged->Parent();
}

void TTree::DropNode(TTreeNode* dragged, TTreeNode* target, TDropKind kind)
{
    if (!AcceptsDrop(dragged, target))
        return;
    TUndoStep step(UndoHistory, "Move node");
    switch (kind) {
    case TDropKind::Child: {
        // Noted ahead of the selection and the move, as MoveNode opens the target on the way.
        UndoHistory.NoteExpansion(target);
        const bool wasExpanded = ViewState.IsExpanded(target);
        // The dragged node disappears into the collapsed target; the target is what the user
        // sees selected then.
        if (!wasExpanded)
            ViewState.Select(target);
        MoveNodeAsChild(dragged, target);
        // MoveNode has opened the target as the new parent, so a target that was collapsed must be
        // closed again.
        if (!wasExpanded)
            ViewState.Collapse(target, false);
        break;
    }
    case TDropKind::NextSibling:
        if (TTreeNode* next = target->GetNextSibling())
            MoveNode(dragged, next, naInsert);
        else
            MoveNode(dragged, target, naAdd);
        break;
    case TDropKind::Nothing:
        break;
    }
}

void TTree::SortChildren(TTreeNode* node, const TTitleLess& less, TSortDepth depth)
{
    TUndoStep step(
        UndoHistory, depth == TSortDepth::AllLevels ? "Sort total tree" : "Sort subtree");
    std::vector<TSiblingOrder> orders;
    // The sibling orders are collected only while the history records; otherwise the list stays
    // empty.
    Nodes.SortChildren(node, less, depth, UndoHistory.Recording() ? &orders : nullptr);
    UndoHistory.NoteReordered(std::move(orders));
}

std::string TTree::GetNodePath(const TTreeNode* node) const
{
    // Collected from node up to its top-level ancestor, then joined backwards: B under A gives
    // "A/B". No node gives an empty path.
    std::vector<const std::string*> titles;
    for (const TTreeNode* n = node; n; n = n->Parent())
        titles.push_back(&n->Text());
    std::string path;
    for (auto it = titles.rbegin(); it != titles.rend(); ++it) {
        if (it != titles.rbegin())
            path.push_back('/');
        path.append(**it);
    }
    return path;
}

TTreeNode* TTree::FindNodeByPath(TTreeNode* start, std::string_view path) const
{
    TTreeNode* node = start;
    for (;;) {
        const std::size_t slash = path.find('/');
        // Without a slash, substr takes the whole rest and this is the last step. "a//b" passes
        // through an empty step that stays at a. From no start, an empty first step answers none
        // and ends the walk.
        node = FindChildByTitle(node, path.substr(0, slash));
        if (!node || slash == std::string_view::npos)
            return node;
        path.remove_prefix(slash + 1);
    }
}

TTreeNode* TTree::FindChildByTitle(TTreeNode* parent, std::string_view title) const
{
    const std::string wanted = LowerAscii(Trim(title));
    if (wanted.empty())
        return parent;
    if (!parent) {
        TTreeNode* root = Nodes.GetFirstNode();
        return root && LowerAscii(Trim(root->Text())) == wanted ? root : nullptr;
    }
    // Among children with equal titles the first one wins.
    for (std::size_t i = 0; i < parent->Count(); ++i) {
        if (LowerAscii(parent->Child(i)->Text()) == wanted)
            return parent->Child(i);
    }
    return nullptr;
}

void TTree::ConvertToUtf8()
{
    // This test keeps the text from being converted twice: byte E9 becomes C3 A9, and a second
    // pass would turn those two bytes into four.
    if (Encoding == TTextEncoding::Utf8)
        return;
    Encoding = TTextEncoding::Utf8;
    Nodes.ConvertTitles([](const std::string& title) { return Windows1252ToUtf8(title); });
    for (TTreeNode* node = Nodes.GetFirstNode(); node; node = node->GetNext()) {
        if (const TNodeStorage* storage = node->Data())
            Nodes.SetData(node, TNodeStorage(Windows1252ToUtf8(storage->Text())));
    }
    // What undo brings back must be in the new encoding too; the file holds the old bytes.
    UndoHistory.ConvertText(Windows1252ToUtf8);
    UndoHistory.NoteUnrecordedChange();
}

} // namespace vornell
