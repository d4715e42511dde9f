// SPDX-License-Identifier: GPL-3.0-or-later
// The I/O fault loop through the window: Save, Save as, Backup to and every export, run once per
// write call they make with that call failing (a full disk, then an I/O error). Each run shows
// the error, leaves the target byte for byte as it was with nothing beside it and no version of
// it kept, and leaves the document modified under its name.
#include "app/window/error_guard.h"
#include "support/article_fixture.h"
#include "support/gui_test_support.h"
#include "tree/tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TCommand = void (TFormMain::*)();

// The cap makes a small output take several calls: 40 bytes need at least three, of 16, 16 and 8.
// It also makes the writer carry on after a short write, since write() may return less than it was
// asked for.
constexpr std::size_t kBytesPerCall = 16;

// Short writes of at most kBytesPerCall bytes; the call numbered failAt (from 1) fails.
void InjectWrites(TFormMainUnderTest& window, std::shared_ptr<int> made, int failAt, int error)
{
    // The counter is shared, so the caller can read it after the command has run. The count goes
    // up before the comparison, so the first call is number 1 and a failAt of 0 matches nothing;
    // the counting run relies on that. Calls after the failing one write normally again.
    window.Tree->FileCalls.Write
        = [made, failAt, error](int fd, const void* data, std::size_t count) -> ssize_t {
        if (++*made == failAt) {
            errno = error;
            return -1;
        }
        return ::write(fd, data, std::min(count, kBytesPerCall));
    };
}

QStringList FilesBelow(const QString& dir)
{
    QStringList files;
    // Hidden and system files are listed too, so that a temporary file with a leading dot left
    // beside the target shows up. The iterator gives no fixed order, hence the sort before two
    // lists are compared.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

ino_t Inode(const QString& path)
{
    struct stat st;
    // A path that cannot be examined gives 0, so a target that has vanished does not match the
    // inode noted earlier.
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// The data table carries the member function pointer in a column, which needs a metatype; the
// macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TCommand)

class TestIoFaultLoop : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TIsolatedSettingsTest::initTestCase();
        QVERIFY(State.isValid());
    }

    void everyFailingWrite_data()
    {
        // An empty dialog title marks a command that writes to the open file without asking for a
        // name. With a title, the target is a separate file and the title must turn up in the
        // dialogs seen.
        QTest::addColumn<TCommand>("command");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("Save") << &TFormMainUnderTest::MenuSaveClick << QString() << false;
        QTest::newRow("Save, in place") << &TFormMainUnderTest::MenuSaveClick << QString() << true;
        QTest::newRow("Save as") << &TFormMainUnderTest::MenuSaveAsClick
                                 << QStringLiteral("Save Vornell file as...") << false;
        QTest::newRow("Backup to") << &TFormMainUnderTest::MenuBackupToClick
                                   << QStringLiteral("Backup Vornell file to...") << false;
        QTest::newRow("subtree as tree file")
            << &TFormMainUnderTest::MenuFileExportSubtreeAsVornellFileClick
            << QStringLiteral("Export subtree") << false;
        QTest::newRow("subtree as text")
            << &TFormMainUnderTest::MenuFileExportSubtreeAsTextFileClick
            << QStringLiteral("Export subtree as text") << false;
        QTest::newRow("subtree as HTML") << &TFormMainUnderTest::MenuExportSubtreeHTMLClick
                                         << QStringLiteral("Export subtree to HTML") << false;
        QTest::newRow("article as text")
            << &TFormMainUnderTest::MenuFileExportArticleAsTextFileClick
            << QStringLiteral("Export article to text file") << false;
        QTest::newRow("article as HTML") << &TFormMainUnderTest::AsHTMLfile1Click
                                         << QStringLiteral("Export article to HTML") << false;
    }

    // Runs the command once without a fault to learn how many write calls it makes, then repeats
    // it in a fresh window for both error codes, with failAt going from 1 to that number.
    void everyFailingWrite()
    {
        QFETCH(TCommand, command);
        QFETCH(QString, dialog);
        QFETCH(bool, inPlace);
        const QByteArray old = "old content\r\n";

        // Counted once, where it succeeds.
        int calls = 0;
        {
            TArticleFixture fixture(Fixture("garden.qxt"));
            QVERIFY(fixture.TWindowFixture::Start());
            TFormMainUnderTest& window = fixture.Form();
            window.TreeModified = true;
            const QString target = dialog.isEmpty()
                ? fixture.FilePath()
                : WriteFile(QFileInfo(fixture.FilePath()).dir().filePath("target.qxt"), old);
            auto made = std::make_shared<int>(0);
            InjectWrites(window, made, 0, 0);
            fixture.Dialogs.FileNames << target;
            QVERIFY(RunGuarded(fixture.Dialogs, [&] { (window.*command)(); }));
            calls = *made;
        }
        // With two calls or more, some round fails after part of the output has already been
        // written, which is where a half-written target could show.
        QVERIFY(calls >= 2);

        for (const int error : { ENOSPC, EIO }) {
            TArticleFixture fixture(Fixture("garden.qxt"));
            QVERIFY(fixture.TWindowFixture::Start());
            TFormMainUnderTest& window = fixture.Form();
            const QString folder = QFileInfo(fixture.FilePath()).path();
            const QString target
                = dialog.isEmpty() ? fixture.FilePath() : WriteFile(folder + "/target.qxt", old);
            // A second name makes the save write the file in place, after a copy of it.
            if (inPlace)
                QCOMPARE(::link(QFile::encodeName(target).constData(),
                             QFile::encodeName(folder + "/second.qxt").constData()),
                    0);
            // The state to compare with is taken after the second name is linked, so second.qxt
            // belongs to the expected files, and before the first fault.
            const QByteArray before = ReadFile(target);
            const ino_t inode = Inode(target);
            const QStringList files = FilesBelow(folder);
            // The versions kept by the saves that went through; a failed one keeps none.
            const QStringList stateFiles = FilesBelow(State.path());
            const QString name = window.CurrentFileName;
            const QString caption = window.windowTitle();
            const QString text = error == ENOSPC ? "error: Disk full" : "error: I/O error 5";
            // Set once for all rounds of this error: a failed command must leave it true, so the
            // next round starts from the same state.
            window.TreeModified = true;
            for (int failAt = 1; failAt <= calls; ++failAt) {
                const QByteArray where = "write call " + QByteArray::number(failAt) + " of "
                    + QByteArray::number(calls) + ", " + text.toUtf8();
                // The whole list of dialogs is compared below, so what earlier rounds left in it
                // has to go.
                fixture.Dialogs.Seen.clear();
                if (!dialog.isEmpty())
                    fixture.Dialogs.FileNames << target;
                // A new counter starts each round at 0, and InjectWrites replaces the hook of the
                // round before.
                auto made = std::make_shared<int>(0);
                InjectWrites(window, made, failAt, error);
                QVERIFY2(!RunGuarded(fixture.Dialogs, [&] { (window.*command)(); }), where);
                // The list is exact: the save dialog, if the command has one, then a single error
                // message. A second message or another question would fail the comparison.
                const QStringList seen = dialog.isEmpty() ? QStringList { text }
                                                          : QStringList { "save: " + dialog, text };
                QCOMPARE(fixture.Dialogs.Seen, seen);
                QVERIFY2(ReadFile(target) == before, where);
                // A target replaced by a new file with equal bytes would pass the check above; the
                // inode tells the two apart.
                QCOMPARE(Inode(target), inode);
                QCOMPARE(FilesBelow(folder), files);
                QCOMPARE(FilesBelow(State.path()), stateFiles);
                QVERIFY2(window.TreeModified, where);
                QCOMPARE(window.CurrentFileName, name);
                QCOMPARE(window.windowTitle(), caption);
                // The tree in memory, as level and title per node, must also come through the
                // failed write unchanged.
                QCOMPARE(TreeOutline(window.Nodes),
                    QStringLiteral("0 garden|1 Roses|2 Pruning|1 Tulips"));
            }
            // In rows that made no second name there is nothing to remove, and the false result is
            // ignored.
            QFile::remove(folder + "/second.qxt");
        }
    }

private:
    // State has to be declared before StateHome: members are initialised in the order of
    // declaration, and StateHome takes its value from State.path(). On destruction StateHome goes
    // first, then the directory.
    QTemporaryDir State;
    TScopedEnvironment StateHome { "XDG_STATE_HOME", State.path() };
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestIoFaultLoop)
#include "tst_io_fault_loop.moc"
