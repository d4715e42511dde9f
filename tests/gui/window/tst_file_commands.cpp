// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu's commands: New/Close, Open, Reopen, Save, Save as, Backup to, import and export
// of tree files, save on exit, read-only files and the end of the desktop session.
#include "app/treeview/qt_view_state.h"
#include "app/treeview/visual_tree.h"
#include "app/window/menu_layout.h"
#include "settings/registry_string_list.h"
#include "support/gui_test_support.h"
#include "tree/tree.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The carriage return is the line break inside the question. Recorded dialogs are compared as
// whole strings, so it has to stand here exactly.
const QString kNewQuestion = "confirm: Save the current file\rbefore closing it?";
const QString kOpenQuestion = "confirm: Save the current file\rbefore opening a new one?";
const QString kGarden = "0 Garden|1 Roses|2 Pruning|1 Tulips";

// Marks the document as the user's edits would.
void Modify(TFormMainUnderTest& window)
{
    // The root's new title is what the tests later look for in the outline and in the saved bytes.
    // The flag is set separately, so that the window counts the document as changed.
    window.Nodes.SetText(window.Nodes.GetFirstNode(), "Changed");
    window.TreeModified = true;
}

} // namespace

// Runs the File menu's commands on a started window and checks the dialogs shown, the tree, the
// window's state and the files written. Answers and file names are queued in the fixture's Dialogs
// before a command runs, because the command asks for them while it executes. Seen then holds
// everything shown since the fixture was made, in order, so later checks in a test either include
// the earlier entries or skip them. Tests that lock a file unlock it again, since the next one
// writes to the same path.
class TestFileCommands : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // Called before every test and data row, so a test may overwrite Garden freely. chosen.qxt is
    // removed so that content found there can come only from the running test.
    void init()
    {
        ResetSettings();
        Garden = WriteFile(Files.filePath("garden.qxt"), Fixture("garden.qxt"));
        QFile::remove(Files.filePath("chosen.qxt"));
    }

    void newOnAModifiedDocument_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("saveOnExit");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("expectedSeen");
        QTest::addColumn<QString>("expectedOutline");
        QTest::addColumn<bool>("expectedSaved");
        // Stands for a row in which no question is expected, so no answer is queued.
        const int none = -1;
        const auto yes = int(TDialogAnswer::Yes);
        const auto no = int(TDialogAnswer::No);
        const auto cancel = int(TDialogAnswer::Cancel);
        // An outline lists each node as its depth and title: Pruning at depth 2 lies under Roses
        // at depth 1.
        const QString changed = "0 Changed|1 Roses|2 Pruning|1 Tulips";
        QTest::newRow("Cancel keeps everything")
            << true << false << cancel << QStringList { kNewQuestion } << changed << false;
        QTest::newRow("No discards the changes")
            << true << false << no << QStringList { kNewQuestion } << "0 <new file>" << false;
        QTest::newRow("Yes saves, then closes")
            << true << false << yes << QStringList { kNewQuestion } << "0 <new file>" << true;
        // Yes leads to the save dialog here. Cancelling that one must stop the closing too, or the
        // unsaved document would be lost.
        QTest::newRow("Yes on an unnamed document whose save dialog is cancelled")
            << false << false << yes
            << QStringList { kNewQuestion, "save: Save Vornell file as..." } << changed << false;
        // Save on exit takes the place of the question, so the file is written although nothing
        // was answered.
        QTest::newRow("save on exit saves a named document without asking")
            << true << true << none << QStringList() << "0 <new file>" << true;
    }

    void newOnAModifiedDocument()
    {
        QFETCH(bool, named);
        QFETCH(bool, saveOnExit);
        QFETCH(int, answer);
        QFETCH(QStringList, expectedSeen);
        QFETCH(QString, expectedOutline);
        QFETCH(bool, expectedSaved);
        TWindowFixture fixture(named ? QStringList { Garden } : QStringList());
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // Loading straight into the tree fills the document without giving the window a file name,
        // which makes the unnamed case.
        if (!named)
            window.Tree->LoadFromFile(Garden.toStdString(), nullptr);
        Modify(window);
        window.MenuSaveOnExit->setChecked(saveOnExit);
        if (answer >= 0)
            fixture.Dialogs.Answers << TDialogAnswer(answer);
        // An empty optional plays a cancelled file dialog. It is queued in every row, but only the
        // unnamed document answered with Yes comes to use it.
        fixture.Dialogs.FileNames << std::nullopt;

        window.MenuCloseClick();
        QCOMPARE(fixture.Dialogs.Seen, expectedSeen);
        QCOMPARE(TreeOutline(window.Nodes), expectedOutline);
        // The line ends around the word make sure that a whole line reads Changed. In the unnamed
        // row the file must stay untouched, although the document was loaded from it.
        QCOMPARE(ReadFile(Garden).contains("\r\nChanged\r\n"), expectedSaved);
        // The flag is cleared only when the new document has replaced the old one; both ways of
        // cancelling leave it set.
        QCOMPARE(window.TreeModified, expectedOutline == "0 <new file>" ? false : true);
    }

    // The document is unchanged here, so closing it asks nothing and goes straight to the new
    // root.
    void newGivesAnUntitledRootInEditing()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.MenuCloseClick();
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        QCOMPARE(TreeOutline(window.Nodes), QStringLiteral("0 <new file>"));
        QCOMPARE(window.ViewState().Selected(), window.Nodes.GetFirstNode());
        // The new root is not only selected but open for typing, so the user can name it at once.
        QVERIFY(window.ViewState().IsEditing());
        QCOMPARE(window.windowTitle(), QStringLiteral("QX-Vornell"));
        QCOMPARE(TFormMain::ApplicationTitle(), QStringLiteral("QX-Vornell"));
        QCOMPARE(window.CurrentFileName, QString());
        QVERIFY(!window.StatusText().contains("Changes are not saved"));
        // The file just left moves to the reopen list, although nothing was saved.
        QCOMPARE(window.RecentFiles->Files, QStringList { Garden });
    }

    void saveOnExitAsksForAnUnnamedDocumentEvenUnchanged()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // The test adds a root but neither sets TreeModified nor gives a file name. Save on exit
        // cannot save silently without a name, so the question comes back, unlike for a named
        // document.
        window.Tree->AddChildNode(nullptr, "<new file>", vornell::TTitleEdit::None);
        window.MenuSaveOnExit->setChecked(true);
        fixture.Dialogs.Answers << TDialogAnswer::No;
        window.MenuCloseClick();
        QCOMPARE(fixture.Dialogs.Seen, QStringList { kNewQuestion });
    }

    void captionsAfterOpenStartupAndSaveAs()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // The spacing differs by route: two spaces follow the colon after start-up and Save as,
        // one after Open and Reopen. Captions are compared exactly.
        QCOMPARE(window.windowTitle(), "QX-Vornell:  " + Garden);

        const QString other = WriteFile(Files.filePath("other.qxt"), Fixture("garden.qxt"));
        fixture.Dialogs.FileNames << other;
        window.MenuOpenClick();
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "open: Open qx-Vornell file" });
        // The open dialog starts in the folder of the current document.
        QCOMPARE(fixture.Dialogs.FileRequests.last().Directory, Files.path());
        QCOMPARE(window.windowTitle(), "QX-Vornell: " + other);
        QCOMPARE(TFormMain::ApplicationTitle(), QStringLiteral("other - Vornell"));
        QCOMPARE(window.CurrentFileName, other);

        const QString renamed = Files.filePath("renamed.qxt");
        fixture.Dialogs.FileNames << renamed;
        window.MenuSaveAsClick();
        QCOMPARE(window.windowTitle(), "QX-Vornell:  " + renamed);
        QCOMPARE(TFormMain::ApplicationTitle(), QStringLiteral("renamed - Vornell"));
        // Save as gives the root the new file's base name. The next check finds that name in the
        // file, so the renaming has to happen before the writing.
        QCOMPARE(QString::fromStdString(window.Nodes.GetFirstNode()->Text()), "renamed");
        QVERIFY(ReadFile(renamed).startsWith("<qx-Vornell version 0.9>\r\n<node>\r\nrenamed\r\n"));
    }

    // A file that fails to read part-way shows its error and keeps what was read, but neither it
    // nor the file left becomes the document's file: Save asks for a name.
    void failedOpenIsNeverSavedOver()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // Three nodes at levels 0, 1 and 2. The last level reads 2extra, which is no number, so
        // reading stops there with Top and Kept already in the tree.
        const QByteArray bytes = "<qx-Vornell version 0.9>\r\n<node>\r\nTop\r\n0\r\n"
                                 "<end node> 5P9i0s8y19Z\r\n<node>\r\nKept\r\n1\r\n"
                                 "<end node> 5P9i0s8y19Z\r\n<node>\r\nLost\r\n2extra\r\n"
                                 "<end node> 5P9i0s8y19Z\r\n";
        const QString damaged = WriteFile(Files.filePath("damaged.qxt"), bytes);
        fixture.Dialogs.FileNames << damaged;
        // Run through its action, where an error ends in the dialogs; the test does not need a
        // guard of its own.
        window.Action("MenuOpen")->trigger();
        QCOMPARE(fixture.Dialogs.Seen,
            QStringList({ "open: Open qx-Vornell file", "error: Invalid numeric input" }));
        // Neither name may remain: with the old one Save would overwrite garden.qxt, with the new
        // one it would replace the damaged file by its readable part.
        QCOMPARE(window.CurrentFileName, QString());
        // The root shows the file's base name in place of the stored title Top, and the node with
        // the bad level is absent.
        QCOMPARE(TreeOutline(window.Nodes), QStringLiteral("0 damaged|1 Kept"));
        // Both views must be repainting again after the error, or they would go on showing old
        // content.
        QVERIFY(window.VisualTree->updatesEnabled());
        QVERIFY(window.Article->updatesEnabled());

        const QString chosen = Files.filePath("chosen.qxt");
        fixture.Dialogs.FileNames << chosen;
        window.Action("MenuSave")->trigger();
        QCOMPARE(fixture.Dialogs.Seen.last(), QStringLiteral("save: Save Vornell file as..."));
        // Both files are compared byte for byte, since saving the partial tree over either one
        // would destroy data.
        QCOMPARE(ReadFile(damaged), bytes);
        QCOMPARE(ReadFile(Garden), Fixture("garden.qxt"));
        QVERIFY(ReadFile(chosen).contains("\r\nKept\r\n"));
    }

    void backupProposesTheNextFreeNumber()
    {
        const QString notes = WriteFile(Files.filePath("notes.qxt"), Fixture("garden.qxt"));
        const QString backups = Files.filePath("backups");
        // Numbers 000 and 001 are taken, so the proposal must be notes.002.qxt.
        WriteFile(backups + "/notes.000.qxt", "x");
        WriteFile(backups + "/notes.001.qxt", "x");
        TWindowFixture fixture({ notes });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.BackupDir = backups;
        Modify(window);
        const QString chosen = Files.filePath("elsewhere/backup.qxt");
        // Puts the folder in place, and the file is empty so that the title found in it later must
        // come from the backup.
        WriteFile(chosen, "");
        fixture.Dialogs.FileNames << chosen;

        window.MenuBackupToClick();
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "save: Backup Vornell file to..." });
        const TFileDialogRequest& request = fixture.Dialogs.FileRequests.last();
        QCOMPARE(request.ProposedName, QStringLiteral("notes.002.qxt"));
        // The proposed directory ends with a slash although BackupDir was set without one.
        QCOMPARE(request.Directory, backups + "/");
        QVERIFY(ReadFile(chosen).contains("\r\nChanged\r\n"));
        // The folder the user chose is remembered, and the next backup will start there instead of
        // in the old one.
        QCOMPARE(window.BackupDir, Files.filePath("elsewhere"));
        // A backup is no save: the document stays as it was.
        QCOMPARE(window.CurrentFileName, notes);
        QVERIFY(window.TreeModified);
        QCOMPARE(window.windowTitle(), "QX-Vornell:  " + notes);
    }

    // With no nodes in the tree both commands refuse before any file dialog, so Seen has no
    // "save:" entry.
    void nothingToSaveOrBackUp()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.MenuBackupToClick();
        window.MenuSaveAsClick();
        QCOMPARE(fixture.Dialogs.Seen,
            QStringList({ "beep", "message: There is nothing to backup", "beep",
                "message: There is nothing to save" }));
    }

    void aFailedSaveKeepsTheFileAndTheChanges()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        Modify(window);
        // Locked only after opening, so the document is not in read-only mode and Save is still
        // enabled to run into the error.
        QFile::setPermissions(Garden, QFile::ReadOwner | QFile::ReadGroup);
        window.Action("MenuSave")->trigger();
        // Restored before the checks, because a failing QCOMPARE returns at once and would leave a
        // locked file for the next init to overwrite.
        QFile::setPermissions(Garden, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "error: File access denied" });
        QCOMPARE(ReadFile(Garden), Fixture("garden.qxt"));
        QVERIFY(window.TreeModified);
    }

    void readOnlyFileDisablesWhatWouldChangeIt()
    {
        QFile::setPermissions(Garden, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        fixture.Dialogs.FileNames << Garden;
        window.MenuOpenClick();
        // The lock may go right after opening: the mode was decided then and holds until another
        // file is opened.
        QFile::setPermissions(Garden, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(window.ReadOnlyMode);
        QStringList enabled;
        // The names still enabled are collected and compared once, so a failure lists them
        // together instead of stopping at the first.
        for (const char* name : { "MenuSave", "MenuSaveAs", "MenuBackupTo", "MenuFileImport",
                 "MenuFileExport", "PopupInsertNode", "PopupDeleteNode", "PopupTreeEdit",
                 "PopupPasteNodeName", "PopupTreeMove", "PopupTreeSort", "PopupTraySave",
                 "PopupTrayBackup", "PopupArticleCut", "PopupArticlePaste", "ButtonCut" })
            if (window.Action(name)->isEnabled())
                enabled << name;
        QCOMPARE(enabled, QStringList());
        // Even with the flag set, read-only mode shows no hint about unsaved changes, as they
        // could not be saved to this file.
        Modify(window);
        window.ShowModifiedState();
        QVERIFY(!window.StatusText().contains("Changes are not saved"));
    }

    // A write-protected notebook of only its root keeps the focus in the editor: its keys and the
    // Edit menu's copies must not change the article either.
    void aReadOnlyArticleCannotBeChanged()
    {
        const QString locked = WriteFile(Files.filePath("locked.qxt"),
            "<qx-Vornell version 0.9>\r\n<node>\r\nlocked\r\n0\r\nKeep me\r\n\r\n"
            "<end node> 5P9i0s8y19Z\r\n");
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.activateWindow();
        // Keyboard focus counts only in an active window, and the state of the Edit items depends
        // on it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.Article->setFocus();
        window.TimerUITimer();
        // Shows that Cut is enabled in a writable document with the same focus, so its absence
        // later is due to read-only mode. The tick is called directly to avoid waiting for the
        // timer.
        QCOMPARE(window.MainMenuItem({ "&Edit", "Cu&t" })->isEnabled(), true);
        fixture.Dialogs.FileNames << locked;
        window.MenuOpenClick();
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(window.ReadOnlyMode);
        // The text is kept as the editor shows it and as the tree stores it, since a change might
        // reach just one of them.
        const QString shown = window.Article->Text();
        const std::string stored(window.Tree->GetArticleText(window.Nodes.GetFirstNode()));
        QVERIFY(shown.startsWith("Keep me"));
        window.Article->setFocus();
        window.TimerUITimer();
        QStringList enabled;
        for (const QAction* item : window.MainMenuItem({ "&Edit" })->menu()->actions())
            if (item->isEnabled() && !item->isSeparator())
                enabled << item->text();
        // What remains enabled only reads the text or moves within it.
        QCOMPARE(enabled, QStringList({ "&Copy", "Select &all", "&Go to" }));

        // Selecting all first gives the cut something to remove; without a selection it would
        // change nothing in a writable article either.
        QTest::keyClick(window.Article, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.Article, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(window.Article, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        // The commands refuse themselves, also when run some other way than from their items.
        window.Article->selectAll();
        // Calling through member pointers passes by the disabled menu items, and the selection
        // gives the commands text to work on.
        for (void (TFormMain::*command)() :
            { &TFormMain::PopupArticleCutClick, &TFormMain::PopupArticleDeleteClick,
                &TFormMain::PopupArticlePasteClick, &TFormMain::PopupArticleUndoClick,
                &TFormMain::Date1Click, &TFormMain::Spacesatstartofline1Click,
                &TFormMain::ToUpperCase1Click, &TFormMain::PopupUndoFormatClick })
            (window.*command)();
        // The editor's own methods are tried too, so the refusal has to hold below the commands as
        // well.
        window.Article->ClearText();
        window.Article->RemoveSelectedText();
        window.Article->ReplaceAllText("Changed");
        QCOMPARE(window.Article->Text(), shown);
        // No question, no beep: nothing was there to refuse from the user's side.
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "open: Open qx-Vornell file" });
        QCOMPARE(std::string(window.Tree->GetArticleText(window.Nodes.GetFirstNode())), stored);
    }

    // Read-only mode disables exactly the table's document commands, and a writable file gives
    // them back; every other item and button keeps its state.
    void readOnlyModeFollowsTheTablesDocumentCommands()
    {
        const QString locked = WriteFile(Files.filePath("locked.qxt"), Fixture("garden.qxt"));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // The refresh tick could switch items between the two readings of their state, so it is
        // stopped.
        window.TimerUI->stop();
        std::map<std::string, bool> changesDocument;
        // A std::function gives the lambda a name by which it can call itself for submenus.
        const std::function<void(const std::vector<vornell::TMenuEntry>&)> collect =
            [&](const std::vector<vornell::TMenuEntry>& entries) {
                for (const vornell::TMenuEntry& entry : entries) {
                    // A command that changes the document must have a name, because its action is
                    // looked up by name; without one the flag could not be checked.
                    QVERIFY2(!entry.ChangesDocument || !entry.Name.empty(), entry.Caption.c_str());
                    if (!entry.Name.empty())
                        changesDocument[entry.Name] = entry.ChangesDocument;
                    collect(entry.Children);
                }
            };
        collect(vornell::MainMenuLayout());
        for (const vornell::TPopupMenuEntry& popup : vornell::PopupMenuLayouts())
            collect(*popup.Items);
        // A button that is an item has the item's flag.
        for (const vornell::TToolbarEntry& toolbar : vornell::ToolbarLayout())
            for (const vornell::TToolButtonEntry& button : toolbar.Buttons)
                if (!button.Name.empty() && button.Item.empty()
                    && button.Kind != vornell::TToolItemKind::Combo)
                    changesDocument[button.Name] = button.ChangesDocument;
        // The states in a writable document are the base line. Some commands are off there for
        // other reasons, and read-only mode must not turn those on.
        std::map<std::string, bool> writable;
        for (const auto& [name, changes] : changesDocument)
            writable[name] = window.Action(name)->isEnabled();

        fixture.Dialogs.FileNames << locked;
        window.MenuOpenClick();
        QVERIFY(window.ReadOnlyMode);
        for (const auto& [name, changes] : changesDocument) {
            const QAction* item = window.Action(name);
            // A command that was enabled stays so only without the flag, and one that was disabled
            // stays disabled whatever its flag.
            QVERIFY2(item->isEnabled() == (writable[name] && !changes), name.c_str());
            // A flagged command that was already off would prove nothing, so that is accepted only
            // for items that are not visible.
            QVERIFY2(!changes || writable[name] || !item->isVisible(), name.c_str());
        }
        fixture.Dialogs.FileNames << Garden;
        window.MenuOpenClick();
        QVERIFY(!window.ReadOnlyMode);
        // Opening a writable file must bring back each former state, not simply enable everything.
        for (const auto& [name, changes] : changesDocument)
            QVERIFY2(window.Action(name)->isEnabled() == writable[name], name.c_str());
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
    }

    void tenOpensKeepTheSecondToTheNinth()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QStringList opened;
        for (int i = 1; i <= 10; ++i) {
            opened << WriteFile(
                Files.filePath(QString("file%1.qxt").arg(i)), Fixture("garden.qxt"));
            fixture.Dialogs.FileNames << opened.last();
            window.MenuOpenClick();
        }
        // Each opening lists the file left behind, so after file10 those were file1 to file9. The
        // list holds eight and drops the oldest, which leaves file2 to file9, oldest first.
        QCOMPARE(window.RecentFiles->Files, opened.mid(1, 8));
        QStringList captions;
        for (const QAction* entry : window.ReopenMenu()->actions())
            captions << entry->text();
        QCOMPARE(captions, opened.mid(1, 8));
    }

    void reopenTakesTheEntryAndListsTheFileLeft()
    {
        const QString other = WriteFile(Files.filePath("other.qxt"), Fixture("garden.qxt"));
        const QString gone = Files.filePath("gone.qxt");
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.RecentFiles->Files = QStringList { gone, other };
        // The menu does not follow a direct assignment to the list, so it is built again by hand.
        window.RecentFiles->BuildMenu(*window.ReopenMenu());

        // Entry 1 is other.qxt. It leaves the list as it becomes the current file, and Garden,
        // which was open until now, is appended.
        window.ReopenMenu()->actions().at(1)->trigger();
        QCOMPARE(window.CurrentFileName, other);
        QCOMPARE(window.windowTitle(), "QX-Vornell: " + other);
        QCOMPARE(window.RecentFiles->Files, QStringList({ gone, Garden }));

        // The actions are fetched anew because the list has changed since. Entry 0 is the missing
        // file: it is reported and removed, and the current document stays open.
        window.ReopenMenu()->actions().at(0)->trigger();
        QCOMPARE(fixture.Dialogs.Seen,
            QStringList({ "beep", "message: File: " + gone + "\rdoes not exist anymore" }));
        QCOMPARE(window.RecentFiles->Files, QStringList { Garden });
        QCOMPARE(window.ReopenMenu()->actions().size(), 1);
        QCOMPARE(window.CurrentFileName, other);
    }

    void importAndExportTreeFiles()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        vornell::TTreeNode* roses = window.Nodes.GetFirstNode()->getFirstChild();
        window.ViewState().Select(roses);
        const QString imported = WriteFile(Files.filePath("in/shed.qxt"), Fixture("garden.qxt"));
        fixture.Dialogs.FileNames << imported;
        window.MenuFileImportTreeClick();
        // The imported tree becomes the last child of Roses. Its levels rise by two, so its root
        // goes from 0 to 2 and its own Roses from 1 to 3, and the root is titled shed after the
        // file.
        QCOMPARE(TreeOutline(window.Nodes),
            QStringLiteral(
                "0 garden|1 Roses|2 Pruning|2 shed|3 Roses|4 Pruning|3 Tulips|1 Tulips"));
        QVERIFY(window.TreeModified);
        // An import changes the document but not which file it belongs to.
        QCOMPARE(window.CurrentFileName, Garden);
        QCOMPARE(window.LastImportTreeDir, Files.filePath("in"));
        QCOMPARE(fixture.Dialogs.FileRequests.last().Title, QStringLiteral("Import tree"));

        // Selected again so that the export does not depend on where the import left the
        // selection.
        window.ViewState().Select(roses);
        const QString exported = Files.filePath("out/roses.qxt");
        QDir().mkpath(Files.filePath("out"));
        fixture.Dialogs.FileNames << exported;
        window.MenuFileExportSubtreeAsVornellFileClick();
        const TFileDialogRequest& request = fixture.Dialogs.FileRequests.last();
        QCOMPARE(request.Title, QStringLiteral("Export subtree"));
        QCOMPARE(request.ProposedName, QStringLiteral("Roses.qxt"));
        // Levels are counted from the exported node: Roses has depth 1 in the document but is
        // written with 0.
        QVERIFY(
            ReadFile(exported).startsWith("<qx-Vornell version 0.9>\r\n<node>\r\nRoses\r\n0\r\n"));
        QCOMPARE(window.LastExportTreeDir, Files.filePath("out"));

        window.ViewState().Select(nullptr);
        window.MenuFileImportTreeClick();
        window.MenuFileExportSubtreeAsVornellFileClick();
        // The first two entries are the file dialogs of the successful import and export. Without
        // a selection neither command gets as far as a dialog.
        QCOMPARE(fixture.Dialogs.Seen.mid(2),
            QStringList({ "beep", "message: No node is selected", "beep",
                "message: No subtree is selected" }));
    }

    void saveOnExitAsksOnlyWhenTurnedOn_data()
    {
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("checkedAfter");
        QTest::newRow("on, OK") << false << int(TDialogAnswer::Ok) << true;
        QTest::newRow("on, Cancel") << false << int(TDialogAnswer::Cancel) << false;
        // Turning the option off is harmless, so no answer is queued and no warning is expected.
        QTest::newRow("off") << true << -1 << false;
    }

    void saveOnExitAsksOnlyWhenTurnedOn()
    {
        QFETCH(bool, checkedBefore);
        QFETCH(int, answer);
        QFETCH(bool, checkedAfter);
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.MenuSaveOnExit->setChecked(checkedBefore);
        if (answer >= 0)
            fixture.Dialogs.Answers << TDialogAnswer(answer);
        // The handler turns the check mark itself, and only after OK when switching on; Cancel
        // leaves it clear.
        window.MenuSaveOnExitClick();
        QCOMPARE(window.MenuSaveOnExit->isChecked(), checkedAfter);
        const QStringList warning = { "beep",
            "confirm: Warning: all wanted and unwanted \rchanges you make to ANY Vornell file, "
            "\rwill now be automatically saved on \rfile-closure or exit.\r\rPress OK to accept "
            "this option." };
        QCOMPARE(fixture.Dialogs.Seen, checkedBefore ? QStringList() : warning);
    }

    void logoutAsksTheSaveQuestion()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        Modify(window);
        // One answer for each of the two queries: Cancel must refuse the session end, Yes must
        // save and allow it.
        fixture.Dialogs.Answers << TDialogAnswer::Cancel << TDialogAnswer::Yes;
        QVERIFY(!window.QueryEndSession(true));
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "confirm: Save before quit?" });
        QVERIFY(window.QueryEndSession(true));
        QVERIFY(ReadFile(Garden).contains("\r\nChanged\r\n"));
        // Allowing the session end does not close the window, as the query alone does not end the
        // program.
        QVERIFY(window.isVisible());
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "KWZ", "Vornell");
        // The settings are written during the query already, while the window is still open.
        QCOMPARE(settings.value("software/KWZ/Vornell/FilesList/LastFile").toString(), Garden);
    }

    // The session manager may still cancel the logout, or only asked for a checkpoint: the
    // program goes on, and so does its refresh tick.
    void theRefreshTickGoesOnAfterTheSessionEndQuery_data()
    {
        QTest::addColumn<bool>("mayAsk");
        QTest::newRow("may ask") << true;
        QTest::newRow("may not ask") << false;
    }

    void theRefreshTickGoesOnAfterTheSessionEndQuery()
    {
        QFETCH(bool, mayAsk);
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(window.TimerUI->isActive());
        // The document is unchanged, so both rows are allowed without a question.
        QVERIFY(window.QueryEndSession(mayAsk));
        // Created after the query, so that only ticks from then on count.
        QSignalSpy ticks(window.TimerUI, &QTimer::timeout);
        QVERIFY(ticks.wait());
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
    }

private:
    QString Garden;
};

QTEST_MAIN(TestFileCommands)
#include "tst_file_commands.moc"
