// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/editor/article_editor.h"

#include "app/editor/article_layout.h"
#include "app/editor/article_text.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int kMaxPiece = 2 * TArticleEditor::kPieceLength;
// A piece cut from a long run aims at this length, so that two such pieces, or one and half of
// the rest, hold more than kMaxPiece together.
constexpr qsizetype kTargetPiece = 3 * kMaxPiece / 4;
// How far before a cut a blank is looked for, to break the way word wrap would.
constexpr qsizetype kBlankReach = 256;

// Block separators of the document as the "\n" of the text.
QString WithLineFeeds(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QTextBlockFormat SoftFormat(QTextBlockFormat format)
{
    format.setProperty(TArticleEditor::kSoftBreakProperty, true);
    return format;
}

QTextBlockFormat HardFormat(QTextBlockFormat format)
{
    format.clearProperty(TArticleEditor::kSoftBreakProperty);
    return format;
}

int PieceLength(const QTextBlock& block)
{
    return block.length() - 1;
}

// A cut of run at most at want and at least at least: after the last blank within reach, else at
// the last grapheme boundary, never between the halves of a surrogate pair.
qsizetype CutBefore(QStringView run, qsizetype want, qsizetype least)
{
    for (qsizetype at = want; at > std::max(least, want - kBlankReach); --at) {
        const QChar c = run.at(at - 1);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            return at;
    }
    // Grapheme boundaries depend only on the characters near them.
    const qsizetype from = std::max<qsizetype>(0, want - 64);
    const qsizetype to = std::min(run.size(), want + 64);
    QTextBoundaryFinder graphemes(
        QTextBoundaryFinder::Grapheme, run.data() + from, to - from, nullptr, 0);
    graphemes.setPosition(want - from);
    if (!graphemes.isAtBoundary()) {
        const qsizetype boundary = graphemes.toPreviousBoundary();
        if (boundary > 0 && from + boundary >= least)
            return from + boundary;
    } else {
        return want;
    }
    if (run.at(want - 1).isHighSurrogate() && run.at(want).isLowSurrogate())
        return want - 1;
    return want;
}

} // namespace

std::vector<qsizetype> TArticleEditor::PieceStarts(QStringView run)
{
    std::vector<qsizetype> starts;
    qsizetype start = 0;
    while (run.size() - start > kMaxPiece) {
        const qsizetype rest = run.size() - start;
        qsizetype cut = 0;
        // (Halves of a longer rest could not both keep within kMaxPiece after a cut moved by a
        // surrogate pair.)
        if (rest > 2 * kMaxPiece - 2)
            cut = CutBefore(run, start + kTargetPiece, start + kTargetPiece - kBlankReach);
        else
            cut = CutBefore(run, start + (rest + 1) / 2, run.size() - kMaxPiece);
        starts.push_back(cut);
        start = cut;
    }
    return starts;
}

TArticleEditor::TArticleEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    auto* text = new QTextDocument(this);
    auto* layout = new TArticleLayout(text);
    layout->setPaintDevice(viewport());
    text->setDocumentLayout(layout);
    text->setDefaultFont(font());
    setDocument(text);
    connect(text, &QTextDocument::contentsChange, this, &TArticleEditor::NoteChange);
}

bool TArticleEditor::IsSoftBlock(const QTextBlock& block)
{
    return block.isValid() && block.blockFormat().boolProperty(kSoftBreakProperty);
}

int TArticleEditor::SoftBreaks() const
{
    if (!SoftBreaksKnown) {
        int count = 0;
        for (QTextBlock block = document()->firstBlock().next(); block.isValid();
             block = block.next())
            count += IsSoftBlock(block) ? 1 : 0;
        SoftBreakCount = count;
        SoftBreaksKnown = true;
    }
    return SoftBreakCount;
}

qsizetype TArticleEditor::ToText(int documentPosition) const
{
    if (SoftBreaks() == 0)
        return documentPosition;
    qsizetype soft = 0;
    for (QTextBlock block = document()->firstBlock().next();
         block.isValid() && block.position() <= documentPosition; block = block.next())
        soft += IsSoftBlock(block) ? 1 : 0;
    return documentPosition - soft;
}

// A position at a soft break is the start of the piece after it, where the caret shows at the
// start of a row.
int TArticleEditor::ToDocument(qsizetype textPosition) const
{
    textPosition = std::clamp<qsizetype>(textPosition, 0, TextLength());
    if (SoftBreaks() == 0)
        return static_cast<int>(textPosition);
    QTextBlock found = document()->firstBlock();
    qsizetype foundStart = 0;
    qsizetype soft = 0;
    for (QTextBlock block = found.next(); block.isValid(); block = block.next()) {
        soft += IsSoftBlock(block) ? 1 : 0;
        const qsizetype start = block.position() - soft;
        if (start > textPosition)
            break;
        found = block;
        foundStart = start;
    }
    return static_cast<int>(found.position() + (textPosition - foundStart));
}

QString TArticleEditor::TextBetween(int from, int to) const
{
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    QString text = range.selectedText();
    if (SoftBreaks() == 0)
        return WithLineFeeds(std::move(text));
    QString mapped;
    mapped.reserve(text.size());
    qsizetype copied = 0;
    for (QTextBlock block = document()->findBlock(from).next();
         block.isValid() && block.position() <= to; block = block.next()) {
        const qsizetype separator = block.position() - 1 - from;
        mapped.append(QStringView(text).mid(copied, separator - copied));
        if (!IsSoftBlock(block))
            mapped.append(QLatin1Char('\n'));
        copied = separator + 1;
    }
    mapped.append(QStringView(text).mid(copied));
    return mapped;
}

qsizetype TArticleEditor::TextLength() const
{
    return document()->characterCount() - 1 - SoftBreaks();
}

QString TArticleEditor::Text() const
{
    if (SoftBreaks() == 0)
        return WithLineFeeds(document()->toRawText());
    return TextBetween(0, document()->characterCount() - 1);
}

QString TArticleEditor::SelectedText() const
{
    const QTextCursor cursor = textCursor();
    return TextBetween(cursor.selectionStart(), cursor.selectionEnd());
}

qsizetype TArticleEditor::CaretPosition() const
{
    return ToText(textCursor().position());
}

qsizetype TArticleEditor::AnchorPosition() const
{
    return ToText(textCursor().anchor());
}

qsizetype TArticleEditor::SelectionStart() const
{
    return ToText(textCursor().selectionStart());
}

qsizetype TArticleEditor::SelectionEnd() const
{
    return ToText(textCursor().selectionEnd());
}

// A selection of nothing but a soft break selects no text.
bool TArticleEditor::HasSelection() const
{
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() && SelectionStart() != SelectionEnd();
}

void TArticleEditor::Select(qsizetype anchor, qsizetype position)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(ToDocument(anchor));
    cursor.setPosition(ToDocument(position), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

qsizetype TArticleEditor::Room() const
{
    return Limit - (TextLength() - (SelectionEnd() - SelectionStart()));
}

void TArticleEditor::NoteChange(int from, int removed, int added)
{
    SoftBreaksKnown = false;
    if (ChangedFrom < 0) {
        ChangedFrom = from;
        ChangedTo = from + added;
        return;
    }
    // The range noted so far moves with the text after from.
    if (ChangedTo > from)
        ChangedTo = std::max<int>(ChangedTo + added - removed, from + added);
    else
        ChangedTo = std::max(ChangedTo, from + added);
    ChangedFrom = std::min(ChangedFrom, from);
}

void TArticleEditor::NormalizeChanged()
{
    const int from = ChangedFrom;
    const int to = ChangedTo;
    ChangedFrom = -1;
    // An undo or a redo brings back a state that was already broken into pieces; joining a change
    // to the step before would then join it to an older step.
    if (from < 0 || document()->isRedoAvailable())
        return;
    QTextCursor cursor(document());
    bool open = false;
    Normalize(cursor, open, from, to);
    if (open)
        cursor.endEditBlock();
}

void TArticleEditor::Normalize(QTextCursor& cursor, bool& open, int from, int to)
{
    QTextDocument* doc = document();
    const int last = doc->characterCount() - 1;
    from = std::clamp(from, 0, last);
    to = std::clamp(to, from, last);
    QTextBlock line = doc->findBlock(from);
    while (IsSoftBlock(line))
        line = line.previous();
    while (line.isValid() && line.position() <= to) {
        // The pieces of this line that the change touched, as positions that stay inside them.
        int firstAt = std::max(from, line.position());
        QTextBlock end = line;
        while (IsSoftBlock(end.next()))
            end = end.next();
        int lastAt = std::min(to, end.position() + PieceLength(end));
        // Each round takes in one more piece on either side of those rebroken last.
        for (int round = 0; round < 1'000'000; ++round) {
            QTextBlock first = doc->findBlock(firstAt);
            if (IsSoftBlock(first))
                first = first.previous();
            QTextBlock final = doc->findBlock(lastAt);
            if (IsSoftBlock(final.next()))
                final = final.next();
            bool valid = true;
            for (QTextBlock piece = first;; piece = piece.next()) {
                const QTextBlock next = piece.next();
                if (PieceLength(piece) > kMaxPiece
                    || (piece != final && PieceLength(piece) + PieceLength(next) <= kMaxPiece)) {
                    valid = false;
                    break;
                }
                if (piece == final)
                    break;
            }
            if (valid)
                break;
            const int characters = doc->characterCount();
            const int start = first.position();
            const int finish = final.position() + PieceLength(final);
            Rebreak(cursor, open, first, final);
            const int moved = doc->characterCount() - characters;
            firstAt = start;
            lastAt = finish + moved;
            to += moved;
        }
        QTextBlock next = doc->findBlock(lastAt);
        while (IsSoftBlock(next.next()))
            next = next.next();
        line = next.next();
    }
}

void TArticleEditor::Rebreak(
    QTextCursor& cursor, bool& open, const QTextBlock& first, const QTextBlock& last)
{
    const int start = first.position();
    QString run;
    std::vector<qsizetype> old;
    for (QTextBlock piece = first;; piece = piece.next()) {
        if (piece != first)
            old.push_back(run.size());
        run += piece.text();
        if (piece == last)
            break;
    }
    const std::vector<qsizetype> wanted = PieceStarts(run);
    if (wanted == old)
        return;
    if (!open) {
        cursor.joinPreviousEditBlock();
        open = true;
    }
    SoftBreaksKnown = false;
    const QTextBlockFormat format = first.blockFormat();
    const QTextBlockFormat soft = SoftFormat(format);
    // From the end backwards, so that the positions before each change stay where they were:
    // before an offset of the run lie the soft breaks of old before it, none of wanted.
    auto oldAt = old.rbegin();
    auto wantedAt = wanted.rbegin();
    while (oldAt != old.rend() || wantedAt != wanted.rend()) {
        const qsizetype offset = std::max(
            oldAt != old.rend() ? *oldAt : -1, wantedAt != wanted.rend() ? *wantedAt : -1);
        const auto before
            = static_cast<int>(std::lower_bound(old.begin(), old.end(), offset) - old.begin());
        const bool isOld = oldAt != old.rend() && *oldAt == offset;
        const bool isWanted = wantedAt != wanted.rend() && *wantedAt == offset;
        if (isOld && !isWanted) {
            cursor.setPosition(start + static_cast<int>(offset) + before);
            cursor.deleteChar();
        } else if (isWanted && !isOld) {
            cursor.setPosition(start + static_cast<int>(offset) + before);
            cursor.insertBlock(soft);
        }
        if (isOld)
            ++oldAt;
        if (isWanted)
            ++wantedAt;
    }
    // Removing the break after an empty block removes the block instead, with its format.
    cursor.setPosition(start);
    if (cursor.blockFormat() != format)
        cursor.setBlockFormat(format);
}

bool TArticleEditor::Takes(const QString& text) const
{
    const QString inserted = EditorLineBreaks(text);
    return !isReadOnly() && FittingLength(inserted, Room()) == inserted.size();
}

bool TArticleEditor::InsertText(const QString& text)
{
    if (isReadOnly())
        return false;
    const QString inserted = EditorLineBreaks(text);
    const qsizetype fitting = FittingLength(inserted, Room());
    if (fitting > 0) {
        const qsizetype caret = SelectionStart() + fitting;
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        const int from = cursor.selectionStart();
        InsertPlain(cursor, fitting == inserted.size() ? inserted : inserted.left(fitting));
        QTextCursor pieces(document());
        bool open = true;
        Normalize(pieces, open, from, cursor.position());
        cursor.endEditBlock();
        Select(caret, caret);
    }
    if (fitting < inserted.size()) {
        emit TextRefused();
        return false;
    }
    return true;
}

TArticleEditor::TBlockStart TArticleEditor::SelectionBlockStart() const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = document()->findBlock(cursor.selectionStart());
    if (!cursor.hasSelection() || cursor.selectionStart() != block.position()
        || cursor.selectionEnd() < block.position() + block.length())
        return {};
    return { block.position(), block.blockFormat() };
}

// Qt gives the block that a removal from a block's start into a later block leaves the format of
// that later block: a line's first block would continue the line before it, or a piece would
// begin a line of its own.
void TArticleEditor::RestoreBlockStart(const TBlockStart& start)
{
    if (start.Position < 0 || start.Position >= document()->characterCount())
        return;
    QTextCursor block(document());
    block.setPosition(start.Position);
    if (block.block().position() == start.Position && block.blockFormat() != start.Format)
        block.setBlockFormat(start.Format);
}

void TArticleEditor::InsertPlain(QTextCursor& cursor, const QString& text)
{
    QTextDocument* doc = document();
    const int from = cursor.selectionStart();
    const QTextBlockFormat format = doc->findBlock(from).blockFormat();
    cursor.insertText(text);
    SoftBreaksKnown = false;
    // The text before from keeps the break before it, whatever the removal of the selection did.
    QTextCursor start(doc);
    start.setPosition(from);
    if (start.blockFormat() != format)
        start.setBlockFormat(format);
    // The new blocks took the format of the block the text went into: each begins a line.
    const QTextBlockFormat hard = HardFormat(format);
    if (text.contains(QLatin1Char('\n'))) {
        QTextCursor lines(doc);
        lines.setPosition(doc->findBlock(from).next().position());
        lines.setPosition(cursor.position(), QTextCursor::KeepAnchor);
        lines.setBlockFormat(hard);
    }
}

void TArticleEditor::ReplaceAllText(const QString& text)
{
    if (isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    InsertPlain(cursor, EditorLineBreaks(text));
    QTextCursor pieces(document());
    bool open = true;
    Normalize(pieces, open, 0, document()->characterCount() - 1);
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void TArticleEditor::ShowText(const QString& text)
{
    // The long lines go into the document already broken, and the soft breaks are marked in one
    // step that the undo does not keep: one change of many blocks, whose layouts the document
    // layout only drops, so that only the blocks shown are laid out.
    QString shown;
    std::vector<int> softBlocks;
    int block = 0;
    qsizetype lineStart = 0;
    const bool longLines = text.size() > kMaxPiece;
    if (longLines) {
        shown.reserve(text.size() + text.size() / kTargetPiece + 1);
        while (lineStart <= text.size()) {
            qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
            if (lineEnd < 0)
                lineEnd = text.size();
            const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
            qsizetype copied = 0;
            for (const qsizetype cut : PieceStarts(line)) {
                shown.append(line.mid(copied, cut - copied));
                shown.append(QLatin1Char('\n'));
                softBlocks.push_back(++block);
                copied = cut;
            }
            shown.append(line.mid(copied));
            if (lineEnd < text.size())
                shown.append(QLatin1Char('\n'));
            ++block;
            lineStart = lineEnd + 1;
        }
    }
    setPlainText(longLines ? shown : text);
    if (softBlocks.empty())
        return;
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    const QTextBlockFormat soft = SoftFormat(doc->firstBlock().blockFormat());
    QTextBlock piece = doc->firstBlock();
    int number = 0;
    for (const int wanted : softBlocks) {
        for (; number < wanted; ++number)
            piece = piece.next();
        cursor.setPosition(piece.position());
        cursor.setBlockFormat(soft);
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
}

void TArticleEditor::RemoveSelectedText()
{
    if (isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    const qsizetype caret = SelectionStart();
    const TBlockStart start = SelectionBlockStart();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    RestoreBlockStart(start);
    QTextCursor pieces(document());
    bool open = true;
    Normalize(pieces, open, cursor.position(), cursor.position());
    cursor.endEditBlock();
    Select(caret, caret);
}

void TArticleEditor::ClearText()
{
    if (isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::Document);
    setTextCursor(cursor);
    RemoveSelectedText();
}

void TArticleEditor::ScrollToEnd(int lines)
{
    ScrollLines(document()->blockCount() - lines);
}

void TArticleEditor::ScrollLines(int lines)
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + lines);
}

qsizetype TArticleEditor::KeyInsertionLength(const QKeyEvent& event) const
{
    if (isReadOnly())
        return 0;
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return 1;
    // The editor types nothing for Ctrl and Ctrl+Shift combinations.
    const Qt::KeyboardModifiers held
        = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier))
        return 0;
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    const QChar first = text.front();
    return first.isPrint() || first.isSurrogate() || first == QLatin1Char('\t') ? text.size() : 0;
}

void TArticleEditor::keyPressEvent(QKeyEvent* event)
{
    HandleKey(event);
    // Handlers of this may let events run; the key is in the text by then, so keys typed ahead
    // of time still arrive in their order.
    emit KeyHandled();
}

void TArticleEditor::HandleKey(QKeyEvent* event)
{
    if (KeyDownHandler && KeyDownHandler(*event)) {
        event->accept();
        return;
    }
    const qsizetype length = KeyInsertionLength(*event);
    if (length > 0 && length > Room()) {
        event->accept();
        emit TextRefused();
        return;
    }
    // Shift+Enter too: Qt would break the line inside its paragraph with a character of its own,
    // and an article knows only one kind of line break. Qt's Enter would give the new block the
    // format of the one it breaks, a soft break inside a piece after the first.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        event->accept();
        if (!isReadOnly())
            InsertText(QStringLiteral("\n"));
        ensureCursorVisible();
        return;
    }
    PassKey(event);
}

bool TArticleEditor::InsideWordAtSoftBreak() const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    QString before;
    QString after;
    if (IsSoftBlock(block) && cursor.position() == block.position()) {
        before = block.previous().text();
        after = block.text();
    } else if (IsSoftBlock(block.next())
        && cursor.position() == block.position() + PieceLength(block)) {
        before = block.text();
        after = block.next().text();
    }
    return !before.isEmpty() && !after.isEmpty() && before.back().isLetterOrNumber()
        && after.front().isLetterOrNumber();
}

bool TArticleEditor::KeyNeedsEditBlock(const QKeyEvent& event) const
{
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return false;
    default:
        break;
    }
    if (isReadOnly())
        return false;
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return true;
    const QTextBlock block = cursor.block();
    const qsizetype typed = KeyInsertionLength(event);
    if (typed > 0)
        return PieceLength(block) + typed > kMaxPiece;
    const bool onePiece = !IsSoftBlock(block) && !IsSoftBlock(block.next());
    const bool plain = !(event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (event.key() == Qt::Key_Backspace && plain)
        return !onePiece || cursor.position() == block.position();
    if (event.key() == Qt::Key_Delete && plain)
        return !onePiece || cursor.position() == block.position() + PieceLength(block);
    return true;
}

void TArticleEditor::PassKey(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    const bool backward
        = (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier))
        || event->matches(QKeySequence::DeleteStartOfWord);
    const bool forward
        = event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord);
    const bool typing = KeyInsertionLength(*event) > 0;
    if ((backward || forward || typing) && cursor.hasSelection() && !HasSelection()) {
        cursor.clearSelection();
        setTextCursor(cursor);
    }
    // At a soft break, Backspace and Delete remove the character on the other side of it.
    if (!cursor.hasSelection() && !isReadOnly()) {
        const QTextBlock block = cursor.block();
        if (backward && IsSoftBlock(block) && cursor.position() == block.position()) {
            cursor.setPosition(block.position() - 1);
            setTextCursor(cursor);
        } else if (forward && IsSoftBlock(block.next())
            && cursor.position() == block.position() + PieceLength(block)) {
            cursor.setPosition(block.next().position());
            setTextCursor(cursor);
        }
    }
    const bool sideways = event->matches(QKeySequence::MoveToNextChar)
        || event->matches(QKeySequence::MoveToPreviousChar)
        || event->matches(QKeySequence::MoveToNextWord)
        || event->matches(QKeySequence::MoveToPreviousWord)
        || event->matches(QKeySequence::SelectNextChar)
        || event->matches(QKeySequence::SelectPreviousChar)
        || event->matches(QKeySequence::SelectNextWord)
        || event->matches(QKeySequence::SelectPreviousWord);
    const int before = cursor.position();
    const qsizetype textBefore = sideways ? ToText(before) : 0;
    const bool block = KeyNeedsEditBlock(*event);
    const TBlockStart start = SelectionBlockStart();
    ChangedFrom = -1;
    QTextCursor step(document());
    if (block)
        step.beginEditBlock();
    QPlainTextEdit::keyPressEvent(event);
    if (block)
        RestoreBlockStart(start);
    if (block)
        step.endEditBlock();
    const bool changed = ChangedFrom >= 0;
    NormalizeChanged();
    // The two ends of a soft break are one position of the text: a move never stops twice there.
    if (sideways) {
        const int after = textCursor().position();
        if (after != before && ToText(after) == textBefore)
            QPlainTextEdit::keyPressEvent(event);
    }
    // Qt takes the end of a block for the end of a word; a word goes on across a soft break. (A
    // bound keeps a key over a very long run of letters from laying out much of the line.)
    const bool byWord = event->matches(QKeySequence::MoveToNextWord)
        || event->matches(QKeySequence::MoveToPreviousWord)
        || event->matches(QKeySequence::SelectNextWord)
        || event->matches(QKeySequence::SelectPreviousWord);
    for (int piece = 0; byWord && piece < 16 && InsideWordAtSoftBreak(); ++piece)
        QPlainTextEdit::keyPressEvent(event);
    // Inside the edit block the caret was made visible by the layout from before the change.
    if (block && changed)
        ensureCursorVisible();
}

void TArticleEditor::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (commit.isEmpty() || isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const qsizetype fitting = FittingLength(commit, Room());
    const TBlockStart start = SelectionBlockStart();
    ChangedFrom = -1;
    QTextCursor step(document());
    step.beginEditBlock();
    if (fitting < commit.size()) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(
            commit.left(fitting), event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
    } else {
        QPlainTextEdit::inputMethodEvent(event);
    }
    RestoreBlockStart(start);
    step.endEditBlock();
    NormalizeChanged();
    if (fitting < commit.size())
        emit TextRefused();
    emit TextArrived();
}

void TArticleEditor::insertFromMimeData(const QMimeData* source)
{
    if (!source || isReadOnly() || !source->hasText())
        return;
    // A drop calls this inside its own edit block, after removing the text it moves: the document
    // reports that change only when the block ends.
    SoftBreaksKnown = false;
    QString text = source->text();
    if (PasteFilter)
        text = PasteFilter(text);
    InsertText(text);
    ensureCursorVisible();
    emit TextArrived();
}

QMimeData* TArticleEditor::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    data->setText(SelectedText());
    return data;
}

void TArticleEditor::dropEvent(QDropEvent* event)
{
    // A move within the editor removes the selection; a drop before it moves its start on by
    // what went in.
    TBlockStart start = event->source() == this ? SelectionBlockStart() : TBlockStart {};
    const int dropAt = cursorForPosition(event->position().toPoint()).position();
    const int length = document()->characterCount();
    const int selected = textCursor().selectionEnd() - textCursor().selectionStart();
    ChangedFrom = -1;
    QTextCursor step(document());
    step.beginEditBlock();
    QPlainTextEdit::dropEvent(event);
    if (start.Position >= 0 && event->dropAction() == Qt::MoveAction) {
        if (dropAt < start.Position)
            start.Position += document()->characterCount() - length + selected;
        RestoreBlockStart(start);
    }
    step.endEditBlock();
    NormalizeChanged();
}

// A double-click selects the word under the mouse in its block; a word goes on across soft breaks.
void TArticleEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() || SoftBreaks() == 0)
        return;
    QTextDocument* doc = document();
    const auto letters = [](const QString& before, const QString& after) {
        return !before.isEmpty() && !after.isEmpty() && before.back().isLetterOrNumber()
            && after.front().isLetterOrNumber();
    };
    int start = cursor.selectionStart();
    int end = cursor.selectionEnd();
    for (int piece = 0; piece < 16; ++piece) {
        const QTextBlock block = doc->findBlock(start);
        if (!IsSoftBlock(block) || start != block.position()
            || !letters(block.previous().text(), block.text()))
            break;
        QTextCursor word(doc);
        word.setPosition(start - 1);
        word.movePosition(QTextCursor::StartOfWord);
        start = word.position();
    }
    for (int piece = 0; piece < 16; ++piece) {
        const QTextBlock block = doc->findBlock(end);
        if (!IsSoftBlock(block.next()) || end != block.position() + PieceLength(block)
            || !letters(block.text(), block.next().text()))
            break;
        QTextCursor word(doc);
        word.setPosition(block.next().position());
        word.movePosition(QTextCursor::EndOfWord);
        end = word.position();
    }
    if (start == cursor.selectionStart() && end == cursor.selectionEnd())
        return;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TArticleEditor::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    emit MouseUp(event->button(), event->modifiers(), event->globalPosition().toPoint());
}

void TArticleEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // The window's own context menu opens on the right button's release, not this one.
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        emit MenuKeyPressed();
}
