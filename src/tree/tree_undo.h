// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/node_storage.h"
#include "tree/tree_nodes.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vornell {

class ITreeViewState;

// The tree's undo history. The changes a tree command makes are recorded as one step (see
// TUndoStep); Undo takes the last step back and Redo makes it again. A step holds only what its
// command changed: the subtrees a deletion took out of the tree (the nodes themselves, never a
// copy), where moved nodes stood, the order sorted lists had, the titles and articles that were
// replaced, the expanded state of the nodes it opened or closed. Every change is its own inverse:
// applied once more it swaps what the tree has for what the change holds, so undo applies a
// step's changes last to first and redo first to last.
//
// The steps keep within a memory budget: past it, the oldest go first. The most recent step stays
// even when it alone is larger, so that the last change can always be taken back.
class TTreeUndo
{
public:
    static constexpr std::size_t kDefaultBudget = std::size_t(256) << 20;

    TTreeUndo(TTreeNodes& nodes, ITreeViewState& view);
    ~TTreeUndo();
    TTreeUndo(const TTreeUndo&) = delete;
    TTreeUndo& operator=(const TTreeUndo&) = delete;

    // Whether there is a step to take back or make again; never while one is being recorded.
    bool CanUndo() const;
    bool CanRedo() const;
    std::size_t UndoCount() const { return Position; }
    std::size_t RedoCount() const { return Steps.size() - Position; }
    // The name of the step Undo would take back ("Delete node"), or Redo make again; empty when
    // there is none.
    std::string_view UndoName() const;
    std::string_view RedoName() const;
    // Each does nothing when there is no such step. Afterwards the selection is what it was when
    // the step began (undo) or ended (redo).
    void Undo();
    void Redo();
    // Forgets every step and the nodes they hold; the document as it stands counts as saved.
    void Clear();

    // The document as it stands was saved.
    void MarkSaved();
    // Whether the document is in the state of the last save, as far as undoing and redoing go.
    bool AtSavedState() const;
    // The document changed outside any step (an article edited in the editor): no undo or redo
    // leads back to the saved state any more.
    void NoteUnrecordedChange();

    std::size_t Budget() const { return BudgetBytes; }
    // Drops the oldest steps that do not fit into bytes.
    void SetBudget(std::size_t bytes);
    // What the steps hold, in bytes: their nodes with titles and articles, and their records.
    std::size_t MemoryUsed() const { return UsedBytes; }

    // Called after every change of what can be undone or redone.
    std::function<void()> Changed;

    // Recording: each adds a change to the step being recorded and does nothing while none is.
    bool Recording() const;
    // node was just put into the tree, with its subtree.
    void NoteInserted(TTreeNode* node);
    // Takes node with its subtree out of the tree into the step, to be put back by undo; deletes
    // it while no step is being recorded.
    void Remove(TTreeNode* node);
    // count siblings from first were just moved with their subtrees; first stood at fromRow among
    // the children of fromParent (none: the top level).
    void NoteMoved(TTreeNode* first, std::size_t count, TTreeNode* fromParent, std::size_t fromRow);
    // Lists were just sorted, as TTreeNodes::SortChildren reported them.
    void NoteReordered(std::vector<TSiblingOrder> orders);
    // node's title or article was just replaced; it was the one given.
    void NoteTitle(TTreeNode* node, std::string oldTitle);
    void NoteArticle(TTreeNode* node, TNodeStorage oldArticle);
    // node is about to be expanded or collapsed: undo gives it back the state it has now.
    void NoteExpansion(TTreeNode* node);

    // Gives the titles and articles the steps hold the text convert makes of them, as a change of
    // the document's encoding does for the tree.
    void ConvertText(const std::function<std::string(std::string_view)>& convert);

private:
    friend class TUndoStep;
    struct TStep;

    void Open(std::string_view name);
    void Close() noexcept;
    void Apply(bool undo);
    void Push(std::unique_ptr<TStep> step);
    void Toggle(TStep& step, bool backwards);
    std::size_t Measure(const TStep& step) const;
    void Remeasure(TStep& step);
    void Trim();
    void Notify() const;

    TTreeNodes& Nodes;
    ITreeViewState& View;
    std::deque<std::unique_ptr<TStep>> Steps;
    // Steps before it are done, steps from it on undone.
    std::size_t Position = 0;
    // The position the last save left; kNowhere when no undo or redo reaches it.
    static constexpr std::ptrdiff_t kNowhere = -1;
    std::ptrdiff_t Saved = 0;
    std::size_t BudgetBytes = kDefaultBudget;
    std::size_t UsedBytes = 0;
    // The step being recorded, and how many scopes record it.
    std::unique_ptr<TStep> Pending;
    int Depth = 0;
    // A step is being undone or redone: what it changes is no new change.
    bool Applying = false;
};

// The step of a command, for the life of a scope: the changes recorded meanwhile are taken back as
// one. A scope inside another joins the outer step, which keeps its name; a step that changed
// nothing is none.
class TUndoStep
{
public:
    TUndoStep(TTreeUndo& history, std::string_view name)
        : History(history)
    {
        History.Open(name);
    }
    ~TUndoStep() { History.Close(); }
    TUndoStep(const TUndoStep&) = delete;
    TUndoStep& operator=(const TUndoStep&) = delete;

private:
    TTreeUndo& History;
};

} // namespace vornell
