// SPDX-License-Identifier: GPL-3.0-or-later
// The import, export and statistics commands of the main window: refusals, dialogs with their
// proposed names and remembered directories, what is written, and failures.
#include "support/article_fixture.h"

#include "app/treeview/qt_view_state.h"
#include "tree/file_io.h"
#include "tree/tree.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

using vornell::TTreeNode;

namespace {

// Each list is the way through the main menu down to one command, with the ampersands that mark
// the access keys. Two commands differ only in branch and ending: "Te&xt file" fills the article,
// "Te&xt file(s)" makes nodes.
const QStringList kImportCsv { "&File", "&Import", "Into &Tree", "&Comma Separated file" };
const QStringList kImportArticle { "&File", "&Import", "Into &Article", "Te&xt file" };
const QStringList kImportNodes { "&File", "&Import", "Into &Tree", "Te&xt file(s)" };
const QStringList kImportTree { "&File", "&Import", "Into &Tree", "&Vornell file" };
const QStringList kArticleText { "&File", "&Export", "&Article", "As &text file" };
const QStringList kArticleHtml { "&File", "&Export", "&Article", "As &HTML file" };
const QStringList kSubtreeText { "&File", "&Export", "Sub&tree", "As &text file" };
const QStringList kSubtreeHtml { "&File", "&Export", "Sub&tree", "As &HTML" };

// Triggers synchronously: the handler has finished, with its dialogs answered from the fixture's
// queues, when this returns. Those queues must therefore be filled first. A missing entry fails
// the test, but QVERIFY2 only leaves this function, so the caller goes on.
void Run(TFormMainUnderTest& window, const QStringList& captions)
{
    QAction* item = window.MainMenuItem(captions);
    QVERIFY2(item, qPrintable(captions.join(QLatin1Char('>'))));
    item->trigger();
}

// Statistics is reached through the popup menu of the tree, so Run cannot find it. The return
// inside the loop ends the function after the trigger; the QFAIL is reached only if no caption
// matched.
void RunStatistics(TFormMainUnderTest& window)
{
    for (QAction* item : window.PopupTree->actions())
        if (item->text() == QStringLiteral("Subtree Statistics"))
            return item->trigger();
    QFAIL("no Subtree Statistics entry");
}

} // namespace

// QTest calls init and cleanup around each test function and each data row, so a case may change
// the tree, the remembered directories or the file calls without affecting the next.
class TestImportExport : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void init()
    {
        // Comes before the window is created, so that no directory remembered from an earlier case
        // is there when it starts.
        ResetSettings();
        Session = std::make_unique<TArticleFixture>(Fixture("garden.qxt"));
        QVERIFY(Session->Start());
    }

    void cleanup() { Session.reset(); }

    void refusalsWithoutASelectedNode()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        window.ViewState().Select(nullptr);
        // These three beep and explain themselves: the import asks for a node, the two subtree
        // exports for a subtree. They account for the six entries expected below.
        for (const QStringList& item : { kImportCsv, kSubtreeText, kSubtreeHtml })
            Run(window, item);
        // These four and the statistics command add nothing to Seen. Without a selection they
        // return silently and ask for no file.
        for (const QStringList& item : { kImportNodes, kImportArticle, kArticleText, kArticleHtml })
            Run(window, item);
        RunStatistics(window);
        QCOMPARE(fixture.Dialogs.Seen,
            QStringList({ "beep", "message: No node is selected", "beep",
                "message: No subtree is selected", "beep", "message: No subtree is selected" }));
        // The notebook is still alone in its folder, so no refused export left a file there.
        QCOMPARE(QDir(QFileInfo(fixture.FilePath()).path()).entryList(QDir::Files),
            QStringList { "garden.qxt" });
        QVERIFY(!window.TreeModified);
    }

    void exportDialogs_data()
    {
        QTest::addColumn<QStringList>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<bool>("slash"); // the start directory ends with one
        QTest::newRow("article as text") << kArticleText << "Export article to text file"
                                         << "text files|*.txt"
                                         << "Roses.txt" << false;
        // Two details set this row apart: the proposed name ends in .text where the article export
        // has .txt, and the start directory carries a trailing slash.
        QTest::newRow("subtree as text") << kSubtreeText << "Export subtree as text"
                                         << "text files|*.txt"
                                         << "Roses.text" << true;
        QTest::newRow("article as HTML") << kArticleHtml << "Export article to HTML"
                                         << "html|*.html|htm|*.htm"
                                         << "Roses.html" << false;
        QTest::newRow("subtree as HTML") << kSubtreeHtml << "Export subtree to HTML"
                                         << "html|*.html|htm|*.htm"
                                         << "Roses.html" << false;
    }

    // Cancel writes nothing; the chosen file's directory is where the next dialog opens.
    void exportDialogs()
    {
        QFETCH(QStringList, item);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        QFETCH(QString, proposed);
        QFETCH(bool, slash);
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        window.ViewState().Select(fixture.Node("garden/Roses"));
        const QString folder = QFileInfo(fixture.FilePath()).path();
        QTemporaryDir other;
        const QString chosen = other.filePath(QStringLiteral("out"));
        // One entry per run: cancel, choose a file, cancel. The second run shows that a cancelled
        // dialog does not change the directory, the third that a chosen file does.
        fixture.Dialogs.FileNames = { std::nullopt, chosen, std::nullopt };
        for (int i = 0; i < 3; ++i)
            Run(window, item);

        // Exactly three save dialogs and nothing else, so neither the cancelled runs nor the
        // export itself raised a message.
        QCOMPARE(fixture.Dialogs.Seen, QStringList(3, "save: " + title));
        const QList<TFileDialogRequest>& requests = fixture.Dialogs.FileRequests;
        // Before any export the dialog starts in the notebook's own folder, with the slash only
        // for the subtree text export.
        QCOMPARE(requests[0].Directory, slash ? folder + "/" : folder);
        QCOMPARE(requests[0].ProposedName, proposed);
        QCOMPARE(requests[0].Filter, filter);
        QVERIFY(requests[0].ConfirmOverwrite);
        QCOMPARE(requests[1].Directory, requests[0].Directory);
        // Once remembered, the directory has no trailing slash, not even for the command that
        // began with one.
        QCOMPARE(requests[2].Directory, other.path());
        // The file has the name as chosen: "out" gets no extension added.
        QVERIFY(QFileInfo::exists(chosen));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { "garden.qxt" });
    }

    // The exports store pending edits first; the article exports write what the editor shows.
    void exportedBytes()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* roses = fixture.Node("garden/Roses");
        window.ViewState().Select(roses);
        // Typed, not set by the fixture, so the text is a pending edit in the editor when the
        // first export starts. The blanks and the "<" are there for the HTML exports.
        QTest::keyClicks(window.Article, "  a<b");
        QTest::keyClick(window.Article, Qt::Key_Return);
        QTest::keyClicks(window.Article, "c");
        QTemporaryDir out;
        // The names are taken in order, one per command, so this list must keep the order of the
        // loop below.
        fixture.Dialogs.FileNames = { out.filePath("a.txt"), out.filePath("s.text"),
            out.filePath("a.html"), out.filePath("s.html") };
        for (const QStringList& item : { kArticleText, kSubtreeText, kArticleHtml, kSubtreeHtml })
            Run(window, item);
        QCOMPARE(fixture.Dialogs.Seen.filter("error"), QStringList());
        // Exporting has stored the edit in the node, with CRLF line ends and one after the last
        // line.
        QCOMPARE(fixture.Stored(roses), QByteArray("  a<b\r\nc\r\n"));

        QCOMPARE(ReadFile(out.filePath("a.txt")), QByteArray("  a<b\r\nc\r\n"));
        // Both nodes have the same layout: a line break, the name, two line breaks, the article,
        // two more line breaks. Together with the article's own ending and the break before the
        // next name, four breaks stand between "c" and "Pruning".
        QCOMPARE(ReadFile(out.filePath("s.text")),
            QByteArray(
                "\r\nRoses\r\n\r\n  a<b\r\nc\r\n\r\n\r\n\r\nPruning\r\n\r\nMarch\r\n\r\n\r\n"));
        // The frame around the text ends its lines with a bare carriage return, while the
        // article's lines keep CRLF. The comparison is by bytes, so the mixture must be preserved.
        const QByteArray head = "<html>\r<head>\r<meta http-equiv=\"Content-Type\" "
                                "content=\"text/html; charset=utf-8\">\r<title>Roses</title>\r"
                                "</head>\r<!-- HTML created by Vornell 2.0 "
                                "(" VORNELL_HOMEPAGE ") -->\r<body>\r<pre>\r</pre>\r";
        const QByteArray tail = "<pre>\r \r</pre>\r</body>\r</html>\r";
        // Each of the two leading blanks becomes " &nbsp ", "<" becomes "&lt;", and each line gets
        // "<br>" before its line break.
        QCOMPARE(ReadFile(out.filePath("a.html")),
            head + "\r &nbsp  &nbsp a&lt;b<br>\r\nc<br>\r\r" + tail);
        // Only the start and the end of the subtree page are compared; the part with Pruning
        // between them is not checked. The node name is a heading in a definition list, and the
        // file ends with one CRLF more than the article page.
        const QByteArray subtree = ReadFile(out.filePath("s.html"));
        QVERIFY(subtree.startsWith(head
            + "\r\n<DL>\r\r\n<DT><h3>Roses</h3></DT>\r  <DD>\r\n"
              " &nbsp  &nbsp a&lt;b<br>\r\nc<br>\r\n<br>\r\r\n"));
        QVERIFY(subtree.endsWith("</DL>\r\r\n" + tail + "\r\n"));
    }

    // The old file stays as it was, and the error is shown.
    void failedExportKeepsTheOldFile()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        QTemporaryDir out;
        const QString target = WriteFile(out.filePath("old.text"), "kept");
        // Both commands are pointed at the same existing file, so its content must survive two
        // failed exports.
        fixture.Dialogs.FileNames = { target, target };
        // Every write fails once ten bytes went out.
        auto written = std::make_shared<std::size_t>(0);
        // The counter is shared by pointer because the function is kept in the tree, which lives
        // on until cleanup, after this test's locals are gone.
        window.Tree->FileCalls.Write = [written](int fd, const void* data, std::size_t count) {
            // Checked first so that the subtraction below, which is unsigned, cannot go under
            // zero.
            if (*written >= 10) {
                errno = ENOSPC;
                return ssize_t(-1);
            }
            // Writes at most what is left of the ten bytes. A request of 30 puts out 10 and
            // reports 10, a short write, and the next call fails with ENOSPC. The counter is not
            // reset, so the second export fails at its first write.
            const ssize_t put = ::write(fd, data, std::min<std::size_t>(count, 10 - *written));
            *written += put > 0 ? static_cast<std::size_t>(put) : 0;
            return put;
        };
        Run(window, kSubtreeText);
        Run(window, kArticleText);
        QCOMPARE(fixture.Dialogs.Seen,
            QStringList({ "save: Export subtree as text", "error: Disk full",
                "save: Export article to text file", "error: Disk full" }));
        // This holds only if the target is not truncated or overwritten before the new content has
        // been written in full.
        QCOMPARE(ReadFile(target), QByteArray("kept"));
        // The directory is remembered as soon as a file is chosen, even when the export then
        // fails.
        QCOMPARE(window.LastExportTextDir, out.path());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void commaSeparatedImport()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        window.ViewState().Select(fixture.Node("garden/Tulips"));
        QTemporaryDir in;
        // One node per line: the first field is its name, the others become lines of its article
        // with the blanks around them removed. The second line has only empty fields and still
        // makes a node, one without a name.
        const QString csv
            = WriteFile(in.filePath("data.backup.csv"), "Paris, France ,  Europe\r\n,\r\n");
        fixture.Dialogs.FileNames = { csv };
        Run(window, kImportCsv);
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "open: Import comma separated file" });
        const TFileDialogRequest& request = fixture.Dialogs.FileRequests[0];
        QCOMPARE(request.Filter, QStringLiteral("Comma separated file|*.csv|All files|*.*"));
        QCOMPARE(request.Directory, QFileInfo(fixture.FilePath()).path() + "/");
        // Each entry is the level and the name. The rows hang below a node named after the file,
        // which loses only its last extension: data.backup.csv gives data.backup. The final "3 "
        // is the nameless row.
        QCOMPARE(TreeOutline(window.Nodes),
            QStringLiteral("0 garden|1 Roses|2 Pruning|1 Tulips|2 data.backup|3 Paris|3 "));
        TTreeNode* top = fixture.Node("garden/Tulips/data.backup");
        QCOMPARE(fixture.Stored(fixture.Node("garden/Tulips/data.backup/Paris")),
            QByteArray("France\r\nEurope\r\n"));
        // The new top node is opened to show the rows, but the selection stays on the node that
        // was imported into.
        QVERIFY(window.ViewState().IsExpanded(top));
        QCOMPARE(window.ViewState().Selected(), fixture.Node("garden/Tulips"));
        QVERIFY(window.TreeModified);
        // Looked up in the collected status texts because the message is replaced by the time the
        // command returns, as the next check shows.
        QVERIFY(fixture.StatusTexts.contains("Importing comma separated file  "));
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
        QCOMPARE(window.LastImportTreeDir, in.path());
    }

    void textFilesAsNodes()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        window.ViewState().Select(fixture.Node("garden/Roses"));
        QTemporaryDir in;
        // The names cover one extension, two extensions and none; only the last extension is
        // removed. The contents cover a bare line feed with a control character and no final line
        // break, an empty file, and a single letter.
        const QStringList files { WriteFile(in.filePath("b.txt"), "one\ntwo\x1a"),
            WriteFile(in.filePath("notes.backup.txt"), ""), WriteFile(in.filePath("README"), "r") };
        fixture.Dialogs.FileLists = { files };
        Run(window, kImportNodes);
        QCOMPARE(fixture.Dialogs.Seen,
            QStringList { "open: Import textfiles automatically as articles/nodes" });
        // The new nodes follow the existing child Pruning, in the order in which the files were
        // listed.
        QCOMPARE(TreeOutline(window.Nodes),
            QStringLiteral("0 garden|1 Roses|2 Pruning|2 b|2 notes.backup|2 README|1 Tulips"));
        TTreeNode* first = fixture.Node("garden/Roses/b");
        // The line feed became CRLF, the 0x1a a blank, and a final line break was added.
        QCOMPARE(fixture.Stored(first), QByteArray("one\r\ntwo \r\n"));
        // An empty file still makes a node, but one that holds no article data at all.
        QVERIFY(!fixture.Node("garden/Roses/notes.backup")->Data());
        // The first of the new nodes is selected and open for editing, not the last one and not
        // the parent.
        QCOMPARE(window.ViewState().Selected(), first);
        QVERIFY(window.ViewState().IsEditing());
        QCOMPARE(window.Article->Text(), QStringLiteral("one\ntwo \n"));
        QVERIFY(window.TreeModified);
        // Importing files as nodes leaves this directory alone; the import into an article, tested
        // below, sets it.
        QVERIFY(window.LastImportTextDir.isEmpty());

        // A file that cannot be read ends the command: the files before it are nodes already.
        window.ViewState().Select(fixture.Node("garden/Tulips"));
        // The missing file stands between two readable ones. README becomes a node, the error
        // follows, and b.txt is not reached, so Tulips ends up with one child and keeps the
        // selection.
        fixture.Dialogs.FileLists
            = { QStringList { files[2], in.filePath("missing.txt"), files[0] } };
        Run(window, kImportNodes);
        QCOMPARE(fixture.Dialogs.Seen.last(), QStringLiteral("error: File not found"));
        QVERIFY(TreeOutline(window.Nodes).endsWith("|1 Tulips|2 README"));
        QCOMPARE(window.ViewState().Selected(), fixture.Node("garden/Tulips"));
    }

    void textIntoArticle()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        // Selects the 7 letters of REPLACE, which start at 5. The imported text must take their
        // place and leave the blanks on both sides.
        fixture.SetArticle(QStringLiteral("keep REPLACE end"), 5, 7);
        QTemporaryDir in;
        fixture.Dialogs.FileNames = { WriteFile(in.filePath("in.txt"), "a\x1a\nb\r\n"),
            WriteFile(in.filePath("empty.txt"), "") };
        Run(window, kImportArticle);
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "open: Import article" });
        QCOMPARE(fixture.Dialogs.FileRequests[0].DefaultExtension, QStringLiteral("txt"));
        QCOMPARE(window.Article->Text(), QStringLiteral("keep a \nb\n end"));
        // The insertion starts at 5 and "a \nb\n" is 5 characters long, so the caret stands right
        // behind it.
        QCOMPARE(window.Article->textCursor().position(), 10);
        QVERIFY(window.ArticleModified);
        QCOMPARE(window.LastImportTextDir, in.path());

        // Cleared by hand so that the last check proves something: importing an empty file changes
        // no text but still marks the article as modified.
        window.ArticleModified = false;
        Run(window, kImportArticle);
        QCOMPARE(fixture.Dialogs.FileRequests[1].Directory, in.path());
        QCOMPARE(window.Article->Text(), QStringLiteral("keep a \nb\n end"));
        QVERIFY(window.ArticleModified);
    }

    void importsBringTextIntoTheDocumentsEncoding_data()
    {
        QTest::addColumn<QString>("notebook");
        QTest::addColumn<QStringList>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shownNode"); // a node the tree shows afterwards
        QTest::addColumn<QString>("editor"); // the editor's text afterwards
        QTest::addColumn<bool>("converted"); // the notebook moved to UTF-8
        // The length is given because the bytes contain a zero, where a plain literal would end.
        // 0xE9 followed by "t" is not valid UTF-8, so the text is read as Windows-1252, and the
        // zero is shown as a blank.
        QTest::newRow("Windows-1252 text into the article of a UTF-8 notebook")
            << "garden.qxt" << kImportArticle << "cp.txt" << QByteArray("\xe9t\xe9\0x\r\n", 7)
            << "garden"
            << "\u00e9t\u00e9 x\n"
            << false;
        // The three bytes are U+2192 in UTF-8. The node checked has accented letters of its own,
        // which must still read correctly after the notebook has moved to UTF-8.
        QTest::newRow("an arrow into the article of a Windows-1252 notebook")
            << "cp1252.qxt" << kImportArticle << "arrow.txt" << QByteArray("\xe2\x86\x92")
            << "cp1252/M\u00fcller Caf\u00e9"
            << "\u2192\n"
            << true;
        // Twelve bytes: the mark FF FE for little-endian UTF-16, then two bytes each for "1", CR,
        // LF, U+00E9 and U+2192. The arrow alone forces the conversion, since Windows-1252 has the
        // accented e.
        QTest::newRow("UTF-16 subtitles as a node of a Windows-1252 notebook")
            << "cp1252.qxt" << kImportNodes << "subs.srt"
            << QByteArray("\xff\xfe\x31\0\r\0\n\0\xe9\0\x92\x21", 12) << "cp1252/subs"
            << "1\n\u00e9\u2192\n"
            << true;
        // The literal is split before the "d" because a hex escape takes in every hex digit that
        // follows, and "\xb3d" would be read as one number.
        QTest::newRow("comma separated, with a character Windows-1252 lacks")
            << "cp1252.qxt" << kImportCsv << "lodz.csv"
            << QByteArray("\xc5\x81\xc3\xb3"
                          "d\xc5\xba,x\n")
            << "cp1252/lodz/\u0141\u00f3d\u017a"
            << "" << true;
        QTest::newRow("a Windows-1252 tree file into a UTF-8 notebook")
            << "garden.qxt" << kImportTree << "cp1252.qxt" << Fixture("cp1252.qxt")
            << "garden/cp1252/M\u00fcller Caf\u00e9"
            << "" << false;
        // The root in the file is called "r", but the expected path has "arrow": an imported tree
        // hangs below a node named after its file.
        QTest::newRow("a tree file with a character Windows-1252 lacks")
            << "cp1252.qxt" << kImportTree << "arrow.qxt"
            << QByteArray(
                   "<node>\r\nr\r\n0\r\n<end node> 5P9i0s8y19Z\r\n<node>\r\n\xe2\x86\x92\r\n1\r\n"
                   "<end node> 5P9i0s8y19Z\r\n")
            << "cp1252/arrow/\u2192"
            << "" << true;
    }

    // What an import reads is text in the notebook's encoding: shown as it was written, and a
    // character that Windows-1252 lacks moves the notebook to UTF-8, which the status bar says.
    void importsBringTextIntoTheDocumentsEncoding()
    {
        QFETCH(QString, notebook);
        QFETCH(QStringList, item);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shownNode);
        QFETCH(QString, editor);
        QFETCH(bool, converted);
        // A window of its own, since the notebook differs from row to row; the one opened by init
        // is not used here.
        TArticleFixture fixture(Fixture(notebook), notebook);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        // Emptied so that after an import into the article the editor holds the imported text and
        // nothing else.
        fixture.SetArticle(QString());
        QTemporaryDir in;
        // Both queues are filled because the commands differ in the dialog they open: the import
        // as nodes takes a list of files, the others a single name. The queue that is not asked
        // stays as it is.
        fixture.Dialogs.FileNames = { WriteFile(in.filePath(file), bytes) };
        fixture.Dialogs.FileLists = { QStringList { in.filePath(file) } };
        Run(window, item);
        QCOMPARE(fixture.Dialogs.Seen.filter("error"), QStringList());
        QVERIFY2(fixture.Node(shownNode), qPrintable(TreeOutline(window.Nodes)));
        // An empty string in the row means that the editor is not checked, not that it must be
        // empty.
        if (!editor.isEmpty())
            QCOMPARE(window.Article->Text(), editor);
        // The garden notebook is UTF-8 from the start, so it expects UTF-8 without counting as
        // converted.
        QCOMPARE(window.Tree->Encoding,
            converted || notebook == "garden.qxt" ? vornell::TTextEncoding::Utf8
                                                  : vornell::TTextEncoding::Windows1252);
        // Checked in both directions: the message must appear when the notebook was converted and
        // must be absent when it was not.
        QCOMPARE(window.StatusText() == QStringLiteral("The document now uses UTF-8  "), converted);

        // Saved and opened again, the notebook shows the same.
        window.MenuSaveClick();
        // Opens the saved file in a second window while the first is still there, so the two trees
        // can be compared directly.
        TWindowFixture reopened({ fixture.FilePath() });
        QVERIFY(reopened.Start());
        QCOMPARE(reopened.Window->Tree->Encoding, window.Tree->Encoding);
        // section('|', 1) drops the first entry, the root, and compares the levels and names of
        // the nodes below it.
        QCOMPARE(TreeOutline(reopened.Window->Nodes).section('|', 1),
            TreeOutline(window.Nodes).section('|', 1));
    }

    // Stored articles are counted; edits still in the editor are not.
    void statistics()
    {
        TArticleFixture& fixture = *Session;
        TFormMainUnderTest& window = fixture.Form();
        window.ViewState().Select(fixture.Node("garden/Roses"));
        // Left pending on purpose. Unlike the exports, this command does not store the editor's
        // text first, so "typed" must not raise the count.
        QTest::keyClicks(window.Article, "typed");
        RunStatistics(window);
        // The total agrees with names and stored articles together: Roses 5, Pruning 7, and
        // "March" with its CRLF 7, which makes 19.
        QCOMPARE(fixture.Dialogs.Seen,
            QStringList { "message: Tree \"Roses\" :\r  Amount of nodes = 2\r  Amount of "
                          "characters = 19" });
    }

private:
    // Every case works on garden.qxt in a window of its own, opened by init.
    std::unique_ptr<TArticleFixture> Session;
};

QTEST_MAIN(TestImportExport)
#include "tst_import_export.moc"
