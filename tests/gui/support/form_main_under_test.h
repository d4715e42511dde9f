// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/treeview/visual_tree.h"
#include "app/window/form_main.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStringList>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <string_view>

// The main window as the tests see it. Its controls, menus, items and toolbars are found by the
// object names the window gives them, as any code holding the window can find them. What only the
// window holds (the document, its state, the steps the tests drive one at a time) TFormMain keeps
// private and names this class its friend, which makes it public here.
class TFormMainUnderTest : public TFormMain
{
public:
    using TFormMain::TFormMain;

    // Makes item run command instead of its entry's handler: a stand-in whose effect shows that
    // the item's handler ran.
    void SetCommand(QAction& item, vornell::TCommand command)
    {
        Commands.insert_or_assign(&item, std::move(command));
    }

    // A main-menu item by its captions from the menu bar down, e.g. { "&File", "E&xit" }, to
    // check what the user reads; the program finds its items by name.
    QAction* MainMenuItem(const QStringList& captions) const
    {
        QList<QAction*> level = menuBar()->actions();
        QAction* item = nullptr;
        for (const QString& caption : captions) {
            const auto found = std::find_if(level.cbegin(), level.cend(),
                [&](const QAction* action) { return action->text() == caption; });
            if (found == level.cend())
                return nullptr;
            item = *found;
            level = item->menu() ? item->menu()->actions() : QList<QAction*>();
        }
        return item;
    }

    // The item or button of that name (a submenu's item for a submenu, the item a button shows
    // for such a button), or an Edit menu copy by "edit_" + its source's name; nullptr when there
    // is none.
    QAction* Action(std::string_view name) const
    {
        const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (wanted.isEmpty())
            return nullptr;
        // The copies the Edit menu holds now, not those of an earlier mirror still to be deleted.
        if (wanted.startsWith(QLatin1String("edit_")))
            return EditMenuCopy(MenuEdit, wanted);
        if (auto* item = findChild<QAction*>(wanted))
            return item;
        if (const auto* menu = findChild<QMenu*>(wanted))
            return menu->menuAction();
        if (const auto* button = findChild<QToolButton*>(wanted))
            return button->defaultAction();
        return nullptr;
    }
    // The same, when it must exist.
    QAction& Item(std::string_view name) const
    {
        QAction* item = Action(name);
        if (!item)
            qFatal("No menu item %.*s", int(name.size()), name.data());
        return *item;
    }
    QMenu* Menu(std::string_view name) const
    {
        const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
        return wanted.isEmpty() ? nullptr : findChild<QMenu*>(wanted);
    }
    QMenu* ReopenMenu() const { return Menu("MenuReopen"); }
    QString StatusText() const { return StatusPanel->text(); }

    QWidget* const PanelTree = Child<QWidget>("PanelTree");
    TVisualTree* const VisualTree = Child<TVisualTree>("VisualTree");
    QSplitter* const Splitter = Child<QSplitter>("Splitter");
    QWidget* const PanelArticle = Child<QWidget>("PanelArticle");
    TArticleEditor* const Article = Child<TArticleEditor>("Article");
    QTabBar* const TabsArticles = Child<QTabBar>("TabsArticles");
    QStatusBar* const StatusBar = Child<QStatusBar>("StatusBar");
    QLabel* const StatusPanel = Child<QLabel>("StatusPanel");
    QComboBox* const ComboTextToSearch = Child<QComboBox>("ComboTextToSearch");
    QTimer* const TimerUI = Child<QTimer>("TimerUI");
    QTimer* const TimerStartup = Child<QTimer>("TimerStartup");
    QTimer* const TimerRecovery = Child<QTimer>("TimerRecovery");
    QTimer* const TimerDiskCheck = Child<QTimer>("TimerDiskCheck");

    QMenu* const MenuFile = Child<QMenu>("MenuFile");
    QMenu* const MenuEdit = Child<QMenu>("MenuEdit");
    QMenu* const PopupTree = Child<QMenu>("PopupTree");
    QMenu* const PopupArticle = Child<QMenu>("PopupArticle");
    QMenu* const PopupToolbars = Child<QMenu>("PopupToolbars");
    QAction* const MenuCaseSensitive = &Item("MenuCaseSensitive");
    QAction* const MenuSaveOnExit = &Item("MenuSaveOnExit");
    QAction* const MenuSearchAgain = &Item("MenuSearchAgain");
    QAction* const MenuToolbarFile = &Item("MenuToolbarFile");
    QAction* const MenuToolbarSearch = &Item("MenuToolbarSearch");
    QAction* const MenuToolbarView = &Item("MenuToolbarView");
    QAction* const MenuTreeShowHints = &Item("MenuTreeShowHints");
    QAction* const MenuViewArticle = &Item("MenuViewArticle");
    QAction* const MenuViewStatusbar = &Item("MenuViewStatusbar");
    QAction* const MenuViewTree = &Item("MenuViewTree");
    QAction* const MenuViewTreeAndArticle = &Item("MenuViewTreeAndArticle");
    QAction* const MenuVornellFont = &Item("MenuVornellFont");
    QAction* const MenuWrap = &Item("MenuWrap");
    QAction* const PopupMenuAutomaticPaste = &Item("PopupMenuAutomaticPaste");
    QAction* const PopupUndoFormat = &Item("PopupUndoFormat");

    QToolBar* const ToolbarFile = Child<QToolBar>("ToolbarFile");
    QToolBar* const ToolbarArticleEdit = Child<QToolBar>("ToolbarArticleEdit");
    QToolBar* const ToolbarTreeEdit = Child<QToolBar>("ToolbarTreeEdit");
    QToolBar* const ToolbarView = Child<QToolBar>("ToolbarView");
    QToolBar* const ToolbarSearch = Child<QToolBar>("ToolbarSearch");
    QAction* const ButtonCut = &Item("ButtonCut");
    QAction* const ButtonCopy = &Item("ButtonCopy");
    QAction* const ButtonDelete = &Item("ButtonDelete");
    QAction* const ButtonWordWrap = &Item("ButtonWordWrap");
    QAction* const ButtonSearch = &Item("ButtonSearch");
    QAction* const ButtonCaseSensitive = &Item("ButtonCaseSensitive");
    QAction* const ToolbarButton971 = &Item("ToolbarButton971");
    // Both tree and article, tree only, article only: the first buttons of ToolbarView.
    const QList<QAction*> ViewButtons = ToolbarView->actions().mid(0, 3);

    using TFormMain::Article1KeyDown;
    using TFormMain::ArticleHadFocus;
    using TFormMain::ArticleModified;
    using TFormMain::ArticleNode;
    using TFormMain::BackupDir;
    using TFormMain::BuildEditMenu;
    using TFormMain::Codec;
    using TFormMain::CommandStarter;
    using TFormMain::CurrentFileName;
    using TFormMain::CurrentPrinter;
    using TFormMain::DeleteSelectedNode;
    using TFormMain::DesignSize;
    using TFormMain::DiskCheckDeferred;
    using TFormMain::DiskIdentity;
    using TFormMain::DiskWatch;
    using TFormMain::Dock971;
    using TFormMain::FormActivate;
    using TFormMain::LastExportTextDir;
    using TFormMain::LastExportTreeDir;
    using TFormMain::LastImportTextDir;
    using TFormMain::LastImportTreeDir;
    using TFormMain::LinePrinter;
    using TFormMain::Model;
    using TFormMain::Nodes;
    using TFormMain::OpenTreeFile;
    using TFormMain::QueryEndSession;
    using TFormMain::ReadOnlyMode;
    using TFormMain::RecentFiles;
    using TFormMain::RecoveryIntervalMs;
    using TFormMain::RecoveryPartBytes;
    using TFormMain::RecoverySnapshot;
    using TFormMain::RecoveryWriter;
    using TFormMain::Registry;
    using TFormMain::SearchState;
    using TFormMain::SetReadOnlyMode;
    using TFormMain::ShowModifiedState;
    using TFormMain::ShowStatus;
    using TFormMain::ShutdownPauseMs;
    using TFormMain::TimerRecoveryTimer;
    using TFormMain::TimerUITimer;
    using TFormMain::Tray;
    using TFormMain::Tree;
    using TFormMain::TreeModified;
    using TFormMain::TreePaneWidth;
    using TFormMain::UndoFormatLines;
    using TFormMain::UndoFormatNode;
    using TFormMain::UpdateMenuStates;
    using TFormMain::ViewState;
    using TFormMain::VisualTreeDragDrop;
    using TFormMain::VisualTreeDragOver;
    using TFormMain::VisualTreeEdited;

private:
    template <typename T> T* Child(const char* name) const
    {
        T* child = findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("No control %s", name);
        return child;
    }
    static QAction* EditMenuCopy(const QMenu* menu, const QString& name)
    {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == name)
                return action;
            if (action->menu())
                if (QAction* found = EditMenuCopy(action->menu(), name))
                    return found;
        }
        return nullptr;
    }
};
