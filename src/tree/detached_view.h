// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/view_state.h"

#include <unordered_set>

namespace vornell {

// View state kept in plain fields, for a document without a window: the headless tool and the
// core tests.
class TDetachedView : public ITreeViewState
{
public:
    TTreeNode* Selected() const override { return SelectedNode; }
    void Select(TTreeNode* node) override { SelectedNode = node; }
    void Expand(TTreeNode* node, bool) override { Expanded.insert(node); }
    void Collapse(TTreeNode* node, bool) override { Expanded.erase(node); }
    bool IsExpanded(const TTreeNode* node) const override { return Expanded.count(node) > 0; }
    void StartTitleEdit(TTreeNode* node) override { EditedNode = node; }
    bool IsEditing() const override { return EditedNode != nullptr; }
    void ProcessPendingEvents() override { }

    TTreeNode* SelectedNode = nullptr;
    TTreeNode* EditedNode = nullptr;
    std::unordered_set<const TTreeNode*> Expanded;
};

} // namespace vornell
