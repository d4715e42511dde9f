// SPDX-License-Identifier: GPL-3.0-or-later
// What the window keeps between runs: placement, fonts, colours, check marks, the toolbar layout
// and the recent files, written once at close and read at the next start.
#include "app/treeview/visual_tree.h"
#include "settings/registry_string_list.h"
#include "support/gui_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTest>

namespace {

// Starts the main window against a settings store that init() resets, then checks what it shows
// and what it leaves behind. The round-trip tests close one window in an inner block, so that its
// settings are written and the window is gone before a second one starts and reads them. Several
// tests plant values with StoreValue() and look at what the window or ReadFormPlacement() makes of
// them. Whatever the comparison needs from the first window is declared outside its block.
void StoreFont(const QString& key, const QString& face, int size)
{
    // The record is complete and valid, so the one value that brokenRecordEndsItsGroup() damages
    // afterwards is the only reason for refusing it.
    StoreValue(key, "font_name", face);
    StoreValue(key, "font_color", 255);
    StoreValue(key, "font_charset", 1);
    StoreValue(key, "font_size", size);
    for (const char* style :
        { "font_style_bold", "font_style_italic", "font_style_underline", "font_style_strikeout" })
        StoreValue(key, style, 0);
}

QSize ScreenSize()
{
    // This is the whole screen, panels included. The expected rectangles and the call of
    // ReadFormPlacement() must use the same size.
    return QGuiApplication::primaryScreen()->geometry().size();
}

// The check marks the user sees, by item name.
QString Checks(TFormMainUnderTest& window, const QStringList& names)
{
    // The result reads like "MenuWrap- MenuKeepVersions+", so a failed comparison shows every mark
    // at once.
    QStringList marks;
    for (const QString& name : names)
        marks << name + (window.Action(name.toStdString())->isChecked() ? "+" : "-");
    return marks.join(' ');
}

} // namespace

class TestSettingsStore : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    // Runs before every data row as well, so a damaged or planted record does not reach the next
    // row.
    void init() { ResetSettings(); }

    void firstRunHasTheDesignDefaults()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QCOMPARE(Checks(window,
                     { "MenuToolbarFile", "MenuToolbarArticleEdit", "MenuToolbarTreeEdit",
                         "MenuToolbarView", "MenuToolbarSearch", "MenuSearchSubtreeNodeTitles",
                         "MenuTreeShowHints", "MenuKeepOnTop", "MenuKeepVersions" }),
            QStringLiteral("MenuToolbarFile+ MenuToolbarArticleEdit+ MenuToolbarTreeEdit+ "
                           "MenuToolbarView+ MenuToolbarSearch- MenuSearchSubtreeNodeTitles+ "
                           "MenuTreeShowHints- MenuKeepOnTop- MenuKeepVersions+"));
        QCOMPARE(window.TreePaneWidth, 200);
        QCOMPARE(window.BackupDir, QStringLiteral("\\"));
        QVERIFY(!window.MenuSaveOnExit->isChecked());
    }

    void everythingWrittenAtCloseIsReadAgain()
    {
        const QFont treeFont("DejaVu Serif", 13, QFont::Bold);
        const QFont articleFont("DejaVu Sans Mono", 11);
        const QFont windowFont("DejaVu Sans", 9);
        const QStringList checks = { "MenuWrap", "MenuArticleAllowTabs", "MenuViewStatusbar",
            "MenuArticleTab", "MenuToolbarSearch", "MenuToolbarFile", "MenuSearchArticle",
            "MenuSearchSubtreeNodeTitles", "MenuTreeShowHints", "MenuIMEModeHiragana",
            "MenuIMEModeAutomatic", "MenuKeepVersions" };
        QString written;
        QRect outer;
        {
            TWindowFixture fixture;
            QVERIFY(fixture.Start());
            TFormMainUnderTest& window = *fixture.Window;
            // The dialogs hand out these answers in order, so the clicks below must keep the same
            // order: tree, article, window. The sizes 13, 11 and 9 differ, which shows a mix-up.
            // The colours go to the tree first and then to the article.
            fixture.Dialogs.Fonts = { treeFont, articleFont, windowFont };
            fixture.Dialogs.Colors = { QColor(10, 20, 30), QColor(200, 210, 220) };
            window.MenuTreeFontClick();
            window.MenuArticleFontClick();
            window.MenuVornellFontClick();
            window.BackgroundColor1Click();
            window.Backgroundcolor2Click();
            // On a first run MenuToolbarFile and MenuKeepVersions are checked, MenuToolbarSearch
            // and MenuTreeShowHints are not. Turning them round means the second window can get
            // these marks only from the store, not from its defaults.
            for (const char* name :
                { "MenuWrap", "MenuViewStatusbar", "MenuToolbarFile", "MenuKeepVersions" })
                window.Action(name)->setChecked(false);
            for (const char* name : { "MenuArticleAllowTabs", "MenuToolbarSearch",
                     "MenuSearchArticle", "MenuTreeShowHints", "MenuIMEModeHiragana" })
                window.Action(name)->setChecked(true);
            window.MenuSaveOnExit->setChecked(true);
            window.BackupDir = "/var/backups/notes";
            window.move(40, 50);
            window.resize(600, 400);
            outer = window.frameGeometry();
            // Taken from the window after all the changes, so items the test does not set itself,
            // such as MenuIMEModeAutomatic and MenuArticleTab, are compared too.
            written = Checks(window, checks);
            QVERIFY(fixture.Close());
        }
        QCOMPARE(StoredValue(SettingsKey::MainForm, "form_WindowState").toString(),
            QStringLiteral("Normal"));
        QCOMPARE(StoredValue(SettingsKey::Tree, "font_size").toInt(), 13);
        QCOMPARE(StoredValue(SettingsKey::Tree, "font_style_bold").toInt(), 1);
        // A colour is stored as one number with red in the lowest byte, then green, then blue: 10
        // + 5120 + 1966080 = 1971210.
        QCOMPARE(StoredValue(SettingsKey::Tree, "color").toInt(), 10 + 20 * 256 + 30 * 65536);
        QCOMPARE(StoredValue(SettingsKey::ImeMode, "menu3").toInt(), 1);
        QCOMPARE(StoredValue(SettingsKey::ImeMode, "menu0").toInt(), 0);

        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QCOMPARE(Checks(window, checks), written);
        QCOMPARE(window.VisualTree->font().family(), treeFont.family());
        QCOMPARE(window.VisualTree->font().pointSize(), 13);
        QVERIFY(window.VisualTree->font().bold());
        // The article tabs have no font setting of their own here: they take the size chosen for
        // the tree.
        QCOMPARE(window.TabsArticles->font().pointSize(), 13);
        QCOMPARE(window.Article->font().family(), articleFont.family());
        QCOMPARE(window.font().family(), windowFont.family());
        // The search box follows the window font, whose size is 9.
        QCOMPARE(window.ComboTextToSearch->font().pointSize(), 9);
        QCOMPARE(window.VisualTree->palette().color(QPalette::Base), QColor(10, 20, 30));
        QCOMPARE(window.Article->palette().color(QPalette::Base), QColor(200, 210, 220));
        QVERIFY(window.MenuSaveOnExit->isChecked());
        QCOMPARE(window.BackupDir, QStringLiteral("/var/backups/notes"));
        // The stored width includes the window frame. A reader that took it for the inner width
        // would make the window grow by the frame at each start.
        QCOMPARE(StoredValue(SettingsKey::MainForm, "form_width").toInt(), outer.width());
        QCOMPARE(window.frameGeometry(), outer);
        // The stored check marks reach the editor too.
        QCOMPARE(window.Article->lineWrapMode(), QPlainTextEdit::NoWrap);
        // MenuArticleAllowTabs was checked, so the Tab key types a tab in the article and does not
        // move the focus.
        QVERIFY(!window.Article->tabChangesFocus());
    }

    // The close sequence disables the panes before the settings are written; what comes back is
    // what the user saw, not the greyed-out colours of a disabled pane.
    void designColoursComeBackAfterAClose()
    {
        // Collects four colours, background and text of both panes. Asking for the Active group
        // gives the colours of a pane in use, even if the pane is disabled at that moment.
        const auto colours = [](TFormMainUnderTest& window) {
            QStringList names;
            for (const QWidget* pane :
                std::initializer_list<const QWidget*> { window.VisualTree, window.Article })
                for (const QPalette::ColorRole role : { QPalette::Base, QPalette::Text })
                    names << pane->objectName() + QLatin1Char(' ')
                            + pane->palette().color(QPalette::Active, role).name();
            return names.join(QLatin1String(", "));
        };
        QString first;
        {
            TWindowFixture fixture;
            QVERIFY(fixture.Start());
            first = colours(*fixture.Window);
            QVERIFY(fixture.Close());
        }
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        QCOMPARE(colours(*fixture.Window), first);
    }

    void toolbarLayoutComesBack()
    {
        {
            TWindowFixture fixture;
            QVERIFY(fixture.Start());
            // The toolbar already belongs to the window; adding it again with another area moves
            // it to the left edge.
            fixture.Window->addToolBar(Qt::LeftToolBarArea, fixture.Window->ToolbarView);
            QVERIFY(fixture.Close());
        }
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        QCOMPARE(fixture.Window->toolBarArea(fixture.Window->ToolbarView), Qt::LeftToolBarArea);
        // The toolbar that was not moved must still be at the top, so the layout is kept for each
        // of the two and not shifted as a whole.
        QCOMPARE(fixture.Window->toolBarArea(fixture.Window->ToolbarFile), Qt::TopToolBarArea);
    }

    void maximizedWindowKeepsNoPosition()
    {
        {
            TWindowFixture fixture;
            QVERIFY(fixture.Start());
            fixture.Window->showMaximized();
            // The window system may take a few turns of the event loop to maximize the window.
            // Closing before that could store the state as Normal.
            QTRY_VERIFY(fixture.Window->isMaximized());
            QVERIFY(fixture.Close());
        }
        QCOMPARE(StoredValue(SettingsKey::MainForm, "form_WindowState").toString(),
            QStringLiteral("Maximized"));
        // None of the four values may exist, since the size of a maximized window says nothing
        // about its normal one. The name is the failure message and tells which value was found.
        for (const char* name : { "form_left", "form_top", "form_height", "form_width" })
            QVERIFY2(!StoredValue(SettingsKey::MainForm, name).isValid(), name);
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        QVERIFY(fixture.Window->isMaximized());
    }

    void placementStaysOnTheScreen_data()
    {
        // The list has the height before the width, while QRect takes the width first: 300, 400 in
        // the list is expected as 400 by 300.
        QTest::addColumn<QList<int>>("stored"); // left, top, height, width
        QTest::addColumn<QRect>("expected");
        const QSize screen = ScreenSize();
        QTest::newRow("inside") << QList<int> { 30, 40, 300, 400 } << QRect(30, 40, 400, 300);
        // Only the left edge is replaced, by 100; the valid top of 40 stays.
        QTest::newRow("left beyond the screen, then a valid top")
            << QList<int> { 5000, 40, 300, 400 } << QRect(100, 40, 400, 300);
        // A top equal to the screen height is already outside. Unlike the row above, this resets
        // both edges: the left one goes from 30 to 100 although it was valid.
        QTest::newRow("top beyond the screen")
            << QList<int> { 30, screen.height(), 300, 400 } << QRect(100, 100, 400, 300);
        // The limit itself counts as too high and gives the screen height less 100: on a screen
        // 800 high, a stored 800 becomes 700.
        QTest::newRow("height of the whole screen") << QList<int> { 30, 40, screen.height(), 400 }
                                                    << QRect(30, 40, 400, screen.height() - 100);
        QTest::newRow("width beyond the screen") << QList<int> { 30, 40, 300, screen.width() + 5 }
                                                 << QRect(30, 40, screen.width() - 100, 300);
        // Only the far edges are limited, so a window partly beyond the left or upper edge comes
        // back where it was.
        QTest::newRow("negative position taken as it is")
            << QList<int> { -20, -10, 300, 400 } << QRect(-20, -10, 400, 300);
    }

    void placementStaysOnTheScreen()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QRect, expected);
        StoreValue(SettingsKey::MainForm, "form_WindowState", "Normal");
        StoreValue(SettingsKey::MainForm, "form_left", stored[0]);
        StoreValue(SettingsKey::MainForm, "form_top", stored[1]);
        StoreValue(SettingsKey::MainForm, "form_height", stored[2]);
        StoreValue(SettingsKey::MainForm, "form_width", stored[3]);
        TRegistry registry;
        // No row expects the last rectangle, because all four values are stored each time.
        const std::optional<TFormPlacement> placement = ReadFormPlacement(
            registry, SettingsKey::MainForm, ScreenSize(), QRect(0, 0, 563, 423));
        QVERIFY(placement && !placement->Maximized);
        QCOMPARE(placement->Outer, expected);
        // Only the row that needs no correction is also shown as a real window; the others test
        // the reader alone.
        if (QTest::currentDataTag() == QLatin1String("inside")) {
            TWindowFixture fixture;
            QVERIFY(fixture.Start());
            QCOMPARE(fixture.Window->frameGeometry(), expected);
        }
    }

    void keepOnTopSurvives()
    {
        StoreValue(SettingsKey::MainForm, "form_WindowState", "Normal");
        StoreValue(SettingsKey::MainForm, "form_style", "StayOnTop");
        {
            TWindowFixture fixture;
            QVERIFY(fixture.Start());
            QVERIFY(fixture.Window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QVERIFY(fixture.Window->Action("MenuKeepOnTop")->isChecked());
            QVERIFY(fixture.Close());
        }
        // The style must still be there after a whole run, so closing the window may not drop or
        // reset it.
        QCOMPARE(StoredValue(SettingsKey::MainForm, "form_style").toString(),
            QStringLiteral("StayOnTop"));
    }

    // A damaged record ends its group silently: what follows keeps its default.
    void brokenRecordEndsItsGroup_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("tree font without its size") << "font_size";
        QTest::newRow("tree font with a character set beyond 255") << "font_charset";
        // "text" is no value name: it selects the last branch of the test, which stores "big" as
        // the size.
        QTest::newRow("tree font size that is no number") << "text";
    }

    void brokenRecordEndsItsGroup()
    {
        QFETCH(QString, damage);
        StoreFont(SettingsKey::Tree, "DejaVu Serif", 17);
        if (damage == QLatin1String("font_size")) {
            // Removing a value needs the store itself, with the key turned into a group path
            // first.
            QSettings settings = Store();
            settings.remove(TRegistry::GroupOf(SettingsKey::Tree) + "/font_size");
        } else if (damage == QLatin1String("font_charset")) {
            StoreValue(SettingsKey::Tree, "font_charset", 300);
        } else {
            StoreValue(SettingsKey::Tree, "font_size", "big");
        }
        // This record and the backup folder are valid but are read after the tree font. Sizes 17
        // and 19 are there to be recognised: neither may appear in the window, the first because
        // its record is broken, the second because reading has stopped.
        StoreFont(SettingsKey::Article, "DejaVu Sans Mono", 19);
        StoreValue(SettingsKey::FilesList, "BackupDir", "/srv/backups");
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(window.VisualTree->font().pointSize() != 17);
        QVERIFY(window.Article->font().pointSize() != 19);
        // The stored folder is not taken, and the text stays empty; it is not the single backslash
        // that a first run gives.
        QCOMPARE(window.BackupDir, QString());
    }

    void recentFilesList()
    {
        // Traced with room for three: /a and /b go in, the second /a changes nothing, /A is added
        // as a new name and the empty name is ignored. /c then finds the list full and pushes out
        // /a, the oldest, which leaves /b, /A, /c.
        TRegistry_StringList list;
        list.Capacity = 3;
        for (const char* name : { "/a.qxt", "/b.qxt", "/a.qxt", "/A.qxt", "", "/c.qxt" })
            list.Add(name);
        // A listed name keeps its place; names that differ in case are different files.
        QCOMPARE(list.Files, QStringList({ "/b.qxt", "/A.qxt", "/c.qxt" }));
        // Removing compares case as well, so /B.qxt matches nothing and the list stays as it is.
        list.Remove("/B.qxt");
        QCOMPARE(list.Files.size(), 3);
        list.Remove("/b.qxt");
        QCOMPARE(list.Files, QStringList({ "/A.qxt", "/c.qxt" }));
    }

    void recentFilesInTheStore()
    {
        TRegistry registry;
        for (int i : { 0, 1, 2, 3, 4 })
            registry.WriteString(SettingsKey::FilesList, "RecentlyOpened" + QString::number(i),
                "/old" + QString::number(i));
        TRegistry_StringList list;
        // The list works on a registry it does not own, so the registry is declared first and
        // outlives it. Value names are the prefix and an index from 0.
        list.Registry = &registry;
        list.Capacity = 8;
        list.ValuePrefix = "RecentlyOpened";
        list.RegistryKey = SettingsKey::FilesList;
        QVERIFY(list.LoadFromRegistry());
        QCOMPARE(list.Files.size(), 5);
        list.Files = QStringList { "/x", "/y", "/z" };
        list.SaveToRegistry();
        QCOMPARE(registry.ReadString(SettingsKey::FilesList, "RecentlyOpened2"), "/z");
        // Saving three names over five must also delete the numbers left over, or /old3 and /old4
        // would come back at the next load.
        QVERIFY(!registry.ValueExists(SettingsKey::FilesList, "RecentlyOpened3"));
        QVERIFY(!registry.ValueExists(SettingsKey::FilesList, "RecentlyOpened4"));

        // A gap ends the list.
        registry.WriteString(SettingsKey::FilesList, "RecentlyOpened4", "/after-gap");
        // Now 0, 1 and 4 are stored. Loading counts up from 0 and stops at the missing 2, so
        // /after-gap is never reached.
        registry.DeleteValue(SettingsKey::FilesList, "RecentlyOpened2");
        QVERIFY(list.LoadFromRegistry());
        QCOMPARE(list.Files, QStringList({ "/x", "/y" }));

        // A blank prefix is refused, and loading reports false.
        list.ValuePrefix = " ";
        QVERIFY(!list.LoadFromRegistry());
    }

    void reopenMenuListsTheStoredFiles()
    {
        // A menu takes a single & as the mark of a shortcut letter, so the caption must double it
        // to show the file name as it is.
        StoreValue(SettingsKey::FilesList, "RecentlyOpened0", "/tmp/one & two.qxt");
        StoreValue(SettingsKey::FilesList, "RecentlyOpened1", "/tmp/three.qxt");
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        QMenu* reopen = fixture.Window->ReopenMenu();
        QVERIFY(reopen);
        QStringList captions;
        for (const QAction* entry : reopen->actions())
            captions << entry->text();
        // The entries follow the numbers in the store, with RecentlyOpened0 at the top.
        QCOMPARE(captions, QStringList({ "/tmp/one && two.qxt", "/tmp/three.qxt" }));
    }
};

// Supplies main() and the application object that widgets need. The moc output is included below
// because a Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
