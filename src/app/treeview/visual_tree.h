// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;

// The titles' in-place editor: it tells the window of every key typed into it.
class TTitleDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

signals:
    // Every key pressed in the editor, before the editor acts on it (Enter and Escape too).
    void EditorKeyPressed(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;
};

// The tree control: a QTreeView that tells whether a title is being edited in place, hands its
// keys, mouse presses and drops to the window, and lays out bulk expanding once.
class TVisualTree : public QTreeView
{
    Q_OBJECT
public:
    // The format of a node dragged inside the tree: the dragged node is the selected one.
    static constexpr const char* kNodeMimeType = "application/x-vornell-node";

    explicit TVisualTree(QWidget* parent = nullptr);

    using QTreeView::edit;
    bool IsEditing() const { return state() == EditingState; }

    // Expands or collapses every index, then lays the view out once: expanding item by item
    // lays out again at each one.
    void ExpandIndexes(const std::vector<QModelIndex>& indexes);
    void CollapseIndexes(const std::vector<QModelIndex>& indexes);

    // The titles' own tooltips ("Show Hints"): a node's title under the mouse.
    bool TitleTips = false;

    // Set by the window. A key press handler answers whether it consumed the key; the tree's own
    // handling then does not see it.
    std::function<bool(QKeyEvent&)> KeyDownHandler;
    // Whether a key belongs to the tree's own keys, ahead of the window's shortcuts.
    std::function<bool(const QKeyEvent&)> KeyClaimHandler;
    // A node dragged over the viewport: answers whether it may be dropped there.
    std::function<bool(const QDragMoveEvent&)> DragOverHandler;
    TTitleDelegate* TitleDelegate() const { return Delegate; }

signals:
    // After the tree's own handling of the key; a release that comes while a press is handled is
    // sent once the press is done.
    void KeyUp(const QKeyEvent& event);
    // Before the tree's own handling of the press or release.
    void MouseDown(const QMouseEvent& event);
    void MouseUp(const QMouseEvent& event);
    // A node dropped in the tree; the window moves it.
    void DragDropped(const QDropEvent& event);
    // An in-place edit of a title begins; ends, kept or cancelled.
    void EditStarted();
    void EditEnded();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void HandleKeyPress(QKeyEvent* event);

    TTitleDelegate* Delegate;
    int KeyPressDepth = 0;
    std::vector<std::unique_ptr<QKeyEvent>> HeldReleases;
    // Only the left button drags a node.
    Qt::MouseButton PressedButton = Qt::NoButton;
};
