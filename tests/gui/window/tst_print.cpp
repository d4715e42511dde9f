// SPDX-License-Identifier: GPL-3.0-or-later
// The print commands: the article or its selection, a subtree's titles, a subtree with its
// articles, the printer font and the printer set-up, printed to PDF files read back with poppler.
#include "support/article_fixture.h"
#include "support/pdf_text.h"

#include "app/platform/qt_line_printer.h"
#include "app/treeview/qt_view_state.h"
#include "tree/tree.h"

#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QTest>
#include <QToolBar>

namespace {

// A registry-style path, not a QSettings key: the tests pass it through TRegistry::GroupOf to get
// the group that holds the printer font values.
const QString kPrinterKey = QStringLiteral("\\software\\KWZ\\Vornell\\Printer");

// Opens the settings by scope and names, so a test can read what a closed window stored or plant a
// value before a print. QSettings can be neither copied nor moved; returning it by value works
// because the object is built directly in the caller.
QSettings Stored()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KWZ"),
        QStringLiteral("Vornell"));
}

// Finds the button by its tool tip and gives null when none matches. The tests trigger the result
// unchecked, so a changed tool tip ends in a null dereference, not in a failed comparison.
QAction* PrintButton(const TFormMainUnderTest& window)
{
    for (QAction* action : window.ToolbarFile->actions())
        if (action->toolTip() == QLatin1String("Print"))
            return action;
    return nullptr;
}

// The menu item or button that runs a print command, by a short name.
QAction* Command(const TFormMainUnderTest& window, const QString& name)
{
    if (name == QLatin1String("article"))
        return window.MainMenuItem({ "&File", "&Print", "&Article" });
    if (name == QLatin1String("button"))
        return PrintButton(window);
    if (name == QLatin1String("font"))
        return window.MainMenuItem({ "&View", "&Options", "&Printer", "&Font" });
    if (name == QLatin1String("setup"))
        return window.MainMenuItem({ "&View", "&Options", "&Printer", "&Setup" });
    if (name == QLatin1String("file setup"))
        return window.MainMenuItem({ "&File", "Printer set&up" });
    // Other names go to Action() unchanged, which is how the subtree rows reach items such as
    // MenuFilePrintSubtreeNodes. A misspelt short name ends up here too.
    return window.Action(name.toStdString());
}

} // namespace

// Runs each print command in a real window and checks three traces of it: the dialogs shown, the
// status texts, and the text read back from the PDF. Each data row gets a new window on the garden
// notebook and a new PDF name. A test that prints calls PrintToPdf first, as a new window's
// printer is not yet directed to a file.
class TestPrint : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This slot hides the base class's slot of the same name, so the base set-up runs only
        // through this call.
        TIsolatedSettingsTest::initTestCase();
        if (!HavePdfTools())
            QFAIL("poppler's tools are missing: install poppler-utils");
    }

    void init()
    {
        // The settings are reset before the window is built, so a font stored by one test cannot
        // reach the next.
        ResetSettings();
        Session = std::make_unique<TArticleFixture>(Garden());
        QVERIFY(Session->Start());
        // Init runs for each data row, so each gets its own file: 1.pdf, 2.pdf and so on. A PDF
        // left by an earlier row can neither satisfy a text check nor break the check that no file
        // was made.
        Pdf = Files.filePath(QStringLiteral("%1.pdf").arg(++Jobs));
    }

    void cleanup() { Session.reset(); }

    void articleOrItsSelectionIsPrinted_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start"); // -1: nothing selected
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<int>("lines");
        // The tab comes out as eight spaces. The empty third line shows up in the count of 4 but
        // not among the lines read back from the PDF.
        QTest::newRow("whole text, edits not stored yet")
            << "article"
            << "first\n\tsecond\n\nlast\n"
            << -1 << 0 << QStringList { "first", "        second", "last" } << 4;
        QTest::newRow("toolbar button")
            << "button"
            << "only line" << -1 << 0 << QStringList { "only line" } << 1;
        // Four characters from position 4 are "two" and its line break; the break must not add a
        // second, empty line, so the count is 1.
        QTest::newRow("selection ending with a line break")
            << "article"
            << "one\ntwo\nthree" << 4 << 4 << QStringList { "two" } << 1;
        // Positions 3 and 4 are the two spaces. The article as a whole is not blank, so the
        // command is accepted and prints one line with no visible text.
        QTest::newRow("selection of blanks in a text")
            << "article"
            << "one  two" << 3 << 2 << QStringList() << 1;
    }

    void articleOrItsSelectionIsPrinted()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QStringList, printed);
        QFETCH(int, lines);
        PrintToPdf();
        Session->SetArticle(text, start, length);
        // Drops the texts gathered during start-up and set-up, so the comparison below sees only
        // what the print command reports.
        Session->StatusTexts.clear();
        Command(Form(), command)->trigger();
        QCOMPARE(Session->Dialogs.Seen, QStringList());
        QCOMPARE(PdfPageLines(Pdf), printed);
        QCOMPARE(Form().LinePrinter->LinesWritten(), lines);
        // The second text blanks the first, so the message does not stay in the status bar after
        // the print.
        QCOMPARE(Session->StatusTexts, QStringList({ "Sending text to printer  ", "  " }));
        // A null override cursor means that each cursor set for the duration of the print was also
        // restored.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void blankArticleIsRefused_data()
    {
        QTest::addColumn<int>("start");
        QTest::newRow("nothing selected") << -1;
        // Two characters from position 2 are the tab and a line break: a selection that is as
        // blank as the text around it.
        QTest::newRow("part of it selected") << 2;
    }

    void blankArticleIsRefused()
    {
        QFETCH(int, start);
        PrintToPdf();
        Session->SetArticle(QStringLiteral(" \n\t\n  "), start, 2);
        Command(Form(), QStringLiteral("article"))->trigger();
        QCOMPARE(Session->Dialogs.Seen,
            QStringList({ "beep", "message: Article is empty: nothing to print." }));
        // The refusal comes before the printing component is created, so a null LinePrinter shows
        // that no print was begun.
        QVERIFY(!Form().LinePrinter);
        QVERIFY(!QFile::exists(Pdf));
    }

    void subtreeIsPrinted_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<int>("lines");
        // Titles take one line each, indented by two spaces per level below the printed node,
        // which itself starts at the margin whatever its depth in the tree.
        QTest::newRow("titles from the file menu")
            << "MenuFilePrintSubtreeNodes"
            << "garden/Roses" << QStringList { "Roses", "  Pruning" } << 2;
        QTest::newRow("titles from the tree menu")
            << "PopupMenuPrintSubtreeNodes"
            << "garden" << QStringList { "garden", "  Roses", "    Pruning", "  Tulips" } << 4;
        // Roses has no article: its title and one blank line.
        QTest::newRow("nodes and articles from the file menu")
            << "MenuFilePrintSubtreeNodesandarticles"
            << "garden/Roses" << QStringList { "Roses", "Pruning", "March" } << 2 + 2 + 2;
        // The title takes 2 lines. An article counts one line more than its text: "March" above
        // takes 2, and the two lines here take 3, which makes 5.
        QTest::newRow("nodes and articles from the tree menu")
            << "PopupMenuPrintSubtreeNodesAndArticles"
            << "garden/Tulips" << QStringList { "Tulips", "Plant in October", "Buy bulbs" }
            << 2 + 3;
    }

    void subtreeIsPrinted()
    {
        QFETCH(QString, item);
        QFETCH(QString, node);
        QFETCH(QStringList, printed);
        QFETCH(int, lines);
        PrintToPdf();
        // The node is selected before the editor is filled, so the pending text belongs to the
        // node being printed and would show in the PDF if the command read the editor.
        Form().ViewState().Select(Session->Node(node));
        // Printed from the nodes: what the editor holds and has not stored is not.
        Session->SetArticle(QStringLiteral("pending edit"));
        Session->StatusTexts.clear();
        Command(Form(), item)->trigger();
        QCOMPARE(Session->Dialogs.Seen, QStringList());
        QCOMPARE(PdfPageLines(Pdf), printed);
        QCOMPARE(Form().LinePrinter->LinesWritten(), lines);
        QCOMPARE(Session->StatusTexts, QStringList({ "Sending text to printer  ", "  " }));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // Titles are bold only in the layout with articles.
        const bool bold = item.contains(QLatin1String("rticles"));
        // The item names spell the word both "articles" and "Articles"; leaving out the first
        // letter matches either. The component's own font must be plain again after bold titles.
        QCOMPARE(PdfFonts(Pdf).filter(QStringLiteral("Bold")).size(), bold ? 1 : 0);
        QVERIFY(!Form().LinePrinter->Font.bold());
    }

    void subtreePrintWithoutASelectedNodeIsRefused()
    {
        PrintToPdf();
        Form().ViewState().Select(nullptr);
        Command(Form(), QStringLiteral("MenuFilePrintSubtreeNodes"))->trigger();
        QCOMPARE(
            Session->Dialogs.Seen, QStringList({ "beep", "message: Error: no node is selected" }));
        QVERIFY(!Form().LinePrinter);
    }

    void withoutAPrinterTheErrorIsShownUntilOneIsSetUp_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("View, Options, Printer, Setup") << "setup";
        QTest::newRow("File, Printer setup") << "file setup";
    }

    void withoutAPrinterTheErrorIsShownUntilOneIsSetUp()
    {
        QFETCH(QString, setup);
        // This test leaves the printer as the window set it up, without PrintToPdf, so an
        // installed default printer would receive a real job.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a printer is installed: the test would print on it");
        Session->SetArticle(QStringLiteral("text"));
        Session->StatusTexts.clear();
        Command(Form(), QStringLiteral("article"))->trigger();
        QCOMPARE(Session->Dialogs.Seen,
            QStringList({ "error: Printing cannot begin: no printer is installed (Printer setup "
                          "offers printing to a PDF file)" }));
        // The failed print must also blank its message and restore the cursor, just like a
        // successful one.
        QCOMPARE(Session->StatusTexts, QStringList({ "Sending text to printer  ", "  " }));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        // A cancelled set-up changes nothing; a confirmed one applies to the next print.
        Session->Dialogs.Seen.clear();
        // The answers are used in order: the first set-up is cancelled and the second confirmed.
        // The print after the first must therefore still fail with the same error.
        Session->Dialogs.PrinterAnswers << false << true;
        Session->Dialogs.PrinterChoice = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(Pdf);
        };
        Command(Form(), setup)->trigger();
        Command(Form(), QStringLiteral("article"))->trigger();
        QCOMPARE(Session->Dialogs.Seen,
            QStringList({ "printer",
                "error: Printing cannot begin: no printer is installed (Printer setup offers "
                "printing to a PDF file)" }));
        Session->Dialogs.Seen.clear();
        Command(Form(), setup)->trigger();
        Command(Form(), QStringLiteral("article"))->trigger();
        QCOMPARE(Session->Dialogs.Seen, QStringList({ "printer" }));
        QCOMPARE(PdfPageLines(Pdf), QStringList({ "text" }));
    }

    void printerSetUpAloneDoesNotMakeThePrintingComponent()
    {
        Session->Dialogs.PrinterAnswers << true;
        Command(Form(), QStringLiteral("setup"))->trigger();
        QCOMPARE(Session->Dialogs.Seen, QStringList({ "printer" }));
        QVERIFY(!Form().LinePrinter);
        QVERIFY(Session->Close());
        // LastFile proves that closing did store settings; without it, the absence of font_name
        // below could just mean that nothing was written.
        QVERIFY(Stored().contains(QStringLiteral("software/KWZ/Vornell/FilesList/LastFile")));
        QVERIFY(!Stored().contains(TRegistry::GroupOf(kPrinterKey) + QStringLiteral("/font_name")));
    }

    void printerFontIsChosenAndSurvivesARestart()
    {
        QFont chosen(QStringLiteral("DejaVu Serif"), 12);
        chosen.setItalic(true);
        Session->Dialogs.Fonts << chosen;
        Command(Form(), QStringLiteral("font"))->trigger();
        QCOMPARE(Session->Dialogs.Seen, QStringList({ "printer font" }));
        // With nothing stored, the dialog must start from the component's default font.
        QCOMPARE(Session->Dialogs.OfferedFonts.value(0), TLinePrinter::DefaultFont());
        QCOMPARE(Form().LinePrinter->Font, chosen);
        // The stored values are checked only after the window has closed, and the next session has
        // to start from them, so the settings are not reset in between.
        QVERIFY(Session->Close());
        QSettings stored = Stored();
        stored.beginGroup(TRegistry::GroupOf(kPrinterKey));
        QCOMPARE(stored.value(QStringLiteral("font_name")).toString(), chosen.family());
        QCOMPARE(stored.value(QStringLiteral("font_size")).toInt(), 12);
        QCOMPARE(stored.value(QStringLiteral("font_style_italic")).toInt(), 1);
        QCOMPARE(stored.value(QStringLiteral("font_style_bold")).toInt(), 0);

        // The next run prints in it.
        Session = std::make_unique<TArticleFixture>(Garden());
        // This is a new window with its own printer, so the PDF output has to be set again before
        // printing.
        QVERIFY(Session->Start());
        PrintToPdf();
        Session->SetArticle(QStringLiteral("in the chosen font"));
        Command(Form(), QStringLiteral("article"))->trigger();
        QCOMPARE(Session->Dialogs.Seen, QStringList());
        QCOMPARE(Form().LinePrinter->Font.family(), chosen.family());
        QCOMPARE(Form().LinePrinter->Font.pointSize(), 12);
        QVERIFY(Form().LinePrinter->Font.italic());
        QVERIFY(!Form().LinePrinter->Font.bold());
        // Without the family installed, Qt substitutes another font and the PDF would name that
        // one, so the check applies only where the font exists.
        if (QFontDatabase::hasFamily(chosen.family()))
            QVERIFY2(PdfFonts(Pdf).join(QString()).contains(QStringLiteral("DejaVuSerif")),
                qPrintable(PdfFonts(Pdf).join(QLatin1Char('\n'))));
    }

    void damagedPrinterFontIsASettingsError()
    {
        QSettings stored = Stored();
        // Only the font's name is stored. Reading the font then fails at font_color, which has no
        // value, and the error names that entry.
        stored.setValue(TRegistry::GroupOf(kPrinterKey) + QStringLiteral("/font_name"),
            QStringLiteral("DejaVu Serif"));
        stored.sync();
        PrintToPdf();
        Session->SetArticle(QStringLiteral("text"));
        Command(Form(), QStringLiteral("article"))->trigger();
        QCOMPARE(
            Session->Dialogs.Seen, QStringList({ "error: Invalid data type for 'font_color'" }));
        // The component keeps its own font and prints with it.
        QCOMPARE(Form().LinePrinter->Font, TLinePrinter::DefaultFont());
        // A second print in the same window shows that the settings error does not block later
        // printing.
        Command(Form(), QStringLiteral("article"))->trigger();
        QCOMPARE(PdfPageLines(Pdf), QStringList({ "text" }));
    }

private:
    // Valid only while Session holds a fixture. A reference kept across a restart would dangle,
    // because the old window goes with the old fixture.
    TFormMainUnderTest& Form() const { return Session->Form(); }
    static QByteArray Garden() { return Fixture(QStringLiteral("garden.qxt")); }
    void PrintToPdf() const
    {
        QPrinter& printer = Form().CurrentPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Pdf);
    }

    std::unique_ptr<TArticleFixture> Session;
    QString Pdf;
    // Qt Test runs all rows on one test object, so the count carries on from row to row and the
    // file names do not repeat.
    int Jobs = 0;
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
