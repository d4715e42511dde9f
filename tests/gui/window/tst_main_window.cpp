// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's composition, menus and toolbars, view modes, the refresh tick, the Edit menu
// mirror, fonts and colours, seen through TFormMain as the user meets it.
#include "app/treeview/qt_view_state.h"
#include "app/treeview/tree_model.h"
#include "app/treeview/visual_tree.h"
#include "support/gui_test_support.h"
#include "tree/tree.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QWidgetAction>

namespace {

// One line per entry: caption, a tab and the shortcut, and "[x]" or "[ ]" for a check mark.
QString Line(const QAction* action)
{
    // A separator is written as "-" whatever text it may carry, so it has to be tested before the
    // caption is read.
    if (action->isSeparator())
        return QStringLiteral("-");
    QString line = action->text();
    // PortableText gives the same spelling on each platform and in each language, so that the
    // expected tables can hold "Ctrl+W" as a literal.
    if (!action->shortcut().isEmpty())
        line += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::PortableText);
    if (action->isCheckable())
        line += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
    return line;
}

QStringList Lines(const QList<QAction*>& actions)
{
    QStringList lines;
    for (const QAction* action : actions)
        lines << Line(action);
    return lines;
}

// A toolbar's items: a button's hint (and "[toggle]"), "-", "label: TEXT" or "combo: NAME WIDTH".
QStringList ToolbarLines(const QToolBar* bar)
{
    QStringList lines;
    for (QAction* action : bar->actions()) {
        // The close box is left out because it comes and goes with the toolbar's state: it is
        // visible on the floating search toolbar and hidden on a docked one. The listed items thus
        // stay the same in both states.
        if (action->objectName().endsWith(QLatin1String("CloseBox")))
            continue;
        // For an ordinary action this is the tool button, so both casts below give null and the
        // hint is listed. A label or combo box put into the bar is found by its type. The combo
        // box's width is part of its line, as in "combo: ComboTextToSearch 194".
        QWidget* widget = bar->widgetForAction(action);
        if (action->isSeparator())
            lines << QStringLiteral("-");
        else if (auto* label = qobject_cast<QLabel*>(widget))
            lines << QStringLiteral("label: ") + label->text();
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            lines << QStringLiteral("combo: %1 %2").arg(combo->objectName()).arg(combo->width());
        else
            lines << action->toolTip() + (action->isCheckable() ? QStringLiteral(" [toggle]") : "");
    }
    return lines;
}

// A text as a label or tooltip shows it: text that might be markup is taken for markup.
QString ShownText(const QString& text)
{
    // Plain text goes back untouched, because reading it as HTML would merge runs of blanks and
    // change the text under test.
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The order is relied on in several places. The entries of PopupToolbars stand in the same order,
// so an index here is an index there: 0 is File, 1 Article Edit, 4 Search. The View > Toolbars
// submenu is ordered differently, with Tree Edit before Article Edit. The layout test also counts
// on the search toolbar being last.
const QStringList kToolbarNames
    = { "ToolbarFile", "ToolbarArticleEdit", "ToolbarTreeEdit", "ToolbarView", "ToolbarSearch" };

QStringList ShownToolbars(const TFormMainUnderTest& window)
{
    QStringList shown;
    // isHidden() tells whether the toolbar itself was hidden, also while the window is minimized
    // or not yet shown, where isVisible() would be false for all of them. The names must exist, as
    // the result of findChild is used unchecked.
    for (const QString& name : kToolbarNames)
        if (!window.findChild<QToolBar*>(name)->isHidden())
            shown << name;
    return shown;
}

// What the refresh tick governs, as one comparable text.
QString ViewState(const TFormMainUnderTest& window)
{
    // The fields are joined with "|" in a fixed order: shown toolbars, five mirror marks, four
    // widgets, the tree pane's width, the editor's state and text, and the view buttons. Two calls
    // give equal texts when the tick changed none of these.
    QStringList state { ShownToolbars(window).join(QLatin1Char(',')) };
    for (const QAction* mirror : window.PopupToolbars->actions())
        state << (mirror->isChecked() ? "1" : "0");
    for (const QWidget* widget : std::initializer_list<const QWidget*> {
             window.PanelTree, window.PanelArticle, window.StatusBar, window.TabsArticles })
        state << widget->objectName() + (widget->isHidden() ? " hidden" : " shown");
    state << QString::number(window.PanelTree->width());
    state << (window.Article->isEnabled() ? "enabled" : "disabled")
          << window.Article->toPlainText();
    // The view buttons come last so that tests can cut them out with section('|', -3), whatever
    // the article text before them holds.
    for (const QAction* button : window.ViewButtons)
        state << (button->isChecked() ? "down" : "up");
    return state.join(QLatin1Char('|'));
}

bool Activate(TFormMainUnderTest& window)
{
    // Activation is granted by the window system some time after the request, so the result is
    // waited for. False means that it did not come in time; callers check it, as shortcuts and
    // focus depend on an active window.
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

bool Focus(QWidget* widget)
{
    // A widget reports hasFocus() only when its window is active, so tests call Activate first.
    // Without that the wait runs out and gives false.
    widget->setFocus();
    return QTest::qWaitFor([widget] { return widget->hasFocus(); });
}

QString FontKey(const QFont& font)
{
    // Fonts are compared by family, point size and boldness only; two fonts that differ in another
    // attribute, such as italics, have the same key.
    return QStringLiteral("%1/%2/%3").arg(font.family()).arg(font.pointSize()).arg(font.bold());
}

// The captions of a context menu's top level as the Edit menu should copy them: without the
// entries kept out of the mirror (their names in the text) and the separators next to them.
QStringList MirroredCaptions(const QMenu* menu, const QStringList& menuOnly,
    const QStringList& separatorAfter, const QStringList& separatorBefore)
{
    QStringList captions;
    // Neighbours are looked up in the full list and not among the captions kept so far: a
    // separator is dropped because of the entry beside it in the source menu, even when that entry
    // is itself left out. With "&Search" in separatorAfter, the separator following "&Search" goes
    // as well.
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QAction* action = actions[i];
        if (menuOnly.contains(action->text()))
            continue;
        // The two index checks guard the ends of the list, where a separator has no entry before
        // or after it.
        if (action->isSeparator()
            && ((i > 0 && separatorAfter.contains(actions[i - 1]->text()))
                || (i + 1 < actions.size() && separatorBefore.contains(actions[i + 1]->text()))))
            continue;
        captions << Line(action);
    }
    return captions;
}

} // namespace

// Most tests share one rhythm: build a window, start it, stop TimerUI and then call TimerUITimer()
// by hand. A menu item changes its check mark at once, while panes, toolbars and mirror items
// follow at the tick, so a test can look at the state between the two. A tick from the running
// timer would blur that difference.
class TestMainWindow : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The base class prepares its part first, as Files belongs to it. The notebook is written
        // once and its path shared by the tests, so a test that saved to it would change what
        // later ones load.
        TIsolatedSettingsTest::initTestCase();
        Garden = WriteFile(Files.filePath(QStringLiteral("garden.qxt")), Fixture("garden.qxt"));
    }

    // Runs before each test and each data row. Stored menu items would otherwise carry over into
    // the next window, and the clipboard belongs to the whole process, so a text left there could
    // be pasted by a later tick.
    void init()
    {
        ResetSettings();
        QGuiApplication::clipboard()->clear();
    }

    void defaultLayout()
    {
        TWindowFixture fixture;
        TFormMainUnderTest& window = *fixture.Window;
        // Read before the window is shown, while no frame exists yet.
        QCOMPARE(window.size(), QSize(563, 423));
        QVERIFY(fixture.Start());
        // From here on the tick runs when the test calls it and not in between.
        window.TimerUI->stop();
        window.TimerUITimer();

        QCOMPARE(window.PanelTree->width(), 200);
        QCOMPARE(window.Splitter->handleWidth(), 5);
        QCOMPARE(window.PanelTree->minimumWidth(), 5);
        QCOMPARE(window.PanelArticle->minimumWidth(), 5);
        QCOMPARE(window.VisualTree->indentation(), 19);
        // Without a notebook the tab bar still holds one tab, with dots for its caption.
        QCOMPARE(window.TabsArticles->count(), 1);
        QCOMPARE(window.TabsArticles->tabText(0), QStringLiteral("..........."));
        // The tab bar takes no focus, so a click on it leaves the focus with the pane that had it;
        // the editing buttons and automatic paste go by that.
        QCOMPARE(window.TabsArticles->focusPolicy(), Qt::NoFocus);
        QCOMPARE(window.statusBar(), window.StatusBar);
        QCOMPARE(window.StatusPanel->parentWidget(), window.StatusBar);

        // File, Article Edit, Tree Edit and View in one row of the dock, in this order; the search
        // toolbar floats, its home a second row.
        QList<int> lefts;
        for (const QString& name : kToolbarNames) {
            QToolBar* bar = window.findChild<QToolBar*>(name);
            // The floating search toolbar is also assigned to the dock area, its home when it is
            // docked again. The loop stops after this check for it, because a floating bar has no
            // place in the row.
            QCOMPARE(window.toolBarArea(bar), TFormMainUnderTest::Dock971);
            if (name == QLatin1String("ToolbarSearch"))
                break;
            QVERIFY(!bar->isWindow());
            QCOMPARE(bar->y(), window.ToolbarFile->y());
            lefts << bar->x();
        }
        // The two checks together ask for strictly increasing positions. Left edges of 0, 90, 90
        // would pass as sorted, and the second check then finds the equal pair, two toolbars on
        // one spot.
        QVERIFY(std::is_sorted(lefts.cbegin(), lefts.cend()));
        QCOMPARE(std::adjacent_find(lefts.cbegin(), lefts.cend()), lefts.cend());
        QVERIFY(window.ToolbarSearch->isWindow());
        QVERIFY(window.toolBarBreak(window.ToolbarSearch));
        // The close box belongs to the floating state: shown on the search toolbar, hidden on the
        // docked File toolbar.
        QVERIFY(window.findChild<QAction*>("ToolbarSearchCloseBox")->isVisible());
        QVERIFY(!window.findChild<QAction*>("ToolbarFileCloseBox")->isVisible());

        // Every control carries its name and a name a screen reader can say.
        const std::pair<const char*, QWidget*> controls[] = {
            { "PanelTree", window.PanelTree },
            { "VisualTree", window.VisualTree },
            { "Splitter", window.Splitter },
            { "PanelArticle", window.PanelArticle },
            { "Article", window.Article },
            { "TabsArticles", window.TabsArticles },
            { "StatusBar", window.StatusBar },
            { "ToolbarFile", window.ToolbarFile },
            { "ToolbarArticleEdit", window.ToolbarArticleEdit },
            { "ToolbarTreeEdit", window.ToolbarTreeEdit },
            { "ToolbarView", window.ToolbarView },
            { "ToolbarSearch", window.ToolbarSearch },
            { "ComboTextToSearch", window.ComboTextToSearch },
        };
        for (const auto& [name, control] : controls) {
            QVERIFY2(control, name);
            // The lookup by name must lead to the same object as the member, since many tests
            // reach controls by name alone.
            QCOMPARE(window.findChild<QWidget*>(name), control);
            QVERIFY2(!control->accessibleName().isEmpty(), name);
        }
    }

    void menusAsStated_data()
    {
        // An empty name stands for the menu bar, a name with "|" for a path of captions from the
        // menu bar down, and a plain name such as "PopupToolbars" for a popup.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("menu bar") << QString()
                                  << QStringList { "&File", "&Edit", "&Search", "&View", "&Help" };
        QTest::newRow("View") << "&View"
                              << QStringList { "Tree and Article\tF10 [x]", "Tree only\tF11 [ ]",
                                     "Article only\tF12 [ ]", "-", "&Toolbars", "&Info bars", "-",
                                     "&Wrap text\tCtrl+W [x]", "-", "&Options",
                                     "&Keep on top [ ]" };
        QTest::newRow("View > Toolbars") << "&View|&Toolbars"
                                         << QStringList { "File [x]", "Tree Edit [x]",
                                                "Article Edit [x]", "View [x]", "Search [ ]" };
        QTest::newRow("View > Info bars")
            << "&View|&Info bars" << QStringList { "&Status bar [x]", "&Article-title tab [x]" };
        QTest::newRow("View > Options")
            << "&View|&Options" << QStringList { "&Tree", "&Article", "&Printer", "Vorn&ell" };
        QTest::newRow("View > Options > Tree")
            << "&View|&Options|&Tree"
            << QStringList { "&Font", "&Background Color", "&Show Hints [ ]" };
        QTest::newRow("View > Options > Article")
            << "&View|&Options|&Article"
            << QStringList { "&Font", "&Background color", "Allow &Tabs [x]" };
        QTest::newRow("View > Options > Vornell")
            << "&View|&Options|Vorn&ell"
            << QStringList { "&Save automatically on exit [ ]", "Keep earlier &versions [x]",
                   "Show icon in System &Tray [ ]", "&Font", "IME Mode" };
        // These entries are unchecked although the toolbars are on: the window is never started in
        // this test, and they take their marks from a tick.
        QTest::newRow("dock menu") << "PopupToolbars"
                                   << QStringList { "&File [ ]", "&Article Edit [ ]",
                                          "&Tree Edit [ ]", "&View [ ]", "&Search [ ]" };
    }

    void menusAsStated()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, expected);
        TWindowFixture fixture;
        TFormMainUnderTest& window = *fixture.Window;
        QList<QAction*> actions;
        // The whole string is first tried as a popup's name. If there is none, it is split, so
        // that "&View|&Options|&Tree" becomes three steps down from the menu bar.
        if (menu.isEmpty())
            actions = window.menuBar()->actions();
        else if (QMenu* popup = window.Menu(menu.toStdString()))
            actions = popup->actions();
        else
            actions = window.MainMenuItem(menu.split(QLatin1Char('|')))->menu()->actions();
        QCOMPARE(Lines(actions), expected);
    }

    void hintsAndToolbarsAsStated()
    {
        TWindowFixture fixture;
        TFormMainUnderTest& window = *fixture.Window;
        QCOMPARE(window.Action("MenuVornellFont")->toolTip(),
            QStringLiteral("Font settings for the search window and the article title"));
        // The expected lines are those of ToolbarLines, so the close boxes do not appear in them.
        // The captions below are matched to these rows by index, and both lists must keep the same
        // order.
        const std::pair<QToolBar*, QStringList> toolbars[] = {
            { window.ToolbarFile, { "New", "Open", "Save (Ctrl+S)", "Print" } },
            { window.ToolbarArticleEdit, { "Cut", "Copy", "Paste", "Delete" } },
            { window.ToolbarTreeEdit,
                { "Insert node before", "Insert node after (Enter)", "Add child node (Ins)",
                    "Delete node (Del)", "Sort subtree (Ctrl+Shift+S)" } },
            { window.ToolbarView,
                { "Show both tree and article (F10) [toggle]", "Show tree only (F11) [toggle]",
                    "Show article only (F12) [toggle]", "-", "Toggle wordwrap [toggle]" } },
            { window.ToolbarSearch,
                { "Start Search (ctrl-F)", "Find Again (F3)", "Case sensitive [toggle]",
                    "label: Search text:  ", "combo: ComboTextToSearch 194", "-" } },
        };
        // The search toolbar's caption names the search mode.
        const QStringList captions
            = { "File", "Article Edit", "Tree Edit", "View", "Search Subtree Nodes" };
        for (std::size_t i = 0; i < std::size(toolbars); ++i) {
            QCOMPARE(toolbars[i].first->windowTitle(), captions[qsizetype(i)]);
            QCOMPARE(ToolbarLines(toolbars[i].first), toolbars[i].second);
        }
    }

    // At the design size the four docked toolbars show every button in one row, each with an
    // icon also where the desktop has no icon theme.
    void toolbarsFitInOneRowWithIcons()
    {
        // The theme settings hold for the whole process. They are emptied just for the
        // construction of the window and put back straight after it, before a failing check could
        // leave the function and pass the empty theme on to later tests.
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString theme = QIcon::themeName();
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QString());
        TWindowFixture fixture;
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(theme);
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        window.TimerUITimer();
        for (QToolBar* bar : { window.ToolbarFile, window.ToolbarArticleEdit,
                 window.ToolbarTreeEdit, window.ToolbarView, window.ToolbarSearch }) {
            // The search toolbar may be hidden here, since it is off by default. Its icons are
            // checked all the same, but not its place in the row or its buttons' geometry.
            QVERIFY(!bar->isHidden() || bar == window.ToolbarSearch);
            if (bar != window.ToolbarSearch)
                QCOMPARE(bar->y(), window.ToolbarFile->y());
            for (QAction* action : bar->actions()) {
                // Separators have no icon, hidden actions are not on show, and a widget action
                // puts a label or combo box in the bar in place of a button.
                if (action->isSeparator() || !action->isVisible()
                    || qobject_cast<QWidgetAction*>(action))
                    continue;
                const QString what = bar->objectName() + QLatin1Char(' ') + action->toolTip();
                QVERIFY2(!action->icon().isNull(), qPrintable(what));
                // An icon object can be non-null and still have no picture to draw, so a pixmap is
                // asked for as well.
                QVERIFY2(!action->icon().pixmap(16).isNull(), qPrintable(what));
                if (bar == window.ToolbarSearch)
                    continue;
                const QWidget* button = bar->widgetForAction(action);
                // A toolbar that is too narrow hides the buttons that do not fit behind its
                // extension arrow. Visibility catches those, and the geometry check catches a
                // button that sticks out of the bar.
                QVERIFY2(button && button->isVisible(), qPrintable(what));
                QVERIFY2(bar->rect().contains(button->geometry()), qPrintable(what));
            }
        }
        QVERIFY(window.ToolbarView->geometry().right() < window.width());
    }

    // The design size is the window's outer size, frame included.
    void designSizeIsTheOuterSize()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QCOMPARE(window.frameGeometry().size(), QSize(563, 423));
        QCOMPARE(TFormMainUnderTest::DesignSize, QSize(563, 423));
        // A size the user gives the window stands.
        window.resize(500, 400);
        // The move gives the window another event after the resize; the design size must not be
        // applied again because of it.
        window.move(window.pos() + QPoint(10, 10));
        QCOMPARE(window.size(), QSize(500, 400));
    }

    // The floating search toolbar opens beside the window's top edge, never over the panes.
    void floatingSearchToolbarOpensBesideTheWindow_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("side");
        // A window 300 wide at the left edge leaves space on its right. One 563 wide and 200
        // pixels down leaves the strip above it as the place to go.
        QTest::newRow("room on the right") << QRect(0, 0, 300, 300) << "right";
        QTest::newRow("room above only") << QRect(0, 200, 563, 300) << "above";
    }

    void floatingSearchToolbarOpensBesideTheWindow()
    {
        QFETCH(QRect, geometry);
        QFETCH(QString, side);
        TWindowFixture fixture;
        TFormMainUnderTest& window = *fixture.Window;
        // The geometry is set before the start, so that the window is already in place when the
        // toolbar looks for room.
        window.setGeometry(geometry);
        QVERIFY(fixture.Start());
        window.TimerUI->stop();
        // The rows count on a limited screen: 300 + 4 + 2 * 563 is 1430, so the available width
        // has to be below 1430 pixels. On a wider screen the test stops here instead of failing
        // later on the side chosen.
        QVERIFY(window.screen()->availableGeometry().width() < 300 + 4 + 2 * 563);
        // The trigger just checks the item; the tick after it shows the toolbar.
        window.MenuToolbarSearch->trigger();
        window.TimerUITimer();
        QToolBar* bar = window.ToolbarSearch;
        QVERIFY(bar->isWindow());
        QVERIFY(bar->isVisible());
        const QRect frame = window.frameGeometry();
        const QRect placed = bar->frameGeometry();
        QVERIFY(!placed.intersects(frame));
        if (side == QLatin1String("right")) {
            // QRect::right() is the last column inside the rectangle, so a left edge greater than
            // it means that the frames share no column. The same holds for bottom() and top() in
            // the other row.
            QVERIFY(placed.left() > frame.right());
            QCOMPARE(placed.top(), frame.top());
        } else {
            QVERIFY(placed.bottom() < frame.top());
        }

        // A larger program font lays the toolbar out again: the combo box stays in sight.
        fixture.Dialogs.Fonts << QFont(window.font().family(), window.font().pointSize() * 2);
        window.MenuVornellFont->trigger();
        // The layout follows the font change through posted events, so the size is polled until it
        // matches the hint.
        QTRY_COMPARE(bar->size(), bar->sizeHint());
        QVERIFY(bar->rect().contains(window.ComboTextToSearch->geometry()));
        QVERIFY(window.ComboTextToSearch->isVisible());
    }

    // A button that runs its menu item's command is that item: enabled state and check mark
    // cannot differ between the two.
    void buttonsAreTheirMenuItems()
    {
        TWindowFixture fixture;
        TFormMainUnderTest& window = *fixture.Window;
        // Each toolbar's button at that place, and the item it is.
        const std::tuple<QToolBar*, qsizetype, const char*> shared[] = {
            { window.ToolbarFile, 0, "MenuNew" },
            { window.ToolbarFile, 1, "MenuOpen" },
            { window.ToolbarFile, 2, "MenuSave" },
            { window.ToolbarArticleEdit, 0, "PopupArticleCut" },
            { window.ToolbarArticleEdit, 2, "PopupArticlePaste" },
            { window.ToolbarArticleEdit, 3, "PopupArticleDelete" },
            { window.ToolbarView, 4, "MenuWrap" },
        };
        // Addresses are compared, not captions or states: the toolbar must hold the very QAction
        // of the menu, so that disabling or checking it acts on both places.
        for (const auto& [bar, place, item] : shared)
            QCOMPARE(bar->actions().at(place), &window.Item(item));
        QCOMPARE(window.ButtonWordWrap, window.MenuWrap);
        QCOMPARE(window.ButtonCut, &window.Item("PopupArticleCut"));
        QCOMPARE(window.MenuSaveOnExit, &window.Item("MenuSaveOnExit"));
        // The item keeps its caption and shortcut, the button shows the hint.
        QAction& save = window.Item("MenuSave");
        QCOMPARE(save.text(), QStringLiteral("&Save"));
        QCOMPARE(save.shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(save.toolTip(), QStringLiteral("Save (Ctrl+S)"));
        // The shared action carries the button's hint, and with tooltips off the File menu does
        // not show it.
        QVERIFY(!window.MenuFile->toolTipsVisible());
        // Copy and Find Again have rules of their own for the button.
        QVERIFY(window.ButtonCopy != &window.Item("PopupArticleCopy"));
        QVERIFY(&window.Item("ToolbarButton971") != &window.Item("MenuSearchAgain"));
    }

    // The docked toolbars stand as their stored items say from the first showing, so that none
    // moves the panes once the notebook is shown; the first tick changes none of them, shows a
    // floating one whose item is checked and brings the mirror items into line.
    void toolbarsStandAsStoredFromTheFirstShowing_data()
    {
        QTest::addColumn<QStringList>("storedOff");
        QTest::addColumn<QStringList>("storedOn");
        QTest::addColumn<QStringList>("shownFirst");
        QTest::addColumn<QStringList>("shownAfterTick");
        const QStringList defaults { "ToolbarFile", "ToolbarArticleEdit", "ToolbarTreeEdit",
            "ToolbarView" };
        QTest::newRow("defaults") << QStringList() << QStringList() << defaults << defaults;
        QTest::newRow("File off, Search on")
            << QStringList { "filetoolbar_checked" } << QStringList { "searchtoolbar_checked" }
            << QStringList { "ToolbarArticleEdit", "ToolbarTreeEdit", "ToolbarView" }
            << QStringList { "ToolbarArticleEdit", "ToolbarTreeEdit", "ToolbarView",
                   "ToolbarSearch" };
    }

    void toolbarsStandAsStoredFromTheFirstShowing()
    {
        QFETCH(QStringList, storedOff);
        QFETCH(QStringList, storedOn);
        QFETCH(QStringList, shownFirst);
        QFETCH(QStringList, shownAfterTick);
        // The values have to be stored before the fixture builds the window, as the toolbars must
        // already stand by them at the first showing.
        for (const QString& name : storedOff)
            StoreValue(SettingsKey::MenuItems, name, false);
        for (const QString& name : storedOn)
            StoreValue(SettingsKey::MenuItems, name, true);
        TWindowFixture fixture;
        TFormMainUnderTest& window = *fixture.Window;
        window.show();
        // The timer is stopped straight after show(), so that the toolbars can be looked at before
        // a tick has touched them. The search toolbar stored as on is still hidden at this point.
        window.TimerUI->stop();
        QCOMPARE(ShownToolbars(window), shownFirst);

        window.TimerUITimer();
        QCOMPARE(ShownToolbars(window), shownAfterTick);
        // The mirror items now say what the tick applied.
        const QList<QAction*> mirrors = window.PopupToolbars->actions();
        for (qsizetype i = 0; i < kToolbarNames.size(); ++i)
            QCOMPARE(mirrors[i]->isChecked(), shownAfterTick.contains(kToolbarNames[i]));
        // A second tick with nothing changed in between must leave all of the compared state
        // alone; otherwise the window would keep moving by itself.
        const QString settled = ViewState(window);
        window.TimerUITimer();
        QCOMPARE(ViewState(window), settled);
        // An item switched later takes effect at the next tick.
        window.MenuToolbarView->toggle();
        QVERIFY(!window.ToolbarView->isHidden());
        window.TimerUITimer();
        QVERIFY(window.ToolbarView->isHidden());
    }

    void closingToolbarUnchecksItsItem_data()
    {
        // With closeBox the toolbar's own close action is triggered. Without it the bar is closed
        // directly, as happens when the window manager closes a floating one.
        QTest::addColumn<QString>("toolbar");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("floating search toolbar, its close box") << "ToolbarSearch"
                                                                << "MenuToolbarSearch" << true;
        QTest::newRow("floating search toolbar, closed by the window manager")
            << "ToolbarSearch"
            << "MenuToolbarSearch" << false;
        QTest::newRow("docked toolbar closed by the window manager")
            << "ToolbarTreeEdit"
            << "MenuToolbarTreeEdit" << false;
    }

    void closingToolbarUnchecksItsItem()
    {
        QFETCH(QString, toolbar);
        QFETCH(QString, item);
        QFETCH(bool, closeBox);
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        QToolBar* bar = window.findChild<QToolBar*>(toolbar);
        QAction* wanted = window.Action(item.toStdString());
        // The position in kToolbarNames gives the matching entry of the dock menu, for example 2
        // for the Tree Edit toolbar.
        QAction* mirror = window.PopupToolbars->actions().at(kToolbarNames.indexOf(toolbar));
        // Triggering flips the mark, so it is done only for a toolbar that is off, which by
        // default is the search toolbar.
        if (!wanted->isChecked())
            wanted->trigger();
        window.TimerUITimer();
        QVERIFY(!bar->isHidden());

        if (closeBox)
            window.findChild<QAction*>(toolbar + QStringLiteral("CloseBox"))->trigger();
        else
            bar->close();
        // The item may follow the close after some events, which the macro runs while it waits.
        // The mirror entry stays checked until the next tick, because it tells what the last tick
        // applied.
        QTRY_VERIFY(!wanted->isChecked());
        QVERIFY(bar->isHidden());
        QVERIFY(mirror->isChecked());
        window.TimerUITimer();
        QVERIFY(!mirror->isChecked());
        QVERIFY(bar->isHidden());

        // Closing must not be final: checking the item again brings the toolbar back at the next
        // tick, and its mirror entry with it.
        wanted->trigger();
        QVERIFY(wanted->isChecked());
        window.TimerUITimer();
        QVERIFY(!bar->isHidden());
        QVERIFY(mirror->isChecked());
    }

    // Floating or docking hides a toolbar and shows it again at once: that is no close.
    void redockingIsNoClose()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        window.TimerUITimer();
        // Nothing runs between hide and show. The events are processed afterwards, so a reaction
        // put off until then must find the toolbar visible and leave its item checked.
        window.ToolbarView->hide();
        window.ToolbarView->show();
        QCoreApplication::processEvents();
        QVERIFY(window.MenuToolbarView->isChecked());
        // Nor is hiding it by the tick.
        window.MenuToolbarView->trigger();
        window.TimerUITimer();
        QCoreApplication::processEvents();
        // The item was unchecked, the tick hid the bar, and now the item is checked again while
        // the bar is still hidden. A hide taken for a close would uncheck the item here.
        window.MenuToolbarView->trigger();
        QCoreApplication::processEvents();
        QVERIFY(window.MenuToolbarView->isChecked());
    }

    // Each command flips one check mark exactly once; the next tick shows the effect.
    void checkMarkCommands_data()
    {
        QTest::addColumn<QString>("command");
        // An index of 0 or more picks an entry of the dock menu and leaves the command empty; -1
        // means that the command is looked up by name.
        QTest::addColumn<int>("dockMenuItem");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("control");
        QTest::newRow("View > Toolbars > File") << "MenuToolbarFile" << -1 << "MenuToolbarFile"
                                                << "ToolbarFile";
        QTest::newRow("View > Toolbars > Tree Edit")
            << "MenuToolbarTreeEdit" << -1 << "MenuToolbarTreeEdit"
            << "ToolbarTreeEdit";
        QTest::newRow("View > Toolbars > Search")
            << "MenuToolbarSearch" << -1 << "MenuToolbarSearch"
            << "ToolbarSearch";
        QTest::newRow("dock menu > File") << QString() << 0 << "MenuToolbarFile"
                                          << "ToolbarFile";
        QTest::newRow("dock menu > Article Edit") << QString() << 1 << "MenuToolbarArticleEdit"
                                                  << "ToolbarArticleEdit";
        QTest::newRow("dock menu > Tree Edit") << QString() << 2 << "MenuToolbarTreeEdit"
                                               << "ToolbarTreeEdit";
        QTest::newRow("dock menu > View") << QString() << 3 << "MenuToolbarView"
                                          << "ToolbarView";
        QTest::newRow("dock menu > Search") << QString() << 4 << "MenuToolbarSearch"
                                            << "ToolbarSearch";
        QTest::newRow("Info bars > Status bar") << "MenuViewStatusbar" << -1 << "MenuViewStatusbar"
                                                << "StatusBar";
        QTest::newRow("Info bars > Article-title tab") << "MenuArticleTab" << -1 << "MenuArticleTab"
                                                       << "TabsArticles";
    }

    void checkMarkCommands()
    {
        QFETCH(QString, command);
        QFETCH(int, dockMenuItem);
        QFETCH(QString, item);
        QFETCH(QString, control);
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        window.TimerUITimer();
        QAction* trigger = dockMenuItem >= 0 ? window.PopupToolbars->actions().at(dockMenuItem)
                                             : window.Action(command.toStdString());
        QAction* mark = window.Action(item.toStdString());
        QWidget* widget = window.findChild<QWidget*>(control);
        // The starting state is read and not assumed: the search toolbar is off by default and the
        // other controls are on, so the same steps run in both directions.
        const bool before = mark->isChecked();
        const bool triggerBefore = trigger->isChecked();
        QCOMPARE(widget->isHidden(), !before);

        trigger->trigger();
        QCOMPARE(mark->isChecked(), !before);
        // A dock menu entry is an action of its own. Triggering it flips the View menu's item,
        // while its own mark waits for the tick.
        if (trigger != mark)
            QCOMPARE(trigger->isChecked(), triggerBefore);
        // For the File toolbar, before is true: the item is now unchecked, the bar still stands,
        // and the tick below hides it. The second trigger and tick undo both, which also shows
        // that one trigger flips the mark just once.
        QCOMPARE(widget->isHidden(), !before);
        window.TimerUITimer();
        QCOMPARE(widget->isHidden(), before);
        trigger->trigger();
        window.TimerUITimer();
        QCOMPARE(mark->isChecked(), before);
        QCOMPARE(widget->isHidden(), !before);
    }

    void viewModeKeysAndButtons()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        // Key presses reach a window's shortcuts only while that window is active.
        QVERIFY(Activate(window));
        window.TimerUITimer();
        // The buttons stand in the order both panes, tree only, article only, so the middle one is
        // down after F11 and the last one in the article view.
        QCOMPARE(ViewState(window).section(QLatin1Char('|'), -3), QStringLiteral("down|up|up"));

        QTest::keyClick(&window, Qt::Key_F11);
        QVERIFY(window.MenuViewTree->isChecked());
        QVERIFY(!window.MenuViewTreeAndArticle->isChecked());
        window.TimerUITimer();
        QVERIFY(window.PanelArticle->isHidden());
        QVERIFY(!window.PanelTree->isHidden());
        QCOMPARE(ViewState(window).section(QLatin1Char('|'), -3), QStringLiteral("up|down|up"));
        const QString treeOnly = ViewState(window);
        // Pressing the key of the current view again must not switch that view off; the whole
        // state stays as it was.
        QTest::keyClick(&window, Qt::Key_F11);
        window.TimerUITimer();
        QCOMPARE(ViewState(window), treeOnly);

        // A view button checks its item; the panes follow at the tick.
        window.ViewButtons[2]->trigger();
        QVERIFY(window.MenuViewArticle->isChecked());
        QVERIFY(window.PanelArticle->isHidden());
        window.TimerUITimer();
        QVERIFY(window.PanelTree->isHidden());
        QVERIFY(!window.PanelArticle->isHidden());
        QCOMPARE(ViewState(window).section(QLatin1Char('|'), -3), QStringLiteral("up|up|down"));
        QTest::keyClick(&window, Qt::Key_F10);
        window.TimerUITimer();
        QVERIFY(!window.PanelTree->isHidden());
        QVERIFY(!window.PanelArticle->isHidden());
    }

    void bothPanesAgainTakeTheLastSplitterWidth()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        window.TimerUITimer();
        // Handle 1 lies between the two panes; handle 0 of a QSplitter is always hidden. The
        // handle is 5 pixels wide, so x = 2 is its middle.
        QSplitterHandle* handle = window.Splitter->handle(1);
        const QPoint grip(2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(60, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(60, 0));
        // The tree pane starts at 200 pixels, and the drag of 60 makes it 260.
        QCOMPARE(window.PanelTree->width(), 260);
        QCOMPARE(window.TreePaneWidth, 260);

        window.MenuViewTree->trigger();
        window.TimerUITimer();
        // Alone in the window the tree pane is wider than 260. That width must not be remembered,
        // or the divider would be lost when both panes return.
        QVERIFY(window.PanelTree->width() > 260);
        QCOMPARE(window.TreePaneWidth, 260);
        window.MenuViewTreeAndArticle->trigger();
        window.TimerUITimer();
        QCOMPARE(window.PanelTree->width(), 260);
    }

    void editorWithoutNodeIsDisabledAndEmptied_data()
    {
        QTest::addColumn<bool>("withDocument");
        QTest::newRow("no document") << false;
        QTest::newRow("document cleared") << true;
    }

    void editorWithoutNodeIsDisabledAndEmptied()
    {
        QFETCH(bool, withDocument);
        TWindowFixture fixture(withDocument ? QStringList { Garden } : QStringList());
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        window.TimerUITimer();
        // With a notebook loaded a node is selected and the editor is enabled, without one it is
        // disabled. Both rows then end in the same state, with no node to show.
        QCOMPARE(window.Article->isEnabled(), withDocument);
        if (withDocument)
            window.Tree->ClearTree();
        // The editor is enabled and filled by hand, so that the checks after the tick can pass
        // only if the tick itself disables and empties it.
        window.Article->setEnabled(true);
        window.Article->setPlainText(QStringLiteral("left behind"));
        window.TimerUITimer();
        QVERIFY(!window.Article->isEnabled());
        QCOMPARE(window.Article->toPlainText(), QString());
    }

    void minimizedWindowTickChangesNothing()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        window.TimerUITimer();
        const QString before = ViewState(window);
        window.showMinimized();
        QVERIFY(window.isMinimized());
        // Three view changes are left pending, and automatic paste is given all it needs: the
        // mode, an editor that had the focus, and a text on the clipboard. A tick that ignored the
        // minimized state would show up in one of the two comparisons.
        window.MenuToolbarFile->trigger();
        window.MenuViewTree->trigger();
        window.MenuViewStatusbar->trigger();
        window.PopupMenuAutomaticPaste->setChecked(true);
        window.ArticleHadFocus = true;
        QGuiApplication::clipboard()->setText(QStringLiteral("waiting"));

        window.TimerUITimer();
        QCOMPARE(ViewState(window), before);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("waiting"));

        // The pending changes are put off and not lost: the first tick after restoring the window
        // applies them.
        window.showNormal();
        window.TimerUITimer();
        QVERIFY(!ShownToolbars(window).contains("ToolbarFile"));
        QVERIFY(window.PanelArticle->isHidden());
        QVERIFY(window.StatusBar->isHidden());
    }

    // The tick enables the editing buttons of the pane that has the focus; in read-only mode the
    // buttons of document commands stay disabled wherever the focus goes.
    void readOnlyEditingButtonsStayDisabledAsTheFocusMoves()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        window.TimerUITimer();
        QVERIFY(Activate(window));
        window.SetReadOnlyMode(true);
        // The Copy button is in neither list, since copying changes nothing in the document. It is
        // checked separately: off while the tree has the focus, on in the editor even in read-only
        // mode.
        const char* const treeButtons[] = { "ButtonInsertBefore", "ButtonInsertAfter",
            "ButtonAddChild", "ButtonDeleteNode", "ButtonSortSubtree" };
        const char* const articleButtons[] = { "ButtonCut", "ButtonPaste", "ButtonDelete" };

        QVERIFY(Focus(window.VisualTree));
        window.TimerUITimer();
        QVERIFY(!window.ButtonCopy->isEnabled());
        for (const char* name : treeButtons)
            QVERIFY2(!window.Item(name).isEnabled(), name);
        QVERIFY(Focus(window.Article));
        window.TimerUITimer();
        QVERIFY(window.ButtonCopy->isEnabled());
        for (const char* name : articleButtons)
            QVERIFY2(!window.Item(name).isEnabled(), name);
    }

    void automaticPaste_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("editorFocused");
        QTest::addColumn<bool>("nodeSelected");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expectedArticle");
        // The article text that the rows start from, which must still stand where nothing is
        // pasted.
        const QString untouched = "Plan for spring";
        QTest::newRow("editor focused last: replaces the selection, adds a line break")
            << true << true << true << "Roses"
            << "Plan for Roses\n";
        QTest::newRow("CR LF and CR line ends stay one line break each")
            << true << true << true << "one\r\ntwo\rthree"
            << "Plan for one\ntwo\nthree\n";
        QTest::newRow("tree focused last: nothing is pasted")
            << true << false << true << "Roses" << untouched;
        // The expected text is empty here for another reason: without a node the tick empties the
        // editor. The clipboard must keep its text.
        QTest::newRow("no node in the editor: the text waits on the clipboard")
            << true << true << false << "Roses" << QString();
        QTest::newRow("mode off") << false << true << true << "Roses" << untouched;
    }

    void automaticPaste()
    {
        QFETCH(bool, on);
        QFETCH(bool, editorFocused);
        QFETCH(bool, nodeSelected);
        QFETCH(QString, clipboard);
        QFETCH(QString, expectedArticle);
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        QVERIFY(Activate(window));
        QVERIFY(Focus(editorFocused ? static_cast<QWidget*>(window.Article) : window.VisualTree));
        window.Article->setPlainText(QStringLiteral("Plan for spring"));
        QTextCursor selection = window.Article->textCursor();
        // "Plan for " takes up positions 0 to 8, so 9 to 15 selects "spring". Pasting "Roses" over
        // it with a line break added gives "Plan for Roses" and a new line.
        selection.setPosition(9);
        selection.setPosition(15, QTextCursor::KeepAnchor);
        window.Article->setTextCursor(selection);
        // This tick notes which pane has the focus. The clipboard is still empty from init(), so
        // there is nothing to paste yet.
        window.TimerUITimer();
        QCOMPARE(window.ArticleHadFocus, editorFocused);
        if (!nodeSelected)
            window.ViewState().Select(nullptr);
        window.PopupMenuAutomaticPaste->setChecked(on);
        // Filling the editor and changing the selection may have touched these flags; cleared
        // here, they show what the paste alone does.
        window.ArticleModified = false;
        window.TreeModified = false;
        QGuiApplication::clipboard()->setText(clipboard);

        window.TimerUITimer();
        // A paste needs all three conditions. It then empties the clipboard, marks article and
        // tree as modified and beeps; without one of the three, none of this happens. The emptied
        // clipboard is also why the next tick has nothing to paste again.
        const bool pasted = on && editorFocused && nodeSelected;
        QCOMPARE(window.Article->toPlainText(), expectedArticle);
        QCOMPARE(QGuiApplication::clipboard()->text(), pasted ? QString() : clipboard);
        QCOMPARE(window.ArticleModified, pasted);
        QCOMPARE(window.TreeModified, pasted);
        QCOMPARE(fixture.Dialogs.Seen, pasted ? QStringList { "beep" } : QStringList());
        // One clipboard text is pasted once.
        window.TimerUITimer();
        QCOMPARE(window.Article->toPlainText(), expectedArticle);
    }

    void editMenuMirrorsTheFocusedPane()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        QVERIFY(Activate(window));

        // At the end of the start-up load the Edit menu is the tree's menu.
        QCOMPARE(Lines(window.MenuEdit->actions()),
            MirroredCaptions(window.PopupTree,
                { "&Search", "&Move", "&Print", "&File", "Subtree Statistics" }, { "&Search" },
                { "&Print", "Subtree Statistics" }));
        // A copy is named after its source with "edit_" in front, on deeper levels of the menu
        // too, which is how tests tell copy and source apart.
        QVERIFY(window.Action("edit_Collapse1"));
        QVERIFY(window.Action("edit_Collapseonelevel2")); // the third level
        QCOMPARE(window.Action("edit_PopupInsertNode")->menu()->actions().size(),
            window.Action("PopupInsertNode")->menu()->actions().size());
        QVERIFY(!window.Action("edit_PopupMenuTreeMoveUp"));
        QAction* treeCopy = window.Action("edit_MenuExpandTotalSubtree");
        // In the tree Ctrl+C belongs to this command, in the editor to Copy. Qt runs neither of
        // two enabled actions that share a shortcut in the same window, so the tree's copy has to
        // be gone once the article's menu is built.
        QCOMPARE(treeCopy->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
        QVERIFY(Focus(window.VisualTree));
        // The spy watches the copy and not its source, as the copy is the action that receives the
        // key.
        QSignalSpy expandAll(treeCopy, &QAction::triggered);
        QTest::keyClick(window.VisualTree, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(expandAll.count(), 1);

        // While the editor has the focus, the article's menu: Ctrl+C is its Copy, not the
        // editor's own key.
        QVERIFY(Focus(window.Article));
        // The menu is rebuilt directly here, without opening it.
        window.BuildEditMenu(window.MenuEdit, window.PopupArticle);
        QCOMPARE(Lines(window.MenuEdit->actions()),
            MirroredCaptions(window.PopupArticle, { "Automatic paste", "&Search article" },
                { "Automatic paste" }, {}));
        QVERIFY(!window.Action("edit_MenuExpandTotalSubtree"));
        QAction* articleCopy = window.Action("edit_PopupArticleCopy");
        QCOMPARE(articleCopy->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
        QSignalSpy copy(articleCopy, &QAction::triggered);
        QTest::keyClick(window.Article, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copy.count(), 1);

        // The copies are snapshots that run their source's handler.
        window.Action("PopupArticleCopy")->setEnabled(false);
        // Disabling the source after the copy was made does not reach the copy; the rebuild at the
        // end takes the new state over.
        QVERIFY(articleCopy->isEnabled());
        // The source gets another command after its copy was made. The status bar item is checked
        // by default, so finding it unchecked shows that the copy runs the command its source has
        // now, and not the one it had when copied.
        window.SetCommand(window.Item("PopupArticleCopy"), &TFormMain::MenuViewStatusbarClick);
        articleCopy->trigger();
        QVERIFY(!window.MenuViewStatusbar->isChecked());
        window.BuildEditMenu(window.MenuEdit, window.PopupArticle);
        QVERIFY(!window.Action("edit_PopupArticleCopy")->isEnabled());
    }

    // Opening the menu bar from the keyboard moves Qt's focus to the bar; the window's focus is
    // still the editor's, and so is the Edit menu.
    void altEInTheEditorShowsTheArticleCommands()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        QVERIFY(Activate(window));
        QVERIFY(Focus(window.Article));
        // The expected lines are taken before the menu opens, while the editor still has Qt's
        // focus.
        const QStringList articleMenu = MirroredCaptions(window.PopupArticle,
            { "Automatic paste", "&Search article" }, { "Automatic paste" }, {});

        QTest::keyClick(window.Article, Qt::Key_E, Qt::AltModifier);
        // The popup appears after the key event has been handled, so its visibility is polled.
        QTRY_VERIFY(window.MenuEdit->isVisible());
        QCOMPARE(Lines(window.MenuEdit->actions()), articleMenu);
        QVERIFY(window.Action("edit_PopupArticleFormat"));
        // The first Escape closes the open menu, the second leaves the menu bar, and the focus
        // goes back to the editor. The Edit menu must still be the article's after that.
        QTest::keyClick(window.MenuEdit, Qt::Key_Escape);
        QTest::keyClick(window.menuBar(), Qt::Key_Escape);
        QTRY_VERIFY(window.Article->hasFocus());
        QCOMPARE(Lines(window.MenuEdit->actions()), articleMenu);
    }

    // A notebook of one node leaves the caret in the editor: the Edit menu and its shortcuts are
    // the article's from the start.
    void oneNodeNotebookStartsWithTheArticleMenu()
    {
        // One node, titled "single", with one line of text; the selection at the end of the test
        // is compared with that text.
        const QString path = WriteFile(Files.filePath(QStringLiteral("single.qxt")),
            "<qx-Vornell version 0.9>\r\n<node>\r\nsingle\r\n0\r\nOnly text\r\n\r\n"
            "<end node> 5P9i0s8y19Z\r\n");
        TWindowFixture fixture({ path });
        TFormMainUnderTest& window = *fixture.Window;
        // The load comes once the window is active, as it does on a desktop.
        window.TimerStartup->stop();
        // The spy is set up before the timer is started again, so that the signal cannot be
        // missed. Stopping the start-up timer before show() holds the load back until the window
        // is active.
        QSignalSpy started(&window, &TFormMain::StartupFinished);
        window.show();
        QVERIFY(Activate(window));
        // With the tick stopped, it cannot be what brings the Edit menu into line; the load and
        // the focus change have to do it.
        window.TimerUI->stop();
        window.TimerStartup->start();
        QVERIFY(started.wait(5000));
        QTRY_VERIFY(window.Article->hasFocus());
        QCOMPARE(Lines(window.MenuEdit->actions()),
            MirroredCaptions(window.PopupArticle, { "Automatic paste", "&Search article" },
                { "Automatic paste" }, {}));
        // Ctrl+A is the article's Select all, not the tree's Expand.
        QTest::keyClick(window.Article, Qt::Key_A, Qt::ControlModifier);
        // The line break after the last line is part of the article, so Select all includes it.
        QCOMPARE(window.Article->SelectedText(), QStringLiteral("Only text\n"));
    }

    // UpdateMenuStates runs whenever one of the listed menus opens, and not for "&File".
    void menuStatesWhenMenusOpen_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("updates");
        for (const char* name : { "&Edit", "&Search", "&View", "&Help" })
            QTest::newRow(name) << name << true;
        // These are popups found by their object name; the rows above name entries of the menu bar
        // by caption.
        for (const char* name : { "PopupTree", "PopupArticle", "DropDownSearch", "PopupToolbars" })
            QTest::newRow(name) << name << true;
        QTest::newRow("&File") << "&File" << false;
    }

    void menuStatesWhenMenusOpen()
    {
        QFETCH(QString, menu);
        QFETCH(bool, updates);
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        // With the article pane hidden, "MenuSearchArticle" ought to be disabled, but it stays
        // enabled until the states are updated. The outdated item serves as the sign of whether
        // opening the menu ran the update.
        window.MenuViewTree->trigger();
        window.TimerUITimer();
        QAction* currentArticle = window.Action("MenuSearchArticle");
        QVERIFY(currentArticle->isEnabled());
        QMenu* opened = window.Menu(menu.toStdString());
        if (!opened)
            opened = window.MainMenuItem({ menu })->menu();
        // The signal is sent by hand, so no popup has to open and be closed again.
        emit opened->aboutToShow();
        QCOMPARE(currentArticle->isEnabled(), !updates);
    }

    void menuStatesFollowThePanes_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("disabled");
        // The names are listed in the order of the watched items further down, because the
        // disabled ones are collected in that order and the lists are compared as they stand.
        const QStringList articleItems = { "MenuSearchArticle", "PopupSearchArticle",
            "MenuSearchSubtreeArticles", "PopupSearchSubtreeArticles", "&File|&Export|&Article",
            "&File|&Import|Into &Article|Te&xt file" };
        const QStringList treeItems
            = { "MenuSearchAllNodeTitles", "PopupSearchAllNodes", "MenuSearchSubtreeNodeTitles",
                  "PopupSearchSubtreeNodes", "&File|&Export|Sub&tree", "&File|&Import|Into &Tree" };
        QTest::newRow("tree and article") << "MenuViewTreeAndArticle" << QStringList();
        QTest::newRow("tree only") << "MenuViewTree" << articleItems;
        QTest::newRow("article only") << "MenuViewArticle" << treeItems;
    }

    void menuStatesFollowThePanes()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, disabled);
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        window.Action(view.toStdString())->trigger();
        window.TimerUITimer();
        window.UpdateMenuStates();
        // The last four names, searches through all articles or through articles and nodes, appear
        // in no expected list, so they must stay enabled in all three views.
        const QStringList watched = { "MenuSearchArticle", "PopupSearchArticle",
            "MenuSearchSubtreeArticles", "PopupSearchSubtreeArticles", "&File|&Export|&Article",
            "&File|&Import|Into &Article|Te&xt file", "MenuSearchAllNodeTitles",
            "PopupSearchAllNodes", "MenuSearchSubtreeNodeTitles", "PopupSearchSubtreeNodes",
            "&File|&Export|Sub&tree", "&File|&Import|Into &Tree", "MenuSearchAllArticles",
            "MenuSearchAllArticlesandNodes", "MenuSearchSubtreeArticlesAndNodes",
            "PopupSearchAllArticles" };
        QStringList actual;
        for (const QString& name : watched) {
            // A name with "|" is a path of captions from the menu bar, any other name the object
            // name of an action.
            QAction* item = name.contains(QLatin1Char('|'))
                ? window.MainMenuItem(name.split(QLatin1Char('|')))
                : window.Action(name.toStdString());
            QVERIFY2(item, qPrintable(name));
            if (!item->isEnabled())
                actual << name;
        }
        QCOMPARE(actual, disabled);
    }

    void undoFormatEnabledForItsNodeOnly()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // The undo data belongs to node 1 while another node is selected, so the item must be
        // disabled. It is enabled once that node is selected, and disabled again when the kept
        // lines are gone: both conditions have to hold.
        window.UndoFormatNode = window.Nodes.Item(1);
        window.UndoFormatLines->push_back("line");
        window.UpdateMenuStates();
        QVERIFY(!window.PopupUndoFormat->isEnabled());
        window.ViewState().Select(window.Nodes.Item(1));
        window.UpdateMenuStates();
        QVERIFY(window.PopupUndoFormat->isEnabled());
        window.UndoFormatLines->clear();
        window.UpdateMenuStates();
        QVERIFY(!window.PopupUndoFormat->isEnabled());
    }

    void fontsAndColours_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("changed");
        // Next to each command stands all that it may change. The tree font also sets the tab
        // caption's font, and the program font reaches the combo box and the label of the search
        // toolbar. The status bar's font is in no list, so it must never change.
        const std::pair<const char*, QStringList> commands[] = {
            { "MenuTreeFont", { "tree font", "tab font" } },
            { "BackgroundColor1", { "tree colour" } },
            { "MenuArticleFont", { "article font" } },
            { "Backgroundcolor2", { "article colour" } },
            { "MenuVornellFont", { "window font", "combo font", "label font" } },
        };
        for (const auto& [command, changed] : commands) {
            // Each command has a row in which the dialog is cancelled; its list is empty, so
            // nothing at all may change.
            QTest::addRow("%s cancelled", command) << command << false << QStringList();
            QTest::addRow("%s confirmed", command) << command << true << changed;
        }
    }

    void fontsAndColours()
    {
        QFETCH(QString, command);
        QFETCH(bool, confirm);
        QFETCH(QStringList, changed);
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        const QLabel* label = window.ToolbarSearch->findChild<QLabel*>();
        // All nine properties are read together and compared as one map, so that a side effect on
        // another control fails the test as well.
        const auto appearance = [&] {
            return std::map<QString, QString> {
                { "tree font", FontKey(window.VisualTree->font()) },
                { "tab font", FontKey(window.TabsArticles->font()) },
                { "article font", FontKey(window.Article->font()) },
                { "window font", FontKey(window.font()) },
                { "combo font", FontKey(window.ComboTextToSearch->font()) },
                { "label font", FontKey(label->font()) },
                { "status font", FontKey(window.StatusBar->font()) },
                { "tree colour", window.VisualTree->palette().color(QPalette::Base).name() },
                { "article colour", window.Article->palette().color(QPalette::Base).name() },
            };
        };
        const auto before = appearance();
        // The family does not have to be installed, as QFont::family() gives back the name that
        // was asked for.
        const QFont chosenFont(QStringLiteral("Chosen Serif"), 17, QFont::Bold);
        const QColor chosenColor(QStringLiteral("#123456"));
        const bool isFont = command.endsWith(QLatin1String("Font"));
        // An empty optional stands for a cancelled dialog. The answer is queued before the command
        // is triggered, because the dialog is answered while the command runs.
        if (isFont)
            fixture.Dialogs.Fonts << (confirm ? std::optional<QFont>(chosenFont) : std::nullopt);
        else
            fixture.Dialogs.Colors << (confirm ? std::optional<QColor>(chosenColor) : std::nullopt);

        window.Action(command.toStdString())->trigger();
        QCOMPARE(fixture.Dialogs.Seen, QStringList { isFont ? "font" : "color" });
        // The dialog starts with the value the command changes.
        const QString startsWith = command == "MenuTreeFont" ? "tree font"
            : command == "BackgroundColor1"                  ? "tree colour"
            : command == "MenuArticleFont"                   ? "article font"
            : command == "Backgroundcolor2"                  ? "article colour"
                                                             : "window font";
        // value(0) gives a default font or colour if the dialog offered none, so the test then
        // fails on the comparison and does not stop with an assertion.
        QCOMPARE(isFont ? FontKey(fixture.Dialogs.OfferedFonts.value(0))
                        : fixture.Dialogs.OfferedColors.value(0).name(),
            before.at(startsWith));
        auto expected = before;
        for (const QString& what : changed)
            expected[what]
                = what.endsWith(QLatin1String("font")) ? FontKey(chosenFont) : chosenColor.name();
        QCOMPARE(appearance(), expected);
    }

    void showHintsSwitchesTitleTooltips()
    {
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(Activate(window));
        // Sends the tree the event that Qt sends when the mouse rests on the root's row, and
        // returns the tip shown, or an empty text if there is none. An earlier tip is hidden first
        // and waited for, since tooltips are global and disappear with a delay. "tooltip stays"
        // equals no expected value, so a tip that will not go fails the test.
        const auto tipOverRoot = [&] {
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
                return QStringLiteral("tooltip stays");
            const QRect root
                = window.VisualTree->visualRect(window.Model().IndexOf(window.Nodes.Item(0)));
            QHelpEvent help(QEvent::ToolTip, root.center(),
                window.VisualTree->viewport()->mapToGlobal(root.center()));
            // An item view handles tooltips through its viewport, so the event goes there with
            // coordinates relative to the viewport.
            QApplication::sendEvent(window.VisualTree->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // The test starts from whatever the default is and switches twice, so it holds for hints
        // that are on or off at first.
        const bool initially = window.MenuTreeShowHints->isChecked();
        QCOMPARE(window.VisualTree->TitleTips, initially);
        QCOMPARE(tipOverRoot(), initially ? QStringLiteral("garden") : QString());
        window.MenuTreeShowHints->trigger();
        QCOMPARE(window.MenuTreeShowHints->isChecked(), !initially);
        QCOMPARE(tipOverRoot(), initially ? QString() : QStringLiteral("garden"));
        window.MenuTreeShowHints->trigger();
        QCOMPARE(tipOverRoot(), initially ? QStringLiteral("garden") : QString());
        QToolTip::hideText();
    }

    // A title is shown as the characters it holds: an "&" in the tab caption is no access key,
    // and a title that looks like markup is no markup in the tree's hint or the tab's.
    void titlesShowAsPlainText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("ampersand") << "Salt & Pepper";
        QTest::newRow("markup") << "<h1>x</h1>";
        // The two blanks matter: HTML merges them into one, so escaping the angle brackets alone
        // would not bring this title back unchanged.
        QTest::newRow("markup with blanks") << "<b>two  blanks</b>";
    }

    void titlesShowAsPlainText()
    {
        QFETCH(QString, title);
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(Activate(window));
        vornell::TTreeNode* roses = window.Nodes.Item(1);
        // Node 1 is "Roses", a child of "garden". The title is changed before the node is
        // selected, so that the tab's caption is made from the new title.
        window.Nodes.SetText(roses, title.toStdString());
        window.ViewState().Select(roses);
        // The caption as it shows, access-key marks taken out.
        QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(window.TabsArticles);
        QCOMPARE(tabs->child(0)->text(QAccessible::Name), title);

        if (!window.MenuTreeShowHints->isChecked())
            window.MenuTreeShowHints->trigger();
        QToolTip::hideText();
        // A tip still fading out could be mistaken for the new one, so the test waits until none
        // is visible.
        QVERIFY(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QRect row = window.VisualTree->visualRect(window.Model().IndexOf(roses));
        QHelpEvent help(QEvent::ToolTip, row.center(),
            window.VisualTree->viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(window.VisualTree->viewport(), &help);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(ShownText(QToolTip::text()), title);
        QToolTip::hideText();

        const QPointF onTab = window.TabsArticles->tabRect(0).center();
        // The move event is sent to the tab bar directly, and the hint is then read from its
        // toolTip property; no tip has to appear for this.
        QMouseEvent move(QEvent::MouseMove, onTab, window.TabsArticles->mapToGlobal(onTab),
            Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.TabsArticles, &move);
        // The tab's hint is the path of titles from the root, joined with "/", so the parent's
        // title comes first.
        QCOMPARE(ShownText(window.TabsArticles->toolTip()), QStringLiteral("garden/") + title);
    }

    void statusBarShowsOnlyItsTexts()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        // The two texts appear as one line with two blanks between them, both to a screen reader
        // and in the bar's description.
        window.ShowStatus(QStringLiteral("Saving file"), QStringLiteral("garden.qxt"));
        // What a screen reader reads from the bar.
        QCOMPARE(QAccessible::queryAccessibleInterface(window.StatusPanel)->text(QAccessible::Name),
            QStringLiteral("Saving file  garden.qxt"));
        QCOMPARE(
            window.StatusBar->accessibleDescription(), QStringLiteral("Saving file  garden.qxt"));

        // A hint is no status text.
        QStatusTipEvent tip(QStringLiteral("Sorts recursively"));
        // QMainWindow normally answers such an event by showing the hint as a temporary message,
        // which hides the ordinary widgets of the status bar. That is why the panel's visibility
        // is checked along with the text.
        QApplication::sendEvent(&window, &tip);
        QCOMPARE(window.StatusText(), QStringLiteral("Saving file  garden.qxt"));
        QVERIFY(window.StatusPanel->isVisible());

        window.TreeModified = true;
        window.ShowModifiedState();
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
        // A tick must not wipe out or replace the note about unsaved changes.
        window.TimerUITimer();
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
        // In read-only mode the note gives way to blanks, although the tree was marked as modified
        // just before.
        window.SetReadOnlyMode(true);
        window.ShowModifiedState();
        QCOMPARE(window.StatusText(), QStringLiteral("    "));
    }

    void dockOpensTheToolbarsMenu()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        window.TimerUI->stop();
        window.TimerUITimer();
        // The point is the middle of the View toolbar in the window's own coordinates, as the
        // event goes to the window and not to the toolbar.
        const QPoint onDock
            = window.ToolbarView->mapTo(&window, window.ToolbarView->rect().center());
        QContextMenuEvent click(QContextMenuEvent::Mouse, onDock, window.mapToGlobal(onDock));
        QApplication::sendEvent(&window, &click);
        QTRY_VERIFY(window.PopupToolbars->isVisible());
        // An open popup holds mouse and keyboard, so it is closed before the test ends.
        window.PopupToolbars->close();
    }

private:
    // Path of the notebook written in initTestCase(); a test that needs a loaded document hands it
    // to its fixture.
    QString Garden;
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
