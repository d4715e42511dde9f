// SPDX-License-Identifier: GPL-3.0-or-later
// Very long article lines: the editor keeps them as pieces with soft breaks that only its document
// holds. What the window reads, stores, copies, searches and undoes never has one.
#include "support/article_fixture.h"

#include "app/treeview/qt_view_state.h"
#include "tree/tree.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The unit of the piece rule: no block holds more than 2 * S characters. The positions written as
// numbers in the tests fit S = 4096, where 2 * S is 8192 and 3 * S + 17 is 12305, so a change of
// the piece length moves them.
constexpr int S = TArticleEditor::kPieceLength;

// A run of letters without a blank.
QString Letters(int length)
{
    QString text(length, Qt::Uninitialized);
    // Neighbouring letters differ, so a character lost, doubled or moved at a cut shows up in a
    // comparison. The alphabet starts again after 26 letters.
    for (int i = 0; i < length; ++i)
        text[i] = QLatin1Char(char('a' + i % 26));
    return text;
}

// Text with a blank after every sixth letter. The repeated word is one copy longer than needed and
// then cut, so the last word may be partial: a length of 10 gives "garden gar".
QString Words(int length)
{
    return QStringLiteral("garden ").repeated(length / 7 + 1).left(length);
}

// What breaks the rule of pieces in the editor's document, or nothing.
[[maybe_unused]] QString Diff(const QString& a, const QString& b)
{
    // Equal texts give an empty string, which the callers compare with QString(). Otherwise the
    // result names both sizes and the first position that differs, with a few characters around
    // it, instead of two lines of thousands of characters.
    if (a == b)
        return {};
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return QStringLiteral("sizes %1 %2 differ at %3: %4 | %5")
        .arg(a.size())
        .arg(b.size())
        .arg(i)
        .arg(a.mid(i - 3, 10))
        .arg(b.mid(i - 3, 10));
}

// Walks all blocks and returns the first fault as a message, or an empty string. It checks an
// upper limit for each block, a lower limit for two neighbouring pieces of one line, and that no
// soft break parts characters that belong together.
QString PieceFault(const TArticleEditor& editor)
{
    const QTextDocument& document = *editor.document();
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        // QTextBlock::length() counts the paragraph separator too, so one is taken off.
        const int length = block.length() - 1;
        if (length > 2 * S)
            return QStringLiteral("block %1 has %2 characters")
                .arg(block.blockNumber())
                .arg(length);
        if (!TArticleEditor::IsSoftBlock(block))
            continue;
        // Two neighbouring pieces of one line must exceed 2 * S together, or they should have been
        // one block. As neither may exceed 2 * S alone, passing this check also means that neither
        // is empty, which back() and front() below rely on.
        const int before = block.previous().length() - 1;
        if (before + length <= 2 * S)
            return QStringLiteral("blocks %1 and %2 of one line have %3 characters")
                .arg(block.blockNumber() - 1)
                .arg(block.blockNumber())
                .arg(before + length);
        const QString text = block.text();
        const QString previous = block.previous().text();
        if (previous.back().isHighSurrogate() && text.front().isLowSurrogate())
            return QStringLiteral("a soft break splits a surrogate pair");
        // A combining mark at the start of a block would be drawn apart from the letter it belongs
        // to.
        if (text.front().category() == QChar::Mark_NonSpacing)
            return QStringLiteral("a soft break comes before a combining mark");
    }
    return {};
}

// The document positions of the soft breaks' two ends: the end of the piece before the break.
int PieceEnd(const TArticleEditor& editor, int softBreak)
{
    int found = 0;
    // The count goes up only at soft blocks, since the && is cut short at the others. With a first
    // break at text position 6144, the soft block starts at document position 6145 and the result
    // is 6144, just before the separator. With too few soft breaks the result is -1.
    for (QTextBlock block = editor.document()->firstBlock(); block.isValid(); block = block.next())
        if (TArticleEditor::IsSoftBlock(block) && found++ == softBreak)
            return block.position() - 1;
    return -1;
}

// Text positions of the soft breaks.
QList<qsizetype> Breaks(const TArticleEditor& editor)
{
    QList<qsizetype> breaks;
    // Document positions count a separator for each soft break, text positions do not. The number
    // of soft breaks so far, this one included, is therefore taken off: the second break of a line
    // cut at 6144 and 13312 has its block at 13314, and 13314 - 2 gives 13312.
    qsizetype soft = 0;
    for (QTextBlock block = editor.document()->firstBlock(); block.isValid(); block = block.next())
        if (TArticleEditor::IsSoftBlock(block))
            breaks << block.position() - ++soft;
    return breaks;
}

// The edits that the data rows choose and the switch in editsAtSoftBreaks() carries out. The three
// with Range in their name take their positions from the row's "from" and "to"; the others work
// them out from the breaks found or from the text's length.
enum class TEdit {
    TypeAtBreak,
    TypeAtPieceEnd,
    TypeOverSelection,
    BackspaceAtBreak,
    BackspaceAtPieceEnd,
    DeleteAtBreak,
    DeleteAtPieceEnd,
    EnterAtSoftStart,
    EnterInSoftPiece,
    EnterAtSoftEnd,
    TypeToSplit,
    BackspaceToJoin,
    PasteLines,
    Cut,
    DeleteCommand,
    TypeOverRange,
    DeleteRange,
    CutRange,
};

} // namespace

// Lets the enum travel in a test data column and come back through QFETCH. The macro has to stand
// at global scope, after the enum is complete.
Q_DECLARE_METATYPE(TEdit)

class TestLongLines : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, after the last test, so the shared window stays open from one test
    // to the next.
    void cleanupTestCase() { Shared.Close(); }

    // Runs before each test and each data row, so text copied by an earlier row cannot satisfy a
    // later clipboard check.
    void init() { QGuiApplication::clipboard()->clear(); }

    void shownAndReadBack_data()
    {
        // The first rows stand on both sides of the limit: 2 * S characters still fit one block,
        // and one more makes two. A block count of -1 means that the row does not check the
        // number.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("blocks");
        QTest::newRow("2S-1") << Letters(2 * S - 1) << 1;
        QTest::newRow("2S") << Letters(2 * S) << 1;
        QTest::newRow("2S+1") << Letters(2 * S + 1) << 2;
        QTest::newRow("3S+17") << Letters(3 * S + 17) << 2;
        QTest::newRow("3S+17 words") << Words(3 * S + 17) << 2;
        QTest::newRow("10S words") << Words(10 * S) << -1;
        // Every odd position lies inside a pair, or between a letter and its accent.
        QTest::newRow("surrogate pairs") << QStringLiteral("\U0001F600").repeated(S + 1) << 2;
        QTest::newRow("combining marks") << QStringLiteral("e\u0301").repeated(S + 1) << 2;
        // The 9 blocks are one for "short", two for the letters, one for the empty line, three for
        // the words, one for "end" and one for the empty line after the last line break.
        QTest::newRow("lines") << QStringLiteral("short\n") + Letters(3 * S + 17) + "\n\n"
                + Words(5 * S) + QStringLiteral("\nend\n")
                               << 9;
    }

    void shownAndReadBack()
    {
        QFETCH(QString, text);
        QFETCH(int, blocks);
        TArticleEditor& editor = *Window().Article;
        editor.ShowText(text);
        // Soft breaks are blocks in the document but must show up neither in the text read back
        // nor in its length.
        QCOMPARE(editor.Text(), text);
        QCOMPARE(editor.TextLength(), text.size());
        if (blocks > 0)
            QCOMPARE(editor.document()->blockCount(), blocks);
        QCOMPARE(PieceFault(editor), QString());
        // Cutting the shown text into pieces must not count as an edit by the user: there is
        // nothing to undo and nothing to save.
        QVERIFY(!editor.document()->isUndoAvailable());
        QVERIFY(!editor.document()->isModified());
        // A blank near the cut takes it, as word wrap would break there.
        for (QTextBlock block = editor.document()->firstBlock(); block.isValid();
             block = block.next())
            if (TArticleEditor::IsSoftBlock(block) && text.startsWith(QLatin1String("garden")))
                QCOMPARE(block.previous().text().back(), QLatin1Char(' '));
        editor.selectAll();
        QCOMPARE(editor.SelectedText(), text);
        // The selection's end is a text position. For 3 * S + 17 characters in two blocks the
        // cursor stands at 12306 in the document, but the result must be 12305.
        QCOMPARE(editor.SelectionEnd(), text.size());
    }

    // Each edit through the window's keys and commands gives the exact text, keeps the rule of
    // pieces, and is one step of the undo that brings back the text before it.
    void editsAtSoftBreaks_data()
    {
        // The 20480 letters lie in pieces of 6144, 7168 and 7168 characters. The expected texts
        // are built from these fixed positions, while the test takes its own from the document, so
        // a different cut makes the rows fail.
        const QString line = Letters(5 * S); // Soft breaks at 6144 and 13312.
        const qsizetype b = 6144;
        const qsizetype c = 13312;
        QTest::addColumn<QString>("text");
        QTest::addColumn<TEdit>("edit");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("type at a break")
            << line << TEdit::TypeAtBreak << line.left(b) + "q" + line.mid(b) << QString() << -1
            << -1;
        // Same expected text as the row before: the caret can stand on either side of a break in
        // the document, but both places are one position in the text.
        QTest::newRow("type at the end of the piece before a break")
            << line << TEdit::TypeAtPieceEnd << line.left(b) + "q" + line.mid(b) << QString() << -1
            << -1;
        QTest::newRow("type over a selection across a break")
            << line << TEdit::TypeOverSelection << line.left(b - 3) + "q" + line.mid(b + 3)
            << QString() << -1 << -1;
        // Backspace must take the last character of the piece before. Removing just the separator
        // would leave the text unchanged.
        QTest::newRow("backspace at a soft block's start")
            << line << TEdit::BackspaceAtBreak << line.left(b - 1) + line.mid(b) << QString() << -1
            << -1;
        QTest::newRow("backspace at the end of the piece before")
            << line << TEdit::BackspaceAtPieceEnd << line.left(b - 1) + line.mid(b) << QString()
            << -1 << -1;
        QTest::newRow("delete at a soft block's start")
            << line << TEdit::DeleteAtBreak << line.left(b) + line.mid(b + 1) << QString() << -1
            << -1;
        // The mirror case: Delete at the end of a piece must take the first character of the next
        // one, not the separator.
        QTest::newRow("delete at the end of the piece before")
            << line << TEdit::DeleteAtPieceEnd << line.left(b) + line.mid(b + 1) << QString() << -1
            << -1;
        QTest::newRow("enter at a soft block's start")
            << line << TEdit::EnterAtSoftStart << line.left(b) + "\n" + line.mid(b) << QString()
            << -1 << -1;
        QTest::newRow("enter inside a soft block")
            << line << TEdit::EnterInSoftPiece << line.left(b + 10) + "\n" + line.mid(b + 10)
            << QString() << -1 << -1;
        QTest::newRow("enter at a soft block's end")
            << line << TEdit::EnterAtSoftEnd << line.left(c) + "\n" + line.mid(c) << QString() << -1
            << -1;
        // The 8193rd character makes the line too long for one block, so this keystroke both
        // inserts and cuts.
        QTest::newRow("typing past 2S breaks the line")
            << Letters(2 * S) << TEdit::TypeToSplit << Letters(2 * S) + "q" << QString() << -1
            << -1;
        QTest::newRow("a line shrunk to 2S is one block again")
            << Letters(2 * S + 1) << TEdit::BackspaceToJoin << Letters(2 * S) << QString() << -1
            << -1;
        QTest::newRow("paste of lines at a break")
            << line << TEdit::PasteLines << line.left(b) + "one\ntwo\n" + line.mid(b) << QString()
            << -1 << -1;
        // Removes the text from 6139 to 13317, which takes the whole middle piece with it. The
        // clipboard must get those 7178 characters without the two soft breaks among them.
        QTest::newRow("cut across two breaks")
            << line << TEdit::Cut << line.left(b - 5) + line.mid(c + 5)
            << line.mid(b - 5, c - b + 10) << -1 << -1;
        QTest::newRow("delete command across two breaks")
            << line << TEdit::DeleteCommand << line.left(b - 5) + line.mid(c + 5) << QString() << -1
            << -1;
        // Qt gives what is left of a removal from a block's start the format of the block where
        // the removal ends; the line break or soft break before it must stay as it was.
        const QString lines = "short\n" + line + "\nnext line";
        // The offset 6 is the length of "short" and its line break. The range runs from the long
        // line's start to five characters into its second piece.
        QTest::newRow("type over a line's start into a piece")
            << lines << TEdit::TypeOverRange << "short\nq" + line.mid(b + 5) + "\nnext line"
            << QString() << 6 << int(6 + b + 5);
        // Takes the rest of the long line, its line break and "next", the last two being the 5 in
        // the end position. The 6144 characters left and " line" then fit one block.
        QTest::newRow("delete from a soft block's start into the next line")
            << lines << TEdit::DeleteRange << "short\n" + line.left(b) + " line" << QString()
            << int(6 + b) << int(6 + line.size() + 5);
        QTest::newRow("cut from a line's start into a piece")
            << lines << TEdit::CutRange << "short\n" + line.mid(c) + "\nnext line" << line.left(c)
            << 6 << int(6 + c);
    }

    void editsAtSoftBreaks()
    {
        QFETCH(QString, text);
        QFETCH(TEdit, edit);
        QFETCH(QString, expected);
        QFETCH(QString, clipboard);
        QFETCH(int, from);
        QFETCH(int, to);
        TFormMainUnderTest& window = Window();
        TArticleEditor& editor = *window.Article;
        editor.setFocus();
        // Key events need the focus, which the window system may grant late, so the test waits for
        // it.
        QTRY_VERIFY(editor.hasFocus());
        editor.ShowText(text);
        // Read only after ShowText(), since the breaks belong to the text now shown. value() gives
        // 0 where a row's text has no soft break, as with 2 * S letters; that row does not use it.
        const QList<qsizetype> breaks = Breaks(editor);
        const qsizetype b = breaks.value(0);
        // Sets a document position directly. Select() takes text positions, in which the two ends
        // of a soft break are the same number, so it cannot ask for the end of the piece before.
        const auto placeAt = [&](int documentPosition) {
            QTextCursor cursor = editor.textCursor();
            cursor.setPosition(documentPosition);
            editor.setTextCursor(cursor);
        };
        switch (edit) {
        case TEdit::TypeAtBreak:
            editor.Select(b, b);
            QTest::keyClick(&editor, Qt::Key_Q);
            break;
        case TEdit::TypeAtPieceEnd:
            placeAt(PieceEnd(editor, 0));
            QTest::keyClick(&editor, Qt::Key_Q);
            break;
        case TEdit::TypeOverSelection:
            editor.Select(b - 3, b + 3);
            QTest::keyClick(&editor, Qt::Key_Q);
            break;
        case TEdit::BackspaceAtBreak:
            editor.Select(b, b);
            QTest::keyClick(&editor, Qt::Key_Backspace);
            break;
        case TEdit::BackspaceAtPieceEnd:
            placeAt(PieceEnd(editor, 0));
            QTest::keyClick(&editor, Qt::Key_Backspace);
            break;
        case TEdit::DeleteAtBreak:
            editor.Select(b, b);
            QTest::keyClick(&editor, Qt::Key_Delete);
            break;
        case TEdit::DeleteAtPieceEnd:
            placeAt(PieceEnd(editor, 0));
            QTest::keyClick(&editor, Qt::Key_Delete);
            break;
        case TEdit::EnterAtSoftStart:
            editor.Select(b, b);
            QTest::keyClick(&editor, Qt::Key_Return);
            break;
        case TEdit::EnterInSoftPiece:
            editor.Select(b + 10, b + 10);
            QTest::keyClick(&editor, Qt::Key_Return);
            break;
        case TEdit::EnterAtSoftEnd:
            placeAt(PieceEnd(editor, 1));
            QTest::keyClick(&editor, Qt::Key_Return);
            break;
        case TEdit::TypeToSplit:
            editor.Select(text.size(), text.size());
            QTest::keyClick(&editor, Qt::Key_Q);
            QCOMPARE(editor.document()->blockCount(), 2);
            break;
        case TEdit::BackspaceToJoin:
            // Shows that the line really starts as two blocks, so the count of one after Backspace
            // comes from joining them.
            QCOMPARE(editor.document()->blockCount(), 2);
            editor.Select(text.size(), text.size());
            QTest::keyClick(&editor, Qt::Key_Backspace);
            QCOMPARE(editor.document()->blockCount(), 1);
            break;
        case TEdit::PasteLines:
            // The Windows line end in the clipboard must arrive in the article as a plain "\n", as
            // the row's expected text has it.
            QGuiApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\n"));
            editor.Select(b, b);
            window.Action("PopupArticlePaste")->trigger();
            break;
        case TEdit::Cut:
            editor.Select(b - 5, breaks.value(1) + 5);
            window.Action("PopupArticleCut")->trigger();
            break;
        case TEdit::TypeOverRange:
            editor.Select(from, to);
            QTest::keyClick(&editor, Qt::Key_Q);
            break;
        case TEdit::DeleteRange:
            editor.Select(from, to);
            QTest::keyClick(&editor, Qt::Key_Delete);
            break;
        case TEdit::CutRange:
            editor.Select(from, to);
            window.Action("PopupArticleCut")->trigger();
            break;
        case TEdit::DeleteCommand:
            // The later position is passed first, unlike in the other cases, so the command also
            // has to work on a range given backwards.
            editor.Select(breaks.value(1) + 5, b - 5);
            window.Action("PopupArticleDelete")->trigger();
            break;
        }
        QCOMPARE(Diff(editor.Text(), expected), QString());
        QCOMPARE(editor.TextLength(), expected.size());
        QCOMPARE(PieceFault(editor), QString());
        // A null string in the column means that the row makes no claim about the clipboard.
        if (!clipboard.isNull())
            QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        QVERIFY(window.ArticleModified);

        // One undo must take back the edit together with any cutting or joining of pieces it
        // caused. If these were separate steps, the text could be right already while undo was
        // still available, which the last check catches.
        editor.undo();
        QCOMPARE(editor.Text(), text);
        QCOMPARE(PieceFault(editor), QString());
        QVERIFY(!editor.document()->isUndoAvailable());
        // Redo must bring back the pieces as well as the text, again in one step.
        editor.redo();
        QCOMPARE(editor.Text(), expected);
        QCOMPARE(PieceFault(editor), QString());
        QVERIFY(!editor.document()->isRedoAvailable());
    }

    // The two ends of a soft break are one position: Left and Right take one step over it, and
    // a selection of nothing but the break selects nothing.
    void caretCrossesASoftBreakInOneStep()
    {
        TArticleEditor& editor = *Window().Article;
        editor.setFocus();
        editor.ShowText(Letters(3 * S + 17));
        const qsizetype b = Breaks(editor).value(0);
        QVERIFY(b > 0);
        editor.Select(b - 2, b - 2);
        // From b - 2 the caret must reach b - 1, b, b + 1 and b + 2. If the break took a step of
        // its own, the third key press would leave the caret at b.
        for (int step = 1; step <= 4; ++step) {
            QTest::keyClick(&editor, Qt::Key_Right);
            QCOMPARE(editor.CaretPosition(), b - 2 + step);
        }
        for (int step = 1; step <= 4; ++step) {
            QTest::keyClick(&editor, Qt::Key_Left);
            QCOMPARE(editor.CaretPosition(), b + 2 - step);
        }
        editor.Select(b - 1, b - 1);
        for (int step = 1; step <= 3; ++step)
            QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(editor.SelectedText(), Letters(3 * S + 17).mid(b - 1, 3));
        // A word goes on across a soft break.
        editor.Select(b - 10, b - 10);
        // The line has no blank, so it is one word: a word step from the middle must reach the
        // line's end rather than stop at the break, and the step back must reach 0.
        QTest::keyClick(&editor, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(editor.CaretPosition(), 3 * S + 17);
        QTest::keyClick(&editor, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(editor.CaretPosition(), 0);

        // So does a double-click on it.
        editor.Select(b + 3, b + 3);
        // cursorRect() is in viewport coordinates, so the click is sent to the viewport and lands
        // on the caret just set behind the break.
        QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, editor.cursorRect().center());
        QCOMPARE(editor.SelectedText(), Letters(3 * S + 17));

        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(PieceEnd(editor, 0));
        // The cursor itself now has a selection, holding just the separator. The editor must still
        // report none, with anchor and caret both at b.
        cursor.setPosition(PieceEnd(editor, 0) + 1, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        QVERIFY(!editor.HasSelection());
        QCOMPARE(editor.SelectedText(), QString());
        QCOMPARE(editor.AnchorPosition(), b);
        QCOMPARE(editor.CaretPosition(), b);
    }

    // The limit counts the text's characters, not the soft breaks, and a pasted line of a
    // million characters is one step of the undo.
    void millionCharacterPasteKeepsTheLimit()
    {
        TFormMainUnderTest& window = Window();
        TArticleEditor& editor = *window.Article;
        editor.setFocus();
        editor.ShowText(QString());
        const QString line = Letters(int(TArticleEditor::kDefaultMaxLength));
        QGuiApplication::clipboard()->setText(line);
        window.Action("PopupArticlePaste")->trigger();
        QCOMPARE(editor.TextLength(), line.size());
        QCOMPARE(editor.Text(), line);
        // A million characters in pieces of at most 8192 need at least 123 blocks. The document
        // therefore holds more than the limit once separators are counted, and the paste must
        // still fit in full.
        QVERIFY(editor.document()->blockCount() > 100);
        QCOMPARE(PieceFault(editor), QString());
        QCOMPARE(editor.CaretPosition(), line.size());

        QSignalSpy refused(&editor, &TArticleEditor::TextRefused);
        QTest::keyClick(&editor, Qt::Key_Q);
        // The text is exactly at the limit, so one more character is refused with one signal and
        // changes nothing.
        QCOMPARE(refused.count(), 1);
        QCOMPARE(editor.TextLength(), line.size());
        // Backspace frees one place, so the next key is accepted and the signal count stays at 1.
        // The character at 499'999 is replaced by "q".
        editor.Select(500'000, 500'000);
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QTest::keyClick(&editor, Qt::Key_Q);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(editor.Text(), line.left(499'999) + "q" + line.mid(500'000));

        // Paste, Backspace and typing are at most three steps. If the paste had been stored as
        // several, three undos would not empty the text.
        for (int i = 0; i < 3 && editor.document()->isUndoAvailable(); ++i)
            editor.undo();
        QCOMPARE(editor.Text(), QString());
        QVERIFY(!editor.document()->isUndoAvailable());
    }

    // Search maps the stored article's bytes onto the editor's positions, and the hyperlink at the
    // caret is read from the text: both across a soft break.
    void searchAndHyperlinksAcrossASoftBreak()
    {
        // The root's line breaks at 6153, inside "needle" and inside the link.
        const QByteArray line = Letters(3 * S + 17).toLatin1();
        QByteArray article = line;
        // Both replacements keep the line's length at 12305, so the break stays at 6153. It parts
        // "nee" from "dle" here, and the link between "long/" and "Roses" below.
        article.replace(6150, 6, "needle");
        QByteArray withLink = line;
        withLink.replace(6140, 19, "\"node://long/Roses\"");
        const QByteArray notebook = "<qx-Vornell version 0.9>\r\n<node>\r\nlong\r\n0\r\n" + article
            + "\r\n" + withLink
            + "\r\n<end node> 5P9i0s8y19Z\r\n<node>\r\nRoses\r\n1\r\n<end node> "
              "5P9i0s8y19Z\r\n";
        // This test needs a loaded notebook with a node for the link to lead to, so it starts a
        // window of its own instead of using the shared one.
        TArticleFixture fixture(notebook, QStringLiteral("long.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TArticleEditor& editor = *window.Article;
        QCOMPARE(
            Diff(editor.Text(), QString::fromLatin1(article + "\n" + withLink + "\n")), QString());
        // The second line starts after the 12305 characters of the first and its line break, and
        // is cut at the same place within itself.
        QCOMPARE(Breaks(editor), (QList<qsizetype> { 6153, 12305 + 1 + 6153 }));

        window.Action("MenuSearchArticle")->trigger();
        window.ComboTextToSearch->setEditText(QStringLiteral("needle"));
        window.ButtonSearch->trigger();
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        QCOMPARE(editor.SelectedText(), QStringLiteral("needle"));
        QCOMPARE(editor.SelectionStart(), 6150);
        // The raw selection holds the separator, which proves that the match really spans the
        // break, while SelectedText() above leaves it out.
        QVERIFY(editor.textCursor().selectedText().contains(QChar::ParagraphSeparator));

        // Two characters behind the break, inside "Roses". The block with the caret holds only the
        // end of the link, so the target can be found only by reading across the break.
        const qsizetype inLink = 12305 + 1 + 6155;
        editor.Select(inLink, inLink);
        window.Item("Hyperlink1").trigger();
        QCOMPARE(window.ViewState().Selected(), fixture.Node(QStringLiteral("long/Roses")));
    }

private:
    TFormMainUnderTest& Window() { return Shared.Form(); }

    // One window serves all tests but the search test, and its text and undo history carry over.
    // Each test therefore has to call ShowText() before it relies on the editor's content.
    TSharedArticleWindow Shared;
};

QTEST_MAIN(TestLongLines)
#include "tst_long_lines.moc"
