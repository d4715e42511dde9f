// SPDX-License-Identifier: GPL-3.0-or-later
// Hyperlinks in the window: following the link at the caret, copying a node's address and
// inserting a link to a file.
#include "support/article_fixture.h"

#include "app/treeview/qt_view_state.h"
#include "app/treeview/visual_tree.h"
#include "tree/tree.h"
#include "xdg/file_launch.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTextCursor>

using vornell::TTreeNode;

namespace {

// Stands in for the real launcher: a test puts its address in window.CommandStarter before
// following a link, so a start is noted down and no process is created.
struct TRecordingStarter : vornell::ICommandStarter
{
    // One entry per call, program name first. Comparing the whole list therefore checks the number
    // of starts as well as how the command was split into arguments.
    QList<QStringList> Started;
    void StartDetached(const vornell::TCommandArguments& arguments) override
    {
        QStringList started;
        for (const std::string& argument : arguments)
            started << QString::fromStdString(argument);
        Started << started;
    }
};

// A desktop of the test's own, in which text files open with "notes-editor --new %f".
class TFakeDesktop
{
public:
    // The members are initialised before this body runs, so the folder exists and the XDG
    // variables point into it by the time the files are written. Tests create the desktop before
    // the window, which then sees only this setup.
    TFakeDesktop()
    {
        const QString root = Folder.path();
        // The three files form a chain. A name matching *.txt has the type text/plain (50 is the
        // weight of the glob), mimeapps.list gives that type to notes.desktop, and its Exec line
        // becomes the command with %f replaced by the file.
        WriteFile(root + "/data/mime/globs2", "50:text/plain:*.txt\n");
        WriteFile(root + "/data/applications/notes.desktop",
            "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes-editor --new %f\n");
        WriteFile(
            root + "/config/mimeapps.list", "[Default Applications]\ntext/plain=notes.desktop\n");
    }

    // Must stay declared above the environment members, whose initialisers call Folder.filePath.
    // Destruction runs in reverse, so the variables are released before the folder is removed.
    QTemporaryDir Folder;

private:
    TScopedEnvironment DataHome { "XDG_DATA_HOME", Folder.filePath("data") };
    // Names a folder that is not created. Leaving the variable unset would make the XDG defaults
    // apply, and the MIME types and applications installed on the machine could change the result.
    TScopedEnvironment DataDirs { "XDG_DATA_DIRS", Folder.filePath("none") };
    TScopedEnvironment ConfigHome { "XDG_CONFIG_HOME", Folder.filePath("config") };
    TScopedEnvironment ConfigDirs { "XDG_CONFIG_DIRS", Folder.filePath("none") };
};

} // namespace

class TestHyperlinks : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row, so settings saved by one case
    // do not reach the next.
    void init() { ResetSettings(); }

    void linkAtTheCaret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("selected"); // the node selected afterwards
        QTest::addColumn<QStringList>("seen");
        // The node clicked before the link is followed. Rows that name it as the selected node
        // expect no jump.
        const QString start = QStringLiteral("garden/Tulips");
        // Caret 8 falls inside the word "node", after the opening quote at 4. The path differs
        // from the real names in case and has blanks around "roses", yet it must still find
        // garden/Roses/Pruning without a dialog.
        QTest::newRow("node link") << "see \"node://GARDEN/ roses /pruning\" there" << 8
                                   << "garden/Roses/Pruning" << QStringList();
        QTest::newRow("node not found")
            << "\"node://garden/weeds\"" << 5 << start << QStringList { "confirm: Node not found" };
        // The address comes back in lower case in the message, Example.org as example.org, and the
        // selection stays put.
        QTest::newRow("http") << "\"http://Example.org\"" << 5 << start
                              << QStringList { "confirm: Not yet implemented. \rhttp:    "
                                               "http://example.org" };
        QTest::newRow("no quotes") << "plain words" << 3 << start
                                   << QStringList { "confirm: Missing quotes or hyperlink too "
                                                    "long" };
        // With no text at all the command ends quietly, unlike the row above, where text without
        // quotes brings up a message.
        QTest::newRow("empty article") << "" << 0 << start << QStringList();
    }

    void linkAtTheCaret()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, selected);
        QFETCH(QStringList, seen);
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        fixture.ClickNode(fixture.Node("garden/Tulips"));
        window.Article->setFocus();
        fixture.SetArticle(text, caret);
        // Queued before the click because the dialog is answered while the click is being handled.
        // Rows that expect no dialog leave the answer unused.
        fixture.Dialogs.Answers << TDialogAnswer::Ok;

        // Ctrl with the right button over the editor.
        QTest::mouseClick(
            window.Article->viewport(), Qt::RightButton, Qt::ControlModifier, QPoint(30, 20));
        QCOMPARE(fixture.Dialogs.Seen, seen);
        QCOMPARE(window.ViewState().Selected(), fixture.Node(selected));
        // The right button alone is not what is tested: with Ctrl held the click must follow the
        // link and leave the popup menu closed.
        QVERIFY(!window.PopupArticle->isVisible());
        // Runs zero times for rows without a dialog. For the others it checks that the message
        // offers only OK and is shown as information, not as an error.
        for (const auto& [buttons, icon] : fixture.Dialogs.Confirmations) {
            QCOMPARE(buttons, TDialogButtons::Ok);
            QCOMPARE(icon, TDialogIcon::Information);
        }
        // Qt returns null here when no override cursor is set, so a wait cursor left behind on any
        // of these paths would fail the row.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void followingANodeLinkShowsAndExpandsIt()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* roses = fixture.Node("garden/Roses");
        // Collapsed first, so that the expanded state checked at the end can only come from
        // following the link.
        window.ViewState().Collapse(roses, false);
        fixture.ClickNode(fixture.Node("garden/Tulips"));
        window.Article->setFocus();
        // The first line and its line break take 17 characters and the quote stands at 21, so
        // caret 25 is inside "node" on the second line. The link has to be found from a caret that
        // is not on the first line.
        fixture.SetArticle(QStringLiteral("Plant in October\nsee \"node://garden/roses\""), 25);
        // Ctrl+H, as the user presses it in the editor.
        QTest::keyClick(window.Article, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(window.ViewState().Selected(), roses);
        QVERIFY(window.ViewState().IsExpanded(roses));
        // The editor now holds the article of Roses, which is empty, and no longer the text with
        // the link.
        QCOMPARE(window.Article->Text(), QString());
        // The edit made before the jump went into the node it was made in.
        QCOMPARE(fixture.Stored(fixture.Node("garden/Tulips")),
            QByteArray("Plant in October\r\nsee \"node://garden/roses\"\r\n"));
        QVERIFY(fixture.Dialogs.Seen.isEmpty());
    }

    void copiedAddressLeadsBackToItsNode()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TTreeNode* pruning = fixture.Node("garden/Roses/Pruning");
        window.ViewState().Select(pruning);
        // A known text on the clipboard makes sure that the address read below was put there by
        // the command.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Ctrl+Shift+H, as the user presses it in the tree.
        window.VisualTree->setFocus();
        QTest::keyClick(window.VisualTree, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
        const QString address = QGuiApplication::clipboard()->text();
        // The copied address carries its own quotes, starts at the root and keeps the capitals, so
        // it can be pasted into an article and followed as it is.
        QCOMPARE(address, QStringLiteral("\"node://garden/Roses/Pruning\""));

        fixture.ClickNode(fixture.Node("garden/Tulips"));
        window.Article->setFocus();
        // "back to " is 8 characters long, so the opening quote is at 8 and caret 12 lies inside
        // the address.
        fixture.SetArticle(QStringLiteral("back to ") + address, 12);
        window.Item("Hyperlink1").trigger();
        QCOMPARE(window.ViewState().Selected(), pruning);
        QCOMPARE(window.Article->Text(), QStringLiteral("March\n"));
        QVERIFY(fixture.Dialogs.Seen.isEmpty());
    }

    void fileLinksStartTheFilesApplication()
    {
        // Declared before the window fixture so that the environment is in place when the window
        // starts and is still there when it is destroyed.
        TFakeDesktop desktop;
        QVERIFY(desktop.Folder.isValid());
        // The folder has a blank, and the file name has characters that a shell would interpret.
        // The expected list holds the path as one unchanged argument, so the command must not be
        // split at blanks or expanded. The capital .TXT must also match the *.txt glob.
        const QString folder = desktop.Folder.path() + QStringLiteral("/My Notes");
        const QString file = WriteFile(folder + QStringLiteral("/Plan; $HOME & `x`.TXT"), "x");
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TRecordingStarter starter;
        window.CommandStarter = &starter;

        // The link holds the name lowered; the file keeps its capitals.
        fixture.SetArticle(QStringLiteral("\"file://") + file.toLower() + QLatin1Char('"'), 3);
        window.HyperlinkClick();
        const QList<QStringList> expected { { QStringLiteral("notes-editor"),
            QStringLiteral("--new"), file } };
        QCOMPARE(starter.Started, expected);
        QVERIFY(fixture.Dialogs.Seen.isEmpty());

        // The same kind of link, now to the folder itself. A directory does not count as a file,
        // so the user gets a message.
        fixture.SetArticle(QStringLiteral("\"file://") + folder + QLatin1Char('"'), 3);
        fixture.Dialogs.Answers << TDialogAnswer::Ok;
        window.HyperlinkClick();
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "confirm: File does not exist" });
    }

    void overlongCommandLinesAreRefused()
    {
        TFakeDesktop desktop;
        QVERIFY(desktop.Folder.isValid());
        // "notes-editor --new " and the name: 251 characters.
        const QString base = desktop.Folder.path() + QLatin1Char('/');
        // "notes-editor --new " has 19 characters and ".txt" has 4; the rest is filled with n.
        // With a base of 20 characters that makes 208 of them, a path of 232 and a command of 251.
        // The length thus stays the same wherever the temporary folder lies.
        const QString file
            = WriteFile(base + QString(251 - 19 - base.size() - 4, QLatin1Char('n')) + ".txt", "x");
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        TRecordingStarter starter;
        window.CommandStarter = &starter;
        fixture.SetArticle(QStringLiteral("\"file://") + file + QLatin1Char('"'), 120);
        window.Item("Hyperlink1").trigger();
        // The message repeats the whole command line after a carriage return, and the refusal
        // comes before the starter is called.
        QCOMPARE(fixture.Dialogs.Seen,
            QStringList { "error: CommandLine too long\rnotes-editor --new " + file });
        QVERIFY(starter.Started.isEmpty());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void insertHyperlinkToFile()
    {
        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = fixture.Form();
        fixture.ClickNode(fixture.Node("garden/Tulips"));
        window.Article->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Nine characters precede "October", and the 7 after them are selected, so the link must
        // replace the word and leave the text before it alone.
        fixture.SetArticle(QStringLiteral("Plant in October"), 9, 7);
        // One entry is used per dialog: the first call gets a path, the second is cancelled. The
        // path need not exist for the link to be inserted.
        fixture.Dialogs.FileNames << QStringLiteral("/home/me/My Docs/bulbs list.txt")
                                  << std::nullopt;
        QTest::keyClick(window.Article, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(window.Article->Text(),
            QStringLiteral("Plant in \"file:///home/me/My Docs/bulbs list.txt\""));
        QVERIFY(window.ArticleModified);
        QVERIFY(window.TreeModified);
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
        // The link goes straight into the editor; what the user had copied earlier survives.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

        // Cancelled, nothing changes; the dialog opens where the last file was chosen.
        window.Item("InsertHyperlinktoFile").trigger();
        QCOMPARE(window.Article->Text(),
            QStringLiteral("Plant in \"file:///home/me/My Docs/bulbs list.txt\""));
        // A cancelled dialog is recorded too, which makes the second request available for the
        // check of its directory.
        QCOMPARE(fixture.Dialogs.FileRequests.size(), 2);
        const TFileDialogRequest& first = fixture.Dialogs.FileRequests[0];
        QCOMPARE(first.Title, QStringLiteral("Insert hyperlink to file"));
        QCOMPARE(first.Filter,
            QStringLiteral("All files|*.*|Executables|*.exe; *.com; *.bat|Text files|*.txt|"
                           "Hypertext files|*.html; *.htm|Documents|*.doc|Rich text files|*.rtf"));
        // Nothing has been chosen yet in this window, so the first dialog is given no directory.
        QCOMPARE(first.Directory, QString());
        QCOMPARE(fixture.Dialogs.FileRequests[1].Directory, QStringLiteral("/home/me/My Docs"));
    }
};

// Supplies main and runs the private slots as tests. The moc file has to be included below it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestHyperlinks)
#include "tst_hyperlinks.moc"
