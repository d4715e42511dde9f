// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/treeview/tree_model.h"

#include "app/text/document_codec.h"

using vornell::TTreeNode;

// Shows the node container to Qt as a one-column tree and turns the container's change notices
// into Qt's model signals. Indexes carry the node pointer, so lookups go straight to the node, and
// titles are decoded when a view asks for them. Changes come in pairs: the Before call must run
// while the nodes are still in their old places, the After call once the container has changed.
// Moves and layout changes keep state in members between the two calls, so these pairs cannot
// nest.
TTreeModel::TTreeModel(vornell::TTreeNodes& nodes, const TDocumentCodec& codec, QObject* parent)
    : QAbstractItemModel(parent)
    , Nodes(nodes)
    , Codec(codec)
{
    Nodes.SetObserver(this);
}

TTreeModel::~TTreeModel()
{
    // The container outlives the model here, so it must stop notifying an object that is being
    // destroyed.
    Nodes.SetObserver(nullptr);
}

QModelIndex TTreeModel::IndexOf(const TTreeNode* node) const
{
    // A null node stands for the level above the top nodes, which Qt names by an invalid index.
    // This is how top nodes get an invalid parent.
    if (!node)
        return {};
    // The row is the node's place at this moment; an index kept across a change goes stale unless
    // it is a persistent one.
    return createIndex(static_cast<int>(node->Index()), 0, const_cast<TTreeNode*>(node));
}

TTreeNode* TTreeModel::NodeOf(const QModelIndex& index)
{
    // The cast holds only for indexes made by this model, since another model's internal pointer
    // is something else.
    return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // The view asks for every visible row when it lays out: the bounds are checked here rather
    // than through rowCount and columnCount, which would be two more calls per row.
    if (row < 0 || column != 0 || parent.column() > 0)
        return {};
    const auto position = static_cast<std::size_t>(row);
    const TTreeNode* parentNode = NodeOf(parent);
    const std::size_t count = parentNode ? parentNode->Count() : Nodes.TopCount();
    if (position >= count)
        return {};
    TTreeNode* node = parentNode ? parentNode->Child(position) : Nodes.TopNode(position);
    // A layout asks row after row, each row's node once (whether it has children): the nodes of
    // many siblings lie far apart, so the one a few rows on is fetched while this one is used.
    if (constexpr std::size_t kAhead = 16; parentNode && position + kAhead < count) {
        // With 100 children, row 83 fetches child 99 and row 84 fetches nothing, as 84 + 16 is
        // past the last place.
        const auto* ahead = reinterpret_cast<const char*>(parentNode->Child(position + kAhead));
        for (std::size_t at = 0; at < sizeof(TTreeNode); at += 48)
            __builtin_prefetch(ahead + at);
    }
    return createIndex(row, column, node);
}

QModelIndex TTreeModel::parent(const QModelIndex& child) const
{
    const TTreeNode* node = NodeOf(child);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention for trees, only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const TTreeNode* node = NodeOf(parent);
    return static_cast<int>(node ? node->Count() : Nodes.TopCount());
}

bool TTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return false;
    const TTreeNode* node = NodeOf(parent);
    return node ? node->HasChildren() : Nodes.TopCount() > 0;
}

int TTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TTreeModel::data(const QModelIndex& index, int role) const
{
    const TTreeNode* node = NodeOf(index);
    if (!node || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Codec.Decode(node->Text());
}

Qt::ItemFlags TTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
        | Qt::ItemIsDropEnabled;
}

bool TTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TTreeNode* node = NodeOf(index);
    if (!node || role != Qt::EditRole)
        return false;
    // Nothing is stored here, so no dataChanged is sent; that follows from TitleChanged once the
    // container reports a new title.
    emit TitleEdited(node, value.toString());
    return true;
}

void TTreeModel::BeforeInsert(TTreeNode* parent, std::size_t row)
{
    const int position = static_cast<int>(row);
    beginInsertRows(IndexOf(parent), position, position);
}

void TTreeModel::AfterInsert()
{
    endInsertRows();
}

void TTreeModel::BeforeRemove(TTreeNode* node)
{
    // Holders of node pointers let go before the view moves its selection away from the node.
    emit NodeAboutToBeRemoved(node);
    // The row must be read now, while the node still has its place among its siblings.
    const int row = static_cast<int>(node->Index());
    beginRemoveRows(IndexOf(node->Parent()), row, row);
}

void TTreeModel::AboutToDelete(TTreeNode* node)
{
    emit NodeAboutToBeDeleted(node);
}

void TTreeModel::AfterRemove()
{
    endRemoveRows();
}

void TTreeModel::BeforeMove(
    TTreeNode* first, std::size_t count, TTreeNode* newParent, std::size_t newRow)
{
    const int row = static_cast<int>(first->Index());
    // Qt wants the last row inclusive: three nodes from row 2 are rows 2 to 4. It reads the target
    // row as counted before the move, and refuses a target inside the moved range or below a moved
    // node.
    MoveAsReset = !beginMoveRows(IndexOf(first->Parent()), row, row + static_cast<int>(count) - 1,
        IndexOf(newParent), static_cast<int>(newRow));
    // The flag stays set until AfterMove, which must close with the end call that matches the
    // begin call made here.
    if (MoveAsReset)
        beginResetModel();
}

void TTreeModel::AfterMove()
{
    if (MoveAsReset)
        endResetModel();
    else
        endMoveRows();
    MoveAsReset = false;
}

void TTreeModel::TitleChanged(TTreeNode* node)
{
    const QModelIndex changed = IndexOf(node);
    emit dataChanged(changed, changed, { Qt::DisplayRole, Qt::EditRole });
}

void TTreeModel::BeforeLayoutChange(const std::vector<TTreeNode*>& parents)
{
    // The top level has no index of its own to name: its change is a change anywhere.
    LayoutParents.clear();
    for (TTreeNode* parent : parents) {
        if (!parent) {
            // Qt takes an empty list to mean the whole model, so parents gathered so far are
            // dropped too.
            LayoutParents.clear();
            break;
        }
        LayoutParents.append(IndexOf(parent));
    }
    emit layoutAboutToBeChanged(LayoutParents, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal, because receivers may create persistent indexes in answer to it and
    // those need remapping as well.
    LayoutPersistent = persistentIndexList();
}

void TTreeModel::AfterLayoutChange()
{
    QModelIndexList moved;
    moved.reserve(LayoutPersistent.size());
    for (const QModelIndex& old : LayoutPersistent) {
        // The old index has an outdated row but still points at its node, which knows its new
        // place: a node sorted from row 4 to row 0 gets an index with row 0 and the same pointer.
        TTreeNode* node = NodeOf(old);
        moved.append(createIndex(static_cast<int>(node->Index()), old.column(), node));
    }
    // Must come before layoutChanged, whose receivers look up their persistent indexes again.
    changePersistentIndexList(LayoutPersistent, moved);
    LayoutPersistent.clear();
    emit layoutChanged(LayoutParents, QAbstractItemModel::VerticalSortHint);
    LayoutParents.clear();
}

void TTreeModel::BeforeReset()
{
    beginResetModel();
}

void TTreeModel::AfterReset()
{
    endResetModel();
}
