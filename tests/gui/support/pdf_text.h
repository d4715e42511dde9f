// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// What a printed PDF file holds, read back with poppler's tools (pdftotext, pdfinfo, pdffonts).

// Whether the tools are installed.
bool HavePdfTools();
// The text of one page, laid out as on the page (pdftotext -layout), without the page end.
QString PdfPageText(const QString& pdf, int page = 1);
// The non-empty lines of a page, trailing blanks removed.
QStringList PdfPageLines(const QString& pdf, int page = 1);
int PdfPageCount(const QString& pdf);
// The fonts of the file, one line each as pdffonts lists them.
QStringList PdfFonts(const QString& pdf);

struct TPdfWord
{
    QString Text;
    QRectF Box; // in points from the paper's top left corner
};

// The words of a page with their boxes, in the order the file holds them.
QList<TPdfWord> PdfWords(const QString& pdf, int page = 1);
