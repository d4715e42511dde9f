// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/tree_undo.h"

#include "tree/view_state.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace vornell {

namespace {

// A subtree put into the tree or taken out of it: while out, the change holds it.
struct TPlacement
{
    // Held starts empty, so the first toggle of a noted insertion takes the node out of the tree;
    // Remove runs that toggle at once.
    explicit TPlacement(TTreeNode* node)
        : Node(node)
    {
    }

    // Does not own the node. It stays usable while the subtree is out, because Held then owns the
    // same object.
    TTreeNode* Node;
    // Written when the subtree is taken out and read when it is put back; not meaningful before
    // the first toggle.
    TTreeNode* Parent = nullptr;
    std::size_t Row = 0;
    std::unique_ptr<TTreeNode> Held;
    // The nodes of the subtree that were expanded when it was taken out.
    std::vector<TTreeNode*> Expanded;
    // Zero while the subtree is in the tree, so that its nodes are not charged to the step.
    std::size_t HeldBytes = 0;
};

// A range of siblings and the place it is not at: the first of them at Row under Parent.
struct TMove
{
    TTreeNode* First = nullptr;
    std::size_t Count = 0;
    TTreeNode* Parent = nullptr;
    std::size_t Row = 0;
};

// Unlike the other changes, this one keeps its data as it is: a toggle only flips the direction in
// which the same lists are applied next.
struct TOrder
{
    std::vector<TSiblingOrder> Orders;
    TReorderWay Next = TReorderWay::Back;
};

// Holds the title the node does not have at the moment: the old one while the step is done, the
// new one once it is undone.
struct TTitle
{
    TTreeNode* Node = nullptr;
    std::string Title;
};

struct TArticle
{
    TTreeNode* Node = nullptr;
    TNodeStorage Article;
};

struct TExpansion
{
    TTreeNode* Node = nullptr;
    bool Expanded = false;
};

using TChange = std::variant<TPlacement, TMove, TOrder, TTitle, TArticle, TExpansion>;

// What a subtree takes in memory: its nodes, their child lists, titles and articles.
std::size_t SubtreeBytes(const TTreeNode* top)
{
    std::size_t bytes = 0;
    TSubtreeWalk walk(top, top);
    for (const TTreeNode* n = top; n; n = walk.Next(n)) {
        // The child list is reckoned by its count, not by what it may have reserved, so the sum is
        // an estimate for the budget.
        bytes += sizeof(TTreeNode) + n->Text().capacity()
            + n->Count() * sizeof(std::unique_ptr<TTreeNode>);
        if (const TNodeStorage* storage = n->Data())
            bytes += storage->Text().size();
    }
    return bytes;
}

// The expanded nodes of node's subtree that can be seen: a walk only through expanded nodes.
std::vector<TTreeNode*> ExpandedWithin(const ITreeViewState& view, TTreeNode* node)
{
    // A parent is appended before any node below it, so expanding the list in order opens each
    // level before the next. A node left open below a closed one is not found.
    std::vector<TTreeNode*> expanded;
    std::vector<TTreeNode*> pending { node };
    while (!pending.empty()) {
        TTreeNode* current = pending.back();
        pending.pop_back();
        if (!current->HasChildren() || !view.IsExpanded(current))
            continue;
        expanded.push_back(current);
        for (std::size_t i = 0; i < current->Count(); ++i)
            if (current->Child(i)->HasChildren())
                pending.push_back(current->Child(i));
    }
    return expanded;
}

// Applies a change once more, which takes it back or makes it again: what the tree has and what
// the change holds swap places.
struct TToggle
{
    TTreeNodes& Nodes;
    ITreeViewState& View;

    void operator()(TPlacement& c) const
    {
        // Held tells which way to go: full means the subtree is out and goes back to Parent and
        // Row, empty means it is in the tree and comes out.
        if (c.Held) {
            Nodes.Attach(std::move(c.Held), c.Parent, c.Row);
            c.HeldBytes = 0;
            View.ExpandEach(c.Expanded);
            c.Expanded = {};
            return;
        }
        // Place and expanded nodes must be read before Detach, while the node still has its parent
        // and the view still shows it.
        c.Parent = c.Node->Parent();
        c.Row = c.Node->Index();
        c.Expanded = ExpandedWithin(View, c.Node);
        c.Held = Nodes.Detach(c.Node);
        c.HeldBytes = SubtreeBytes(c.Node);
    }

    void operator()(TMove& c) const
    {
        // The present place is read before the move, since it is what the change must hold
        // afterwards.
        TTreeNode* parent = c.First->Parent();
        const std::size_t row = c.First->Index();
        // Under the same parent the row is counted with the range still in place.
        Nodes.MoveRange(c.First, c.Count, c.Parent,
            c.Parent == parent && c.Row > row ? c.Row + c.Count : c.Row);
        // Example: A and B of A B C D E were moved to the end, giving C D E A B, and the change
        // holds row 0. Undo finds A at row 3, moves the pair to 0 and stores 3. Redo finds A at 0;
        // as 3 > 0 it passes 3 + 2 = 5, the end of the list with the pair still counted.
        c.Parent = parent;
        c.Row = row;
    }

    void operator()(TOrder& c) const
    {
        Nodes.Reorder(c.Orders, c.Next);
        c.Next = c.Next == TReorderWay::Back ? TReorderWay::Forward : TReorderWay::Back;
    }

    void operator()(TTitle& c) const
    {
        // Copied before SetText replaces it, then kept as the title for the next toggle.
        std::string current = c.Node->Text();
        Nodes.SetText(c.Node, c.Title);
        c.Title = std::move(current);
    }

    void operator()(TArticle& c) const
    {
        // The article is taken out and the held one moved in, so a large text changes owner
        // without a second copy being made here.
        TNodeStorage current = Nodes.TakeData(c.Node);
        Nodes.SetData(c.Node, std::move(c.Article));
        c.Article = std::move(current);
    }

    void operator()(TExpansion& c) const
    {
        // The view is called only where its state differs from the wanted one; the state found is
        // stored either way, so the next toggle returns to it.
        const bool current = View.IsExpanded(c.Node);
        if (c.Expanded && !current)
            View.Expand(c.Node, false);
        else if (!c.Expanded && current)
            View.Collapse(c.Node, false);
        c.Expanded = current;
    }
};

} // namespace

// Changes stand in the order the command made them, and each one relies on the tree its
// predecessors left. The node pointers own nothing: a node removed while recording lives on in a
// TPlacement, which keeps them usable.
struct TTreeUndo::TStep
{
    std::string Name;
    std::vector<TChange> Changes;
    TTreeNode* SelectedBefore = nullptr;
    TTreeNode* SelectedAfter = nullptr;
    std::size_t Bytes = 0;
};

TTreeUndo::TTreeUndo(TTreeNodes& nodes, ITreeViewState& view)
    : Nodes(nodes)
    , View(view)
{
}

// Defined here because destroying the steps needs TStep complete, and the header only declares it.
TTreeUndo::~TTreeUndo() = default;

bool TTreeUndo::CanUndo() const
{
    // Depth is tested and not Pending, so that undo is also refused inside a scope that was opened
    // while a step was being applied.
    return Position > 0 && Depth == 0 && !Applying;
}

bool TTreeUndo::CanRedo() const
{
    return Position < Steps.size() && Depth == 0 && !Applying;
}

std::string_view TTreeUndo::UndoName() const
{
    // The view points into the step's own Name, so it is good only until that step is dropped.
    return CanUndo() ? std::string_view(Steps[Position - 1]->Name) : std::string_view();
}

std::string_view TTreeUndo::RedoName() const
{
    return CanRedo() ? std::string_view(Steps[Position]->Name) : std::string_view();
}

void TTreeUndo::Undo()
{
    if (CanUndo())
        Apply(true);
}

void TTreeUndo::Redo()
{
    if (CanRedo())
        Apply(false);
}

void TTreeUndo::Apply(bool undo)
{
    TStep& step = undo ? *Steps[Position - 1] : *Steps[Position];
    // Turns Recording off, so that whatever the tree or view reports back during the toggles is
    // not recorded as a new change.
    Applying = true;
    try {
        Toggle(step, undo);
    } catch (...) {
        // Half a step applied leaves the others without the tree they were recorded on.
        Applying = false;
        // Destroys step as well, so nothing may use the reference after this.
        Clear();
        throw;
    }
    Applying = false;
    if (undo)
        --Position;
    else
        ++Position;
    // Toggling moves subtrees, titles and articles between tree and step, so the size taken
    // earlier no longer holds: undoing an insertion makes the step heavier, undoing a deletion
    // lighter.
    Remeasure(step);
    // Only now are the nodes of the wanted state back in the tree. Trim must follow, as it may
    // drop this very step.
    View.Select(undo ? step.SelectedBefore : step.SelectedAfter);
    Trim();
    Notify();
}

void TTreeUndo::Toggle(TStep& step, bool backwards)
{
    TToggle toggle { Nodes, View };
    if (backwards)
        for (auto it = step.Changes.rbegin(); it != step.Changes.rend(); ++it)
            std::visit(toggle, *it);
    else
        for (TChange& change : step.Changes)
            std::visit(toggle, change);
}

void TTreeUndo::Clear()
{
    Steps.clear();
    Position = 0;
    Saved = 0;
    UsedBytes = 0;
    // What a command records from now on is all there is to take back.
    if (Pending)
        Pending->Changes.clear();
    Notify();
}

void TTreeUndo::MarkSaved()
{
    // Signed, so that kNowhere, which is -1, can equal no position.
    Saved = static_cast<std::ptrdiff_t>(Position);
}

bool TTreeUndo::AtSavedState() const
{
    return Saved == static_cast<std::ptrdiff_t>(Position);
}

void TTreeUndo::NoteUnrecordedChange()
{
    Saved = kNowhere;
}

void TTreeUndo::SetBudget(std::size_t bytes)
{
    BudgetBytes = bytes;
    Trim();
    Notify();
}

bool TTreeUndo::Recording() const
{
    return Pending && !Applying;
}

void TTreeUndo::Open(std::string_view name)
{
    // Depth counts even when no step is started, because the matching Close takes one off in any
    // case.
    if (Depth++ > 0 || Applying)
        return;
    Pending = std::make_unique<TStep>();
    Pending->Name = name;
    Pending->SelectedBefore = View.Selected();
}

void TTreeUndo::Close() noexcept
{
    // Only the outermost scope ends the step; Pending is empty when that scope was opened during
    // an undo or redo.
    if (--Depth > 0 || !Pending)
        return;
    // Moving it out ends the recording before the selection is read and the listeners are told.
    std::unique_ptr<TStep> step = std::move(Pending);
    // Opening or closing nodes alone is no change of the document.
    const bool changed = std::any_of(step->Changes.cbegin(), step->Changes.cend(),
        [](const TChange& change) { return !std::holds_alternative<TExpansion>(change); });
    if (!changed)
        return;
    try {
        step->SelectedAfter = View.Selected();
        Push(std::move(step));
    } catch (...) {
        // Out of memory: the command's changes stay in the tree, only their undo is lost.
    }
}

void TTreeUndo::Push(std::unique_ptr<TStep> step)
{
    step->Bytes = Measure(*step);
    // A new step ends what was undone: it can no longer be redone.
    while (Steps.size() > Position) {
        // UsedBytes is the sum of Bytes over Steps, so each removal must first take off what that
        // step was counted for.
        UsedBytes -= Steps.back()->Bytes;
        Steps.pop_back();
    }
    // Saved at 5, undone to 3, then a new step: the states 4 and 5 went with the steps just
    // dropped, so no undo or redo reaches the saved one.
    if (Saved > static_cast<std::ptrdiff_t>(Position))
        Saved = kNowhere;
    UsedBytes += step->Bytes;
    Steps.push_back(std::move(step));
    ++Position;
    Trim();
    Notify();
}

// Adds the cached HeldBytes instead of walking the held subtrees; whoever changes a held subtree
// must therefore renew that figure first.
std::size_t TTreeUndo::Measure(const TStep& step) const
{
    std::size_t bytes
        = sizeof(TStep) + step.Name.capacity() + step.Changes.size() * sizeof(TChange);
    for (const TChange& change : step.Changes) {
        if (const auto* placement = std::get_if<TPlacement>(&change))
            bytes += placement->HeldBytes + placement->Expanded.size() * sizeof(TTreeNode*);
        else if (const auto* order = std::get_if<TOrder>(&change))
            for (const TSiblingOrder& list : order->Orders)
                bytes += sizeof(TSiblingOrder) + list.From.size() * sizeof(std::uint32_t);
        else if (const auto* title = std::get_if<TTitle>(&change))
            bytes += title->Title.capacity();
        else if (const auto* article = std::get_if<TArticle>(&change))
            bytes += article->Article.Text().size();
    }
    return bytes;
}

void TTreeUndo::Remeasure(TStep& step)
{
    // Takes the old figure off before it is overwritten, which keeps UsedBytes equal to the sum
    // over the steps.
    UsedBytes -= step.Bytes;
    step.Bytes = Measure(step);
    UsedBytes += step.Bytes;
}

void TTreeUndo::Trim()
{
    // Steps go only from the two ends, since one missing in the middle would leave its neighbours
    // without the tree they were recorded on.
    while (UsedBytes > BudgetBytes && Steps.size() > 1) {
        if (Position > 0) {
            UsedBytes -= Steps.front()->Bytes;
            Steps.pop_front();
            --Position;
            // Positions shift down by one with the front step: a save at 3 is now at 2. A save at
            // 0 lay before the dropped step and is out of reach.
            Saved = Saved > 0 ? Saved - 1 : kNowhere;
        } else {
            // With nothing left to undo, the steps farthest ahead in redo go first.
            UsedBytes -= Steps.back()->Bytes;
            Steps.pop_back();
            if (Saved > static_cast<std::ptrdiff_t>(Steps.size()))
                Saved = kNowhere;
        }
    }
}

void TTreeUndo::Notify() const
{
    if (Changed)
        Changed();
}

void TTreeUndo::NoteInserted(TTreeNode* node)
{
    if (Recording() && node)
        Pending->Changes.emplace_back(std::in_place_type<TPlacement>, node);
}

void TTreeUndo::Remove(TTreeNode* node)
{
    if (!node)
        return;
    // With no step to hold the subtree, it is deleted for good.
    if (!Recording()) {
        Nodes.Delete(node);
        return;
    }
    // Recorded as though it had been put in, then taken out as undo would take it.
    TChange& change = Pending->Changes.emplace_back(std::in_place_type<TPlacement>, node);
    // Runs the undo of an insertion now, so undoing the step, which toggles once more, puts the
    // subtree back.
    TToggle { Nodes, View }(std::get<TPlacement>(change));
}

void TTreeUndo::NoteMoved(
    TTreeNode* first, std::size_t count, TTreeNode* fromParent, std::size_t fromRow)
{
    if (Recording() && first && count > 0)
        Pending->Changes.emplace_back(TMove { first, count, fromParent, fromRow });
}

void TTreeUndo::NoteReordered(std::vector<TSiblingOrder> orders)
{
    if (Recording() && !orders.empty())
        Pending->Changes.emplace_back(TOrder { std::move(orders), TReorderWay::Back });
}

void TTreeUndo::NoteTitle(TTreeNode* node, std::string oldTitle)
{
    if (Recording() && node)
        Pending->Changes.emplace_back(TTitle { node, std::move(oldTitle) });
}

void TTreeUndo::NoteArticle(TTreeNode* node, TNodeStorage oldArticle)
{
    if (Recording() && node)
        Pending->Changes.emplace_back(TArticle { node, std::move(oldArticle) });
}

void TTreeUndo::NoteExpansion(TTreeNode* node)
{
    // Must be called before the view changes the node, as the state is read here.
    if (Recording() && node)
        Pending->Changes.emplace_back(TExpansion { node, View.IsExpanded(node) });
}

void TTreeUndo::ConvertText(const std::function<std::string(std::string_view)>& convert)
{
    const auto convertStep = [&](TStep& step) {
        for (TChange& change : step.Changes) {
            // Only subtrees that are out of the tree are converted; an inserted one still in the
            // tree belongs to the tree's own conversion.
            if (auto* placement = std::get_if<TPlacement>(&change); placement && placement->Held) {
                TTreeNode* top = placement->Held.get();
                Nodes.ConvertDetachedTitles(
                    top, [&](const std::string& title) { return convert(title); });
                TSubtreeWalk walk(top, top);
                for (TTreeNode* n = top; n; n = walk.Next(n))
                    if (const TNodeStorage* storage = n->Data())
                        Nodes.SetData(n, TNodeStorage(convert(storage->Text())));
                // Converted text may differ in length, and Measure relies on this figure.
                placement->HeldBytes = SubtreeBytes(top);
            } else if (auto* title = std::get_if<TTitle>(&change)) {
                title->Title = convert(title->Title);
            } else if (auto* article = std::get_if<TArticle>(&change);
                       article && !article->Article.Empty()) {
                article->Article = TNodeStorage(convert(article->Article.Text()));
            }
        }
    };
    for (auto& step : Steps) {
        convertStep(*step);
        Remeasure(*step);
    }
    // Not remeasured: a pending step is not yet part of UsedBytes, and Push measures it.
    if (Pending)
        convertStep(*Pending);
    Trim();
    Notify();
}

} // namespace vornell
