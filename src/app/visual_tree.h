#pragma once

#include "app/plain_text.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QTreeView>

// The tree control: a QTreeView that tells whether a title is being edited in place.
class TVisualTree : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;

    bool IsEditing() const { return state() == EditingState; }

    // The titles' own tooltips ("Show Hints"): a node's title under the mouse.
    bool TitleTips = false;

protected:
    bool viewportEvent(QEvent* event) override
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

    void keyPressEvent(QKeyEvent* event) override
    {
        // QTreeView would expand the whole subtree with no depth limit, which a very deep chain
        // cannot survive; expanding goes through the window's commands instead.
        if (event->key() == Qt::Key_Asterisk) {
            event->accept();
            return;
        }
        QTreeView::keyPressEvent(event);
    }
};
