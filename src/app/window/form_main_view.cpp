// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form_main.h"

#include "app/platform/command_scope.h"
#include "app/treeview/visual_tree.h"
#include "shell/color_scheme.h"
#include "tree/tree.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

void TFormMain::ConnectViewActions()
{
    connect(Splitter, &QSplitter::splitterMoved, this, Guarded(&TFormMain::SplitterMoved));
}

void TFormMain::SetUpViewControls()
{
    PanelTree->setAccessibleName(QStringLiteral("Tree pane"));
    VisualTree->setAccessibleName(QStringLiteral("Tree"));
    Splitter->setAccessibleName(QStringLiteral("Pane splitter"));
    PanelArticle->setAccessibleName(QStringLiteral("Article pane"));
    Article->setAccessibleName(QStringLiteral("Article"));
    TabsArticles->setAccessibleName(QStringLiteral("Article title"));
    StatusBar->setAccessibleName(QStringLiteral("Status bar"));
    menuBar()->setAccessibleName(QStringLiteral("Main menu"));
    PopupTree->setAccessibleName(QStringLiteral("Tree menu"));
    PopupArticle->setAccessibleName(QStringLiteral("Article menu"));
    PopupToolbars->setAccessibleName(QStringLiteral("Toolbars menu"));
    DropDownSearch->setAccessibleName(QStringLiteral("Search modes"));
    // These keep their fonts when the program font changes.
    for (QWidget* widget :
        std::initializer_list<QWidget*> { VisualTree, Article, TabsArticles, StatusBar, menuBar() })
        widget->setFont(OwnFont(widget->font()));
    ApplyTreeHints(MenuTreeShowHints->isChecked());
}

QFont TFormMain::OwnFont(QFont font)
{
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

void TFormMain::SetStatusText(const QString& message, const QString& detail)
{
    const QString text = message + QStringLiteral("  ") + detail;
    StatusPanel->setText(text);
    // Read out by screen readers with the bar itself.
    StatusBar->setAccessibleDescription(text);
    emit StatusTextChanged(text);
}

void TFormMain::ShowStatus(const QString& message, const QString& detail)
{
    SetStatusText(message, detail);
    // Painted at once, also in the middle of a long operation; the user's input waits for the
    // command to end.
    LetPendingEventsRun();
}

void TFormMain::ShowModifiedState()
{
    if (ConversionNoted)
        ShowStatus(ConversionNote(), QString());
    else if (TreeModified && !ReadOnlyMode)
        ShowStatus(QStringLiteral("Changes are not saved"), QStringLiteral(" "));
    else
        ShowStatus(QStringLiteral(" "), QStringLiteral(" "));
}

QString TFormMain::StatusText() const
{
    return StatusPanel->text();
}

void TFormMain::TimerUITimer()
{
    NoticeTrayGone();
    if (isMinimized() || !Tree)
        return;
    // The toolbars' visibility is compared through their mirror items, not read back.
    for (TToolbarSwitch& toolbar : ToolbarSwitches) {
        const bool wanted = toolbar.Wanted->isChecked();
        if (wanted == toolbar.Applied->isChecked())
            continue;
        if (wanted)
            PlaceFloatingToolbar(toolbar.Bar);
        toolbar.Bar->setVisible(wanted);
        toolbar.Applied->setChecked(wanted);
    }
    if (StatusBar->isHidden() == MenuViewStatusbar->isChecked())
        StatusBar->setVisible(MenuViewStatusbar->isChecked());
    if (TabsArticles->isHidden() == MenuArticleTab->isChecked())
        TabsArticles->setVisible(MenuArticleTab->isChecked());
    const bool nodeSelected = Selected() != nullptr;
    if (Article->isEnabled() != nodeSelected)
        Article->setEnabled(nodeSelected);
    if (!ToolbarTreeEdit->isHidden()) {
        const bool treeActive = !PanelTree->isHidden() && VisualTree->hasFocus();
        if (treeActive != ButtonInsertAfter->isEnabled())
            for (QAction* button : TreeEditButtons)
                button->setEnabled(ReadOnlyAllows(button));
    }
    if (!ToolbarArticleEdit->isHidden()) {
        const bool articleActive
            = !PanelArticle->isHidden() && Article->hasFocus() && Article->isEnabled();
        if (articleActive != ButtonCopy->isEnabled()) {
            ButtonCopy->setEnabled(articleActive);
            for (QAction* button : { ButtonCut, ButtonPaste, ButtonDelete })
                button->setEnabled(ReadOnlyAllows(button));
        }
    }
    if (!Article->isEnabled() && Article->TextLength() != 0)
        Article->clear();
    ApplyViewMode(MenuViewArticle->isChecked() || MenuViewTreeAndArticle->isChecked(),
        MenuViewTree->isChecked() || MenuViewTreeAndArticle->isChecked());
    const QAction* const viewItems[] = { MenuViewTreeAndArticle, MenuViewTree, MenuViewArticle };
    for (std::size_t i = 0; i < ViewButtons.size(); ++i)
        if (ViewButtons[i]->isChecked() != viewItems[i]->isChecked())
            ViewButtons[i]->setChecked(viewItems[i]->isChecked());
    if (ButtonWordWrap->isChecked() != MenuWrap->isChecked())
        ButtonWordWrap->setChecked(MenuWrap->isChecked());
    if (VisualTree->hasFocus())
        ArticleHadFocus = false;
    else if (Article->hasFocus())
        ArticleHadFocus = true;
    AutomaticPasteTick();
}

// Beside the window's top edge, on the right where the screen has room, else on the left, else
// just above the window: never over the panes.
void TFormMain::PlaceFloatingToolbar(QToolBar* bar)
{
    if (!bar->isWindow()
        || std::find(PlacedToolbars.cbegin(), PlacedToolbars.cend(), bar) != PlacedToolbars.cend())
        return;
    PlacedToolbars.push_back(bar);
    bar->adjustSize();
    constexpr int gap = 4;
    const QRect frame = frameGeometry();
    const QSize size = bar->frameGeometry().size();
    const QRect room = screen() ? screen()->availableGeometry() : QRect();
    QPoint place(frame.right() + 1 + gap, frame.top());
    if (!room.isEmpty() && place.x() + size.width() - 1 > room.right())
        place.setX(frame.left() - gap - size.width());
    if (!room.isEmpty() && place.x() < room.left())
        place = QPoint(frame.right() + 1 - size.width(), frame.top() - gap - size.height());
    if (!room.isEmpty()) {
        place.setX(std::clamp(
            place.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
        place.setY(std::clamp(
            place.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    }
    bar->move(place);
}

// The docked toolbars are shown as their items stand before the window is first shown, as the
// toolbars of the window description are; the first tick then finds them so and only brings the
// mirror items into line. Shown by that tick, they would move everything below them once the
// notebook is on the screen. A floating toolbar is placed beside the window by the tick.
void TFormMain::ShowWantedDockedToolbars()
{
    for (const TToolbarSwitch& toolbar : ToolbarSwitches)
        if (!toolbar.Bar->isWindow())
            toolbar.Bar->setVisible(toolbar.Wanted->isChecked());
}

void TFormMain::FitFloatingToolbars()
{
    for (const TToolbarSwitch& toolbar : ToolbarSwitches)
        if (toolbar.Bar->isWindow())
            toolbar.Bar->adjustSize();
}

// Hiding the pane that has the focus moves the focus to the other one, deliberately: a hidden
// control keeps no focus here. Leaving or entering the editor this way stores its pending edits
// and switches the Edit menu as any other focus move does.
void TFormMain::ApplyViewMode(bool showArticle, bool showTree)
{
    if (showArticle == !PanelArticle->isHidden() && showTree == !PanelTree->isHidden())
        return;
    if (showArticle && !showTree) {
        PanelArticle->show();
        PanelTree->hide();
    } else if (showTree && !showArticle) {
        PanelTree->show();
        PanelArticle->hide();
    } else {
        PanelTree->show();
        PanelArticle->show();
        // The width of the last splitter move, not the one the pane had alone.
        Splitter->setSizes({ TreePaneWidth,
            std::max(Splitter->width() - Splitter->handleWidth() - TreePaneWidth, 1) });
    }
    LetPendingEventsRun();
}

void TFormMain::MenuViewClick(QAction* sender)
{
    if (sender)
        sender->setChecked(true);
}

void TFormMain::ButtonShowTreeAndArticleClick()
{
    MenuViewTreeAndArticle->setChecked(true);
}

void TFormMain::ButtonShowTreeClick()
{
    MenuViewTree->setChecked(true);
}

void TFormMain::ButtonShowArticleClick()
{
    MenuViewArticle->setChecked(true);
}

void TFormMain::SplitterMoved()
{
    TreePaneWidth = PanelTree->width();
}

namespace {

void Invert(QAction* item)
{
    item->setChecked(!item->isChecked());
}

} // namespace

void TFormMain::MenuToolbarFileClick()
{
    Invert(MenuToolbarFile);
}

void TFormMain::MenuToolbarTreeEditClick()
{
    Invert(MenuToolbarTreeEdit);
}

void TFormMain::MenuToolbarArticleEditClick()
{
    Invert(MenuToolbarArticleEdit);
}

void TFormMain::MenuToolbarViewClick()
{
    Invert(MenuToolbarView);
}

void TFormMain::MenuToolbarSearchClick()
{
    Invert(MenuToolbarSearch);
}

void TFormMain::PopupToolbarTreeEditClick()
{
    Invert(MenuToolbarTreeEdit);
}

void TFormMain::PopupToolbarArticleEditClick()
{
    Invert(MenuToolbarArticleEdit);
}

// The close box has hidden the toolbar already; the next tick brings its mirror item into line.
void TFormMain::ToolbarFileClose()
{
    MenuToolbarFile->setChecked(false);
}

void TFormMain::ToolbarArticleEditClose()
{
    MenuToolbarArticleEdit->setChecked(false);
}

void TFormMain::ToolbarTreeEditClose()
{
    MenuToolbarTreeEdit->setChecked(false);
}

void TFormMain::ToolbarViewClose()
{
    MenuToolbarView->setChecked(false);
}

void TFormMain::ToolbarSearchClose()
{
    MenuToolbarSearch->setChecked(false);
}

void TFormMain::MenuViewStatusbarClick()
{
    Invert(MenuViewStatusbar);
}

void TFormMain::MenuArticleTabClick()
{
    Invert(MenuArticleTab);
}

void TFormMain::MenuTreeShowHintsClick(QAction* sender)
{
    if (!sender)
        return;
    Invert(sender);
    ApplyTreeHints(sender->isChecked());
}

void TFormMain::ApplyTreeHints(bool show)
{
    VisualTree->TitleTips = show;
}

QColor TFormMain::Background(const QWidget* pane)
{
    return pane->palette().color(QPalette::Active, QPalette::Base);
}

void TFormMain::ApplyPaneColors(QWidget* pane, const TPaneColors& colors)
{
    // Only the roles set here are the pane's own; the others follow the application palette.
    QPalette own;
    std::optional<QColor> text = colors.Text;
    if (colors.Background) {
        own.setColor(QPalette::Base, *colors.Background);
        // The guidelines' minimum for body text.
        constexpr double readable = 4.5;
        const QColor schemeText = QGuiApplication::palette().color(QPalette::Text);
        if (!text && ContrastRatio(schemeText, *colors.Background) < readable)
            text = ContrastRatio(Qt::black, *colors.Background)
                    >= ContrastRatio(Qt::white, *colors.Background)
                ? QColor(Qt::black)
                : QColor(Qt::white);
    }
    if (text) {
        own.setColor(QPalette::Text, *text);
        own.setColor(QPalette::WindowText, *text);
    }
    pane->setPalette(own);
}

void TFormMain::ApplyPaneColors()
{
    ApplyPaneColors(VisualTree, TreeColors);
    ApplyPaneColors(Article, ArticleColors);
}

void TFormMain::MenuTreeFontClick()
{
    if (const std::optional<QFont> font = Dialogs.ChooseFont(VisualTree->font())) {
        VisualTree->setFont(OwnFont(*font));
        TabsArticles->setFont(OwnFont(*font));
    }
}

void TFormMain::BackgroundColor1Click()
{
    if (const std::optional<QColor> color = Dialogs.ChooseColor(Background(VisualTree))) {
        TreeColors.Background = *color;
        ApplyPaneColors(VisualTree, TreeColors);
    }
}

void TFormMain::MenuArticleFontClick()
{
    if (const std::optional<QFont> font = Dialogs.ChooseFont(Article->font()))
        Article->setFont(OwnFont(*font));
}

void TFormMain::Backgroundcolor2Click()
{
    if (const std::optional<QColor> color = Dialogs.ChooseColor(Background(Article))) {
        ArticleColors.Background = *color;
        ApplyPaneColors(Article, ArticleColors);
    }
}

void TFormMain::MenuVornellFontClick()
{
    // Texts without a font of their own, such as the search toolbar's label, follow it.
    if (const std::optional<QFont> font = Dialogs.ChooseFont(this->font())) {
        setFont(*font);
        ComboTextToSearch->setFont(OwnFont(*font));
    }
}

void TFormMain::NoteToolbarHidden(TToolbarSwitch& toolbar)
{
    // Floating and docking hide a toolbar for a moment too; only one still hidden once events
    // have settled, while the tick last showed it, was closed.
    QToolBar* bar = toolbar.Bar;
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
    return nullptr;
}
