// SPDX-License-Identifier: GPL-3.0-or-later
// The search commands as the user meets them: the toolbar, the menus, the keys, the pane checks,
// the history and the case toggle, and the results in the tree and the editor.
#include "support/article_fixture.h"

#include "app/treeview/qt_view_state.h"
#include "app/treeview/visual_tree.h"
#include "tree/tree.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>

#include <algorithm>
#include <tuple>

using vornell::TTreeNode;

namespace {

// search.qxt, opened as "search":
//   search  [Intro: the abc of it]
//     Alpha  [aaa]
//       xAbCx
//       Beta  [find abc here | and ABC again]
//     ABC  [abc]
//       Élan  [élan  abc]
//     Omega  [ abc at the end]
const QString kSearchFile = QStringLiteral("search.qxt");

// The editor's selection as "start+length".
QString Selection(const TFormMainUnderTest& window)
{
    // Qt orders the two ends, so the length is never negative whichever way the selection was
    // made. With nothing selected the result is the caret position with a zero length, as in
    // "0+0".
    const QTextCursor cursor = window.Article->textCursor();
    return QString::number(cursor.selectionStart()) + QLatin1Char('+')
        + QString::number(cursor.selectionEnd() - cursor.selectionStart());
}

// Gives the path of the selected node from the root, such as "search/Alpha/xAbCx", or an empty
// string when no node is selected.
QString SelectedTitle(const TFormMainUnderTest& window)
{
    const TTreeNode* node = window.ViewState().Selected();
    return node ? window.Tree->GetNodePath(node).c_str() : QString();
}

// The item of a menu by its captions, through its submenus.
QAction* MenuItem(QMenu* menu, const QStringList& captions)
{
    // Stays null when the list of captions is empty, so the caller gets null rather than an
    // arbitrary item.
    QAction* item = nullptr;
    for (const QString& caption : captions) {
        const QList<QAction*> actions = menu ? menu->actions() : QList<QAction*>();
        // The caption must match in full, including the ampersand that marks the mnemonic:
        // "&Search" is found, "Search" is not.
        const auto found = std::find_if(actions.cbegin(), actions.cend(),
            [&](const QAction* action) { return action->text() == caption; });
        if (found == actions.cend())
            return nullptr;
        item = *found;
        // Null for an item without a submenu. If captions remain, the next round then looks
        // through an empty list and the function returns null.
        menu = item->menu();
    }
    return item;
}

// The name a screen reader says for a control.
QString AccessibleName(QWidget* widget)
{
    // Qt may have no interface for the widget, hence the null check. The interface belongs to Qt
    // and must not be deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Lists the items from the top of the drop-down to the bottom, so comparisons check the order as
// well as the content. The text being edited is not included unless it is also an item.
QStringList History(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

} // namespace

// Every test builds its own fixture on a notebook file and drives the window through its actions,
// key events and handlers. Beeps and messages are recorded in the fixture's Dialogs.Seen, so an
// empty list there means that nothing was reported. Tests that check several commands in a row
// clear the list in between.
class TestSearch : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so a mode, a toolbar
    // state or a case setting saved by one run cannot affect the next.
    void init() { ResetSettings(); }

    // Each step: the mode's menu item, then a new search ("new TEXT") or a find again ("again");
    // after each, the selected node, where the focus is and the editor's selection.
    void resultsInTheTreeAndTheEditor_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("steps");
        // Holds one entry per step, as "path focus start+length". For Beta, "search/Alpha/Beta
        // article 18+3" comes from 13 characters of "find abc here", one for the line break and
        // four for "and ".
        QTest::addColumn<QStringList>("expected");
        // Alpha's own title does not contain "abc", so the first hit is xAbCx, matched without
        // regard to case. Beta does not match and the search stays inside Alpha's subtree, so the
        // title ABC further down is not reached.
        QTest::newRow("subtree titles: the tree is focused")
            << "MenuSearchSubtreeNodeTitles"
            << "search/Alpha" << QStringList { "new abc", "again" }
            << QStringList { "search/Alpha/xAbCx tree 0+0", "not found" };
        // "aaa": the second match starts two past the first; then the next node.
        QTest::newRow("subtree articles resume two past the match")
            << "MenuSearchSubtreeArticles"
            << "search/Alpha" << QStringList { "new a", "again", "again" }
            << QStringList { "search/Alpha article 0+1", "search/Alpha article 2+1",
                   "search/Alpha/Beta article 5+1" };
        // CR LF is one character in the editor; é is two bytes and one character.
        QTest::newRow("bytes map onto characters")
            << "MenuSearchAllArticles"
            << "search/Omega" << QStringList { "new ABC", "again", "again", "again", "again" }
            << QStringList { "search article 11+3", "search/Alpha/Beta article 5+3",
                   "search/Alpha/Beta article 18+3", "search/ABC article 0+3",
                   "search/ABC/\u00c9lan article 6+3" };
        // The same node can be hit twice, first by its title and then by its article. In "élan
        // abc" the match starts at character 6, after four letters and two spaces. Omega also
        // contains "abc" but lies outside the subtree.
        QTest::newRow("subtree title, then its article, then the children")
            << "MenuSearchSubtreeArticlesAndNodes"
            << "search/ABC" << QStringList { "new abc", "again", "again", "again" }
            << QStringList { "search/ABC tree 0+0", "search/ABC article 0+3",
                   "search/ABC/\u00c9lan article 6+3", "not found" };
        // In this mode overlapping starts are all found: "aaa" gives 0, 1 and 2. The subtree mode
        // above gives only 0 and 2 for the same article before it moves on.
        QTest::newRow("current article resumes one past the selection start")
            << "MenuSearchArticle"
            << "search/Alpha" << QStringList { "new a", "again", "again" }
            << QStringList { "search/Alpha article 0+1", "search/Alpha article 1+1",
                   "search/Alpha article 2+1" };
        // "élan  abc": the editor's selection start maps back onto the bytes.
        QTest::newRow("current article in UTF-8")
            << "MenuSearchArticle"
            << "search/ABC/\u00c9lan" << QStringList { "new A", "again", "again" }
            << QStringList { "search/ABC/\u00c9lan article 2+1", "search/ABC/\u00c9lan article 6+1",
                   "not found" };
    }

    void resultsInTheTreeAndTheEditor()
    {
        QFETCH(QString, mode);
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        // The start node must be selected before the first search, because the subtree and
        // current-article modes work from the selection.
        window.ViewState().Select(fixture.Node(start));
        window.Action(mode.toStdString())->trigger();
        QStringList actual;
        for (const QString& step : steps) {
            // Cleared for every step, so that a beep from an earlier step is not counted against
            // this one.
            fixture.Dialogs.Seen.clear();
            if (step.startsWith(QLatin1String("new "))) {
                // Drops the four characters of "new ", so "new abc" searches for "abc".
                window.ComboTextToSearch->setEditText(step.mid(4));
                window.ButtonSearch->trigger();
            } else {
                // This button is find again; it carries on from the previous match and does not
                // need the text to be set anew.
                window.ToolbarButton971->trigger();
            }
            if (!fixture.Dialogs.Seen.isEmpty()) {
                // Any report that opens with a beep becomes "not found" here. The exact wording of
                // the messages is checked in the tests below. A report that opens otherwise is
                // copied in full, so that it shows up in the comparison.
                actual << (fixture.Dialogs.Seen.first() == QLatin1String("beep")
                        ? QStringLiteral("not found")
                        : fixture.Dialogs.Seen.join(QLatin1Char('|')));
                // A step that reported something adds only that one entry, which keeps the actual
                // list in step with the expected one.
                continue;
            }
            // The window's own focus: the combo's floating toolbar may still be the active window.
            QWidget* focused = window.focusWidget();
            // The "?" makes focus on any other widget fail the comparison with a readable value.
            const QString focus = focused == window.VisualTree
                ? QStringLiteral("tree")
                : (focused == window.Article ? QStringLiteral("article") : QStringLiteral("?"));
            actual << SelectedTitle(window) + QLatin1Char(' ') + focus + QLatin1Char(' ')
                    + Selection(window);
        }
        // Comparing after the last step rather than in the loop checks the number of entries too.
        QCOMPARE(actual, expected);
    }

    void notFoundMessagesAndFindAgainState()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        // No search has run yet, so there is nothing to continue.
        QVERIFY(!window.MenuSearchAgain->isEnabled());
        // F3 is the menu item's, which is disabled; the button reports not found.
        QTest::keyClick(window.VisualTree, Qt::Key_F3);
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        window.ToolbarButton971->trigger();
        // With no text searched so far, nothing follows the carriage return in the message.
        QCOMPARE(fixture.Dialogs.Seen, (QStringList { "beep", "message: Not found:\r" }));

        fixture.Dialogs.Seen.clear();
        // From the root, the default mode searches the titles of the subtree. The new search stops
        // at xAbCx, the first F3 goes on to ABC and the second finds no further title.
        window.ComboTextToSearch->setEditText(QStringLiteral("abc"));
        window.ButtonSearch->trigger();
        QVERIFY(window.MenuSearchAgain->isEnabled());
        QTest::keyClick(window.VisualTree, Qt::Key_F3);
        QCOMPARE(SelectedTitle(window), QStringLiteral("search/ABC"));
        QTest::keyClick(window.VisualTree, Qt::Key_F3);
        QCOMPARE(fixture.Dialogs.Seen, (QStringList { "beep", "message: Not found:\rabc" }));
        // A find again that runs out of matches disables the menu item, just as a successful
        // search enabled it.
        QVERIFY(!window.MenuSearchAgain->isEnabled());

        fixture.Dialogs.Seen.clear();
        window.Action("MenuSearchArticle")->trigger();
        window.ComboTextToSearch->setEditText(QStringLiteral(" zz "));
        window.ButtonSearch->trigger();
        // The current-article mode puts a space between the colon and the carriage return, unlike
        // the tree modes. The blanks around "zz" belong to the searched text and are kept.
        QCOMPARE(fixture.Dialogs.Seen, (QStringList { "beep", "message: Not found: \r zz " }));
    }

    void findAgainNeverFollowsAGoneNode()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        window.ComboTextToSearch->setEditText(QStringLiteral("abc"));
        window.ButtonSearch->trigger();
        TTreeNode* found = fixture.Node(QStringLiteral("search/Alpha/xAbCx"));
        QCOMPARE(window.ViewState().Selected(), found);
        // Deletes the node directly in the tree while the search record still refers to it as the
        // last match. Find again must then report not found instead of continuing to ABC, which
        // would otherwise be the next hit.
        window.Tree->DeleteNode(found);
        window.ToolbarButton971->trigger();
        QCOMPARE(fixture.Dialogs.Seen, (QStringList { "beep", "message: Not found:\rabc" }));

        // A record left from the file that was closed.
        fixture.Dialogs.Seen.clear();
        // Selecting the root makes the new subtree search cover the whole tree again. With xAbCx
        // deleted, its first hit is ABC.
        fixture.ClickNode(window.Nodes.GetFirstNode());
        window.ButtonSearch->trigger();
        QCOMPARE(SelectedTitle(window), QStringLiteral("search/ABC"));
        // Opening the file again replaces the tree, so the match recorded just above belongs to
        // nodes of the previous one.
        window.OpenTreeFile(fixture.FilePath());
        window.ToolbarButton971->trigger();
        QCOMPARE(fixture.Dialogs.Seen, (QStringList { "beep", "message: Not found:\rabc" }));

        // The current-article mode likewise, once its node is gone.
        fixture.Dialogs.Seen.clear();
        window.Action("MenuSearchArticle")->trigger();
        // The node is looked up by path again, because pointers taken before the reopening no
        // longer apply.
        fixture.ClickNode(fixture.Node(QStringLiteral("search/ABC")));
        window.ButtonSearch->trigger();
        QCOMPARE(Selection(window), QStringLiteral("0+3"));
        window.OpenTreeFile(fixture.FilePath());
        window.ToolbarButton971->trigger();
        QCOMPARE(fixture.Dialogs.Seen, (QStringList { "beep", "message: Not found: \rabc" }));
    }

    // In a view that hides a pane, each command and mode needs its panes.
    void hiddenPanesAreRefused_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("again");
        QTest::addColumn<QString>("error"); // empty: the search runs
        QTest::newRow("article only, subtree nodes")
            << "MenuViewArticle"
            << "MenuSearchSubtreeNodeTitles" << false << "Tree is not visible";
        QTest::newRow("article only, subtree articles")
            << "MenuViewArticle"
            << "MenuSearchSubtreeArticles" << false << "Tree and/or articles are not visible";
        QTest::newRow("article only, subtree, new search")
            << "MenuViewArticle"
            << "MenuSearchSubtreeArticlesAndNodes" << false << "Tree is not visible";
        // This mode touches only the editor, so hiding the tree does not matter.
        QTest::newRow("article only, current article") << "MenuViewArticle"
                                                       << "MenuSearchArticle" << false << QString();
        // A new search in this mode looks at titles first and needs only the tree. Find again may
        // have to go from a title into its article, so the next row expects it to be refused in
        // the same view.
        QTest::newRow("tree only, subtree, new search")
            << "MenuViewTree"
            << "MenuSearchSubtreeArticlesAndNodes" << false << QString();
        QTest::newRow("tree only, subtree, find again")
            << "MenuViewTree"
            << "MenuSearchSubtreeArticlesAndNodes" << true << "Tree and/or article is not visible";
        QTest::newRow("tree only, total tree, find again")
            << "MenuViewTree"
            << "MenuSearchAllArticlesandNodes" << true << "Tree and/or article is not visible";
        // Titles alone are searched, so find again also manages with only the tree visible.
        QTest::newRow("tree only, all nodes, find again")
            << "MenuViewTree"
            << "MenuSearchAllNodeTitles" << true << QString();
        QTest::newRow("tree only, current article")
            << "MenuViewTree"
            << "MenuSearchArticle" << false << "Article is not visible";
        QTest::newRow("tree only, current article, find again")
            << "MenuViewTree"
            << "MenuSearchArticle" << true << "Article is not visible";
    }

    void hiddenPanesAreRefused()
    {
        QFETCH(QString, view);
        QFETCH(QString, mode);
        QFETCH(bool, again);
        QFETCH(QString, error);
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        window.ComboTextToSearch->setEditText(QStringLiteral("abc"));
        // This search runs while both panes are still visible, so that a match is on record for
        // the find again rows and for the comparison at the end.
        window.ButtonSearch->trigger();
        // ABC matches "abc" in both its title and its article, whichever mode the row goes on to
        // choose.
        fixture.ClickNode(fixture.Node(QStringLiteral("search/ABC")));
        window.Action(mode.toStdString())->trigger();
        window.Action(view.toStdString())->trigger();
        // Called directly, so the test does not have to wait for the timer after the view has
        // changed.
        window.TimerUITimer();
        fixture.Dialogs.Seen.clear();
        // A copy taken before the command, to compare the record's node pointers with afterwards.
        const vornell::TTreeSearchRecord before = window.SearchState;
        (again ? window.ToolbarButton971 : window.ButtonSearch)->trigger();
        if (error.isEmpty()) {
            // Only the pane errors are ruled out here. Whether the search finds anything is not
            // part of this check.
            QCOMPARE(fixture.Dialogs.Seen.filter(QStringLiteral("ERROR")), QStringList());
            return;
        }
        QCOMPARE(fixture.Dialogs.Seen, (QStringList { "beep", "message: ERROR:\r\r" + error }));
        if (again) {
            // A refused find again leaves the record as it was, so the search can be continued
            // once the panes are visible again.
            QCOMPARE(window.SearchState.FoundNode, before.FoundNode);
            QCOMPARE(window.SearchState.CurrentNode, before.CurrentNode);
        } else {
            // The refused new search has cleared the match: find again finds nothing.
            QCOMPARE(window.SearchState.FoundNode, nullptr);
        }
    }

    void blankTextAndHistory()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        QComboBox& combo = *window.ComboTextToSearch;
        window.EnterSearchWindow1Click();
        QVERIFY(!window.ToolbarSearch->isHidden());
        QVERIFY(window.MenuToolbarSearch->isChecked());

        // Takes the focus away from the combo, so that the check below shows the refused search
        // brought it back.
        window.VisualTree->setFocus();
        combo.setEditText(QStringLiteral(" \t "));
        window.ButtonSearch->trigger();
        // Text made only of blanks and tabs gives a beep without a message, and it does not enter
        // the history.
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "beep" });
        // Focus changes may need the event loop to run, so the check is retried instead of made
        // once.
        QTRY_VERIFY(combo.hasFocus());
        QCOMPARE(History(combo), QStringList());

        // Enter in the combo searches and moves the focus to the result.
        combo.setEditText(QStringLiteral("abc"));
        QTest::keyClick(&combo, Qt::Key_Return);
        QCOMPARE(SelectedTitle(window), QStringLiteral("search/Alpha/xAbCx"));
        QTRY_VERIFY(window.VisualTree->hasFocus());
        // Only a text no item equals exactly is added.
        for (const char* text : { "ABC", "abc", " abc ", "zzz" }) {
            combo.setEditText(QString::fromLatin1(text));
            QTest::keyClick(&combo, Qt::Key_Return);
        }
        // "abc" was already listed from the first search. "ABC" differs in case and " abc " in its
        // blanks, so each gets an item of its own. New texts go to the end, and texts that were
        // not found are kept too.
        QCOMPARE(History(combo), (QStringList { "abc", "ABC", " abc ", "zzz" }));
        QCOMPARE(combo.currentText(), QStringLiteral("zzz"));
        // Skips the beep of the blank text. "ABC" and "abc" were found and left no entry, so only
        // the last two texts are reported.
        QCOMPARE(fixture.Dialogs.Seen.mid(1),
            (QStringList {
                "beep", "message: Not found:\r abc ", "beep", "message: Not found:\rzzz" }));
        // F4 does not open the list.
        combo.setFocus();
        QTest::keyClick(&combo, Qt::Key_F4);
        QVERIFY(!combo.view()->isVisible());
    }

    // The combo does not complete what is typed from its list of earlier texts.
    void theTypedTextIsSearched()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        QComboBox& combo = *window.ComboTextToSearch;
        window.EnterSearchWindow1Click();
        QTRY_VERIFY(combo.hasFocus());
        // The longer text goes first on purpose: "Alpha" is then the beginning of a listed item,
        // and inline completion would turn it into "Alphabet".
        for (const char* text : { "Alphabet", "Alpha" }) {
            // Empties only the edit line; the list of earlier texts stays and could still offer a
            // completion.
            combo.clearEditText();
            QTest::keyClicks(&combo, QString::fromLatin1(text));
            QTest::keyClick(&combo, Qt::Key_Return);
        }
        // One report for two searches shows that the second one looked for "Alpha" itself.
        QCOMPARE(fixture.Dialogs.Seen, (QStringList { "beep", "message: Not found:\rAlphabet" }));
        QCOMPARE(SelectedTitle(window), QStringLiteral("search/Alpha"));
        QCOMPARE(History(combo), (QStringList { "Alphabet", "Alpha" }));
        QCOMPARE(combo.currentText(), QStringLiteral("Alpha"));
    }

    void ctrlFShowsTheToolbarThenSearches()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        window.ToolbarSearch->hide();
        // The toolbar is hidden directly rather than through its menu item, so the check mark has
        // to be cleared by hand to match.
        window.MenuToolbarSearch->setChecked(false);
        window.ComboTextToSearch->setEditText(QStringLiteral("omega"));
        window.VisualTree->setFocus();
        QTest::keyClick(window.VisualTree, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!window.ToolbarSearch->isHidden());
        QVERIFY(window.MenuToolbarSearch->isChecked());
        QTRY_VERIFY(window.ComboTextToSearch->hasFocus());
        // The first Ctrl+F only showed the toolbar and moved the focus. Had it searched, the
        // selection would already be on Omega.
        QCOMPARE(SelectedTitle(window), QStringLiteral("search"));

        // The toolbar may float as a window of its own and be the active one, so the main window
        // has to be active again before the shortcut is sent.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.VisualTree->setFocus();
        QTest::keyClick(window.VisualTree, Qt::Key_F, Qt::ControlModifier);
        // With the toolbar already visible, the same key runs the search; "omega" matches the
        // title Omega without regard to case.
        QCOMPARE(SelectedTitle(window), QStringLiteral("search/Omega"));
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
    }

    void modesFromEveryMenu()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        // The mode a window starts with after the settings were reset. Tests that choose no mode
        // of their own rely on it.
        QCOMPARE(window.SearchState.SearchType, vornell::SubtreeNodeTitles);
        QCOMPARE(window.ToolbarSearch->windowTitle(), QStringLiteral("Search Subtree Nodes"));
        QCOMPARE(
            AccessibleName(window.ToolbarSearch), QStringLiteral("Search Subtree Nodes toolbar"));

        window.Action("PopupSearchAllArticlesAndNodes")->trigger();
        // The main menu and the pop-up have separate actions for one mode, and both must show the
        // check mark. Their names differ in the case of "and", which matters because they are
        // looked up by name.
        QVERIFY(window.Action("MenuSearchAllArticlesandNodes")->isChecked());
        QVERIFY(window.Action("PopupSearchAllArticlesAndNodes")->isChecked());
        QCOMPARE(window.ToolbarSearch->windowTitle(), QStringLiteral("Search Total Tree"));
        QCOMPARE(AccessibleName(window.ToolbarSearch), QStringLiteral("Search Total Tree toolbar"));
        QCOMPARE(window.SearchState.SearchType, vornell::AllArticlesAndNodes);
        QTRY_VERIFY(window.ComboTextToSearch->hasFocus());

        // The pop-up menus' entries choose a mode and go to the combo without searching.
        const std::tuple<QMenu*, QStringList, int> shortcuts[] = {
            { window.PopupTree, { "&Search", "Subtree" }, vornell::SubtreeArticlesAndNodes },
            { window.PopupTree, { "&Search", "Subtree Articles only" }, vornell::SubtreeArticles },
            { window.PopupTree, { "&Search", "Subtree Nodes only" }, vornell::SubtreeNodeTitles },
            { window.PopupArticle, { "&Search article" }, vornell::CurrentArticle },
        };
        // This text has matches in the notebook, so an entry that searched by mistake would move
        // the focus to a result and fail the focus check in the loop.
        window.ComboTextToSearch->setEditText(QStringLiteral("abc"));
        for (const auto& [menu, captions, mode] : shortcuts) {
            // Moves the focus out of the combo each time, so that every entry has to bring it back
            // by itself.
            window.VisualTree->setFocus();
            QAction* item = MenuItem(menu, captions);
            // Stops with the captions in the output if the item is missing, before the null
            // pointer is used.
            QVERIFY2(item, qPrintable(captions.join(QLatin1Char('|'))));
            item->trigger();
            QCOMPARE(window.SearchState.SearchType, mode);
            QTRY_VERIFY(window.ComboTextToSearch->hasFocus());
        }
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        // The title follows the last entry of the table, which chose the current article.
        QCOMPARE(window.ToolbarSearch->windowTitle(), QStringLiteral("Search Article"));
        QCOMPARE(AccessibleName(window.ToolbarSearch), QStringLiteral("Search Article toolbar"));
    }

    void caseToggleIsMirrored()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        window.ButtonCaseSensitive->trigger();
        QVERIFY(window.MenuCaseSensitive->isChecked());
        // A second trigger switches the setting off again, so mirroring is checked in both
        // directions before the menu item takes its turn.
        window.ButtonCaseSensitive->trigger();
        QVERIFY(!window.ButtonCaseSensitive->isChecked());
        QVERIFY(!window.MenuCaseSensitive->isChecked());
        window.MenuCaseSensitive->trigger();
        QVERIFY(window.MenuCaseSensitive->isChecked());
        QVERIFY(window.ButtonCaseSensitive->isChecked());

        // The search reads the button.
        window.Action("MenuSearchAllNodeTitles")->trigger();
        window.ComboTextToSearch->setEditText(QStringLiteral("abc"));
        window.ButtonSearch->trigger();
        // With case respected, neither "xAbCx" nor "ABC" contains "abc". Without it, both titles
        // would match, as in the tests above.
        QCOMPARE(fixture.Dialogs.Seen, (QStringList { "beep", "message: Not found:\rabc" }));
    }

    // A text typed in the window is sought in the notebook's encoding, also by a find again after
    // the notebook moved to UTF-8.
    void textInAWindows1252Notebook()
    {
        TArticleFixture fixture(
            Fixture(QStringLiteral("cp1252.qxt")), QStringLiteral("cp1252.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        window.Action("MenuSearchAllArticles")->trigger();
        // é is one byte in Windows-1252 but two in UTF-8, so the typed text has to be converted to
        // the notebook's encoding before the bytes are compared.
        window.ComboTextToSearch->setEditText(QStringLiteral("\u00e9"));
        window.ButtonSearch->trigger();
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        QCOMPARE(Selection(window), QStringLiteral("1+1"));

        // An arrow typed at the end moves the notebook to UTF-8 when find again stores it.
        QTextCursor cursor = window.Article->textCursor();
        cursor.movePosition(QTextCursor::End);
        // textCursor() returns a copy, so moving it has no effect on the editor until it is set
        // back.
        window.Article->setTextCursor(cursor);
        // The event is built by hand because it has to carry the arrow as its text. U+2192 does
        // not exist in Windows-1252, which is what forces the change of encoding.
        QKeyEvent arrow(QEvent::KeyPress, 0x2192, Qt::NoModifier, QStringLiteral("\u2192"));
        QCoreApplication::sendEvent(window.Article, &arrow);
        window.ToolbarButton971->trigger();
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Utf8);
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        // The next é is found although its bytes changed with the encoding, so the sought text was
        // converted along with the notebook. The length is still one character, since the editor
        // counts characters and not bytes.
        QCOMPARE(Selection(window), QStringLiteral("5+1"));
    }

    // A text that a Windows-1252 document cannot hold is not found, and the document keeps its
    // encoding.
    void textOutsideTheDocumentsEncoding()
    {
        TArticleFixture fixture(Fixture(QStringLiteral("cp1252.qxt")));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Windows1252);
        window.Action("MenuSearchAllArticles")->trigger();
        // U+0101, an a with a macron, has no code in Windows-1252.
        window.ComboTextToSearch->setEditText(QStringLiteral("\u0101"));
        window.ButtonSearch->trigger();
        // The message shows the character as typed, not a substitute such as "a" or "?".
        QCOMPARE(fixture.Dialogs.Seen, (QStringList { "beep", "message: Not found:\r\u0101" }));
        // Searching alone must not convert the notebook. Only storing text that does not fit, as
        // in the test before, changes the encoding.
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Windows1252);
    }
};

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because a class with Q_OBJECT defined in a source file needs its generated code in the
// same file.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
