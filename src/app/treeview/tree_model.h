// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/tree_nodes.h"

#include <QAbstractItemModel>
#include <QModelIndexList>

class TDocumentCodec;

// Presents the document's node container to Qt's views. It owns no nodes: an index's internal
// pointer is the node itself, and every change the container announces becomes the matching
// begin/end signal pair.
class TTreeModel : public QAbstractItemModel, public vornell::ITreeNodesObserver
{
    Q_OBJECT
public:
    TTreeModel(vornell::TTreeNodes& nodes, const TDocumentCodec& codec, QObject* parent = nullptr);
    ~TTreeModel() override;

    QModelIndex IndexOf(const vornell::TTreeNode* node) const;
    // Every index someone holds on to: the view's expanded nodes, its selection and current node.
    QModelIndexList PersistentIndexes() const { return persistentIndexList(); }
    static vornell::TTreeNode* NodeOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An in-place edit is handed on as TitleEdited; the title changes when the window stores it.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void BeforeInsert(vornell::TTreeNode* parent, std::size_t row) override;
    void AfterInsert() override;
    void BeforeRemove(vornell::TTreeNode* node) override;
    void AfterRemove() override;
    void BeforeMove(vornell::TTreeNode* first, std::size_t count, vornell::TTreeNode* newParent,
        std::size_t newRow) override;
    void AfterMove() override;
    void TitleChanged(vornell::TTreeNode* node) override;
    void BeforeLayoutChange(const std::vector<vornell::TTreeNode*>& parents) override;
    void AfterLayoutChange() override;
    void BeforeReset() override;
    void AfterReset() override;
    void AboutToDelete(vornell::TTreeNode* node) override;

signals:
    // Sent before node and its subtree go, while they are still in place.
    void NodeAboutToBeRemoved(vornell::TTreeNode* node);
    // Sent for every node about to be deleted with its subtree, also inside an update.
    void NodeAboutToBeDeleted(vornell::TTreeNode* node);
    void TitleEdited(vornell::TTreeNode* node, const QString& title);

private:
    vornell::TTreeNodes& Nodes;
    const TDocumentCodec& Codec;
    // A move Qt cannot express as one (it never happens for moves the container announces) is
    // shown as a reset instead.
    bool MoveAsReset = false;
    QModelIndexList LayoutPersistent;
    QList<QPersistentModelIndex> LayoutParents;
};
