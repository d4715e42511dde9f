#pragma once

#include <QKeyEvent>
#include <QTreeView>

// The tree control: a QTreeView that tells whether a title is being edited in place.
class TVisualTree : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;

    bool IsEditing() const { return state() == EditingState; }

protected:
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
