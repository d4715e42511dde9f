// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form_main.h"

#include "app/editor/article_keys.h"
#include "app/editor/article_text.h"
#include "app/editor/date_time_text.h"
#include "app/platform/command_scope.h"
#include "app/text/plain_text.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/title_order.h"
#include "app/treeview/tree_model.h"
#include "app/treeview/visual_tree.h"
#include "app/window/busy_scope.h"
#include "tree/tree.h"
#include "util/errors.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>

using vornell::TTree;
using vornell::TTreeNode;

namespace {

// Nodes added below or beside another start with this title, passed through EncodeTitle at each
// use. The first node of an empty tree gets a different one, in PopupTreeAddNodeClick.
const QString kNewSubject = QStringLiteral("New subject");

// The single-step moves, whose shortcuts an in-place edit switches off.
const char* const kMoveItems[] = { "PopupMenuTreeMoveUp", "PopupMenuTreeMoveDown",
    "PopupMenuTreeMoveLeft", "PopupMenuTreeMoveRight" };

// A title is one line: each line break of a pasted text becomes one blank.
QString OneLine(QString text)
{
    // The pair goes first: "a\r\nb" becomes "a b". Were the single characters replaced first, the
    // pair would leave two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// What a row of the key table asks for; VisualTreeKeyDown has a case for each value. Return is not
// among them, because it is handled before the table is searched.
enum class TTreeKeyAction {
    MoveLeft,
    MoveRight,
    MoveUp,
    MoveDown,
    AddChild,
    InsertAfter,
    InsertBefore,
    Delete,
    DeleteUnasked,
    ContextMenu,
    ToArticle,
};

// The tree's key table: a virtual-key code with exactly these modifiers. The first match runs.
struct TTreeKey
{
    // A code as VirtualKeyCode returns it, not a Qt::Key value.
    int Key;
    // Compared for equality with what RuleModifiers leaves of the event's modifiers, so an
    // additional modifier makes the row fail.
    Qt::KeyboardModifiers Modifiers;
    TTreeKeyAction Action;
};

// Returns the matching row, or null if the tree has no use for the key. The claim handler and
// VisualTreeKeyDown both search here, so a new row is claimed ahead of the shortcuts and acted on
// without a second list to keep in step.
const TTreeKey* FindTreeKey(int key, Qt::KeyboardModifiers modifiers)
{
    using namespace VirtualKey;
    static const Qt::KeyboardModifiers none;
    static const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    static const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    static const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Static, because callers keep a pointer to a row after the call returns. In the row for
    // Ctrl+I, 'I' - 'A' is 8, which counts eight letters on from LetterA.
    static const TTreeKey table[] = {
        { Left, shift, TTreeKeyAction::MoveLeft },
        { Right, shift, TTreeKeyAction::MoveRight },
        { Up, shift, TTreeKeyAction::MoveUp },
        { Down, shift, TTreeKeyAction::MoveDown },
        { Insert, none, TTreeKeyAction::AddChild },
        { Insert, shift, TTreeKeyAction::InsertAfter },
        { Insert, ctrlShift, TTreeKeyAction::InsertBefore },
        { LetterA + ('I' - 'A'), ctrl, TTreeKeyAction::AddChild },
        { Delete, none, TTreeKeyAction::Delete },
        { Delete, ctrlShift, TTreeKeyAction::DeleteUnasked },
        { F10, shift, TTreeKeyAction::ContextMenu },
        { Tab, ctrl, TTreeKeyAction::ToArticle },
    };
    // Insert with Shift finds InsertAfter and with Ctrl+Shift InsertBefore, but Insert with Ctrl
    // alone matches no row and yields null.
    for (const TTreeKey& row : table)
        if (row.Key == key && row.Modifiers == modifiers)
            return &row;
    return nullptr;
}

} // namespace

// Run this once, when the actions already have their shortcuts and no title is being edited: the
// shortcuts are copied here, and a second call would store the pairs and connect the signals
// again.
void TFormMain::ConnectTreeActions()
{
    // An action that does not exist is skipped. The shortcut is copied by value, so the copy
    // survives when VisualTreeEditing clears the action's own; a shortcut changed later would be
    // overwritten by this copy when an edit ends.
    for (const char* name : kMoveItems)
        if (QAction* item = Action(name))
            MoveShortcuts.emplace_back(item, item->shortcut());

    // The answer comes back through a captured local, since the command itself returns nothing
    // here. It stays false, leaving the key to the view, if VisualTreeKeyDown does not get as far
    // as returning.
    VisualTree->KeyDownHandler = [this](QKeyEvent& event) {
        bool consumed = false;
        RunCommand([&] { consumed = VisualTreeKeyDown(event); });
        return consumed;
    };
    // The tree's keys are its own, ahead of the shortcuts of toolbar buttons (the article's Delete
    // button carries Ctrl+Shift+Del); the main menu's shortcuts still come first.
    VisualTree->KeyClaimHandler = [this](const QKeyEvent& event) {
        // Without a claim the key takes its usual way, so shortcuts keep working in read-only mode
        // and the title editor's keys are not treated as tree commands.
        if (ReadOnlyMode || ViewState().IsEditing())
            return false;
        const int key = VirtualKeyCode(event);
        // Return is named apart because it has no row in the table; it is claimed with whatever
        // modifiers it carries.
        return key == VirtualKey::Return || FindTreeKey(key, RuleModifiers(event.modifiers()));
    };
    connect(VisualTree, &TVisualTree::KeyUp, this,
        [this](const QKeyEvent& event) { RunCommand([&] { VisualTreeKeyUp(event); }); });
    connect(VisualTree, &TVisualTree::MouseDown, this,
        [this](const QMouseEvent& event) { RunCommand([&] { VisualTreeMouseDown(event); }); });
    connect(VisualTree, &TVisualTree::MouseUp, this, Guarded(&TFormMain::VisualTreeMouseUp));
    // As with the key handler, the result leaves through a local, and a drag counts as refused
    // unless VisualTreeDragOver says otherwise.
    VisualTree->DragOverHandler = [this](const QDragMoveEvent& event) {
        bool accepted = false;
        RunCommand([&] { accepted = VisualTreeDragOver(event); });
        return accepted;
    };
    connect(VisualTree, &TVisualTree::DragDropped, this,
        [this](const QDropEvent& event) { RunCommand([&] { VisualTreeDragDrop(event); }); });
    // These two signals work as a pair: the first takes the move shortcuts away, the second gives
    // them back. An edit that ended without the second would leave the moves without shortcuts.
    connect(VisualTree, &TVisualTree::EditStarted, this, Guarded(&TFormMain::VisualTreeEditing));
    connect(VisualTree, &TVisualTree::EditEnded, this, Guarded(&TFormMain::VisualTreeEditEnded));
    // Typing into the title marks the document, Enter excepted, as the tree's keys do.
    connect(VisualTree->TitleDelegate(), &TTitleDelegate::EditorKeyPressed, this,
        [this](const QKeyEvent& event) {
            // Qt's own key codes are used here, not VirtualKeyCode, so the main Return key and the
            // keypad's Enter must both be named.
            RunCommand([&] {
                if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
                    TreeModified = true;
                ShowModifiedState();
            });
        });
    // KeyDownNode is a plain pointer kept from key press to key release. It is dropped when its
    // node goes, or a node above it goes, while the parent links can still be followed; otherwise
    // VisualTreeKeyUp would select a deleted node.
    connect(TreeModel.get(), &TTreeModel::NodeAboutToBeDeleted, this, [this](TTreeNode* deleted) {
        if (KeyDownNode && (KeyDownNode == deleted || KeyDownNode->HasAsParent(deleted)))
            KeyDownNode = nullptr;
    });
}

// Without a tree both steps count as impossible, and the items show their bare captions, disabled.
void TFormMain::UpdateUndoActions()
{
    // The undo items name their steps, and so do their copies in the Edit menu.
    const vornell::TTreeUndo* history = Tree ? &Tree->History() : nullptr;
    const struct
    {
        // The action's name in the tree's popup menu; the copy in the Edit menu has the same name
        // with "edit_" in front.
        const char* Name;
        QString Caption;
        bool Possible;
        // A view of text held elsewhere, used before this method returns and not kept.
        std::string_view Step;
    } undoItems[] = {
        { "PopupTreeUndo", QStringLiteral("&Undo"), history && history->CanUndo(),
            history ? history->UndoName() : std::string_view() },
        { "PopupTreeRedo", QStringLiteral("&Redo"), history && history->CanRedo(),
            history ? history->RedoName() : std::string_view() },
    };
    for (const auto& item : undoItems) {
        // A step named "Move" would give "&Undo Move"; an empty name leaves "&Undo" without a
        // trailing blank. The length is passed along because a string view need not end in a null
        // character.
        const QString caption = item.Step.empty() ? item.Caption
                                                  : item.Caption + QLatin1Char(' ')
                + QString::fromUtf8(item.Step.data(), qsizetype(item.Step.size()));
        for (QAction* action : { Action(item.Name), Action(std::string("edit_") + item.Name) }) {
            // Either of the two actions may be absent; the other is still updated.
            if (!action)
                continue;
            action->setText(caption);
            action->setEnabled(item.Possible && !ReadOnlyMode);
        }
    }
}

// Undo and redo

void TFormMain::PopupTreeUndoClick()
{
    StepTreeHistory(THistoryStep::Undo);
}

void TFormMain::PopupTreeRedoClick()
{
    StepTreeHistory(THistoryStep::Redo);
}

// Undo and redo share one sequence: store the editor's text, take the step, tell the window about
// the changed tree, then bring the editor into line with the selected node. The order matters,
// since the step can remove or replace the node that the editor is showing.
void TFormMain::StepTreeHistory(THistoryStep direction)
{
    const bool undo = direction == THistoryStep::Undo;
    if (ReadOnlyMode || ViewState().IsEditing())
        return;
    vornell::TTreeUndo& history = Tree->History();
    // At either end of the history there is nothing to step to: a beep, and neither tree nor
    // editor is touched.
    if (!(undo ? history.CanUndo() : history.CanRedo())) {
        Dialogs.Beep();
        return;
    }
    // Edits in the editor belong to their node before the tree changes around it.
    StorePendingArticle();
    {
        TWaitCursor wait;
        if (undo)
            history.Undo();
        else
            history.Redo();
    }
    // The model has heard of every change but that of an article.
    NoteTreeChanged();
    // The mark follows the history instead of simply being set. After a save, one edit and one
    // undo, the history is back at its saved state, so the mark is cleared and the recovery copy
    // discarded; a redo then sets the mark again.
    TreeModified = !history.AtSavedState();
    if (!TreeModified)
        DiscardRecoveryCopy();
    // The history selected the node of the step. The view may have moved its selection there by
    // itself while the step took nodes out, without news; a node that stayed selected may have had
    // its title or article given back.
    if (Selected() != ArticleNode)
        VisualTreeChange();
    else
        ShowBoundNodeAgain();
    ShowModifiedState();
}

// Node creation, deletion and titles

void TFormMain::PopupTreeAddNodeClick()
{
    if (ReadOnlyMode)
        return;
    // An empty tree has no node to select, so this case comes before the test of the selection.
    // The null parent makes the new node the top one.
    if (Nodes.Count() == 0) {
        Tree->AddChildNode(nullptr, "<new file>", vornell::TTitleEdit::Start);
        TreeModified = true;
    } else if (TTreeNode* selected = Selected()) {
        Tree->AddChildNode(selected, EncodeTitle(kNewSubject), vornell::TTitleEdit::Start);
        TreeModified = true;
    } else {
        // The tree has nodes but none is selected, so there is no parent for a new one.
        Dialogs.Beep();
    }
    ShowModifiedState();
}

void TFormMain::InsertsiblingnodeBeforeClick()
{
    InsertSiblingNode(vornell::TInsertPlace::Before);
}

void TFormMain::InsertsiblingnodeafterClick()
{
    InsertSiblingNode(vornell::TInsertPlace::After);
}

// Both insert commands end here. A node without a parent gets no sibling, which keeps these
// commands from putting a second node beside the top one.
void TFormMain::InsertSiblingNode(vornell::TInsertPlace place)
{
    if (ReadOnlyMode)
        return;
    // With no node to insert beside, either place comes down to creating the first node. That call
    // also refreshes the modified state, hence the early return.
    if (Nodes.Count() == 0) {
        PopupTreeAddNodeClick();
        return;
    }
    if (TTreeNode* selected = Selected()) {
        if (selected->Parent()) {
            Tree->InsertNode(selected, place, EncodeTitle(kNewSubject), vornell::TTitleEdit::Start);
            TreeModified = true;
        } else {
            Dialogs.Beep();
        }
    }
    ShowModifiedState();
}

void TFormMain::PopupDeleteNodeClick()
{
    DeleteSelectedNode(TDeleteConfirm::Ask);
    ShowModifiedState();
}

// Callers show the modified state themselves: the menu command right after this call, the key
// handler at its end.
void TFormMain::DeleteSelectedNode(TDeleteConfirm confirm)
{
    TTreeNode* selected = Selected();
    if (ReadOnlyMode || !selected || ViewState().IsEditing())
        return;
    // The refusal of a node without a parent and the question both belong to Ask; Unasked goes
    // straight to the deletion.
    if (confirm == TDeleteConfirm::Ask) {
        if (!selected->Parent()) {
            Dialogs.Beep();
            VisualTree->setFocus();
            return;
        }
        if (Dialogs.Confirm(
                QStringLiteral("Delete node: \r") + DocumentCodec.Decode(selected->Text()),
                TDialogButtons::YesNo, TDialogIcon::Question)
            != TDialogAnswer::Yes) {
            // After a "no" the focus returns to the tree, so that the next key acts there.
            VisualTree->setFocus();
            return;
        }
    }
    // From here on the pointer must not be used again. The title was read for the question above,
    // before the node went.
    Tree->DeleteNode(selected);
    // The edits pending in the editor were made in the deleted node: they go with it.
    Article->clear();
    // Cleared after the editor, whose clearing may itself count as a change, and before
    // VisualTreeChange, so that no pending text is left to be stored in the deleted node.
    ArticleModified = false;
    ArticleNode = nullptr;
    VisualTreeChange();
    TreeModified = true;
}

void TFormMain::PopupTreeEditClick()
{
    // Starting an edit does not mark the document; the keys typed into the title do that, through
    // EditorKeyPressed.
    if (!ReadOnlyMode)
        Tree->EditSelectedTitle();
}

void TFormMain::PopupTreeCopyClick()
{
    // Copying changes nothing in the document, so it works in read-only mode too. The title is
    // decoded because nodes hold it in the document's encoding.
    TTreeNode* selected = Selected();
    if (!selected)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(DocumentCodec.Decode(selected->Text()));
}

// The clipboard, date and time commands set titles through here. With no selection, or in
// read-only mode, nothing happens and the mark stays as it was; callers refresh the modified
// state.
void TFormMain::SetSelectedTitle(const QString& title)
{
    TTreeNode* selected = Selected();
    if (ReadOnlyMode || !selected)
        return;
    Tree->RenameNode(selected, EncodeTitle(title));
    TreeModified = true;
}

void TFormMain::Fromclipboard1Click()
{
    TTreeNode* selected = Selected();
    // A clipboard without visible text leaves the title alone rather than emptying it.
    if (!ReadOnlyMode && selected && !IsBlankText(QGuiApplication::clipboard()->text())) {
        // The clipboard is read again after this call, not kept from the test above, so that the
        // title takes the text as the cleaning leaves it.
        CleanClipboardText();
        SetSelectedTitle(OneLine(QGuiApplication::clipboard()->text()));
        // The caption is taken from the node, not from the clipboard, so the tab shows the title
        // as it was stored.
        TabsArticles->setTabText(0, CaptionText(DocumentCodec.Decode(selected->Text())));
    }
    ShowModifiedState();
}

void TFormMain::MenuTreeInsertDateClick()
{
    SetSelectedTitle(ShortDateText(QDate::currentDate()));
    ShowModifiedState();
}

void TFormMain::MenuTreeInsertTimeClick()
{
    SetSelectedTitle(LongTimeText(QTime::currentTime()));
    ShowModifiedState();
}

void TFormMain::MenuTreeInsertDateandTimeClick()
{
    SetSelectedTitle(DateAndTimeText(QDateTime::currentDateTime()));
    ShowModifiedState();
}

void TFormMain::ButtonInsertBeforeClick()
{
    InsertsiblingnodeBeforeClick();
}

void TFormMain::ButtonInsertAfterClick()
{
    InsertsiblingnodeafterClick();
}

void TFormMain::ButtonAddChildClick()
{
    PopupTreeAddNodeClick();
}

void TFormMain::ButtonDeleteNodeClick()
{
    PopupDeleteNodeClick();
}

void TFormMain::VisualTreeEditing()
{
    // MoveSelectedNode does nothing during an edit, but a live shortcut would still take its key
    // away from the title editor.
    for (const auto& [item, shortcut] : MoveShortcuts)
        item->setShortcut(QKeySequence());
}

void TFormMain::VisualTreeEditEnded()
{
    // Gives back the copies made in ConnectTreeActions, not what the actions held just before the
    // edit.
    for (const auto& [item, shortcut] : MoveShortcuts)
        item->setShortcut(shortcut);
}

// Node movement

void TFormMain::MoveSelectedNode(bool (TTree::*move)(TTreeNode*))
{
    // Checked here for menu, shortcut and key alike, as all of them reach the moves through this
    // method.
    if (ReadOnlyMode || ViewState().IsEditing())
        return;
    TTreeNode* selected = Selected();
    if (!selected) {
        Dialogs.ShowMessage(QStringLiteral("No node selected"));
    } else if ((Tree.get()->*move)(selected)) {
        TreeModified = true;
    } else {
        // The move reported that it did nothing, so the document is not marked.
        Dialogs.Beep();
    }
    ShowModifiedState();
}

void TFormMain::PopupMenuTreeMoveUpClick()
{
    MoveSelectedNode(&TTree::MoveNodeUp);
}

void TFormMain::PopupMenuTreeMoveDownClick()
{
    MoveSelectedNode(&TTree::MoveNodeDown);
}

void TFormMain::PopupMenuTreeMoveLeftClick()
{
    MoveSelectedNode(&TTree::MoveNodeLeft);
}

void TFormMain::PopupMenuTreeMoveRightClick()
{
    MoveSelectedNode(&TTree::MoveNodeRight);
}

// Null means that the user has already been told why, so callers just skip their work.
TTreeNode* TFormMain::BulkMoveNode()
{
    TTreeNode* selected = Selected();
    if (!selected) {
        Dialogs.ShowMessage(QStringLiteral("No node selected"));
        return nullptr;
    }
    if (selected == Nodes.GetFirstNode()) {
        Dialogs.ShowMessage(QStringLiteral("Can not perform this operation on the root node"));
        return nullptr;
    }
    return selected;
}

void TFormMain::Movesiblingsright1Click()
{
    if (ReadOnlyMode)
        return;
    if (TTreeNode* node = BulkMoveNode()) {
        TWaitCursor wait;
        // The result is a number of moved nodes; zero, as for a node with no siblings after it,
        // leaves the document unmarked.
        if (Tree->MoveNextSiblingsRight(node) > 0)
            TreeModified = true;
    }
    ShowModifiedState();
}

void TFormMain::Moveallchildrenonelevelup1Click()
{
    if (ReadOnlyMode)
        return;
    if (TTreeNode* node = BulkMoveNode()) {
        TWaitCursor wait;
        if (Tree->MoveChildrenLeft(node) > 0)
            TreeModified = true;
    }
    ShowModifiedState();
}

void TFormMain::Draganddrop1Click()
{
    const QString help = QStringLiteral(
        "Vornell help on drag-and-drop.\r\rYou can also move nodes/subtrees manually with your "
        "mouse \rinside Vornell using drag and drop: \r\rDragging a node or subtree with your "
        "mouse and dropping\rit into a target node makes the dropped node/subtree a child\rof the "
        "target node. \r\rDragging a node or subtree, while holding the keyboard shift\rkey down, "
        "makes the dropped node/subtree a sibling of the target node. \rThis is useful for "
        "manually changing the order of sibling nodes.");
    // With an OK button alone there is nothing to decide, and the answer is ignored.
    Dialogs.Confirm(help, TDialogButtons::Ok, TDialogIcon::Information);
}

void TFormMain::VisualTreeMouseDown(const QMouseEvent& event)
{
    const QPoint position = event.position().toPoint();
    // Button is the one that caused this press, Buttons are those held down at that moment.
    // VisualTreeDragDrop reads both, and the modifiers, from here: Shift or Ctrl counts as it was
    // when the drag began, not at the drop.
    TreeMouseButton = event.button();
    TreeMouseButtons = event.buttons();
    TreeMouseModifiers = RuleModifiers(event.modifiers());
    // Also the place for the context menu when Shift+F10 is pressed with no node selected.
    TreeMousePosition = position;
    // The view selects the node under the pointer itself, whichever the button; a selection
    // made here first would look to it like a click on the selected node, which edits the title.
    if (!VisualTree->indexAt(position).isValid())
        ViewState().Select(nullptr);
}

bool TFormMain::VisualTreeDragOver(const QDragMoveEvent& event)
{
    const QPoint position = event.position().toPoint();
    // Near an edge each drag event scrolls one step. In a tree 400 wide, x = 24 scrolls left and x
    // = 361 right, while 25 to 360 do neither.
    if (position.x() < 25)
        VisualTree->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (position.x() > VisualTree->width() - 40)
        VisualTree->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (position.y() < 40)
        VisualTree->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // In a viewport less than about 80 high the two zones overlap: at height 60, y = 30 is both
    // below 40 and above 20, and asks for a step each way.
    if (position.y() > VisualTree->viewport()->height() - 40)
        VisualTree->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The node is looked up after the scrolling, since a scroll can bring another node under the
    // pointer.
    return TTree::AcceptsDrop(Selected(), TTreeModel::NodeOf(VisualTree->indexAt(position)));
}

void TFormMain::VisualTreeDragDrop(const QDropEvent& event)
{
    if (TreeMouseButton != Qt::LeftButton || ReadOnlyMode)
        return;
    TTreeNode* dragged = Selected();
    TTreeNode* target = TTreeModel::NodeOf(VisualTree->indexAt(event.position().toPoint()));
    // Tested again at the drop itself, as the target comes from the drop's own position and may be
    // no node at all.
    if (!TTree::AcceptsDrop(dragged, target))
        return;
    TreeModified = true;
    // Ctrl and Shift count if the left button alone was down at the press. Left with Shift gives
    // NextSibling, left with Ctrl gives Nothing; Ctrl+Shift together, or a second button held,
    // falls back to Child.
    const bool leftOnly = TreeMouseButtons == Qt::LeftButton;
    TTree::TDropKind kind = TTree::TDropKind::Child;
    if (leftOnly && TreeMouseModifiers == Qt::ControlModifier)
        kind = TTree::TDropKind::Nothing;
    else if (leftOnly && TreeMouseModifiers == Qt::ShiftModifier)
        kind = TTree::TDropKind::NextSibling;
    Tree->DropNode(dragged, target, kind);
    ShowModifiedState();
}

void TFormMain::VisualTreeMouseUp()
{
    LetPendingEventsRun();
}

// Sorting, expanding and collapsing

void TFormMain::SortSelected(vornell::TSortDepth depth)
{
    // Declared before the sort and alive until the method returns, so the comparison taken from it
    // can be used throughout.
    TTitleOrder order(DocumentCodec);
    const bool allLevels = depth == vornell::TSortDepth::AllLevels;
    TBusyScope busy(*this,
        allLevels ? QStringLiteral("Sorting all nodes")
                  : QStringLiteral("Sorting one level of subtree"));
    // A null node stands for the whole tree, so sorting all levels does not depend on the
    // selection. Callers check for a selection before asking for one level, and set the modified
    // mark afterwards.
    Tree->SortChildren(allLevels ? nullptr : Selected(), order.Less(), depth);
}

void TFormMain::MenuSortSubtreeAlphabeticallyClick()
{
    if (!ReadOnlyMode && Selected()) {
        SortSelected(vornell::TSortDepth::OneLevel);
        // Set without asking whether the order changed: a subtree that was already sorted marks
        // the document too.
        TreeModified = true;
    }
    ShowModifiedState();
}

void TFormMain::ButtonSortSubtreeClick()
{
    MenuSortSubtreeAlphabeticallyClick();
}

void TFormMain::MenuSortTotalTreeClick()
{
    // The conditions run from left to right, so the question is not put in read-only mode or for
    // an empty tree.
    if (!ReadOnlyMode && Nodes.Count() > 0
        && Dialogs.Confirm(QStringLiteral("Are you sure you want to sort the total tree?"),
               TDialogButtons::YesCancel, TDialogIcon::Question)
            == TDialogAnswer::Yes) {
        SortSelected(vornell::TSortDepth::AllLevels);
        TreeModified = true;
    }
    ShowModifiedState();
}

void TFormMain::Collapseonelevel1Click()
{
    // False stops at this node, true takes in its whole subtree. Collapsing and expanding concern
    // the view, so they work in read-only mode and leave the document unmarked.
    ViewState().Collapse(Selected(), false);
}

void TFormMain::MenuCollapseTotalSubtreeClick()
{
    TWaitCursor wait;
    ViewState().Collapse(Selected(), true);
}

void TFormMain::Collapseonelevel2Click()
{
    Collapseonelevel1Click();
}

void TFormMain::Collapsetotaltree1Click()
{
    MenuCollapseTotalSubtreeClick();
}

void TFormMain::Expandonelevel1Click()
{
    ViewState().Expand(Selected(), false);
}

void TFormMain::MenuExpandTotalSubtreeClick()
{
    TWaitCursor wait;
    ViewState().Expand(Selected(), true);
}

void TFormMain::Expandonelevel2Click()
{
    Expandonelevel1Click();
}

// The tree's keys

bool TFormMain::VisualTreeKeyDown(QKeyEvent& event)
{
    if (ReadOnlyMode || !Tree)
        return false;
    TTreeNode* selected = Selected();
    // Remembered before a command runs, because a command may change the selection and
    // VisualTreeKeyUp has to return to the node that was moved.
    KeyDownNode = selected;
    KeyDownMoveKey = 0;
    const int key = VirtualKeyCode(event);
    const Qt::KeyboardModifiers modifiers = RuleModifiers(event.modifiers());
    // Read once, before a command below can start an edit of its own.
    const bool editing = ViewState().IsEditing();
    bool consumed = false;
    if (key == VirtualKey::Return) {
        // Return is kept from the view even when nothing is inserted: during an edit, without a
        // selection or on a node without a parent.
        consumed = true;
        if (!editing && selected && selected->Parent()) {
            TreeModified = true;
            if (modifiers & Qt::ShiftModifier) {
                // Shift+Return adds a sibling without opening its title. A failure is shown here
                // and the method still finishes; in the other branch an exception leaves the
                // method.
                try {
                    Tree->InsertNode(selected, vornell::TInsertPlace::After,
                        EncodeTitle(kNewSubject), vornell::TTitleEdit::None);
                } catch (const std::exception& error) {
                    Dialogs.ShowMessage(QStringLiteral("detected: ") + ErrorText(error));
                }
            } else {
                Tree->InsertNode(selected, vornell::TInsertPlace::After, EncodeTitle(kNewSubject),
                    vornell::TTitleEdit::Start);
            }
        }
    } else if (editing) {
        // The key counts as typing and stays unconsumed, so it goes on to the view.
        TreeModified = true;
    } else if (const TTreeKey* row = FindTreeKey(key, modifiers)) {
        // The Shift-arrow moves leave the key to the tree as well; the key release undoes its
        // move of the selection.
        consumed = true;
        switch (row->Action) {
        case TTreeKeyAction::MoveLeft:
            PopupMenuTreeMoveLeftClick();
            consumed = false;
            break;
        case TTreeKeyAction::MoveRight:
            PopupMenuTreeMoveRightClick();
            consumed = false;
            break;
        case TTreeKeyAction::MoveUp:
            PopupMenuTreeMoveUpClick();
            consumed = false;
            break;
        case TTreeKeyAction::MoveDown:
            PopupMenuTreeMoveDownClick();
            consumed = false;
            break;
        case TTreeKeyAction::AddChild:
            PopupTreeAddNodeClick();
            break;
        case TTreeKeyAction::InsertAfter:
            InsertsiblingnodeafterClick();
            break;
        case TTreeKeyAction::InsertBefore:
            InsertsiblingnodeBeforeClick();
            break;
        case TTreeKeyAction::Delete:
            DeleteSelectedNode(TDeleteConfirm::Ask);
            break;
        case TTreeKeyAction::DeleteUnasked:
            DeleteSelectedNode(TDeleteConfirm::Unasked);
            break;
        case TTreeKeyAction::ContextMenu: {
            // Both positions are relative to the viewport, which is why the viewport and not the
            // tree widget maps them to the screen. The menu opens at the top left corner of the
            // selected row.
            const QPoint at = selected ? VisualTree->visualRect(Model().IndexOf(selected)).topLeft()
                                       : TreeMousePosition;
            PopupTree->popup(VisualTree->viewport()->mapToGlobal(at));
            break;
        }
        case TTreeKeyAction::ToArticle:
            // If tabs are not allowed the focus stays in the tree, but the key is still consumed.
            if (AllowTabs())
                Article->setFocus(Qt::TabFocusReason);
            break;
        }
        // This holds for the four moves. Their key is kept so that its release is recognized even
        // if Shift is let go first.
        if (!consumed)
            KeyDownMoveKey = key;
    }
    ShowModifiedState();
    return consumed;
}

void TFormMain::VisualTreeKeyUp(const QKeyEvent& event)
{
    if (ReadOnlyMode || !KeyDownNode)
        return;
    const int key = VirtualKeyCode(event);
    const bool arrow = key == VirtualKey::Left || key == VirtualKey::Up || key == VirtualKey::Right
        || key == VirtualKey::Down;
    // Press Shift+Down, release Shift, then Down: the modifiers are gone, but the key equals
    // KeyDownMoveKey, so the moved node is selected again. After a plain Down KeyDownMoveKey is 0
    // and Shift is up, so the selection stays where the arrow took it.
    if (arrow && (RuleModifiers(event.modifiers()) == Qt::ShiftModifier || key == KeyDownMoveKey)) {
        KeyDownMoveKey = 0;
        ViewState().Select(KeyDownNode);
    }
}
