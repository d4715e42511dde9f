// SPDX-License-Identifier: GPL-3.0-or-later
// Changes of the notebook's file by other programs while the window has it open: what the user is
// asked, when, and what each answer leaves in the window and on disk.
#include "app/treeview/qt_view_state.h"
#include "support/gui_test_support.h"
#include "tree/tree.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Changes the notebook's file behind an open window and checks which questions and messages come
// up, what the tree holds afterwards and what is on disk. init writes a fresh garden.qxt and opens
// it, and Change then plays the other program. The window looks at the file when its watch reports
// something, when it is activated or when it saves, and DiskFileChecked tells that a look is over.
// Cases wait for that signal before they claim that nothing was asked. Outlines are written as
// level and title, joined by bars.
const QString kGarden = "0 garden|1 Roses|2 Pruning|1 Tulips";
// What another program puts there: Roses stays, under a root of its own title.
const QByteArray kOther = "<qx-Vornell version 0.9>\r\n"
                          "<node>\r\nOther\r\n0\r\n<end node> 5P9i0s8y19Z\r\n"
                          "<node>\r\nLilies\r\n1\r\n<end node> 5P9i0s8y19Z\r\n"
                          "<node>\r\nRoses\r\n1\r\n<end node> 5P9i0s8y19Z\r\n";
// The root title "Other" of the bytes does not show after the reload: the root still reads
// "garden". Lilies is new, Pruning and Tulips are gone.
const QString kOtherOutline = "0 garden|1 Lilies|1 Roses";

// The ways a file can change on disk, split by whether the bytes differ and whether the file
// itself is replaced, since a watch can notice these differently.
enum class TChange {
    Touch,
    SameBytesByRename,
    OtherBytesInPlace,
    OtherBytesByRename,
    Remove,
    Rename
};

// Truncates and refills the same file, so its identity on disk stays. The bytes are surely out
// when the QFile is closed at the end of the function.
void WriteInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// As editors and sync tools write: a new file renamed over the old one.
void WriteByRename(const QString& path, const QByteArray& bytes)
{
    WriteFile(path + ".new", bytes);
    // QFile::rename does not replace an existing file, so the old one has to go first. For a
    // moment no file has the name, which must not be taken for a removal.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(path + ".new", path));
}

void Change(const QString& path, TChange change)
{
    switch (change) {
    case TChange::Touch: {
        // The first entry is the access time, set to now; the second is the modification time, set
        // to a fixed moment long past. The time is thus certain to differ while the bytes stay.
        const timespec times[] = { { 0, UTIME_NOW }, { 1000000000, 0 } };
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        break;
    }
    case TChange::SameBytesByRename:
        // The bytes are read before the call, so before the old file is removed.
        WriteByRename(path, ReadFile(path));
        break;
    case TChange::OtherBytesInPlace:
        WriteInPlace(path, kOther);
        break;
    case TChange::OtherBytesByRename:
        WriteByRename(path, kOther);
        break;
    case TChange::Remove:
        QVERIFY(QFile::remove(path));
        break;
    case TChange::Rename:
        QVERIFY(QFile::rename(path, path + ".moved"));
        break;
    }
}

} // namespace

class TestDiskChanges : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetSettings();
        // Empties the folder, so that a file left by the case before, such as "garden.qxt.moved",
        // is not there for the next one.
        QDir(Files.path()).removeRecursively();
        QVERIFY(QDir().mkpath(Files.path()));
        Garden = WriteFile(Files.filePath("garden.qxt"), Fixture("garden.qxt"));
        Session.reset(new TWindowFixture({ Garden }));
        QVERIFY(Session->Start());
        // The look of the activation at start is over before a case changes anything.
        QTRY_VERIFY(!Window().TimerDiskCheck->isActive());
    }

    void cleanup() { Session.reset(); }

    void aChangeUnderTheWindow_data()
    {
        QTest::addColumn<TChange>("change");
        QTest::addColumn<bool>("modified");
        // -1 means that no question is expected, so the test queues no answer.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("expectedSeen");
        QTest::addColumn<QString>("expectedOutline");
        // Built from Files and not from Garden, because QTest calls a data function before init,
        // which is where Garden gets its value.
        const QString changed = "confirm: " + Files.filePath("garden.qxt")
            + " was changed by another program. Reload it?";
        const QString changedModified = "confirm: " + Files.filePath("garden.qxt")
            + " was changed by another program. Reload it and lose your changes?";
        const QString removed = "message: " + Files.filePath("garden.qxt")
            + " was removed or renamed by another program. The notebook stays open; Save writes "
              "it again.";
        // The garden with Tulips renamed in the window only; seeing it later means that the
        // unsaved change is still there.
        const QString modifiedGarden = "0 garden|1 Roses|2 Pruning|1 Changed";
        const auto yes = int(TDialogAnswer::Yes);
        const auto no = int(TDialogAnswer::No);
        QTest::newRow("a touch is no change")
            << TChange::Touch << false << -1 << QStringList() << kGarden;
        // Even a replaced file with a new time is no change as long as its bytes are those the
        // window read, and unsaved work is not disturbed.
        QTest::newRow("the same bytes written anew are no change")
            << TChange::SameBytesByRename << true << -1 << QStringList() << modifiedGarden;
        QTest::newRow("other bytes, Yes reloads") << TChange::OtherBytesInPlace << false << yes
                                                  << QStringList { changed } << kOtherOutline;
        QTest::newRow("other bytes, No keeps the document")
            << TChange::OtherBytesByRename << false << no << QStringList { changed } << kGarden;
        QTest::newRow("other bytes under changes, Yes loses them")
            << TChange::OtherBytesByRename << true << yes << QStringList { changedModified }
            << kOtherOutline;
        QTest::newRow("other bytes under changes, No keeps them")
            << TChange::OtherBytesInPlace << true << no << QStringList { changedModified }
            << modifiedGarden;
        // There is nothing to reload, so the user gets a message and no question, and the document
        // stays open with its changes.
        QTest::newRow("removed") << TChange::Remove << true << -1 << QStringList { removed }
                                 << modifiedGarden;
        QTest::newRow("renamed") << TChange::Rename << false << -1 << QStringList { removed }
                                 << kGarden;
    }

    void aChangeUnderTheWindow()
    {
        QFETCH(TChange, change);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(QStringList, expectedSeen);
        QFETCH(QString, expectedOutline);
        TFormMainUnderTest& window = Window();
        // Roses is in both versions of the file, so the selection can be looked for after a reload
        // as well. The path is found although its case differs from the title.
        window.ViewState().Select(window.Tree->FindNodeByPath(nullptr, "garden/roses"));
        if (modified) {
            // Renames a node that is not selected, and in memory only; the flag is set by hand to
            // go with it.
            window.Nodes.SetText(window.Tree->FindNodeByPath(nullptr, "garden/tulips"), "Changed");
            window.TreeModified = true;
        }
        if (answer >= 0)
            Session->Dialogs.Answers << TDialogAnswer(answer);

        // Listens before the file changes, so that no look can slip by unnoticed.
        QSignalSpy checked(&window, &TFormMain::DiskFileChecked);
        Change(Garden, change);
        QTRY_VERIFY(checked.count() > 0);
        QCOMPARE(Session->Dialogs.Seen, expectedSeen);
        QCOMPARE(TreeOutline(window.Nodes), expectedOutline);
        // The outline ends in "1 Changed" exactly where the edit survived, and there the tree must
        // still count as modified. After a reload the flag has to be off.
        QCOMPARE(window.TreeModified, expectedOutline.endsWith("1 Changed"));
        // A reload keeps the selected node where it still is.
        QCOMPARE(window.Tree->GetNodePath(window.ViewState().Selected()), "garden/Roses");
        // The title keeps the path the window opened, also when the file is gone or has another
        // name.
        QCOMPARE(window.windowTitle(), "QX-Vornell:  " + Garden);
    }

    // Told once: neither the next look (here an activation of the window) nor a save asks the
    // same again; another change is told anew.
    void eachChangeIsToldOnce()
    {
        TFormMainUnderTest& window = Window();
        const QString question
            = "confirm: " + Garden + " was changed by another program. Reload it?";
        Session->Dialogs.Answers << TDialogAnswer::No;
        Change(Garden, TChange::OtherBytesInPlace);
        QTRY_COMPARE(Session->Dialogs.Seen, QStringList { question });

        // Created after the first question was answered, so the count starts with the look the
        // activation causes.
        QSignalSpy checked(&window, &TFormMain::DiskFileChecked);
        window.FormActivate();
        QTRY_VERIFY(checked.count() > 0);
        QCOMPARE(Session->Dialogs.Seen, QStringList { question });

        Session->Dialogs.Answers << TDialogAnswer::No;
        // Bytes that differ both from those the window read and from those the user has just
        // refused, so this is a new change and the same question comes again.
        WriteInPlace(Garden, kOther + kOther);
        QTRY_COMPARE(Session->Dialogs.Seen, (QStringList { question, question }));

        // Removed and put back with the bytes the window read: nothing to tell any more.
        QFile::remove(Garden);
        QTRY_COMPARE(Session->Dialogs.Seen.size(), 3);
        // Forgets the looks up to the removal, so the wait below is for one that comes after the
        // file is back.
        checked.clear();
        WriteFile(Garden, Fixture("garden.qxt"));
        QTRY_VERIFY(checked.count() > 0);
        QCOMPARE(Session->Dialogs.Seen.size(), 3);
    }

    void saveOverAChangedFile_data()
    {
        QTest::addColumn<TChange>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("expectedSaved");
        QTest::newRow("Yes saves over it")
            << TChange::OtherBytesInPlace << int(TDialogAnswer::Yes) << true;
        QTest::newRow("No saves nothing")
            << TChange::OtherBytesByRename << int(TDialogAnswer::No) << false;
        QTest::newRow("a removed file is written again") << TChange::Remove << -1 << true;
    }

    // The save comes before the watch has told the window: the save itself looks.
    void saveOverAChangedFile()
    {
        QFETCH(TChange, change);
        QFETCH(int, answer);
        QFETCH(bool, expectedSaved);
        TFormMainUnderTest& window = Window();
        // The title goes on a line of its own in the file, which is how the check below finds out
        // whether the save was written.
        window.Nodes.SetText(window.Nodes.GetFirstNode(), "Changed");
        window.TreeModified = true;
        if (answer >= 0)
            Session->Dialogs.Answers << TDialogAnswer(answer);
        Change(Garden, change);
        // Called right after the change, with no event loop in between, so no report of the watch
        // can have reached the window.
        window.MenuSaveClick();
        const QStringList asked = answer >= 0 ? QStringList { "confirm: " + Garden
            + " was changed by another program since Vornell read it. Save over it?" }
                                              : QStringList();
        QCOMPARE(Session->Dialogs.Seen, asked);
        QCOMPARE(ReadFile(Garden).contains("\r\nChanged\r\n"), expectedSaved);
        // After No the other program's bytes must still be there, untouched down to the last one.
        QCOMPARE(ReadFile(Garden) == kOther, !expectedSaved);
        // A refused save leaves the document modified, so its changes still count as unsaved.
        QCOMPARE(window.TreeModified, !expectedSaved);
        // The save's question told the change: the watch's look that follows asks nothing more,
        // and a saved file is the window's own.
        QSignalSpy checked(&window, &TFormMain::DiskFileChecked);
        QTRY_VERIFY(checked.count() > 0);
        QCOMPARE(Session->Dialogs.Seen, asked);
    }

    void ownSavesBackupsAndExportsNeverAsk()
    {
        TFormMainUnderTest& window = Window();
        window.TreeModified = true;
        window.MenuSaveClick();
        // The first name answers the backup dialog, the second the export dialog; they are used in
        // this order.
        Session->Dialogs.FileNames << Files.filePath("backup.qxt") << Garden;
        window.MenuBackupToClick();
        // The subtree written over the notebook's own file.
        window.ViewState().Select(window.Tree->FindNodeByPath(nullptr, "garden/roses"));
        window.MenuFileExportSubtreeAsVornellFileClick();
        // Roses was at level 1 and is written at level 0, as the root of the exported file. So the
        // notebook's file now differs from the open document, yet through the window's own doing.
        QVERIFY(ReadFile(Garden).contains("\r\nRoses\r\n0\r\n"));
        QSignalSpy checked(&window, &TFormMain::DiskFileChecked);
        window.FormActivate();
        QTRY_VERIFY(checked.count() > 0);
        // Only the two file dialogs: neither the save, the backup nor the export counts as a
        // change by another program.
        QCOMPARE(Session->Dialogs.Seen,
            (QStringList { "save: Backup Vornell file to...", "save: Export subtree" }));
    }

    void readOnlyDocumentsOnlyOfferReload()
    {
        QVERIFY(QFile::setPermissions(Garden, QFile::ReadOwner | QFile::ReadGroup));
        // Opened again, because the window from init was opened while the file could still be
        // written.
        Session.reset(new TWindowFixture({ Garden }));
        QVERIFY(Session->Start());
        TFormMainUnderTest& window = Window();
        QVERIFY(window.ReadOnlyMode);
        // Set to show that a read-only document gets the plain question, without the words about
        // losing changes.
        window.TreeModified = true;
        Session->Dialogs.Answers << TDialogAnswer::Yes;
        Change(Garden, TChange::OtherBytesByRename);
        // The file renamed into place is a new one with permissions of its own. They are taken
        // back before the event loop runs, so the reload finds a file it cannot write.
        QVERIFY(QFile::setPermissions(Garden, QFile::ReadOwner));
        QTRY_COMPARE(Session->Dialogs.Seen,
            QStringList { "confirm: " + Garden + " was changed by another program. Reload it?" });
        QCOMPARE(TreeOutline(window.Nodes), kOtherOutline);
        QVERIFY(window.ReadOnlyMode);

        // Nothing to write again: nothing is said.
        QSignalSpy checked(&window, &TFormMain::DiskFileChecked);
        Change(Garden, TChange::Remove);
        QTRY_VERIFY(checked.count() > 0);
        QCOMPARE(Session->Dialogs.Seen.size(), 1);
    }

    // A change while the user answers a dialog of a command is told once the command is over.
    void noQuestionWhileAnotherDialogIsOpen()
    {
        TFormMainUnderTest& window = Window();
        // Runs while a dialog is open, which puts the change in the middle of a command.
        Session->Dialogs.WhileOpen = [&](const QString& seen) {
            // The question at the end comes through here too; without this test it would change
            // the file once more.
            if (!seen.startsWith("save: "))
                return;
            Change(Garden, TChange::OtherBytesByRename);
            // The wait runs the event loop, so the look comes due while the dialog is still open
            // and has to be put off.
            QTRY_VERIFY(window.DiskCheckDeferred);
            QCOMPARE(Session->Dialogs.Seen, QStringList { seen });
        };
        // No file name stands for a cancelled dialog, so the backup writes nothing and the command
        // simply ends.
        Session->Dialogs.FileNames << std::nullopt;
        Session->Dialogs.Answers << TDialogAnswer::No;
        window.Item("MenuBackupTo").trigger();
        QTRY_COMPARE(Session->Dialogs.Seen,
            (QStringList { "save: Backup Vornell file to...",
                "confirm: " + Garden + " was changed by another program. Reload it?" }));
    }

private:
    // The reference is good only until Session is reset, so a case that opens a second window has
    // to ask again afterwards.
    TFormMainUnderTest& Window() { return *Session->Window; }

    // The full path of the open notebook, set by init; data functions cannot rely on it.
    QString Garden;
    std::unique_ptr<TWindowFixture> Session;
};

QTEST_MAIN(TestDiskChanges)
#include "tst_disk_changes.moc"
