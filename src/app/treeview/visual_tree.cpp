// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/treeview/visual_tree.h"

#include "app/text/plain_text.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>

bool TTitleDelegate::eventFilter(QObject* editor, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        emit EditorKeyPressed(*static_cast<QKeyEvent*>(event));
    return QStyledItemDelegate::eventFilter(editor, event);
}

TVisualTree::TVisualTree(QWidget* parent)
    : QTreeView(parent)
    , Delegate(new TTitleDelegate(this))
{
    setItemDelegate(Delegate);
    // The drops are the window's: no item view rules, no scrolling of the view's own.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false);
}

void TVisualTree::ExpandIndexes(const std::vector<QModelIndex>& indexes)
{
    if (indexes.empty())
        return;
    // With a layout pending, expand only notes the index; the layout then runs once.
    scheduleDelayedItemsLayout();
    for (const QModelIndex& index : indexes)
        expand(index);
    executeDelayedItemsLayout();
}

void TVisualTree::CollapseIndexes(const std::vector<QModelIndex>& indexes)
{
    if (indexes.empty())
        return;
    scheduleDelayedItemsLayout();
    for (const QModelIndex& index : indexes)
        collapse(index);
    executeDelayedItemsLayout();
}

bool TVisualTree::event(QEvent* event)
{
    // An accepted override keeps the key from the shortcuts of buttons and menus: it comes to
    // keyPressEvent instead.
    if (event->type() == QEvent::ShortcutOverride && KeyClaimHandler
        && KeyClaimHandler(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTreeView::event(event);
}

bool TVisualTree::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (TitleTips && index.isValid())
        QToolTip::showText(help->globalPos(), HintText(index.data(Qt::DisplayRole).toString()),
            viewport(), visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

void TVisualTree::keyPressEvent(QKeyEvent* event)
{
    ++KeyPressDepth;
    HandleKeyPress(event);
    --KeyPressDepth;
    if (KeyPressDepth > 0)
        return;
    // The releases that came while the press was handled (its handler lets pending events run),
    // now that all of it is done, the view's own move of the current node included.
    std::vector<std::unique_ptr<QKeyEvent>> releases;
    releases.swap(HeldReleases);
    for (const std::unique_ptr<QKeyEvent>& release : releases)
        emit KeyUp(*release);
}

void TVisualTree::HandleKeyPress(QKeyEvent* event)
{
    if (KeyDownHandler && KeyDownHandler(*event)) {
        event->accept();
        return;
    }
    // A key the title's edit box ignored (Up, Down, Page Up, ...) comes here: moving the current
    // node would end the edit, keeping what was typed so far. It stays with the edit.
    if (IsEditing()) {
        event->accept();
        return;
    }
    // QTreeView would expand the whole subtree with no depth limit, which a very deep chain
    // cannot survive; expanding goes through the window's commands instead.
    if (event->key() == Qt::Key_Asterisk) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TVisualTree::keyReleaseEvent(QKeyEvent* event)
{
    QTreeView::keyReleaseEvent(event);
    if (KeyPressDepth > 0)
        HeldReleases.emplace_back(event->clone());
    else
        emit KeyUp(*event);
}

void TVisualTree::mousePressEvent(QMouseEvent* event)
{
    PressedButton = event->button();
    emit MouseDown(*event);
    // The press has selected its node already. With Ctrl held the view would take it off again,
    // and a Ctrl-drag must keep its node.
    if (event->modifiers() & Qt::ControlModifier) {
        QMouseEvent plain(event->type(), event->position(), event->scenePosition(),
            event->globalPosition(), event->button(), event->buttons(),
            event->modifiers() & ~Qt::ControlModifier, event->pointingDevice());
        QTreeView::mousePressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TVisualTree::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(*event);
    QTreeView::mouseReleaseEvent(event);
}

void TVisualTree::startDrag(Qt::DropActions)
{
    if (PressedButton != Qt::LeftButton || !currentIndex().isValid())
        return;
    auto* data = new QMimeData;
    data->setData(QLatin1String(kNodeMimeType), QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void TVisualTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this && event->mimeData()->hasFormat(QLatin1String(kNodeMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TVisualTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() != this || !event->mimeData()->hasFormat(QLatin1String(kNodeMimeType))) {
        event->ignore();
        return;
    }
    if (DragOverHandler && DragOverHandler(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TVisualTree::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void TVisualTree::dropEvent(QDropEvent* event)
{
    if (event->source() != this || !event->mimeData()->hasFormat(QLatin1String(kNodeMimeType))) {
        event->ignore();
        return;
    }
    // The window has moved the node itself: the drag's source removes nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    emit DragDropped(*event);
}

bool TVisualTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool wasEditing = IsEditing();
    const bool started = QTreeView::edit(index, trigger, event);
    if (started && !wasEditing && IsEditing())
        emit EditStarted();
    return started;
}

void TVisualTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool wasEditing = IsEditing();
    QTreeView::closeEditor(editor, hint);
    if (wasEditing && !IsEditing())
        emit EditEnded();
}
