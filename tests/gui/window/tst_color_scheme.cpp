// SPDX-License-Identifier: GPL-3.0-or-later
// The window in the desktop's light and dark colour schemes: the panes' default colours follow the
// scheme, colours the user chose stay as chosen, and the settings store the default as such.
#include "shell/color_scheme.h"
#include "support/gui_test_support.h"

#include <QAction>
#include <QImage>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <QToolBar>

namespace {

QColor PaneColor(const QWidget* pane, QPalette::ColorRole role)
{
    return pane->palette().color(QPalette::Active, role);
}

// The lightness of the icon's drawn strokes: its most opaque pixels.
int StrokeLightness(const QIcon& icon)
{
    const QImage image = icon.pixmap(QSize(16, 16), 1.0).toImage();
    int best = -1;
    int lightness = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > best) {
                best = pixel.alpha();
                lightness = pixel.lightness();
            }
        }
    return lightness;
}

const char* SchemeName(TColorSchemePreference scheme)
{
    return scheme == TColorSchemePreference::Dark ? "dark" : "light";
}

} // namespace

class TestColorScheme : public TIsolatedSettingsTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TIsolatedSettingsTest::initTestCase();
        Scheme = std::make_unique<TColorScheme>();
    }
    void init() { ResetSettings(); }
    void cleanup() { Scheme->SetPreference(TColorSchemePreference::None); }

    void panesAndIconsFollowTheScheme_data()
    {
        QTest::addColumn<TColorSchemePreference>("from");
        QTest::addColumn<TColorSchemePreference>("to");
        QTest::newRow("light to dark")
            << TColorSchemePreference::Light << TColorSchemePreference::Dark;
        QTest::newRow("dark to light")
            << TColorSchemePreference::Dark << TColorSchemePreference::Light;
    }
    void panesAndIconsFollowTheScheme()
    {
        QFETCH(TColorSchemePreference, from);
        QFETCH(TColorSchemePreference, to);
        Scheme->SetPreference(from);
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        const QColor chosen(255, 250, 205);
        fixture.Dialogs.Colors = { chosen };
        window.BackgroundColor1Click();

        Scheme->SetPreference(to);
        const QPalette palette = QGuiApplication::palette();
        QCOMPARE(IsDarkPalette(palette), to == TColorSchemePreference::Dark);
        // The widgets take the new palette from the event loop.
        QTRY_COMPARE(PaneColor(window.Article, QPalette::Base), palette.color(QPalette::Base));
        QCOMPARE(PaneColor(window.Article, QPalette::Text), palette.color(QPalette::Text));
        QCOMPARE(PaneColor(window.VisualTree, QPalette::Base), chosen);
        // The scheme's light text would vanish on the chosen pale yellow.
        QVERIFY2(ContrastRatio(PaneColor(window.VisualTree, QPalette::Text), chosen) >= 4.5,
            SchemeName(to));
        // The bundled symbolic toolbar icons are drawn in the scheme's text colour where it is
        // dark; an icon theme's are the theme's.
        if (QIcon::hasThemeIcon(QStringLiteral("edit-cut")))
            return;
        const int stroke = StrokeLightness(window.ButtonCut->icon());
        if (to == TColorSchemePreference::Dark)
            QVERIFY2(stroke > 160, qPrintable(QString::number(stroke)));
        else
            QVERIFY2(stroke < 100, qPrintable(QString::number(stroke)));
    }

    // A settings file written under one scheme brings none of its colours into the other; what
    // the user chose comes back exactly.
    void settingsKeepTheDefaultAndTheChosenColours()
    {
        const QColor chosen(10, 20, 30);
        {
            Scheme->SetPreference(TColorSchemePreference::Dark);
            TWindowFixture fixture;
            QVERIFY(fixture.Start());
            fixture.Dialogs.Colors = { chosen };
            fixture.Window->Backgroundcolor2Click();
            QVERIFY(fixture.Close());
        }
        QCOMPARE(
            StoredValue(SettingsKey::Tree, "color").toInt(), SystemColorSetting(kWindowColorIndex));
        QCOMPARE(StoredValue(SettingsKey::Tree, "font_color").toInt(),
            SystemColorSetting(kWindowTextColorIndex));
        QCOMPARE(StoredValue(SettingsKey::Article, "font_color").toInt(),
            SystemColorSetting(kWindowTextColorIndex));
        QCOMPARE(StoredValue(SettingsKey::Article, "color").toInt(), 10 + 20 * 256 + 30 * 65536);

        Scheme->SetPreference(TColorSchemePreference::Light);
        TWindowFixture fixture;
        QVERIFY(fixture.Start());
        TFormMainUnderTest& window = *fixture.Window;
        const QPalette light = QGuiApplication::palette();
        QCOMPARE(PaneColor(window.VisualTree, QPalette::Base), light.color(QPalette::Base));
        QCOMPARE(PaneColor(window.VisualTree, QPalette::Text), light.color(QPalette::Text));
        QCOMPARE(PaneColor(window.Article, QPalette::Base), chosen);
        QCOMPARE(PaneColor(window.Article, QPalette::Text), QColor(Qt::white));
    }

private:
    std::unique_ptr<TColorScheme> Scheme;
};

QTEST_MAIN(TestColorScheme)
#include "tst_color_scheme.moc"
