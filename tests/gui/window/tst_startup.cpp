// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down of the main window: the start-up file, titles, the close question and
// the close sequence.
#include "app/text/path_names.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/visual_tree.h"
#include "support/gui_test_support.h"
#include "tree/tree.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The first node is whole, but the second gives "2extra" as its level, which is no number, so a
// load of these bytes fails after the root has been read.
const QByteArray kBadLevel = "<qx-Vornell version 0.9>\r\n<node>\r\nTop\r\n0\r\n"
                             "<end node> 5P9i0s8y19Z\r\n<node>\r\nChild\r\n2extra\r\n"
                             "<end node> 5P9i0s8y19Z\r\n";

// Titles from the root down, joined by slashes, such as "last/Roses/Pruning". The tests expect an
// empty text when nothing is selected.
QString SelectedPath(TFormMainUnderTest& window)
{
    return QString::fromStdString(window.Tree->GetNodePath(window.ViewState().Selected()));
}

// The status texts of a full close, in the order they must appear. Lists are compared entry by
// entry, so the two trailing blanks count as well. The first entry also serves as the sign that a
// close has begun, and the number of entries tells closeDuringStartupLoadWaitsForIt how much of
// the tail to take.
const QStringList kCloseSequence = {
    "Disabling Message handlers...  ",
    "Clearing article  ",
    "Setting article edit mode to normal...  ",
    "Saving configuration to registry...  ",
    "Hiding Tray icon...  ",
    "Freeing tree memory...  ",
    "Freeing tree object...  ",
    "Freeing statistics object...  ",
    "Freeing registry filelist object...  ",
    "Freeing undo_format_buffer object...  ",
    "Freeing registry object...  ",
    "Freeing system tray object...  ",
    "Destroying form...  ",
};

} // namespace

// Each test puts files and stored settings in place, starts a window of its own through
// TWindowFixture, and then looks at the window, the status texts collected on the way and the
// dialogs that were shown. Settings have to be stored before the fixture is started, because
// start-up is what they are meant to steer. Dialogs are answered from lists filled beforehand; an
// empty Dialogs.Seen means that the window asked and reported nothing.
class TestStartup : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so a LastFile or
    // SelectedNode stored by one row cannot decide what the next one opens.
    void init() { ResetSettings(); }

    // With neither a parameter nor a stored LastFile the window comes up empty, and having nothing
    // to open is not reported as an error.
    void noFileGivesEmptyTree()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QCOMPARE(window.Nodes.Count(), std::size_t(0));
        QCOMPARE(window.windowTitle(), QStringLiteral("Vornell"));
        QCOMPARE(TFormMain::ApplicationTitle(), QStringLiteral("Vornell"));
        QVERIFY(!window.windowIcon().pixmap(32).isNull());
        QCOMPARE(window.CurrentFileName, QString());
        // The loading text is shown and cleared again even when there is no file to load.
        QCOMPARE(fixture.StatusTexts, QStringList({ "Loading file  ", "  " }));
        QCOMPARE(window.StatusText(), QStringLiteral("  "));
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
    }

    // A path typed without quotes arrives as several parameters. Here "my notes/garden plan.qxt"
    // is cut at its blanks into "my", "notes/garden" and "plan.qxt", with the folder in front of
    // the first, and the window has to join the parts with blanks again to find the file.
    void pathWithBlanksOpens()
    {
        const QString path = WriteFile(
            Files.filePath(QStringLiteral("my notes/garden plan.qxt")), Fixture("garden.qxt"));
        TWindowFixture fixture(path.split(QLatin1Char(' ')));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // The outline lists the nodes from top to bottom as "level title", parted by "|". The root
        // carries the file's name without folder and extension.
        QCOMPARE(
            TreeOutline(window.Nodes), QStringLiteral("0 garden plan|1 Roses|2 Pruning|1 Tulips"));
        QCOMPARE(SelectedPath(window), QStringLiteral("garden plan"));
        QVERIFY(window.ViewState().IsExpanded(window.Nodes.GetFirstNode()));
        QCOMPARE(window.Article->toPlainText(), QStringLiteral("Plan for spring\n"));
        QCOMPARE(window.TabsArticles->tabText(0), QStringLiteral("garden plan"));
        // The caption shows the whole path, while the application title shows only the file's bare
        // name.
        QCOMPARE(window.windowTitle(), QStringLiteral("QX-Vornell:  ") + path);
        QCOMPARE(TFormMain::ApplicationTitle(), QStringLiteral("garden plan - Vornell"));
        QCOMPARE(window.CurrentFileName, path);
        QCOMPARE(window.ArticleNode, window.Nodes.GetFirstNode());
        QVERIFY(!window.TreeModified);
        QVERIFY(!window.ReadOnlyMode);
        QCOMPARE(fixture.StatusTexts.constFirst(), QStringLiteral("Loading file  "));
        QCOMPARE(window.StatusText(), QStringLiteral("  "));
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
    }

    void startupFileChoice_data()
    {
        // Both files have the same content and differ only in name, so the root's title tells
        // which of them was opened.
        const QString given = WriteFile(Files.filePath("given.qxt"), Fixture("garden.qxt"));
        const QString last = WriteFile(Files.filePath("last.qxt"), Fixture("garden.qxt"));
        const QString missing = Files.filePath("missing.qxt");
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QString>("lastFile");
        // SelectedNode counts the nodes from the top, starting at 0: root 0, Roses 1, Pruning 2,
        // Tulips 3. With four nodes, 3 is the last number that selects something other than the
        // root.
        QTest::addColumn<QVariant>("selectedNode");
        QTest::addColumn<QString>("expectedFile");
        QTest::addColumn<QString>("expectedOutline");
        QTest::addColumn<QString>("expectedSelection");
        const QString garden = "0 %1|1 Roses|2 Pruning|1 Tulips";
        // A stored 2 would mean Pruning, but it belongs to LastFile; the file from the command
        // line opens with its root selected.
        QTest::newRow("given file; SelectedNode is for LastFile only")
            << QStringList { given } << last << QVariant(2) << given << garden.arg("given")
            << "given";
        // The parameter names a file that does not exist. LastFile is opened in its place, and now
        // the stored 2 applies and selects Pruning.
        QTest::newRow("missing given file falls back to LastFile")
            << QStringList { missing } << last << QVariant(2) << last << garden.arg("last")
            << "last/Roses/Pruning";
        QTest::newRow("no parameter opens LastFile")
            << QStringList() << last << QVariant(3) << last << garden.arg("last") << "last/Tulips";
        // Joining stops at the empty parameter, so the name is empty although an existing file
        // follows it, and LastFile is opened.
        QTest::newRow("an empty parameter ends the name")
            << QStringList { "", given } << last << QVariant(1) << last << garden.arg("last")
            << "last/Roses";
        // 4 is one past the last node. It must not be used as an index.
        QTest::newRow("SelectedNode equal to the node count selects the root")
            << QStringList() << last << QVariant(4) << last << garden.arg("last") << "last";
        QTest::newRow("negative SelectedNode selects the root")
            << QStringList() << last << QVariant(-1) << last << garden.arg("last") << "last";
        QTest::newRow("SelectedNode of the wrong type is ignored")
            << QStringList() << last << QVariant("two") << last << garden.arg("last") << "last";
        // No node, no file name and no message: a LastFile that has gone is passed over in
        // silence.
        QTest::newRow("LastFile that no longer exists opens nothing")
            << QStringList() << missing << QVariant(0) << QString() << QString() << QString();
    }

    void startupFileChoice()
    {
        QFETCH(QStringList, parameters);
        QFETCH(QString, lastFile);
        QFETCH(QVariant, selectedNode);
        QFETCH(QString, expectedFile);
        QFETCH(QString, expectedOutline);
        QFETCH(QString, expectedSelection);
        // Stored before the window exists, so that start-up finds them.
        StoreValue(SettingsKey::FilesList, "LastFile", lastFile);
        StoreValue(SettingsKey::Tree, "SelectedNode", selectedNode);
        TWindowFixture fixture(parameters);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QCOMPARE(window.CurrentFileName, expectedFile);
        QCOMPARE(TreeOutline(window.Nodes), expectedOutline);
        QCOMPARE(SelectedPath(window), expectedSelection);
        // The editor shows the selected node's article, whichever path selected it.
        QCOMPARE(window.Article->toPlainText(),
            window.Codec().DecodeArticle(
                window.Tree->GetArticleText(window.ViewState().Selected())));
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        QCOMPARE(window.StatusText(), QStringLiteral("  "));
    }

    // A file that cannot be read to its end keeps what was read but is not the window's file: the
    // status bar says why, and Save asks for a name instead of replacing the file with the part.
    void damagedStartupFileIsNeverSavedOver_data()
    {
        // A file can come in by two ways, and a failed load has to end in the same state on both.
        QTest::addColumn<bool>("onCommandLine");
        QTest::newRow("file on the command line") << true;
        QTest::newRow("LastFile") << false;
    }

    void damagedStartupFileIsNeverSavedOver()
    {
        QFETCH(bool, onCommandLine);
        // Top and Kept are sound, Lost has a level that is no number, and After is sound again.
        // Reading stops at Lost, so After must be missing too, even though it could have been read
        // by itself.
        const QByteArray bytes = "<qx-Vornell version 0.9>\r\n<node>\r\nTop\r\n0\r\n"
                                 "<end node> 5P9i0s8y19Z\r\n<node>\r\nKept\r\n1\r\n"
                                 "<end node> 5P9i0s8y19Z\r\n<node>\r\nLost\r\n2extra\r\n"
                                 "<end node> 5P9i0s8y19Z\r\n<node>\r\nAfter\r\n1\r\n"
                                 "<end node> 5P9i0s8y19Z\r\n";
        const QString damaged = WriteFile(Files.filePath("damaged.qxt"), bytes);
        const QString chosen = Files.filePath("rescued.qxt");
        QFile::remove(chosen);
        // In the command line row LastFile is empty, which leaves the parameter as the only way to
        // the damaged file.
        StoreValue(SettingsKey::FilesList, "LastFile", onCommandLine ? QString() : damaged);
        TWindowFixture fixture(onCommandLine ? QStringList { damaged } : QStringList());
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // The reason must also be the last text sent: a good load ends by clearing the status bar,
        // and doing so here would wipe out the explanation.
        const QString reason = QStringLiteral("Could not read ") + damaged
            + QStringLiteral(": Invalid numeric input  ");
        QCOMPARE(window.StatusText(), reason);
        QCOMPARE(fixture.StatusTexts.constLast(), reason);
        // An empty name is what makes Save ask for one further down. Were the damaged path kept
        // here, Save would write the shortened tree over it.
        QCOMPARE(window.CurrentFileName, QString());
        QCOMPARE(TreeOutline(window.Nodes), QStringLiteral("0 damaged|1 Kept"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Vornell"));
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        // The open held off their painting; the failure must not leave it held.
        QVERIFY(window.VisualTree->updatesEnabled());
        QVERIFY(window.Article->updatesEnabled());

        // The save dialog takes its answer from this list, so the name must be there before Save
        // is triggered.
        fixture.Dialogs.FileNames << chosen;
        window.MainMenuItem({ "&File", "&Save" })->trigger();
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "save: Save Vornell file as..." });
        // Compared byte for byte: the damaged file, with Lost and After still in it, is as it was
        // before the save.
        QCOMPARE(ReadFile(damaged), bytes);
        QVERIFY(ReadFile(chosen).contains("\r\nKept\r\n"));
        QCOMPARE(window.CurrentFileName, chosen);
    }

    // A file name need not be valid UTF-8: the command line's bytes reach the file, for the
    // open and for the save.
    void commandLineNameKeepsItsBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("rootTitle");
        QTest::newRow("Latin-1 byte") << QByteArray("\xe4pfel.qxt") << "?pfel";
        QTest::newRow("valid UTF-8") << QByteArray("caf\xc3\xa9.qxt") << "caf\u00e9";
        QTest::newRow("encoded surrogate and cut sequence")
            << QByteArray("\xed\xa0\x80x\xe6\x97.qxt") << "???x??";
    }

    void commandLineNameKeepsItsBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, rootTitle);
        QTemporaryDir folder;
        // The path is put together as plain bytes and never as a QString, since the names under
        // test have no faithful form as ordinary text.
        const std::string directory = QFile::encodeName(folder.path()).toStdString();
        const std::string path = directory + '/' + name.toStdString();
        {
            std::ofstream file(path, std::ios::binary);
            const QByteArray bytes = Fixture("garden.qxt");
            file.write(bytes.constData(), bytes.size());
        }
        const char* const argv[] = { "vornell", path.c_str() };
        // The first entry of argv is the program's name; the path is the only real parameter.
        TWindowFixture fixture(CommandLineParameters(2, argv));
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // The name is kept as a QString, yet turning it back must give exactly the bytes of the
        // command line; otherwise the save would go to another file.
        QCOMPARE(FileSystemName(window.CurrentFileName), path);
        QCOMPARE(TreeOutline(window.Nodes),
            QStringLiteral("0 ") + rootTitle + QStringLiteral("|1 Roses|2 Pruning|1 Tulips"));
        QCOMPARE(fixture.Dialogs.Seen, QStringList());

        // Changes a title, so that the saved file can be told from the one written above.
        window.Nodes.SetText(window.Nodes.Item(1), "Climbing roses");
        window.TreeModified = true;
        window.MainMenuItem({ "&File", "&Save" })->trigger();
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        std::ifstream saved(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(saved)), {});
        QVERIFY(bytes.find("\r\nClimbing roses\r\n") != std::string::npos);
        // The folder held one file before the save. Had the name been encoded differently for
        // writing, a second file would lie beside it.
        const auto entries = std::distance(std::filesystem::directory_iterator(directory), {});
        QCOMPARE(entries, 1);
    }

    // Neither title may name a file that failed to open, although the parameter gave its path.
    void failedOpenKeepsTheApplicationTitleAsCaption()
    {
        const QString bad = WriteFile(Files.filePath("bad.qxt"), kBadLevel);
        TWindowFixture fixture({ bad });
        QVERIFY(fixture.Start());
        QCOMPARE(fixture.Window->windowTitle(), QStringLiteral("Vornell"));
        QCOMPARE(TFormMain::ApplicationTitle(), QStringLiteral("Vornell"));
    }

    void closeSequence_data()
    {
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<QVariant>("storedSelection");
        QTest::newRow("document with Tulips selected") << true << QVariant(3);
        // An invalid QVariant stands for "no stored value": without a document the old number must
        // go, since it would otherwise be applied to a later file.
        QTest::newRow("no document: SelectedNode is deleted") << false << QVariant();
    }

    void closeSequence()
    {
        QFETCH(bool, withDocument);
        QFETCH(QVariant, storedSelection);
        // 7 is expected by neither row. A close that left the setting alone would fail both of
        // them.
        StoreValue(SettingsKey::Tree, "SelectedNode", 7);
        const QString path = WriteFile(Files.filePath("close.qxt"), Fixture("garden.qxt"));
        TWindowFixture fixture(withDocument ? QStringList { path } : QStringList());
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        if (withDocument)
            window.ViewState().Select(window.Nodes.Item(3));
        // The spy starts and the status texts are emptied only after the start, so what follows
        // holds nothing but the close.
        QSignalSpy closed(&window, &TFormMain::Closed);
        fixture.StatusTexts.clear();

        QVERIFY(fixture.Close());
        QCOMPARE(fixture.StatusTexts, kCloseSequence);
        QCOMPARE(closed.count(), 1);
        // The form itself outlives its close, held by the fixture, so the test can see that it has
        // let go of its parts.
        QVERIFY(!window.Tree);
        QVERIFY(!window.Registry);
        QVERIFY(!window.Tray);
        QCOMPARE(window.Nodes.Count(), std::size_t(0));
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        QCOMPARE(StoredValue(SettingsKey::FilesList, "LastFile").toString(),
            withDocument ? path : QString());
        // The settings hand numbers back as text, so the expected 3 is compared as "3".
        QCOMPARE(StoredValue(SettingsKey::Tree, "SelectedNode"),
            storedSelection.isValid() ? QVariant(storedSelection.toString()) : QVariant());
    }

    // Closing sends status texts, and code reached through them can bring in input while the
    // window is half taken down. Keys, focus changes and commands arriving then must touch neither
    // the article nor the tree that has been freed.
    void inputDuringTheCloseSequenceReachesNothing()
    {
        const QString path = WriteFile(Files.filePath("input.qxt"), Fixture("garden.qxt"));
        TWindowFixture fixture({ path });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.activateWindow();
        // Key and focus events only behave as in real use once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.Article->setFocus();
        QObject::connect(
            &window, &TFormMain::StatusTextChanged, &window, [&window](const QString& text) {
                // When this text comes, the steps for the tree's memory and the tree object have
                // already been announced, so a handler that still reached for the tree would find
                // it gone.
                if (text != QStringLiteral("Freeing registry object...  "))
                    return;
                QTest::keyClick(window.Article, Qt::Key_X);
                window.VisualTree->setFocus();
                window.Article->setFocus();
                window.Action("Date1")->trigger();
                window.Action("MenuWrap")->trigger();
            });
        fixture.StatusTexts.clear();

        QVERIFY(fixture.Close());
        QCOMPARE(fixture.StatusTexts, kCloseSequence);
        QCOMPARE(window.Article->Text(), QString());
        QVERIFY(!window.ArticleModified);
        // Triggering a checkable action normally flips it; this one was triggered during the close
        // and must still end up checked.
        QVERIFY(window.MenuWrap->isChecked());
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
    }

    // A close box clicked while the start-up file loads waits for the load to end.
    void closeDuringStartupLoadWaitsForIt_data()
    {
        QTest::addColumn<bool>("onCommandLine");
        QTest::newRow("file on the command line") << true;
        QTest::newRow("LastFile") << false;
    }

    void closeDuringStartupLoadWaitsForIt()
    {
        QFETCH(bool, onCommandLine);
        const QString path = WriteFile(Files.filePath("loading.qxt"), Fixture("garden.qxt"));
        StoreValue(SettingsKey::FilesList, "LastFile", path);
        TWindowFixture fixture(onCommandLine ? QStringList { path } : QStringList());
        TFormMainUnderTest& window = *fixture.Window;
        // Connected before the start, because the loading text is sent while Start() runs. The
        // close event is posted, not sent, so it is delivered when events are next handled, as a
        // click on the close box would be.
        QObject::connect(
            &window, &TFormMain::StatusTextChanged, &window, [&window](const QString& text) {
                if (text == QStringLiteral("Loading file  "))
                    QCoreApplication::postEvent(&window, new QCloseEvent);
            });
        QSignalSpy closed(&window, &TFormMain::Closed);

        QVERIFY(fixture.Start());
        // The close may be over before Start() returns. Waiting for a signal that has already come
        // would run into the timeout, so the count is looked at first.
        QVERIFY(closed.count() > 0 || closed.wait(5000));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.Tree);
        // The load ends, its status cleared, before the close sequence begins.
        const QStringList& texts = fixture.StatusTexts;
        QVERIFY(texts.contains(QStringLiteral("Loading file  ")));
        // Takes the last 14 texts: the blank text that ends the load, then the 13 of the close
        // sequence.
        QCOMPARE(texts.mid(texts.size() - kCloseSequence.size() - 1),
            QStringList { QStringLiteral("  ") } + kCloseSequence);
        QCOMPARE(StoredValue(SettingsKey::FilesList, "LastFile").toString(), path);
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
    }

    // In the expected dialogs %1 stands for the path of the named document and %2 for the file
    // offered to the save dialog. writeProtect locks whichever of the two the row would write to.
    // Where expectedClosed is false, the test also checks that nothing was released.
    void closeQuestion_data()
    {
        QTest::addColumn<bool>("saveOnExit");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("writeProtect");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("expectedSeen");
        QTest::addColumn<bool>("expectedClosed");
        QTest::addColumn<bool>("expectedSaved");
        const auto yes = int(TDialogAnswer::Yes);
        const auto no = int(TDialogAnswer::No);
        const auto cancel = int(TDialogAnswer::Cancel);
        const QString question = "confirm: Save before quit?";
        QTest::newRow("Cancel keeps the window open")
            << false << true << false << QList<int> { cancel } << QStringList { question } << false
            << false;
        QTest::newRow("No closes without saving") << false << true << false << QList<int> { no }
                                                  << QStringList { question } << true << false;
        QTest::newRow("Yes saves the named document")
            << false << true << false << QList<int> { yes } << QStringList { question } << true
            << true;
        QTest::newRow("Yes on an unnamed document asks for a name")
            << false << false << false << QList<int> { yes }
            << QStringList { question, "save: Save Vornell file as..." } << true << true;
        QTest::newRow("a failed save refuses the close")
            << false << true << true << QList<int> { yes }
            << QStringList { question, "message: can not save file: \r%1\r\rFile access denied" }
            << false << false;
        QTest::newRow("a failed save as names the file it tried")
            << false << false << true << QList<int> { yes }
            << QStringList { question, "save: Save Vornell file as...",
                   "message: can not save file: \r%2\r\rFile access denied" }
            << false << false;
        QTest::newRow("save on exit saves without a question")
            << true << true << false << QList<int>() << QStringList() << true << true;
        // Saving on exit needs a name to save under. Without one the question comes after all, and
        // No closes the window and loses the change.
        QTest::newRow("save on exit asks for an unnamed document")
            << true << false << false << QList<int> { no } << QStringList { question } << true
            << false;
        // The automatic save was not asked for by a dialog, so its failure comes as an error
        // without the path, yet it stops the close just as a failed save by hand does.
        QTest::newRow("a failed automatic save is shown and refuses the close")
            << true << true << true << QList<int>() << QStringList { "error: File access denied" }
            << false << false;
    }

    void closeQuestion()
    {
        QFETCH(bool, saveOnExit);
        QFETCH(bool, named);
        QFETCH(bool, writeProtect);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, expectedSeen);
        QFETCH(bool, expectedClosed);
        QFETCH(bool, expectedSaved);
        const QString path = WriteFile(Files.filePath("question.qxt"), Fixture("garden.qxt"));
        const QString chosen = Files.filePath("chosen.qxt");
        QFile::remove(chosen);
        TWindowFixture fixture(named ? QStringList { path } : QStringList());
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // Started without a file the tree is empty, so a root is needed before there is a title to
        // change.
        if (!named)
            window.Tree->AddChildNode(nullptr, "<new file>", vornell::TTitleEdit::None);
        vornell::TTreeNode* changed = window.Nodes.GetFirstNode();
        window.Nodes.SetText(changed, "Changed");
        window.TreeModified = true;
        window.MenuSaveOnExit->setChecked(saveOnExit);
        // Unnamed, the file chosen in the save dialog is the one that cannot be written.
        if (writeProtect && !named)
            WriteFile(chosen, QByteArray("kept"));
        // The chosen file may exist before the close, as "kept" does in the locked row. Whether it
        // was saved is judged by a change of content, not by its being there.
        const QByteArray chosenBefore = ReadFile(chosen);
        if (writeProtect)
            QFile::setPermissions(
                named ? path : chosen, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        for (int answer : answers)
            fixture.Dialogs.Answers << TDialogAnswer(answer);
        // Offered in every row, but used up only if a save dialog appears.
        fixture.Dialogs.FileNames << chosen;
        fixture.StatusTexts.clear();

        QCOMPARE(fixture.Close(), expectedClosed);
        for (QString& seen : expectedSeen)
            seen.replace(QStringLiteral("%1"), path).replace(QStringLiteral("%2"), chosen);
        QCOMPARE(fixture.Dialogs.Seen, expectedSeen);
        QCOMPARE(fixture.Dialogs.Unscripted, QStringList());
        // Every question that came up must have offered Cancel, the one answer that keeps the
        // window open without trying to save.
        for (const auto& [buttons, icon] : fixture.Dialogs.Confirmations)
            QCOMPARE(buttons, TDialogButtons::YesNoCancel);
        QCOMPARE(window.isVisible(), !expectedClosed);
        // A refused close has released nothing.
        QCOMPARE(fixture.StatusTexts.contains(kCloseSequence.constFirst()), expectedClosed);
        QCOMPARE(bool(window.Tree), !expectedClosed);
        if (named)
            QCOMPARE(ReadFile(path).contains("\r\nChanged\r\n"), expectedSaved);
        else
            QCOMPARE(ReadFile(chosen) != chosenBefore, expectedSaved);
        if (!expectedClosed)
            QCOMPARE(window.CurrentFileName, named ? path : QString());
        // After a close the stored name is the file the document belongs to, even if the user said
        // No to saving it. An unnamed document leaves a name only if it was saved under the chosen
        // one.
        if (expectedClosed)
            QCOMPARE(StoredValue(SettingsKey::FilesList, "LastFile").toString(),
                named ? path : (expectedSaved ? chosen : QString()));
        // All rows write the same question.qxt, so the next one needs it writable again.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(chosen);
    }

private:
};

// Makes a main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
