// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace vornell {

class TTreeNode;

// What the document needs of the view that shows its nodes: selection, expanded state and
// in-place title editing belong to the view, not to the document.
class ITreeViewState
{
public:
    virtual ~ITreeViewState() = default;
    virtual TTreeNode* Selected() const = 0;
    // Selecting reports the selection change at once; none clears the selection.
    virtual void Select(TTreeNode* node) = 0;
    virtual void Expand(TTreeNode* node, bool recurse) = 0;
    virtual void Collapse(TTreeNode* node, bool recurse) = 0;
    virtual bool IsExpanded(const TTreeNode* node) const = 0;
    // Expands each of nodes one level, as Expand does one by one.
    virtual void ExpandEach(const std::vector<TTreeNode*>& nodes)
    {
        for (TTreeNode* node : nodes)
            Expand(node, false);
    }
    virtual void StartTitleEdit(TTreeNode* node) = 0;
    virtual bool IsEditing() const = 0;
    // Lets pending window events run.
    virtual void ProcessPendingEvents() = 0;
};

} // namespace vornell
