// SPDX-License-Identifier: GPL-3.0-or-later
// Crash recovery: the copy written while the document is modified, its removal, and its offer
// after a program that did not close normally.
#include "app/treeview/qt_view_state.h"
#include "support/gui_test_support.h"
#include "tree/recovery.h"
#include "tree/tree.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Only the start of the question: Question() appends the name and time, and one test uses it alone
// to filter the dialogs seen.
const QString kQuestion = "confirm: Vornell did not close normally. Recover the changes made to ";
// The outline of the fixture as TreeOutline gives it: level and title of each node, parents before
// children, so Pruning at level 2 lies under Roses.
const QString kGarden = "0 garden|1 Roses|2 Pruning|1 Tulips";
// No process has an id above the kernel's largest.
const vornell::TProcessIdentity kGone { 99'999'999, 1 };
// The child's mode: open the file named here, type, wait for the copy, then wait to be killed.
const char* const kChildFile = "VORNELL_RECOVERY_CHILD";

// Asked again on each call and not kept in a constant, because the folder depends on
// XDG_STATE_HOME, which the tests change.
QString RecoveryDir()
{
    return QString::fromStdString(vornell::RecoveryDirectory());
}

// An empty path gives the copy of a notebook that was never saved. The suffix is a parameter so
// that a copy and its record share one stem.
QString CopyOf(const QString& path, const char* suffix = vornell::kRecoveryCopySuffix)
{
    return RecoveryDir() + QLatin1Char('/')
        + QString::fromStdString(vornell::RecoveryStem(path.toStdString())) + suffix;
}

QString RecordOf(const QString& path)
{
    return CopyOf(path, vornell::kRecoveryRecordSuffix);
}

// Empty when the record does not parse, so a test should check the result before using its fields.
std::optional<vornell::TRecoveryRecord> ReadRecord(const QString& path)
{
    return vornell::ParseRecord(ReadFile(RecordOf(path)).toStdString());
}

// A copy and its record as a program that is gone left them.
void LeaveCopy(const QString& path, const QByteArray& copy, const QByteArray& record = {})
{
    // Init removes the folder, so it has to be made again before files can be put there.
    vornell::EnsureRecoveryDirectory(vornell::RecoveryDirectory());
    vornell::TRecoveryRecord fields;
    fields.Path = path.toStdString();
    fields.Time = 1'800'000'000;
    fields.Process = kGone;
    // Null, not empty, selects the well-formed record. A row that passes QByteArray() therefore
    // gets a valid record with its own copy text.
    WriteFile(RecordOf(path),
        record.isNull() ? QByteArray::fromStdString(vornell::FormatRecord(fields)) : record);
    WriteFile(CopyOf(path), copy);
}

QString Question(const QString& name, std::int64_t time)
{
    // Uses the program's own time format, so the expected text does not depend on the machine's
    // time zone.
    return kQuestion + name + " at " + QString::fromStdString(vornell::FormatRecoveryTime(time))
        + "?";
}

void Type(TFormMainUnderTest& window, const QString& text)
{
    // The keys go in at the caret, which is at the start of the article in a newly opened window:
    // typing "Typed " gives "Typed Plan for spring".
    QTest::keyClicks(window.Article, text);
}

// Writes the copy now, as the timer would, and waits for the writer.
void WriteCopyNow(TFormMainUnderTest& window)
{
    // One tick is enough for the small fixture at the default part size. The write itself happens
    // in RecoveryWriter, so without the wait a test could look for the file too early.
    window.TimerRecoveryTimer();
    window.RecoveryWriter->Wait();
}

QStringList RecoveryFiles()
{
    // Hidden files are included, so a leftover temporary file would also fail a comparison. The
    // list is sorted by name, and a folder that does not exist gives an empty list.
    return QDir(RecoveryDir()).entryList(QDir::Files | QDir::Hidden);
}

// Runs in the child process that killedProgram starts. It has its own settings folder but inherits
// XDG_STATE_HOME, so its copy lands where the parent looks. Exit code 3 means that the window did
// not start, 4 that no record appeared within 20 seconds.
int RunChild(const QString& path)
{
    QTemporaryDir settings;
    IsolateSettings(settings.path());
    TWindowFixture fixture({ path });
    // Set before the start, so the timer fires as soon as the event loop runs after the typing.
    fixture.Window->RecoveryIntervalMs = 0;
    if (!fixture.Start())
        return 3;
    Type(*fixture.Window, "Typed ");
    if (!QTest::qWaitFor([&] { return QFile::exists(RecordOf(path)); }, 20000))
        return 4;
    std::printf("written\n");
    // Standard output is a pipe here and therefore buffered; unflushed, the word would stay in the
    // child while it waits to be killed.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

// Tests recovery from both ends. Some tests type into a window, force or await a copy, and look at
// the files; others plant a copy with LeaveCopy, start a window, and look at the question and the
// resulting document. The tests share one temporary state folder, from which init removes the
// recovery folder each time. Dialog answers are queued before the step that asks.
class TestRecovery : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TIsolatedSettingsTest::initTestCase();
        // QTemporaryDir reports a failed creation only through isValid().
        QVERIFY(State.isValid());
    }

    void init()
    {
        ResetSettings();
        // A copy left by an earlier test would be offered at the next start and add a question to
        // the dialogs seen. The notebook is also written anew, because several tests save over it.
        QDir(RecoveryDir()).removeRecursively();
        Garden = WriteFile(Files.filePath("garden.qxt"), Fixture("garden.qxt"));
    }

    // The copy holds the edit still in the editor and leaves the binding as it was; a save
    // removes it.
    void theCopyHoldsTheEditUntilTheSave()
    {
        TWindowFixture fixture({ Garden });
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(fixture.Start());
        // With a minute's interval the timer cannot fire on its own between the checks; the test
        // starts it with 0 when it wants the copy.
        window.RecoveryIntervalMs = 60000;
        window.TimerRecovery->stop();
        // Moving the caret is not an edit, so the timer must stay stopped. It also puts the caret
        // after the P, hence "PTyped lan" below.
        QTest::keyClick(window.Article, Qt::Key_Right);
        QVERIFY(!window.TimerRecovery->isActive());
        Type(window, "Typed ");
        QVERIFY(window.TimerRecovery->isActive());
        window.TimerRecovery->start(0);
        // Waits for the record and then reads the copy at once, which relies on the copy being in
        // place by the time the record appears.
        QTRY_VERIFY(QFile::exists(RecordOf(Garden)));
        QVERIFY(ReadFile(CopyOf(Garden)).contains("PTyped lan for spring\r\n"));
        QVERIFY(window.ArticleModified);
        // The tree still has the old text and the editor is still marked modified, so the copy
        // took the edit from the editor without storing it.
        QCOMPARE(window.Tree->GetArticleText(window.Nodes.GetFirstNode()), "Plan for spring\r\n");
        const std::optional<vornell::TRecoveryRecord> record = ReadRecord(Garden);
        QVERIFY(record);
        QCOMPARE(QString::fromStdString(record->Path), Garden);
        QCOMPARE(record->Process, vornell::ThisProcess());
        QCOMPARE(record->Encoding, vornell::TTextEncoding::Utf8);
        // The folder holds the user's notes.
        struct stat st;
        QCOMPARE(::stat(RecoveryDir().toLocal8Bit().constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);

        window.MenuSaveClick();
        // The writer also removes the files, so the folder can be checked only after it has
        // finished.
        window.RecoveryWriter->Wait();
        QCOMPARE(RecoveryFiles(), QStringList());
        QVERIFY(ReadFile(Garden).contains("PTyped lan for spring"));
    }

    // A copy is serialized in parts between events; a node deleted in between is not followed.
    void aTreeChangeDuringACopyStartsItAgain()
    {
        TWindowFixture fixture({ Garden });
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(fixture.Start());
        // The smallest part size keeps the copy unfinished after two ticks. The check on
        // RecoverySnapshot confirms that the deletions below really fall in the middle of one.
        window.RecoveryPartBytes = 1;
        Type(window, "Typed ");
        window.TimerRecoveryTimer();
        window.TimerRecoveryTimer();
        QVERIFY(window.RecoverySnapshot);
        vornell::TTreeNode* roses = window.Nodes.GetFirstNode()->getFirstChild();
        // The child goes first, because deleting Roses would leave no valid pointer through which
        // to reach it.
        window.Tree->DeleteNode(roses->getFirstChild());
        window.Tree->DeleteNode(roses);
        // No more ticks are made by hand: the event loop inside QTRY_VERIFY drives the new copy to
        // its end.
        QTRY_VERIFY(QFile::exists(RecordOf(Garden)));
        window.RecoveryWriter->Wait();
        const QByteArray copy = ReadFile(CopyOf(Garden));
        QVERIFY(copy.contains("Tulips"));
        QVERIFY(!copy.contains("Roses"));
        QVERIFY(!copy.contains("Pruning"));
        QVERIFY(copy.contains("Typed Plan for spring"));
    }

    // A copy that cannot be written costs the user nothing but a status text.
    void aCopyThatCannotBeWrittenIsAStatusText()
    {
        // The state path is a regular file, so no folder can be created below it. Unlike removed
        // permissions, this also fails for root.
        const TScopedEnvironment stateHome(
            "XDG_STATE_HOME", WriteFile(Files.filePath("not-a-folder"), "x"));
        TWindowFixture fixture({ Garden });
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(fixture.Start());
        Type(window, "Typed ");
        WriteCopyNow(window);
        const auto reported = [&] {
            return !fixture.StatusTexts.filter(QRegularExpression("^Recovery copy not written: "))
                        .isEmpty();
        };
        // The failure reaches the status bar through the event loop, so the test has to keep
        // events running while it waits.
        QTRY_VERIFY(reported());
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        QVERIFY(window.ArticleModified);
        QCOMPARE(window.Article->toPlainText(), "Typed Plan for spring\n");
    }

    void killedProgram_data()
    {
        QTest::addColumn<bool>("recover");
        QTest::newRow("Yes restores the edit") << true;
        QTest::newRow("No leaves the file untouched") << false;
    }

    // A program killed after it wrote the copy: the next start asks.
    void killedProgram()
    {
        QFETCH(bool, recover);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This variable makes main() run RunChild in place of the tests. The rest of the
        // environment is passed on, including the state folder.
        environment.insert(kChildFile, Garden);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        // The output is collected because it may arrive in pieces. An early exit also ends the
        // wait, and a minute exceeds the child's own 20 seconds, so its exit code 4 can still be
        // reported.
        QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("written")
                || child.state() == QProcess::NotRunning,
            60000);
        QVERIFY2(said.contains("written"), qPrintable(QString::number(child.exitCode())));
        // On Unix this sends SIGKILL, which a process cannot handle, so the child gets no chance
        // to remove its copy as a normal exit would.
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // Read before the window starts, because the expected question needs the time in the
        // record and the answer may remove the file.
        const std::optional<vornell::TRecoveryRecord> record = ReadRecord(Garden);
        QVERIFY(record);

        TWindowFixture fixture({ Garden });
        fixture.Dialogs.Answers = { recover ? TDialogAnswer::Yes : TDialogAnswer::No };
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(fixture.Start());
        QCOMPARE(fixture.Dialogs.Seen, QStringList { Question(Garden, record->Time) });
        QCOMPARE(fixture.Dialogs.Confirmations.front().first, TDialogButtons::YesNo);
        QCOMPARE(TreeOutline(window.Nodes), kGarden);
        QCOMPARE(window.CurrentFileName, Garden);
        QCOMPARE(window.windowTitle(), "QX-Vornell:  " + Garden);
        // Even after Yes the file on disk is unchanged: recovery fills the document, and only the
        // save below writes it.
        QCOMPARE(ReadFile(Garden), Fixture("garden.qxt"));
        const std::string rootArticle(window.Tree->GetArticleText(window.Nodes.GetFirstNode()));
        if (recover) {
            QCOMPARE(rootArticle, "Typed Plan for spring\r\n");
            QCOMPARE(window.Article->toPlainText(), "Typed Plan for spring\n");
            QVERIFY(window.TreeModified);
            // The copy stays until the changes are saved or let go.
            QVERIFY(QFile::exists(CopyOf(Garden)));
            window.MenuSaveClick();
            window.RecoveryWriter->Wait();
            QVERIFY(ReadFile(Garden).contains("Typed Plan for spring"));
        } else {
            QCOMPARE(rootArticle, "Plan for spring\r\n");
            QVERIFY(!window.TreeModified);
        }
        // Holds on both paths: the save removes the copy after Yes, and the answer No removes it
        // at once.
        QCOMPARE(RecoveryFiles(), QStringList());
    }

    void theCopyIsOfferedAtOpen()
    {
        QByteArray changed = Fixture("garden.qxt");
        // The changed title lets the outline show whether the tree came from the copy or from the
        // file.
        changed.replace("Tulips", "Lilies");
        LeaveCopy(Garden, changed);
        TWindowFixture fixture;
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(fixture.Start());
        fixture.Dialogs.FileNames = { Garden };
        fixture.Dialogs.Answers = { TDialogAnswer::Yes };
        window.MenuOpenClick();
        // The order matters: the file is chosen first, and only then can its copy be found and
        // offered.
        QCOMPARE(fixture.Dialogs.Seen,
            QStringList({ "open: Open qx-Vornell file", Question(Garden, 1'800'000'000) }));
        QCOMPARE(TreeOutline(window.Nodes), "0 garden|1 Roses|2 Pruning|1 Lilies");
        QCOMPARE(window.windowTitle(), "QX-Vornell: " + Garden);
        QVERIFY(window.TreeModified);
        QCOMPARE(ReadFile(Garden), Fixture("garden.qxt"));
    }

    void aRecoveredCopyShowsItsChangesUnsaved_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("at start-up") << "start-up";
        QTest::newRow("at open") << "open";
        QTest::newRow("an unsaved new notebook") << "unnamed";
    }

    // Once the load's own status texts are over, the status bar says what the document holds.
    void aRecoveredCopyShowsItsChangesUnsaved()
    {
        QFETCH(QString, how);
        QByteArray changed = Fixture("garden.qxt");
        changed.replace("Tulips", "Lilies");
        // An empty path plants the copy of a new notebook, which a start-up without a file offers
        // by itself; the other two ways use the garden file's copy.
        LeaveCopy(how == "unnamed" ? QString() : Garden, changed);
        TWindowFixture fixture(how == "start-up" ? QStringList { Garden } : QStringList());
        // Queued before Start(), because two of the three ways ask during the start-up.
        fixture.Dialogs.Answers = { TDialogAnswer::Yes };
        fixture.Dialogs.FileNames = { Garden };
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(fixture.Start());
        if (how == "open")
            window.MenuOpenClick();
        QCOMPARE(fixture.Dialogs.Seen.filter(kQuestion).size(), 1);
        QVERIFY(TreeOutline(window.Nodes).endsWith("|1 Lilies"));
        QVERIFY(window.TreeModified);
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
    }

    // A read-only file cannot be saved: nothing is written for it, and a copy left for it waits.
    void readOnlyModeWritesAndOffersNothing()
    {
        LeaveCopy(Garden, Fixture("garden.qxt"));
        const QStringList left = RecoveryFiles();
        QCOMPARE(::chmod(Garden.toLocal8Bit().constData(), 0444), 0);
        TWindowFixture fixture({ Garden });
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(fixture.Start());
        QVERIFY(window.ReadOnlyMode);
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        // With the planted copy gone, anything found in the folder later would have been written
        // by this window, either on the tick or on closing.
        QDir(RecoveryDir()).removeRecursively();
        Type(window, "Typed ");
        WriteCopyNow(window);
        QVERIFY(!QDir(RecoveryDir()).exists());
        QVERIFY(fixture.Close());
        QVERIFY(!QDir(RecoveryDir()).exists());
        // Makes the file writable again, because init writes it anew for the next test.
        QCOMPARE(::chmod(Garden.toLocal8Bit().constData(), 0644), 0);
        // Shows that a copy and its record really were waiting; otherwise the absence of a
        // question would prove nothing.
        QCOMPARE(left.size(), 2);
    }

    void twoDocumentsKeepSeparateCopies()
    {
        const QString other = WriteFile(Files.filePath("other.qxt"), Fixture("garden.qxt"));
        // Both windows run in one process and have the same process identity, so only the path can
        // keep their copies apart.
        TWindowFixture first({ Garden });
        TWindowFixture second({ other });
        QVERIFY(first.Start());
        QVERIFY(second.Start());
        Type(*first.Window, "One ");
        Type(*second.Window, "Two ");
        WriteCopyNow(*first.Window);
        WriteCopyNow(*second.Window);
        QVERIFY(ReadFile(CopyOf(Garden)).contains("One Plan for spring"));
        QVERIFY(ReadFile(CopyOf(other)).contains("Two Plan for spring"));
        QCOMPARE(QString::fromStdString(ReadRecord(other)->Path), other);
        first.Window->MenuSaveClick();
        first.Window->RecoveryWriter->Wait();
        QVERIFY(!QFile::exists(CopyOf(Garden)));
        QVERIFY(QFile::exists(CopyOf(other)));
    }

    void theCopyGoesWithTheChanges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("kept");
        QTest::newRow("No to New") << "new" << false;
        QTest::newRow("Open of another file") << "open" << false;
        // The one row that keeps the copy: after the cancelled dialog the changed document is
        // still open, so its changes can still be lost.
        QTest::newRow("No, then the open dialog cancelled") << "open cancelled" << true;
        QTest::newRow("Save as") << "save as" << false;
        QTest::newRow("a clean exit") << "exit" << false;
    }

    void theCopyGoesWithTheChanges()
    {
        QFETCH(QString, action);
        QFETCH(bool, kept);
        const QString other = WriteFile(Files.filePath("other.qxt"), Fixture("garden.qxt"));
        TWindowFixture fixture({ Garden });
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(fixture.Start());
        Type(window, "Typed ");
        WriteCopyNow(window);
        QVERIFY(QFile::exists(CopyOf(Garden)));
        // Answers the question about unsaved changes for the actions that ask it; the changes are
        // let go.
        fixture.Dialogs.Answers = { TDialogAnswer::No };
        if (action == "new") {
            window.MenuCloseClick();
        } else if (action == "open") {
            fixture.Dialogs.FileNames = { other };
            window.MenuOpenClick();
        } else if (action == "open cancelled") {
            fixture.Dialogs.FileNames = { std::nullopt };
            window.MenuOpenClick();
        } else if (action == "save as") {
            fixture.Dialogs.FileNames = { Files.filePath("chosen.qxt") };
            window.MenuSaveAsClick();
        } else {
            QVERIFY(fixture.Close());
        }
        // The writer may no longer exist after the action, and if it does, the removal may still
        // be under way.
        if (window.RecoveryWriter)
            window.RecoveryWriter->Wait();
        QCOMPARE(QFile::exists(CopyOf(Garden)), kept);
        if (!kept)
            QCOMPARE(RecoveryFiles(), QStringList());
    }

    void aDamagedCopyIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("copy");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("why");
        // The question needs the path and time from the record, so with an unreadable record the
        // copy is set aside without asking.
        QTest::newRow("a record that does not parse")
            << QByteArray("vornell recovery 1\npath /x\n") << Fixture("garden.qxt") << false
            << QString();
        // The null record becomes a valid one in LeaveCopy, so the question is asked. The Yes then
        // leads to the level line "2extra", which is not a number, and the message gives that
        // reason.
        QTest::newRow("a bad level line")
            << QByteArray()
            << QByteArray("<node>\r\nTop\r\n0\r\n<end node> 5P9i0s8y19Z\r\n"
                          "<node>\r\nChild\r\n2extra\r\n")
            << true << " (Invalid numeric input)";
    }

    // Never deleted, never offered again; the file opens as usual.
    void aDamagedCopyIsSetAside()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, copy);
        QFETCH(bool, asked);
        QFETCH(QString, why);
        LeaveCopy(Garden, copy, record);
        TWindowFixture fixture({ Garden });
        fixture.Dialogs.Answers = { TDialogAnswer::Yes };
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(fixture.Start());
        const QString kept = CopyOf(Garden) + ".damaged";
        QStringList seen = { "message: The recovery copy of " + Garden + " could not be read" + why
            + ". It is kept as " + kept };
        // The question comes before the message, since the damage is found only once the copy is
        // read.
        if (asked)
            seen.prepend(Question(Garden, 1'800'000'000));
        QCOMPARE(fixture.Dialogs.Seen, seen);
        // The bytes must be unchanged, so the user can still rescue text from the file by hand.
        QCOMPARE(ReadFile(kept), copy);
        QVERIFY(QFile::exists(RecordOf(Garden) + ".damaged"));
        QVERIFY(!QFile::exists(CopyOf(Garden)));
        // Despite the answer Yes, the tree comes from the file itself, unmodified.
        QCOMPARE(TreeOutline(window.Nodes), kGarden);
        QVERIFY(!window.TreeModified);
        QCOMPARE(window.CurrentFileName, Garden);
    }

    // Offered only at a start-up without a file.
    void theCopyOfAnUnsavedNewNotebook()
    {
        LeaveCopy(QString(),
            "<qx-Vornell version 0.9>\r\n<node>\r\nMy ideas\r\n0\r\n<end node> 5P9i0s8y19Z\r\n"
            "<node>\r\nFirst\r\n1\r\nnote\r\n\r\n<end node> 5P9i0s8y19Z\r\n");
        {
            // The inner scope ends this window before the next one starts. Opening and leaving
            // another file must not touch the unnamed copy, which is offered below.
            TWindowFixture withFile({ Garden });
            QVERIFY(withFile.Start());
            QCOMPARE(withFile.Dialogs.Seen, QStringList());
        }
        TWindowFixture fixture;
        fixture.Dialogs.Answers = { TDialogAnswer::Yes };
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(fixture.Start());
        QCOMPARE(fixture.Dialogs.Seen,
            QStringList { Question("an unsaved new notebook", 1'800'000'000) });
        QCOMPARE(TreeOutline(window.Nodes), "0 My ideas|1 First");
        QVERIFY(window.CurrentFileName.isEmpty());
        QCOMPARE(window.windowTitle(), "QX-Vornell");
        QVERIFY(window.TreeModified);
        // Recovered changes are still unsaved, so the copy stays on disk.
        QVERIFY(QFile::exists(CopyOf(QString())));
    }

    // A start-up with a file does not offer the unnamed copy; a new notebook's copy then keeps it.
    void anUnnamedCopyNeverOfferedIsKept()
    {
        // This text is not a notebook, which does not matter here: the copy is never offered and
        // so never read as one.
        LeaveCopy(QString(), "left behind");
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        // Leaves the window with a new, unnamed notebook, whose copy uses the same stem as the one
        // left behind.
        fixture.Window->MenuCloseClick();
        Type(*fixture.Window, "Typed ");
        WriteCopyNow(*fixture.Window);
        QVERIFY(ReadFile(CopyOf(QString())).contains("Typed"));
        // The older copy is moved aside under the process id from its record, here
        // unnamed.99999999, so the new copy does not overwrite it.
        const QString kept = RecoveryDir() + "/unnamed." + QString::number(kGone.Pid);
        QCOMPARE(ReadFile(kept + ".qxt"), "left behind");
        fixture.Dialogs.Answers = { TDialogAnswer::No };
        QVERIFY(fixture.Close());
        // Letting the changes go on closing removes this window's own copy, but not the pair that
        // was set aside.
        QCOMPARE(RecoveryFiles(), QStringList({ "unnamed.99999999.info", "unnamed.99999999.qxt" }));
    }

private:
    // Must be declared before StateHome, which takes its path. Members are destroyed in reverse
    // order, so StateHome goes while the folder still exists.
    QTemporaryDir State;
    TScopedEnvironment StateHome { "XDG_STATE_HOME", State.path() };
    QString Garden;
};

// Written by hand because this program is also the child that killedProgram starts and kills.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(kChildFile))
        return RunChild(qEnvironmentVariable(kChildFile));
    // Built only after the child's branch: its StateHome member points XDG_STATE_HOME at a new
    // folder, and a child that built one would write its copy where the parent does not look.
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
