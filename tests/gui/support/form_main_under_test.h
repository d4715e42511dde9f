#pragma once

#include "app/window/form_main.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include <algorithm>

// The main window as the tests see it: the window itself, with the controls, document state and
// helpers the tests reach made public here. TFormMain keeps them private and names this class
// its friend, so that test code reads as if it used TFormMain's members directly. Add a name here
// when a test or a benchmark needs one more.
class TFormMainUnderTest : public TFormMain
{
public:
    using TFormMain::TFormMain;

    // Makes item run command instead of its entry's handler: a stand-in whose effect shows that
    // the item's handler ran, also for a handler not written yet.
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

    using TFormMain::Action;
    using TFormMain::Article;
    using TFormMain::Article1KeyDown;
    using TFormMain::ArticleHadFocus;
    using TFormMain::ArticleModified;
    using TFormMain::ArticleNode;
    using TFormMain::BackupDir;
    using TFormMain::BuildEditMenu;
    using TFormMain::ButtonCaseSensitive;
    using TFormMain::ButtonCopy;
    using TFormMain::ButtonCut;
    using TFormMain::ButtonDelete;
    using TFormMain::ButtonSearch;
    using TFormMain::ButtonWordWrap;
    using TFormMain::Codec;
    using TFormMain::ComboTextToSearch;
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
    using TFormMain::Item;
    using TFormMain::LastExportTextDir;
    using TFormMain::LastExportTreeDir;
    using TFormMain::LastImportTextDir;
    using TFormMain::LastImportTreeDir;
    using TFormMain::LinePrinter;
    using TFormMain::Menu;
    using TFormMain::MenuCaseSensitive;
    using TFormMain::MenuEdit;
    using TFormMain::MenuFile;
    using TFormMain::MenuSaveOnExit;
    using TFormMain::MenuSearchAgain;
    using TFormMain::MenuToolbarFile;
    using TFormMain::MenuToolbarSearch;
    using TFormMain::MenuToolbarView;
    using TFormMain::MenuTreeShowHints;
    using TFormMain::MenuViewArticle;
    using TFormMain::MenuViewStatusbar;
    using TFormMain::MenuViewTree;
    using TFormMain::MenuViewTreeAndArticle;
    using TFormMain::MenuVornellFont;
    using TFormMain::MenuWrap;
    using TFormMain::Model;
    using TFormMain::Nodes;
    using TFormMain::OpenTreeFile;
    using TFormMain::PanelArticle;
    using TFormMain::PanelTree;
    using TFormMain::PopupArticle;
    using TFormMain::PopupMenuAutomaticPaste;
    using TFormMain::PopupToolbars;
    using TFormMain::PopupTree;
    using TFormMain::PopupUndoFormat;
    using TFormMain::QueryEndSession;
    using TFormMain::ReadOnlyMode;
    using TFormMain::RecentFiles;
    using TFormMain::RecoveryIntervalMs;
    using TFormMain::RecoveryPartBytes;
    using TFormMain::RecoverySnapshot;
    using TFormMain::RecoveryWriter;
    using TFormMain::Registry;
    using TFormMain::ReopenMenu;
    using TFormMain::SearchState;
    using TFormMain::SetReadOnlyMode;
    using TFormMain::ShowModifiedState;
    using TFormMain::ShowStatus;
    using TFormMain::ShutdownPauseMs;
    using TFormMain::Splitter;
    using TFormMain::StatusBar;
    using TFormMain::StatusPanel;
    using TFormMain::StatusText;
    using TFormMain::TabsArticles;
    using TFormMain::TimerDiskCheck;
    using TFormMain::TimerRecovery;
    using TFormMain::TimerRecoveryTimer;
    using TFormMain::TimerStartup;
    using TFormMain::TimerUI;
    using TFormMain::TimerUITimer;
    using TFormMain::ToolbarArticleEdit;
    using TFormMain::ToolbarButton971;
    using TFormMain::ToolbarFile;
    using TFormMain::ToolbarSearch;
    using TFormMain::ToolbarTreeEdit;
    using TFormMain::ToolbarView;
    using TFormMain::Tray;
    using TFormMain::TrayNotify;
    using TFormMain::Tree;
    using TFormMain::TreeModified;
    using TFormMain::TreePaneWidth;
    using TFormMain::UndoFormatLines;
    using TFormMain::UndoFormatNode;
    using TFormMain::UpdateMenuStates;
    using TFormMain::ViewButtons;
    using TFormMain::ViewState;
    using TFormMain::VisualTree;
    using TFormMain::VisualTreeDragDrop;
    using TFormMain::VisualTreeDragOver;
    using TFormMain::VisualTreeEdited;
};
