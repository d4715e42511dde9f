// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/find_worker.h"
#include "tree/notebook_search.h"

#include <QAbstractItemModel>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The rows of Find in notebook: one per node with matches (its path), its matches as its
// children ("Title: CONTEXT", "Line L: CONTEXT"), and last, when not every match has a row,
// "... and N more". It holds at most RowLimit rows of nodes and matches, however many matches
// there are; the counts stay exact.
class TFindResultsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Where the match lies in a row's text: QPoint(first character, length).
    static constexpr int BoldRole = Qt::UserRole + 1;
    static constexpr std::size_t RowLimit = 10000;

    struct TMatchRow
    {
        vornell::TNodeMatch Match;
        QString Text;
        int BoldStart = 0;
        int BoldLength = 0;
    };
    struct TNodeRow
    {
        vornell::TTreeNode* Node = nullptr;
        std::int64_t Matches = 0;
        std::vector<TMatchRow> Shown;
        std::uint64_t TitleFingerprint = 0;
        std::uint64_t ArticleFingerprint = 0;
        int Row = 0;
        mutable QString Path; // made when first shown
    };

    // pathOf gives the text a node row shows.
    explicit TFindResultsModel(
        std::function<QString(const vornell::TTreeNode*)> pathOf, QObject* parent = nullptr);
    ~TFindResultsModel() override;

    void Clear();
    // Appends the nodes of a report, in its order.
    void Add(std::vector<vornell::TFoundNode>& nodes);
    // Gives node's rows the matches found in it now, or drops them when there are none.
    void ReplaceNode(vornell::TFoundNode found);
    // The rows of top and of every node below it.
    void RemoveSubtree(const vornell::TTreeNode* top);
    // Paths are made again when next shown (the tree changed shape or titles).
    void ForgetPaths();

    std::int64_t MatchCount() const { return Matches; }
    std::int64_t NodeCount() const { return Nodes; }
    std::size_t RowsHeld() const { return Held; }
    bool Empty() const { return Rows.empty(); }

    const TNodeRow* NodeRowOf(const vornell::TTreeNode* node) const;
    // The node row of an index (of a node or of one of its matches); none for the last row.
    const TNodeRow* NodeRowAt(const QModelIndex& index) const;
    // The match of a match row; none for other rows.
    const TMatchRow* MatchAt(const QModelIndex& index) const;
    QModelIndex IndexOfMatch(const vornell::TTreeNode* node, std::size_t ordinal) const;
    // The match row after (before) index in the list's order; a node row stands before its
    // matches. Invalid when there is none.
    QModelIndex NextMatch(const QModelIndex& index, bool forward) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    TNodeRow* MakeRow(vornell::TFoundNode& found);
    void Renumber(std::size_t from);
    bool HasMoreRow() const { return Matches > ShownMatches; }
    void MoreRowChanged(bool hadMoreRow);

    std::function<QString(const vornell::TTreeNode*)> PathOf;
    std::vector<std::unique_ptr<TNodeRow>> Rows;
    std::unordered_map<const vornell::TTreeNode*, TNodeRow*> ByNode;
    std::int64_t Matches = 0;
    std::int64_t Nodes = 0;
    std::int64_t ShownMatches = 0;
    std::size_t Held = 0;
};
