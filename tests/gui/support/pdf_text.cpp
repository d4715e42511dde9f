// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Reads a PDF back by running poppler's command-line tools and parsing what they print. The
// queries build an argument list, pass it to Run and cut the output into lines, words or a number;
// "-" as the output name makes pdftotext print instead of writing a file. Run waits up to ten
// seconds and ends the test program when a tool cannot start, takes too long, crashes or exits
// with a code other than 0, so the queries need no error path. Tests should therefore ask
// HavePdfTools first.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList PageRange(int page)
{
    // First and last page are the same, so page 3 gives "-f 3 -l 3".
    return { QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
        QString::number(page) };
}

} // namespace

bool HavePdfTools()
{
    for (const char* tool : { "pdftotext", "pdfinfo", "pdffonts" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

QString PdfPageText(const QString& pdf, int page)
{
    QString text = Run(QStringLiteral("pdftotext"),
        QStringList { QStringLiteral("-layout") } + PageRange(page)
            + QStringList { pdf, QStringLiteral("-") });
    // pdftotext ends a page with a form feed, which PdfPageLines would otherwise report as a line
    // of its own.
    text.remove(QLatin1Char('\f'));
    return text;
}

QStringList PdfPageLines(const QString& pdf, int page)
{
    QStringList lines;
    const QStringList all = PdfPageText(pdf, page).split(QLatin1Char('\n'));
    for (QString line : all) {
        // Only the right end is trimmed: with -layout the leading blanks carry the horizontal
        // position.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

int PdfPageCount(const QString& pdf)
{
    // MultilineOption lets ^ and $ match at each line of the report. Without a match the captured
    // text is empty and the count becomes 0.
    const QRegularExpression pages(
        QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    return pages.match(Run(QStringLiteral("pdfinfo"), { pdf })).captured(1).toInt();
}

QStringList PdfFonts(const QString& pdf)
{
    // Two heading lines come first.
    return Run(QStringLiteral("pdffonts"), { pdf })
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .mid(2);
}

QList<TPdfWord> PdfWords(const QString& pdf, int page)
{
    const QString html = Run(QStringLiteral("pdftotext"),
        QStringList { QStringLiteral("-bbox") } + PageRange(page)
            + QStringList { pdf, QStringLiteral("-") });
    // Groups 1 to 4 are the box corners, group 5 the text up to the next tag. The text stays as
    // HTML, so an ampersand reads "&amp;".
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                                 "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"));
    QList<TPdfWord> words;
    for (const QRegularExpressionMatch& match : word.globalMatch(html)) {
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        // The box is built from two corners: 10, 20 and 50, 32 give a width of 40 and a height of
        // 12.
        words.append({ match.captured(5), QRectF(topLeft, bottomRight) });
    }
    return words;
}
