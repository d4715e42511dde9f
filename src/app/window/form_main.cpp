// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form_main.h"

#include "app/platform/command_scope.h"
#include "app/platform/qt_line_printer.h"
#include "app/text/path_names.h"
#include "app/text/plain_text.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/tree_model.h"
#include "app/treeview/visual_tree.h"
#include "app/window/busy_scope.h"
#include "settings/qx_registry.h"
#include "settings/registry_string_list.h"
#include "shell/deferred_icon.h"
#include "shell/program_statistics.h"
#include "shell/vornell_tray.h"
#include "shell/window_system.h"
#include "tree/recovery.h"
#include "tree/tree.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <climits>

using vornell::TTreeNode;

// The window's images live in a resource of the gui library; a static library's resources must be
// named once to be linked in.
static void LoadImageResources()
{
    Q_INIT_RESOURCE(resources);
}

TFormMain::TFormMain(
    IDialogs& dialogs, TQXRegistry& programRegistry, QStringList parameters, QWidget* parent)
    : QMainWindow(parent)
    , Dialogs(dialogs)
    , ProgramRegistry(programRegistry)
    , Parameters(std::move(parameters))
{
    CreateControls();
    ConnectActions();
    FormCreate();
}

TFormMain::~TFormMain()
{
    // The writer's thread ends before anything it reports to goes.
    RecoveryWriter.reset();
    // The document goes while the view and its state, which it reaches through, still exist.
    disconnect(SelectionHandler);
    disconnect(ArticleFocusHandler);
    DocumentCodec.SetTree(nullptr);
    Tree.reset();
}

void TFormMain::CreateControls()
{
    setWindowTitle(QStringLiteral("Vornell"));
    SetOuterSize(DesignSize);

    TreeModel = std::make_unique<TTreeModel>(Nodes, DocumentCodec);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(5);
    Splitter->setChildrenCollapsible(false);

    PanelTree = new QWidget(Splitter);
    PanelTree->setObjectName(QStringLiteral("PanelTree"));
    PanelTree->setMinimumWidth(5);
    auto* treeLayout = new QVBoxLayout(PanelTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    VisualTree = new TVisualTree(PanelTree);
    VisualTree->setObjectName(QStringLiteral("VisualTree"));
    VisualTree->setHeaderHidden(true);
    VisualTree->setUniformRowHeights(true);
    VisualTree->setIndentation(19);
    VisualTree->setSelectionMode(QAbstractItemView::SingleSelection);
    VisualTree->setEditTriggers(QAbstractItemView::SelectedClicked);
    VisualTree->setModel(TreeModel.get());
    treeLayout->addWidget(VisualTree);
    TreeViewState = std::make_unique<TTreeViewState>(*VisualTree, *TreeModel, Nodes);

    PanelArticle = new QWidget(Splitter);
    PanelArticle->setObjectName(QStringLiteral("PanelArticle"));
    PanelArticle->setMinimumWidth(5);
    auto* articleLayout = new QVBoxLayout(PanelArticle);
    articleLayout->setContentsMargins(0, 0, 0, 0);
    articleLayout->setSpacing(0);
    Article = new TArticleEditor(PanelArticle);
    Article->setObjectName(QStringLiteral("Article"));
    Article->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    articleLayout->addWidget(Article, 1);
    TabsArticles = new QTabBar(PanelArticle);
    TabsArticles->setObjectName(QStringLiteral("TabsArticles"));
    TabsArticles->setShape(QTabBar::RoundedSouth);
    TabsArticles->setFocusPolicy(Qt::NoFocus);
    TabsArticles->setExpanding(false);
    TabsArticles->addTab(QStringLiteral("..........."));
    articleLayout->addWidget(TabsArticles);

    Splitter->addWidget(PanelTree);
    Splitter->addWidget(PanelArticle);
    Splitter->setStretchFactor(1, 1);
    setCentralWidget(Splitter);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusPanel = new QLabel(StatusBar);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    // Status texts carry paths and titles, which are never markup.
    StatusPanel->setTextFormat(Qt::PlainText);
    StatusBar->addWidget(StatusPanel, 1);
    setStatusBar(StatusBar);

    CreateMenusAndToolbars();
    CreateFindPanel();
    SetUpViewControls();

    TimerUI = new QTimer(this);
    TimerUI->setObjectName(QStringLiteral("TimerUI"));
    TimerUI->setInterval(125);
    TimerStartup = new QTimer(this);
    TimerStartup->setObjectName(QStringLiteral("TimerStartup"));
    TimerStartup->setInterval(100);
    TimerStartup->setSingleShot(true);
    // 100 ms, not anywhere within the 5 % a coarse timer may move it by.
    TimerStartup->setTimerType(Qt::PreciseTimer);

    TreeSaveDialog.Title = QStringLiteral("Save qx-Vornell file");
    TreeSaveDialog.Filter = QStringLiteral("qx-tree files|*.qxt");
    TreeSaveDialog.DefaultExtension = QStringLiteral("qxt");
    TreeSaveDialog.ConfirmOverwrite = true;
    TreeOpenDialog.Title = QStringLiteral("Open qx-Vornell file");
    TreeOpenDialog.Filter = TreeSaveDialog.Filter;
    TreeOpenDialog.DefaultExtension = TreeSaveDialog.DefaultExtension;
}

// The menu items and buttons are connected as they are built; these are the other signals.
void TFormMain::ConnectActions()
{
    connect(TimerUI, &QTimer::timeout, this, Guarded(&TFormMain::TimerUITimer));
    connect(TimerStartup, &QTimer::timeout, this, Guarded(&TFormMain::TimerStartupTimer));
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        const bool mayAsk = manager.allowsInteraction();
        const bool goOn = QueryEndSession(mayAsk);
        if (mayAsk)
            manager.release();
        if (!goOn)
            manager.cancel();
    });
    ConnectViewActions();
    ConnectArticleActions();
    ConnectSearchActions();
    ConnectFindActions();

    ConnectTreeActions();
    SetUpRecovery();
    SetUpDiskWatch();
}

void TFormMain::FormCreate()
{
    // The minimise handler, OnAppMinimize, is reached through changeEvent.
    Tray = std::make_unique<TVornellTray>();
    StartupDone = false;
    UndoFormatLines = std::make_unique<vornell::TStringList>();
    CurrentFileName.clear();
    LastExportTreeDir.clear();
    LastImportTreeDir.clear();
    LastExportTextDir.clear();
    Nodes.Clear();
    VisualTree->selectionModel()->clear();
    ArticleModified = false;
    TreeModified = false;
    Tree = std::make_unique<vornell::TTree>(Nodes, *TreeViewState);
    Tree->History().Changed = [this] { UpdateUndoActions(); };
    DocumentCodec.SetTree(Tree.get());
    Statistics = std::make_unique<TProgramStatistics>();
    Registry = std::make_unique<TRegistry>();
    RecentFiles = std::make_unique<TRegistry_StringList>();
    // The design width: the pane has no geometry of its own before the window is first shown.
    TreePaneWidth = 200;
    IgnoreErrors([this] {
        LoadImageResources();
        // The program's own icon in the sizes the icon theme installs; PNGs need no SVG plugin.
        QList<TIconFile> files;
        for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256 })
            files.append({ QStringLiteral(":/vornell/%1.png").arg(size), QSize(size, size) });
        const QIcon icon = DeferredFileIcon(std::move(files));
        QGuiApplication::setWindowIcon(icon);
    });
    IgnoreErrors([this] { ReadWindowSettings(); });
    if (!KeepOnTopAvailable()) {
        // Shown, so that the user learns why it does nothing here.
        QAction& keepOnTop = Item("MenuKeepOnTop");
        keepOnTop.setChecked(false);
        keepOnTop.setEnabled(false);
        keepOnTop.setToolTip(KeepOnTopUnavailableHint());
        for (QObject* owner : keepOnTop.associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner))
                menu->setToolTipsVisible(true);
    }
    // The editor follows the check marks as they stand once the stored ones have been read, also
    // when a damaged value ended the reading early.
    ApplyWordWrap(MenuWrap->isChecked());
    Article->setTabChangesFocus(!AllowTabs());
    SyncSearchMode();
    if (!StartupDone) {
        StartupDone = true;
        LoadSettings();
        ShowWantedDockedToolbars();
        QCoreApplication::processEvents();
        TimerStartup->start();
    }
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The window is about to be mapped again, after the tray say: a window manager forgets the
    // states of a window it has unmapped. The first showing comes before the icon.
    KeepOffTaskbarInTray();
    if (FirstShow) {
        FirstShow = false;
        Splitter->setSizes({ TreePaneWidth, std::max(Splitter->width() - TreePaneWidth, 1) });
        // A Wayland window is never moved: its frame is known once it has been made visible.
        QTimer::singleShot(0, this, [this] { ApplyOuterSize(); });
        RunCommand([this] { FormShow(); });
    }
}

void TFormMain::FormShow()
{
    TimerUI->start();
}

void TFormMain::SetOuterSize(const QSize& size)
{
    WantedOuterSize = size;
    ApplyOuterSize();
}

// The frame is known only once the window manager has framed the window, after it is first
// shown; until then its margins read as none and the size is set again when they change.
void TFormMain::ApplyOuterSize()
{
    if (WantedOuterSize.isEmpty())
        return;
    // Resized by the user or the window manager, or maximized: that size stands.
    if ((!OuterSizeClient.isEmpty() && size() != OuterSizeClient)
        || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        WantedOuterSize = QSize();
        return;
    }
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    OuterSizeClient = WantedOuterSize.shrunkBy(frame);
    if (size() != OuterSizeClient)
        resize(OuterSizeClient);
    if (!frame.isNull())
        WantedOuterSize = QSize();
}

void TFormMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    ApplyOuterSize();
}

void TFormMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitFloatingToolbars();
    // The colour scheme changed: a chosen background may need the other text colour now.
    if (event->type() == QEvent::PaletteChange && Article)
        ApplyPaneColors();
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        RunCommand([this] { OnAppMinimize(); });
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RunCommand([this] { FormActivate(); });
}

void TFormMain::OnAppMinimize()
{
    // With the tray icon showing, a minimised program lives in the tray only.
    if (Tray && Tray->Shown())
        hide();
}

void TFormMain::TimerStartupTimer()
{
    TimerStartup->stop();
    Tray->SetIcon(windowIcon());
    connect(
        Tray.get(), &TVornellTray::Activated, this, &TFormMain::TrayNotify, Qt::UniqueConnection);
    Tray->SetContextMenu(PopupMenuTray);
    if (ReadTrayOption())
        Tray->ShowIcon();
    KeepOffTaskbarInTray();
    LetPendingEventsRun();
    LoadStartupFile(Parameters);
}

void TFormMain::LoadStartupFile(const QStringList& parameters)
{
    if (!Tree)
        return;
    // A path with blanks arrives split over several parameters.
    QString name;
    for (qsizetype i = 0; i < parameters.size() && !parameters[i].isEmpty(); ++i) {
        if (i > 0)
            name += QLatin1Char(' ');
        name += parameters[i];
    }
    // Why the start-up file could not be read; it stays in the status bar once loading is over.
    QString unread;
    const auto open = [&](const QString& path) {
        try {
            OpenStartupFile(path);
        } catch (const std::exception& error) {
            unread = QStringLiteral("Could not read ") + path + QStringLiteral(": ")
                + ErrorText(error);
            throw;
        }
    };
    {
        TBusyScope busy(*this, QStringLiteral("Loading file"));
        if (FileExists(name)) {
            // The full path, as the caption shows it; "LastFile" then stays valid when the program
            // is started from another folder.
            IgnoreErrors([&] { open(AbsoluteFilePath(name)); });
        } else {
            IgnoreErrors([&] {
                QString last;
                if (!ReadSettingString(
                        *Registry, SettingsKey::FilesList, QStringLiteral("LastFile"), last)
                    || !FileExists(last))
                    return;
                open(last);
                int position = 0;
                if (ReadSettingInteger(
                        *Registry, SettingsKey::Tree, QStringLiteral("SelectedNode"), position)
                    && position >= 0 && static_cast<std::size_t>(position) < Nodes.Count())
                    ViewState().Select(Nodes.Item(static_cast<std::size_t>(position)));
            });
        }
    }
    if (!unread.isEmpty())
        ShowStatus(unread, QString());
    else if (TreeModified)
        // A recovered copy holds changes the file does not have.
        ShowModifiedState();
    IgnoreErrors([this] { OfferUnnamedRecovery(); });
    FollowFocusedPane();
    emit StartupFinished();
}

void TFormMain::OpenStartupFile(const QString& path)
{
    SetReadOnlyMode(IsFileReadOnly(path));
    OpenTreeFile(path);
    RecentFiles->Remove(path);
}

void TFormMain::OpenTreeFile(const QString& path)
{
    // The status texts on the way let events run; the tree and the editor are painted once, with
    // the document they end up showing.
    TUpdatesHeld treeHeld(VisualTree);
    TUpdatesHeld editorHeld(Article);
    Tree->ClearTree();
    setWindowTitle(ApplicationTitle());
    ArticleNode = nullptr;
    // The document belongs to the file only once all of it has been read. What a failed read
    // leaves stays to be seen or saved under another name; Save must not replace the file by it.
    CurrentFileName.clear();
    // Nor is it the state of any save that undo could lead back to.
    bool loaded = false;
    TFinally unsaved([&] {
        if (!loaded)
            Tree->History().NoteUnrecordedChange();
    });
    TakeDiskIdentity({});
    vornell::TFileIdentity identity;
    const bool recovered = LoadTreeOrRecoveryCopy(path, identity);
    loaded = true;
    CurrentFileName = path;
    TakeDiskIdentity(identity);
    // A recovered copy holds changes the file does not have.
    TreeModified = recovered;
    const QString baseName = FileBaseName(path);
    setWindowTitle(QStringLiteral("QX-Vornell:  ") + path);
    SetApplicationTitle(baseName + QStringLiteral(" - Vornell"));
    ShowOpenedDocument();
}

void TFormMain::ShowOpenedDocument()
{
    TabsArticles->setTabText(0, QString());
    // The reader's selection has shown the selected node's article already; a long article shown
    // again would be laid out once more.
    if (!ArticleNode || ArticleNode != Selected())
        Article->clear();
    ArticleModified = false;
    if (Nodes.Count() > 1) {
        IgnoreErrors([this] {
            VisualTree->setFocus();
            ViewState().Select(Nodes.GetFirstNode());
        });
    }
    if (TTreeNode* selected = Selected()) {
        TabsArticles->setTabText(0, CaptionText(DocumentCodec.Decode(selected->Text())));
        if (selected != ArticleNode)
            ShowArticleOf(selected);
    }
    ShowModifiedState();
}

namespace {

// The title the taskbar shows for the program, as opposed to the window's caption. It is not
// Qt's application display name, which the platform would append to every caption.
QString& ApplicationTitleStore()
{
    static QString title = QStringLiteral("Vornell");
    return title;
}

} // namespace

QString TFormMain::ApplicationTitle()
{
    return ApplicationTitleStore();
}

void TFormMain::SetApplicationTitle(const QString& title)
{
    ApplicationTitleStore() = title;
    // The icon text is what a taskbar shows for a window.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TFormMain*>(widget))
            form->setWindowIconText(title);
}

bool TFormMain::RunCommand(const std::function<void()>& command)
{
    ++CommandDepth;
    const bool ran = RunGuarded(Dialogs, command);
    if (CommandDepth == 1 && DiskCheckDeferred) {
        DiskCheckDeferred = false;
        TimerDiskCheck->start(0);
    }
    if (--CommandDepth == 0 && CloseDeferred) {
        CloseDeferred = false;
        // From the event loop, once the code that ran this command is done as well.
        QTimer::singleShot(0, this, [this] { close(); });
    }
    return ran;
}

void TFormMain::MenuExitClick()
{
    close();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (ShutDown) {
        event->accept();
        return;
    }
    if (CloseInProgress) {
        event->ignore();
        return;
    }
    // The command under way would go on with what the close releases.
    if (CommandDepth > 0) {
        CloseDeferred = true;
        event->ignore();
        return;
    }
    bool canClose = false;
    CloseInProgress = true;
    RunGuarded(Dialogs, [&] { canClose = FormCloseQuery(); });
    CloseInProgress = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

bool TFormMain::FormCloseQuery()
{
    // Whether or not the close goes ahead, pending events get half a second to settle.
    TFinally settle([this] {
        Pause(5);
        QCoreApplication::processEvents();
    });
    if (!QuerySaveChanges(QStringLiteral("Save before quit?")))
        return false;
    FinishRecovery();
    TWaitCursor wait;
    ShowStatus(QStringLiteral("Disabling Message handlers..."), QString());
    disconnect(SelectionHandler);
    disconnect(ArticleFocusHandler);
    Article->KeyDownHandler = nullptr;
    Article->PasteFilter = nullptr;
    disconnect(Article, nullptr, this, nullptr);
    TimerStartup->stop();
    disconnect(Tray.get(), nullptr, this, nullptr);
    // The steps below release what menus, shortcuts and the panes would reach; the events of the
    // status pumps must not find them.
    HandlersDetached = true;
    WatchDiskFile();
    menuBar()->setEnabled(false);
    centralWidget()->setEnabled(false);
    ShowStatus(QStringLiteral("Clearing article"), QString());
    Article->clear();
    ShowStatus(QStringLiteral("Setting article edit mode to normal..."), QString());
    Article->setInputMethodHints(Qt::ImhNone);
    ShowStatus(QStringLiteral("Saving configuration to registry..."), QString());
    // Settings that cannot be written must not keep the program from ending: the error is shown
    // and the close goes on, the document having been dealt with already.
    RunGuarded(Dialogs, [this] { SaveSettings(); });
    ShowStatus(QStringLiteral("Hiding Tray icon..."), QString());
    Tray->HideIcon();
    ShowStatus(QStringLiteral("Freeing tree memory..."), QString());
    Tree->ClearTree();
    ShowStatus(QStringLiteral("Freeing tree object..."), QString());
    QThread::msleep(static_cast<unsigned long>(ShutdownPauseMs));
    DocumentCodec.SetTree(nullptr);
    Tree.reset();
    ShowStatus(QStringLiteral("Freeing statistics object..."), QString());
    Statistics.reset();
    if (LinePrinter) {
        ShowStatus(QStringLiteral("Freeing Lineprinter object..."), QString());
        LinePrinter.reset();
    }
    ShowStatus(QStringLiteral("Freeing registry filelist object..."), QString());
    RecentFiles.reset();
    ShowStatus(QStringLiteral("Freeing undo_format_buffer object..."), QString());
    UndoFormatLines.reset();
    ShowStatus(QStringLiteral("Freeing registry object..."), QString());
    Registry.reset();
    ShowStatus(QStringLiteral("Freeing system tray object..."), QString());
    Tray.reset();
    ShowStatus(QStringLiteral("Destroying form..."), QString());
    QCoreApplication::processEvents();
    ShutDown = true;
    return true;
}

void TFormMain::Pause(int times)
{
    for (int i = 0; i < times; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(ShutdownPauseMs));
    }
}

void TFormMain::FormClose()
{
    emit Closed();
}
