// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form_main.h"

#include "app/editor/article_text.h"
#include "app/platform/command_scope.h"
#include "app/platform/qt_line_printer.h"
#include "app/window/busy_scope.h"
#include "settings/qx_registry.h"
#include "tree/line_printer.h"
#include "tree/tree.h"

#include <QAction>
#include <QPrinter>

namespace {

// The printing component as the document's print layouts see it: the document's bytes in, the
// font's style changed for bold titles.
class TDocumentLinePrinter : public vornell::ILinePrinter
{
public:
    TDocumentLinePrinter(TLinePrinter& printer, const TDocumentCodec& codec)
        : Printer(printer)
        , Codec(codec)
        , FontBefore(printer.Font)
    {
    }
    // A job that failed in the middle of a bold title leaves the printing font as it was.
    ~TDocumentLinePrinter() override { Printer.Font = FontBefore; }
    TDocumentLinePrinter(const TDocumentLinePrinter&) = delete;
    TDocumentLinePrinter& operator=(const TDocumentLinePrinter&) = delete;

    vornell::TFontStyles FontStyle() const override
    {
        const QFont& font = Printer.Font;
        return (font.bold() ? vornell::fsBold : 0u) | (font.italic() ? vornell::fsItalic : 0u)
            | (font.underline() ? vornell::fsUnderline : 0u)
            | (font.strikeOut() ? vornell::fsStrikeOut : 0u);
    }

    void SetFontStyle(vornell::TFontStyles style) override
    {
        QFont& font = Printer.Font;
        const bool bold = style & vornell::fsBold;
        // Putting the style back gives the font the weight it had, such as a light one.
        if (bold != font.bold()) {
            if (bold) {
                WeightBeforeBold = font.weight();
                font.setWeight(QFont::Bold);
            } else {
                font.setWeight(WeightBeforeBold);
            }
        }
        font.setItalic(style & vornell::fsItalic);
        font.setUnderline(style & vornell::fsUnderline);
        font.setStrikeOut(style & vornell::fsStrikeOut);
    }

    void WriteLine(std::string_view text) override { Printer.WriteLine(Codec.Decode(text)); }

private:
    TLinePrinter& Printer;
    const TDocumentCodec& Codec;
    const QFont FontBefore;
    QFont::Weight WeightBeforeBold = QFont::Normal;
};

// One print job: begun when made, abandoned when the command fails before End.
class TPrintJob
{
public:
    explicit TPrintJob(TLinePrinter& printer)
        : Printer(printer)
    {
        Printer.BeginDoc();
    }
    ~TPrintJob() { Printer.Abort(); }
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;

    void End() { Printer.EndDoc(); }

private:
    TLinePrinter& Printer;
};

// Before every job: one inch on every side.
void PrepareJob(TLinePrinter& printer)
{
    printer.MeasureUnit = TLinePrinter::muInches;
    printer.MarginTop = 1.0;
    printer.MarginBottom = 1.0;
    printer.MarginLeft = 1.0;
    printer.MarginRight = 1.0;
}

// A line ends at CR, LF or CR LF; a line end at the very end adds no empty line.
QStringList PrintedLines(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    return text.isEmpty() ? QStringList() : lines.split(QLatin1Char('\n'));
}

} // namespace

QPrinter& TFormMain::CurrentPrinter()
{
    if (!SystemPrinter)
        SystemPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *SystemPrinter;
}

void TFormMain::EnsurePrinter()
{
    if (LinePrinter)
        return;
    TWaitCursor wait;
    LinePrinter = std::make_unique<TLinePrinter>(CurrentPrinter());
    // A system colour is the screen's; on paper the printing component's own colour stays.
    std::optional<QColor> color;
    if (ReadFontSetting(*Registry, SettingsKey::Printer, LinePrinter->Font, color) && color)
        LinePrinter->FontColor = *color;
}

void TFormMain::PrintArticle()
{
    const QString text = Article->Text();
    if (IsBlankText(text)) {
        Dialogs.Beep();
        Dialogs.ShowMessage(QStringLiteral("Article is empty: nothing to print."));
        return;
    }
    const bool selected = Article->HasSelection();
    EnsurePrinter();
    TBusyScope busy(*this, QStringLiteral("Sending text to printer"));
    const QStringList lines = PrintedLines(selected ? Article->SelectedText() : text);
    PrepareJob(*LinePrinter);
    TPrintJob job(*LinePrinter);
    for (const QString& line : lines)
        LinePrinter->WriteLine(line);
    job.End();
}

void TFormMain::MenuFilePrintArticleClick()
{
    PrintArticle();
}

void TFormMain::ButtonPrintClick()
{
    PrintArticle();
}

void TFormMain::MenuFilePrintSubtreeNodesClick(QAction* sender)
{
    vornell::TTreeNode* node = RequireSelected(QStringLiteral("Error: no node is selected"));
    if (!node)
        return;
    EnsurePrinter();
    PrepareJob(*LinePrinter);
    TBusyScope busy(*this, QStringLiteral("Sending text to printer"));
    const QString item = sender ? sender->objectName() : QString();
    TDocumentLinePrinter printer(*LinePrinter, Codec());
    TPrintJob job(*LinePrinter);
    if (item == QLatin1String("MenuFilePrintSubtreeNodesandarticles")
        || item == QLatin1String("PopupMenuPrintSubtreeNodesAndArticles"))
        Tree->PrintNodesAndArticles(printer, node);
    else if (item == QLatin1String("MenuFilePrintSubtreeNodes")
        || item == QLatin1String("PopupMenuPrintSubtreeNodes"))
        Tree->PrintNodeTitles(printer, node, 0);
    job.End();
}

void TFormMain::MenuFilePrinterFontClick()
{
    EnsurePrinter();
    if (const std::optional<QFont> font = Dialogs.ChoosePrinterFont(LinePrinter->Font))
        LinePrinter->Font = *font;
}

void TFormMain::MenuFilePrinterClick()
{
    Dialogs.PrinterSetup(CurrentPrinter());
}

void TFormMain::Pr1Click()
{
    Dialogs.PrinterSetup(CurrentPrinter());
}

void TFormMain::SavePrinterFont()
{
    if (LinePrinter)
        ProgramRegistry.WriteFont(SettingsKey::Printer, LinePrinter->Font, LinePrinter->FontColor);
}
