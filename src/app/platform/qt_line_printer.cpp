// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/qt_line_printer.h"

#include "util/errors.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>

namespace {

// Fills up to the next multiple of tabSize, counting columns from the start of the text in UTF-16
// units. With size 8, "ab\tc" has 2 columns before the tab and gets 8 - 2 = 6 blanks, so "c" lands
// in column 8. A tab already on a stop gets the full 8.
QString ExpandTabs(const QString& text, int tabSize)
{
    if (!text.contains(QLatin1Char('\t')))
        return text;
    // A size of zero would divide by zero in the remainder below; zero and negative sizes count as
    // 1.
    const int size = std::max(tabSize, 1);
    QString expanded;
    expanded.reserve(text.size() + size);
    for (const QChar c : text) {
        if (c == QLatin1Char('\t'))
            expanded.append(QString(size - expanded.size() % size, QLatin1Char(' ')));
        else
            expanded.append(c);
    }
    return expanded;
}

// Names the target in error messages. A file name comes first, since output then goes to that
// file.
QString PrinterDescription(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty())
        return printer.outputFileName();
    return printer.printerName();
}

} // namespace

TLinePrinter::TLinePrinter(QPrinter& printer)
    : Device(printer)
{
}

TLinePrinter::~TLinePrinter()
{
    // When an exception unwinds past an open job, the job is dropped here rather than finished
    // half-written.
    Abort();
}

QFont TLinePrinter::DefaultFont()
{
    QFont font;
    if (QFontDatabase::hasFamily(QStringLiteral("Courier New"))) {
        font.setFamily(QStringLiteral("Courier New"));
    } else {
        // The generic name stands for whatever the system maps it to; keep the real face.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setFamily(QFontInfo(font).family());
    }
    // The system's fixed font may bring its own size and style, so these are set for both
    // branches.
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

void TLinePrinter::BeginDoc()
{
    // A job still open is given up before the new one starts.
    Abort();
    // Without a printer, Qt prints to a PDF file; with no file named it cannot begin, and a
    // begin tried anyway would leave the printer stuck as active.
    if (Device.outputFormat() == QPrinter::PdfFormat && Device.outputFileName().isEmpty())
        throw vornell::EVornellError("Printing cannot begin: no printer is installed (Printer "
                                     "setup offers printing to a PDF file)");
    // Puts the painter's origin at the corner of the paper instead of the printable area. The
    // margins below are taken from the full paper rectangle, so the two must agree.
    Device.setFullPage(true);
    if (!Painter.begin(&Device)) {
        throw vornell::EVornellError(
            ("Printing cannot begin on " + PrinterDescription(Device)).toStdString());
    }
    // Device pixels per unit of margin: at 600 dpi that is 600 for inches and 600 / 25.4, about
    // 23.6, for millimeters.
    const double perUnit = Device.resolution() / (MeasureUnit == muInches ? 1.0 : 25.4);
    const QRectF paper = Device.pageLayout().fullRectPixels(Device.resolution());
    // The right and bottom margins are negative because adjusted() adds its values to the edges.
    Area = paper.adjusted(
        MarginLeft * perUnit, MarginTop * perUnit, -MarginRight * perUnit, -MarginBottom * perUnit);
    // Margins that leave no room are not honoured, rather than printing nothing.
    if (Area.width() <= 0 || Area.height() <= 0)
        Area = paper;
    Top = Area.top();
    Page = 1;
    Written = 0;
}

void TLinePrinter::NextPage()
{
    if (!Device.newPage())
        throw vornell::EVornellError(
            ("Printing could not start a new page on " + PrinterDescription(Device)).toStdString());
    // Page and Top change only once the printer has accepted the new page.
    ++Page;
    Top = Area.top();
}

void TLinePrinter::WriteLine(const QString& text)
{
    if (!Painter.isActive())
        throw vornell::EVornellError("No print job has begun");
    // Tying the font to the printer scales its points by the printer's resolution: 10 points at
    // 600 dpi are 10 / 72 * 600, about 83 pixels, where screen metrics would give far fewer.
    const QFont font(Font, &Device);
    const QFontMetricsF metrics(font, &Device);
    const double height = metrics.lineSpacing();
    // Counts calls, not printed lines: a text wrapped onto three lines adds one.
    ++Written;
    Painter.setPen(FontColor);

    QTextLayout layout(ExpandTabs(text, TabSize), font, &Device);
    QTextOption option;
    // A word too long for the line is broken inside. Without wrapping, a long text stays one line
    // and may run past the right margin.
    option.setWrapMode(WordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(Area.width());
        // All lines sit at the layout's origin; draw() below gives each its place on the page.
        line.setPosition(QPointF(0, 0));
        lines.push_back(line);
    }
    layout.endLayout();

    // An empty text still takes its line.
    const std::size_t count = std::max<std::size_t>(lines.size(), 1);
    // Room is checked for each wrapped line, so one text can span pages. With Top at 600, Bottom
    // at 6300 and a height of 100, 57 lines fit; the 58th would end at 6400 and opens a page.
    // Breaking before a line rather than after it avoids an empty last page.
    for (std::size_t i = 0; i < count; ++i) {
        // A line taller than the page is printed on a page of its own, cut off.
        if (Top + height > Area.bottom() && Top > Area.top())
            NextPage();
        if (i < lines.size())
            lines[i].draw(&Painter, QPointF(Area.left(), Top));
        Top += height;
    }
}

void TLinePrinter::EndDoc()
{
    if (!Painter.isActive())
        throw vornell::EVornellError("No print job has begun");
    const bool ended = Painter.end();
    // A failure may show in end() or only in the printer's state, so both are looked at.
    if (!ended || Device.printerState() == QPrinter::Error)
        throw vornell::EVornellError(
            ("Printing could not be finished on " + PrinterDescription(Device)).toStdString());
}

void TLinePrinter::Abort()
{
    if (!Painter.isActive())
        return;
    // The printer is told to abort before the painter ends, since ending first would complete the
    // job.
    Device.abort();
    Painter.end();
}
