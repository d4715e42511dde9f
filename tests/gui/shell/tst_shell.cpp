// SPDX-License-Identifier: GPL-3.0-or-later
// The tray and the window's state, the memory report, the About box and the input mode.
#include "app/treeview/qt_view_state.h"
#include "shell/about.h"
#include "shell/deferred_icon.h"
#include "shell/program_statistics.h"
#include "shell/vornell_tray.h"
#include "support/gui_test_support.h"
#include "tree/tree.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

// Exercises shell features mostly through the handlers the menus and tray use, and compares what
// the user would see. Cases that need a window start their own TWindowFixture, act on it, then
// read the effect from actions, window flags and state, or from Dialogs.Seen, where messages and
// modal dialogs arrive as prefixed strings. The remaining cases feed fixed values to the report
// and icon functions directly. A slot ending in _data supplies rows to the slot of the same name,
// and init runs before each row, so settings stored by one case do not carry into the next.
class TestShell : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void init() { ResetSettings(); }

    // A space goes before the last three digits and nowhere else, so 1234567 becomes "1234 567".
    // Shorter numbers keep that space in front, as in " 12", and zero leaves the space alone
    // without a digit.
    void numberFormat_data()
    {
        QTest::addColumn<qulonglong>("kilobytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0ull << " ";
        QTest::newRow("two digits") << 12ull << " 12";
        QTest::newRow("six digits") << 131072ull << "131 072";
        QTest::newRow("seven digits") << 1234567ull << "1234 567";
    }

    void numberFormat()
    {
        QFETCH(qulonglong, kilobytes);
        QFETCH(QString, expected);
        // The 1023 extra bytes fall just short of another kilobyte, which proves rounding down: 12
        // * 1024 + 1023 = 13311 bytes must still read " 12".
        QCOMPARE(QString::fromStdString(FormatKilobytes(kilobytes * 1024 + 1023)), expected);
    }

    void reportLayout()
    {
        // Used amounts are derived by subtraction: 65536 - 1024 gives the 64 512 of used internal
        // memory. The page file is left wholly free, so used virtual memory is 0 and covers the
        // case of a line that ends in blanks.
        TSystemMemory system;
        system.TotalPhysical = 65536ull * 1024;
        system.AvailablePhysical = 1024ull * 1024;
        system.TotalPageFile = 2048ull * 1024;
        system.AvailablePageFile = 2048ull * 1024;
        THeapStatus heap;
        heap.TotalAddrSpace = 300ull * 1024;
        heap.TotalCommitted = 200ull * 1024;
        heap.TotalUncommitted = 100ull * 1024;
        heap.FreeBig = 100ull * 1024;
        const QString report = QString::fromStdString(BuildMemoryReport(system, heap));
        // Lines are separated by a bare carriage return. The split keeps empty parts, so the two
        // blank lines between sections are checked as well.
        const QStringList lines = report.split('\r');
        QCOMPARE(lines,
            QStringList({ "Operating system: ", "  Total virtual memory(Kb): 2 048",
                "    Free virtual memory(Kb): 2 048", "    Used virtual memory(Kb):  ", "",
                "  Internal memory(Kb): 65 536", "    Free internal memory(Kb): 1 024",
                "    Used internal memory(Kb): 64 512", "", "Vornell: ", "  Heap size(Kb):  300",
                "    Free heap size(Kb):  100", "      Free Large chuncks(Kb):  100",
                "      Free Small chuncks(Kb):  ", "    Used heap size(Kb):  200" }));
    }

    void systemInfoShowsTheLiveReport()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        fixture.Window->Programstatistics1Click();
        QCOMPARE(fixture.Dialogs.Seen.size(), 1);
        const QString shown = fixture.Dialogs.Seen.first();
        // The figures depend on the machine, so only the fixed start and the line structure are
        // compared: 15 lines make 14 separators.
        QVERIFY(shown.startsWith("message: Operating system: \r  Total virtual memory(Kb): "));
        QCOMPARE(shown.count('\r'), 14);
        // The machine has physical memory.
        QVERIFY(!shown.contains("  Internal memory(Kb):  \r"));
    }

    void aboutBox()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        QStringList texts;
        // The hook has to be set before MenuAboutClick, since it inspects the dialog while that is
        // open. A failed check inside it returns from the lambda only; the test is still marked as
        // failed and goes on to the comparisons below.
        fixture.Dialogs.OnModal = [&](QDialog& dialog) {
            QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
            QCOMPARE(dialog.size(), QSize(313, 343));
            // The expected list relies on the order in which findChildren returns the labels, with
            // the credits appended after them. Labels without text are skipped.
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
            for (const QPlainTextEdit* credits : dialog.findChildren<QPlainTextEdit*>())
                texts << credits->toPlainText();
            auto* ok = dialog.findChild<QPushButton*>("OKButton");
            QVERIFY(ok);
            QVERIFY(ok->isDefault());
            // The click closes the dialog the way a user would, and the result can be read at once
            // because click() runs its handlers before it returns.
            ok->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        };
        fixture.Window->MenuAboutClick();
        QCOMPARE(fixture.Dialogs.Seen, QStringList { "modal: FAbout" });
        // The web and e-mail addresses are the package's.
        QCOMPARE(texts,
            QStringList({ "Vornell", TFAbout::VersionLine(), "for Windows  95, 98 and NT",
                "Vornell was created by the Vornell developers\n"
                "as a notebook that keeps free text in a tree.\n\n"
                "The Vornell project, 2026\n"
                "Web: https://vornell.example.org/\n"
                "E-mail: vornell@example.org" }));
    }

    void trayOptionTakesEffectNextTime_data()
    {
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on") << false
                            << "message: The next time you start Vornell, its icon\rwill appear "
                               "in the system tray.";
        QTest::newRow("off") << true
                             << "message: The next time you start Vornell, its icon\rwill "
                                "appear normally in the Windows task bar";
    }

    void trayOptionTakesEffectNextTime()
    {
        QFETCH(bool, checkedBefore);
        QFETCH(QString, expected);
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // The handler flips the check mark itself, so the test sets the opposite state first:
        // starting from false, the item must end up checked and announce the tray icon.
        window.Action("MenuMinimizetoTray")->setChecked(checkedBefore);
        window.MenuMinimizetoTrayClick();
        QCOMPARE(window.Action("MenuMinimizetoTray")->isChecked(), !checkedBefore);
        QCOMPARE(fixture.Dialogs.Seen, QStringList { expected });
        QVERIFY(!window.Tray->Shown());
    }

    void withoutATrayMinimizingStaysUsual()
    {
        // The option is stored before the window is created, as on a start after the user chose
        // it. ReadTrayOption then confirms that this is the key the program looks at.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "KWZ", "Vornell");
        settings.setValue("software/KWZ/Vornell/MainForm/MenuItems/minimizetotray_checked", 1);
        settings.sync();
        QVERIFY(ReadTrayOption());
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // The offscreen platform has no system tray: the icon never shows.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(!window.Tray->Shown());
        window.showMinimized();
        QCoreApplication::processEvents();
        // Qt counts a minimized window as visible, so this tells a usual minimize from one that
        // hides the window.
        QVERIFY(window.isVisible());
        // No icon can be clicked here, so the signal is emitted directly; it must clear the
        // minimized state.
        emit window.Tray->Activated(QSystemTrayIcon::Trigger);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        // Unlike showMinimized above, this command hides the window, and Restore1Click has to show
        // it again.
        window.Minimize1Click();
        QVERIFY(!window.isVisible());
        window.Restore1Click();
        QVERIFY(window.isVisible());
        window.Maximize1Click();
        QVERIFY(window.isMaximized());
    }

    void aClickOnTheIconBringsTheWindowBackAsItWas_data()
    {
        QTest::addColumn<Qt::WindowState>("before");
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("click");
        QTest::newRow("normal") << Qt::WindowNoState << QSystemTrayIcon::Trigger;
        QTest::newRow("maximized") << Qt::WindowMaximized << QSystemTrayIcon::Trigger;
        // Each release of the left button counts: a quick second click is a double click.
        QTest::newRow("second click soon after the first")
            << Qt::WindowNoState << QSystemTrayIcon::DoubleClick;
    }

    void aClickOnTheIconBringsTheWindowBackAsItWas()
    {
        QFETCH(Qt::WindowState, before);
        QFETCH(QSystemTrayIcon::ActivationReason, click);
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.setWindowState(before);
        // A window state may change only after events are handled, so the comparison is retried
        // until it holds or times out.
        QTRY_COMPARE(window.windowState(), before);
        // Minimized into the tray, as with the icon shown: minimized and hidden.
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
        window.hide();
        emit window.Tray->Activated(click);
        QVERIFY(window.isVisible());
        // Only the minimized bit may go: maximized plus minimized must return as maximized, not as
        // a normal window.
        QTRY_COMPARE(window.windowState(), Qt::WindowStates(before));
    }

    void keepOnTopSelectsTheFirstNode()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        vornell::TTreeNode* root
            = window.Tree->AddChildNode(nullptr, "Root", vornell::TTitleEdit::None);
        vornell::TTreeNode* deep = window.Tree->AddChildNode(
            window.Tree->AddChildNode(root, "Child", vornell::TTitleEdit::None), "Deep",
            vornell::TTitleEdit::None);
        // The selection starts two levels below the root, so that a move to the first node can be
        // told from a selection left alone.
        window.ViewState().Select(deep);
        window.MenuKeepOnTopClick();
        QCOMPARE(window.ViewState().Selected(), root);
        QVERIFY(window.Action("MenuKeepOnTop")->isChecked());
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Qt hides a window when its flags change, so the handler must show it again.
        QVERIFY(window.isVisible());
        window.MenuKeepOnTopClick();
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // Handing the icon around makes nothing; the first use makes it once, and it draws as the
    // icon it stands for.
    void deferredIcon()
    {
        const QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString small = folder.filePath(QStringLiteral("16.png"));
        const QString large = folder.filePath(QStringLiteral("32.png"));
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(small));
        image = QImage(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(large));

        int made = 0;
        // The factory counts its calls through a reference, while the path is captured by value.
        const QIcon icon = DeferredIcon([&made, large] {
            ++made;
            return QIcon(large);
        });
        QAction action;
        action.setIcon(icon);
        const QIcon copy = action.icon();
        // This must come before the first pixmap call, which is what runs the factory. The count
        // of 1 below then shows that later uses share the icon already made.
        QCOMPARE(made, 0);
        QCOMPARE(copy.pixmap(32).toImage(), QIcon(large).pixmap(32).toImage());
        QVERIFY(!copy.isNull());
        QCOMPARE(made, 1);

        const QIcon files
            = DeferredFileIcon({ { small, QSize(16, 16) }, { large, QSize(32, 32) } });
        QCOMPARE(files.availableSizes(), QList<QSize>({ QSize(16, 16), QSize(32, 32) }));
        // A different colour per file shows which one was drawn: 16 pixels must pick the red image
        // and 32 the blue one.
        QCOMPARE(files.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
        QCOMPARE(files.pixmap(32).toImage().pixelColor(8, 8), QColor(Qt::blue));
    }

    // The extension buttons' icons come deferred and look as the style's own; others are the
    // style's as they are.
    void deferredIconStyle()
    {
        const QString name = QApplication::style()->name();
        TDeferredIconStyle style(name);
        // The factory hands ownership to the caller, hence the unique_ptr. Pixels are compared
        // because the two styles return separate icon objects.
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
        for (const QStyle::StandardPixmap icon : { QStyle::SP_ToolBarHorizontalExtensionButton,
                 QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_MessageBoxWarning })
            QCOMPARE(style.standardIcon(icon, nullptr, nullptr).pixmap(16).toImage(),
                plain->standardIcon(icon).pixmap(16).toImage());
    }

    void inputModeChoice()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(window.Action("MenuIMEModeAutomatic")->isChecked());
        window.MenuIMEModeClick(window.Action("MenuIMEModeSingleAlpha"));
        QVERIFY(window.Action("MenuIMEModeSingleAlpha")->isChecked());
        QVERIFY(!window.Action("MenuIMEModeAutomatic")->isChecked());
        QCOMPARE(window.Article->inputMethodHints(), Qt::ImhPreferLatin);
        window.MenuIMEModeClick(window.Action("MenuIMEModeHiragana"));
        // The exact comparison shows that the Latin preference of the previous choice is gone, not
        // merely joined by another hint.
        QCOMPARE(window.Article->inputMethodHints(), Qt::ImhNone);
    }
};

// The class with Q_OBJECT lives in this source file, so the moc output is included after it;
// without that its meta-object would be undefined.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
