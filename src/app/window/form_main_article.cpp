// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form_main.h"

#include "app/editor/article_keys.h"
#include "app/editor/article_text.h"
#include "app/editor/date_time_text.h"
#include "app/platform/command_scope.h"
#include "app/text/plain_text.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/tree_model.h"
#include "app/treeview/visual_tree.h"
#include "tree/tree.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTabBar>
#include <QTimer>

using vornell::TTreeNode;

namespace {

// Hands one kind of event of a widget to a handler before the widget sees it.
class TEventHook : public QObject
{
public:
    TEventHook(QObject* watched, QEvent::Type type, std::function<void(QEvent&)> handler)
        : QObject(watched)
        , Type(type)
        , Handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == Type)
            Handler(*event);
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type Type;
    std::function<void(QEvent&)> Handler;
};

// Hands the user's key presses and mouse clicks to a handler before anything acts on them; it
// goes with its parent. A key is seen as the shortcut check that comes before it, or as it reaches
// its window; a click as it reaches its window, not as it is passed on from one widget to the next
// once a widget has acted on it.
class TUserInputHook : public QObject
{
public:
    TUserInputHook(QObject* parent, std::function<void()> handler)
        : QObject(parent)
        , Handler(std::move(handler))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            Handler();
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched->isWindowType())
                Handler();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> Handler;
};

bool ClipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

} // namespace

void TFormMain::ConnectArticleActions()
{
    SelectionHandler = connect(TreeViewState.get(), &TTreeViewState::SelectionChanged, this,
        Guarded(&TFormMain::VisualTreeChange));
    connect(TreeModel.get(), &TTreeModel::TitleEdited, this,
        [this](TTreeNode* node, const QString& title) {
            RunCommand([&] { VisualTreeEdited(node, title); });
        });
    // ArticleNode and UndoFormatNode must never outlive their nodes.
    connect(
        TreeModel.get(), &TTreeModel::NodeAboutToBeDeleted, this, &TFormMain::ForgetDeletedNode);

    Article->KeyDownHandler = [this](QKeyEvent& event) {
        bool consumed = false;
        RunCommand([&] { consumed = Article1KeyDown(event); });
        return consumed;
    };
    connect(Article, &TArticleEditor::KeyHandled, this, Guarded(&TFormMain::ShowModifiedState));
    Article->PasteFilter = [this](const QString& text) {
        QString cleaned = text;
        RunCommand([&] { cleaned = CleanPastedTextWarned(text); });
        return cleaned;
    };
    connect(Article, &TArticleEditor::MouseUp, this,
        [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position) {
            RunCommand([&] { ArticleMouseUp(button, modifiers, position); });
        });
    connect(Article, &TArticleEditor::MenuKeyPressed, this, [this] {
        RunCommand([this] { PopupArticle->popup(Article->mapToGlobal(QPoint(50, 100))); });
    });
    // A drop, a middle-click paste or an input method changes the text without a key going down
    // that the key rule would see; without this the edits would never be stored.
    connect(Article, &TArticleEditor::TextArrived, this, [this] {
        RunCommand([this] {
            MarkArticleModified();
            ShowModifiedState();
        });
    });
    connect(Article, &TArticleEditor::TextRefused, this, [this] { Dialogs.Beep(); });
    ArticleFocusHandler
        = connect(qApp, &QApplication::focusChanged, this, Guarded(&TFormMain::FollowFocusedPane));
    // The note of a move to UTF-8 stays until the user does something else.
    new TUserInputHook(this, [this] { ConversionNoted = false; });
    TabsArticles->setMouseTracking(true);
    new TEventHook(TabsArticles, QEvent::MouseMove,
        [this](QEvent&) { RunCommand([this] { TabsArticlesMouseMove(); }); });
    // Plain Tab leaves the editor for the tree when the editor does not take it.
    QWidget::setTabOrder(Article, VisualTree);
}

TTreeNode* TFormMain::Selected() const
{
    return TreeViewState->Selected();
}

TTreeNode* TFormMain::RequireSelected(const QString& refusal)
{
    TTreeNode* selected = Selected();
    if (!selected) {
        Dialogs.Beep();
        Dialogs.ShowMessage(refusal);
    }
    return selected;
}

TTreeNode* TFormMain::RequireSelectedNode()
{
    return RequireSelected(QStringLiteral("No node is selected"));
}

TTreeNode* TFormMain::RequireSelectedSubtree()
{
    return RequireSelected(QStringLiteral("No subtree is selected"));
}

void TFormMain::MarkArticleModified()
{
    ArticleModified = true;
    TreeModified = true;
    NoteDocumentChanged();
}

void TFormMain::VisualTreeChange()
{
    if (!Tree)
        return;
    TTreeNode* node = Selected();
    if (!node) {
        Article->clear();
        TabsArticles->setTabText(0, QString());
        ArticleNode = nullptr;
        ShowModifiedState();
        return;
    }
    TabsArticles->setTabText(0, CaptionText(DocumentCodec.Decode(node->Text())));
    // The edits belong to the node that was shown, not to the one selected now.
    StorePendingArticle();
    // A binding run from inside the store has shown its node already.
    if (Selected() != node)
        return;
    {
        TWaitCursor wait;
        ShowArticleOf(node);
        ArticleNode = node;
    }
    ShowModifiedState();
}

// Stores into ArticleNode, the node the edits were made in. It is the selected node except while
// a binding is under way, when the selection has already moved to the node about to be shown.
void TFormMain::StorePendingArticle()
{
    if (!ArticleModified)
        return;
    StoreEditorText(ArticleNode);
    ArticleModified = false;
    TreeModified = true;
}

void TFormMain::ShowBoundNodeAgain()
{
    TTreeNode* node = Selected();
    if (!node || node != ArticleNode || ArticleModified)
        return;
    TabsArticles->setTabText(0, CaptionText(DocumentCodec.Decode(node->Text())));
    // Shown again only when changed: showing resets the editor's own undo.
    if (Article->Text() != DocumentCodec.DecodeArticle(Tree->GetArticleText(node)))
        ShowArticleOf(node);
}

void TFormMain::StoreEditorText(TTreeNode* node)
{
    if (!node || !Tree)
        return;
    const QString text = Article->Text();
    // Keys mark the article whether or not they change it; an article that was not changed keeps
    // its bytes exactly as the file had them.
    if (text == DocumentCodec.DecodeArticle(Tree->GetArticleText(node)))
        return;
    TDocumentCodec::TEncodedLines encoded = DocumentCodec.EncodeLines(text);
    Tree->StoreArticle(node, encoded.Lines);
    NoteConversion(encoded.ConvertedToUtf8);
    FindNodeChanged(node);
}

void TFormMain::ShowArticleOf(TTreeNode* node)
{
    Article->ShowText(DocumentCodec.DecodeArticle(Tree->GetArticleText(node)));
}

void TFormMain::VisualTreeEdited(TTreeNode* node, const QString& title)
{
    if (!node || DocumentCodec.Decode(node->Text()) == title)
        return;
    Tree->RenameNode(node, EncodeTitle(title));
    TreeModified = true;
}

std::string TFormMain::EncodeTitle(const QString& title)
{
    TDocumentCodec::TEncoded encoded = DocumentCodec.Encode(title);
    NoteConversion(encoded.ConvertedToUtf8);
    return std::move(encoded.Bytes);
}

void TFormMain::NoteConversion(bool converted)
{
    if (!converted)
        return;
    ConversionNoted = true;
    // No events run here: this is part of storing and binding, which nothing may interrupt.
    SetStatusText(ConversionNote(), QString());
}

void TFormMain::ForgetDeletedNode(TTreeNode* deleted)
{
    const auto goes = [deleted](const TTreeNode* node) {
        return node && (node == deleted || node->HasAsParent(deleted));
    };
    if (goes(ArticleNode))
        ArticleNode = nullptr;
    if (goes(UndoFormatNode))
        UndoFormatNode = nullptr;
}

// Entering and leaving the editor are moves of the window's own focus between its controls: a
// menu or a dialog opening, or another program being activated, is neither.
void TFormMain::FollowFocusedPane()
{
    const bool focused = ArticleHasWindowFocus();
    if (focused != ArticleFocused) {
        ArticleFocused = focused;
        if (focused)
            Article1Enter();
        else
            Article1Exit();
    }
    // The article commands' shortcuts work while the editor has the focus, the tree's at all
    // other times.
    QMenu* source = ArticleFocused ? PopupArticle : PopupTree;
    if (source != EditMenuSource)
        BuildEditMenu(MenuEdit, source);
}

bool TFormMain::ArticleHasWindowFocus() const
{
    const QWidget* focused = focusWidget();
    // The menu bar takes Qt's focus while it is worked from the keyboard (Alt+E) and gives it
    // back when it closes: the pane that had the focus keeps it.
    if (!focused || focused == menuBar())
        return ArticleFocused;
    return focused == Article;
}

void TFormMain::Article1Enter()
{
    BuildEditMenu(MenuEdit, PopupArticle);
    // A title changed in the tree reaches the tab here.
    if (TTreeNode* node = Selected())
        TabsArticles->setTabText(0, CaptionText(DocumentCodec.Decode(node->Text())));
}

void TFormMain::Article1Exit()
{
    BuildEditMenu(MenuEdit, PopupTree);
    StorePendingArticle();
    ShowModifiedState();
}

bool TFormMain::AllowTabs() const
{
    return Item("MenuArticleAllowTabs").isChecked();
}

bool TFormMain::Article1KeyDown(QKeyEvent& event)
{
    const TArticleKeyRule& rule = ArticleKeyRule(VirtualKeyCode(event), event.modifiers());
    const bool marks = rule.Marks == TArticleKeyMarks::Yes
        || (rule.Marks == TArticleKeyMarks::UnlessTabsAllowed && !AllowTabs());
    switch (rule.Action) {
    case TArticleKeyAction::CleanClipboard:
        CleanClipboardText();
        break;
    case TArticleKeyAction::CtrlTab:
        if (AllowTabs())
            VisualTree->setFocus(Qt::TabFocusReason);
        else
            Article->InsertText(QStringLiteral("\t"));
        break;
    case TArticleKeyAction::ContextMenu:
        PopupArticle->popup(Article->mapToGlobal(QPoint(50, 100)));
        break;
    case TArticleKeyAction::ScrollLineUp:
        Article->ScrollLines(-1);
        break;
    case TArticleKeyAction::ScrollLineDown:
        Article->ScrollLines(1);
        break;
    case TArticleKeyAction::None:
        break;
    }
    if (marks)
        MarkArticleModified();
    return rule.Consumed;
}

void TFormMain::ArticleMouseUp(
    Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& globalPosition)
{
    if (button != Qt::RightButton)
        return;
    // Ctrl with the right button follows the link at the caret.
    if (RuleModifiers(modifiers) == Qt::ControlModifier) {
        RunItem(&Item("Hyperlink1"), nullptr);
        return;
    }
    PopupArticle->popup(globalPosition);
}

void TFormMain::TabsArticlesMouseMove()
{
    TTreeNode* node = Selected();
    TabsArticles->setToolTip(
        node && Tree ? HintText(DocumentCodec.Decode(Tree->GetNodePath(node))) : QString());
}

void TFormMain::FormActivate()
{
    Article->SetMaxLength(TArticleEditor::kDefaultMaxLength);
    // Another program may have changed the file while the window was not active.
    TimerDiskCheck->start(0);
}

void TFormMain::MenuWrapClick()
{
    MenuWrap->setChecked(!MenuWrap->isChecked());
    ApplyWordWrap(MenuWrap->isChecked());
}

void TFormMain::ApplyWordWrap(bool wrap)
{
    TWaitCursor wait;
    Article->setUpdatesEnabled(false);
    TFinally unfreeze([this] { Article->setUpdatesEnabled(true); });
    Article->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Article->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TFormMain::MenuArticleAllowTabsClick()
{
    QAction& item = Item("MenuArticleAllowTabs");
    item.setChecked(!item.isChecked());
    Article->setTabChangesFocus(!item.isChecked());
}

// The article commands that change the text refuse in a read-only document themselves: their
// shortcuts and the Edit menu's copies reach them too.
bool TFormMain::ArticleWritable() const
{
    return !ReadOnlyMode;
}

void TFormMain::PopupArticleUndoClick()
{
    if (!ArticleWritable())
        return;
    {
        TWaitCursor wait;
        Article->undo();
    }
    MarkArticleModified();
}

void TFormMain::PopupArticleCutClick()
{
    if (!ArticleWritable())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (Article->HasSelection()) {
        clipboard->setText(Article->SelectedText());
        Article->RemoveSelectedText();
    } else {
        clipboard->setText(Article->Text());
        ClearArticleText();
    }
    MarkArticleModified();
    ShowModifiedState();
}

void TFormMain::PopupArticleCopyClick()
{
    const QString text = Article->HasSelection() ? Article->SelectedText() : Article->Text();
    if (IsBlankText(text))
        Dialogs.Beep();
    else
        QGuiApplication::clipboard()->setText(text);
}

void TFormMain::PopupArticlePasteClick()
{
    if (!ArticleWritable())
        return;
    MarkArticleModified();
    CleanClipboardText();
    Article->paste();
    ShowModifiedState();
}

void TFormMain::PopupArticleDeleteClick()
{
    if (!ArticleWritable())
        return;
    TFinally refresh([this] { ShowModifiedState(); });
    const bool selection = Article->HasSelection();
    if (IsBlankText(selection ? Article->SelectedText() : Article->Text())) {
        Dialogs.Beep();
        Dialogs.ShowMessage(QStringLiteral("There was nothing to delete."));
        return;
    }
    if (selection) {
        Article->RemoveSelectedText();
    } else if (Dialogs.Confirm(QStringLiteral("Delete all article text?"), TDialogButtons::YesNo,
                   TDialogIcon::Question)
        == TDialogAnswer::Yes) {
        ClearArticleText();
    } else {
        return;
    }
    MarkArticleModified();
}

void TFormMain::ClearArticleText()
{
    Article->ClearText();
}

void TFormMain::ArticlePopupSelectAllClick()
{
    Article->selectAll();
}

void TFormMain::PopupArticleGotoStartClick()
{
    Article->Select(0, 0);
}

void TFormMain::PopupArticleGotoEndClick()
{
    TWaitCursor wait;
    LetPendingEventsRun();
    Article->setUpdatesEnabled(false);
    TFinally unfreeze([this] { Article->setUpdatesEnabled(true); });
    Article->ScrollToEnd(20);
}

void TFormMain::InsertIntoArticle(const QString& text)
{
    if (!ArticleWritable())
        return;
    Article->InsertText(text);
    MarkArticleModified();
    ShowModifiedState();
}

void TFormMain::Date1Click()
{
    InsertIntoArticle(ShortDateText(QDate::currentDate()));
}

void TFormMain::Time1Click()
{
    InsertIntoArticle(LongTimeText(QTime::currentTime()));
}

void TFormMain::Dateandtime1Click()
{
    InsertIntoArticle(DateAndTimeText(QDateTime::currentDateTime()));
}

void TFormMain::RememberFormatUndo()
{
    UndoFormatLines->clear();
    for (const QString& line : EditorLines(Article->Text()))
        UndoFormatLines->push_back(line.toStdString());
    UndoFormatNode = Selected();
}

void TFormMain::TransformLines(vornell::TLineTransform transform)
{
    if (!ArticleWritable())
        return;
    TWaitCursor wait;
    TFinally finish([this] {
        MarkArticleModified();
        ShowModifiedState();
    });
    LetPendingEventsRun();
    RememberFormatUndo();
    const bool selection = Article->HasSelection();
    const QString source = selection ? Article->SelectedText() : Article->Text();
    if (!selection)
        Article->selectAll();
    Article->InsertText(
        QString::fromStdString(vornell::TransformLines(source.toStdString(), transform)));
}

void TFormMain::Spacesatstartofline1Click()
{
    TransformLines(vornell::TLineTransform::Paragraphs);
}

void TFormMain::PopupLeadingSpacesClick()
{
    TransformLines(vornell::TLineTransform::Trim);
}

void TFormMain::PopupUndoFormatClick()
{
    if (!ArticleWritable())
        return;
    if (UndoFormatLines->empty() || !UndoFormatNode || Selected() != UndoFormatNode)
        return;
    {
        TWaitCursor wait;
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(UndoFormatLines->size()));
        for (const std::string& line : *UndoFormatLines)
            lines << QString::fromStdString(line);
        Article->ReplaceAllText(lines.join(QLatin1Char('\n')));
    }
    UndoFormatLines->clear();
    UndoFormatNode = nullptr;
    MarkArticleModified();
}

void TFormMain::ChangeSelectionCase(QString (*convert)(const QString&))
{
    if (!ArticleWritable())
        return;
    const QString selected = Article->SelectedText();
    if (IsBlankText(selected))
        return;
    RememberFormatUndo();
    Article->InsertText(convert(selected));
    MarkArticleModified();
    ShowModifiedState();
}

void TFormMain::ToUpperCase1Click()
{
    ChangeSelectionCase(UpperAsciiText);
}

void TFormMain::ToLowerCase1Click()
{
    ChangeSelectionCase(LowerAsciiText);
}

void TFormMain::PopupMenuAutomaticPasteClick()
{
    // What the clipboard holds now would otherwise be pasted at the next tick.
    if (!PopupMenuAutomaticPaste->isChecked() && ClipboardHasText()
        && Dialogs.Confirm(QStringLiteral("Clear current clipboard text contents?"),
               TDialogButtons::YesNo, TDialogIcon::Question)
            == TDialogAnswer::Yes)
        QGuiApplication::clipboard()->clear();
    PopupMenuAutomaticPaste->setChecked(!PopupMenuAutomaticPaste->isChecked());
}

void TFormMain::AutomaticPasteTick()
{
    if (!PopupMenuAutomaticPaste->isChecked() || !ArticleHadFocus)
        return;
    // With no node in the editor, or a read-only document, the text waits on the clipboard.
    if (!Article->isEnabled() || ReadOnlyMode || !ClipboardHasText())
        return;
    CleanClipboardText();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = EditorLineBreaks(clipboard->text() + QStringLiteral("\r\n"));
    // One clipboard text is pasted once: what does not fit is cut off (the editor beeps for it)
    // rather than left on the clipboard to be read, cleaned and refused again at every tick.
    Article->InsertText(text);
    clipboard->clear();
    MarkArticleModified();
    Dialogs.Beep();
}

QString TFormMain::CleanPastedTextWarned(const QString& text)
{
    TCleanedText cleaned = CleanPastedText(text);
    if (cleaned.Truncated)
        Dialogs.ShowMessage(
            QStringLiteral("Warning: clipboard has been truncated at 2 000 000 characters"));
    return std::move(cleaned.Text);
}

void TFormMain::CleanClipboardText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    const QString cleaned = CleanPastedTextWarned(text);
    // Unchanged text stays as it is, and with it whatever else the clipboard holds.
    if (cleaned != text)
        clipboard->setText(cleaned);
}
