#pragma once

#include "app/article_editor.h"
#include "app/dialogs.h"
#include "app/document_codec.h"
#include "app/error_guard.h"
#include "app/menu_layout.h"
#include "tree/tree_nodes.h"
#include "util/bytes.h"
#include "util/text_transforms.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTimer;
class QToolBar;
class TVisualTree;
class TLinePrinter;
class TProgramStatistics;
class TQXRegistry;
class TRegistry;
class TRegistry_StringList;
class TTreeModel;
class TTreeViewState;
class TVornellTray;

namespace vornell {
class TTree;
} // namespace vornell

// The main window: the tree pane, the article pane and everything the window owns.
class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    // parameters: the command line without the program name; the start-up file is taken from it.
    TFormMain(IDialogs& dialogs, TQXRegistry& programRegistry, QStringList parameters,
        QWidget* parent = nullptr);
    ~TFormMain() override;

    // Controls
    QWidget* PanelTree = nullptr;
    TVisualTree* VisualTree = nullptr;
    QSplitter* Splitter = nullptr;
    QWidget* PanelArticle = nullptr;
    TArticleEditor* Article = nullptr;
    QTabBar* TabsArticles = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel = nullptr; // the status bar's one panel
    QMenu* MenuFile = nullptr;
    QAction* MenuExit = nullptr;
    QAction* MenuSaveOnExit = nullptr;
    QTimer* TimerUI = nullptr;
    QTimer* TimerStartup = nullptr;

    // Document state
    QString CurrentFileName;
    bool TreeModified = false;
    bool ArticleModified = false;
    vornell::TTreeNode* ArticleNode = nullptr;
    bool ReadOnlyMode = false;
    QString BackupDir;
    QString LastImportTreeDir;
    QString LastExportTreeDir;
    QString LastExportTextDir;
    int TreePaneWidth = 200;
    bool StartupDone = false;
    // Milliseconds of each pause of the close sequence; tests may shorten it.
    int ShutdownPauseMs = 100;

    // Owned objects, in the order of their creation
    vornell::TTreeNodes Nodes; // the tree control's items
    std::unique_ptr<TVornellTray> Tray;
    std::unique_ptr<vornell::TStringList> UndoFormatLines;
    // The node whose text UndoFormatLines holds; compared only, never followed.
    vornell::TTreeNode* UndoFormatNode = nullptr;
    std::unique_ptr<vornell::TTree> Tree;
    std::unique_ptr<TProgramStatistics> Statistics;
    std::unique_ptr<TRegistry> Registry;
    std::unique_ptr<TRegistry_StringList> RecentFiles;
    std::unique_ptr<TLinePrinter> LinePrinter;

    // Start-up and shut-down (form_main.cpp)
    void FormCreate();
    void FormShow();
    void OnAppMinimize();
    void TimerStartupTimer();
    void LoadStartupFile(const QStringList& parameters);
    void OpenTreeFile(const QString& path);
    bool FormCloseQuery();
    void FormClose();
    void MenuExitClick();
    // The application title (the taskbar's text), as opposed to the window caption.
    static QString ApplicationTitle();
    static void SetApplicationTitle(const QString& title);

    // Tray icon, window state, system information, About and input mode (form_main_shell.cpp)
    void TrayNotify(QSystemTrayIcon::ActivationReason reason);
    void RestoreFromTray();
    void RestoreWindow();
    void MaximizeWindow();
    void Restore1Click();
    void Minimize1Click();
    void Maximize1Click();
    void PopupTraySaveClick();
    void PopupTrayBackupClick();
    void Close1Click();
    void MenuMinimizetoTrayClick();
    void MenuKeepOnTopClick();
    void Programstatistics1Click();
    void MenuAboutClick();
    void MenuIMEModeClick(QAction* sender);
    // Gives the article editor the mode of the first checked "IME Mode" item.
    void ApplyImeMode();

    // Settings (form_main_settings.cpp)
    void LoadSettings();
    void SaveSettings();

    // File commands (form_main_file.cpp)
    bool QuerySaveChanges(const QString& question);
    void MenuCloseClick();
    void MenuOpenClick();
    void MenuReopenClick(QAction* entry);
    void MenuSaveClick();
    void MenuSaveAsClick();
    bool SaveFileAs();
    void MenuBackupToClick();
    void MenuFileImportTreeClick();
    void MenuFileExportSubtreeAsVornellFileClick();
    void MenuSaveOnExitClick();
    void SetReadOnlyMode(bool readOnly);
    // Read-only: none of the file's write permission bits is set (also for root), or this user
    // may not write it. A file that does not exist is an error.
    static bool IsFileReadOnly(const QString& path);
    // The end of the desktop session: the close's question (asked when mayAsk) and the
    // settings, without closing; false cancels the logout.
    bool QueryEndSession(bool mayAsk);

    // Menus and toolbars, built from the menu tables (form_main_menus.cpp)
    //
    // Every item is one QAction of this window, named after its table entry, and runs the
    // handler its entry gives (menu_layout.cpp says how to bind one). A toolbar button that
    // shows a menu item is that item's QAction. Menu items and such buttons do not flip their own
    // check marks: the handler finds the mark as it was and sets it; a toggle button with a
    // handler of its own has changed its state already when the handler runs.
    //
    // The item or button of that name (also a submenu's item); it must exist.
    QAction& Item(std::string_view name) const;
    // The same, or an Edit menu copy by "edit_" + its source's name; nullptr when there is none.
    QAction* Action(std::string_view name) const;
    QMenu* Menu(std::string_view name) const;
    // The "&Reopen" submenu of File and the "IME Mode" submenu of Options.
    QMenu* ReopenMenu() const;
    QMenu* ImeModeMenu() const;
    // A main-menu item by its captions from the menu bar down, e.g. { "&File", "E&xit" }.
    QAction* MainMenuItem(const QStringList& captions) const;
    // Makes item run command instead of its entry's handler; tests stand in for handlers so.
    void SetCommand(QAction& item, vornell::TCommand command);
    // Makes target (MenuEdit) a copy of source (PopupTree or PopupArticle): three levels, no
    // entry tagged as menu only, each copy named "edit_" + its source's name and holding a
    // snapshot of its caption, handler, enabled state, shortcut and check mark.
    void BuildEditMenu(QMenu* target, QMenu* source);
    void OnMenuEnter();
    void UpdateMenuStates();
    // Whether key is the shortcut of an enabled item of the main menu. Such a key belongs to the
    // window, whichever control has the focus.
    bool IsMenuShortcut(const QKeyEvent& key) const;

    // The toolbar dock: the window's top toolbar area. Its context menu is PopupToolbars.
    static constexpr Qt::ToolBarArea Dock971 = Qt::TopToolBarArea;
    QMenu* MenuEdit = nullptr;
    QMenu* MenuToolbars = nullptr;
    QMenu* Statusbars1 = nullptr;
    QMenu* Options1 = nullptr;
    QMenu* PopupTree = nullptr;
    QMenu* PopupArticle = nullptr;
    QMenu* PopupToolbars = nullptr;
    QMenu* DropDownSearch = nullptr;
    QMenu* PopupMenuTray = nullptr;
    QAction* MenuViewTreeAndArticle = nullptr;
    QAction* MenuViewTree = nullptr;
    QAction* MenuViewArticle = nullptr;
    QAction* MenuToolbarFile = nullptr;
    QAction* MenuToolbarTreeEdit = nullptr;
    QAction* MenuToolbarArticleEdit = nullptr;
    QAction* MenuToolbarView = nullptr;
    QAction* MenuToolbarSearch = nullptr;
    QAction* MenuViewStatusbar = nullptr;
    QAction* MenuArticleTab = nullptr;
    QAction* MenuWrap = nullptr;
    QAction* MenuTreeFont = nullptr;
    QAction* BackgroundColor1 = nullptr;
    QAction* MenuTreeShowHints = nullptr;
    QAction* MenuArticleFont = nullptr;
    QAction* Backgroundcolor2 = nullptr;
    QAction* MenuVornellFont = nullptr;
    QAction* PopupMenuAutomaticPaste = nullptr;
    QAction* PopupUndoFormat = nullptr;
    QToolBar* ToolbarFile = nullptr;
    QToolBar* ToolbarArticleEdit = nullptr;
    QToolBar* ToolbarTreeEdit = nullptr;
    QToolBar* ToolbarView = nullptr;
    QToolBar* ToolbarSearch = nullptr;
    QAction* ButtonCut = nullptr;
    QAction* ButtonCopy = nullptr;
    QAction* ButtonPaste = nullptr;
    QAction* ButtonDelete = nullptr;
    QAction* ButtonInsertAfter = nullptr;
    QAction* ButtonWordWrap = nullptr;
    QAction* ButtonSearch = nullptr;
    QAction* ButtonCaseSensitive = nullptr;
    QComboBox* ComboTextToSearch = nullptr;

    // View (form_main_view.cpp)
    // The refresh tick: brings toolbars, panes, buttons and the editor into line with the items.
    void TimerUITimer();
    void ShowStatus(const QString& message, const QString& detail);
    // The status text alone, for steps that must not let events run.
    void SetStatusText(const QString& message, const QString& detail);
    void ShowModifiedState();
    QString StatusText() const;
    void ApplyViewMode(bool showArticle, bool showTree);
    void ApplyTreeHints(bool show);
    // The automatic paste of the refresh tick.
    void AutomaticPasteTick();
    void MenuViewClick(QAction* sender);
    void ButtonShowTreeAndArticleClick();
    void ButtonShowTreeClick();
    void ButtonShowArticleClick();
    void SplitterMoved();
    void MenuToolbarFileClick();
    void MenuToolbarTreeEditClick();
    void MenuToolbarArticleEditClick();
    void MenuToolbarViewClick();
    void MenuToolbarSearchClick();
    void PopupToolbarTreeEditClick();
    void PopupToolbarArticleEditClick();
    void ToolbarFileClose();
    void ToolbarArticleEditClose();
    void ToolbarTreeEditClose();
    void ToolbarViewClose();
    void ToolbarSearchClose();
    void MenuViewStatusbarClick();
    void MenuArticleTabClick();
    void MenuTreeShowHintsClick(QAction* sender);
    void MenuTreeFontClick();
    void BackgroundColor1Click();
    void MenuArticleFontClick();
    void Backgroundcolor2Click();
    void MenuVornellFontClick();
    // The view buttons of ToolbarView: both tree and article, tree only, article only.
    std::vector<QAction*> ViewButtons;
    // The five buttons of ToolbarTreeEdit.
    std::vector<QAction*> TreeEditButtons;
    // True when the last tick that found the tree or the editor focused found the editor.
    bool ArticleHadFocus = false;

    // Article binding and editing (form_main_article.cpp)
    void VisualTreeChange();
    void StorePendingArticle();
    void VisualTreeEdited(vornell::TTreeNode* node, const QString& title);
    void Article1Enter();
    void Article1Exit();
    // The key rule, before the editor acts on the key; answers whether the key is consumed. The
    // modified state is shown once the editor has acted (TArticleEditor::KeyHandled).
    bool Article1KeyDown(QKeyEvent& event);
    void ArticleMouseUp(
        Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& globalPosition);
    void TabsArticlesMouseMove();
    void FormActivate();
    // The editing entries and buttons follow ReadOnlyMode.
    void UpdateArticleActions();
    void MenuWrapClick();
    void ApplyWordWrap(bool wrap);
    void MenuArticleAllowTabsClick();
    void PopupArticleUndoClick();
    void PopupArticleCutClick();
    void PopupArticleCopyClick();
    void PopupArticlePasteClick();
    void PopupArticleDeleteClick();
    void ArticlePopupSelectAllClick();
    void PopupArticleGotoStartClick();
    void PopupArticleGotoEndClick();
    void Date1Click();
    void Time1Click();
    void Dateandtime1Click();
    void PopupUndoFormatClick();
    void Spacesatstartofline1Click();
    void PopupLeadingSpacesClick();
    void ToUpperCase1Click();
    void ToLowerCase1Click();
    void PopupMenuAutomaticPasteClick();
    void CleanClipboardText();
    void ClearArticleText();
    void TransformLines(vornell::TLineTransform transform);

    // Imports, exports and subtree statistics (form_main_io.cpp)
    void csvfile1Click();
    void MenuFileImportArticleClick();
    void ImportTextIntoArticle();
    void Nodes1Click();
    void ImportTextFilesAsNodes();
    void MenuFileExportArticleAsTextFileClick();
    void MenuFileExportSubtreeAsTextFileClick();
    void AsHTMLfile1Click();
    void MenuExportSubtreeHTMLClick();
    void Statistics1Click();
    // The directories of the last text import into the article and of the last HTML export;
    // LastImportTreeDir and LastExportTextDir serve the other imports and exports.
    QString LastImportTextDir;
    QString LastExportHtmlDir;

    TTreeModel& Model() const { return *TreeModel; }
    TTreeViewState& ViewState() const { return *TreeViewState; }
    TDocumentCodec& Codec() { return DocumentCodec; }

signals:
    // Every text the status bar is given, in order.
    void StatusTextChanged(const QString& text);
    // LoadStartupFile has finished, with or without a file.
    void StartupFinished();
    // The close went ahead and everything was released; the program's run ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    // One toolbar with its "&Toolbars" item (wanted) and its PopupToolbars item (applied).
    struct TToolbarSwitch
    {
        QToolBar* Bar = nullptr;
        QAction* Wanted = nullptr;
        QAction* Applied = nullptr;
        vornell::TCommand CloseHandler;
    };

    void CreateControls();
    void CreateMenusAndToolbars();
    void BuildMenuEntries(const std::vector<vornell::TMenuEntry>& entries, QMenu* menu);
    QAction* BuildMenuItem(const vornell::TMenuEntry& entry, QMenu* menu);
    QToolBar* BuildToolbar(const vornell::TToolbarEntry& layout);
    void Register(const vornell::TMenuEntry& entry, QAction* action);
    void AddToRadioGroup(int group, QAction* action);
    // Runs command under the error guard; nothing when it has no handler yet.
    void RunHandler(const vornell::TCommand& command, QAction* sender);
    // Runs what item runs; sender is the item or, for an Edit menu copy, its source.
    void RunItem(QAction* item, QAction* sender);
    void RunMenuItem(QAction* item, bool checkedNow, QAction* source);
    void CopyMenuEntries(QMenu* target, QMenu* source, int level);
    void ConnectActions();
    void ConnectViewActions();
    void ConnectArticleActions();
    // The shortcuts of the main menu by key, for IsMenuShortcut; made again with the Edit menu.
    void PrepareMenuShortcuts();
    // Lets the main menu's shortcuts win over the keys a widget would take for itself (the
    // editor takes Ctrl+C, Ctrl+A, Ctrl+Z and others). Done for Article and VisualTree.
    void GuardMenuShortcuts(QWidget* widget);
    void MenuShortcutPressed(QWidget* widget, QKeyEvent& key);
    void NoteToolbarHidden(TToolbarSwitch& toolbar);
    void PlaceFloatingToolbar(QToolBar* bar);
    void SetUpViewControls();
    // A font that stays as it is when the window's font changes.
    static QFont OwnFont(QFont font);
    // The background and text colours that the colour commands and the stored settings set.
    static QColor Background(const QWidget* widget);
    static void SetBackground(QWidget* widget, const QColor& color);
    static QColor TextColor(const QWidget* widget);
    static void SetTextColor(QWidget* widget, const QColor& color);

    void SetToolbarFloating(QToolBar* bar, bool floating);
    // Runs a command under the error guard (no exception leaves a slot), counted in CommandDepth.
    bool RunCommand(const std::function<void()>& command);
    template <typename Handler> auto Guarded(Handler handler);
    void Pause(int times);
    // Stores the editor's text into node's article; the document may move to UTF-8 for it.
    void StoreEditorText(vornell::TTreeNode* node);
    void ShowArticleOf(vornell::TTreeNode* node);
    vornell::TTreeNode* Selected() const;
    // Title bytes for text, in the document's encoding.
    std::string EncodeTitle(const QString& title);
    void NoteConversion(bool converted);
    void ForgetDeletedNode(vornell::TTreeNode* deleted);
    void MarkArticleModified();
    // The editor is entered or left when the window's focus moves to or from it, and the Edit
    // menu mirrors the pane that has the window's focus.
    void FollowFocusedPane();
    bool ArticleHasWindowFocus() const;
    bool AllowTabs() const;
    QString CleanPastedTextWarned(const QString& text);
    void InsertIntoArticle(const QString& text);
    void ChangeSelectionCase(bool upper);
    void RememberFormatUndo();
    void OpenStartupFile(const QString& path);
    // Open and Reopen: the file being left goes to the recent files, the file opened comes off.
    void ReplaceDocument(const QString& path);
    void RebuildReopenMenu();
    void ReadWindowSettings();
    // Sizes the window with its frame; the frame is known once the window is shown, when the
    // size is applied again.
    void SetOuterSize(const QSize& outer);

    std::map<std::string, QAction*, std::less<>> Actions;
    std::map<std::string, QMenu*, std::less<>> Menus;
    // The table entry of each menu item built from the tables, for its tag.
    std::unordered_map<const QAction*, const vornell::TMenuEntry*> Entries;
    // What each item and button runs.
    std::unordered_map<const QAction*, vornell::TCommand> Commands;
    std::map<int, QActionGroup*> RadioGroups;
    // Enabled or not, the items of the main menu with that key (QKeyCombination::toCombined).
    std::unordered_map<int, std::vector<QAction*>> MenuShortcuts;
    // The context menu the Edit menu is a copy of.
    QMenu* EditMenuSource = nullptr;
    // The one key filter of Article and VisualTree, see GuardMenuShortcuts.
    QObject* MenuShortcutGuard = nullptr;
    // In the order the refresh tick visits them: File, View, Search, Article Edit, Tree Edit.
    std::vector<TToolbarSwitch> ToolbarSwitches;
    // Floating toolbars that have been given a place on the screen.
    std::vector<QToolBar*> PlacedToolbars;

    IDialogs& Dialogs;
    TQXRegistry& ProgramRegistry;
    const QStringList Parameters;
    TDocumentCodec DocumentCodec;
    // Not a Qt child: it must go before Nodes, which it observes.
    std::unique_ptr<TTreeModel> TreeModel;
    std::unique_ptr<TTreeViewState> TreeViewState;
    QMetaObject::Connection SelectionHandler;
    TFileDialogRequest TreeSaveDialog;
    TFileDialogRequest TreeOpenDialog;
    bool FirstShow = true;
    // The outer size asked for before the window had a frame; none once applied.
    std::optional<QSize> WantedOuterSize;
    // A close request while one is being answered (its events run) is not a second request.
    bool CloseInProgress = false;
    // Commands under way: the events a command lets run may start others inside it.
    int CommandDepth = 0;
    // A close was asked for while a command ran; it is made once the outermost one has ended.
    bool CloseDeferred = false;
    bool ShutDown = false;
    // The close sequence has detached the handlers: no menu item or button runs its handler.
    bool HandlersDetached = false;
    // The editor is the window's focused control (also while another window is active).
    bool ArticleFocused = false;
    // Focus moves while the window's widgets are destroyed must not reach it.
    QMetaObject::Connection ArticleFocusHandler;
};

template <typename Handler> auto TFormMain::Guarded(Handler handler)
{
    return [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); };
}
