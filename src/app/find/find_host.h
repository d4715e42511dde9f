// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/notebook_search.h"

#include <QString>

#include <functional>
#include <string_view>

namespace vornell {
class TTree;
class TTreeNode;
} // namespace vornell

// What Find in notebook needs of the window it is part of.
class IFindHost
{
public:
    virtual ~IFindHost() = default;

    // None while the window has no document.
    virtual vornell::TTree* Document() const = 0;
    virtual QString Decode(std::string_view bytes) const = 0;
    virtual vornell::TTreeNode* SelectedNode() const = 0;
    // The edits still in the article editor go into their node, so that the stored text is the
    // text shown.
    virtual void StorePendingEdits() = 0;
    // Selects the match's node in the tree and, for a match in the article, the match in the
    // editor; the focus stays where it is.
    virtual void ShowMatch(const vornell::TNodeMatch& match) = 0;
    // ReplaceMatches through the window: pending edits stored first, the editor showing the
    // result, the document marked modified and the move to UTF-8 said. Refuses in read-only
    // mode (no match replaced). Throws as ReplaceMatches does.
    virtual vornell::TReplaceResult Replace(vornell::TFindMatcher& matcher,
        const vornell::TFindScope& scope, const QString& replacement,
        const vornell::TNodeMatch* only)
        = 0;
    // Says what Replace all did, in the status bar.
    virtual void ShowReplaced(const vornell::TReplaceResult& result) = 0;
    virtual bool ConfirmYesNo(const QString& question) = 0;
    virtual void Beep() = 0;
    // Runs a command under the window's error guard; answers whether it ran to its end.
    virtual bool RunCommand(const std::function<void()>& command) = 0;
};
