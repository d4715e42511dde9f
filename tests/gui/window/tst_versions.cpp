// SPDX-License-Identifier: GPL-3.0-or-later
// Earlier versions through the window: kept by Save and Save as while the option is checked,
// listed by File > "Earlier &versions...", opened read-only and restored.
#include "app/treeview/qt_view_state.h"
#include "support/gui_test_support.h"
#include "tree/tree.h"
#include "tree/versions.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLocale>
#include <QTest>

namespace {

// One entry per node, level before title, parted by bars: four nodes, the count the version list
// must show for this notebook.
const QString kGarden = "0 garden|1 Roses|2 Pruning|1 Tulips";

// Reads the folder anew on each call, so a list taken before a save does not show the version that
// save adds. The newest version comes first.
std::vector<vornell::TVersion> VersionsOf(const QString& notebook)
{
    return vornell::ListVersions(
        vornell::VersionFolder(vornell::VersionsDirectory(), notebook.toStdString()), true);
}

} // namespace

// Every case gets a new window, a new garden.qxt and an empty state folder, so the versions it
// counts are those of its own saves.
class TestVersions : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void init()
    {
        // The order matters: settings and folders are cleared before the window starts and reads
        // them.
        ResetSettings();
        // This removes the folder itself as well, so it is made again before files are written
        // into it.
        QDir(Files.path()).removeRecursively();
        QVERIFY(QDir().mkpath(Files.path()));
        QVERIFY(State.isValid());
        // The state folder is not made again: the first version kept has to create the path it
        // needs.
        QDir(State.path()).removeRecursively();
        Garden = WriteFile(Files.filePath("garden.qxt"), Fixture("garden.qxt"));
        Session.reset(new TWindowFixture({ Garden }));
        QVERIFY(Session->Start());
    }

    // The window goes before the next init() deletes the files it has open.
    void cleanup() { Session.reset(); }

    void savesKeepTheBytesTheyReplace_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("saveAs");
        // The first two rows tell whose bytes are kept; the third shows that the option governs
        // keeping at all.
        QTest::newRow("Save") << true << false;
        QTest::newRow("Save as over another notebook") << true << true;
        QTest::newRow("none while the option is off") << false << false;
    }

    void savesKeepTheBytesTheyReplace()
    {
        QFETCH(bool, keep);
        QFETCH(bool, saveAs);
        TFormMainUnderTest& window = Window();
        QAction* option
            = window.MainMenuItem({ "&View", "&Options", "Vorn&ell", "Keep earlier &versions" });
        // After ResetSettings() the option is on, so keeping versions is the default and only the
        // third row has to switch it.
        QVERIFY(option && option->isChecked());
        if (!keep)
            option->trigger();
        QCOMPARE(option->isChecked(), keep);
        // For Save as, the target is a file with other contents that are no notebook at all; they
        // must be kept byte for byte just the same.
        const QString target
            = saveAs ? WriteFile(Files.filePath("other.qxt"), "other bytes") : Garden;
        // Read before the save, which overwrites them.
        const QByteArray replaced = ReadFile(target);
        // Set by hand, so that finding it cleared afterwards shows that the save went through.
        window.TreeModified = true;
        if (saveAs) {
            Session->Dialogs.FileNames << target;
            window.MenuSaveAsClick();
        } else {
            window.MenuSaveClick();
        }
        QVERIFY(!window.TreeModified);
        const std::vector<vornell::TVersion> versions = VersionsOf(target);
        QCOMPARE(versions.size(), keep ? 1U : 0U);
        if (keep)
            QCOMPARE(ReadFile(QString::fromStdString(versions[0].Path)), replaced);
        // The version belongs to the file that was overwritten. The notebook the document came
        // from was not touched and gets none.
        if (saveAs)
            QVERIFY(VersionsOf(Garden).empty());
        // An empty status bar: neither a version kept nor the option being off is reported.
        QCOMPARE(window.StatusText().trimmed(), QString());
    }

    // The save goes through; only the version is missing, and the status bar says why.
    void aVersionNotKeptIsSaid()
    {
        TFormMainUnderTest& window = Window();
        // With a plain file in place of the state folder, no folder can be made below it, so
        // keeping the version must fail.
        const QString blocked = WriteFile(Files.filePath("state"), "a file, no folder");
        // Overrides the StateHome member until the case ends. The window is already running, so
        // the variable has to be read at the time of the save.
        TScopedEnvironment stateHome("XDG_STATE_HOME", blocked);
        // A new title tells the saved file from the one it replaced.
        window.Nodes.SetText(window.Nodes.GetFirstNode(), "Changed");
        window.TreeModified = true;
        window.MenuSaveClick();
        QVERIFY(ReadFile(Garden).contains("\r\nChanged\r\n"));
        QCOMPARE(window.StatusText().trimmed(),
            QStringLiteral("Earlier version not kept: File not found"));
    }

    void listOpenAndRestore()
    {
        TFormMainUnderTest& window = Window();
        QAction* item = window.MainMenuItem({ "&File", "Earlier &versions..." });
        QVERIFY(item);
        QCOMPARE(item->shortcut(), QKeySequence("Ctrl+Shift+V"));
        // Two saves: the garden as it came, then with a fifth node.
        window.TreeModified = true;
        // This save replaces the file as it came, so the first version is the fixture itself.
        window.MenuSaveClick();
        // Added without opening a title edit, which would still be pending when the save below
        // runs.
        window.Tree->AddChildNode(window.Nodes.GetFirstNode(), "Lilies", vornell::TTitleEdit::None);
        window.TreeModified = true;
        window.MenuSaveClick();
        const QByteArray current = ReadFile(Garden);
        const std::vector<vornell::TVersion> versions = VersionsOf(Garden);
        QCOMPARE(versions.size(), 2U);
        // Index 1 is the older of the two: the newest version is at 0.
        QCOMPARE(ReadFile(QString::fromStdString(versions[1].Path)), Fixture("garden.qxt"));

        const auto time = [&](std::size_t i) {
            return QString::fromStdString(vornell::FormatVersionTime(versions[i].TimeNs));
        };
        // Chooses row 1, the older version. The choice is queued before the command, since the
        // dialog takes it as soon as it opens.
        Session->Dialogs.VersionChoices << TVersionChoice { 1, TVersionAction::Open };
        item->trigger();
        QCOMPARE(Session->Dialogs.Seen, QStringList { "versions: Earlier versions of " + Garden });
        const QList<TVersionRow> rows = Session->Dialogs.VersionRows.constFirst();
        QCOMPARE(rows.size(), 2);
        // Row i must describe version i; the choices above and below rely on the two sharing their
        // index.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto& version = versions[std::size_t(i)];
            QCOMPARE(rows[i].Time, time(std::size_t(i)));
            QCOMPARE(rows[i].Size, QLocale().formattedDataSize(version.Size));
        }
        // Both show four nodes although the file now has five: the second save kept the file it
        // replaced, which had no Lilies yet.
        QCOMPARE(rows[0].Nodes, QStringLiteral("4"));
        QCOMPARE(rows[1].Nodes, QStringLiteral("4"));
        // Opened read-only, its root named after the notebook, saying which version it is.
        QCOMPARE(TreeOutline(window.Nodes), kGarden);
        QVERIFY(window.ReadOnlyMode);
        QVERIFY(!window.Item("MenuSave").isEnabled());
        QVERIFY(!window.TreeModified);
        QCOMPARE(window.windowTitle(),
            "QX-Vornell:  " + Garden + " (earlier version of " + time(1) + ")");
        // The document still goes by the notebook's own file name, so the same list opens again
        // from this view.
        QCOMPARE(window.CurrentFileName, Garden);

        // Restored: the document as that version had it, to be saved over the file.
        Session->Dialogs.VersionChoices << TVersionChoice { 1, TVersionAction::Restore };
        // Run from the read-only view, which is unchanged, so no question about saving comes
        // before the list.
        item->trigger();
        QCOMPARE(TreeOutline(window.Nodes), kGarden);
        QVERIFY(!window.ReadOnlyMode);
        QVERIFY(window.TreeModified);
        QCOMPARE(window.windowTitle(), "QX-Vornell:  " + Garden);
        QVERIFY(window.StatusText().contains("Changes are not saved"));
        // Restoring changes the document in memory only; the file keeps its five nodes until the
        // save below.
        QCOMPARE(ReadFile(Garden), current);
        window.MenuSaveClick();
        // Compared with version 0, not the version restored: 0 is what the first save wrote from
        // this same document, so writing it again gives the same bytes.
        QCOMPARE(ReadFile(Garden), ReadFile(QString::fromStdString(versions[0].Path)));
        // The file it replaced is a version in turn.
        const std::vector<vornell::TVersion> after = VersionsOf(Garden);
        QCOMPARE(after.size(), 3U);
        // The five-node file, replaced by the restored document, is the newest version and can
        // itself be restored.
        QCOMPARE(ReadFile(QString::fromStdString(after[0].Path)), current);
        // The two version lists and nothing else: no error, beep or question on the way.
        QCOMPARE(Session->Dialogs.Seen.size(), 2);
    }

    void refusalsAndDamagedVersions()
    {
        TFormMainUnderTest& window = Window();
        // Nothing has been saved yet, so there is no version, and the command refuses without
        // showing an empty list.
        window.MenuEarlierVersionsClick();
        QCOMPARE(Session->Dialogs.Seen,
            (QStringList { "beep", "message: There are no earlier versions of " + Garden }));

        // A changed document is offered a save first, as any replacement of it is.
        window.Nodes.SetText(window.Nodes.GetFirstNode(), "Changed");
        window.TreeModified = true;
        window.MenuSaveClick();
        const std::vector<vornell::TVersion> versions = VersionsOf(Garden);
        QCOMPARE(versions.size(), 1U);
        // Damages the version in place: "no level" stands where the reader expects the level
        // number. The list shows "?" for its nodes, and restoring it fails.
        WriteFile(QString::fromStdString(versions[0].Path), "<node>\r\nx\r\nno level\r\n");
        window.TreeModified = true;
        Session->Dialogs.Seen.clear();
        // No declines the save but not the command, so the list still follows the question.
        Session->Dialogs.Answers << TDialogAnswer::No;
        Session->Dialogs.VersionChoices << TVersionChoice { 0, TVersionAction::Restore };
        window.Item("MenuEarlierVersions").trigger();
        QCOMPARE(Session->Dialogs.Seen,
            (QStringList { "confirm: Save the current file\rbefore opening a new one?",
                "versions: Earlier versions of " + Garden, "error: Invalid numeric input" }));
        QCOMPARE(Session->Dialogs.VersionRows.constFirst().constFirst().Nodes, QStringLiteral("?"));
        // The document is as it was.
        QCOMPARE(TreeOutline(window.Nodes), "0 Changed|1 Roses|2 Pruning|1 Tulips");
        // The failed load must leave the unsaved changes and their flag alone, or the user's title
        // "Changed" would be lost.
        QVERIFY(window.TreeModified);
        QCOMPARE(window.CurrentFileName, Garden);

        // Cleared by hand, so that closing has nothing to ask about.
        window.TreeModified = false;
        window.MenuCloseClick();
        QVERIFY(window.CurrentFileName.isEmpty());
        Session->Dialogs.Seen.clear();
        // A document without a file name has no versions either, and the message then speaks of
        // "this notebook".
        window.MenuEarlierVersionsClick();
        QCOMPARE(Session->Dialogs.Seen,
            (QStringList { "beep", "message: There are no earlier versions of this notebook" }));
    }

private:
    TFormMainUnderTest& Window() { return *Session->Window; }

    // Declared before StateHome, which takes its path when constructed. Members are destroyed in
    // reverse, so the variable is put back before the folder goes.
    QTemporaryDir State;
    TScopedEnvironment StateHome { "XDG_STATE_HOME", State.path() };
    QString Garden;
    std::unique_ptr<TWindowFixture> Session;
};

QTEST_MAIN(TestVersions)
#include "tst_versions.moc"
