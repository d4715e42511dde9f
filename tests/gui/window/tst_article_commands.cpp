// SPDX-License-Identifier: GPL-3.0-or-later
// The article editing commands: clipboard commands, delete, the transforms and their undo, case
// conversion, date and time stamps, going to the end, and the automatic paste.
#include "support/article_fixture.h"

#include "app/editor/date_time_text.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/visual_tree.h"
#include "tree/tree.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <memory>

using vornell::TTreeNode;

namespace {

// Runs the article commands of a main window and checks what each leaves in the article text, the
// clipboard, the modified flags and the list of dialogs seen. Before each case init opens
// garden.qxt in a fresh fixture and puts a known text on the clipboard. A case then sets the
// article and its selection with SetArticle, starts the command through its action, its slot or a
// timer tick, and compares. Answers to dialogs have to be queued before the command runs. The
// automatic paste cases stop the window's timer first and call TimerUITimer themselves, so that a
// tick comes only where the case wants one.
QClipboard& Clipboard()
{
    return *QGuiApplication::clipboard();
}

} // namespace

class TestArticleCommands : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetSettings();
        // A known text, so that a case can tell a command that left the clipboard alone, which
        // still reads "before", from one that wrote to it.
        Clipboard().setText(QStringLiteral("before"));
        Session = std::make_unique<TArticleFixture>(Fixture("garden.qxt"));
        QVERIFY(Session->Start());
    }

    void cleanup() { Session.reset(); }

    void cutCopyDelete_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start"); // -1: nothing selected
        QTest::addColumn<int>("length");
        // Cancel in this column means that no question is expected: the test queues an answer only
        // for Yes and No.
        QTest::addColumn<int>("answer"); // to "Delete all article text?"
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<bool>("marks");
        const QString text = QStringLiteral("alpha  beta\ngamma");
        // Five characters, none of them visible: this tells a check for blank text from a check
        // for empty text.
        const QString blank = QStringLiteral(" \t\n  ");
        const int none = int(TDialogAnswer::Cancel);
        const int yes = int(TDialogAnswer::Yes);
        const int no = int(TDialogAnswer::No);
        const QStringList quiet;
        const QStringList beep { "beep" };
        const QStringList nothingToDelete { "beep", "message: There was nothing to delete." };
        const QStringList question { "confirm: Delete all article text?" };

        // Positions count from 0: "alpha" is 0 to 4, the two blanks 5 and 6, "beta" 7 to 10, the
        // line break 11. So start 7 with length 4 is "beta".
        QTest::newRow("copy: selection")
            << "copy" << text << 7 << 4 << none << text << "beta" << quiet << false;
        QTest::newRow("copy: nothing selected takes the whole text")
            << "copy" << text << -1 << 0 << none << text << text << quiet << false;
        // The selection is the two blanks at 5 and 6. Copy refuses it and must not overwrite the
        // clipboard, so "before" stays.
        QTest::newRow("copy: blank selection beeps")
            << "copy" << text << 5 << 2 << none << text << "before" << beep << false;
        QTest::newRow("copy: blank article beeps")
            << "copy" << blank << -1 << 0 << none << blank << "before" << beep << false;
        QTest::newRow("copy: empty article beeps")
            << "copy" << QString() << -1 << 0 << none << QString() << "before" << beep << false;
        QTest::newRow("cut: selection") << "cut" << text << 0 << 7 << none << "beta\ngamma"
                                        << "alpha  " << quiet << true;
        QTest::newRow("cut: nothing selected takes the whole text without asking")
            << "cut" << text << -1 << 0 << none << QString() << text << quiet << true;
        // Unlike copy and delete, cut does not test for blanks: the two at 5 and 6 leave the text
        // and replace "before" on the clipboard.
        QTest::newRow("cut: blank selection is cut too")
            << "cut" << text << 5 << 2 << none << "alphabeta\ngamma"
            << "  " << quiet << true;
        // Six characters from 5 are the two blanks and "beta"; the line break at 11 stays, so two
        // lines remain. Delete does not touch the clipboard, hence "before" in each of its rows.
        QTest::newRow("delete: selection") << "delete" << text << 5 << 6 << none << "alpha\ngamma"
                                           << "before" << quiet << true;
        QTest::newRow("delete: blank selection")
            << "delete" << text << 5 << 2 << none << text << "before" << nothingToDelete << false;
        // With no selection delete means the whole article, and only then does it ask. Cut, which
        // leaves the text on the clipboard, does the same without a question.
        QTest::newRow("delete: nothing selected, Yes")
            << "delete" << text << -1 << 0 << yes << QString() << "before" << question << true;
        QTest::newRow("delete: nothing selected, No")
            << "delete" << text << -1 << 0 << no << text << "before" << question << false;
        // A blank article is refused before the question is reached, so no answer is needed and
        // the blanks stay as they were.
        QTest::newRow("delete: blank article") << "delete" << blank << -1 << 0 << none << blank
                                               << "before" << nothingToDelete << false;
        QTest::newRow("delete: empty article") << "delete" << QString() << -1 << 0 << none
                                               << QString() << "before" << nothingToDelete << false;
    }

    // Sets up the row's article and selection, presses the toolbar button and compares everything
    // the command could have touched, including the exact order of beeps, messages and questions.
    void cutCopyDelete()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, answer);
        QFETCH(QString, textAfter);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, seen);
        QFETCH(bool, marks);
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        fixture.SetArticle(text, start, length);
        // Queued before the trigger, because the question comes up and is answered while the
        // command runs.
        if (answer != int(TDialogAnswer::Cancel))
            fixture.Dialogs.Answers << TDialogAnswer(answer);

        // As the user runs them: the toolbar's buttons, as the refresh tick has set them for the
        // focused editor (Copy is enabled only then).
        window.TimerUITimer();
        // Maps the row's word to the button. The lookup below uses at(), which throws on a word
        // that is not in the map, so a mistyped row cannot pass unnoticed.
        const std::map<QString, QAction*> buttons { { "copy", window.ButtonCopy },
            { "cut", window.ButtonCut }, { "delete", window.ButtonDelete } };
        buttons.at(command)->trigger();
        QCOMPARE(window.Article->Text(), textAfter);
        QCOMPARE(Clipboard().text(), clipboard);
        QCOMPARE(fixture.Dialogs.Seen, seen);
        // One expected value serves both flags: a command that changes the article marks the
        // article and the tree, and a refused or declined one marks neither.
        QCOMPARE(window.ArticleModified, marks);
        QCOMPARE(window.TreeModified, marks);
        // Only the rows with a question have an entry in Confirmations; constFirst on an empty
        // list would be undefined, hence the test in front.
        if (!seen.filter("confirm").isEmpty())
            QCOMPARE(fixture.Dialogs.Confirmations.constFirst().first, TDialogButtons::YesNo);
    }

    void pasteCleansControlCharacters()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        // The cursor stands between the brackets, so the comparison also shows that the paste goes
        // in at the cursor and leaves both neighbours alone.
        fixture.SetArticle(QStringLiteral("[]"), 1, 0);
        // One character of each kind: form feed and escape each turn into a blank, while the tab,
        // the line break, the delete character and the accented letter stay.
        Clipboard().setText(QStringLiteral("a\fb\tc\r\nd\x1b\x7f\u00e9"));
        window.Action("PopupArticlePaste")->trigger();
        QCOMPARE(window.Article->Text(), QStringLiteral("[a b\tc\nd \x7f\u00e9]"));
        // The cleaned text is written back to the clipboard too. There the line break keeps its
        // two characters, while the article holds a single \n.
        QCOMPARE(Clipboard().text(), QStringLiteral("a b\tc\r\nd \x7f\u00e9"));
        QVERIFY(window.ArticleModified);
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
    }

    // The editor's own paste (the middle button, a drop) goes through the same cleaning, and
    // marks the article although no key went down.
    void editorsOwnPasteAndDropAreCleanedAndMarked()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        fixture.SetArticle(QString());
        Clipboard().setText(QStringLiteral("x\vy"));
        // Calls the editor's paste directly, past the window's paste command, so the cleaning has
        // to sit in the editor's own way of taking text in.
        window.Article->paste();
        QCOMPARE(window.Article->Text(), QStringLiteral("x y"));
        QVERIFY(window.ArticleModified);

        // The paste has just set the flag; without clearing it the check after the drop would pass
        // even if the drop marked nothing.
        window.ArticleModified = false;
        // The three events below only point to this object, so it has to outlive them all.
        QMimeData dropped;
        dropped.setText(QStringLiteral("\x02z"));
        // A drop is played as the sequence a real one has: enter, move, drop. The events go to the
        // viewport, because that is the widget of a scroll area that receives them.
        QDragEnterEvent enter(
            QPoint(2, 2), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.Article->viewport(), &enter);
        QDragMoveEvent over(QPoint(2, 2), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.Article->viewport(), &over);
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.Article->viewport(), &drop);
        // Looks for the text anywhere, since the place of the drop depends on the layout. The
        // control character \x02 has become the blank in front of z.
        QVERIFY(window.Article->Text().contains(QStringLiteral(" z")));
        QVERIFY(window.ArticleModified);
    }

    void clipboardLimit_data()
    {
        QTest::addColumn<QString>("clipboard");
        // The length the clipboard text should have after the paste, counted in UTF-16 units as
        // QString counts them.
        QTest::addColumn<qsizetype>("kept");
        QTest::addColumn<bool>("warned");
        // 99 letters and a line break make 100 characters, and 20 000 such lines make exactly 2
        // 000 000, the largest text that is not cut.
        const QString lines
            = QString(QString(99, QLatin1Char('c')) + QLatin1Char('\n')).repeated(20'000);
        QTest::newRow("2 000 000 characters stay whole") << lines << qsizetype(2'000'000) << false;
        QTest::newRow("2 000 001 characters are cut")
            << lines + QLatin1Char('!') << qsizetype(2'000'000) << true;
        // The emoji takes two UTF-16 units, so the text is 1 999 999 + 2 = 2 000 001 long. A cut
        // at 2 000 000 would leave half of it behind, so the cut has to move one unit down.
        QTest::newRow("a character of two halves is not split")
            << lines.left(1'999'999) + QStringLiteral("\U0001F600") << qsizetype(1'999'999) << true;
        QTest::newRow("10 000 000 characters are cut")
            << lines.repeated(5) << qsizetype(2'000'000) << true;
    }

    void clipboardLimit()
    {
        QFETCH(QString, clipboard);
        QFETCH(qsizetype, kept);
        QFETCH(bool, warned);
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        fixture.SetArticle(QString());
        Clipboard().setText(clipboard);
        window.PopupArticlePasteClick();
        // The cut shows on the clipboard itself, not only in the article: what remains there is
        // the first part of the old text.
        QCOMPARE(Clipboard().text(), clipboard.left(kept));
        QStringList seen;
        if (warned)
            seen << "message: Warning: clipboard has been truncated at 2 000 000 characters";
        // The editor takes its 1 000 000 characters of it.
        seen << "beep";
        // The order counts: the warning about the clipboard comes first, the beep for what the
        // editor could not take after it.
        QCOMPARE(fixture.Dialogs.Seen, seen);
        QCOMPARE(window.Article->TextLength(), 1'000'000);
        // The length alone would not show which part was taken; the article must hold the
        // beginning of the clipboard text.
        QVERIFY(clipboard.startsWith(window.Article->Text()));
    }

    // The text transforms and case conversions: each one that acts keeps the text as it was for
    // undo last format.
    void formatCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("textAfter");
        // False for a command that must leave the text, the modified flag and the stored undo text
        // alone.
        QTest::addColumn<bool>("acts");
        // "alpha" and " beta " are trimmed and joined with one blank, the two empty lines shrink
        // to one, and "gamma" gets a line break at its end.
        QTest::newRow("paragraphs: five lines give three")
            << "Spacesatstartofline1"
            << "alpha\n beta \n\n\ngamma" << -1 << 0 << "alpha beta\n\ngamma\n"
            << true;
        // A line of three blanks does not end the paragraph as an empty line would. It joins as an
        // empty piece with a blank on either side, which gives the two blanks in "one  two".
        QTest::newRow("paragraphs: a line of blanks adds one blank") << "Spacesatstartofline1"
                                                                     << "one\n   \ntwo\n"
                                                                     << -1 << 0 << "one  two\n"
                                                                     << true;
        QTest::newRow("trim: blanks and tabs at both ends go, empty lines stay")
            << "PopupLeadingSpaces"
            << "  a \t\n\tb  \n\n c" << -1 << 0 << "a\nb\n\nc\n"
            << true;
        // Start 2 with length 8 takes "   cd   ". Trimmed it is "cd", and the line break added
        // after it separates it from "ef", which gives "abcd" and "ef" on two lines.
        QTest::newRow("trim: a selection within a line gets a line break")
            << "PopupLeadingSpaces"
            << "ab   cd   ef" << 2 << 8 << "abcd\nef" << true;
        // Start 5 with length 4 is "x\ny\n", so the selection already ends in a line break and no
        // second one is added; the "keep" lines around it are not joined.
        QTest::newRow("paragraphs: a selection of lines")
            << "Spacesatstartofline1"
            << "keep\nx\ny\nkeep" << 5 << 4 << "keep\nx y\nkeep" << true;
        // The 15 characters are the whole text. The u and o with umlaut and the sharp s stay as
        // they are, so the length cannot change through the conversion.
        QTest::newRow("upper: ASCII letters only") << "ToUpperCase1"
                                                   << "Gr\u00fc\u00dfe aus K\u00f6ln!" << 0 << 15
                                                   << "GR\u00fc\u00dfE AUS K\u00f6LN!" << true;
        // Start 4 with length 3 is the middle word; its accented first letter stays a capital and
        // the words on both sides keep their case.
        QTest::newRow("lower: a selection only")
            << "ToLowerCase1"
            << "ABC \u00c0BC DEF" << 4 << 3 << "ABC \u00c0bc DEF" << true;
        QTest::newRow("case, blank selection: nothing at all")
            << "ToUpperCase1"
            << "ab  cd" << 2 << 2 << "ab  cd" << false;
        // Other than the transforms above, which take the whole article when nothing is selected,
        // the case conversions need a selection.
        QTest::newRow("case, nothing selected: nothing at all")
            << "ToUpperCase1"
            << "ab cd" << -1 << 0 << "ab cd" << false;
    }

    void formatCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, textAfter);
        QFETCH(bool, acts);
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        fixture.SetArticle(text, start, length);
        window.Action(command.toStdString())->trigger();
        QCOMPARE(window.Article->Text(), textAfter);
        QCOMPARE(window.ArticleModified, acts);
        // The stored lines are the undo text: they are filled exactly when the command acted, so a
        // refused command leaves no undo step behind.
        QCOMPARE(window.UndoFormatLines->empty(), !acts);
        if (!acts)
            return;
        // The undo text belongs to the node whose article was changed, here the first node of the
        // tree.
        QCOMPARE(window.UndoFormatNode, window.Nodes.GetFirstNode());
        window.PopupUndoFormat->trigger();
        // Compared with the text of the row itself, so line breaks and blanks which the transform
        // added or dropped have to be reversed exactly.
        QCOMPARE(window.Article->Text(), text);
    }

    // Formats the article of one node, tries the undo on another, then goes back and undoes it
    // there. This shows that the undo text is tied to its node and lives through a change of the
    // selection.
    void undoLastFormatOnlyOnItsNode()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* tulips = fixture.Node("garden/Tulips");
        TTreeNode* roses = fixture.Node("garden/Roses");
        fixture.ClickNode(tulips);
        window.Article->setFocus();
        window.Spacesatstartofline1Click();
        QCOMPARE(window.Article->Text(), QStringLiteral("Plant in October Buy bulbs\n"));

        fixture.ClickNode(roses);
        // Roses has an empty article. The undo must do nothing here: neither bring the text of
        // Tulips into this node nor mark the article.
        window.PopupUndoFormatClick();
        QCOMPARE(window.Article->Text(), QString());
        QVERIFY(!window.ArticleModified);

        fixture.ClickNode(tulips);
        // Going to Roses and back has stored the formatted text in the node, with \r\n as its line
        // break, so the undo below works on an article loaded anew.
        QCOMPARE(fixture.Stored(tulips), QByteArray("Plant in October Buy bulbs\r\n"));
        window.PopupUndoFormatClick();
        QCOMPARE(window.Article->Text(), QStringLiteral("Plant in October\nBuy bulbs\n"));
        QVERIFY(window.ArticleModified);
        // A used undo step is dropped, both its node and its lines.
        QVERIFY(!window.UndoFormatNode);
        QVERIFY(window.UndoFormatLines->empty());
        // One step deep.
        window.ArticleModified = false;
        // With nothing stored the command has no effect, so the flag cleared above stays false.
        window.PopupUndoFormatClick();
        QVERIFY(!window.ArticleModified);
    }

    void dateAndTimeStamps()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        const QString format = LongTimeFormat();
        // In a Qt time format t stands for the time zone, which has no place in a QTime; the
        // checks below read the stamps back with this same format.
        QVERIFY(!format.contains(QLatin1Char('t')));
        const QDate today = QDate::currentDate();

        // Start 1 with length 3 selects "old", so the stamp has to replace the selection and keep
        // the brackets.
        fixture.SetArticle(QStringLiteral("[old]"), 1, 3);
        window.Date1Click();
        const QString stamped = window.Article->Text();
        // The second comparison takes the date again, so that a run that passes midnight between
        // the first reading and the stamp does not fail.
        QVERIFY(stamped == "[" + ShortDateText(today) + "]"
            || stamped == "[" + ShortDateText(QDate::currentDate()) + "]");
        QVERIFY(window.ArticleModified);

        fixture.SetArticle(QString());
        window.Time1Click();
        // The exact time cannot be foreseen, so the stamp only has to be readable as a time in the
        // expected format.
        QVERIFY(QTime::fromString(window.Article->Text(), format).isValid());

        fixture.SetArticle(QString());
        window.Dateandtime1Click();
        // Date and time are separated by two blanks. Exactly two parts also means that neither
        // half holds such a pair itself.
        const QStringList parts = window.Article->Text().split(QStringLiteral("  "));
        QCOMPARE(parts.size(), 2);
        QVERIFY(QTime::fromString(parts.at(1), format).isValid());
        // The stamps go into the text directly and must not use the clipboard on the way.
        QCOMPARE(Clipboard().text(), QStringLiteral("before"));
    }

    void goToStartAndEnd()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        TArticleEditor& article = *window.Article;
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QString::number(i);
        // A selection near the top, so that the check below can tell scrolling from moving the
        // cursor.
        fixture.SetArticle(lines.join('\n'), 10, 5);
        QScrollBar* bar = article.verticalScrollBar();
        // Makes sure that there is enough to scroll; with a short range the comparisons below
        // would say little.
        QVERIFY(bar->maximum() > 100);
        bar->setValue(3);

        // The view moves by the number of lines less 20, as far as it can.
        window.PopupArticleGotoEndClick();
        // 400 lines less 20 are 380, added to the 3 the bar stood at. The window's height decides
        // whether 383 can be reached, so the bar's maximum is the cap.
        QCOMPARE(bar->value(), std::min(bar->maximum(), 3 + 380));
        QCOMPARE(article.textCursor().selectionStart(), 10);
        QCOMPARE(article.textCursor().selectionEnd(), 15);
        // Painting must be on again after the command, or the editor would stay frozen.
        QVERIFY(article.updatesEnabled());

        // The way to the start does move the cursor and drops the selection, unlike the way to the
        // end.
        window.PopupArticleGotoStartClick();
        QCOMPARE(article.textCursor().position(), 0);
        QVERIFY(!article.textCursor().hasSelection());

        // Fewer than 20 lines: towards the top.
        fixture.SetArticle(lines.mid(0, 15).join('\n'));
        // A low window leaves a scroll range even for 15 lines on most layouts; the max below
        // covers the case that there is none.
        window.resize(window.width(), 150);
        bar->setValue(bar->maximum());
        const int bottom = bar->value();
        window.PopupArticleGotoEndClick();
        // 15 lines less 20 are -5, so the view goes up five lines from where it was, but not above
        // the top.
        QCOMPARE(bar->value(), std::max(0, bottom - 5));
        QVERIFY(!window.ArticleModified);
    }

    void selectAllAndUndoLastEdit()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        QTest::keyClicks(window.Article, "abc");
        // Cleared after the typing, so that the flag can only come from the undo.
        window.ArticleModified = false;
        window.Action("PopupArticleUndo")->trigger();
        // The three typed letters go in one step, which brings back the article as it was loaded.
        QCOMPARE(window.Article->Text(), QStringLiteral("Plan for spring\n"));
        QVERIFY(window.ArticleModified);
        window.Action("ArticlePopupSelectAll")->trigger();
        QCOMPARE(window.Article->SelectedText(), QStringLiteral("Plan for spring\n"));
    }

    void automaticPaste_data()
    {
        // Whether the editor, and not the tree, had the focus last; that decides whether the
        // clipboard is pasted at all.
        QTest::addColumn<bool>("editorLast");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("pasted");
        QTest::newRow("the editor focused last") << true << false << true;
        QTest::newRow("the tree focused last") << false << false << false;
        QTest::newRow("a read-only document") << true << true << false;
    }

    // Switches the automatic paste on with an empty clipboard, then plays ticks by hand: one that
    // sees the focus, one that finds a text, and one that finds what the paste left.
    void automaticPaste()
    {
        QFETCH(bool, editorLast);
        QFETCH(bool, readOnly);
        QFETCH(bool, pasted);
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        window.TimerUI->stop();
        // An empty clipboard at this point keeps the command from asking whether to clear it, so
        // no answer has to be queued.
        Clipboard().clear();
        window.PopupMenuAutomaticPaste->trigger();
        QVERIFY(window.PopupMenuAutomaticPaste->isChecked());
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        // Only now, because the read-only mode disables the action, and a disabled action does
        // nothing when triggered.
        if (readOnly)
            window.SetReadOnlyMode(true);
        if (!editorLast)
            window.VisualTree->setFocus();
        // This tick runs with the focus where the case has put it and with nothing to paste yet.
        window.TimerUITimer();
        fixture.SetArticle(QStringLiteral("[]"), 1, 0);

        Clipboard().setText(QStringLiteral("one\x01"));
        window.TimerUITimer();
        // The control character becomes a blank and the automatic paste adds a line break, which
        // gives "one ", a line break and the closing bracket.
        QCOMPARE(
            window.Article->Text(), pasted ? QStringLiteral("[one \n]") : QStringLiteral("[]"));
        // A text that was pasted is taken off the clipboard; one that was not stays there for the
        // user.
        QCOMPARE(Clipboard().text().isEmpty(), pasted);
        QCOMPARE(window.ArticleModified, pasted);
        QCOMPARE(fixture.Dialogs.Seen, pasted ? QStringList({ "beep" }) : QStringList());
        // Pasted once: the next tick finds the clipboard empty.
        window.TimerUITimer();
        if (pasted) {
            Clipboard().setText(QStringLiteral("two"));
            window.TimerUITimer();
            // The second text follows the first, so the cursor has stayed behind the pasted line
            // break.
            QCOMPARE(window.Article->Text(), QStringLiteral("[one \ntwo\n]"));
        }
    }

    void automaticPasteAsksAboutTheClipboard_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("textAfter");
        QTest::newRow("Yes empties the clipboard") << int(TDialogAnswer::Yes) << "";
        QTest::newRow("No keeps it for the next tick") << int(TDialogAnswer::No) << "before\n";
    }

    // Switches the automatic paste on while the clipboard still holds "before" from init, which
    // brings the question up, and lets the next tick show what the answer did.
    void automaticPasteAsksAboutTheClipboard()
    {
        QFETCH(int, answer);
        QFETCH(QString, textAfter);
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        window.TimerUI->stop();
        window.TimerUITimer();
        fixture.SetArticle(QString());
        fixture.Dialogs.Answers << TDialogAnswer(answer);
        window.PopupMenuAutomaticPaste->trigger();
        QCOMPARE(fixture.Dialogs.Seen,
            QStringList({ "confirm: Clear current clipboard text contents?" }));
        QCOMPARE(fixture.Dialogs.Confirmations.constFirst().first, TDialogButtons::YesNo);
        QVERIFY(window.PopupMenuAutomaticPaste->isChecked());
        window.TimerUITimer();
        // After Yes the tick finds nothing. After No the old text counts as one to paste and
        // arrives with its line break.
        QCOMPARE(window.Article->Text(), textAfter);

        // Switching off asks nothing.
        fixture.Dialogs.Seen.clear();
        // The clipboard holds text again, the condition that brought the question up when
        // switching on.
        Clipboard().setText(QStringLiteral("later"));
        window.PopupMenuAutomaticPaste->trigger();
        QVERIFY(!window.PopupMenuAutomaticPaste->isChecked());
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
    }

    // One clipboard text is pasted once, also when it does not fit whole.
    void automaticPasteCutsTextThatDoesNotFit()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        window.TimerUI->stop();
        Clipboard().clear();
        window.PopupMenuAutomaticPaste->trigger();
        window.TimerUITimer();
        // 999 990 characters leave room for ten below the editor's limit of 1 000 000.
        fixture.SetArticle(QString(999'990, QLatin1Char('\n')));
        fixture.Dialogs.Seen.clear();
        // Ten characters fit; the line break the paste adds does not.
        Clipboard().setText(QStringLiteral("0123456789"));
        window.TimerUITimer();
        QCOMPARE(window.Article->TextLength(), 1'000'000);
        // The ten digits stand at the start and are followed by the article's own line breaks.
        QVERIFY(window.Article->Text().startsWith(QStringLiteral("0123456789\n\n")));
        // Emptied although the added line break was lost; a text left there would be tried again
        // at each tick.
        QVERIFY(Clipboard().text().isEmpty());
        QVERIFY(window.ArticleModified);
        // A paste that fits whole beeps once, as in automaticPaste; the one cut short beeps twice.
        const QStringList twoBeeps { "beep", "beep" };
        QCOMPARE(fixture.Dialogs.Seen, twoBeeps);
        window.TimerUITimer();
        QCOMPARE(fixture.Dialogs.Seen, twoBeeps);
    }

    void readOnlyDisablesTheEditingCommands()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        window.SetReadOnlyMode(true);
        // The submenus for inserting and formatting are disabled as a whole, beside the single
        // commands and the toolbar buttons.
        for (const char* name : { "PopupArticleUndo", "PopupArticleCut", "PopupArticlePaste",
                 "PopupArticleDelete", "PopupMenuAutomaticPaste", "PopupArticleInsert",
                 "PopupArticleFormat", "ButtonCut", "ButtonPaste", "ButtonDelete" })
            QVERIFY2(!window.Action(name)->isEnabled(), name);
        // Commands that only read or move stay usable in a read-only document.
        for (const char* name : { "PopupArticleCopy", "ArticlePopupSelectAll", "Goto1" })
            QVERIFY2(window.Action(name)->isEnabled(), name);
        // Leaving the mode has to enable the commands again, not only entering it disable them.
        window.SetReadOnlyMode(false);
        QVERIFY(window.Action("PopupArticleCut")->isEnabled());
    }

private:
    // Every case works on garden.qxt in a window of its own, opened by init.
    std::unique_ptr<TArticleFixture> Session;
};

QTEST_MAIN(TestArticleCommands)
#include "tst_article_commands.moc"
