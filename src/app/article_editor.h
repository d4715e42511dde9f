#pragma once

#include <QPlainTextEdit>

#include <functional>

class QKeyEvent;

// The article editor: a plain-text editor with a maximum length, whose keys, mouse releases and
// pastes the main window sees first. Its lines are separated by "\n".
class TArticleEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr qsizetype kDefaultMaxLength = 1'000'000;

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
    // Replaces the whole text as one step of the editor's undo, whatever its length.
    void ReplaceAllText(const QString& text);
    void ScrollLines(int lines);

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
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // How many characters may replace the selection.
    qsizetype Room() const;
    qsizetype KeyInsertionLength(const QKeyEvent& event) const;
    void HandleKey(QKeyEvent* event);

    qsizetype Limit = kDefaultMaxLength;
};
