// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a real display server (Xvfb or Weston) with a private session bus that holds
// the desktop's side: the portal's colour scheme and, when VORNELL_TRAY_WATCHER is 1, a
// StatusNotifierWatcher. run_desktop_session.sh runs it at several scales under both servers. With
// VORNELL_SCREENSHOTS set to a folder, the window's pictures are kept there.
#include "app/treeview/qt_view_state.h"
#include "app/treeview/tree_model.h"
#include "shell/color_scheme.h"
#include "shell/vornell_tray.h"
#include "shell/window_system.h"
#include "support/gui_test_support.h"

#include <QAction>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <optional>

using vornell::TTreeNode;

namespace {

// The window as the display server shows it: the server's pixels under X11; under Wayland no
// client may read the screen, and the window draws itself.
QImage Picture(QWidget& window)
{
    QPixmap picture;
    if (!WaylandSession())
        picture = window.screen()->grabWindow(window.winId());
    if (picture.isNull())
        picture = window.grab();
    return picture.toImage().convertToFormat(QImage::Format_RGB32);
}

struct TContrast
{
    QColor Background;
    QColor Text;
    double Ratio = 1;
};

// The most common colour of the area is its background; its text is the pixel that stands out
// most from it.
TContrast ReadContrast(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    TContrast contrast;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            contrast.Background = QColor(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = ContrastRatio(QColor(it.key()), contrast.Background);
        if (ratio > contrast.Ratio) {
            contrast.Ratio = ratio;
            contrast.Text = QColor(it.key());
        }
    }
    return contrast;
}

// A widget's area in the picture of window, which may be in device pixels.
QRect AreaIn(const QImage& image, const QWidget& window, const QWidget& widget, QRect part = {})
{
    if (part.isNull())
        part = widget.rect();
    const double scale = double(image.width()) / window.width();
    const QRect logical(widget.mapTo(&window, part.topLeft()), part.size());
    return QRect(
        (QPointF(logical.topLeft()) * scale).toPoint(), (QSizeF(logical.size()) * scale).toSize());
}

QString Platform()
{
    return WaylandSession() ? QStringLiteral("wayland") : QStringLiteral("x11");
}

QString ScaleName(const QWidget& window)
{
    return QStringLiteral("scale") + QString::number(window.devicePixelRatioF());
}

void KeepPicture(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("VORNELL_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// The window's outer geometry has that size (and place), give or take the pixel that a
// fractional scale cannot place: its frame is whole pixels of the screen's.
bool NearOuter(const QWidget& window, const QSize& size, std::optional<QPoint> place = {})
{
    const double ratio = window.devicePixelRatioF();
    const int slack = ratio == std::round(ratio) ? 0 : 1;
    const QRect outer = window.frameGeometry();
    const auto near
        = [slack](int actual, int wanted) { return std::abs(actual - wanted) <= slack; };
    return near(outer.width(), size.width()) && near(outer.height(), size.height())
        && (!place || (near(outer.left(), place->x()) && near(outer.top(), place->y())));
}

QByteArray Seen(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    return QStringLiteral("outer %1x%2 at %3,%4, scale %5")
        .arg(outer.width())
        .arg(outer.height())
        .arg(outer.left())
        .arg(outer.top())
        .arg(window.devicePixelRatioF())
        .toUtf8();
}

TTreeNode* NodeTitled(TFormMainUnderTest& window, const char* title)
{
    for (TTreeNode* node = window.Nodes.GetFirstNode(); node; node = node->GetNext())
        if (node->Text() == title)
            return node;
    return nullptr;
}

// The desktop's side of the session bus, a process of its own (fake_desktop_main.cpp), and the
// lines it reported.
class TFakeDesktop
{
public:
    ~TFakeDesktop()
    {
        Process.closeWriteChannel();
        if (!Process.waitForFinished(2000))
            Process.kill();
        Process.waitForFinished(1000);
    }
    bool Start(bool withWatcher, unsigned colorScheme)
    {
        QStringList arguments { QStringLiteral("--color-scheme=%1").arg(colorScheme) };
        if (withWatcher)
            arguments << QStringLiteral("--watcher");
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&Process, &QProcess::readyReadStandardOutput, [this] {
            while (Process.canReadLine())
                Lines << QString::fromUtf8(Process.readLine()).trimmed();
        });
        Process.start(QStringLiteral(VORNELL_FAKE_DESKTOP), arguments);
        return QTest::qWaitFor([this] { return Lines.contains(QStringLiteral("ready")); }, 5000);
    }
    void Send(const QString& command) { Process.write((command + QLatin1Char('\n')).toUtf8()); }
    // The last report of that kind ("item", "tooltip", "menu"), without its kind.
    QString Last(const QString& kind) const
    {
        for (auto line = Lines.crbegin(); line != Lines.crend(); ++line)
            if (line->startsWith(kind + QLatin1Char(' ')))
                return line->mid(kind.size() + 1);
        return {};
    }

private:
    QProcess Process;
    QStringList Lines;
};

} // namespace

class TestDesktopSession : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TIsolatedSettingsTest::initTestCase();
        WithWatcher = qEnvironmentVariable("VORNELL_TRAY_WATCHER") == QLatin1String("1");
        // The desktop prefers dark when the program starts.
        if (!Desktop.Start(WithWatcher, 1))
            QSKIP("No private session bus: run this test through run_desktop_session.sh");
        Garden = Files.filePath(QStringLiteral("garden.qxt"));
        Scheme = std::make_unique<TColorScheme>();
        Scheme->FollowDesktop();
        QCOMPARE(Scheme->Preference(), TColorSchemePreference::Dark);
        QVERIFY(IsDarkPalette(QGuiApplication::palette()));
    }
    void init()
    {
        ResetSettings();
        QFile::remove(Garden);
        WriteFile(Garden, Fixture(QStringLiteral("garden.qxt")));
    }

    // Tree and editor text stand out from their background as the server shows them, in the
    // scheme the desktop asks for; the toolbars keep to one row with nothing cut off.
    void readableInLightAndDark_data()
    {
        QTest::addColumn<unsigned>("portalValue");
        QTest::newRow("light") << 2u;
        QTest::newRow("dark") << 1u;
    }
    void readableInLightAndDark()
    {
        QFETCH(unsigned, portalValue);
        const bool dark = portalValue == 1;
        Desktop.Send(QStringLiteral("color-scheme %1").arg(portalValue));
        QTRY_COMPARE(IsDarkPalette(QGuiApplication::palette()), dark);
        TWindowFixture fixture({ Garden });
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A first run: the design size, in the screen's units whatever its scale.
        QTRY_VERIFY2(NearOuter(window, TFormMainUnderTest::DesignSize), Seen(window));
        window.ViewState().Expand(window.Nodes.GetFirstNode(), false);
        // What the tick shows, shown.
        QTRY_VERIFY(!window.ToolbarFile->isHidden());
        QTRY_COMPARE(window.Article->toPlainText(), QStringLiteral("Plan for spring\n"));
        const QImage picture = Picture(window);
        KeepPicture(picture,
            Platform() + QLatin1Char('-') + (dark ? "dark" : "light") + QLatin1Char('-')
                + ScaleName(window));

        // The rows of titles that are not selected, and the editor's first lines.
        const QRect roses
            = window.VisualTree->visualRect(window.Model().IndexOf(NodeTitled(window, "Roses")));
        const QRect tulips
            = window.VisualTree->visualRect(window.Model().IndexOf(NodeTitled(window, "Tulips")));
        const TContrast tree = ReadContrast(
            picture, AreaIn(picture, window, *window.VisualTree->viewport(), roses.united(tulips)));
        QWidget& editor = *window.Article->viewport();
        const TContrast article = ReadContrast(picture,
            AreaIn(picture, window, editor,
                QRect(0, 0, editor.width(), window.Article->fontMetrics().height() * 2)));
        for (const auto& [pane, contrast] :
            { std::pair { "tree", tree }, std::pair { "article", article } }) {
            const QString seen
                = QStringLiteral("%1: %2 on %3, %4:1")
                      .arg(QLatin1String(pane), contrast.Text.name(), contrast.Background.name())
                      .arg(contrast.Ratio, 0, 'f', 1);
            QVERIFY2(contrast.Ratio >= 7, qPrintable(seen));
            QVERIFY2((contrast.Background.lightness() < 128) == dark, qPrintable(seen));
        }

        // File, Article Edit, Tree Edit and View side by side, none with buttons out of sight.
        const QList<QToolBar*> row = { window.ToolbarFile, window.ToolbarArticleEdit,
            window.ToolbarTreeEdit, window.ToolbarView };
        for (QToolBar* bar : row) {
            QVERIFY2(bar->isVisible(), qPrintable(bar->objectName()));
            QCOMPARE(bar->y(), window.ToolbarFile->y());
            const auto* more
                = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            QVERIFY2(!more || !more->isVisible(), qPrintable(bar->objectName()));
        }
        QVERIFY(window.ToolbarView->geometry().right() < window.width());
        // The bundled icons come from images drawn for the screen's pixels, not enlarged ones
        // (an icon theme's are the theme's).
        const double ratio = window.devicePixelRatioF();
        const QSize device = (QSizeF(window.ToolbarFile->iconSize()) * ratio).toSize();
        const QIcon icon = window.ButtonCut->icon();
        QVERIFY2(icon.availableSizes().contains(device) || ratio != std::round(ratio)
                || QIcon::hasThemeIcon(QStringLiteral("edit-cut")),
            qPrintable(QStringLiteral("no %1 px image").arg(device.width())));
        QCOMPARE(icon.pixmap(window.ToolbarFile->iconSize(), ratio).size(), device);
    }

    // With a StatusNotifierWatcher the icon is a StatusNotifierItem with the tip "Vornell", the
    // tray menu and a click that brings the window back; without one, nothing hides the window.
    void trayIcon()
    {
        StoreValue(SettingsKey::MenuItems, "minimizetotray_checked", 1);
        HideTaskbarButton();
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        if (!WithWatcher) {
            QVERIFY(!window.Tray->Shown());
            window.showMinimized();
            QTRY_VERIFY(window.isMinimized() || !window.windowHandle()->isExposed());
            QVERIFY(!window.isHidden());
            return;
        }
        QTRY_VERIFY(window.Tray->Shown());
        QTRY_VERIFY(!Desktop.Last("item").isEmpty());
        QTRY_COMPARE(Desktop.Last("tooltip"), QStringLiteral("Vornell"));
        QTRY_COMPARE(Desktop.Last("menu"),
            QStringLiteral("_Restore|_Minimize|_Maximize|-|_Save file|_Backup to file|-|_Close"));
        window.Minimize1Click();
        QVERIFY(window.isHidden());
        Desktop.Send(QStringLiteral("activate"));
        QTRY_VERIFY(window.isVisible());
    }

    // Sizes are kept in the screen's own units, so that a window closed at a scale comes back
    // as large at it. Under Wayland the compositor places the window: the stored position is
    // neither applied nor lost, and "&Keep on top" says why it is unavailable.
    void placement()
    {
        StoreValue(SettingsKey::MainForm, "form_WindowState", "Normal");
        StoreValue(SettingsKey::MainForm, "form_style", "StayOnTop");
        StoreValue(SettingsKey::MainForm, "form_left", 123);
        StoreValue(SettingsKey::MainForm, "form_top", 77);
        StoreValue(SettingsKey::MainForm, "form_width", 640);
        StoreValue(SettingsKey::MainForm, "form_height", 420);
        {
            TWindowFixture fixture;
            QVERIFY(fixture.Start());
            TFormMainUnderTest& window = *fixture.Window;
            QTRY_VERIFY2(NearOuter(window, QSize(640, 420)), Seen(window));
            QAction& keepOnTop = window.Item("MenuKeepOnTop");
            if (WaylandSession()) {
                QVERIFY(!keepOnTop.isEnabled());
                QVERIFY(!keepOnTop.isChecked());
                QCOMPARE(keepOnTop.toolTip(),
                    QStringLiteral("Not available under Wayland: the compositor does not let a "
                                   "program keep its window on top"));
            } else {
                QVERIFY(keepOnTop.isEnabled());
                QVERIFY(keepOnTop.isChecked());
                QTRY_VERIFY2(NearOuter(window, QSize(640, 420), QPoint(123, 77)), Seen(window));
            }
            window.resize(window.size() + QSize(20, 10));
            QTRY_VERIFY2(NearOuter(window, QSize(660, 430)), Seen(window));
            QVERIFY(fixture.Close());
        }
        const QSize stored(StoredValue(SettingsKey::MainForm, "form_width").toInt(),
            StoredValue(SettingsKey::MainForm, "form_height").toInt());
        QCOMPARE(StoredValue(SettingsKey::MainForm, "form_style").toString(), "StayOnTop");
        if (WaylandSession()) {
            QCOMPARE(StoredValue(SettingsKey::MainForm, "form_left").toInt(), 123);
            QCOMPARE(StoredValue(SettingsKey::MainForm, "form_top").toInt(), 77);
        }
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        QTRY_VERIFY2(
            NearOuter(*fixture.Window, stored) && NearOuter(*fixture.Window, QSize(660, 430)),
            Seen(*fixture.Window));
    }

    // A working session: open, edit, a dialog, a drag-and-drop, save.
    void openEditDragAndSave()
    {
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        fixture.Dialogs.FileNames << Garden;
        window.MenuOpenClick();
        QCOMPARE(window.CurrentFileName, Garden);
        QTRY_COMPARE(window.Article->toPlainText(), QStringLiteral("Plan for spring\n"));
        // Typed text as an input method hands it over, Wayland's way: without a seat, key
        // events would reach the compositor's text input, which Qt then misses.
        window.Article->moveCursor(QTextCursor::Start);
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("Today: "));
        QCoreApplication::sendEvent(window.Article, &typed);
        QVERIFY(window.ArticleModified);
        QCOMPARE(window.StatusText(), QStringLiteral("Changes are not saved   "));
        fixture.Dialogs.Colors = { QColor(250, 240, 200) };
        window.BackgroundColor1Click();
        QCOMPARE(fixture.Dialogs.Seen, QStringList({ "open: Open qx-Vornell file", "color" }));

        // Tulips dropped on Roses becomes its last child.
        TTreeNode* tulips = NodeTitled(window, "Tulips");
        TTreeNode* roses = NodeTitled(window, "Roses");
        window.ViewState().Select(tulips);
        TVisualTree& tree = *window.VisualTree;
        const QPoint from = tree.visualRect(window.Model().IndexOf(tulips)).center();
        QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, from);
        const QPoint at = tree.visualRect(window.Model().IndexOf(roses)).center();
        QMimeData data;
        data.setData(QLatin1String(TVisualTree::kNodeMimeType), QByteArray());
        QDragMoveEvent over(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QVERIFY(window.VisualTreeDragOver(over));
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        window.VisualTreeDragDrop(drop);
        QCOMPARE(TreeOutline(window.Nodes), QStringLiteral("0 garden|1 Roses|2 Pruning|2 Tulips"));

        window.MenuSaveClick();
        QCOMPARE(window.StatusText(), QStringLiteral("    "));
        const QByteArray saved = ReadFile(Garden);
        QVERIFY(saved.contains("Today: Plan for spring\r\n"));
        QVERIFY(saved.contains("Tulips\r\n2\r\n"));
    }

private:
    bool WithWatcher = false;
    QString Garden;
    TFakeDesktop Desktop;
    std::unique_ptr<TColorScheme> Scheme;
};

QTEST_MAIN(TestDesktopSession)
#include "tst_desktop_session.moc"
