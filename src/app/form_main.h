#pragma once

#include "app/article_editor.h"
#include "app/dialogs.h"
#include "app/document_codec.h"
#include "app/error_guard.h"
#include "tree/tree_nodes.h"
#include "util/bytes.h"
#include "util/text_transforms.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTimer;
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
}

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
    void TimerUITimer();
    // The application title (the taskbar's text), as opposed to the window caption.
    static QString ApplicationTitle();
    static void SetApplicationTitle(const QString& title);

    // Settings (form_main.cpp)
    void LoadSettings();
    void SaveSettings();

    // File commands (form_main_file.cpp)
    bool QuerySaveChanges(const QString& question);
    void MenuSaveClick();
    bool SaveFileAs();
    void SetReadOnlyMode(bool readOnly);
    static bool IsFileReadOnly(const QString& path);

    // Status bar (form_main_view.cpp)
    void ShowStatus(const QString& message, const QString& detail);
    void ShowModifiedState();
    QString StatusText() const;

    // Article binding and editing (form_main_article.cpp)
    vornell::TTreeNode* UndoFormatNode = nullptr;
    bool ArticleHadFocus = false;
    void VisualTreeChange();
    void StorePendingArticle();
    void VisualTreeEdited(vornell::TTreeNode* node, const QString& title);
    void Article1Enter();
    void Article1Exit();
    // Answers whether the key is consumed.
    bool Article1KeyDown(QKeyEvent& event);
    void ArticleMouseUp(
        Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& globalPosition);
    void TabsArticlesMouseMove();
    void FormActivate();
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
    void AutomaticPasteTick();
    void CleanClipboardText();
    void ClearArticleText();
    void TransformLines(vornell::TLineTransform transform);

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

private:
    void CreateControls();
    void ConnectActions();
    void ConnectArticleActions();
    // Runs a handler under the error guard: no exception leaves a slot.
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
    void FollowArticleFocus();
    void ShowArticlePopup(const QPoint& globalPosition);
    bool AllowTabs() const;
    QString CleanPastedTextWarned(const QString& text);
    void InsertIntoArticle(const QString& text);
    void ChangeSelectionCase(bool upper);
    void RememberFormatUndo();
    QAction* MenuItem(const char* name) const;
    void OpenStartupFile(const QString& path);
    void ReadWindowSettings();

    IDialogs& Dialogs;
    TQXRegistry& ProgramRegistry;
    const QStringList Parameters;
    TDocumentCodec DocumentCodec;
    // Not a Qt child: it must go before Nodes, which it observes.
    std::unique_ptr<TTreeModel> TreeModel;
    std::unique_ptr<TTreeViewState> TreeViewState;
    QMetaObject::Connection SelectionHandler;
    TFileDialogRequest TreeSaveDialog;
    bool FirstShow = true;
    // A close request while one is being answered (its events run) is not a second request.
    bool CloseInProgress = false;
    bool ShutDown = false;
    // The editor is the window's focused control (also while another window is active).
    bool ArticleFocused = false;
};

template <typename Handler> auto TFormMain::Guarded(Handler handler)
{
    return [this, handler] { RunGuarded(Dialogs, [this, handler] { (this->*handler)(); }); };
}
