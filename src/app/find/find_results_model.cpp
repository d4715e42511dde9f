// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/find/find_results_model.h"

#include "tree/tree_nodes.h"

#include <QPoint>

#include <algorithm>

using vornell::TFoundNode;
using vornell::TTreeNode;

namespace {

// Tabs and other control characters would break the one line a row shows.
QString OneLine(const std::string& utf8)
{
    // The size is passed along, so a zero byte does not end the text. Each control character
    // becomes exactly one space, which leaves the length as it was.
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (QChar& c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    return text;
}

TFindResultsModel::TMatchRow MatchRow(const vornell::TFoundMatch& found)
{
    TFindResultsModel::TMatchRow row;
    row.Match = found.Match;
    const vornell::TMatchContext& context = found.Context;
    row.Text = found.Match.Field == vornell::TFindField::Title
        ? QStringLiteral("Title: ")
        : QStringLiteral("Line %1: ").arg(found.Match.Line);
    if (context.CutBefore)
        row.Text += QChar(0x2026);
    row.Text += OneLine(context.Before);
    row.BoldStart = static_cast<int>(row.Text.size());
    const QString match = OneLine(context.Match);
    row.BoldLength = static_cast<int>(match.size());
    row.Text += match + OneLine(context.After);
    if (context.CutAfter)
        row.Text += QChar(0x2026);
    return row;
}

} // namespace

TFindResultsModel::TFindResultsModel(
    std::function<QString(const TTreeNode*)> pathOf, QObject* parent)
    : QAbstractItemModel(parent)
    , PathOf(std::move(pathOf))
{
}

TFindResultsModel::~TFindResultsModel() = default;

// Indexes of matches carry pointers to the node rows destroyed here, so all of it happens inside a
// model reset, which tells views to drop their indexes.
void TFindResultsModel::Clear()
{
    beginResetModel();
    Rows.clear();
    ByNode.clear();
    Matches = 0;
    Nodes = 0;
    ShownMatches = 0;
    Held = 0;
    endResetModel();
}

// The caller owns the returned row and must add it to Held and ShownMatches itself. Held must not
// include this node's rows at the time of the call. Row is left at 0.
TFindResultsModel::TNodeRow* TFindResultsModel::MakeRow(TFoundNode& found)
{
    auto row = std::make_unique<TNodeRow>();
    row->Node = found.Node;
    row->Matches = found.Matches;
    row->TitleFingerprint = found.TitleFingerprint;
    row->ArticleFingerprint = found.ArticleFingerprint;
    // Within the limit, whatever the report allowed.
    const std::size_t room = RowLimit > Held + 1 ? RowLimit - Held - 1 : 0;
    // With 9990 rows held, one goes to the node and 9 are left for matches: a node with 25 shown
    // matches gets 9, and the list is full at 10000.
    const std::size_t shown = std::min(found.Shown.size(), room);
    row->Shown.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        row->Shown.push_back(MatchRow(found.Shown[i]));
    return row.release();
}

// Works in two steps: the rows are made first, because the view must be told their number before
// the first goes in. Nodes that get no row still add to the counts, which is what the last row's
// number rests on.
void TFindResultsModel::Add(std::vector<TFoundNode>& nodes)
{
    const bool hadMoreRow = HasMoreRow();
    std::vector<std::unique_ptr<TNodeRow>> added;
    for (TFoundNode& found : nodes) {
        Matches += found.Matches;
        ++Nodes;
        if (!found.HasRow || Held >= RowLimit || ByNode.count(found.Node) > 0)
            continue;
        std::unique_ptr<TNodeRow> row(MakeRow(found));
        // Updated inside the loop, since MakeRow reads Held to find the room left for the next
        // node.
        Held += 1 + row->Shown.size();
        ShownMatches += static_cast<std::int64_t>(row->Shown.size());
        added.push_back(std::move(row));
    }
    if (!added.empty()) {
        // The end of Rows lies before the "... and N more" row, so that one stays last.
        const int first = static_cast<int>(Rows.size());
        beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
        for (auto& row : added) {
            row->Row = static_cast<int>(Rows.size());
            ByNode[row->Node] = row.get();
            Rows.push_back(std::move(row));
        }
        endInsertRows();
    }
    MoreRowChanged(hadMoreRow);
}

// Tells the view how the last row fared after a change of the counts. The caller reads
// HasMoreRow() before touching any count and calls this once Rows has its new size, as that size
// is the last row's number.
void TFindResultsModel::MoreRowChanged(bool hadMoreRow)
{
    const int row = static_cast<int>(Rows.size());
    if (hadMoreRow && !HasMoreRow()) {
        // The counts changed before the row goes: it is taken away as it was.
        beginRemoveRows({}, row, row);
        endRemoveRows();
    } else if (!hadMoreRow && HasMoreRow()) {
        beginInsertRows({}, row, row);
        endInsertRows();
    } else if (HasMoreRow()) {
        // The row stays, but the number in its text may have changed.
        emit dataChanged(index(row, 0), index(row, 0));
    }
}

// Keeps the node's TNodeRow object and swaps only its contents, so that ByNode and the node row's
// place in the list still hold. The old match rows are taken out before the new ones go in.
void TFindResultsModel::ReplaceNode(TFoundNode found)
{
    const bool hadMoreRow = HasMoreRow();
    const auto it = ByNode.find(found.Node);
    TNodeRow* old = it == ByNode.end() ? nullptr : it->second;
    if (!old) {
        // A node that had no row keeps none: its matches are counted, as before.
        return;
    }
    Matches += found.Matches - old->Matches;
    ShownMatches -= static_cast<std::int64_t>(old->Shown.size());
    // The node's old rows are given back before MakeRow measures the room. With 10000 held, 5 of
    // them this node's, Held drops to 9995 and the node can have 4 matches again.
    Held -= 1 + old->Shown.size();
    const QModelIndex parent = index(old->Row, 0);
    if (!old->Shown.empty()) {
        beginRemoveRows(parent, 0, static_cast<int>(old->Shown.size()) - 1);
        old->Shown.clear();
        endRemoveRows();
    }
    if (found.Matches == 0) {
        --Nodes;
        // Erasing from Rows destroys old, so its number is copied first.
        const int row = old->Row;
        beginRemoveRows({}, row, row);
        ByNode.erase(it);
        Rows.erase(Rows.begin() + row);
        Renumber(static_cast<std::size_t>(row));
        endRemoveRows();
        MoreRowChanged(hadMoreRow);
        return;
    }
    std::unique_ptr<TNodeRow> fresh(MakeRow(found));
    Held += 1 + fresh->Shown.size();
    ShownMatches += static_cast<std::int64_t>(fresh->Shown.size());
    old->Matches = fresh->Matches;
    old->TitleFingerprint = fresh->TitleFingerprint;
    old->ArticleFingerprint = fresh->ArticleFingerprint;
    if (!fresh->Shown.empty()) {
        beginInsertRows(parent, 0, static_cast<int>(fresh->Shown.size()) - 1);
        // Moved into old rather than putting fresh in its place, because match indexes point to
        // the old object.
        old->Shown = std::move(fresh->Shown);
        endInsertRows();
    }
    MoreRowChanged(hadMoreRow);
}

// The nodes must still exist and be linked to their parents, as HasAsParent is asked of each row's
// node. Call it before the subtree is deleted.
void TFindResultsModel::RemoveSubtree(const TTreeNode* top)
{
    const bool hadMoreRow = HasMoreRow();
    bool removed = false;
    // Goes from the back, so an erased row shifts only rows already looked at. Three rows are
    // visited as 2, 1, 0.
    for (std::size_t i = Rows.size(); i-- > 0;) {
        TNodeRow* row = Rows[i].get();
        if (row->Node != top && !row->Node->HasAsParent(top))
            continue;
        Matches -= row->Matches;
        --Nodes;
        ShownMatches -= static_cast<std::int64_t>(row->Shown.size());
        Held -= 1 + row->Shown.size();
        const int at = static_cast<int>(i);
        beginRemoveRows({}, at, at);
        ByNode.erase(row->Node);
        Rows.erase(Rows.begin() + at);
        endRemoveRows();
        removed = true;
        // The rows after it keep their numbers until the last removal is done.
        Renumber(i);
    }
    if (removed)
        MoreRowChanged(hadMoreRow);
}

// Restores the rule that Rows[i]->Row equals i. parent(), NextMatch() and ReplaceNode() find a
// node's place by that number without searching.
void TFindResultsModel::Renumber(std::size_t from)
{
    for (std::size_t i = from; i < Rows.size(); ++i)
        Rows[i]->Row = static_cast<int>(i);
}

// An empty Path means not made yet; data() fills it again when a view asks, which dataChanged
// makes it do for the visible rows.
void TFindResultsModel::ForgetPaths()
{
    for (const auto& row : Rows)
        row->Path.clear();
    if (!Rows.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(Rows.size()) - 1, 0));
}

const TFindResultsModel::TNodeRow* TFindResultsModel::NodeRowOf(const TTreeNode* node) const
{
    const auto it = ByNode.find(node);
    return it == ByNode.end() ? nullptr : it->second;
}

// A match's index carries its node row, while a node's index carries null and is looked up by
// number. The last row's number is past the end of Rows and gives null.
const TFindResultsModel::TNodeRow* TFindResultsModel::NodeRowAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    if (const auto* row = static_cast<const TNodeRow*>(index.internalPointer()))
        return row;
    return index.row() < static_cast<int>(Rows.size()) ? Rows[index.row()].get() : nullptr;
}

// The pointer in the index is followed as it is, so an index kept from before its node row was
// removed must not be passed in.
const TFindResultsModel::TMatchRow* TFindResultsModel::MatchAt(const QModelIndex& index) const
{
    const auto* row
        = index.isValid() ? static_cast<const TNodeRow*>(index.internalPointer()) : nullptr;
    if (!row || index.row() >= static_cast<int>(row->Shown.size()))
        return nullptr;
    return &row->Shown[static_cast<std::size_t>(index.row())];
}

// ordinal counts within the matches that have rows; one cut off by the row limit has no index.
QModelIndex TFindResultsModel::IndexOfMatch(const TTreeNode* node, std::size_t ordinal) const
{
    const TNodeRow* row = NodeRowOf(node);
    if (!row || ordinal >= row->Shown.size())
        return {};
    return createIndex(static_cast<int>(ordinal), 0, const_cast<TNodeRow*>(row));
}

// Does not wrap around, and steps over nodes without match rows. If three nodes show 2, 0 and 3
// matches, forward from the second match of the first node leads to the first match of the third,
// and back from the third node's own row leads to that second match again.
QModelIndex TFindResultsModel::NextMatch(const QModelIndex& from, bool forward) const
{
    // Where from stands: a node row and, -1 for the node row itself, one of its matches. No
    // index stands before the first row going forward and after the last going back.
    const int nodes = static_cast<int>(Rows.size());
    int node = forward ? -1 : nodes;
    int match = -1;
    if (from.isValid()) {
        const auto* row = static_cast<const TNodeRow*>(from.internalPointer());
        node = row ? row->Row : from.row();
        match = row ? from.row() : -1;
    }
    const auto shown
        = [this](int n) { return static_cast<int>(Rows[std::size_t(n)]->Shown.size()); };
    if (forward) {
        for (int n = std::max(node, 0); n < nodes; ++n) {
            const int m = n == node ? match + 1 : 0;
            if (m < shown(n))
                return createIndex(m, 0, Rows[std::size_t(n)].get());
        }
    } else {
        // From the "... and N more" row, node equals nodes; the clamp starts the search at the
        // last node's last match.
        for (int n = std::min(node, nodes - 1); n >= 0; --n) {
            const int m = n == node ? match - 1 : shown(n) - 1;
            if (m >= 0)
                return createIndex(m, 0, Rows[std::size_t(n)].get());
        }
    }
    return {};
}

// The internal pointer tells the two levels apart: null for a top-level row, the parent's TNodeRow
// for a match. hasIndex() turns down children of the last row, whose rowCount() is 0, so the
// look-up in Rows stays in range.
QModelIndex TFindResultsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, nullptr);
    return createIndex(row, column, Rows[static_cast<std::size_t>(parent.row())].get());
}

QModelIndex TFindResultsModel::parent(const QModelIndex& child) const
{
    const auto* row
        = child.isValid() ? static_cast<const TNodeRow*>(child.internalPointer()) : nullptr;
    return row ? createIndex(row->Row, 0, nullptr) : QModelIndex();
}

int TFindResultsModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(Rows.size()) + (HasMoreRow() ? 1 : 0);
    // Matches and the last row have no children.
    if (parent.internalPointer() || parent.row() >= static_cast<int>(Rows.size()))
        return 0;
    return static_cast<int>(Rows[static_cast<std::size_t>(parent.row())]->Shown.size());
}

int TFindResultsModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TFindResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()
        || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != BoldRole))
        return {};
    // Asked first, because NodeRowAt() answers for a match's index too and would give the path.
    if (const TMatchRow* match = MatchAt(index)) {
        if (role == BoldRole)
            return QPoint(match->BoldStart, match->BoldLength);
        return match->Text;
    }
    if (role == BoldRole)
        return {};
    if (const TNodeRow* row = NodeRowAt(index)) {
        if (row->Path.isEmpty())
            row->Path = PathOf(row->Node);
        return row->Path;
    }
    // Just the last row gets here. With 12000 matches and 9000 of them in rows it reads "... and
    // 3000 more".
    return QStringLiteral("... and %1 more").arg(Matches - ShownMatches);
}
