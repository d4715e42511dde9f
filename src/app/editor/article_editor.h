// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QTextFormat>

#include <functional>
#include <vector>

class QKeyEvent;
class QTextBlock;
class QTextCursor;

// The article editor: a plain-text editor with a maximum length, whose keys, mouse releases and
// pastes the main window sees first. Its lines are separated by "\n".
//
// Qt lays out a whole block on every change of it, so a very long line would cost a layout of
// the whole line per key. The editor's document therefore holds a line longer than
// 2 * kPieceLength characters as several blocks, pieces of the one line: every block after the
// first of a line carries kSoftBreakProperty in its block format (the document's undo restores
// block formats, not user states). Such a soft break exists only in this document. Everything the
// editor hands out, text, lengths, positions, the clipboard, is without soft breaks; code
// outside the editor reads and places text and positions only through its methods.
class TArticleEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr qsizetype kDefaultMaxLength = 1'000'000;
    // Pieces are at most 2 * kPieceLength characters, and two neighbouring pieces of a line hold
    // more than that together, so that a line of up to 2 * kPieceLength characters is one block.
    static constexpr int kPieceLength = 4096;
    static constexpr int kSoftBreakProperty = QTextFormat::UserProperty + 1;

    explicit TArticleEditor(QWidget* parent = nullptr);

    // No typing, paste, drop, input method or InsertText takes the text beyond this many
    // characters. Text set as a whole (an article being shown) is never cut: a longer stored
    // article is shown whole and can only shrink.
    void SetMaxLength(qsizetype length) { Limit = length; }
    qsizetype MaxLength() const { return Limit; }
    // Characters in the editor, a line break counting as one.
    qsizetype TextLength() const;

    // The whole text and the selected text exactly as they stand, lines separated by "\n".
    // (toPlainText would turn no-break spaces into blanks.)
    QString Text() const;
    QString SelectedText() const;

    // Replaces the selection (or inserts at the caret) with as much of text as the maximum
    // length lets in; text's line breaks may be CR LF, CR or LF. Answers whether all of it went
    // in; when nothing fits, nothing changes.
    bool InsertText(const QString& text);
    // Whether InsertText would take all of text.
    bool Takes(const QString& text) const;
    // The changing calls below do nothing in a read-only editor, as InsertText does, so that no
    // command path can change a read-only document's article.
    // Replaces the whole text as one step of the editor's undo, whatever its length.
    void ReplaceAllText(const QString& text);
    // Shows text as a new article: the caret at the start, no undo steps, not modified.
    void ShowText(const QString& text);
    // Removes the selection, or everything, as one step of the editor's undo.
    void RemoveSelectedText();
    void ClearText();
    void ScrollLines(int lines);
    // Scrolls so that the end shows with lines lines above it.
    void ScrollToEnd(int lines);

    // Positions in Text(), a line break counting as one.
    qsizetype CaretPosition() const;
    qsizetype AnchorPosition() const;
    qsizetype SelectionStart() const;
    qsizetype SelectionEnd() const;
    bool HasSelection() const;
    // Selects from anchor to position (the caret), each kept within the text.
    void Select(qsizetype anchor, qsizetype position);
    // Whether block begins with a soft break, continuing the line of the block before it.
    static bool IsSoftBlock(const QTextBlock& block);
    // Where the editor breaks the line run into pieces: the offsets at which the pieces after the
    // first begin; none for a line of up to 2 * kPieceLength characters.
    static std::vector<qsizetype> PieceStarts(QStringView run);

    // Runs for every key that goes down in the editor before the editor acts on it; answering
    // true consumes the key.
    std::function<bool(QKeyEvent&)> KeyDownHandler;
    // Every text a paste or a drop brings passes through this first.
    std::function<QString(const QString&)> PasteFilter;

signals:
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint globalPosition);
    // A key that went down has been dealt with, by KeyDownHandler or by the editor.
    void KeyHandled();
    // The keyboard's context-menu key.
    void MenuKeyPressed();
    // Text came in by other means than a key going down: a paste, a drop, an input method.
    void TextArrived();
    // Typed or pasted text was refused, or cut, at the maximum length.
    void TextRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // How many characters may replace the selection.
    qsizetype Room() const;
    qsizetype KeyInsertionLength(const QKeyEvent& event) const;
    void HandleKey(QKeyEvent* event);
    void PassKey(QKeyEvent* event);
    // The caret is at a soft break inside a word.
    bool InsideWordAtSoftBreak() const;
    // Whether the editor's own action on event must be one undo step of its own, so that the
    // soft breaks it moves belong to it. Plain typing and deleting within one piece are not:
    // they keep Qt's merging of typed characters into one undo step.
    bool KeyNeedsEditBlock(const QKeyEvent& event) const;
    struct TBlockStart
    {
        int Position = -1;
        QTextBlockFormat Format;
    };
    // Where a selection that begins a block and reaches into a later one begins, with that
    // block's format; none for another selection.
    TBlockStart SelectionBlockStart() const;
    void RestoreBlockStart(const TBlockStart& start);
    // Inserts text (line breaks as "\n") at cursor; its line breaks are hard ones.
    void InsertPlain(QTextCursor& cursor, const QString& text);

    int SoftBreaks() const;
    qsizetype ToText(int documentPosition) const;
    int ToDocument(qsizetype textPosition) const;
    // The editor's text from from to to, positions in the document.
    QString TextBetween(int from, int to) const;

    void NoteChange(int from, int removed, int added);
    // Restores the rule of pieces over the lines that changed since the last edit began.
    void NormalizeChanged();
    // The same over the lines from from to to; cursor's edit block is open when open is true.
    void Normalize(QTextCursor& cursor, bool& open, int from, int to);
    // Gives the pieces from first to last of one line new soft breaks.
    void Rebreak(QTextCursor& cursor, bool& open, const QTextBlock& first, const QTextBlock& last);

    qsizetype Limit = kDefaultMaxLength;
    // The document range changed since the last edit began; none while from is negative.
    int ChangedFrom = -1;
    int ChangedTo = -1;
    mutable int SoftBreakCount = 0;
    mutable bool SoftBreaksKnown = true;
};
