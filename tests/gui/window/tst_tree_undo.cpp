// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the tree's steps through the main window: the keys in the tree, the captions
// of the items and their Edit menu copies, the binding after a step, the saved state, and the
// editor keeping its own Ctrl+Z.
#include "support/article_fixture.h"

#include "app/treeview/qt_view_state.h"
#include "app/treeview/tree_model.h"
#include "app/treeview/visual_tree.h"
#include "tree/tree.h"

#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTabBar>
#include <QTest>

#include <memory>

using vornell::TTreeNode;

namespace {

// notes(a(a2,a1),b,c(c1)); b has an article.
const QByteArray kNotes = "<qx-Vornell version 0.9>\r\n"
                          "<node>\r\nnotes\r\n0\r\n<end node> 5P9i0s8y19Z\r\n"
                          "<node>\r\na\r\n1\r\n<end node> 5P9i0s8y19Z\r\n"
                          "<node>\r\na2\r\n2\r\n<end node> 5P9i0s8y19Z\r\n"
                          "<node>\r\na1\r\n2\r\n<end node> 5P9i0s8y19Z\r\n"
                          "<node>\r\nb\r\n1\r\narticle of b\r\n\r\n<end node> 5P9i0s8y19Z\r\n"
                          "<node>\r\nc\r\n1\r\n<end node> 5P9i0s8y19Z\r\n"
                          "<node>\r\nc1\r\n2\r\n<end node> 5P9i0s8y19Z\r\n";
// The outline of kNotes with children in file order. The order serves the steps: a2 stands before
// a1, so a sort has something to change, and b has siblings on both sides.
const QString kNotesOutline = QStringLiteral("notes(a(a2,a1),b,c(c1))");
// Compared whole with the status text, so the three trailing spaces count.
const QString kUnsaved = QStringLiteral("Changes are not saved   ");

// What Run() does to the selected node, one value for each row of keysUndoAndRedoEachStep_data().
enum class TStep { DeleteByKey, MoveByKey, DragAndDrop, RenameInPlace, SortByKey };

} // namespace

// Lets TStep travel through a test data column. It stands outside the unnamed namespace because
// the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(TStep)

class TestTreeUndo : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // Builds the one window that all the cases share; init() then puts its document and focus back
    // before each of them.
    void initTestCase()
    {
        // This slot hides the one of the base class, so the base's setup runs only because it is
        // called here.
        TIsolatedSettingsTest::initTestCase();
        // Default-constructed QLocale objects are US English from here on, whatever the machine is
        // set to.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Shared = std::make_unique<TArticleFixture>(kNotes, QStringLiteral("notes.qxt"));
        QVERIFY(Shared->TWindowFixture::Start());
        Shared->Form().activateWindow();
        // Keyboard focus needs an active window, and 20 seconds leave room for a slow desktop.
        QTRY_VERIFY_WITH_TIMEOUT(Shared->Form().isActiveWindow(), 20000);
    }

    void cleanupTestCase() { Shared.reset(); }

    // Every case starts from the notes file just opened, its first level expanded, b selected in
    // the focused tree, and nothing to undo.
    void init()
    {
        TFormMainUnderTest& window = Window();
        // Focus moves, which the Edit menu follows, reach an active window only.
        window.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 20000);
        // A case that fails between switching read-only mode on and off would otherwise leave it
        // on for the next one.
        window.SetReadOnlyMode(false);
        window.Tree->ClearTree();
        window.OpenTreeFile(Shared->FilePath());
        // Expanding comes before anything that needs positions: visualRect(), which the drag in
        // Run() uses, is empty for a row under a collapsed parent.
        window.ViewState().Expand(Node("notes"), false);
        window.ViewState().Select(Node("notes/b"));
        window.VisualTree->setFocus();
        // The Edit menu holds the tree's items only once the focus change has been handled. Until
        // then Action() gives null and CheckItems() below would fail.
        QTRY_COMPARE(window.Action("edit_PopupTreeUndo") != nullptr, true);
        // Cleared after the opening, so that Seen holds nothing but the dialogs of the case
        // itself; several cases compare the whole list.
        Shared->Dialogs.Seen.clear();
        Shared->Dialogs.Answers.clear();
        Shared->Dialogs.Unscripted.clear();
        // These are preconditions of every case: when a check in init() fails, Qt Test does not
        // run the case.
        QCOMPARE(NestedOutline(window), kNotesOutline);
        QVERIFY(!window.TreeModified);
        CheckItems("&Undo", false, "&Redo", false);
    }

    // Runs after a failed case too, so a title edit left open does not take the keys of the next
    // one. A dialog listed in Unscripted fails the case even if its own checks passed.
    void cleanup()
    {
        if (Window().ViewState().IsEditing())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(Shared->Dialogs.Unscripted, QStringList());
    }

    void keysUndoAndRedoEachStep_data()
    {
        // Each row must stream its values in the order of these columns. "selected" is a path in
        // the tree before the step, "selectedAfter" one in the tree after it.
        QTest::addColumn<TStep>("step");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selectedAfter");
        // With b gone the selection passes to its next sibling, c.
        QTest::newRow("delete") << TStep::DeleteByKey << "notes/b"
                                << "notes(a(a2,a1),c(c1))"
                                << "Delete node"
                                << "notes/c";
        // c moves up over b and takes its child c1 along; the selection stays on the node moved.
        QTest::newRow("move by keys") << TStep::MoveByKey << "notes/c"
                                      << "notes(a(a2,a1),c(c1),b)"
                                      << "Move node"
                                      << "notes/c";
        // Dropped on c, b becomes its last child, behind c1. The selection ends on the target c,
        // not on the node dragged.
        QTest::newRow("drag and drop") << TStep::DragAndDrop << "notes/b"
                                       << "notes(a(a2,a1),c(c1,b))"
                                       << "Move node"
                                       << "notes/c";
        // The node is the same before and after, but its path follows the title, hence notes/bee.
        QTest::newRow("rename in place") << TStep::RenameInPlace << "notes/b"
                                         << "notes(a(a2,a1),bee,c(c1))"
                                         << "Rename node"
                                         << "notes/bee";
        // Sorting works on the children of the selected node: a2,a1 becomes a1,a2 while a stays
        // selected.
        QTest::newRow("sort") << TStep::SortByKey << "notes/a"
                              << "notes(a(a1,a2),b,c(c1))"
                              << "Sort subtree"
                              << "notes/a";
    }

    // Takes one step through do, undo, redo, undo, redo. The first round checks everything that
    // follows the tree; the second is there for the other redo key.
    void keysUndoAndRedoEachStep()
    {
        QFETCH(TStep, step);
        QFETCH(QString, selected);
        QFETCH(QString, after);
        QFETCH(QString, name);
        QFETCH(QString, selectedAfter);
        TFormMainUnderTest& window = Window();
        // Kept across the step and its undo, then compared as a pointer and read through. An
        // undone deletion must therefore bring back the same node, not an equal copy.
        TTreeNode* subject = Node(selected);
        window.ViewState().Select(subject);
        Run(step);
        QCOMPARE(NestedOutline(window), after);
        // Node() looks the path up now, in the changed tree; a lookup before the step would not
        // find notes/bee.
        QCOMPARE(window.ViewState().Selected(), Node(selectedAfter));
        CheckItems("&Undo " + name, true, "&Redo", false);

        QTest::keyClick(window.VisualTree, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(NestedOutline(window), kNotesOutline);
        QCOMPARE(window.ViewState().Selected(), subject);
        // Undo has to rebind the article side as well: the tab shows the title of the node
        // selected again, and the editor its article.
        QCOMPARE(window.TabsArticles->tabText(0), QString::fromStdString(subject->Text()));
        // Only b has an article. The blank line that ends it in the file shows up as the single
        // newline at the end of the text.
        QCOMPARE(window.Article->toPlainText(),
            subject == Node("notes/b") ? QStringLiteral("article of b\n") : QString());
        // Back where the file was opened: nothing is unsaved.
        QVERIFY(!window.TreeModified);
        QVERIFY(window.StatusText() != kUnsaved);
        // The step's name has moved from the undo caption to the redo caption, and the undo one is
        // bare and disabled again.
        CheckItems("&Undo", false, "&Redo " + name, true);

        // Redo must also restore what the step did to the selection and the unsaved state, not
        // just the outline.
        QTest::keyClick(window.VisualTree, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(NestedOutline(window), after);
        QCOMPARE(window.ViewState().Selected(), Node(selectedAfter));
        QVERIFY(window.TreeModified);
        QCOMPARE(window.StatusText(), kUnsaved);
        // Undone once more, so that Ctrl+Shift+Z has a step to redo; the outline then shows that
        // it does the same as Ctrl+Y.
        QTest::keyClick(window.VisualTree, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(window.VisualTree, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(NestedOutline(window), after);
        // None of the steps asks anything when run by key or drop. The deletion in Run() uses
        // Ctrl+Shift+Delete, while PopupDeleteNodeClick() asks for confirmation.
        QCOMPARE(Shared->Dialogs.Seen, QStringList());
    }

    // The tree gets a step of its own first. If Ctrl+Z in the editor reached the tree, c would
    // come back and the outline check would fail.
    void ctrlZInTheEditorUndoesTypingOnly()
    {
        TFormMainUnderTest& window = Window();
        window.ViewState().Select(Node("notes/c"));
        QTest::keyClick(window.VisualTree, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        Shared->ClickNode(Node("notes/b"));
        window.Article->setFocus();
        QTRY_VERIFY(window.Article->hasFocus());
        // The Edit menu changes hands with the focus; typing starts once it shows the article's
        // undo item.
        QTRY_VERIFY(window.Action("edit_PopupArticleUndo"));
        QTest::keyClicks(window.Article, QStringLiteral("xy"));
        QVERIFY(window.Article->toPlainText() != QStringLiteral("article of b\n"));
        // One key takes back both letters, because the text document joins characters typed in a
        // row into one undo command.
        QTest::keyClick(window.Article, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window.Article->toPlainText(), QStringLiteral("article of b\n"));
        // The tree's history is untouched: c is still deleted, and its deletion is still the next
        // step to undo.
        QCOMPARE(NestedOutline(window), QStringLiteral("notes(a(a2,a1),b)"));
        QCOMPARE(window.Item("PopupTreeUndo").text(), QStringLiteral("&Undo Delete node"));
        // Back in the tree, Ctrl+Z is the tree's again.
        window.VisualTree->setFocus();
        QTRY_VERIFY(window.Action("edit_PopupTreeUndo"));
        QTest::keyClick(window.VisualTree, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(NestedOutline(window), kNotesOutline);
    }

    void editsPendingInTheEditorAreStoredBeforeAStepIsUndone()
    {
        TFormMainUnderTest& window = Window();
        window.ViewState().Select(Node("notes/c"));
        // This way of deleting asks first, so the answer is queued before the call. The \r in the
        // expected text parts the question from the title.
        Shared->Dialogs.Answers << TDialogAnswer::Yes;
        window.PopupDeleteNodeClick();
        QCOMPARE(Shared->Dialogs.Seen, QStringList { QStringLiteral("confirm: Delete node: \rc") });
        QCOMPARE(NestedOutline(window), QStringLiteral("notes(a(a2,a1),b)"));
        Shared->ClickNode(Node("notes/b"));
        window.Article->setFocus();
        // The cursor is at the start of the article just bound, so the text becomes "new article
        // of b".
        QTest::keyClicks(window.Article, QStringLiteral("new "));
        // Makes sure that the text is still pending in the editor; otherwise the case would prove
        // nothing about the order of storing and undoing.
        QVERIFY(window.ArticleModified);
        // Run from the tree's pop-up while the editor still holds the edits.
        window.PopupTreeUndoClick();
        QCOMPARE(NestedOutline(window), kNotesOutline);
        // Undoing the deletion selects c and so binds the editor to another node. Had the text not
        // been stored in b before that, it would be lost.
        QCOMPARE(Shared->Stored(Node("notes/b")), QByteArray("new article of b\r\n"));
        // The edit is no step: undoing did not bring back the state of the file.
        QVERIFY(window.TreeModified);
    }

    // Follows the saved state as a position in the history: saving moves it, undo leaves it and
    // redo returns to it. Closing and opening then empty the history.
    void theHistoryLivesThroughASaveAndEndsWithNewAndOpen()
    {
        TFormMainUnderTest& window = Window();
        window.ViewState().Select(Node("notes/a"));
        QTest::keyClick(window.VisualTree, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        // The file dialog takes its name from this queue, so it is filled before the command runs.
        Shared->Dialogs.FileNames << Files.filePath(QStringLiteral("notes.qxt"));
        window.MenuSaveAsClick();
        // From here the saved state is the tree without a, and the step that removed a can still
        // be undone.
        QVERIFY(!window.TreeModified);
        CheckItems("&Undo Delete node", true, "&Redo", false);
        // The tree is back to what was first opened, yet it counts as changed, since the file
        // saved last has no a.
        window.PopupTreeUndoClick();
        QVERIFY(window.TreeModified);
        QCOMPARE(window.StatusText(), kUnsaved);
        // Redone, the document is the one just saved again.
        window.PopupTreeRedoClick();
        QVERIFY(!window.TreeModified);
        QCOMPARE(NestedOutline(window), QStringLiteral("notes(b,c(c1))"));

        // Read-only mode allows neither.
        window.SetReadOnlyMode(true);
        // Read-only mode disables the item but keeps its caption: the history is held, not
        // dropped.
        CheckItems("&Undo Delete node", false, "&Redo", false);
        window.SetReadOnlyMode(false);
        CheckItems("&Undo Delete node", true, "&Redo", false);

        window.MenuCloseClick();
        QCOMPARE(NestedOutline(window), QStringLiteral("<new file>"));
        // Ends the title edit of the new root. CheckItems() needs the focus in the tree to find
        // the Edit menu copies.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        CheckItems("&Undo", false, "&Redo", false);
        window.PopupTreeAddNodeClick();
        // Giving up the title edit does not take the insertion back; it remains a step to undo.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        CheckItems("&Undo Insert node", true, "&Redo", false);
        window.OpenTreeFile(Shared->FilePath());
        CheckItems("&Undo", false, "&Redo", false);
        // Nothing to undo: the command beeps.
        window.PopupTreeUndoClick();
        // Only the last entry is compared, because Seen also holds the dialogs from earlier in
        // this case.
        QCOMPARE(Shared->Dialogs.Seen.constLast(), QStringLiteral("beep"));
    }

    void importedTextFilesAreOneStep()
    {
        TFormMainUnderTest& window = Window();
        // WriteFile() gives back the path written, so this is one answer to the file dialog that
        // names two files.
        Shared->Dialogs.FileLists << QStringList {
            WriteFile(Files.filePath(QStringLiteral("one.txt")), "first"),
            WriteFile(Files.filePath(QStringLiteral("two.txt")), "second"),
        };
        window.Nodes1Click();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Each file becomes a child of the selected b, titled with its name without the extension,
        // in the order given.
        QCOMPARE(NestedOutline(window), QStringLiteral("notes(a(a2,a1),b(one,two),c(c1))"));
        CheckItems("&Undo Import text files", true, "&Redo", false);
        // A single undo must remove both nodes; with one step per file, "one" would still be
        // there.
        window.PopupTreeUndoClick();
        QCOMPARE(NestedOutline(window), kNotesOutline);
        QCOMPARE(window.ViewState().Selected(), Node("notes/b"));
        QCOMPARE(window.Article->toPlainText(), QStringLiteral("article of b\n"));
    }

private:
    // Acts on the current selection, so the caller selects the node first. A failed check in here
    // leaves only this function, and the caller goes on to its own comparisons.
    void Run(TStep step)
    {
        TFormMainUnderTest& window = Window();
        TVisualTree& tree = *window.VisualTree;
        switch (step) {
        case TStep::DeleteByKey:
            QTest::keyClick(&tree, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case TStep::MoveByKey:
            QTest::keyClick(&tree, Qt::Key_Up, Qt::ShiftModifier);
            break;
        // No real drag is run: a click on the row stands for its start, and the drop event goes
        // straight to the window's handler. visualRect() gives viewport coordinates, which is why
        // the clicks go to the viewport.
        case TStep::DragAndDrop: {
            TTreeNode* dragged = window.ViewState().Selected();
            const QPoint from = tree.visualRect(window.Model().IndexOf(dragged)).center();
            QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, from);
            QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, from);
            const QPoint at = tree.visualRect(window.Model().IndexOf(Node("notes/c"))).center();
            QMimeData data;
            // The payload is empty, so the node to move cannot come from it; the data carries only
            // the format.
            data.setData(QLatin1String(TVisualTree::kNodeMimeType), QByteArray());
            // The event keeps a pointer to data, which must outlive it, hence the order of the two
            // declarations.
            QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, {});
            window.VisualTreeDragDrop(drop);
            break;
        }
        case TStep::RenameInPlace: {
            QTest::keyClick(&tree, Qt::Key_F2);
            // The title is edited in a line edit inside the tree, reached through the focus;
            // Return commits the text.
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            editor->setText(QStringLiteral("bee"));
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        }
        case TStep::SortByKey:
            QTest::keyClick(&tree, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        }
    }

    // The captions and states of the undo items, in the tree's pop-up and in the Edit menu that
    // mirrors it while the tree has the focus.
    void CheckItems(const QString& undo, bool undoEnabled, const QString& redo, bool redoEnabled)
    {
        TFormMainUnderTest& window = Window();
        // The empty prefix names the item of the pop-up, "edit_" its copy in the Edit menu. The
        // copies are there only while the tree has the focus, so callers must see to that first.
        for (const char* prefix : { "", "edit_" }) {
            QAction* undoItem = window.Action(std::string(prefix) + "PopupTreeUndo");
            QAction* redoItem = window.Action(std::string(prefix) + "PopupTreeRedo");
            QVERIFY2(undoItem && redoItem, prefix);
            QCOMPARE(undoItem->text(), undo);
            QCOMPARE(undoItem->isEnabled(), undoEnabled);
            QCOMPARE(redoItem->text(), redo);
            QCOMPARE(redoItem->isEnabled(), redoEnabled);
        }
        // Undo, redo and a separator must be the first three entries, in this order.
        QCOMPARE(window.PopupTree->actions().at(0)->text(), undo);
        QCOMPARE(
            window.PopupTree->actions().at(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        // The order of the list counts: the first shortcut, Ctrl+Y, is the one a menu shows.
        QCOMPARE(window.PopupTree->actions().at(1)->shortcuts(),
            QList<QKeySequence>({ QKeySequence(QStringLiteral("Ctrl+Y")),
                QKeySequence(QStringLiteral("Ctrl+Shift+Z")) }));
        QVERIFY(window.PopupTree->actions().at(2)->isSeparator());
    }

    // Valid from initTestCase() to cleanupTestCase(), while Shared holds the fixture.
    TFormMainUnderTest& Window() const { return Shared->Form(); }
    // Finds a node by the titles from the root down, as in "notes/b". The result depends on the
    // tree at the time of the call.
    TTreeNode* Node(const QString& path) const { return Shared->Node(path); }

    std::unique_ptr<TArticleFixture> Shared;
};

QTEST_MAIN(TestTreeUndo)
#include "tst_tree_undo.moc"
