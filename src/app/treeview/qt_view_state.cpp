// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/treeview/qt_view_state.h"

#include "app/platform/command_scope.h"
#include "app/treeview/tree_model.h"
#include "app/treeview/visual_tree.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <vector>

using vornell::TTreeNode;

TTreeViewState::TTreeViewState(TVisualTree& view, TTreeModel& model, vornell::TTreeNodes& nodes)
    : View(view)
    , Model(model)
    , Nodes(nodes)
{
    connect(View.selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &TTreeViewState::SelectionModelChanged);
    connect(&Model, &TTreeModel::NodeAboutToBeRemoved, this, &TTreeViewState::NodeAboutToBeRemoved);
    connect(&Model, &QAbstractItemModel::rowsRemoved, this, &TTreeViewState::RowsRemoved);
    connect(&Model, &QAbstractItemModel::modelAboutToBeReset, this,
        &TTreeViewState::RememberBeforeReset);
    connect(&Model, &TTreeModel::NodeAboutToBeDeleted, this, &TTreeViewState::ForgetDeleted);
    // Connected after the view's own handler, so the view has forgotten everything by then.
    connect(&Model, &QAbstractItemModel::modelReset, this, &TTreeViewState::RestoreAfterReset);
}

TTreeNode* TTreeViewState::Selected() const
{
    Nodes.FlushReset();
    const QModelIndexList rows = View.selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : TTreeModel::NodeOf(rows.constFirst());
}

void TTreeViewState::Select(TTreeNode* node)
{
    Nodes.FlushReset();
    QItemSelectionModel* selection = View.selectionModel();
    if (!node) {
        selection->clear();
        return;
    }
    Reveal(node);
    const QModelIndex index = Model.IndexOf(node);
    // The view would scroll to the new current item by expanding every ancestor of it, which a
    // very deep node must not cause; Reveal has opened what may be opened.
    const bool autoScroll = View.hasAutoScroll();
    View.setAutoScroll(false);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    View.setAutoScroll(autoScroll);
    if (node->Level() <= kDeepestExpandedLevel)
        View.scrollTo(index);
}

// Opens the collapsed ancestors of node, as a tree control does for the node it selects.
void TTreeViewState::Reveal(const TTreeNode* node)
{
    std::vector<const TTreeNode*> ancestors;
    for (const TTreeNode* n = node->Parent(); n; n = n->Parent()) {
        if (n->Level() < kDeepestExpandedLevel)
            ancestors.push_back(n);
    }
    // Deepest first: those are hidden still, and only the last one to open lays them out.
    for (const TTreeNode* ancestor : ancestors)
        View.expand(Model.IndexOf(ancestor));
}

void TTreeViewState::Expand(TTreeNode* node, bool recurse)
{
    Nodes.FlushReset();
    if (!node)
        return;
    if (!recurse) {
        if (node->HasChildren() && node->Level() < kDeepestExpandedLevel)
            View.expand(Model.IndexOf(node));
        return;
    }
    std::vector<QModelIndex> opened;
    vornell::TSubtreeWalk walk(node, node);
    for (const TTreeNode* n = node; n; n = walk.Next(n)) {
        if (n->HasChildren() && n->Level() < kDeepestExpandedLevel)
            opened.push_back(Model.IndexOf(n));
    }
    View.ExpandIndexes(opened);
}

void TTreeViewState::ExpandEach(const std::vector<TTreeNode*>& nodes)
{
    Nodes.FlushReset();
    std::vector<QModelIndex> opened;
    for (const TTreeNode* n : nodes) {
        if (n && n->HasChildren() && n->Level() < kDeepestExpandedLevel)
            opened.push_back(Model.IndexOf(n));
    }
    View.ExpandIndexes(opened);
}

void TTreeViewState::Collapse(TTreeNode* node, bool recurse)
{
    Nodes.FlushReset();
    if (!node)
        return;
    if (!recurse) {
        View.collapse(Model.IndexOf(node));
        return;
    }
    // Only what is open needs closing, also inside collapsed nodes. The view keeps every open
    // node as a persistent index, so the model's few persistent indexes name them all, without a
    // walk over the whole subtree.
    std::vector<QModelIndex> closed;
    for (const QModelIndex& index : Model.PersistentIndexes()) {
        const TTreeNode* n = TTreeModel::NodeOf(index);
        if (n && (n == node || n->HasAsParent(node)) && View.isExpanded(index))
            closed.push_back(index);
    }
    View.CollapseIndexes(closed);
}

bool TTreeViewState::IsExpanded(const TTreeNode* node) const
{
    Nodes.FlushReset();
    return node && View.isExpanded(Model.IndexOf(node));
}

void TTreeViewState::StartTitleEdit(TTreeNode* node)
{
    Nodes.FlushReset();
    if (node && TitlesEditable)
        View.edit(Model.IndexOf(node));
}

bool TTreeViewState::IsEditing() const
{
    return View.IsEditing();
}

void TTreeViewState::ProcessPendingEvents()
{
    // The view must not paint from nodes a reset still hides from it.
    Nodes.FlushReset();
    LetPendingEventsRun();
}

void TTreeViewState::SelectionModelChanged()
{
    if (InRemoval)
        ChangedInRemoval = true;
    else
        emit SelectionChanged();
}

void TTreeViewState::NodeAboutToBeRemoved(TTreeNode* node)
{
    InRemoval = true;
    ChangedInRemoval = false;
    SelectAfterRemoval = nullptr;
    const QModelIndexList rows = View.selectionModel()->selectedRows();
    const TTreeNode* selected = rows.isEmpty() ? nullptr : TTreeModel::NodeOf(rows.constFirst());
    if (selected && (selected == node || selected->HasAsParent(node))) {
        SelectAfterRemoval = node->GetNextSibling();
        if (!SelectAfterRemoval)
            SelectAfterRemoval = node->GetPrevSibling();
        if (!SelectAfterRemoval)
            SelectAfterRemoval = node->Parent();
        // The selection goes with the node, whether or not the view reports it.
        ChangedInRemoval = true;
    }
}

void TTreeViewState::RowsRemoved()
{
    if (!InRemoval)
        return;
    InRemoval = false;
    TTreeNode* next = SelectAfterRemoval;
    SelectAfterRemoval = nullptr;
    if (next) {
        Select(next);
        return;
    }
    if (ChangedInRemoval)
        emit SelectionChanged();
}

void TTreeViewState::RememberBeforeReset()
{
    ExpandedBeforeReset.clear();
    SelectedBeforeReset = nullptr;
    HadSelectionBeforeReset = false;
    // A reset outside an update clears the whole container: nothing to keep.
    if (!Nodes.Updating())
        return;
    std::vector<const TTreeNode*> pending;
    for (std::size_t i = 0; i < Nodes.TopCount(); ++i)
        pending.push_back(Nodes.TopNode(i));
    while (!pending.empty()) {
        const TTreeNode* current = pending.back();
        pending.pop_back();
        if (!current->HasChildren() || !View.isExpanded(Model.IndexOf(current)))
            continue;
        ExpandedBeforeReset.insert(current);
        for (std::size_t i = 0; i < current->Count(); ++i)
            pending.push_back(current->Child(i));
    }
    const QModelIndexList rows = View.selectionModel()->selectedRows();
    if (!rows.isEmpty()) {
        SelectedBeforeReset = TTreeModel::NodeOf(rows.constFirst());
        HadSelectionBeforeReset = true;
    }
}

void TTreeViewState::ForgetDeleted(const TTreeNode* node)
{
    if (ExpandedBeforeReset.empty() && !SelectedBeforeReset)
        return;
    if (SelectedBeforeReset
        && (SelectedBeforeReset == node || SelectedBeforeReset->HasAsParent(node)))
        SelectedBeforeReset = nullptr;
    vornell::TSubtreeWalk walk(node, node);
    for (const TTreeNode* n = node; n; n = walk.Next(n))
        ExpandedBeforeReset.erase(n);
}

void TTreeViewState::RestoreAfterReset()
{
    if (ExpandedBeforeReset.empty() && !HadSelectionBeforeReset)
        return;
    // Deleted nodes were forgotten as they went, so every node noted is still in the tree.
    std::vector<QModelIndex> expanded;
    expanded.reserve(ExpandedBeforeReset.size());
    for (const TTreeNode* node : ExpandedBeforeReset)
        expanded.push_back(Model.IndexOf(node));
    View.ExpandIndexes(expanded);
    const bool selectionKept = SelectedBeforeReset != nullptr;
    if (selectionKept) {
        // The selection is the one the window is bound to already: no news.
        const QSignalBlocker quiet(View.selectionModel());
        View.selectionModel()->setCurrentIndex(
            Model.IndexOf(SelectedBeforeReset), QItemSelectionModel::ClearAndSelect);
    }
    const bool hadSelection = HadSelectionBeforeReset;
    ExpandedBeforeReset.clear();
    SelectedBeforeReset = nullptr;
    HadSelectionBeforeReset = false;
    if (hadSelection && !selectionKept)
        emit SelectionChanged();
}
