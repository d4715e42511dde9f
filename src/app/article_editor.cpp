/*
 * A plain text editor that keeps what the user enters within Limit. Keys, input method commits and
 * pasted text each come through an override that measures them against Room() before the text
 * changes. Keys that do not fit are refused whole, while commits and pastes are cut to the part
 * that fits; both emit TextRefused. ReplaceAllText is the exception and does not look at the
 * limit. Line breaks are paragraph separators inside the document and "\n" in the text handed out.
 */
#include "app/article_editor.h"

#include "app/article_layout.h"
#include "app/article_text.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Block separators of the document as the "\n" of the text.
QString WithLineFeeds(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

TArticleEditor::TArticleEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    auto* text = new QTextDocument(this);
    auto* layout = new TArticleLayout(text);
    // The layout is in place before setDocument, since QPlainTextEdit accepts only a document with
    // a plain text layout.
    layout->setPaintDevice(viewport());
    text->setDocumentLayout(layout);
    text->setDefaultFont(font());
    setDocument(text);
}

qsizetype TArticleEditor::TextLength() const
{
    // Qt counts the separator after the last paragraph too, so an empty document has a count of 1.
    return document()->characterCount() - 1;
}

QString TArticleEditor::Text() const
{
    return WithLineFeeds(document()->toRawText());
}

QString TArticleEditor::SelectedText() const
{
    return WithLineFeeds(textCursor().selectedText());
}

qsizetype TArticleEditor::Room() const
{
    const QTextCursor cursor = textCursor();
    // A selection is replaced by what is inserted, so it counts as room: with a limit of 100, a
    // length of 98 and 5 selected there is room for 7. The result is negative when the text is
    // already over the limit.
    return Limit - (TextLength() - (cursor.selectionEnd() - cursor.selectionStart()));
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
    // Measured on the converted text, which is what goes into the document. A result of false can
    // still mean that a first part was inserted.
    const qsizetype fitting = FittingLength(inserted, Room());
    if (fitting > 0) {
        QTextCursor cursor = textCursor();
        cursor.insertText(fitting == inserted.size() ? inserted : inserted.left(fitting));
        // textCursor() returns a copy, so the moved cursor has to be set again.
        setTextCursor(cursor);
    }
    if (fitting < inserted.size()) {
        emit TextRefused();
        return false;
    }
    return true;
}

void TArticleEditor::ReplaceAllText(const QString& text)
{
    // Editing through a cursor keeps the undo history, which setPlainText would clear.
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::Document);
    cursor.insertText(EditorLineBreaks(text));
    setTextCursor(cursor);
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
    // Half of a surrogate pair is not printable by itself, and neither is a tab, yet the editor
    // inserts both.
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
    // The handler comes first, so a key it takes is neither measured nor typed.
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
    // Shift+Enter would break the line inside its paragraph with a character of its own; an
    // article knows only one kind of line break.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers().testFlag(Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
            event->text(), event->isAutoRepeat(), static_cast<quint16>(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        // Qt looks at the original event, so the answer given to the copy is carried over.
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TArticleEditor::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    // Composition without a commit adds nothing to the text yet and needs no room.
    if (commit.isEmpty() || isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const qsizetype fitting = FittingLength(commit, Room());
    if (fitting < commit.size()) {
        // The event is rebuilt with its preedit text and attributes, so only the commit is
        // shortened.
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(
            commit.left(fitting), event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        emit TextRefused();
    } else {
        QPlainTextEdit::inputMethodEvent(event);
    }
    emit TextArrived();
}

void TArticleEditor::insertFromMimeData(const QMimeData* source)
{
    if (!source || isReadOnly() || !source->hasText())
        return;
    QString text = source->text();
    // Filtered before InsertText, so the limit applies to what the filter leaves.
    if (PasteFilter)
        text = PasteFilter(text);
    InsertText(text);
    ensureCursorVisible();
    emit TextArrived();
}

void TArticleEditor::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so handlers of MouseUp see the finished selection.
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
