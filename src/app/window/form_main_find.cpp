// SPDX-License-Identifier: GPL-3.0-or-later
// Find in notebook: the panel docked below the panes, and what it does to the document through
// the window.
#include "app/window/form_main.h"

#include "app/find/find_host.h"
#include "app/find/find_panel.h"
#include "app/platform/command_scope.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/tree_model.h"
#include "settings/qx_registry.h"
#include "tree/tree.h"

#include <QAction>
#include <QDockWidget>

using vornell::TTreeNode;

namespace {

// Index 0 gives "text0", index 1 gives "text1". Reading and writing in ConnectFindActions both
// build their names here, which keeps them in step.
QString HistoryValue(int i)
{
    return QStringLiteral("text%1").arg(i);
}

} // namespace

// The panel owns this object, while the object holds only a reference to the form, so the form
// must outlive the panel. Being a nested class, it can reach the form's private members.
class TFormMain::TFindHost : public IFindHost
{
public:
    explicit TFindHost(TFormMain& form)
        : Form(form)
    {
    }

    // Null while the form holds no tree. The pointer is fetched anew at each call and ownership
    // stays with the form.
    vornell::TTree* Document() const override { return Form.Tree.get(); }
    QString Decode(std::string_view bytes) const override
    {
        return Form.DocumentCodec.Decode(bytes);
    }
    TTreeNode* SelectedNode() const override { return Form.Selected(); }
    void StorePendingEdits() override
    {
        Form.StorePendingArticle();
        Form.ShowModifiedState();
    }

    void ShowMatch(const vornell::TNodeMatch& match) override
    {
        // The binding shows the node's article; the editor keeps its selection in sight while
        // the focus stays in the panel.
        Form.ViewState().Select(match.Node);
        // A match outside the article has nothing to mark in the editor. If the selection did not
        // move to the match's node, the editor may show another text, where these offsets would
        // mark the wrong place.
        if (match.Field != vornell::TFindField::Article || Form.Selected() != match.Node)
            return;
        const std::string_view text = Form.Tree->GetArticleText(match.Node);
        // Start and end are offsets in the stored text, so each is converted on its own to an
        // editor position and then capped at the text's end. With an editor length of 10, a
        // computed end of 12 becomes 10.
        const qsizetype last = Form.Article->TextLength();
        Form.Article->Select(std::min(Form.DocumentCodec.EditorPosition(text, match.Start), last),
            std::min(Form.DocumentCodec.EditorPosition(text, match.Start + match.Length), last));
    }

    vornell::TReplaceResult Replace(vornell::TFindMatcher& matcher,
        const vornell::TFindScope& scope, const QString& replacement,
        const vornell::TNodeMatch* only) override
    {
        // Leaves before anything is stored or changed, with a default-constructed result.
        if (Form.ReadOnlyMode || !Form.Tree)
            return {};
        // The text shown is the text replaced in.
        Form.StorePendingArticle();
        // Must stay a named variable: the call below gets only a view of its bytes.
        const QByteArray utf8 = replacement.toUtf8();
        vornell::TReplaceResult result;
        {
            // The inner block ends the wait cursor before the window is brought up to date.
            TWaitCursor wait;
            result = vornell::ReplaceMatches(*Form.Tree, matcher, scope,
                std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), only);
        }
        // Without a replacement the editor is left alone and this method does not mark the tree
        // modified.
        if (result.Matches == 0)
            return result;
        Form.TreeModified = true;
        Form.NoteDocumentChanged();
        // The editor is reloaded only if its node's stored text now differs from what it shows, so
        // replacements in other nodes leave it untouched. The comparison depends on the pending
        // article having been stored above; otherwise unsaved typing would count as a difference
        // and be overwritten.
        if (TTreeNode* shown = Form.ArticleNode) {
            const QString stored
                = Form.DocumentCodec.DecodeArticle(Form.Tree->GetArticleText(shown));
            if (stored != Form.Article->Text())
                Form.ShowArticleOf(shown);
        }
        Form.NoteConversion(result.ConvertedToUtf8);
        Form.ShowModifiedState();
        return result;
    }

    void ShowReplaced(const vornell::TReplaceResult& result) override
    {
        Form.ShowStatus(
            QStringLiteral("Replaced %1 matches in %2 nodes").arg(result.Matches).arg(result.Nodes),
            result.ConvertedToUtf8 ? ConversionNote() : QString());
    }

    // Any answer other than Yes counts as a refusal.
    bool ConfirmYesNo(const QString& question) override
    {
        return Form.Dialogs.Confirm(question, TDialogButtons::YesNo, TDialogIcon::Question)
            == TDialogAnswer::Yes;
    }
    void Beep() override { Form.Dialogs.Beep(); }
    bool RunCommand(const std::function<void()>& command) override
    {
        return Form.RunCommand(command);
    }

private:
    TFormMain& Form;
};

// Has to run before ConnectFindActions and MenuFindInNotebookClick, which use the panel and its
// dock without a null check.
void TFormMain::CreateFindPanel()
{
    // The buttons' commands change the document: read-only mode disables them.
    auto* replace = new QAction(QStringLiteral("Replace"), this);
    replace->setObjectName(QStringLiteral("ButtonReplace"));
    auto* replaceAll = new QAction(QStringLiteral("Replace all"), this);
    replaceAll->setObjectName(QStringLiteral("ButtonReplaceAll"));
    DocumentCommands.push_back(replace);
    DocumentCommands.push_back(replaceAll);

    DockFindInNotebook = new QDockWidget(QStringLiteral("Find in notebook"), this);
    // Its place and visibility go with the toolbars' in the stored window state.
    DockFindInNotebook->setObjectName(QStringLiteral("DockFindInNotebook"));
    DockFindInNotebook->setAccessibleName(QStringLiteral("Find in notebook"));
    DockFindInNotebook->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
        | QDockWidget::DockWidgetFloatable);
    // The panel takes over the host, whereas the two actions have the form as their parent. The
    // dock is created first because it is passed to the panel here.
    FindPanel = new TFindPanel(
        std::make_unique<TFindHost>(*this), replace, replaceAll, DockFindInNotebook);
    DockFindInNotebook->setWidget(FindPanel);
    addDockWidget(Qt::BottomDockWidgetArea, DockFindInNotebook);
    DockFindInNotebook->hide();
}

// Needs both the panel and the tree model to exist. The connections are made to the model object
// held at this moment.
void TFormMain::ConnectFindActions()
{
    // Declared outside the guarded block, so entries read before a failure still reach the panel.
    QStringList history;
    IgnoreErrors([&] {
        QString text;
        // Reading stops at the first missing value: with text0, text1 and text3 stored, only the
        // first two are taken.
        for (int i = 0; i < TFindPanel::kHistorySize
             && ReadSettingString(
                 ProgramRegistry, SettingsKey::FindInNotebook, HistoryValue(i), text);
             ++i)
            history << text;
    });
    FindPanel->SetHistory(history);
    // Connected after SetHistory, so filling the panel at the start cannot write the list back.
    connect(FindPanel, &TFindPanel::HistoryChanged, this, [this](const QStringList& texts) {
        IgnoreErrors([&] {
            // Runs over every slot, not just the texts given. With three texts, text0 to text2 are
            // written and the later values are deleted; a leftover text3 would otherwise come back
            // at the next reading.
            for (int i = 0; i < TFindPanel::kHistorySize; ++i) {
                if (i < texts.size())
                    ProgramRegistry.WriteStringAt(
                        SettingsKey::FindInNotebook, HistoryValue(i), texts[i]);
                else
                    ProgramRegistry.DeleteValueAt(SettingsKey::FindInNotebook, HistoryValue(i));
            }
        });
    });

    TTreeModel* model = TreeModel.get();
    connect(model, &TTreeModel::NodeAboutToBeDeleted, FindPanel, &TFindPanel::NodeAboutToBeDeleted);
    // Both lambdas are connected with the panel as context object, so they are no longer called
    // once it is destroyed.
    const auto reshaping = [this] { FindPanel->TreeReshaping(); };
    const auto reshaped = [this] { FindPanel->TreeReshaped(); };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, FindPanel, reshaping);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, FindPanel, reshaping);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, FindPanel, reshaping);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, FindPanel, reshaping);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, FindPanel, reshaping);
    connect(model, &QAbstractItemModel::rowsMoved, FindPanel, reshaped);
    connect(model, &QAbstractItemModel::layoutChanged, FindPanel, reshaped);
    // A reset goes to DocumentReset instead of TreeReshaped, although its announcement shares the
    // reshaping call.
    connect(model, &QAbstractItemModel::modelReset, FindPanel, &TFindPanel::DocumentReset);
    // A title changed: its node's rows are found again, and paths below it read differently.
    connect(model, &QAbstractItemModel::dataChanged, FindPanel,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            // The range includes both ends: rows 2 to 4 give three calls. A row without a node is
            // skipped by FindNodeChanged.
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                FindNodeChanged(TTreeModel::NodeOf(topLeft.siblingAtRow(row)));
            FindPanel->TreeReshaped();
        });
}

void TFormMain::MenuFindInNotebookClick()
{
    DockFindInNotebook->show();
    // Showing alone does not bring the dock forward when it is tabbed behind another one.
    DockFindInNotebook->raise();
    // A floating panel is a window of its own.
    if (DockFindInNotebook->isFloating())
        DockFindInNotebook->activateWindow();
    // Comes last, once the panel is visible and a floating window has been asked to activate.
    FindPanel->FocusFindText();
}

void TFormMain::FindDocumentChanged()
{
    // The check allows calls before CreateFindPanel has run.
    if (FindPanel)
        FindPanel->DocumentChanged();
}

void TFormMain::FindNodeChanged(TTreeNode* node)
{
    // Callers may pass a null node, as the dataChanged handler can for a row without one.
    if (FindPanel && node)
        FindPanel->NodeChanged(node);
}
