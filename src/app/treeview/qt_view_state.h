// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/tree_nodes.h"
#include "tree/view_state.h"

#include <QObject>

#include <unordered_set>

class TVisualTree;
class TTreeModel;

// The view state the document asks for (selection, expanded state, title editing), kept by the
// QTreeView that shows the nodes. Every entry first ends a reset the container may have open, so
// that the view is asked only about nodes it knows.
class TTreeViewState : public QObject, public vornell::ITreeViewState
{
    Q_OBJECT
public:
    // Expanding reaches no deeper than this level. QTreeView lays out expanded items
    // recursively, and an expanded chain some ten thousand levels deep overflows its stack; a
    // tree file keeps only 100 levels below its top node anyway.
    static constexpr int kDeepestExpandedLevel = 1000;

    TTreeViewState(TVisualTree& view, TTreeModel& model, vornell::TTreeNodes& nodes);

    vornell::TTreeNode* Selected() const override;
    void Select(vornell::TTreeNode* node) override;
    void Expand(vornell::TTreeNode* node, bool recurse) override;
    // Laid out once for all of them.
    void ExpandEach(const std::vector<vornell::TTreeNode*>& nodes) override;
    void Collapse(vornell::TTreeNode* node, bool recurse) override;
    bool IsExpanded(const vornell::TTreeNode* node) const override;
    void StartTitleEdit(vornell::TTreeNode* node) override;
    bool IsEditing() const override;
    void ProcessPendingEvents() override;

    // Off while the document is read-only: titles cannot be edited in place.
    bool TitlesEditable = true;

signals:
    // The selected node changed, by the user, by Select, or because its node went away.
    void SelectionChanged();

private:
    void SelectionModelChanged();
    void NodeAboutToBeRemoved(vornell::TTreeNode* node);
    void RowsRemoved();
    void RememberBeforeReset();
    void ForgetDeleted(const vornell::TTreeNode* node);
    void RestoreAfterReset();
    void Reveal(const vornell::TTreeNode* node);

    TVisualTree& View;
    TTreeModel& Model;
    vornell::TTreeNodes& Nodes;
    // While the view adjusts its selection to a removal, the news waits for the removal's end.
    bool InRemoval = false;
    bool ChangedInRemoval = false;
    // The node to select when the selected node goes with a removal, as a tree control does: the
    // next sibling, else the previous one, else the parent of the removed node.
    vornell::TTreeNode* SelectAfterRemoval = nullptr;
    // What a reset inside an update would otherwise drop. Nodes deleted during the update are
    // forgotten as they go, so every pointer here is alive when the reset ends.
    std::unordered_set<const vornell::TTreeNode*> ExpandedBeforeReset;
    const vornell::TTreeNode* SelectedBeforeReset = nullptr;
    bool HadSelectionBeforeReset = false;
};
