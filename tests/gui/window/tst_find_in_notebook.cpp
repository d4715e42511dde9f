// SPDX-License-Identifier: GPL-3.0-or-later
// Find in notebook through the window: the panel, typing and options, jumping, replacing, the
// read-only mode, the errors of patterns, a Windows-1252 notebook and a list longer than it
// holds.
#include "support/article_fixture.h"

#include "app/find/find_panel.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/visual_tree.h"
#include "tree/tree.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeView>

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
// Six node rows and eight match rows, in tree order, with a title match ahead of the article lines
// of the same node. Alpha is absent because neither its title nor "aaa" matches.
const QStringList kAbcRows = { "search", "  Line 1: Intro: the abc of it", "search/Alpha/xAbCx",
    "  Title: xAbCx", "search/Alpha/Beta", "  Line 1: find abc here", "  Line 2: and ABC again",
    "search/ABC", "  Title: ABC", "  Line 1: abc", "search/ABC/\u00c9lan",
    "  Line 1: \u00e9lan  abc", "search/Omega", "  Line 1:  abc at the end" };

// A tree file of records "LEVEL|TITLE|ARTICLE" (article lines separated by "\n").
QByteArray TreeFile(const QStringList& records)
{
    QByteArray bytes = "<qx-Vornell version 0.9>\r\n";
    for (const QString& record : records) {
        // The bar and the line feed are separators here, so neither can be part of a title or an
        // article line.
        const QStringList parts = record.split(QLatin1Char('|'));
        bytes += "<node>\r\n" + parts[1].toUtf8() + "\r\n" + parts[0].toUtf8() + "\r\n";
        // A record without a third part yields an empty article, and empty lines are dropped.
        // "0|root|aab" becomes the title, the level, the line "aab" and the blank line that is
        // written before each end marker.
        for (const QString& line : parts.value(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            bytes += line.toUtf8() + "\r\n";
        bytes += "\r\n<end node> 5P9i0s8y19Z\r\n";
    }
    return bytes;
}

// The panel's controls as the user finds them.
struct TPanel
{
    // Controls are found by object name, and findChild returns null for a name that has changed.
    // The pointers belong to the window, so a TPanel must not outlive its fixture; the tests
    // declare it after the fixture for that reason.
    explicit TPanel(TFormMainUnderTest& window)
        : Window(window)
        , Dock(window.findChild<QDockWidget*>(QStringLiteral("DockFindInNotebook")))
        , Panel(window.findChild<TFindPanel*>(QStringLiteral("FindPanel")))
        , FindText(Panel->findChild<QComboBox*>(QStringLiteral("FindText")))
        , ReplaceText(Panel->findChild<QLineEdit*>(QStringLiteral("ReplaceText")))
        , MatchCase(Panel->findChild<QCheckBox*>(QStringLiteral("FindMatchCase")))
        , WholeWords(Panel->findChild<QCheckBox*>(QStringLiteral("FindWholeWords")))
        , RegularExpression(Panel->findChild<QCheckBox*>(QStringLiteral("FindRegularExpression")))
        , SearchIn(Panel->findChild<QComboBox*>(QStringLiteral("FindSearchIn")))
        , Scope(Panel->findChild<QComboBox*>(QStringLiteral("FindScope")))
        , ResultCount(Panel->findChild<QLabel*>(QStringLiteral("FindResultCount")))
        , Refresh(Panel->findChild<QPushButton*>(QStringLiteral("FindRefresh")))
        , Results(Panel->findChild<QTreeView*>(QStringLiteral("FindResults")))
        , Replace(window.Item("ButtonReplace"))
        , ReplaceAll(window.Item("ButtonReplaceAll"))
    {
    }

    // Opens the panel with its key and types text into the find box.
    void Type(const QString& text)
    {
        QTest::keyClick(&Window, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        // Selecting the old text first makes the first character typed replace it. An empty text
        // would leave the old one in place.
        FindText->lineEdit()->selectAll();
        // Keys for what a US keyboard types; other characters as an input method brings them.
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClicks(FindText->lineEdit(), QString(c));
            else
                FindText->lineEdit()->insert(QString(c));
        }
    }
    // Until the search has ended and no change waits for one.
    bool WaitSettled() const
    {
        // Runs the event loop for up to ten seconds and returns false on a timeout, so callers
        // wrap it in QVERIFY. Rows or counts read without this wait may still belong to the
        // previous text.
        return QTest::qWaitFor([this] { return Panel->Settled(); }, 10000);
    }
    // Every row, the matches indented under their node.
    QStringList Rows() const
    {
        // The model has two levels, nodes and their matches, so two loops reach all rows. The
        // indent is added here and is not part of the row's own text.
        const QAbstractItemModel& model = *Results->model();
        QStringList rows;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex node = model.index(i, 0);
            rows << node.data().toString();
            for (int j = 0; j < model.rowCount(node); ++j)
                rows << QStringLiteral("  ") + model.index(j, 0, node).data().toString();
        }
        return rows;
    }
    // Without the indent that Rows() adds, and empty when there is no current row.
    QString CurrentRow() const { return Results->currentIndex().data().toString(); }

    TFormMainUnderTest& Window;
    QDockWidget* Dock;
    // Must stay declared ahead of the controls: members are initialized in declaration order, and
    // the lookups from FindText to Results go through this pointer.
    TFindPanel* Panel;
    QComboBox* FindText;
    QLineEdit* ReplaceText;
    QCheckBox* MatchCase;
    QCheckBox* WholeWords;
    QCheckBox* RegularExpression;
    QComboBox* SearchIn;
    QComboBox* Scope;
    QLabel* ResultCount;
    QPushButton* Refresh;
    QTreeView* Results;
    // These are the window's actions, not the panel's tool buttons, which are looked up under the
    // same names. Triggering a disabled action does nothing.
    QAction& Replace;
    QAction& ReplaceAll;
};

QString SelectedPath(TArticleFixture& fixture)
{
    // With nothing selected the path is empty. Otherwise the tree's bytes are decoded, so expected
    // paths can be written as text whatever the notebook's encoding.
    const TTreeNode* node = fixture.Form().ViewState().Selected();
    return node ? fixture.Form().Codec().Decode(fixture.Form().Tree->GetNodePath(node)) : QString();
}

QString SelectedText(TArticleFixture& fixture)
{
    return fixture.Form().Article->SelectedText();
}

QString AccessibleName(QWidget* widget)
{
    // Asks the accessibility interface rather than the widget's property, so a name that Qt
    // derives from a button's caption counts too.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

} // namespace

// Each test starts a window of its own, so no search or edit carries over to the next. The usual
// order is to set the options, call Type, wait with WaitSettled and then read the rows or trigger
// a replacement; reading earlier would race with the search.
class TestFindInNotebook : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void init() { ResetSettings(); }

    void opensWithItsKeyAndNamesItsControls()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TPanel panel(window);
        QCOMPARE(window.MainMenuItem({ "&Search", "Find in &notebook..." })->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+Shift+G")));
        QVERIFY(panel.Dock->isHidden());
        QCOMPARE(panel.Dock->windowTitle(), QStringLiteral("Find in notebook"));
        // Sent to the article editor, which shows that the shortcut works while the user is
        // writing there.
        QTest::keyClick(window.Article, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(panel.Dock->isVisible());
        QCOMPARE(window.dockWidgetArea(panel.Dock), Qt::BottomDockWidgetArea);
        // Focus may arrive only after further events, so this is retried instead of checked once.
        QTRY_VERIFY(panel.FindText->lineEdit()->hasFocus());

        // The order must match the expected names below. The two tool buttons are looked up here
        // because the Replace members of TPanel are actions, which have no accessible name.
        const QList<QWidget*> controls = { panel.FindText, panel.ReplaceText, panel.MatchCase,
            panel.WholeWords, panel.RegularExpression, panel.SearchIn, panel.Scope,
            panel.Panel->findChild<QToolButton*>(QStringLiteral("ButtonReplace")),
            panel.Panel->findChild<QToolButton*>(QStringLiteral("ButtonReplaceAll")),
            panel.ResultCount, panel.Results };
        QStringList names;
        for (QWidget* control : controls)
            names << control->accessibleName();
        QCOMPARE(names,
            (QStringList { "Find text", "Replace text", "Match case", "Whole words",
                "Regular expression", "Search in", "Scope", "Replace", "Replace all",
                "Result count", "Results" }));
        // Both combos go into one list, three entries from the first and two from the second. The
        // later tests choose by index, so this order also fixes what index 1 or 2 means to them.
        QStringList choices;
        for (const QComboBox* combo : { panel.SearchIn, panel.Scope })
            for (int i = 0; i < combo->count(); ++i)
                choices << combo->itemText(i);
        QCOMPARE(choices,
            (QStringList { "Titles and articles", "Titles", "Articles", "Whole notebook",
                "Selected subtree" }));
        QCOMPARE(panel.SearchIn->currentIndex(), 0);
        QCOMPARE(panel.Scope->currentIndex(), 0);
    }

    // Each case types its text with its options set; the list and the count follow.
    void resultsAsYouType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("options"); // c: match case, w: whole words, r: regex, t: titles,
                                              // a: articles, s: the selected subtree (search/ABC)
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("any case") << "abc"
                                  << ""
                                  << "8 matches in 6 nodes" << kAbcRows;
        // The title "xAbCx" and the lower-case "abc" lines drop out, which leaves one article line
        // and one title.
        QTest::newRow("match case") << "ABC"
                                    << "c"
                                    << "2 matches in 2 nodes"
                                    << QStringList { "search/Alpha/Beta", "  Line 2: and ABC again",
                                           "search/ABC", "  Title: ABC" };
        // "xAbCx" holds the text inside a longer word and is passed over, and the article "abc" is
        // not searched at all.
        QTest::newRow("whole words, titles")
            << "abc"
            << "wt"
            << "1 matches in 1 nodes" << QStringList { "search/ABC", "  Title: ABC" };
        // Case folding has to work on characters here, since É and é are outside ASCII. Searching
        // articles alone keeps the node's own title out of the list.
        QTest::newRow("decoded text folds its case")
            << "\u00c9LAN"
            << "a"
            << "1 matches in 1 nodes"
            << QStringList { "search/ABC/\u00c9lan", "  Line 1: \u00e9lan  abc" };
        // There is one row per match, not per line: "élan  abc" holds two letters a and so is
        // listed twice, which with "abc" makes three matches.
        QTest::newRow("selected subtree")
            << "a"
            << "sa"
            << "3 matches in 2 nodes"
            << QStringList { "search/ABC", "  Line 1: abc", "search/ABC/\u00c9lan",
                   "  Line 1: \u00e9lan  abc", "  Line 1: \u00e9lan  abc" };
        QTest::newRow("regular expression")
            << "^a{3}$"
            << "r"
            << "1 matches in 1 nodes" << QStringList { "search/Alpha", "  Line 1: aaa" };
        QTest::newRow("no match") << "zzz"
                                  << ""
                                  << "No matches" << QStringList();
        // The error takes the place of the count and the list stays empty.
        QTest::newRow("invalid expression")
            << "a(b"
            << "r"
            << "Invalid regular expression: missing closing parenthesis" << QStringList();
    }

    void resultsAsYouType()
    {
        QFETCH(QString, text);
        QFETCH(QString, options);
        QFETCH(QString, count);
        QFETCH(QStringList, rows);
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TPanel panel(window);
        // Selected before the search because the subtree scope starts from the selected node. For
        // the other rows the selection makes no difference to the expected list.
        window.ViewState().Select(fixture.Node(QStringLiteral("search/ABC")));
        panel.MatchCase->setChecked(options.contains(QLatin1Char('c')));
        panel.WholeWords->setChecked(options.contains(QLatin1Char('w')));
        panel.RegularExpression->setChecked(options.contains(QLatin1Char('r')));
        // Index 1 is titles, 2 is articles and 0 is both. If a row gave both letters, "t" would
        // win.
        panel.SearchIn->setCurrentIndex(
            options.contains(QLatin1Char('t')) ? 1 : (options.contains(QLatin1Char('a')) ? 2 : 0));
        panel.Scope->setCurrentIndex(options.contains(QLatin1Char('s')) ? 1 : 0);
        panel.Type(text);
        QVERIFY(panel.WaitSettled());
        QCOMPARE(panel.ResultCount->text(), count);
        QCOMPARE(panel.ResultCount->accessibleDescription(), count);
        QCOMPARE(panel.Rows(), rows);
        // Red is tied to the error text, so "No matches" has to keep the normal colour.
        const bool red
            = panel.ResultCount->palette().color(QPalette::WindowText) == QColor(Qt::red);
        QCOMPARE(red, count.startsWith(QLatin1String("Invalid")));

        // An option changed later brings the list up to date, and an empty text lists nothing.
        panel.MatchCase->toggle();
        QVERIFY(panel.WaitSettled());
        panel.FindText->lineEdit()->clear();
        QVERIFY(panel.WaitSettled());
        QCOMPARE(panel.Rows(), QStringList());
        QCOMPARE(panel.ResultCount->text(), QString());
        // Even the invalid expression opens no dialog; the label alone reports it.
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
    }

    void tooComplexStopsTheSearch()
    {
        // The first node matches at once. In the second, 40 letters a can be split into pieces of
        // one and two in 165,580,141 ways, and none of them is followed by the "b" the pattern
        // needs, so plain backtracking would go on far too long. The search has to give up and say
        // so.
        TArticleFixture fixture(
            TreeFile({ "0|root|aab", "1|long|" + QString(40, QLatin1Char('a')) + "cb" }),
            QStringLiteral("hard.qxt"));
        QVERIFY(fixture.Start());
        TPanel panel(fixture.Form());
        panel.RegularExpression->setChecked(true);
        panel.Type(QStringLiteral("^(a|aa)+b$"));
        QVERIFY(panel.WaitSettled());
        QCOMPARE(
            panel.ResultCount->text(), QStringLiteral("The regular expression is too complex"));
        QCOMPARE(panel.ResultCount->palette().color(QPalette::WindowText), QColor(Qt::red));
    }

    void jumpsToTheMatches()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TPanel panel(window);
        // The find-next search found something, so its F3 is enabled: in the panel F3 is the
        // panel's.
        window.ComboTextToSearch->setEditText(QStringLiteral("abc"));
        window.ButtonSearch->trigger();
        QVERIFY(window.MenuSearchAgain->isEnabled());
        panel.Type(QStringLiteral("abc"));
        QVERIFY(panel.WaitSettled());

        // No row is current yet, so the first F3 goes to the first match.
        QTest::keyClick(panel.FindText->lineEdit(), Qt::Key_F3);
        QCOMPARE(panel.CurrentRow(), QStringLiteral("Line 1: Intro: the abc of it"));
        QCOMPARE(SelectedPath(fixture), QStringLiteral("search"));
        QCOMPARE(SelectedText(fixture), QStringLiteral("abc"));
        // The jump must not take the focus away, or the next F3 would go to another widget.
        QVERIFY(panel.FindText->lineEdit()->hasFocus());

        // A title match selects the node and leaves the article alone.
        QTest::keyClick(panel.FindText->lineEdit(), Qt::Key_F3);
        QCOMPARE(panel.CurrentRow(), QStringLiteral("Title: xAbCx"));
        QCOMPARE(SelectedPath(fixture), QStringLiteral("search/Alpha/xAbCx"));
        QCOMPARE(SelectedText(fixture), QString());

        // From here F3 is sent to the list, which must carry on from the row reached through the
        // find box. Two presses pass both matches in Beta.
        panel.Results->setFocus();
        QTest::keyClick(panel.Results, Qt::Key_F3);
        QTest::keyClick(panel.Results, Qt::Key_F3);
        QCOMPARE(SelectedPath(fixture), QStringLiteral("search/Alpha/Beta"));
        // The first line "find abc here" has 13 characters, its line break counts as one and "and
        // " adds four: 13 + 1 + 4 = 18.
        QCOMPARE(window.Article->textCursor().selectionStart(), 18);
        QCOMPARE(SelectedText(fixture), QStringLiteral("ABC"));
        QTest::keyClick(panel.Results, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(panel.CurrentRow(), QStringLiteral("Line 1: find abc here"));
        QCOMPARE(window.Article->textCursor().selectionStart(), 5);

        // Enter on a row the keys moved to; "é" is one character in the editor.
        QTest::keyClick(panel.Results, Qt::Key_End);
        // End lands on Omega's match. One step up is the Omega node row, and the second is the
        // match under Élan.
        QTest::keyClick(panel.Results, Qt::Key_Up);
        QTest::keyClick(panel.Results, Qt::Key_Up);
        QCOMPARE(panel.CurrentRow(), QStringLiteral("Line 1: \u00e9lan  abc"));
        QTest::keyClick(panel.Results, Qt::Key_Return);
        QCOMPARE(SelectedPath(fixture), QStringLiteral("search/ABC/\u00c9lan"));
        // Four letters and two spaces come before the match. Counted in UTF-8 bytes it would be 7,
        // because é takes two.
        QCOMPARE(window.Article->textCursor().selectionStart(), 6);
        QCOMPARE(SelectedText(fixture), QStringLiteral("abc"));

        // Past the last match there is none: a beep.
        QTest::keyClick(panel.Results, Qt::Key_F3);
        // The press before this one reached Omega, the last match. This one finds nothing further
        // and does not wrap round to the first row, which the single beep confirms.
        QTest::keyClick(panel.Results, Qt::Key_F3);
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "beep" });
        // The text that was used is kept for the drop-down.
        QCOMPARE(panel.Panel->History(), QStringList { "abc" });
    }

    void replacesOneMatchAndMovesOn()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TPanel panel(window);
        panel.Type(QStringLiteral("abc"));
        QVERIFY(panel.WaitSettled());
        panel.ReplaceText->setText(QStringLiteral("\u00e0 b c"));
        // With no row chosen, the first match.
        panel.Replace.trigger();
        // The stored article is UTF-8 with its line end, so à appears as two bytes.
        QCOMPARE(fixture.Stored(fixture.Node(QStringLiteral("search"))),
            QByteArray("Intro: the \xc3\xa0 b c of it\r\n"));
        QVERIFY(window.TreeModified);
        QCOMPARE(panel.CurrentRow(), QStringLiteral("Title: xAbCx"));
        QCOMPARE(SelectedPath(fixture), QStringLiteral("search/Alpha/xAbCx"));
        // The root had a single match and its new text no longer matches, so both numbers fall by
        // one, from 8 in 6 to 7 in 5.
        QCOMPARE(panel.ResultCount->text(), QStringLiteral("7 matches in 5 nodes"));

        // A replacement that still matches is passed over: the next is the one after it.
        panel.ReplaceText->setText(QStringLiteral("[ABC]"));
        panel.Replace.trigger();
        // The title was rewritten around the match, so the node is now found under its new path.
        QCOMPARE(fixture.Node(QStringLiteral("search/Alpha/x[ABC]x")) != nullptr, true);
        QCOMPARE(panel.CurrentRow(), QStringLiteral("Line 1: find abc here"));
        panel.Replace.trigger();
        QCOMPARE(panel.CurrentRow(), QStringLiteral("Line 2: and ABC again"));
        QCOMPARE(fixture.Stored(fixture.Node(QStringLiteral("search/Alpha/Beta"))),
            QByteArray("find [ABC] here\r\nand ABC again\r\n"));
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
    }

    void replaceAllAsksFirst()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TPanel panel(window);
        panel.RegularExpression->setChecked(true);
        // The two groups let the replacement swap the last two letters and drop the first. Case
        // comes from the matched text, so "abc" becomes "cb", "ABC" becomes "CB" and "xAbCx"
        // becomes "xCbx".
        panel.Type(QStringLiteral("a(b)(c)"));
        QVERIFY(panel.WaitSettled());
        panel.ReplaceText->setText(QStringLiteral("\\2\\1"));
        // One answer for each of the two triggers below: the first is refused and must change
        // nothing, the second goes through.
        fixture.Dialogs.Answers = { TDialogAnswer::No, TDialogAnswer::Yes };
        panel.ReplaceAll.trigger();
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "confirm: Replace 8 matches in 6 nodes?" });
        QVERIFY(!window.TreeModified);
        QVERIFY(fixture.Node(QStringLiteral("search/ABC")));

        panel.ReplaceAll.trigger();
        QVERIFY(window.TreeModified);
        // The two spaces at the end separate the count from a note about the encoding, which is
        // empty here; the Windows-1252 test shows it filled in.
        QCOMPARE(fixture.StatusTexts.filter(QStringLiteral("Replaced")),
            QStringList { "Replaced 8 matches in 6 nodes  " });
        QCOMPARE(TreeOutline(window.Nodes),
            QStringLiteral("0 search|1 Alpha|2 xCbx|2 Beta|1 CB|2 \u00c9lan|1 Omega"));
        QCOMPARE(fixture.Stored(fixture.Node(QStringLiteral("search/Alpha/Beta"))),
            QByteArray("find cb here\r\nand CB again\r\n"));
        // The article in the editor shows what was stored.
        QCOMPARE(window.Article->Text(), QStringLiteral("Intro: the cb of it\n"));
        // The replaced text is searched again without being asked. "cb" does not match the
        // pattern, so nothing is left.
        QVERIFY(panel.WaitSettled());
        QCOMPARE(panel.ResultCount->text(), QStringLiteral("No matches"));
    }

    void replaceRefusals()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TPanel panel(window);
        panel.Type(QStringLiteral("abc"));
        QVERIFY(panel.WaitSettled());
        const QString outline = TreeOutline(window.Nodes);

        // A title cannot take a line break; nothing at all is replaced.
        panel.ReplaceText->setText(QStringLiteral("a\nb"));
        fixture.Dialogs.Answers = { TDialogAnswer::Yes };
        panel.ReplaceAll.trigger();
        // The question comes first and the refusal only after Yes, so both messages are expected,
        // in this order.
        QCOMPARE(fixture.Dialogs.Seen,
            (QStringList { "confirm: Replace 8 matches in 6 nodes?",
                "error: The replacement would put a line break into a title" }));
        QCOMPARE(TreeOutline(window.Nodes), outline);
        // This article could have taken the line break. It stays as it was because one unsuitable
        // title stops the whole replacement.
        QCOMPARE(fixture.Stored(fixture.Node(QStringLiteral("search/ABC"))), QByteArray("abc\r\n"));

        // Right after the text changed, the rows are the old text's: Replace waits for the new.
        fixture.Dialogs.Seen.clear();
        panel.ReplaceText->setText(QStringLiteral("q"));
        // Makes the text "abcz". There is deliberately no WaitSettled before the trigger, since
        // the moment when rows and text disagree is what is tested.
        QTest::keyClicks(panel.FindText->lineEdit(), QStringLiteral("z"));
        panel.Replace.trigger();
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "beep" });
        QCOMPARE(TreeOutline(window.Nodes), outline);
        QVERIFY(panel.WaitSettled());
        QCOMPARE(panel.ResultCount->text(), QStringLiteral("No matches"));

        // Read-only mode disables both buttons and the replacement text.
        window.SetReadOnlyMode(true);
        QVERIFY(!panel.Replace.isEnabled());
        QVERIFY(!panel.ReplaceAll.isEnabled());
        QVERIFY(!panel.ReplaceText->isEnabled());
        // The tool button is checked apart from the action, as it is what the user sees in the
        // panel.
        QVERIFY(
            !panel.Panel->findChild<QToolButton*>(QStringLiteral("ButtonReplaceAll"))->isEnabled());
        window.SetReadOnlyMode(false);
        QVERIFY(panel.Replace.isEnabled());
        QVERIFY(panel.ReplaceText->isEnabled());
    }

    // The engine works on text: "é" finds é in a Windows-1252 notebook, and a replacement it
    // cannot hold turns the notebook into UTF-8, as typing it would.
    void windows1252Notebook()
    {
        TArticleFixture fixture(
            Fixture(QStringLiteral("cp1252.qxt")), QStringLiteral("cp1252.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TPanel panel(window);
        // The rest of the test depends on this: the later change to UTF-8 means something only if
        // the notebook did not start that way.
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Windows1252);
        panel.Type(QStringLiteral("\u00e9"));
        QVERIFY(panel.WaitSettled());
        // Two in the article line of the root and one in the title "Müller Café"; the ü does not
        // count as a match.
        QCOMPARE(panel.ResultCount->text(), QStringLiteral("3 matches in 2 nodes"));
        QCOMPARE(panel.Rows(),
            (QStringList { "cp1252", "  Line 1: R\u00e9sum\u00e9 \u20ac \u201c \u0178 \u0081",
                "  Line 1: R\u00e9sum\u00e9 \u20ac \u201c \u0178 \u0081",
                "cp1252/M\u00fcller Caf\u00e9", "  Title: M\u00fcller Caf\u00e9" }));
        QTest::keyClick(panel.FindText->lineEdit(), Qt::Key_F3);
        QTest::keyClick(panel.FindText->lineEdit(), Qt::Key_F3);
        // In "Résumé" the matches are at positions 1 and 5, so the second F3 selects the last
        // letter of the word.
        QCOMPARE(window.Article->textCursor().selectionStart(), 5);

        // Windows-1252 has no ā, so storing it forces the change of encoding.
        panel.ReplaceText->setText(QStringLiteral("\u0101"));
        fixture.Dialogs.Answers = { TDialogAnswer::Yes };
        panel.ReplaceAll.trigger();
        QCOMPARE(window.Tree->Encoding, vornell::TTextEncoding::Utf8);
        QCOMPARE(fixture.StatusTexts.filter(QStringLiteral("Replaced")),
            QStringList { "Replaced 3 matches in 2 nodes  The document now uses UTF-8" });
        // The whole text is converted, not just the replaced letters: characters that took one
        // byte each before, such as the euro sign, are now UTF-8 sequences.
        QCOMPARE(fixture.Stored(window.Nodes.GetFirstNode()),
            QByteArray("R\xc4\x81sum\xc4\x81 \xe2\x82\xac \xe2\x80\x9c \xc5\xb8 \xc2\x81\r\n"));
        QCOMPARE(window.Nodes.GetFirstNode()->getFirstChild()->Text(), "M\xc3\xbcller Caf\xc4\x81");
    }

    // Edits mark the list stale; the rows of a node that changed are found again or dropped.
    void editsWhileResultsAreShown()
    {
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TPanel panel(window);
        panel.Type(QStringLiteral("abc"));
        QVERIFY(panel.WaitSettled());
        QVERIFY(panel.Refresh->isHidden());

        // Typed in the article of Beta: its first match goes, and the second moves.
        window.ViewState().Select(fixture.Node(QStringLiteral("search/Alpha/Beta")));
        window.Article->setFocus();
        // Positions 5 to 8 cover "abc" in "find abc here", so the key typed next replaces the
        // match.
        window.Article->Select(5, 8);
        QTest::keyClicks(window.Article, QStringLiteral("x"));
        QVERIFY(!panel.Refresh->isHidden());
        QCOMPARE(AccessibleName(panel.Refresh), QStringLiteral("Refresh"));
        panel.Results->setFocus();
        // The first four rows belong to the root and xAbCx, so these three show Beta with its one
        // remaining match and the node after it.
        QCOMPARE(panel.Rows().mid(4, 3),
            (QStringList { "search/Alpha/Beta", "  Line 2: and ABC again", "search/ABC" }));
        // One match fewer but still six nodes, because Beta keeps its second line.
        QCOMPARE(panel.ResultCount->text(), QStringLiteral("7 matches in 6 nodes"));
        // A row whose node was changed behind the list's back is found again where it is now.
        const QModelIndex omega
            = panel.Results->model()->index(0, 0, panel.Results->model()->index(5, 0));
        // Written straight to the tree, past the editor and the panel. The match moves from
        // position 1 to 3, so a jump that trusted the old row would select the wrong text.
        window.Tree->StoreArticleText(fixture.Node(QStringLiteral("search/Omega")), "xx abc\r\n");
        panel.Panel->ActivateRow(omega);
        QCOMPARE(SelectedPath(fixture), QStringLiteral("search/Omega"));
        QCOMPARE(window.Article->textCursor().selectionStart(), 3);
        QCOMPARE(panel.CurrentRow(), QStringLiteral("Line 1: xx abc"));

        // A deleted node takes its rows along.
        window.Tree->DeleteNode(fixture.Node(QStringLiteral("search/ABC")));
        // Élan is a child of ABC and goes with it, so its rows must disappear too.
        QVERIFY(!panel.Rows().contains(QStringLiteral("search/ABC")));
        QVERIFY(!panel.Rows().contains(QStringLiteral("search/ABC/\u00c9lan")));

        QTest::mouseClick(panel.Refresh, Qt::LeftButton);
        QVERIFY(panel.WaitSettled());
        QVERIFY(panel.Refresh->isHidden());
        // The root, xAbCx, Beta and Omega have one match each. The three under ABC and Élan went
        // with the deleted nodes.
        QCOMPARE(panel.ResultCount->text(), QStringLiteral("4 matches in 4 nodes"));
    }

    // At most 10,000 rows of nodes and matches; the count stays exact.
    void holdsAtMostTenThousandRows()
    {
        // The root has no match, and each of the 6000 nodes below it has two, which gives the
        // 12000 in the count.
        QStringList records { "0|root|" };
        for (int i = 0; i < 6000; ++i)
            records << QStringLiteral("1|n%1|x x").arg(i);
        TArticleFixture fixture(TreeFile(records), QStringLiteral("many.qxt"));
        QVERIFY(fixture.Start());
        TPanel panel(fixture.Form());
        panel.SearchIn->setCurrentIndex(2);
        panel.Type(QStringLiteral("x"));
        QVERIFY(panel.WaitSettled());
        QCOMPARE(panel.ResultCount->text(), QStringLiteral("12000 matches in 6000 nodes"));
        const QAbstractItemModel& model = *panel.Results->model();
        // The last top-level row is the "... and more" line, which does not count towards the
        // limit.
        int rows = model.rowCount() - 1;
        for (int i = 0; i < model.rowCount(); ++i)
            rows += model.rowCount(model.index(i, 0));
        // A node with its two matches takes three rows, so 3333 nodes fill 9999 and the next
        // node's own row is the last to fit. That shows 6666 matches, and 12000 - 6666 = 5334 are
        // left for the closing line.
        QCOMPARE(rows, 10000);
        QCOMPARE(model.index(model.rowCount() - 1, 0).data().toString(),
            QStringLiteral("... and 5334 more"));
    }

    // The last 20 texts are kept, the latest first; the panel's place with the toolbars'.
    void historyAndPlaceAreKept()
    {
        {
            TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
            QVERIFY(fixture.Start());
            TPanel panel(fixture.Form());
            // Types t0 to t20 and then t0 again. The repeated text moves to the front instead of
            // being listed twice, and with 20 places t1 is the one that drops out.
            for (int i = 0; i < 22; ++i) {
                panel.Type(QStringLiteral("t%1").arg(i % 21));
                // Return marks the text as used.
                QTest::keyClick(panel.FindText->lineEdit(), Qt::Key_Return);
            }
            // The window is closed and the fixture destroyed before the second one starts, so the
            // history can reach it only through the stored settings. ResetSettings runs before the
            // test, not between the two windows.
            QVERIFY(fixture.Close());
        }
        TArticleFixture fixture(Fixture(kSearchFile), kSearchFile);
        QVERIFY(fixture.Start());
        TPanel panel(fixture.Form());
        QStringList expected { "t0" };
        for (int i = 20; i >= 2; --i)
            expected << QStringLiteral("t%1").arg(i);
        QCOMPARE(panel.Panel->History(), expected);
        // With fresh settings the panel starts hidden, so being visible here without its key shows
        // that its state was restored.
        QVERIFY(panel.Dock->isVisible());
    }
};

QTEST_MAIN(TestFindInNotebook)
#include "tst_find_in_notebook.moc"
