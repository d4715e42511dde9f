// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The clipboard's text is cut to this many characters before it is pasted.
inline constexpr qsizetype kClipboardTextLimit = 2'000'000;

struct TCleanedText
{
    QString Text;
    bool Truncated = false;
};

// Text as a paste takes it: control characters other than tab, line feed and carriage return
// become blanks, and a text longer than kClipboardTextLimit keeps only its beginning.
TCleanedText CleanPastedText(QString text);

// How many of text's first characters fit into room without splitting a surrogate pair.
qsizetype FittingLength(const QString& text, qsizetype room);

// Empty after removing the characters 0 to 32 from both ends.
bool IsBlankText(const QString& text);

// CR LF and lone CR become LF, the editor's line break.
QString EditorLineBreaks(QString text);

// ASCII letters only; every other character stays as it is.
QString UpperAsciiText(const QString& text);
QString LowerAsciiText(const QString& text);

// The editor's text as lines, as the undo of a format keeps it; an empty text has no lines.
QStringList EditorLines(const QString& text);
