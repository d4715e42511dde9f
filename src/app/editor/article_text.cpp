// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/editor/article_text.h"

#include "util/bytes.h"

#include <string>

namespace {

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

TCleanedText CleanPastedText(QString text)
{
    TCleanedText cleaned;
    // The cut comes before the loop, so the loop visits at most kClipboardTextLimit characters, or
    // one fewer where the limit would split a pair.
    if (text.size() > kClipboardTextLimit) {
        text.truncate(FittingLength(text, kClipboardTextLimit));
        cleaned.Truncated = true;
    }
    for (QChar& c : text) {
        const char16_t code = c.unicode();
        if (code < 32 && code != u'\t' && code != u'\n' && code != u'\r')
            c = QLatin1Char(' ');
    }
    cleaned.Text = std::move(text);
    return cleaned;
}

qsizetype FittingLength(const QString& text, qsizetype room)
{
    if (room <= 0)
        return 0;
    // Together with the check above this keeps both room - 1 and room valid positions for the pair
    // test below.
    if (text.size() <= room)
        return text.size();
    // A cut between the two halves of a pair would leave a character that cannot be shown.
    if (text.at(room - 1).isHighSurrogate() && text.at(room).isLowSurrogate())
        return room - 1;
    return room;
}

bool IsBlankText(const QString& text)
{
    return vornell::IsBlank(Utf8(text));
}

QString EditorLineBreaks(QString text)
{
    // The pairs go first: replacing lone CR first would turn "a\r\nb" into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString UpperAsciiText(const QString& text)
{
    return QString::fromStdString(vornell::UpperAscii(Utf8(text)));
}

QString LowerAsciiText(const QString& text)
{
    return QString::fromStdString(vornell::LowerAscii(Utf8(text)));
}

QStringList EditorLines(const QString& text)
{
    // Splitting an empty string would give one empty line, hence the special case. A final line
    // feed does count: "a\n" gives "a" and an empty line.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
