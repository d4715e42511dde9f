// SPDX-License-Identifier: GPL-3.0-or-later
// The printing component, printing to PDF files that poppler's tools read back.
#include "app/platform/qt_line_printer.h"
#include "support/pdf_text.h"
#include "util/errors.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Prints short jobs through TLinePrinter and compares the words, boxes, pages and fonts found in
// the PDF with what was written. init() gives every test and every data row a fresh QPrinter and
// an unused file name; the test wraps that printer in a local TLinePrinter. The PDF is read only
// after EndDoc has finished it. Positions are in points, 72 to the inch, so the default margin of
// one inch shows up as 72.
QRectF Box(const QList<TPdfWord>& words, const QString& text)
{
    for (const TPdfWord& word : words)
        if (word.Text == text)
            return word.Box;
    // A text that is not on the page gives an empty rectangle at 0, 0, which the caller's checks
    // for a column width and a line height above zero catch. Of equal words the first one counts.
    return {};
}

} // namespace

class TestLinePrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!HavePdfTools())
            QFAIL("poppler's tools are missing: install poppler-utils");
    }

    void init()
    {
        Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        Printer->setOutputFormat(QPrinter::PdfFormat);
        Printer->setPageSize(QPageSize(QPageSize::A4));
        Pdf = Folder.filePath(QStringLiteral("%1.pdf").arg(++Jobs));
        Printer->setOutputFileName(Pdf);
    }

    void defaultsAreCourierNewTenPointsOrMonospace()
    {
        TLinePrinter printer(*Printer);
        QCOMPARE(printer.Font.pointSize(), 10);
        QVERIFY(!printer.Font.bold());
        QVERIFY(!printer.Font.italic());
        const QFontMetricsF metrics(printer.Font);
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")),
            metrics.horizontalAdvance(QStringLiteral("WWWW")));
        if (QFontDatabase::hasFamily(QStringLiteral("Courier New")))
            QCOMPARE(printer.Font.family(), QStringLiteral("Courier New"));
        QCOMPARE(printer.TabSize, 8);
        QVERIFY(printer.WordWrap);
    }

    void linesTabsAndBlankLinesArePrintedInOrder()
    {
        TLinePrinter printer(*Printer);
        printer.BeginDoc();
        for (const char* line : { "first line", "a\tb", "abcdefghi\tj", " ", "", "last line" })
            printer.WriteLine(QString::fromUtf8(line));
        printer.EndDoc();
        QCOMPARE(PdfPageCount(Pdf), 1);
        const QStringList lines = PdfPageLines(Pdf);
        // Six lines are written, but the blank and the empty one carry no text to read back, so
        // the last line has index 3.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("first line"));
        QCOMPARE(lines[1], QStringLiteral("a       b"));
        QCOMPARE(lines[3], QStringLiteral("last line"));
        const QList<TPdfWord> words = PdfWords(Pdf);
        const auto box = [&words](const QString& text) { return Box(words, text); };
        // Tabs go to the next multiple of eight columns.
        const double column = box(QStringLiteral("abcdefghi")).width() / 9;
        QVERIFY(column > 0);
        // With columns 6 points wide, b stands at 120: (120 - 72) / 6 = 8. Rounding absorbs small
        // differences in the measured boxes.
        QCOMPARE(qRound((box(QStringLiteral("b")).left() - 72) / column), 8);
        // The nine letters end beyond the stop at column 8, so the tab goes on to 16.
        QCOMPARE(qRound((box(QStringLiteral("j")).left() - 72) / column), 16);
        // The blank and the empty text each take a line.
        const double line = box(QStringLiteral("a")).top() - box(QStringLiteral("first")).top();
        QVERIFY(line > 0);
        // The last line is the sixth, five line heights below the first; losing the blank or the
        // empty one would give 4.
        QCOMPARE(
            qRound((box(QStringLiteral("last")).top() - box(QStringLiteral("first")).top()) / line),
            5);
    }

    void marginsAreTakenInTheirUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<QPointF>("expected"); // in points
        QTest::newRow("one inch") << int(TLinePrinter::muInches) << 1.0 << 1.0 << QPointF(72, 72);
        // 50.8 mm are 2 inches or 144 points, 25.4 mm are 1 inch or 72 points. Unequal margins
        // also show whether left and top are exchanged.
        QTest::newRow("millimetres")
            << int(TLinePrinter::muMillimeters) << 50.8 << 25.4 << QPointF(144, 72);
    }

    void marginsAreTakenInTheirUnit()
    {
        QFETCH(int, unit);
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(QPointF, expected);
        TLinePrinter printer(*Printer);
        printer.MeasureUnit = TLinePrinter::TMeasureUnit(unit);
        printer.MarginLeft = left;
        printer.MarginTop = top;
        printer.BeginDoc();
        printer.WriteLine(QStringLiteral("Word"));
        printer.EndDoc();
        // value(0) gives a default word when nothing was printed; its position 0, 0 then fails the
        // checks below.
        const QPointF position = PdfWords(Pdf).value(0).Box.topLeft();
        QVERIFY2(
            qAbs(position.x() - expected.x()) < 1.5, qPrintable(QString::number(position.x())));
        QVERIFY2(qAbs(position.y() - expected.y()) < 4, qPrintable(QString::number(position.y())));
    }

    void aLongLineIsWrappedBetweenTheMargins()
    {
        TLinePrinter printer(*Printer);
        QStringList words;
        for (int i = 0; i < 60; ++i)
            words << QStringLiteral("word%1").arg(i, 2, 10, QLatin1Char('0'));
        printer.BeginDoc();
        printer.WriteLine(words.join(QLatin1Char(' ')));
        printer.WriteLine(QString(200, QLatin1Char('x')));
        printer.EndDoc();
        // A4 is 8.27 inches wide: 6.27 inches between the margins, 75 columns of 10-point
        // Courier, so every printed line is shorter and breaks between words.
        const QStringList lines = PdfPageLines(Pdf);
        // The 60 words with their blanks make 419 characters. Ten words take 69 columns and an
        // eleventh would need 76, so they fill six lines; the 200 letters fill three (75 + 75 +
        // 50). That makes nine, and eight are enough here.
        QVERIFY2(lines.size() >= 8, qPrintable(lines.join(QLatin1Char('|'))));
        QString printedWords;
        for (const QString& line : lines) {
            QVERIFY2(line.size() <= 76, qPrintable(line));
            // The word lines are joined again with one blank at each break, so a word cut in two
            // would get a blank inside and fail the comparison.
            if (!line.startsWith(QLatin1Char('x')))
                printedWords += line.trimmed() + QLatin1Char(' ');
        }
        QCOMPARE(printedWords.trimmed(), words.join(QLatin1Char(' ')));
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^x+$"))).join(QString()),
            QString(200, QLatin1Char('x')));
    }

    void aFullPageContinuesOnTheNext()
    {
        TLinePrinter printer(*Printer);
        printer.BeginDoc();
        int lines = 0;
        // The loop ends with the line that opened page 2, so lines is the number of that line and
        // lines - 1 the last one on page 1.
        while (printer.PageNumber() == 1)
            printer.WriteLine(QStringLiteral("line %1").arg(++lines));
        printer.EndDoc();
        QCOMPARE(PdfPageCount(Pdf), 2);
        // 9.69 inches of A4 between the margins: some 60 lines of 10 points.
        QVERIFY2(lines > 50 && lines < 70, qPrintable(QString::number(lines)));
        const QString first = PdfPageText(Pdf, 1);
        QVERIFY(first.contains(QStringLiteral("line %1\n").arg(lines - 1)));
        QVERIFY(!first.contains(QStringLiteral("line %1\n").arg(lines)));
        QCOMPARE(PdfPageText(Pdf, 2).trimmed(), QStringLiteral("line %1").arg(lines));
    }

    void theFontChangesFromLineToLine()
    {
        TLinePrinter printer(*Printer);
        printer.BeginDoc();
        // Font may change in the middle of a job; the new setting holds from the next WriteLine
        // on.
        printer.Font.setBold(true);
        printer.WriteLine(QStringLiteral("Title"));
        printer.Font.setBold(false);
        printer.WriteLine(QStringLiteral("text"));
        printer.EndDoc();
        const QStringList fonts = PdfFonts(Pdf);
        // The regular face's name depends on the family: "LiberationMono-Regular", but
        // "DejaVuSansMono" alone.
        QCOMPARE(fonts.size(), 2);
        QCOMPARE(fonts.filter(QStringLiteral("Bold")).size(), 1);
        QCOMPARE(
            fonts.filter(QRegularExpression(QStringLiteral("^\\S*(Italic|Oblique)"))).size(), 0);
    }

    void aJobThatCannotBeginRaisesAnError_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        // An empty name turns printing to a file off, so this row gets its message only where no
        // printer is installed.
        QTest::newRow("no printer, no file") << QString()
                                             << "Printing cannot begin: no printer is installed "
                                                "(Printer setup offers printing to a PDF file)";
        QTest::newRow("file that cannot be written")
            << "/nonexistent/folder/out.pdf"
            << "Printing cannot begin on /nonexistent/folder/out.pdf";
    }

    void aJobThatCannotBeginRaisesAnError()
    {
        QFETCH(QString, file);
        QFETCH(QString, error);
        Printer->setOutputFileName(file);
        TLinePrinter printer(*Printer);
        try {
            printer.BeginDoc();
            QFAIL("no error");
        } catch (const vornell::EVornellError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
        QVERIFY(!printer.Printing());
        // The printer is not left unusable: a file chosen next is printed to.
        Printer->setOutputFileName(Pdf);
        // The same two objects are used again, so a failed BeginDoc must leave neither of them
        // half started.
        printer.BeginDoc();
        printer.WriteLine(QStringLiteral("after all"));
        printer.EndDoc();
        QCOMPARE(PdfPageText(Pdf, 1).trimmed(), QStringLiteral("after all"));
    }

    void aJobLeftOpenIsAbandonedByTheNext()
    {
        TLinePrinter printer(*Printer);
        printer.BeginDoc();
        printer.WriteLine(QStringLiteral("abandoned"));
        // Both jobs go to the same file; the second start must drop the first page, or "abandoned"
        // would be read back too.
        printer.BeginDoc();
        printer.WriteLine(QStringLiteral("kept"));
        printer.EndDoc();
        QCOMPARE(PdfPageText(Pdf, 1).trimmed(), QStringLiteral("kept"));
    }

private:
    // Declared before Printer and so destroyed after it: the folder is removed only when the
    // printer is gone.
    QTemporaryDir Folder;
    std::unique_ptr<QPrinter> Printer;
    QString Pdf;
    int Jobs = 0;
};

QTEST_MAIN(TestLinePrinter)
#include "tst_line_printer.moc"
