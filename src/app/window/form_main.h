// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/editor/article_editor.h"
#include "app/platform/dialogs.h"
#include "app/text/document_codec.h"
#include "app/window/error_guard.h"
#include "app/window/menu_layout.h"
#include "tree/file_io.h"
#include "tree/tree_nodes.h"
#include "tree/tree_search.h"
#include "util/bytes.h"
#include "util/text_transforms.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMetaObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <cstddef>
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
class QDockWidget;
class QDragMoveEvent;
class QDropEvent;
class QFileSystemWatcher;
class QKeyEvent;
class QMouseEvent;
class QLabel;
class QMenu;
class QPrinter;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTimer;
class QToolBar;
class TFindPanel;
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
enum class TInsertPlace;
class ICommandStarter;
class TRecoveryWriter;
class TTree;
struct TRecoveryCopy;
struct TRecoverySnapshot;
} // namespace vornell

// Whether a deletion of the selected node asks the user first; asking, it spares top-level nodes.
enum class TDeleteConfirm { Ask, Unasked };
// Which way a step through the tree's undo history goes.
enum class THistoryStep { Undo, Redo };

// The main window: the tree pane, the article pane and everything the window owns.
class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    // parameters: the command line without the program name; the start-up file is taken from it.
    TFormMain(IDialogs& dialogs, TQXRegistry& programRegistry, QStringList parameters,
        QWidget* parent = nullptr);
    ~TFormMain() override;

    // The application title (the taskbar's text), as opposed to the window caption.
    static QString ApplicationTitle();
    static void SetApplicationTitle(const QString& title);

    // Commands: the handlers the menu tables bind (menu_layout.cpp takes their addresses).

    // Start-up and shut-down (form_main.cpp)
    void MenuExitClick();

    // Tray icon, window state, system information, About and input mode (form_main_shell.cpp)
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

    // File commands (form_main_file.cpp)
    void MenuCloseClick();
    void MenuOpenClick();
    void MenuSaveClick();
    void MenuSaveAsClick();
    void MenuBackupToClick();
    void MenuFileImportTreeClick();
    void MenuFileExportSubtreeAsVornellFileClick();
    void MenuSaveOnExitClick();

    // The file on disk: earlier versions (form_main_disk.cpp)
    void MenuEarlierVersionsClick();
    void MenuKeepVersionsClick();

    // Menus and toolbars, built from the menu tables (form_main_menus.cpp)
    void OnMenuEnter();

    // View (form_main_view.cpp)
    void MenuViewClick(QAction* sender);
    void ButtonShowTreeAndArticleClick();
    void ButtonShowTreeClick();
    void ButtonShowArticleClick();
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

    // Article binding and editing (form_main_article.cpp)
    void MenuWrapClick();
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

    // Imports, exports and subtree statistics (form_main_io.cpp)
    void csvfile1Click();
    void MenuFileImportArticleClick();
    void Nodes1Click();
    void MenuFileExportArticleAsTextFileClick();
    void MenuFileExportSubtreeAsTextFileClick();
    void AsHTMLfile1Click();
    void MenuExportSubtreeHTMLClick();
    void Statistics1Click();

    // Search (form_main_search.cpp)
    void ButtonSearchClick();
    void PopupFindAgainClick();
    void StartSearch1Click();
    void EnterSearchWindow1Click();
    void ButtonCaseSensitiveClick();
    void MenuCaseSensitiveClick();
    void PopupSearchAllNodesClick();
    void PopupSearchAllArticlesClick();
    void SearchSubtreeNodesClick();
    void SearchSubtreeArticlesClick();
    void MenuSearchSubtreeArticlesAndNodesClick();
    void MenuSearchAllArticlesandNodesClick();
    void PopupSearchAllArticlesAndNodesClick();
    void PopupSearchArticleClick();
    void SubtreeNodesandArticles1Click();
    void PopupMenuSearchSubtreeClick();
    void PopupMenuSearchSubtreeNodeTitlesClick();
    void Searcharticle1Click();

    // Find in notebook (form_main_find.cpp)
    void MenuFindInNotebookClick();

    // Tree editing (form_main_tree.cpp)
    void PopupTreeUndoClick();
    void PopupTreeRedoClick();
    void PopupTreeAddNodeClick();
    void InsertsiblingnodeBeforeClick();
    void InsertsiblingnodeafterClick();
    void PopupDeleteNodeClick();
    void PopupTreeEditClick();
    void PopupTreeCopyClick();
    void Fromclipboard1Click();
    void MenuTreeInsertDateClick();
    void MenuTreeInsertTimeClick();
    void MenuTreeInsertDateandTimeClick();
    void ButtonInsertBeforeClick();
    void ButtonInsertAfterClick();
    void ButtonAddChildClick();
    void ButtonDeleteNodeClick();
    void PopupMenuTreeMoveUpClick();
    void PopupMenuTreeMoveDownClick();
    void PopupMenuTreeMoveLeftClick();
    void PopupMenuTreeMoveRightClick();
    void Movesiblingsright1Click();
    void Moveallchildrenonelevelup1Click();
    void Draganddrop1Click();
    void MenuSortSubtreeAlphabeticallyClick();
    void ButtonSortSubtreeClick();
    void MenuSortTotalTreeClick();
    void Collapseonelevel1Click();
    void MenuCollapseTotalSubtreeClick();
    void Collapseonelevel2Click();
    void Collapsetotaltree1Click();
    void Expandonelevel1Click();
    void MenuExpandTotalSubtreeClick();
    void Expandonelevel2Click();

    // Hyperlinks (form_main_links.cpp)
    void HyperlinkClick();
    void CopynodeFullpath1Click();
    void InsertHyperlinktoFileClick();

    // Printing (form_main_print.cpp)
    void MenuFilePrintArticleClick();
    void ButtonPrintClick();
    // The four subtree print items share it: sender, the clicked item, says what is printed.
    void MenuFilePrintSubtreeNodesClick(QAction* sender);
    void MenuFilePrinterFontClick();
    void MenuFilePrinterClick();
    void Pr1Click();

signals:
    // Every text the status bar is given, in order.
    void StatusTextChanged(const QString& text);
    // LoadStartupFile has finished, with or without a file.
    void StartupFinished();
    // The window has looked at its file on disk for changes by other programs.
    void DiskFileChecked();
    // The close went ahead and everything was released; the program's run ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    // The test seam: tests reach the document, its state and the steps they drive one at a time
    // through this subclass (tests/gui/support/form_main_under_test.h), which makes them public
    // there. Controls, menus and items they find by their object names.
    friend class TFormMainUnderTest;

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
    // The printer that printing goes to and the printer set-up sets up; it outlives LinePrinter.
    std::unique_ptr<QPrinter> SystemPrinter;
    std::unique_ptr<TLinePrinter> LinePrinter;

    // Start-up and shut-down (form_main.cpp)
    void FormCreate();
    void FormShow();
    void OnAppMinimize();
    void TimerStartupTimer();
    void LoadStartupFile(const QStringList& parameters);
    void OpenTreeFile(const QString& path);
    // The steps of opening after the tree is read: the first node selected and its article shown.
    void ShowOpenedDocument();
    bool FormCloseQuery();
    void FormClose();
    // The window's outer size at a first run, its frame included, as "form_width" and
    // "form_height" store it.
    static constexpr QSize DesignSize { 563, 423 };
    // Gives the window that outer size, also once the window manager has framed it.
    void SetOuterSize(const QSize& size);

    // Tray icon, window state, system information, About and input mode (form_main_shell.cpp)
    void TrayNotify(QSystemTrayIcon::ActivationReason reason);
    void RestoreFromTray();
    // The tray host went away (a panel closed or crashed) and took the icon with it: a window
    // hidden in the tray comes back, with its task bar button, rather than stay out of reach.
    void NoticeTrayGone();
    void RestoreWindow();
    void MaximizeWindow();
    // Keeps the window off the task bar while the tray icon is shown, for the mapping under way
    // or the window as it is mapped.
    void KeepOffTaskbarInTray();
    // Gives the article editor the mode of the first checked "IME Mode" item.
    void ApplyImeMode();

    // Settings (form_main_settings.cpp)
    void LoadSettings();
    void SaveSettings();

    // File commands (form_main_file.cpp)
    bool QuerySaveChanges(const QString& question);
    void MenuReopenClick(QAction* entry);
    // triedName, when given, receives the name chosen in the dialog, also when the save fails.
    bool SaveFileAs(QString* triedName = nullptr);
    // Save: false when nothing was written (a Save as cancelled, a changed file kept).
    bool SaveDocument();
    // The document is the file written: unmodified, the undo history's saved state, no recovery
    // copy needed.
    void NoteSaved(const vornell::TFileIdentity& written);
    void SetReadOnlyMode(bool readOnly);
    // Whether item may be enabled: read-only mode keeps the document commands disabled.
    bool ReadOnlyAllows(const QAction* item) const;
    // Read-only: none of the file's write permission bits is set (also for root), or this user
    // may not write it. A file that does not exist is an error.
    static bool IsFileReadOnly(const QString& path);
    // The end of the desktop session: the close's question (asked when mayAsk) and the
    // settings, without closing; false cancels the logout.
    bool QueryEndSession(bool mayAsk);

    // The file on disk: changes by other programs (form_main_disk.cpp)
    //
    // The notebook's file and its folder are watched, and the file is looked at again when the
    // window is activated and before every save. A change of its bytes by another program is
    // asked about once, never inside another command or dialog; the program's own writes are
    // known by the identity they leave.
    enum class TDiskChange { None, Changed, Removed };
    // CurrentFileName as it was read or written last; unknown while the document has no file on
    // disk to compare with.
    vornell::TFileIdentity DiskIdentity;
    // The change the user was told about last, with the file's state then: told once, not again.
    TDiskChange DiskChangeTold = TDiskChange::None;
    vornell::TFileIdentity DiskStateTold;
    QFileSystemWatcher* DiskWatch = nullptr;
    // Gathers the watch's signals into one look.
    QTimer* TimerDiskCheck = nullptr;
    int DiskCheckDelayMs = 200;
    // A look fell inside a command or a dialog: it is made once that has ended.
    bool DiskCheckDeferred = false;
    void SetUpDiskWatch();
    // The document now belongs to the file in this state; unknown: to none.
    void TakeDiskIdentity(const vornell::TFileIdentity& identity);
    void WatchDiskFile();
    void ScheduleDiskCheck();
    void TimerDiskCheckTimer();
    void CheckFileOnDisk();
    // CurrentFileName as it is now: none when nothing is there. False when it cannot be looked
    // at just now.
    bool LookAtDiskFile(std::optional<vornell::TFileIdentity>& disk) const;
    // Before a save over CurrentFileName: false when another program changed it and the user
    // keeps their change.
    bool ConfirmSaveOverDisk();
    // Reads the file again, keeping the selected node by its path where it still exists.
    void ReloadFromDisk();
    // The file at path is the document's own file on disk.
    bool IsDiskFile(const QString& path) const;
    // Backup to and the subtree's export: node's subtree to path.
    void SaveOwnCopy(const QString& path, vornell::TTreeNode* node);

    // Earlier versions (form_main_disk.cpp)
    //
    // Save and Save as keep the bytes they replace as a version while "Keep earlier &versions" is
    // checked; File > "Earlier &versions..." opens one read-only or restores it.
    //
    // The document to path, keeping a version of what it replaces; versionError says why none
    // was kept where one should have been.
    vornell::TFileIdentity SaveNotebook(const QString& path, QString& versionError);
    // After the save's status: why no version was kept, when one was not.
    void NoteUnkeptVersion(const QString& versionError);
    // Replaces the document by the version, its root named after the notebook. A version that
    // cannot be read throws before anything is replaced.
    void LoadVersion(const std::string& path);
    void OpenVersion(const std::string& path, const QString& time);
    void RestoreVersion(const std::string& path);

    // Crash recovery (form_main_recovery.cpp)
    //
    // While the document holds unsaved changes, a copy of it goes to the recovery folder at most
    // every RecoveryIntervalMs after a change; it is removed once the changes are saved or
    // discarded, and offered back when the program did not close normally.
    int RecoveryIntervalMs = 30000; // tests shorten it
    QTimer* TimerRecovery = nullptr;
    // The copy is serialized on this thread in parts of about this many bytes, each between the
    // user's events, and written on the writer's thread.
    std::size_t RecoveryPartBytes = 4 << 20;
    void SetUpRecovery();
    // The editor's text or the tree changed.
    void NoteDocumentChanged();
    void NoteTreeChanged();
    // Starts a copy, or goes on with one.
    void TimerRecoveryTimer();
    // A whole copy at once: the document with the editor's pending article, handed to the
    // writer's thread; nothing in read-only mode or without changes.
    void WriteRecoveryCopy();
    void StartRecoveryCopy();
    // Serializes the next part; false once the copy was handed to the writer.
    bool ContinueRecoveryCopy(std::size_t budget);
    // The changes were saved or discarded: the copy goes.
    void DiscardRecoveryCopy();
    // On close: the copy goes and the writer's thread ends.
    void FinishRecovery();
    // In place of reading the file: offers a copy that a Vornell left behind for path and loads
    // it when the user wants it. True when the copy was loaded.
    // identity: the file's, where it was read.
    bool LoadTreeOrRecoveryCopy(const QString& path, vornell::TFileIdentity& identity);
    // At a start-up without a file: offers the copy of an unsaved new notebook.
    void OfferUnnamedRecovery();
    bool OfferRecoveryCopy(const std::string& absolutePath, vornell::TRecoveryCopy& copy);
    bool LoadRecoveryCopy(const std::string& absolutePath, const vornell::TRecoveryCopy& copy);
    // Renames a copy that cannot be read aside and says where it is kept.
    void SetRecoveryCopyAside(
        const std::string& absolutePath, const std::string& stem, const QString& why);
    std::unique_ptr<vornell::TRecoveryWriter> RecoveryWriter;
    std::unique_ptr<vornell::TRecoverySnapshot> RecoverySnapshot;
    // The document changed while a copy was under way.
    bool RecoveryChangedSince = false;
    // The copy this window wrote or recovered from and may replace or remove; empty when none.
    std::string RecoveryStem;

    // Menus and toolbars, built from the menu tables (form_main_menus.cpp)
    //
    // Every item is one QAction of this window, named after its table entry, and runs the
    // handler its entry gives. A toolbar button that shows a menu item is that item's QAction.
    // Menu items and such buttons do not flip their own check marks: the handler finds the mark
    // as it was and sets it; a toggle button with a handler of its own has changed its state
    // already when the handler runs.
    //
    // The item or button of that name (also a submenu's item); it must exist.
    QAction& Item(std::string_view name) const;
    // The same, or an Edit menu copy by "edit_" + its source's name; nullptr when there is none.
    QAction* Action(std::string_view name) const;
    QMenu* Menu(std::string_view name) const;
    // The "&Reopen" submenu of File and the "IME Mode" submenu of Options.
    QMenu* ReopenMenu() const;
    QMenu* ImeModeMenu() const;
    // Makes target (MenuEdit) a copy of source (PopupTree or PopupArticle): three levels, no
    // entry tagged as menu only, each copy named "edit_" + its source's name and holding a
    // snapshot of its caption, handler, enabled state, shortcut and check mark.
    void BuildEditMenu(QMenu* target, QMenu* source);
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
    // The wait cursor and a status text for a long command (busy_scope.h).
    class TBusyScope;
    // The status text alone, for steps that must not let events run.
    void SetStatusText(const QString& message, const QString& detail);
    void ShowModifiedState();
    QString StatusText() const;
    void ApplyViewMode(bool showArticle, bool showTree);
    void ApplyTreeHints(bool show);
    // The automatic paste of the refresh tick.
    void AutomaticPasteTick();
    void SplitterMoved();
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
    void ApplyWordWrap(bool wrap);
    void CleanClipboardText();
    void ClearArticleText();
    void TransformLines(vornell::TLineTransform transform);

    // Tree editing (form_main_tree.cpp)
    // Takes the last step of the tree's history back (undo) or makes the next one again.
    void StepTreeHistory(THistoryStep direction);
    // The undo items' captions and states, after every change of the history or of read-only mode.
    void UpdateUndoActions();
    // The deletion shared by the menu, the toolbar and the keys.
    void DeleteSelectedNode(TDeleteConfirm confirm);
    // Insert before or after: a sibling of a node that has a parent, titled "New subject".
    void InsertSiblingNode(vornell::TInsertPlace place);
    // An in-place edit of a title begins and ends: the single-step moves lose and regain their
    // shortcuts meanwhile.
    void VisualTreeEditing();
    void VisualTreeEditEnded();
    void VisualTreeMouseDown(const QMouseEvent& event);
    // Answers whether the dragged node may be dropped at the event's point.
    bool VisualTreeDragOver(const QDragMoveEvent& event);
    void VisualTreeDragDrop(const QDropEvent& event);
    void VisualTreeMouseUp();
    // The tree's key rule; answers whether the key is consumed.
    bool VisualTreeKeyDown(QKeyEvent& event);
    void VisualTreeKeyUp(const QKeyEvent& event);
    // The last mouse press on the tree, in the viewport's coordinates.
    Qt::MouseButton TreeMouseButton = Qt::NoButton;
    Qt::MouseButtons TreeMouseButtons;
    Qt::KeyboardModifiers TreeMouseModifiers;
    QPoint TreeMousePosition;

    // Hyperlinks (form_main_links.cpp)
    // The folder of the file chosen last for a hyperlink; empty the first time.
    QString LastHyperlinkDir;
    // What file links start their programs through; none for the desktop's own. Tests record.
    vornell::ICommandStarter* CommandStarter = nullptr;

    // Imports, exports and subtree statistics (form_main_io.cpp)
    void ImportTextIntoArticle();
    void ImportTextFilesAsNodes();
    // The directories of the last text import into the article and of the last HTML export;
    // LastImportTreeDir and LastExportTextDir serve the other imports and exports.
    QString LastImportTextDir;
    QString LastExportHtmlDir;

    // Printing (form_main_print.cpp)
    // The system's default printer until the printer set-up chooses another; made on first use.
    QPrinter& CurrentPrinter();
    void EnsurePrinter();
    void PrintArticle();
    // The printing font into the settings, when the printing component exists.
    void SavePrinterFont();

    TTreeModel& Model() const { return *TreeModel; }
    TTreeViewState& ViewState() const { return *TreeViewState; }
    TDocumentCodec& Codec() { return DocumentCodec; }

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
    // Runs command under the error guard; nothing for an entry without a handler, nor once the
    // close has detached the handlers.
    void RunHandler(const vornell::TCommand& command, QAction* sender);
    // Runs what item runs; sender is the item or, for an Edit menu copy, its source.
    void RunItem(QAction* item, QAction* sender);
    void RunMenuItem(QAction* item, bool checkedNow, QAction* source);
    void CopyMenuEntries(QMenu* target, QMenu* source, int level);
    void ConnectActions();
    void ConnectViewActions();
    void ConnectArticleActions();
    void ConnectSearchActions();
    class TLinkHost;
    // The shortcuts of the main menu by key, for IsMenuShortcut; made again with the Edit menu.
    void PrepareMenuShortcuts();
    // Lets the main menu's shortcuts win over the keys a widget would take for itself (the
    // editor takes Ctrl+C, Ctrl+A, Ctrl+Z and others). Done for Article and VisualTree.
    void GuardMenuShortcuts(QWidget* widget);
    void MenuShortcutPressed(QWidget* widget, QKeyEvent& key);
    void ConnectTreeActions();
    // The single-step moves of the tree; each answers false when it could not move.
    void MoveSelectedNode(bool (vornell::TTree::*move)(vornell::TTreeNode*));
    // The selected node for the bulk moves, after their refusals; none when refused.
    vornell::TTreeNode* BulkMoveNode();
    void SetSelectedTitle(const QString& title);
    // All levels: the whole tree; one level: the selected node's children.
    void SortSelected(vornell::TSortDepth depth);
    void NoteToolbarHidden(TToolbarSwitch& toolbar);
    void PlaceFloatingToolbar(QToolBar* bar);
    void ShowWantedDockedToolbars();
    void SetUpViewControls();
    // A font that stays as it is when the window's font changes.
    static QFont OwnFont(QFont font);
    // A pane's colours as the colour commands or the stored settings gave them; none: the
    // colour scheme's, which the pane then follows and the settings store as the default.
    struct TPaneColors
    {
        std::optional<QColor> Background;
        std::optional<QColor> Text;
    };
    TPaneColors TreeColors;
    TPaneColors ArticleColors;
    // The program font's text colour as stored; it is kept, not shown.
    std::optional<QColor> FormTextColor;
    // The pane's background as the user sees it, where the colour dialog starts.
    static QColor Background(const QWidget* pane);
    // A chosen background without a chosen text colour gets the scheme's text colour, or black
    // or white where that would not be readable on it.
    static void ApplyPaneColors(QWidget* pane, const TPaneColors& colors);
    void ApplyPaneColors();

    void SetToolbarFloating(QToolBar* bar, bool floating);
    void DockAtHome(QToolBar* bar);
    // Floating toolbars take the window's font: they are laid out again for it.
    void FitFloatingToolbars();
    // Runs a command under the error guard (no exception leaves a slot), counted in CommandDepth.
    bool RunCommand(const std::function<void()>& command);
    template <typename Handler> auto Guarded(Handler handler);
    void Pause(int times);
    // Stores the editor's text into node's article; the document may move to UTF-8 for it.
    void StoreEditorText(vornell::TTreeNode* node);
    void ShowArticleOf(vornell::TTreeNode* node);
    // The bound node's title and article changed under the editor (an undo): the tab and the
    // editor show them as they are now. Nothing while edits are pending.
    void ShowBoundNodeAgain();
    vornell::TTreeNode* Selected() const;
    // The selected node for a command that needs one; with none, a beep and the refusal shown,
    // and none answered.
    vornell::TTreeNode* RequireSelected(const QString& refusal);
    vornell::TTreeNode* RequireSelectedNode();
    vornell::TTreeNode* RequireSelectedSubtree();
    // Title bytes for text, in the document's encoding.
    std::string EncodeTitle(const QString& title);
    void NoteConversion(bool converted);
    // The document moved to UTF-8 since the user's last key or click: ShowModifiedState says so
    // instead of the modified state, so that the note is not lost to the state shown right after.
    bool ConversionNoted = false;
    static QString ConversionNote() { return QStringLiteral("The document now uses UTF-8"); }
    void ForgetDeletedNode(vornell::TTreeNode* deleted);
    void MarkArticleModified();
    // The editor is entered or left when the window's focus moves to or from it, and the Edit
    // menu mirrors the pane that has the window's focus.
    void FollowFocusedPane();
    bool ArticleHasWindowFocus() const;
    bool AllowTabs() const;
    QString CleanPastedTextWarned(const QString& text);
    void InsertIntoArticle(const QString& text);
    bool ArticleWritable() const;
    // convert: UpperAsciiText or LowerAsciiText.
    void ChangeSelectionCase(QString (*convert)(const QString&));
    void RememberFormatUndo();
    void OpenStartupFile(const QString& path);
    // Open and Reopen: the file being left goes to the recent files, the file opened comes off.
    void ReplaceDocument(const QString& path);
    void RebuildReopenMenu();
    void ReadWindowSettings();
    void ApplyOuterSize();

    std::map<std::string, QAction*, std::less<>> Actions;
    std::map<std::string, QMenu*, std::less<>> Menus;
    // The table entry of each menu item built from the tables, for its tag.
    std::unordered_map<const QAction*, const vornell::TMenuEntry*> Entries;
    // What each item and button runs.
    std::unordered_map<const QAction*, vornell::TCommand> Commands;
    // The items and buttons whose entries change the document: read-only mode disables them.
    std::vector<QAction*> DocumentCommands;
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
    // The outer size still to be reached once the frame is known, and the size set for it.
    QSize WantedOuterSize;
    QSize OuterSizeClient;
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

    // Search (form_main_search.cpp)
    vornell::TTreeSearchRecord SearchState;
    QAction* StartSearch1 = nullptr;
    QAction* MenuSearchAgain = nullptr;
    QAction* ToolbarButton971 = nullptr;
    QAction* MenuCaseSensitive = nullptr;
    // Key handlers of ComboTextToSearch; each answers whether it consumed the key.
    bool ComboTextToSearchKeyPress(const QKeyEvent& key);
    bool ComboTextToSearchKeyDown(const QKeyEvent& key);
    void SyncSearchMode();
    void AddSearchHistory();
    void ShowError(const QString& text);
    void ShowSearchResult(vornell::TTreeSearchRecord search);
    void SetSearchText(const QString& text);
    void SelectSearchMode(int mode);
    void ShowSearchToolbar();
    void FocusSearchCombo();
    void GoToSearchCombo();
    void SearchShortcut(int mode);
    void SelectFoundText(const vornell::TTreeSearchRecord& search);
    // The search text as typed, for the messages: SearchState holds it in the document's
    // encoding, and empty (so that it matches nothing) when the encoding cannot hold it.
    QString SearchTextTyped;

    // Find in notebook (form_main_find.cpp): a panel docked below the panes.
    QDockWidget* DockFindInNotebook = nullptr;
    TFindPanel* FindPanel = nullptr;
    class TFindHost;
    void CreateFindPanel();
    void ConnectFindActions();
    // The document changed; node's title or article changed.
    void FindDocumentChanged();
    void FindNodeChanged(vornell::TTreeNode* node);

    // The node selected at the last key press the tree's key rule handled.
    vornell::TTreeNode* KeyDownNode = nullptr;
    // The arrow key of the last press that moved a node with Shift held, until its release: a
    // release comes without Shift when Shift was let go first.
    int KeyDownMoveKey = 0;
    // The shortcuts the single-step moves had when the window was made.
    std::vector<std::pair<QAction*, QKeySequence>> MoveShortcuts;
};

template <typename Handler> auto TFormMain::Guarded(Handler handler)
{
    return [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); };
}
