// SPDX-License-Identifier: GPL-3.0-or-later
// Faults from outside, through the window: targets that cannot be written for every command that
// writes a file, settings that cannot be read, and an article at the editor's limit. Each shows
// its error text and leaves every file, and the document, as they were.
#include "app/window/error_guard.h"
#include "support/article_fixture.h"
#include "support/gui_test_support.h"
#include "tree/tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

namespace {

using TCommand = void (TFormMain::*)();

// What a path holds, to compare before and after a failed command.
QString StateOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("missing");
    // The permissions come first, so a command that changes only a file's mode is noticed even
    // when the bytes stay the same.
    QString state = QString::number(int(info.permissions()), 16);
    // A directory is described by the names in it, hidden ones included, so a temporary file left
    // beside a target changes the state of the parent.
    if (info.isDir())
        return state + " dir " + QDir(path).entryList(QDir::AllEntries | QDir::Hidden).join('|');
    // A device is never read: /dev/full would deliver zero bytes without end.
    if (!info.isFile())
        return state + " device";
    // Hexadecimal keeps all bytes distinct, where decoding them as text could make different
    // contents look equal.
    return state + " file " + QString::fromLatin1(ReadFile(path).toHex());
}

} // namespace

// Test columns carry their values in a QVariant, which needs a metatype for the member function
// pointer.
Q_DECLARE_METATYPE(TCommand)

class TestFaults : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // QTest calls this before every test and every data row, so each starts with reset settings
    // and an unchanged garden.qxt.
    void init()
    {
        ResetSettings();
        Garden = WriteFile(Files.filePath("garden.qxt"), Fixture("garden.qxt"));
    }

    // Runs after each row, also a failed or skipped one. Most rows create only one of these
    // targets, so the calls must tolerate missing paths and their results are ignored.
    void cleanup()
    {
        // Unmounting has to come first, because a mount point cannot be removed while something is
        // mounted on it. MNT_DETACH lets the mount go even if a file in it is still open.
        umount2(QFile::encodeName(Files.filePath("full")).constData(), MNT_DETACH);
        QDir(Files.filePath("full")).removeRecursively();
        QFile::setPermissions(Files.filePath("old.qxt"), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(Files.filePath("old.qxt"));
        QDir(Files.filePath("folder")).removeRecursively();
    }

    // Crosses five faulty targets with seven writing commands, which gives 35 rows with names such
    // as "Save as, full disk". A new command or target needs just one more table line.
    void writingToAFaultyTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        QTest::addColumn<TCommand>("command");
        QTest::addColumn<QString>("dialog");
        const struct
        {
            const char* Name;
            const char* Target;
            const char* Error;
        } targets[] = {
            { "full disk", "/dev/full", "Disk full" },
            { "full file system", "full/old.qxt", "Disk full" },
            { "read-only file", "old.qxt", "File access denied" },
            { "missing directory", "missing/new.qxt", "File not found" },
            { "directory as the file", "folder", "File access denied" },
        };
        // The members are named through the test class but have the type of TFormMain's own
        // members, which is why they fit TCommand.
        const struct
        {
            const char* Name;
            TCommand Command;
            const char* Dialog;
        } commands[] = {
            { "Save as", &TFormMainUnderTest::MenuSaveAsClick, "Save Vornell file as..." },
            { "Backup to", &TFormMainUnderTest::MenuBackupToClick, "Backup Vornell file to..." },
            { "subtree as tree file", &TFormMainUnderTest::MenuFileExportSubtreeAsVornellFileClick,
                "Export subtree" },
            { "subtree as text", &TFormMainUnderTest::MenuFileExportSubtreeAsTextFileClick,
                "Export subtree as text" },
            { "subtree as HTML", &TFormMainUnderTest::MenuExportSubtreeHTMLClick,
                "Export subtree to HTML" },
            { "article as text", &TFormMainUnderTest::MenuFileExportArticleAsTextFileClick,
                "Export article to text file" },
            { "article as HTML", &TFormMainUnderTest::AsHTMLfile1Click, "Export article to HTML" },
        };
        for (const auto& target : targets)
            for (const auto& command : commands)
                QTest::addRow("%s, %s", command.Name, target.Name)
                    << QString(target.Target) << QString(target.Error) << command.Command
                    << QString(command.Dialog);
    }

    // Prepares the faulty target, opens a document with unsaved changes, runs the command with the
    // target as the chosen file name, and then checks that the files, the window and the document
    // are as before.
    void writingToAFaultyTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, error);
        QFETCH(TCommand, command);
        QFETCH(QString, dialog);
        // Only /dev/full is absolute. The other targets are placed below Files, where cleanup
        // looks for them.
        if (!target.startsWith('/'))
            target = Files.filePath(target);
        // This test must precede the one for old.qxt, since full/old.qxt ends with that name too
        // and would otherwise become a plain read-only file. missing/new.qxt matches no branch, so
        // its directory stays absent.
        if (target.endsWith("full/old.qxt")) {
            // A file system of its own, where the test may mount one, filled up.
            QVERIFY(QDir().mkpath(Files.filePath("full")));
            // Mounting needs privileges that an ordinary user lacks; such a run skips the row
            // instead of failing it.
            if (mount("tmpfs", QFile::encodeName(Files.filePath("full")).constData(), "tmpfs", 0,
                    "size=64k")
                != 0)
                QSKIP("no file system can be mounted here");
            // Written before the filler, while there is still room for it.
            WriteFile(target, "old content");
            QFile filler(Files.filePath("full/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // A write may end in QFile's buffer and succeed, so the flush is what meets the full
            // file system. At most sixteen blocks of 4096 bytes fit into 64k, so the loop ends
            // soon.
            while (filler.write(block) > 0 && filler.flush()) { }
        } else if (target.endsWith("old.qxt")) {
            WriteFile(target, "old content");
            QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup);
        } else if (target.endsWith("folder")) {
            // The file inside gives the directory listing something that a failed command could
            // lose.
            WriteFile(target + "/inside", "x");
        }

        TArticleFixture fixture(Fixture("garden.qxt"));
        QVERIFY(fixture.TWindowFixture::Start());
        TFormMainUnderTest& window = fixture.Form();
        const QString file = fixture.FilePath();
        const QString caption = window.windowTitle();
        // An edit still in the editor, which the writing commands store first.
        fixture.SetArticle(QStringLiteral("Edited"));
        // Set so that the check below can tell a failed command that wrongly clears the flag.
        window.TreeModified = true;
        // Taken after all preparation and before the command: the target, its directory and the
        // open document. For missing/new.qxt the first two are both "missing", so a directory
        // created on the way would show.
        const QStringList before
            = { StateOf(target), StateOf(QFileInfo(target).path()), StateOf(file) };

        fixture.Dialogs.FileNames << target;
        // A false result means that the command let its error out to the guard instead of
        // returning normally.
        QVERIFY(!RunGuarded(fixture.Dialogs, [&] { (window.*command)(); }));
        // The whole list is compared, so a second error, a beep or a question would fail the row
        // as well.
        QCOMPARE(fixture.Dialogs.Seen, QStringList({ "save: " + dialog, "error: " + error }));
        QCOMPARE(QStringList({ StateOf(target), StateOf(QFileInfo(target).path()), StateOf(file) }),
            before);
        QVERIFY(window.TreeModified);
        QCOMPARE(window.CurrentFileName, file);
        QCOMPARE(window.windowTitle(), caption);
        // The root is still called garden. A Save as that succeeds names the root after the new
        // file, so a rename made too early would show here.
        QCOMPARE(TreeOutline(window.Nodes), QStringLiteral("0 garden|1 Roses|2 Pruning|1 Tulips"));
        QCOMPARE(window.Article->Text(), QStringLiteral("Edited"));
    }

    // The settings are read at start-up: what cannot be read leaves the defaults without a word.
    void unreadableSettings_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The length is passed because the content starts with a zero byte. Measured as a C string
        // it would be empty, and empty content selects the directory case.
        QTest::newRow("garbage") << QByteArray("\x00\xff[software/KWZ/Vornell/MainForm]\r\n"
                                               "Left=\"\x01\r\n[[[\r\nTop=-99999999999999999999\r\n"
                                               "FontSize=abc\r\n=\r\n\\\\\\\r\n",
            90);
        // Empty content is the mark for putting a directory where the settings file belongs.
        QTest::newRow("a directory in its place") << QByteArray();
    }

    void unreadableSettings()
    {
        QFETCH(QByteArray, content);
        const QString ini = SettingsFolder.filePath("KWZ/Vornell.ini");
        // A file left at this path would make mkpath fail in the directory case.
        QFile::remove(ini);
        if (content.isEmpty())
            QVERIFY(QDir().mkpath(ini));
        else
            WriteFile(ini, content);
        const QString before = StateOf(ini);
        {
            TWindowFixture fixture({ Garden });
            QVERIFY(fixture.Start());
            QCOMPARE(fixture.Dialogs.Seen, QStringList());
            QCOMPARE(TreeOutline(fixture.Window->Nodes),
                QStringLiteral("0 garden|1 Roses|2 Pruning|1 Tulips"));
            // Closing writes the settings, so a message about them can appear only from here on.
            QVERIFY(fixture.Close());
            // Garbage is written over with the settings of this run; what cannot be written
            // over stays, and the user is told.
            if (content.isEmpty()) {
                QCOMPARE(fixture.Dialogs.Seen,
                    QStringList { "error: Failed to write the settings to " + ini });
                // The state of a directory includes its entries, so this also rules out a file
                // written into it.
                QCOMPARE(StateOf(ini), before);
            } else {
                QCOMPARE(fixture.Dialogs.Seen, QStringList());
                QSettings written(ini, QSettings::IniFormat);
                // NoError shows that the file can be parsed as ini again, and the LastFile key
                // that this run's values went into it.
                QCOMPARE(written.status(), QSettings::NoError);
                QVERIFY(written.contains("software/KWZ/Vornell/FilesList/LastFile"));
            }
        }
        QCOMPARE(ReadFile(Garden), Fixture("garden.qxt"));
        // One call serves the directory row and the other the garbage row; the one that does not
        // fit has no effect.
        QDir(ini).removeRecursively();
        QFile::remove(ini);
    }

    // Permission bits do not stop root from reading, so the case can be produced only for an
    // ordinary user.
    void unreadableSettingsFileAsAUser()
    {
        if (geteuid() == 0)
            QSKIP("root reads any file");
        const QString ini = WriteFile(SettingsFolder.filePath("KWZ/Vornell.ini"),
            "[software/KWZ/Vornell/MainForm]\r\nWidth=500\r\n");
        // No permission at all, so that even the owner cannot open the file for reading.
        QFile::setPermissions(ini, QFileDevice::Permissions());
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        QCOMPARE(fixture.Dialogs.Seen, QStringList());
        QVERIFY(fixture.Close());
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(ini);
    }

    // An article of exactly as many characters as the editor holds is saved and opened whole.
    void articleAtTheLimitIsSavedAndOpenedWhole()
    {
        // Each line is 999 letters and a newline, 1000 characters; repeated 1000 times that makes
        // exactly 1,000,000, and left cuts nothing off.
        const QString text = QString(QString(999, QLatin1Char('x')) + QLatin1Char('\n'))
                                 .repeated(1'000)
                                 .left(1'000'000);
        // Declared outside the block so that the bytes outlive the first window.
        QByteArray saved;
        {
            TArticleFixture fixture(Fixture("garden.qxt"));
            QVERIFY(fixture.TWindowFixture::Start());
            TFormMainUnderTest& window = fixture.Form();
            fixture.SetArticle(text);
            QCOMPARE(window.Article->TextLength(), 1'000'000);
            window.ArticleModified = true;
            window.TreeModified = true;
            QVERIFY(RunGuarded(fixture.Dialogs, [&] { window.MenuSaveClick(); }));
            saved = ReadFile(fixture.FilePath());
        }
        // The second window gets the text from the saved bytes alone, so a loss in either saving
        // or opening would show.
        TArticleFixture again(saved);
        QVERIFY(again.TWindowFixture::Start());
        QCOMPARE(again.Form().Article->TextLength(), 1'000'000);
        QCOMPARE(again.Form().Article->Text(), text);
        QCOMPARE(again.Dialogs.Seen, QStringList());
    }

private:
    // Path of the notebook that init writes anew before each test.
    QString Garden;
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
