// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/find_worker.h"
#include "tree/notebook_search.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class IFindHost;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeView;
class TFindResultsModel;

namespace vornell {
class TSubtreeWalk;
}

// Find in notebook: the find and replace texts, the options, and every match of the scope in one
// list, brought up to date as the user types. The search runs on a worker thread over copies of
// the texts, handed over in slices between the window's events, so that neither a large notebook
// nor a slow pattern makes a key wait.
class TFindPanel : public QWidget
{
    Q_OBJECT
public:
    // The results update this long after the last change of the text or an option.
    static constexpr int kSettleMs = 150;
    static constexpr int kHistorySize = 20;

    // replace and replaceAll are the window's actions of the two buttons: read-only mode
    // disables them, and the replacement text with them.
    TFindPanel(std::unique_ptr<IFindHost> host, QAction* replace, QAction* replaceAll,
        QWidget* parent = nullptr);
    ~TFindPanel() override;

    // Focuses the find text with all of it selected.
    void FocusFindText();
    void SetHistory(const QStringList& texts);
    QStringList History() const;

    // The document changed: the list is marked stale.
    void DocumentChanged();
    // A node's title or article changed: its rows are found again.
    void NodeChanged(vornell::TTreeNode* node);
    // node goes with its subtree.
    void NodeAboutToBeDeleted(const vornell::TTreeNode* node);
    // The tree is about to change shape: a search under way starts over.
    void TreeReshaping();
    // Paths may read differently now.
    void TreeReshaped();
    // Another document, or the whole tree again: the list goes and the search runs anew.
    void DocumentReset();

    // The two commands.
    void ReplaceCurrent();
    void ReplaceAll();
    // F3 and Shift+F3 in the panel.
    void GoToMatch(bool forward);
    // Enter or a double-click on a row.
    void ActivateRow(const QModelIndex& index);

    // The search as it stands, for tests and benchmarks: none under way and nothing waiting.
    bool Settled() const;

signals:
    void HistoryChanged(const QStringList& texts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Schedule();
    void StartSearch();
    void StopSearch();
    void Feed();
    void Receive(vornell::TFindReport report);
    void Finish();
    void ShowCount();
    void ShowError(const QString& text);
    void SetStale(bool stale);
    void RememberText();
    // The find text and options as they are now; none for an empty text or (shown) an error.
    std::shared_ptr<const vornell::TFindPattern> Compile();
    vornell::TFindOptions Options() const;
    vornell::TFindScope ScopeNow() const;
    // The rows of node made again from its text now.
    void Refind(vornell::TTreeNode* node);
    // The match of a row as the document holds it now: found again when its node changed since,
    // none when it is gone (its row then went too).
    std::optional<vornell::TNodeMatch> CurrentMatch(const QModelIndex& index);
    void ShowAt(const QModelIndex& index);
    QString PathText(const vornell::TTreeNode* node) const;

    std::unique_ptr<IFindHost> OwnHost;
    IFindHost& Host;
    QAction* ReplaceAction;
    QAction* ReplaceAllAction;
    QComboBox* FindText = nullptr;
    QLineEdit* ReplaceText = nullptr;
    QCheckBox* MatchCase = nullptr;
    QCheckBox* WholeWords = nullptr;
    QCheckBox* RegularExpression = nullptr;
    QComboBox* SearchIn = nullptr;
    QComboBox* Scope = nullptr;
    QLabel* ResultCount = nullptr;
    QPushButton* Refresh = nullptr;
    QTreeView* Results = nullptr;
    TFindResultsModel* Model = nullptr;
    QTimer* Settle = nullptr;

    // The search the list shows: its pattern, scope and the matcher for this thread's own
    // looks (a changed node, a replacement).
    std::shared_ptr<const vornell::TFindPattern> Pattern;
    std::unique_ptr<vornell::TFindMatcher> Matcher;
    vornell::TFindScope SearchScope;
    QString Error;
    // The walk over the scope, handed to the worker batch by batch.
    std::unique_ptr<vornell::TFindWorker> Worker;
    std::uint64_t SearchNumber = 0;
    bool Running = false;
    bool FeedQueued = false;
    std::unique_ptr<vornell::TSubtreeWalk> Walk;
    vornell::TTreeNode* NextNode = nullptr;
    std::size_t BatchBytes = 0;
    std::size_t Pushed = 0;
    std::size_t Reported = 0;
    bool Stale = false;
    // The panel's own replacements change the document without making the list stale.
    bool Replacing = false;
    // Many title changes in a row make the paths again once.
    bool PathsQueued = false;
};
