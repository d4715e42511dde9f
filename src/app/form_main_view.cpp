#include "app/form_main.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

void TFormMain::ShowStatus(const QString& message, const QString& detail)
{
    const QString text = message + QStringLiteral("  ") + detail;
    StatusPanel->setText(text);
    emit StatusTextChanged(text);
    // Painted at once, also in the middle of a long operation.
    QCoreApplication::processEvents();
}

void TFormMain::ShowModifiedState()
{
    if (TreeModified && !ReadOnlyMode)
        ShowStatus(QStringLiteral("Changes are not saved"), QStringLiteral(" "));
    else
        ShowStatus(QStringLiteral(" "), QStringLiteral(" "));
}

QString TFormMain::StatusText() const
{
    return StatusPanel->text();
}

void TFormMain::ConnectViewActions() { }

void TFormMain::NoteToolbarHidden(TToolbarSwitch& toolbar)
{
    // Floating and docking hide a toolbar for a moment too; only one still hidden once events
    // have settled, while the tick last showed it, was closed.
    QToolBar* bar = toolbar.Bar;
    // Waiting for the event loop tells the cases apart. When the tick hides a bar it unchecks
    // Applied in the same run, so the test fails later; after a click on the close box Applied is
    // still checked and the close handler runs. The bar's pointer is captured, and the switch
    // looked up anew.
    QTimer::singleShot(0, this, [this, bar] {
        for (const TToolbarSwitch& candidate : ToolbarSwitches)
            if (candidate.Bar == bar && bar->isHidden() && candidate.Applied->isChecked())
                RunHandler(candidate.CloseHandler, nullptr);
    });
}

bool TFormMain::event(QEvent* event)
{
    // Hints are tooltips here: the status bar shows nothing but ShowStatus's texts.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void TFormMain::contextMenuEvent(QContextMenuEvent* event)
{
    // The dock lies between the menu bar and the panes.
    const int top = menuBar()->isVisible() ? menuBar()->geometry().bottom() + 1 : 0;
    // The band includes top and excludes bottom: with a menu bar 22 high and panes starting at 50,
    // y from 22 to 49 opens the menu. Elsewhere the event is ignored and passes on.
    const int bottom = centralWidget()->geometry().top();
    if (event->pos().y() >= top && event->pos().y() < bottom) {
        PopupToolbars->popup(event->globalPos());
        event->accept();
        return;
    }
    event->ignore();
}

QMenu* TFormMain::createPopupMenu()
{
    // No menu means QMainWindow offers no toolbar list of its own, whose entries would show and
    // hide bars without touching the check marks.
    return nullptr;
}
