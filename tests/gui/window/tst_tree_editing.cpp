// SPDX-License-Identifier: GPL-3.0-or-later
// The tree editing commands through the main window: creating, deleting and renaming nodes,
// titles from the clipboard and the clock, moves, drops, sorting, expanding and collapsing, the
// tree's keys, read-only mode, and the view keeping its state through all of it.
#include "support/article_fixture.h"

#include "app/editor/date_time_text.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/title_order.h"
#include "app/treeview/tree_model.h"
#include "app/treeview/visual_tree.h"
#include "tree/tree.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <map>
#include <memory>

using vornell::TTreeNode;

namespace {

using Mods = Qt::KeyboardModifiers;

// A tree file of "level title" lines; the root takes the file's name.
QByteArray Document(const QStringList& nodes)
{
    // Builds the file's text from the short form: "2 a1" becomes a node block with the title line
    // "a1" followed by the level line "2".
    QByteArray bytes = "<qx-Vornell version 0.9>\r\n";
    for (const QString& node : nodes) {
        // Only the first blank parts level and title, so a title may have blanks of its own.
        const qsizetype blank = node.indexOf(QLatin1Char(' '));
        bytes += "<node>\r\n" + node.mid(blank + 1).toUtf8() + "\r\n" + node.left(blank).toUtf8()
            + "\r\n";
        // In kNotes only b ends in this letter, which makes it the one node with an article. Tests
        // use that to see whose article is shown or stored.
        if (node.endsWith(QLatin1String("b")))
            bytes += "article of b\r\n";
        bytes += "<end node> 5P9i0s8y19Z\r\n";
    }
    return bytes;
}

// The same tree in two forms: the lines for Document(), and the nested outline, which puts the
// children in brackets after their parent. init() compares them through the opened file, so a
// change to one needs the other changed as well.
const QStringList kNotes = { "0 notes", "1 a", "2 a1", "2 a2", "1 b", "1 c", "2 c1" };
const QString kNotesOutline = QStringLiteral("notes(a(a1,a2),b,c(c1))");

// A tab's caption as it shows, an "&" marking the access key left out, as screen readers have it.
QString ShownTabText(QTabBar& tabs)
{
    // The accessible interface has one child for each tab, and child 0 is the first tab.
    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(&tabs)->child(0);
    return tab ? tab->text(QAccessible::Name) : QString();
}

} // namespace

// All tests share one window, made in initTestCase(), because starting one is slow. init() brings
// it back to the notes tree before every test and every data row, and cleanup() closes a title
// editor left open. Tests act through keys, mouse events or the window's own handlers, then
// compare the nested outline, the selection, TreeModified and the dialogs seen. Settings that
// init() does not restore have to be put back by the test that changes them.
class TestTreeEditing : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This slot hides the one of the same name in the base class, which therefore has to be
        // called by hand to set up the isolated settings.
        TIsolatedSettingsTest::initTestCase();
        // The sort follows the user's locale; the tests fix it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Shared = std::make_unique<TArticleFixture>(Document(kNotes), QStringLiteral("notes.qxt"));
        // Started and activated with time to spare: a loaded machine may be slow to do either.
        QVERIFY(Shared->TWindowFixture::Start());
        Shared->Form().activateWindow();
        // The tests check which widget has the focus, and a window that is not active gives none
        // of its widgets the focus.
        QTRY_VERIFY_WITH_TIMEOUT(Shared->Form().isActiveWindow(), 20000);
    }

    // Destroys the window once, after the last test. Window() and Node() must not be used from
    // then on.
    void cleanupTestCase() { Shared.reset(); }

    // Every test starts from the notes tree, just opened, with its first level expanded and b
    // selected in a focused tree.
    void init()
    {
        TFormMainUnderTest& window = Window();
        window.VisualTree->setFocus();
        // Comes before the tree is rebuilt: a test that failed half-way may have left read-only
        // mode on, and the editing commands do nothing in that mode.
        window.SetReadOnlyMode(false);
        // Opening clears only the first top-level node's subtree.
        while (TTreeNode* top = window.Nodes.GetFirstNode())
            window.Tree->DeleteNode(top);
        // Reads the file again from disk, so titles, order and articles changed by the test before
        // are gone. Node pointers kept from earlier are no longer valid.
        window.OpenTreeFile(Shared->FilePath());
        // Opens only the root's own level: a and c stay collapsed, which several tests rely on.
        window.ViewState().Expand(window.Nodes.GetFirstNode(), false);
        window.ViewState().Select(Node("notes/b"));
        window.VisualTree->setFocus();
        // Confirmations and StatusTexts are not emptied here. Tests that look at them either clear
        // them first or look only at the last entry.
        Shared->Dialogs.Seen.clear();
        Shared->Dialogs.Answers.clear();
        Shared->Dialogs.Unscripted.clear();
        QGuiApplication::clipboard()->clear();
        // Checks the starting point itself, so a reset that went wrong shows up here and not as a
        // puzzling failure further on.
        QCOMPARE(NestedOutline(window), kNotesOutline);
        QVERIFY(!window.TreeModified);
    }

    void cleanup()
    {
        // Escape goes to the widget with the focus, which is the title editor while one is open.
        // Left open, it would still be there when init() deletes its node.
        if (Window().ViewState().IsEditing())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Checked after every test: a dialog for which the test had no answer ready makes it fail.
        QCOMPARE(Shared->Dialogs.Unscripted, QStringList());
    }

    // Each row is one key press on a selected node. For a key that is refused the expected outline
    // is kNotesOutline, and treeKeys() takes from this that the tree must not be marked as
    // changed.
    void treeKeys_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<Mods>("modifiers");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("selectedAfter"); // a path, or "new" for the new node
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<bool>("editing");
        const Mods shift = Qt::ShiftModifier;
        const Mods ctrl = Qt::ControlModifier;
        const Mods ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        const QStringList beep { QStringLiteral("beep") };
        // The node changes places with the sibling above it, and a keeps its children in the move.
        QTest::newRow("Shift+Up") << "notes/b" << int(Qt::Key_Up) << shift
                                  << "notes(b,a(a1,a2),c(c1))"
                                  << "notes/b" << QStringList() << false;
        QTest::newRow("Shift+Up on the first child beeps")
            << "notes/a" << int(Qt::Key_Up) << shift << kNotesOutline << "notes/a" << beep << false;
        QTest::newRow("Shift+Down")
            << "notes/a/a1" << int(Qt::Key_Down) << shift << "notes(a(a2,a1),b,c(c1))"
            << "notes/a/a1" << QStringList() << false;
        QTest::newRow("Shift+Down on the last child beeps")
            << "notes/c" << int(Qt::Key_Down) << shift << kNotesOutline << "notes/c" << beep
            << false;
        // The node becomes the last child of the sibling above it, and its own child goes along: c
        // ends up in b as c(c1).
        QTest::newRow("Shift+Right")
            << "notes/c" << int(Qt::Key_Right) << shift << "notes(a(a1,a2),b(c(c1)))"
            << "notes/b/c" << QStringList() << false;
        // A first child has no sibling above it that could take it in.
        QTest::newRow("Shift+Right on the first child beeps")
            << "notes/a/a1" << int(Qt::Key_Right) << shift << kNotesOutline << "notes/a/a1" << beep
            << false;
        // The node leaves its parent and becomes the parent's next sibling, so a1 lands between a
        // and b.
        QTest::newRow("Shift+Left")
            << "notes/a/a1" << int(Qt::Key_Left) << shift << "notes(a(a2),a1,b,c(c1))"
            << "notes/a1" << QStringList() << false;
        // One step further left would put the node beside the root, which this key refuses.
        QTest::newRow("Shift+Left under the root beeps")
            << "notes/a" << int(Qt::Key_Left) << shift << kNotesOutline << "notes/a" << beep
            << false;
        QTest::newRow("Insert adds a child")
            << "notes/b" << int(Qt::Key_Insert) << Mods() << "notes(a(a1,a2),b(New subject),c(c1))"
            << "new" << QStringList() << true;
        QTest::newRow("Ctrl+I adds a child")
            << "notes/c" << int(Qt::Key_I) << ctrl << "notes(a(a1,a2),b,c(c1,New subject))"
            << "new" << QStringList() << true;
        QTest::newRow("Shift+Insert inserts after")
            << "notes/a" << int(Qt::Key_Insert) << shift << "notes(a(a1,a2),New subject,b,c(c1))"
            << "new" << QStringList() << true;
        // Inserting before b gives the same outline as inserting after a in the row above: both
        // put the new node between the two.
        QTest::newRow("Ctrl+Shift+Insert inserts before")
            << "notes/b" << int(Qt::Key_Insert) << ctrlShift
            << "notes(a(a1,a2),New subject,b,c(c1))"
            << "new" << QStringList() << true;
        // Beside the root no node can be inserted, and the key says so with a beep. Enter on the
        // root, two rows further on, is refused without any sound.
        QTest::newRow("Shift+Insert on the root beeps")
            << "notes" << int(Qt::Key_Insert) << shift << kNotesOutline << "notes" << beep << false;
        QTest::newRow("Enter inserts after and edits")
            << "notes/a/a1" << int(Qt::Key_Return) << Mods()
            << "notes(a(a1,New subject,a2),b,c(c1))"
            << "new" << QStringList() << true;
        QTest::newRow("Shift+Enter inserts after without editing")
            << "notes/c" << int(Qt::Key_Return) << shift << "notes(a(a1,a2),b,c(c1),New subject)"
            << "new" << QStringList() << false;
        QTest::newRow("Enter on the root adds nothing")
            << "notes" << int(Qt::Key_Return) << Mods() << kNotesOutline << "notes" << QStringList()
            << false;
        QTest::newRow("Delete on the root beeps") << "notes" << int(Qt::Key_Delete) << Mods()
                                                  << kNotesOutline << "notes" << beep << false;
        // The two extra keys skip the question. The selection moves to the next sibling, b.
        QTest::newRow("Ctrl+Shift+Delete asks nothing")
            << "notes/a" << int(Qt::Key_Delete) << ctrlShift << "notes(b,c(c1))"
            << "notes/b" << QStringList() << false;
    }

    void treeKeys()
    {
        QFETCH(QString, selected);
        QFETCH(int, key);
        QFETCH(Mods, modifiers);
        QFETCH(QString, expected);
        QFETCH(QString, selectedAfter);
        QFETCH(QStringList, seen);
        QFETCH(bool, editing);
        TFormMainUnderTest& window = Window();
        window.ViewState().Select(Node(selected));
        QTest::keyClick(window.VisualTree, Qt::Key(key), modifiers);
        QCOMPARE(NestedOutline(window), expected);
        QCOMPARE(Shared->Dialogs.Seen, seen);
        TTreeNode* now = window.ViewState().Selected();
        QVERIFY(now);
        // A new node is known by its title; the other rows compare the node itself, so a node of
        // the same title elsewhere would not pass.
        if (selectedAfter == QLatin1String("new"))
            QCOMPARE(now->Text(), std::string("New subject"));
        else
            QCOMPARE(now, Node(selectedAfter));
        QCOMPARE(window.ViewState().IsEditing(), editing);
        // The tree is marked exactly when its outline has changed. A refused key leaves the mark
        // off and the status bar blank.
        QCOMPARE(window.TreeModified, expected != kNotesOutline);
        QCOMPARE(window.StatusText(),
            expected != kNotesOutline ? QStringLiteral("Changes are not saved   ")
                                      : QStringLiteral("    "));
        // After a key press the tree keeps the focus, unless the title editor has taken it.
        QVERIFY(window.VisualTree->hasFocus() || editing);
    }

    // A quick key press: the release may come while the press is still handled (the handler
    // lets pending events run), or after Shift has been let go.
    void shiftArrowKeepsTheNodeWhenReleasedEarly_data()
    {
        // Both orders of letting go are tried with a move that is refused, a lying directly under
        // the root, and with one that works, a1 leaving a. An arrow that got through to the view
        // as plain navigation would select some other node.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("shiftFirst");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("selectedAfter");
        QTest::newRow("refused, released during the press")
            << "notes/a" << false << kNotesOutline << "notes/a";
        QTest::newRow("moved, released during the press")
            << "notes/a/a1" << false << "notes(a(a2),a1,b,c(c1))"
            << "notes/a1";
        QTest::newRow("refused, Shift let go first")
            << "notes/a" << true << kNotesOutline << "notes/a";
        QTest::newRow("moved, Shift let go first")
            << "notes/a/a1" << true << "notes(a(a2),a1,b,c(c1))"
            << "notes/a1";
    }

    void shiftArrowKeepsTheNodeWhenReleasedEarly()
    {
        QFETCH(QString, selected);
        QFETCH(bool, shiftFirst);
        QFETCH(QString, expected);
        QFETCH(QString, selectedAfter);
        TFormMainUnderTest& window = Window();
        window.ViewState().Select(Node(selected));
        if (shiftFirst) {
            // Shift is released first, so the arrow's release arrives without it and no longer
            // looks like part of a Shift+Left.
            QTest::keyPress(window.VisualTree, Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyRelease(window.VisualTree, Qt::Key_Shift);
            QTest::keyRelease(window.VisualTree, Qt::Key_Left);
        } else {
            // Waiting when the arrow's press starts, as a quick key's release waits in the queue.
            QTest::keyPress(window.VisualTree, Qt::Key_Shift);
            // The release is in the queue before the press is handled. If the handler lets events
            // run, it meets the release in the middle of its own work.
            QCoreApplication::postEvent(window.VisualTree,
                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Left, Qt::ShiftModifier));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
            // Sent directly, so the press is handled in full before the call returns.
            QApplication::sendEvent(window.VisualTree, &press);
            // Delivers the release if the handler did not let it through, so that the key is up in
            // either case.
            QCoreApplication::sendPostedEvents(window.VisualTree, QEvent::KeyRelease);
        }
        QCOMPARE(NestedOutline(window), expected);
        QCOMPARE(window.ViewState().Selected(), Node(selectedAfter));
    }

    // The same key press is answered both ways: Yes must drop the edits along with the node, No
    // must keep node and edits.
    void deleteAsksAndDiscardsThePendingEdits_data()
    {
        QTest::addColumn<TDialogAnswer>("answer");
        QTest::newRow("yes") << TDialogAnswer::Yes;
        QTest::newRow("no") << TDialogAnswer::No;
    }

    void deleteAsksAndDiscardsThePendingEdits()
    {
        QFETCH(TDialogAnswer, answer);
        TFormMainUnderTest& window = Window();
        // Edits typed into b's article, not stored yet.
        Shared->SetArticle(QStringLiteral("edited, not stored"));
        // The flag is what marks the text in the editor as not yet stored; while it is set, a
        // change of selection would write the text into the node being left.
        window.ArticleModified = true;
        Shared->Dialogs.Answers << answer;
        QTest::keyClick(window.VisualTree, Qt::Key_Delete);
        QCOMPARE(Shared->Dialogs.Seen, QStringList { "confirm: Delete node: \rb" });
        QCOMPARE(Shared->Dialogs.Confirmations.constLast().first, TDialogButtons::YesNo);
        QVERIFY(window.VisualTree->hasFocus());
        // After No the edits are still waiting, neither stored nor lost.
        if (answer == TDialogAnswer::No) {
            QCOMPARE(NestedOutline(window), kNotesOutline);
            QVERIFY(window.ArticleModified);
            return;
        }
        QCOMPARE(NestedOutline(window), QStringLiteral("notes(a(a1,a2),c(c1))"));
        TTreeNode* c = Node("notes/c");
        // With b gone, the sibling that followed it is selected and its article, an empty one, is
        // shown.
        QCOMPARE(window.ViewState().Selected(), c);
        QCOMPARE(window.ArticleNode, c);
        QVERIFY(!window.ArticleModified);
        QVERIFY(window.TreeModified);
        QCOMPARE(window.Article->toPlainText(), QString());
        // Goes through all the nodes left. The only article in the file went with b, so any text
        // found here would be b's edits stored into the wrong node.
        for (TTreeNode* node = window.Nodes.GetFirstNode(); node; node = node->GetNext())
            QCOMPARE(Shared->Stored(node), QByteArray());
    }

    // A root standing alone can be deleted, whereas treeKeys expects Delete on a root with
    // children to beep.
    void deletingTheOnlyNodeLeavesAnEmptyTree()
    {
        TFormMainUnderTest& window = Window();
        window.Tree->ClearTree();
        window.PopupTreeAddNodeClick();
        // Adding a node opens its title for editing; Escape ends that, so the next key reaches the
        // tree.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(window.Nodes.Count(), std::size_t(1));
        QTest::keyClick(window.VisualTree, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(window.Nodes.Count(), std::size_t(0));
        // With no node left, neither the selection nor ArticleNode may keep pointing at the
        // deleted one.
        QCOMPARE(window.ViewState().Selected(), nullptr);
        QCOMPARE(window.ArticleNode, nullptr);
        QCOMPARE(Shared->Dialogs.Seen, QStringList());
    }

    // An empty tree has no node to be a child or a sibling of, so all four commands have to come
    // to the same result: one root named "<new file>", not "New subject".
    void addingIntoAnEmptyTreeMakesTheRoot_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("add child") << "PopupTreeAddNodeClick";
        QTest::newRow("insert before") << "InsertsiblingnodeBeforeClick";
        QTest::newRow("insert after") << "InsertsiblingnodeafterClick";
        QTest::newRow("add child button") << "ButtonAddChildClick";
    }

    void addingIntoAnEmptyTreeMakesTheRoot()
    {
        QFETCH(QString, command);
        TFormMainUnderTest& window = Window();
        window.Tree->ClearTree();
        // Reset after the clearing, so that the mark found below can only come from the command.
        window.TreeModified = false;
        Run(command);
        QCOMPARE(NestedOutline(window), QStringLiteral("<new file>"));
        QCOMPARE(window.ViewState().Selected(), window.Nodes.GetFirstNode());
        QVERIFY(window.ViewState().IsEditing());
        QVERIFY(window.TreeModified);
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
    }

    // A node added inside a collapsed parent would be out of sight, so the parent has to open. The
    // second half checks that moving on to a new node first stores what was typed into the old
    // one.
    void addChildOpensACollapsedNode()
    {
        TFormMainUnderTest& window = Window();
        TTreeNode* c = Node("notes/c");
        window.ViewState().Select(c);
        // c has a child but was left collapsed by init(), which is what makes the opening below a
        // real change.
        QVERIFY(!window.ViewState().IsExpanded(c));
        window.PopupTreeAddNodeClick();
        QCOMPARE(NestedOutline(window), QStringLiteral("notes(a(a1,a2),b,c(c1,New subject))"));
        QVERIFY(window.ViewState().IsExpanded(c));
        QCOMPARE(window.ViewState().Selected(), c->GetLastChild());
        // The new node's empty article is shown, with b's pending edits stored into b.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        window.ViewState().Select(Node("notes/b"));
        Shared->SetArticle(QStringLiteral("new text of b"));
        // Without the flag the text would not count as an edit, and nothing would be stored when
        // the selection moves on.
        window.ArticleModified = true;
        window.InsertsiblingnodeafterClick();
        // The stored article ends its line with a carriage return and a line feed, though the text
        // was set without any line end.
        QCOMPARE(Shared->Stored(Node("notes/b")), QByteArray("new text of b\r\n"));
        QCOMPARE(window.Article->toPlainText(), QString());
        QCOMPARE(NestedOutline(window),
            QStringLiteral("notes(a(a1,a2),b,New subject,c(c1,New subject))"));
    }

    // Goes through one edit after another in the same node and looks at what each leaves in the
    // title and in TreeModified. The node is reached as the second child of the root, because its
    // path changes with its title.
    void renameInPlace()
    {
        TFormMainUnderTest& window = Window();
        window.PopupTreeEditClick();
        QVERIFY(window.ViewState().IsEditing());
        // The view makes the line edit only when editing starts and gives it the focus, so it has
        // to be fetched anew for each edit.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // Shift with an arrow selects text in the editor; nothing moves.
        QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        // The title is the same as before, yet after the arrow key the tree counts as changed.
        // Opening the editor and pressing only Enter, at the end of this test, does not mark it.
        QVERIFY(window.TreeModified);
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
        QCOMPARE(NestedOutline(window), kNotesOutline);
        editor->setText(QStringLiteral(" Bees "));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!window.ViewState().IsEditing());
        // Blanks at either end are part of the title and are not trimmed.
        QCOMPARE(Node("notes")->Child(1)->Text(), std::string(" Bees "));

        // Escape keeps the old title, Enter alone marks nothing.
        window.TreeModified = false;
        window.PopupTreeEditClick();
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText(QStringLiteral("never"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(window.TreeModified);
        // Cleared once more, so that an edit closed with its text untouched is judged by itself.
        window.TreeModified = false;
        window.PopupTreeEditClick();
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!window.TreeModified);
        QCOMPARE(Node("notes")->Child(1)->Text(), std::string("never"));
    }

    // Keys the edit box has no use for stay with it: the tree's navigation would end the edit.
    void renameKeepsTheEditBoxKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Mods>("modifiers");
        // Makes eight rows: four keys, each without and with Shift. With Shift, Up and Down are
        // also the tree's keys for moving a node, which must not act while a title is being
        // edited.
        for (const Mods modifiers : { Mods(), Mods(Qt::ShiftModifier) }) {
            const char* shift = modifiers ? "Shift+" : "";
            QTest::addRow("%sUp", shift) << int(Qt::Key_Up) << modifiers;
            QTest::addRow("%sDown", shift) << int(Qt::Key_Down) << modifiers;
            QTest::addRow("%sPage Up", shift) << int(Qt::Key_PageUp) << modifiers;
            QTest::addRow("%sPage Down", shift) << int(Qt::Key_PageDown) << modifiers;
        }
    }

    void renameKeepsTheEditBoxKeys()
    {
        QFETCH(int, key);
        QFETCH(Mods, modifiers);
        TFormMainUnderTest& window = Window();
        TTreeNode* b = Node("notes/b");
        window.PopupTreeEditClick();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // End puts the cursor behind the title and drops any selection, so "xy" is added to "b".
        // Typed over a selected title it would have replaced it.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("xy"));
        QTest::keyClick(editor, Qt::Key(key), modifiers);
        QVERIFY(window.ViewState().IsEditing());
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(window.ViewState().Selected(), b);
        // What is typed stays in the editor until Enter; the node still has its old title here.
        QCOMPARE(b->Text(), std::string("b"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!window.ViewState().IsEditing());
        // The text typed before the key is still there afterwards: the key neither ended the edit
        // nor changed what was in the box.
        QCOMPARE(NestedOutline(window), QStringLiteral("notes(a(a1,a2),bxy,c(c1))"));
        QCOMPARE(window.ViewState().Selected(), b);
    }

    void copyTitle()
    {
        TFormMainUnderTest& window = Window();
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        // With no node selected there is no title to copy, and what the clipboard holds must
        // survive the command.
        window.ViewState().Select(nullptr);
        window.PopupTreeCopyClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        window.ViewState().Select(Node("notes/a/a2"));
        window.PopupTreeCopyClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a2"));
        QVERIFY(!window.TreeModified);
    }

    void titleFromClipboard_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain, untrimmed") << " Seeds "
                                          << " Seeds ";
        // Text of nothing but blanks, tabs and line ends would leave a node without a visible
        // title, so the old title stays and the tree is not marked.
        QTest::newRow("only blanks change nothing") << " \t\r\n "
                                                    << "b";
        // A title is a single line. Each kind of line end turns into one blank, and a carriage
        // return with its line feed counts as one line end, not two.
        QTest::newRow("lines become one") << "one\r\ntwo\nthree\rfour"
                                          << "one two three four";
        // The control character 01 becomes a blank, while the tab is kept as it is.
        QTest::newRow("control characters cleaned") << QStringLiteral("a\u0001b\tc") << "a b\tc";
        // A tab bar takes a single "&" as the mark of an access key and hides it. The title must
        // show it in the tab all the same.
        QTest::newRow("an ampersand is no access key") << "Salt & pepper"
                                                       << "Salt & pepper";
    }

    void titleFromClipboard()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, title);
        TFormMainUnderTest& window = Window();
        QGuiApplication::clipboard()->setText(clipboard);
        window.Fromclipboard1Click();
        QCOMPARE(QString::fromStdString(Node("notes")->Child(1)->Text()), title);
        // The row that keeps "b" must not mark the tree; the others must.
        QCOMPARE(window.TreeModified, title != QLatin1String("b"));
        // The tab shows the article's node, so the new title has to reach it as well.
        QCOMPARE(ShownTabText(*window.TabsArticles), title);
    }

    // The three commands are run one after the other on b, and each replaces the title left by the
    // one before.
    void titleFromTheClock()
    {
        TFormMainUnderTest& window = Window();
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        const QString today = ShortDateText(QDate::currentDate());
        window.MenuTreeInsertDateClick();
        TTreeNode* b = Node("notes")->Child(1);
        QCOMPARE(QString::fromStdString(b->Text()), today);
        window.MenuTreeInsertDateandTimeClick();
        const QString both = QString::fromStdString(b->Text());
        // The form is date, two blanks, time. The character behind the two blanks must not be a
        // third one, which proves that a time follows without fixing what it is.
        QVERIFY2(both.startsWith(today + QStringLiteral("  ")) && both.size() > today.size() + 2
                && both.at(today.size() + 2) != QLatin1Char(' '),
            qPrintable(both));
        window.MenuTreeInsertTimeClick();
        QVERIFY(!b->Text().empty());
        QVERIFY(window.TreeModified);
        // The commands set the title directly and must not go by way of the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    // Called as commands, not by key, these refusals explain themselves in a message instead of a
    // beep. An empty tree is tried beside a tree without a selection, since both leave the command
    // without a node to work on.
    void moveRefusalsSayWhy_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("selected"); // empty: none; "-": an empty tree
        QTest::addColumn<QString>("message");
        QTest::newRow("up, none selected") << "PopupMenuTreeMoveUpClick"
                                           << ""
                                           << "No node selected";
        QTest::newRow("right, empty tree") << "PopupMenuTreeMoveRightClick"
                                           << "-"
                                           << "No node selected";
        QTest::newRow("siblings right, none selected") << "Movesiblingsright1Click"
                                                       << ""
                                                       << "No node selected";
        QTest::newRow("siblings right, empty tree") << "Movesiblingsright1Click"
                                                    << "-"
                                                    << "No node selected";
        QTest::newRow("siblings right, root") << "Movesiblingsright1Click"
                                              << "notes"
                                              << "Can not perform this operation on the root node";
        QTest::newRow("children left, none selected") << "Moveallchildrenonelevelup1Click"
                                                      << ""
                                                      << "No node selected";
        QTest::newRow("children left, root") << "Moveallchildrenonelevelup1Click"
                                             << "notes"
                                             << "Can not perform this operation on the root node";
    }

    void moveRefusalsSayWhy()
    {
        QFETCH(QString, command);
        QFETCH(QString, selected);
        QFETCH(QString, message);
        TFormMainUnderTest& window = Window();
        // The dash cannot be mistaken for a path, as every path here starts with "notes".
        if (selected == QLatin1String("-"))
            window.Tree->ClearTree();
        else
            window.ViewState().Select(selected.isEmpty() ? nullptr : Node(selected));
        const QString before = NestedOutline(window);
        Run(command);
        QCOMPARE(Shared->Dialogs.Seen, QStringList { QStringLiteral("message: ") + message });
        QCOMPARE(NestedOutline(window), before);
        QVERIFY(!window.TreeModified);
    }

    // Moves several nodes at a time. Both commands mark the tree only if there was something to
    // move.
    void bulkMoves()
    {
        TFormMainUnderTest& window = Window();
        window.ViewState().Select(Node("notes/a"));
        window.Movesiblingsright1Click();
        // The siblings below a, here b and c, follow a's own children in their old order, and c
        // keeps its child.
        QCOMPARE(NestedOutline(window), QStringLiteral("notes(a(a1,a2,b,c(c1)))"));
        QVERIFY(window.TreeModified);
        QCOMPARE(window.ViewState().Selected(), Node("notes/a"));
        // The last of its siblings: nothing to move, nothing marked.
        window.TreeModified = false;
        // a is now the root's only child.
        window.Movesiblingsright1Click();
        QVERIFY(!window.TreeModified);
        window.Moveallchildrenonelevelup1Click();
        // All children of a go up, not only the two that came in before. They follow a in their
        // order, so the result is not the tree the test began with.
        QCOMPARE(NestedOutline(window), QStringLiteral("notes(a,a1,a2,b,c(c1))"));
        QVERIFY(window.TreeModified);
        window.TreeModified = false;
        // a has no children left to move.
        window.Moveallchildrenonelevelup1Click();
        QVERIFY(!window.TreeModified);
        QCOMPARE(Shared->Dialogs.Seen, QStringList());
        // An information box, with its icon.
        Shared->Dialogs.Answers = { TDialogAnswer::Ok };
        // The list may still hold entries from earlier tests, and the count below is exact.
        Shared->Dialogs.Confirmations.clear();
        window.Draganddrop1Click();
        QCOMPARE(Shared->Dialogs.Confirmations.size(), 1);
        QCOMPARE(Shared->Dialogs.Confirmations.constFirst().first, TDialogButtons::Ok);
        QCOMPARE(Shared->Dialogs.Confirmations.constFirst().second, TDialogIcon::Information);
        // The text is compared in full; its lines are broken by single carriage returns.
        QCOMPARE(Shared->Dialogs.Seen.constLast(),
            QStringLiteral("confirm: Vornell help on drag-and-drop.\r\rYou can also move "
                           "nodes/subtrees manually with your mouse \rinside Vornell using drag "
                           "and drop: \r\rDragging a node or subtree with your mouse and "
                           "dropping\rit into a target node makes the dropped node/subtree a "
                           "child\rof the target node. \r\rDragging a node or subtree, while "
                           "holding the keyboard shift\rkey down, makes the dropped "
                           "node/subtree a sibling of the target node. \rThis is useful for "
                           "manually changing the order of sibling nodes."));
    }

    // accepted is what dragging over the target answers; expected is the tree after the drop. The
    // two are apart because some drops are accepted and still move nothing. In every accepted row
    // a is open, so that its children can be reached.
    void drops_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Mods>("modifiers");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("selectedAfter");
        const Mods none;
        const Qt::MouseButton left = Qt::LeftButton;
        QTest::newRow("plain: last child of an open node")
            << "notes/c"
            << "notes/a" << left << none << true << "notes(a(a1,a2,c(c1)),b)"
            << "notes/a/c";
        // The dropped node cannot be seen inside a collapsed target, so the target is selected in
        // its place and left as it was.
        QTest::newRow("plain: a collapsed target is selected and stays collapsed")
            << "notes/a"
            << "notes/c" << left << none << true << "notes(b,c(c1,a(a1,a2)))"
            << "notes/c";
        QTest::newRow("Shift: next sibling")
            << "notes/a/a1"
            << "notes/b" << left << Mods(Qt::ShiftModifier) << true << "notes(a(a2),b,a1,c(c1))"
            << "notes/a1";
        QTest::newRow("Shift onto the last child")
            << "notes/a/a1"
            << "notes/c" << left << Mods(Qt::ShiftModifier) << true << "notes(a(a2),b,c(c1),a1)"
            << "notes/a1";
        // With Shift, b would become a sibling of the root that is already its parent. The next
        // row drops a1 on the root in the same way and is accepted, its parent being a.
        QTest::newRow("Shift onto its parent: refused")
            << "notes/b"
            << "notes" << left << Mods(Qt::ShiftModifier) << false << kNotesOutline << "notes/b";
        // a1 becomes a second top-level node, so its path is its title alone.
        QTest::newRow("Shift onto the root from below")
            << "notes/a/a1"
            << "notes" << left << Mods(Qt::ShiftModifier) << true << "notes(a(a2),b,c(c1)),a1"
            << "a1";
        QTest::newRow("Ctrl: nothing moves")
            << "notes/b"
            << "notes/a" << left << Mods(Qt::ControlModifier) << true << kNotesOutline << "notes/b";
        // A node cannot go into its own subtree. The drop is accepted, leaves the tree as it is,
        // and selects the target.
        QTest::newRow("onto a descendant: nothing moves")
            << "notes/a"
            << "notes/a/a1" << left << none << true << kNotesOutline << "notes/a/a1";
        // a1 is a child of a already, so there is nothing such a drop could do.
        QTest::newRow("onto its parent: refused")
            << "notes/a/a1"
            << "notes/a" << left << none << false << kNotesOutline << "notes/a/a1";
        // The drop event in the test always names the left button; what holds this drop back is
        // the right button recorded at the press.
        QTest::newRow("the right button drops nothing")
            << "notes/b"
            << "notes/a" << Qt::RightButton << none << true << kNotesOutline << "notes/b";
    }

    void drops()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(Qt::MouseButton, button);
        QFETCH(Mods, modifiers);
        QFETCH(bool, accepted);
        QFETCH(QString, expected);
        QFETCH(QString, selectedAfter);
        TFormMainUnderTest& window = Window();
        TTreeNode* a = Node("notes/a");
        // a1 has a place on the screen only while a is open, and the events below need one.
        window.ViewState().Expand(a, false);
        window.ViewState().Select(Node(dragged));
        TVisualTree& tree = *window.VisualTree;
        // The press on the dragged node records the button and the keys held.
        QTest::mousePress(tree.viewport(), button, modifiers,
            tree.visualRect(window.Model().IndexOf(Node(dragged))).center());
        QCOMPARE(window.ViewState().Selected(), Node(dragged));
        // Releasing at the same spot keeps the press from turning into a drag run by the view
        // itself. The drag is played by hand from here on.
        QTest::mouseRelease(tree.viewport(), button, modifiers,
            tree.visualRect(window.Model().IndexOf(Node(dragged))).center());
        const QPoint at = tree.visualRect(window.Model().IndexOf(Node(target))).center();
        QMimeData data;
        // The data only names its type and is otherwise empty: which node is dragged is known to
        // the window from the press, not from the drop.
        data.setData(QLatin1String(TVisualTree::kNodeMimeType), QByteArray());
        QDragMoveEvent over(at, Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        // The handlers are called directly with made-up events, since a real drag would run an
        // event loop of its own.
        QCOMPARE(window.VisualTreeDragOver(over), accepted);
        if (accepted) {
            const bool shiftSibling = modifiers == Qt::ShiftModifier;
            TTreeNode* targetNode = Node(target);
            // Node and state are fetched before the drop, because the move may change the target's
            // path.
            const bool targetWasOpen = window.ViewState().IsExpanded(targetNode);
            QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, modifiers);
            window.VisualTreeDragDrop(drop);
            // An accepted drop with the left button marks the tree even in the rows where nothing
            // moves.
            QCOMPARE(window.TreeModified, button == Qt::LeftButton);
            if (!shiftSibling)
                QCOMPARE(window.ViewState().IsExpanded(targetNode), targetWasOpen);
        }
        QCOMPARE(NestedOutline(window), expected);
        QCOMPARE(window.ViewState().Selected(), Node(selectedAfter));
        // What is selected can be seen.
        QVERIFY(
            window.VisualTree->visualRect(window.Model().IndexOf(Node(selectedAfter))).isValid());
        QCOMPARE(Shared->Dialogs.Seen, QStringList());
    }

    void pressOnEmptySpaceSelectsNothing()
    {
        TFormMainUnderTest& window = Window();
        TVisualTree& tree = *window.VisualTree;
        // The point lies 5 pixels from the lower left corner, far below the last row of this small
        // tree.
        QTest::mouseClick(
            tree.viewport(), Qt::LeftButton, {}, QPoint(5, tree.viewport()->height() - 5));
        QCOMPARE(window.ViewState().Selected(), nullptr);
        // Without a selection the editor has no node either, so nothing typed could end up in the
        // node shown before.
        QCOMPARE(window.ArticleNode, nullptr);
        // Then a click on a node selects it, without opening its title for editing.
        Shared->ClickNode(Node("notes/c"));
        QCOMPARE(window.ViewState().Selected(), Node("notes/c"));
        QVERIFY(!window.ViewState().IsEditing());
    }

    void dragOverScrollsNearTheEdges()
    {
        TFormMainUnderTest& window = Window();
        window.Tree->ClearTree();
        TTreeNode* root = window.Tree->AddChildNode(nullptr, "root", vornell::TTitleEdit::None);
        // 200 rows are more than the view can show, so there is something to scroll.
        for (int i = 0; i < 200; ++i)
            window.Tree->AddChildNode(root, "node " + std::to_string(i), vornell::TTitleEdit::None);
        window.ViewState().Expand(root, false);
        // Selecting a node in the middle brings it into view and leaves room to scroll both ways.
        window.ViewState().Select(root->Child(100));
        QScrollBar* bar = window.VisualTree->verticalScrollBar();
        QVERIFY(bar->value() > 0);
        const int before = bar->value();
        QMimeData data;
        // A point 5 pixels below the upper edge. The data has no node type, so the scrolling does
        // not depend on whether a drop would be accepted.
        QDragMoveEvent top(QPoint(60, 5), Qt::MoveAction, &data, Qt::LeftButton, {});
        window.VisualTreeDragOver(top);
        // One call scrolls by one step.
        QCOMPARE(bar->value(), before - bar->singleStep());
        QDragMoveEvent bottom(QPoint(60, window.VisualTree->viewport()->height() - 5),
            Qt::MoveAction, &data, Qt::LeftButton, {});
        window.VisualTreeDragOver(bottom);
        window.VisualTreeDragOver(bottom);
        // One step up and two steps down make one step below the start, which shows that each call
        // scrolls anew.
        QCOMPARE(bar->value(), before + bar->singleStep());
    }

    // The order follows the language and not the character codes: "alpha" before "Alpha", both
    // before "beta", and "béta" behind "Beta" yet before "Zulu". By codes all capitals would come
    // first and the accented title after "beta".
    void sortByTheLocaleCaseSensitive()
    {
        TFormMainUnderTest& window = Window();
        TTreeNode* b = Node("notes/b");
        for (const char* title : { "beta", "Beta", "alpha", "Alpha", "b\xc3\xa9ta", "Zulu" })
            window.Tree->AddChildNode(b, title, vornell::TTitleEdit::None);
        window.ViewState().Select(b);
        window.MenuSortSubtreeAlphabeticallyClick();
        QCOMPARE(NestedOutline(window),
            QString::fromUtf8("notes(a(a1,a2),b(alpha,Alpha,beta,Beta,b\xc3\xa9ta,Zulu),c(c1))"));
        QVERIFY(window.TreeModified);
        // Looked for among all texts, because the note about unsaved changes has replaced it by
        // the time the sort is over.
        QVERIFY(Shared->StatusTexts.contains(QStringLiteral("Sorting one level of subtree  ")));
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));

        // A node without children: marked all the same.
        window.TreeModified = false;
        window.ViewState().Select(Node("notes/a/a1"));
        window.ButtonSortSubtreeClick();
        QVERIFY(window.TreeModified);

        TTitleOrder order(window.Codec());
        // Case decides only between titles that are otherwise equal: "a" comes before "A", but "A"
        // still comes before "b".
        QVERIFY(order.Compare(QStringLiteral("a"), QStringLiteral("A")) < 0);
        QVERIFY(order.Compare(QStringLiteral("A"), QStringLiteral("b")) < 0);
    }

    void sortTheWholeTree()
    {
        TFormMainUnderTest& window = Window();
        window.Tree->AddChildNode(Node("notes/a"), "a0", vornell::TTitleEdit::None);
        // Without a parent the nodes stand beside the root, so the sort has a top level to put in
        // order as well.
        window.Tree->AddChildNode(nullptr, "second", vornell::TTitleEdit::None);
        window.Tree->AddChildNode(nullptr, "First", vornell::TTitleEdit::None);
        const QString unsorted = QStringLiteral("notes(a(a1,a2,a0),b,c(c1)),second,First");
        QCOMPARE(NestedOutline(window), unsorted);
        Shared->Dialogs.Answers << TDialogAnswer::Cancel;
        window.MenuSortTotalTreeClick();
        QCOMPARE(NestedOutline(window), unsorted);
        // The three nodes were added through the tree itself, which does not set the window's
        // mark, so the mark would have to come from the sort that was cancelled.
        QVERIFY(!window.TreeModified);
        QCOMPARE(Shared->Dialogs.Confirmations.constLast().first, TDialogButtons::YesCancel);

        // Emptied so that the first two entries below are those of this sort.
        Shared->StatusTexts.clear();
        Shared->Dialogs.Answers << TDialogAnswer::Yes;
        window.MenuSortTotalTreeClick();
        // Every level is sorted by itself: the three top-level nodes, and a0 before a1 and a2
        // inside a.
        QCOMPARE(NestedOutline(window), QStringLiteral("First,notes(a(a0,a1,a2),b,c(c1)),second"));
        QVERIFY(window.TreeModified);
        QCOMPARE(Shared->Dialogs.Seen,
            QStringList(
                2, QStringLiteral("confirm: Are you sure you want to sort the total tree?")));
        QCOMPARE(Shared->StatusTexts.mid(0, 2),
            QStringList({ QStringLiteral("Sorting all nodes  "), QStringLiteral("  ") }));

        // An empty tree: no question.
        window.Tree->ClearTree();
        // Clearing removes only the first top-level node with what is below it; the two others
        // have to be deleted one by one.
        window.Tree->DeleteNode(window.Nodes.GetFirstNode());
        window.Tree->DeleteNode(window.Nodes.GetFirstNode());
        QCOMPARE(window.Nodes.Count(), std::size_t(0));
        window.TreeModified = false;
        window.MenuSortTotalTreeClick();
        // Still the two questions from above, so the empty tree brought up none.
        QCOMPARE(Shared->Dialogs.Seen.size(), 2);
        QVERIFY(!window.TreeModified);
    }

    // Follows what is open through the one-level and whole-subtree commands. Each step builds on
    // the state left by the one before, so their order matters.
    void expandAndCollapse()
    {
        TFormMainUnderTest& window = Window();
        TTreeNode* root = Node("notes");
        TTreeNode* a = Node("notes/a");
        TTreeNode* c = Node("notes/c");
        window.ViewState().Expand(a, false);
        window.ViewState().Select(root);
        // "Total tree", "One level" under Collapse acts on the selected node too.
        window.Collapseonelevel2Click();
        QVERIFY(!window.ViewState().IsExpanded(root));
        window.Expandonelevel1Click();
        QVERIFY(window.ViewState().IsExpanded(root));
        // a was open before the root was closed and is open again: collapsing one level leaves
        // what is inside alone.
        QVERIFY(window.ViewState().IsExpanded(a));
        QVERIFY(!window.ViewState().IsExpanded(c));
        window.MenuExpandTotalSubtreeClick();
        QVERIFY(window.ViewState().IsExpanded(c));
        window.MenuCollapseTotalSubtreeClick();
        // Opens only the root. That a and c are closed now shows that the collapse before reached
        // them too.
        window.Expandonelevel2Click();
        QVERIFY(window.ViewState().IsExpanded(root));
        QVERIFY(!window.ViewState().IsExpanded(a));
        QVERIFY(!window.ViewState().IsExpanded(c));
        window.ViewState().Select(nullptr);
        // With no node selected both commands have nothing to act on, and the root stays open.
        window.Collapsetotaltree1Click();
        window.Collapseonelevel1Click();
        QVERIFY(window.ViewState().IsExpanded(root));
        // Opening and closing nodes is a matter of the view and never counts as a change of the
        // tree.
        QVERIFY(!window.TreeModified);
    }

    // A node left open inside a collapsed one is closed too when the whole subtree collapses.
    void collapsingASubtreeClosesWhatIsOpenInsideCollapsedNodes()
    {
        TFormMainUnderTest& window = Window();
        TTreeNode* root = Node("notes");
        TTreeNode* a = Node("notes/a");
        window.ViewState().Expand(a, false);
        // Closes the root alone. a is hidden now but remembers that it is open.
        window.ViewState().Collapse(root, false);
        QVERIFY(window.ViewState().IsExpanded(a));
        window.ViewState().Collapse(root, true);
        // Opened again without its subtree, so a shows the state it was left in by the collapse.
        window.ViewState().Expand(root, false);
        QVERIFY(!window.ViewState().IsExpanded(a));
    }

    // Every change reaches the view as the smallest change: the view keeps the selection, the
    // focus and what is open.
    void theViewKeepsItsState()
    {
        TFormMainUnderTest& window = Window();
        TTreeNode* a = Node("notes/a");
        TTreeNode* c = Node("notes/c");
        window.ViewState().Expand(a, false);
        window.ViewState().Select(Node("notes/a/a2"));
        // A model reset would make the view forget selection and open nodes, so none may be sent
        // by any of the commands below.
        QSignalSpy resets(&window.Model(), &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&window.Model(), &QAbstractItemModel::layoutChanged);
        window.PopupMenuTreeMoveUpClick();
        QCOMPARE(window.ViewState().Selected(), Node("notes/a/a2"));
        window.ViewState().Select(Node("notes/b"));
        window.PopupMenuTreeMoveRightClick();
        window.ViewState().Select(a);
        window.MenuSortSubtreeAlphabeticallyClick();
        // Of all the commands here only the sort is reported as a change of layout, and it names a
        // as the one parent affected, so the view can leave the rest alone.
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(layouts[0][0].value<QList<QPersistentModelIndex>>(),
            QList<QPersistentModelIndex> { window.Model().IndexOf(a) });
        window.ViewState().Select(c);
        window.Moveallchildrenonelevelup1Click();
        window.ViewState().Select(Node("notes/c1"));
        // c1 has no sibling after it, so the selection goes back to c, and the next command
        // inserts behind c.
        window.DeleteSelectedNode(TDeleteConfirm::Unasked);
        window.InsertsiblingnodeafterClick();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // In steps: a2 moves up, b moves into a, the sort puts a1 first again, c1 leaves c and is
        // deleted, and the new node comes last.
        QCOMPARE(NestedOutline(window), QStringLiteral("notes(a(a1,a2,b),c,New subject)"));
        QCOMPARE(resets.count(), 0);
        QVERIFY(window.ViewState().IsExpanded(a));
        QCOMPARE(window.ViewState().Selected(), Node("notes/New subject"));
        QVERIFY(window.VisualTree->hasFocus());
    }

    void ctrlTabGoesToTheArticleWhenTabsAreAllowed()
    {
        TFormMainUnderTest& window = Window();
        QAction* allowTabs = window.Action("MenuArticleAllowTabs");
        QVERIFY(allowTabs->isChecked());
        allowTabs->setChecked(false);
        QTest::keyClick(window.VisualTree, Qt::Key_Tab, Qt::ControlModifier);
        // Switched back before the check, as a failed check leaves the function at once and the
        // window is shared with the tests that follow.
        allowTabs->setChecked(true);
        QVERIFY(window.VisualTree->hasFocus());
        // The refresh tick enables the editor again once a node is selected after the open.
        QTRY_VERIFY(window.Article->isEnabled());
        QTest::keyClick(window.VisualTree, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(window.Article->hasFocus());
        // The file ends its lines with two characters; the editor shows a single line feed.
        QCOMPARE(window.Article->toPlainText(), QStringLiteral("article of b\n"));
        // Moving the focus into the article is no edit.
        QVERIFY(!window.TreeModified);
    }

    void shiftF10OpensTheMenuAtTheNode()
    {
        TFormMainUnderTest& window = Window();
        TTreeNode* c = Node("notes/c");
        window.ViewState().Select(c);
        QTest::keyClick(window.VisualTree, Qt::Key_F10, Qt::ShiftModifier);
        // Waits for the menu instead of expecting it at once, as it may open only when events are
        // handled.
        QTRY_VERIFY(window.PopupTree->isVisible());
        // The upper left corner of the node's row, turned into screen coordinates, in which a
        // popup menu gives its position.
        QCOMPARE(window.PopupTree->pos(),
            window.VisualTree->viewport()->mapToGlobal(
                window.VisualTree->visualRect(window.Model().IndexOf(c)).topLeft()));
        window.PopupTree->hide();
        // With no node selected: where the mouse was last pressed.
        const QPoint below(7, window.VisualTree->viewport()->height() - 7);
        // This click does two things: it takes the selection away and leaves the position that the
        // menu has to use.
        QTest::mouseClick(window.VisualTree->viewport(), Qt::LeftButton, {}, below);
        QTest::keyClick(window.VisualTree, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(window.PopupTree->isVisible());
        QCOMPARE(window.PopupTree->pos(), window.VisualTree->viewport()->mapToGlobal(below));
        window.PopupTree->hide();
    }

    // Tries every way to a change in turn: actions, dragging, keys, and the handlers called
    // directly. Each has to refuse by itself, as a disabled action does not stop the others.
    void readOnlyModeChangesNothing()
    {
        TFormMainUnderTest& window = Window();
        window.SetReadOnlyMode(true);
        for (const char* name :
            { "PopupInsertNode", "PopupDeleteNode", "PopupTreeEdit", "PopupPasteNodeName",
                "PopupTreeMove", "PopupTreeSort", "MenuTreeInsertDate", "ButtonInsertBefore",
                "ButtonInsertAfter", "ButtonAddChild", "ButtonDeleteNode", "ButtonSortSubtree" })
            QVERIFY2(!window.Action(name)->isEnabled(), name);
        // Copying, expanding and collapsing change nothing in the tree and stay available.
        for (const char* name : { "Copynode1", "Expand1", "Collapse1" })
            QVERIFY2(window.Action(name)->isEnabled(), name);
        QVERIFY(!window.VisualTree->dragEnabled());
        for (int key : { Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Return })
            QTest::keyClick(window.VisualTree, Qt::Key(key));
        QTest::keyClick(window.VisualTree, Qt::Key_Up, Qt::ShiftModifier);
        // Called past their disabled actions, so the handlers themselves must look at the mode.
        for (const char* command : { "PopupTreeAddNodeClick", "InsertsiblingnodeafterClick",
                 "PopupDeleteNodeClick", "PopupMenuTreeMoveUpClick", "Movesiblingsright1Click",
                 "MenuSortSubtreeAlphabeticallyClick", "MenuSortTotalTreeClick",
                 "MenuTreeInsertDateClick", "PopupTreeEditClick" })
            Run(QString::fromLatin1(command));
        QCOMPARE(NestedOutline(window), kNotesOutline);
        QVERIFY(!window.TreeModified);
        QVERIFY(!window.ViewState().IsEditing());
        // Not even a question or a refusal may appear: the commands end before they get that far.
        QCOMPARE(Shared->Dialogs.Seen, QStringList());
        // Expanding still works.
        window.ViewState().Select(Node("notes/c"));
        window.MenuExpandTotalSubtreeClick();
        QVERIFY(window.ViewState().IsExpanded(Node("notes/c")));
        // The commands must come back with the mode switched off, or the window would stay locked.
        window.SetReadOnlyMode(false);
        QVERIFY(window.Action("PopupTreeMove")->isEnabled());
        QVERIFY(window.VisualTree->dragEnabled());
    }

private:
    // Runs the window's handler of that name.
    void Run(const QString& command)
    {
        // Lets data rows name a command as text. A command used in a new row needs an entry here
        // first.
        static const std::map<QString, void (TFormMain::*)()> handlers = {
            { "PopupTreeAddNodeClick", &TFormMain::PopupTreeAddNodeClick },
            { "InsertsiblingnodeBeforeClick", &TFormMain::InsertsiblingnodeBeforeClick },
            { "InsertsiblingnodeafterClick", &TFormMain::InsertsiblingnodeafterClick },
            { "ButtonAddChildClick", &TFormMain::ButtonAddChildClick },
            { "PopupDeleteNodeClick", &TFormMain::PopupDeleteNodeClick },
            { "PopupTreeEditClick", &TFormMain::PopupTreeEditClick },
            { "PopupMenuTreeMoveUpClick", &TFormMain::PopupMenuTreeMoveUpClick },
            { "PopupMenuTreeMoveRightClick", &TFormMain::PopupMenuTreeMoveRightClick },
            { "Movesiblingsright1Click", &TFormMain::Movesiblingsright1Click },
            { "Moveallchildrenonelevelup1Click", &TFormMain::Moveallchildrenonelevelup1Click },
            { "MenuSortSubtreeAlphabeticallyClick",
                &TFormMain::MenuSortSubtreeAlphabeticallyClick },
            { "MenuSortTotalTreeClick", &TFormMain::MenuSortTotalTreeClick },
            { "MenuTreeInsertDateClick", &TFormMain::MenuTreeInsertDateClick },
        };
        const auto found = handlers.find(command);
        // A failed check leaves only Run(), not the test that called it. The failure is recorded,
        // but the test goes on without the command having run.
        QVERIFY2(found != handlers.end(), qPrintable(command));
        (Window().*(found->second))();
    }

    TFormMainUnderTest& Window() const { return Shared->Form(); }
    // Finds a node by the titles on its way, such as "notes/a/a1". The path follows the tree as it
    // stands, so a node that was moved or renamed is found only under its new path, while a
    // pointer kept from before goes on naming the same node.
    TTreeNode* Node(const QString& path) const { return Shared->Node(path); }

    // Holds the window and its dialog answers from initTestCase() to cleanupTestCase(); it is
    // empty outside that span.
    std::unique_ptr<TArticleFixture> Shared;
};

QTEST_MAIN(TestTreeEditing)
#include "tst_tree_editing.moc"
