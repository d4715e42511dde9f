// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's keyboard and mouse: the key rule over virtual-key codes, Tab and Ctrl+Tab between
// the editor and the tree, the context menu, scrolling by a line, and the word-wrap switch.
#include "support/article_fixture.h"

#include "app/editor/article_keys.h"
#include "app/editor/article_layout.h"
#include "app/editor/date_time_text.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/visual_tree.h"
#include "tree/tree.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolBar>

namespace {

using Mods = Qt::KeyboardModifiers;

QString ManyLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Checks the editor's keys at three depths: the bare key code function, the window's key handler
// called directly, and real key and mouse events sent to the widgets. The functions ending in
// _data supply rows for the test of the same name. Tests that change text or focus build their own
// TArticleFixture, while the many rows of keyRule share one window.
class TestArticleKeys : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // Runs once after the last test, so the window used by keyRule stays open across all its rows.
    void cleanupTestCase() { Shared.Close(); }

    // Runs before each test and each data row. The clipboard outlives a single window, so text
    // copied by one test would otherwise reach the next.
    void init()
    {
        ResetSettings();
        QGuiApplication::clipboard()->clear();
    }

    // Qt names character keys by their character; the rule needs the keys' codes.
    void virtualKeyCodes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Mods>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("digit 0") << int(Qt::Key_0) << Mods() << "0" << 48;
        QTest::newRow("letter z") << int(Qt::Key_Z) << Mods() << "z" << 90;
        // Qt reports the character "!" here, but the code must be that of the key "1", 49, the
        // same as without Shift.
        QTest::newRow("Shift+1 is the key 1")
            << int(Qt::Key_Exclam) << Mods(Qt::ShiftModifier) << "!" << 49;
        // The comma's character code is 44, which as a key code means Print Screen, as that key's
        // row below shows. Minus (45) and period (46) collide with Insert and Delete in the same
        // way.
        QTest::newRow("comma, not Print Screen") << int(Qt::Key_Comma) << Mods() << "," << 188;
        QTest::newRow("minus, not Insert") << int(Qt::Key_Minus) << Mods() << "-" << 189;
        QTest::newRow("period, not Delete") << int(Qt::Key_Period) << Mods() << "." << 190;
        // Only the keypad modifier tells this key from the 5 of the main row, whose code would be
        // 48 + 5 = 53.
        QTest::newRow("keypad 5") << int(Qt::Key_5) << Mods(Qt::KeypadModifier) << "5" << 101;
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << Mods(Qt::KeypadModifier) << "\r" << 13;
        // Qt turns Shift+Tab into a key of its own, Key_Backtab; the rule needs the plain code of
        // Tab.
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Mods(Qt::ShiftModifier) << "" << 9;
        QTest::newRow("F10") << int(Qt::Key_F10) << Mods() << "" << 121;
        QTest::newRow("Print Screen") << int(Qt::Key_Print) << Mods() << "" << 44;
        QTest::newRow("accented letter") << int(Qt::Key_Eacute) << Mods() << "\u00e9" << 223;
        // For a key that Qt cannot name, the text decides: a typed character gives 231, no text
        // gives 0.
        QTest::newRow("unknown key typing a character")
            << int(Qt::Key_unknown) << Mods() << "\u2192" << 231;
        QTest::newRow("unknown key typing nothing") << int(Qt::Key_unknown) << Mods() << "" << 0;
    }

    void virtualKeyCodes()
    {
        QFETCH(int, key);
        QFETCH(Mods, modifiers);
        QFETCH(QString, text);
        QFETCH(int, code);
        // The event is built by hand and never sent, so neither a window nor a keyboard layout
        // affects the result.
        const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCOMPARE(VirtualKeyCode(event), code);
    }

    void keyRule_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Mods>("modifiers");
        QTest::addColumn<bool>("allowTabs");
        // "marks" stands for both modified flags and the status text together; "consumed" is what
        // Article1KeyDown returns, true when the editor must not see the key.
        QTest::addColumn<bool>("marks");
        QTest::addColumn<bool>("consumed");
        const Mods none;
        const Mods shift(Qt::ShiftModifier);
        const Mods ctrl(Qt::ControlModifier);
        // The return type is spelled out because a lambda would otherwise return by value, and the
        // row must be filled in place.
        const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("digit 0") << int(Qt::Key_0) << none << true << true << false;
        row("letter") << int(Qt::Key_Q) << none << true << true << false;
        // The rule looks at the key, not at its effect: Ctrl+C and F5 mark the article although
        // they change no text.
        row("Ctrl+C") << int(Qt::Key_C) << ctrl << true << true << false;
        row("function key F5") << int(Qt::Key_F5) << none << true << true << false;
        row("comma") << int(Qt::Key_Comma) << none << true << true << false;
        row("Backspace") << int(Qt::Key_Backspace) << none << true << true << false;
        row("Tab") << int(Qt::Key_Tab) << none << true << true << false;
        row("Enter") << int(Qt::Key_Return) << none << true << true << false;
        row("Space") << int(Qt::Key_Space) << none << true << true << false;
        row("Delete") << int(Qt::Key_Delete) << none << true << true << false;
        row("Left") << int(Qt::Key_Left) << none << true << false << false;
        row("Shift+Down") << int(Qt::Key_Down) << shift << true << false << false;
        row("Home") << int(Qt::Key_Home) << none << true << false << false;
        row("Page Down") << int(Qt::Key_PageDown) << none << true << false << false;
        row("Escape") << int(Qt::Key_Escape) << none << true << false << false;
        row("Shift alone") << int(Qt::Key_Shift) << shift << true << false << false;
        row("Ctrl alone") << int(Qt::Key_Control) << ctrl << true << false << false;
        row("Caps Lock") << int(Qt::Key_CapsLock) << none << true << false << false;
        row("Print Screen") << int(Qt::Key_Print) << none << true << false << false;
        row("Insert") << int(Qt::Key_Insert) << none << true << false << false;
        // Insert alone does not mark, but with Shift it pastes and does.
        row("Shift+Insert") << int(Qt::Key_Insert) << shift << true << true << false;
        row("Ctrl+Shift+Insert") << int(Qt::Key_Insert) << (ctrl | shift) << true << true << false;
        // Shift+F10 is taken for the menu and marks nothing; with Ctrl added it is no longer that
        // key, so it passes through and marks.
        row("Shift+F10") << int(Qt::Key_F10) << shift << true << false << true;
        row("Ctrl+Shift+F10") << int(Qt::Key_F10) << (ctrl | shift) << true << true << false;
        row("Ctrl+Up") << int(Qt::Key_Up) << ctrl << true << false << false;
        row("Ctrl+Down") << int(Qt::Key_Down) << ctrl << true << false << false;
        // Ctrl+Tab is consumed under both settings. With Allow Tabs on it moves to the tree and
        // marks nothing; with it off it types a tab, which marks.
        row("Ctrl+Tab, Allow Tabs on") << int(Qt::Key_Tab) << ctrl << true << false << true;
        row("Ctrl+Tab, Allow Tabs off") << int(Qt::Key_Tab) << ctrl << false << true << true;
    }

    void keyRule()
    {
        QFETCH(int, key);
        QFETCH(Mods, modifiers);
        QFETCH(bool, allowTabs);
        QFETCH(bool, marks);
        QFETCH(bool, consumed);
        TFormMainUnderTest& window = Window();
        // The command toggles, and the shared window keeps the setting of the row before, so it
        // runs only when the setting differs.
        if (window.Action("MenuArticleAllowTabs")->isChecked() != allowTabs)
            window.MenuArticleAllowTabsClick();
        // Cleared by hand, or a mark left by an earlier row would make this one look marked.
        window.ArticleModified = false;
        window.TreeModified = false;

        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // Called directly, so the editor itself never acts on the key and the shared window's text
        // is not typed into by the rows of ordinary keys.
        QCOMPARE(window.Article1KeyDown(event), consumed);
        // The key's end, once the editor has acted on it.
        emit window.Article->KeyHandled();
        QCOMPARE(window.ArticleModified, marks);
        QCOMPARE(window.TreeModified, marks);
        QCOMPARE(window.StatusText(),
            marks ? QStringLiteral("Changes are not saved   ") : QStringLiteral("    "));
        // Undoes what a row may leave behind: Shift+F10 opens the menu, and Ctrl+Tab can move the
        // focus to the tree.
        window.PopupArticle->hide();
        window.Article->setFocus();
    }

    void typedDigitAndShortcutKeysMark()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        // A real key event this time, so the handler, the editor's own typing and the marking are
        // checked together.
        QTest::keyClick(window.Article, Qt::Key_0);
        QCOMPARE(window.Article->Text(), QStringLiteral("0Plan for spring\n"));
        QVERIFY(window.ArticleModified);

        // Ctrl+C runs the article's copy command through the Edit menu, and marks as a key.
        window.ArticleModified = false;
        // Start 1 and length 3 select just the three blanks of "a   b". Copying them is refused
        // with a beep, yet the key still marks.
        fixture.SetArticle(QStringLiteral("a   b"), 1, 3);
        QTest::keyClick(window.Article, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(fixture.Dialogs.Seen, QStringList({ "beep" }));
        QVERIFY(window.ArticleModified);
        // Start 0 and length 2 select "a ", which holds more than blanks and is copied as it
        // stands, trailing blank included.
        fixture.SetArticle(QStringLiteral("a   b"), 0, 2);
        QTest::keyClick(window.Article, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a "));
    }

    // While the editor has the focus the Edit menu mirrors the article's menu, so its shortcuts
    // run the article's commands, not the tree's of the same keys.
    void articleShortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Mods>("modifiers");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QStringList>("seen");
        const Mods ctrl(Qt::ControlModifier);
        const Mods ctrlShift(Qt::ControlModifier | Qt::ShiftModifier);
        // Each row starts from "ab cd  " with "cd" selected. Cutting it leaves "ab", its one blank
        // and the two at the end, three in all.
        QTest::newRow("Ctrl+X cuts") << int(Qt::Key_X) << ctrl << "ab   " << QStringList();
        QTest::newRow("Ctrl+Shift+U upper case")
            << int(Qt::Key_U) << ctrlShift << "ab CD  " << QStringList();
        // Only the selection is processed: "cd" gains a line break, and the two blanks behind it
        // stay.
        QTest::newRow("Ctrl+Shift+1 trims lines")
            << int(Qt::Key_1) << ctrlShift << "ab cd\n  " << QStringList();
        // The question is answered No, so the text must come through unchanged.
        QTest::newRow("Ctrl+Shift+Del asks")
            << int(Qt::Key_Delete) << ctrlShift << "ab cd  "
            << QStringList({ "confirm: Delete all article text?" });
        // Midnight stands for any time, as the test turns the digits of the inserted time into 0
        // before comparing.
        QTest::newRow("Ctrl+Shift+T inserts the time")
            << int(Qt::Key_T) << ctrlShift << "ab " + LongTimeText(QTime(0, 0)) + "  "
            << QStringList();
    }

    void articleShortcuts()
    {
        QFETCH(int, key);
        QFETCH(Mods, modifiers);
        QFETCH(QString, textAfter);
        QFETCH(QStringList, seen);
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        fixture.SetArticle(QStringLiteral("ab cd  "), 3, 2);
        // The row for deleting everything starts with the caret at the beginning and nothing
        // selected.
        if (key == Qt::Key_Delete)
            window.Article->setTextCursor(QTextCursor(window.Article->document()));
        // Queued for each row, though only Ctrl+Shift+Del asks anything.
        fixture.Dialogs.Answers << TDialogAnswer::No;
        // With the toolbars shown, as the user has them: a button that is its item's action must
        // not take the key a second time.
        window.TimerUITimer();
        // Without this check the test could pass with the toolbar hidden, and the clash it looks
        // for would never arise.
        QVERIFY(window.ToolbarArticleEdit->isVisible());
        // Qt triggers neither action when two enabled ones claim the same shortcut, so the
        // expected text also proves that the key has a single owner.
        QTest::keyClick(window.Article, Qt::Key(key), modifiers);
        QString text = window.Article->Text();
        // The time of day differs; its form does not.
        if (key == Qt::Key_T)
            text.replace(QRegularExpression(QStringLiteral("\\d")), QStringLiteral("0"));
        QCOMPARE(text, textAfter);
        QCOMPARE(fixture.Dialogs.Seen, seen);
    }

    // The editor's keys belong to the editor: with the tree focused they run the tree's commands
    // or nothing, even though the toolbar shows the article's buttons.
    void articleKeysDoNothingInTheTree_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Mods>("modifiers");
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << Mods(Qt::ControlModifier);
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << Mods(Qt::ControlModifier);
    }

    void articleKeysDoNothingInTheTree()
    {
        QFETCH(int, key);
        QFETCH(Mods, modifiers);
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        // A marker for both rows: a paste into the article would add "clip" to its text, and a cut
        // would replace it on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        vornell::TTreeNode* tulips = fixture.Node(QStringLiteral("garden/Tulips"));
        fixture.ClickNode(tulips);
        QTRY_VERIFY(window.VisualTree->hasFocus());
        window.TimerUITimer();
        QVERIFY(window.ToolbarArticleEdit->isVisible());
        // Read after the click, so that a change of article caused by selecting Tulips is not
        // mistaken for an effect of the key.
        const QString before = window.Article->Text();
        QTest::keyClick(window.VisualTree, Qt::Key(key), modifiers);
        QCOMPARE(window.Article->Text(), before);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clip"));
    }

    void tabAndCtrlTab_data()
    {
        QTest::addColumn<bool>("allowTabs");
        QTest::addColumn<Mods>("modifiers");
        // The rows cover all four cases. The focus goes to the tree exactly when Allow Tabs and
        // Ctrl agree, both on or both off; otherwise a tab is typed.
        QTest::addColumn<bool>("toTree");
        QTest::newRow("Allow Tabs on: Tab types a tab") << true << Mods() << false;
        QTest::newRow("Allow Tabs on: Ctrl+Tab goes to the tree")
            << true << Mods(Qt::ControlModifier) << true;
        QTest::newRow("Allow Tabs off: Tab goes to the tree") << false << Mods() << true;
        QTest::newRow("Allow Tabs off: Ctrl+Tab types a tab")
            << false << Mods(Qt::ControlModifier) << false;
    }

    void tabAndCtrlTab()
    {
        QFETCH(bool, allowTabs);
        QFETCH(Mods, modifiers);
        QFETCH(bool, toTree);
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        if (!allowTabs)
            window.Action("MenuArticleAllowTabs")->trigger();
        // Confirms the starting state for both kinds of row, including that the setting is on
        // after a reset.
        QCOMPARE(window.Action("MenuArticleAllowTabs")->isChecked(), allowTabs);

        QTest::keyClick(window.Article, Qt::Key_Tab, modifiers);
        QCOMPARE(window.VisualTree->hasFocus(), toTree);
        // The caret starts at the beginning of the text, so a typed tab comes first.
        QCOMPARE(window.Article->Text(),
            toTree ? QStringLiteral("Plan for spring\n") : QStringLiteral("\tPlan for spring\n"));
        QCOMPARE(window.ArticleModified, !toTree);
        // Leaving the editor hands its text to the node, so the stored text and TreeModified are
        // checked only after this. If the key already moved the focus, nothing changes here.
        window.VisualTree->setFocus();
        // The node keeps line ends as "\r\n", where the editor's text has "\n".
        QCOMPARE(fixture.Stored(window.Nodes.GetFirstNode()),
            toTree ? QByteArray("Plan for spring\r\n") : QByteArray("\tPlan for spring\r\n"));
        QCOMPARE(window.TreeModified, !toTree);
    }

    void shiftF10OpensTheMenuAtTheEditorsCorner()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        QTest::keyClick(window.Article, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(window.PopupArticle->isVisible());
        // The place is a fixed offset of 50 and 100 from the editor's corner and does not follow
        // the caret.
        QCOMPARE(window.PopupArticle->pos(), window.Article->mapToGlobal(QPoint(50, 100)));
        QVERIFY(!window.ArticleModified);
        QVERIFY(window.MenuViewTreeAndArticle->isChecked());
        window.PopupArticle->hide();

        // The keyboard's menu key opens it at the same place.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(3, 3), QPoint(3, 3));
        // The event carries the point (3, 3), so finding the menu at the fixed offset shows that a
        // keyboard event's own position is ignored.
        QCoreApplication::sendEvent(window.Article, &menuKey);
        QTRY_VERIFY(window.PopupArticle->isVisible());
        QCOMPARE(window.PopupArticle->pos(), window.Article->mapToGlobal(QPoint(50, 100)));
        window.PopupArticle->hide();
    }

    void rightButtonRelease_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Mods>("modifiers");
        QTest::addColumn<bool>("menu");
        QTest::newRow("right button") << Qt::RightButton << Mods() << true;
        QTest::newRow("Shift with the right button")
            << Qt::RightButton << Mods(Qt::ShiftModifier) << true;
        // Ctrl turns the right button into the link command, so no menu may open over it.
        QTest::newRow("Ctrl with the right button follows links, opens no menu")
            << Qt::RightButton << Mods(Qt::ControlModifier) << false;
        QTest::newRow("left button") << Qt::LeftButton << Mods() << false;
    }

    void rightButtonRelease()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Mods, modifiers);
        QFETCH(bool, menu);
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        QWidget* viewport = window.Article->viewport();
        // In the viewport's coordinates. Unlike the keyboard's menu, the mouse's opens at the very
        // point of the click.
        const QPoint point(30, 40);
        QTest::mouseClick(viewport, button, modifiers, point);
        // Checked at once, without waiting, so the menu has to be open by the time the release has
        // been handled.
        QCOMPARE(window.PopupArticle->isVisible(), menu);
        if (menu)
            QCOMPARE(window.PopupArticle->pos(), viewport->mapToGlobal(point));
        window.PopupArticle->hide();
    }

    void ctrlRightButtonRunsTheHyperlinkHandler()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        // A stand-in whose effect shows that the handler of that name ran.
        window.SetCommand(window.Item("Hyperlink1"), &TFormMain::ArticlePopupSelectAllClick);
        // Nothing is selected beforehand, so a full selection afterwards can only come from the
        // click.
        QVERIFY(!window.Article->textCursor().hasSelection());
        QTest::mouseClick(
            window.Article->viewport(), Qt::RightButton, Qt::ControlModifier, QPoint(30, 40));
        QCOMPARE(window.Article->SelectedText(), window.Article->Text());
        QVERIFY(!window.PopupArticle->isVisible());
    }

    void ctrlUpAndDownScrollOneLineAndLeaveTheCaret()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        fixture.SetArticle(ManyLines(200), 30, 0);
        QScrollBar* bar = window.Article->verticalScrollBar();
        // The caret's line is now above the visible part, so a scroll that pulled the caret into
        // view would show up as a wrong bar value.
        bar->setValue(20);
        QTest::keyClick(window.Article, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(bar->value(), 21);
        // Two steps up after one down, 20 to 21 to 19, test both directions and end off the
        // starting value.
        QTest::keyClick(window.Article, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(window.Article, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(bar->value(), 19);
        QCOMPARE(window.Article->textCursor().position(), 30);
        QVERIFY(!window.ArticleModified);
    }

    void shiftInsertPastesCleanedText()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        // The form feed and the control character each become a blank, which gives "a b " with a
        // blank at the end.
        QGuiApplication::clipboard()->setText(QStringLiteral("a\fb\x01"));
        QTest::keyClick(window.Article, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(window.Article->Text(), QStringLiteral("a b Plan for spring\n"));
        // The cleaned text also replaces what was on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a b "));
        QVERIFY(window.ArticleModified);
    }

    void wordWrapSwitchKeepsTextAndFlags()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TArticleEditor& article = *window.Article;
        QCOMPARE(article.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // With wrapping on, no line is wider than the editor, so the horizontal bar is off;
        // without wrapping it appears as needed.
        QCOMPARE(article.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        window.MenuWrap->trigger();
        QVERIFY(!window.MenuWrap->isChecked());
        QCOMPARE(article.lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(article.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // The toolbar button runs the same command.
        window.ButtonWordWrap->trigger();
        QVERIFY(window.MenuWrap->isChecked());
        QCOMPARE(article.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(article.Text(), QStringLiteral("Plan for spring\n"));
        // Laying the text out anew is not an edit and must not mark the article.
        QVERIFY(!window.ArticleModified);
        // An editor left with its updates off would no longer repaint after the switch.
        QVERIFY(article.updatesEnabled());
    }

    // Word wrap breaks a line of words at its blanks; a line holding a run too long to search
    // for a word boundary in wraps anywhere, and goes back to word wrap once the run is shorter.
    void longRunWrapsAnywhereOtherLinesKeepWordWrap()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TArticleEditor& article = *window.Article;
        QTextDocument& document = *article.document();
        // Lines are laid out only when needed, so asking for the block's rectangle forces its
        // layout before anything is read from it. The block is looked up anew each time because
        // the tests edit the text in between.
        const auto layOut = [&](int number) {
            const QTextBlock block = document.findBlockByNumber(number);
            document.documentLayout()->blockBoundingRect(block);
            return block;
        };
        const auto wrapOf
            = [&](int number) { return layOut(number).layout()->textOption().wrapMode(); };
        const int run = TArticleLayout::kLongRun;
        // Sixty times "garden " and "end" make 423 characters, far wider than one row, yet no run
        // in it is longer than 6.
        const QString words = QStringLiteral("garden ").repeated(60) + QStringLiteral("end");
        const QString text = words + QLatin1Char('\n') + QString(run, QLatin1Char('x'))
            + QStringLiteral(" and more words\n") + QString(run - 1, QLatin1Char('y'));
        article.setPlainText(text);

        QCOMPARE(wrapOf(0), QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QTextLayout& wordLines = *layOut(0).layout();
        QVERIFY(wordLines.lineCount() > 1);
        // The last row is left out, as it ends with "end" and not with a blank.
        for (int i = 0; i + 1 < wordLines.lineCount(); ++i) {
            const QTextLine line = wordLines.lineAt(i);
            QCOMPARE(words.at(line.textStart() + line.textLength() - 1), QLatin1Char(' '));
        }
        QCOMPARE(wrapOf(1), QTextOption::WrapAnywhere);
        const QTextLayout& anyLines = *layOut(1).layout();
        QVERIFY(anyLines.lineCount() > 1);
        const QTextLine lastLine = anyLines.lineAt(anyLines.lineCount() - 1);
        // " and more words" is 15 characters, so the rows together cover the whole line and lose
        // nothing behind the run.
        QCOMPARE(lastLine.textStart() + lastLine.textLength(), run + 15);
        QCOMPARE(wrapOf(2), QTextOption::WrapAtWordBoundaryOrAnywhere);

        // Keys change one line: the rule follows its run.
        QTextCursor cursor(document.lastBlock());
        // One more character at the end takes the run from kLongRun - 1 to kLongRun.
        cursor.movePosition(QTextCursor::EndOfBlock);
        article.setTextCursor(cursor);
        QTest::keyClick(&article, Qt::Key_Y);
        QCOMPARE(wrapOf(2), QTextOption::WrapAnywhere);
        QVERIFY(layOut(2).layout()->lineCount() > 1);
        // Back below the limit, the line must return to word wrap and not keep the mode it had.
        QTest::keyClick(&article, Qt::Key_Backspace);
        QCOMPARE(wrapOf(2), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QCOMPARE(article.Text(), text);

        window.MenuWrap->trigger();
        QCOMPARE(wrapOf(1), QTextOption::NoWrap);
        // With wrapping off the long run gets no special treatment: its line stays in a single
        // row.
        QCOMPARE(layOut(1).layout()->lineCount(), 1);
        window.MenuWrap->trigger();
        // Switching wrapping back on must apply the rule again and not give each line plain word
        // wrap.
        QCOMPARE(wrapOf(1), QTextOption::WrapAnywhere);
    }

private:
    // One window for the rows of the key rule: each row only sets flags.
    TFormMainUnderTest& Window() { return Shared.Form(); }

    // Allow Tabs, the flags, the open menu and the focus carry over between rows, so keyRule sets
    // or restores each of them itself.
    TSharedArticleWindow Shared;
};

// The class is declared in a .cpp file, so the moc output included below supplies its meta-object;
// it has to come after the class.
QTEST_MAIN(TestArticleKeys)
#include "tst_article_keys.moc"
