// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QRectF>
#include <QString>

// The printing component: prints text one line at a time on a printer's pages, in its font
// between its margins. A line wider than the space between the margins is wrapped onto further
// lines, and a new page begins when a page is full. It prints on the printer it is given, which
// must outlive it; the window creates it on the first print or printer-font choice only.
class TLinePrinter
{
public:
    enum TMeasureUnit { muInches, muMillimeters };

    explicit TLinePrinter(QPrinter& printer);
    ~TLinePrinter(); // abandons a job still open
    TLinePrinter(const TLinePrinter&) = delete;
    TLinePrinter& operator=(const TLinePrinter&) = delete;

    // "Courier New", 10 points, regular; the system's monospace family where that face is
    // missing.
    static QFont DefaultFont();

    // The font of every line that follows, also in the middle of a job.
    QFont Font = DefaultFont();
    QColor FontColor = Qt::black;
    int TabSize = 8;
    bool WordWrap = true;
    // The margins of the next job, measured in MeasureUnit.
    TMeasureUnit MeasureUnit = muInches;
    double MarginTop = 1.0;
    double MarginBottom = 1.0;
    double MarginLeft = 1.0;
    double MarginRight = 1.0;

    QPrinter& Printer() const { return Device; }
    bool Printing() const { return Painter.isActive(); }
    // The page being printed, from 1.
    int PageNumber() const { return Page; }
    // The lines given to WriteLine since the job began.
    int LinesWritten() const { return Written; }

    // Starts one job on the printer. Raises an error when printing cannot begin, for instance
    // when there is no printer and no file to print to.
    void BeginDoc();
    // Prints text as the next line at the left margin. Tabs are expanded to TabSize columns.
    void WriteLine(const QString& text);
    // Ends the job and sends it to the printer; raises an error when that fails.
    void EndDoc();
    // Ends a job without finishing it, as after a failure half-way; nothing when none is open.
    void Abort();

private:
    void NextPage();

    QPrinter& Device;
    QPainter Painter;
    QRectF Area; // between the margins, in device pixels
    double Top = 0; // of the next line
    int Page = 0;
    int Written = 0;
};
