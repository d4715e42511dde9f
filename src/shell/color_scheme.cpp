// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/color_scheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
// This group and key serve twice, in the Read request and in the filter on incoming changes, so
// both paths watch the same setting.
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
// A portal that does not answer in this time is taken as none; its change signal still counts.
constexpr int kPortalTimeoutMs = 1000;

// Read answers the value wrapped in a variant, older portals in two.
QVariant Unwrapped(QVariant value)
{
    // A loop takes off one wrapper or two alike, and a value with no wrapper comes back as it is.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Relative luminance: each channel is turned from its sRGB value into linear light before
// weighting. The weights add up to 1, so black gives 0 and white gives 1.
double Luminance(const QColor& color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
        + 0.0722 * channel(color.blueF());
}

// The portal's value of "color-scheme": 1 prefers dark, 2 light, anything else nothing.
TColorSchemePreference PreferenceFromPortal(unsigned value)
{
    switch (value) {
    case 1:
        return TColorSchemePreference::Dark;
    case 2:
        return TColorSchemePreference::Light;
    default:
        return TColorSchemePreference::None;
    }
}

// The window colour has a lightness of about 51, below the 128 that IsDarkPalette() tests for, so
// the program's own dark palette is itself recognised as dark and SymbolicIcon() recolours its
// icons under it.
QPalette DarkPalette()
{
    const QColor window(0x31, 0x33, 0x36);
    const QColor base(0x23, 0x25, 0x28);
    const QColor text(0xee, 0xee, 0xee);
    const QColor disabledText(0x80, 0x80, 0x80);
    const QColor highlight(0x3d, 0x7a, 0xc6);
    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window; buttons therefore share the window colour.
    QPalette palette(text, window, window.lighter(150), window.darker(200), window.darker(150),
        text, QColor(Qt::white), base, window);
    palette.setColor(QPalette::AlternateBase, base.lighter(130));
    palette.setColor(QPalette::ToolTipBase, window.lighter(130));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, highlight.lighter(140));
    palette.setColor(QPalette::LinkVisited, highlight.lighter(120));
    palette.setColor(QPalette::Shadow, Qt::black);
    // The calls above without a group set a role for all three groups, so the exceptions for
    // disabled and inactive widgets have to come after them or they would be overwritten.
    for (const QPalette::ColorRole role :
        { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, window.lighter(150));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, highlight.darker(130));
    return palette;
}

// Wraps an icon and recolours it at the moment it is drawn. The palette is looked up on each
// pixmap request, so one icon serves light and dark palettes and need not be made again when
// SetPreference() changes them.
class TSymbolicIconEngine : public QIconEngine
{
public:
    explicit TSymbolicIconEngine(QIcon source)
        : Source(std::move(source))
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPalette palette = QGuiApplication::palette();
        if (!IsDarkPalette(palette))
            return Source.pixmap(size, 1.0, mode, state);
        // The Normal image is taken for each mode, since the fill below brings the mode's colour
        // and only the image's transparency is kept.
        QPixmap drawn = Source.pixmap(size, 1.0, QIcon::Normal, state);
        // A painter cannot be opened on a null pixmap.
        if (drawn.isNull())
            return drawn;
        QPainter painter(&drawn);
        // SourceIn replaces the colour and keeps the transparency already there: a
        // half-transparent edge pixel stays half transparent, and empty areas stay empty. With the
        // default mode the fill would give a solid rectangle.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        const QPalette::ColorGroup group
            = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        painter.fillRect(drawn.rect(),
            palette.color(
                group, mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::ButtonText));
        return drawn;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // pixmap() counts in device pixels, so the size is scaled up first: a 16 by 16 rectangle
        // at ratio 2 asks for 32 by 32 pixels, and the ratio set on the result makes it 16 by 16
        // again for the painter. Without this the strokes would be blurred on dense screens.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Source.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Source.availableSizes(mode, state);
    }

    // QIcon calls this when a shared icon has to be detached; the copy shares the source's images
    // until one side changes.
    QIconEngine* clone() const override { return new TSymbolicIconEngine(Source); }

private:
    QIcon Source;
};

} // namespace

TColorScheme::TColorScheme(QObject* parent)
    : QObject(parent)
{
}

void TColorScheme::FollowDesktop()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The bus finds the slot's parameter types by their names.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed before the value is read, so a change made between the two steps is not lost. The
    // SLOT text is matched at run time: renaming the slot or changing its parameters breaks the
    // connection without a compile error.
    bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"),
        this, SLOT(PortalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    read << kAppearance << kColorSchemeKey;
    // Blocks the caller until the answer or the timeout.
    const QDBusMessage reply = bus.call(read, QDBus::Block, kPortalTimeoutMs);
    // An error, a timeout or an empty answer leaves the current preference alone, and so does a
    // value below that is not a number. The subscription stays in place in each case.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    const QVariant value = Unwrapped(reply.arguments().constFirst());
    bool ok = false;
    const unsigned number = value.toUInt(&ok);
    if (ok)
        SetPreference(PreferenceFromPortal(number));
}

void TColorScheme::PortalSettingChanged(
    const QString& group, const QString& key, const QDBusVariant& value)
{
    // The portal sends this signal for its other settings too.
    if (group != kAppearance || key != kColorSchemeKey)
        return;
    bool ok = false;
    const unsigned number = Unwrapped(value.variant()).toUInt(&ok);
    // Unlike the first read, a value that is not a number here resets the preference to None.
    SetPreference(ok ? PreferenceFromPortal(number) : TColorSchemePreference::None);
}

void TColorScheme::SetPreference(TColorSchemePreference preference)
{
    // The shortcut needs OwnPalette as well. With the platform's palette in use the same
    // preference is judged again: if Dark was met by a dark theme that has since turned light, a
    // second call with Dark installs the dark palette.
    if (preference == Current && OwnPalette)
        return;
    Current = preference;
    // The platform's palette as it is now (a desktop theme may have changed it since): a palette
    // of the program's own gives way to it first. An application palette with no role of its
    // own follows the theme.
    if (OwnPalette) {
        QApplication::setPalette(QPalette());
        OwnPalette = false;
    }
    // Only meaningful after the reset above; with its own dark palette still installed the program
    // would take the platform for dark. For None neither branch applies, and the platform's
    // palette stays.
    const bool platformDark = IsDarkPalette(QGuiApplication::palette());
    if (preference == TColorSchemePreference::Dark && !platformDark) {
        QApplication::setPalette(DarkPalette());
        OwnPalette = true;
    } else if (preference == TColorSchemePreference::Light && platformDark
        && QApplication::style()) {
        QApplication::setPalette(QApplication::style()->standardPalette());
        OwnPalette = true;
    }
}

bool IsDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

// The order of the colours does not matter, as the lighter one always goes on top. Black and white
// give 1.05 / 0.05 = 21, equal colours give 1, and the added 0.05 keeps the divisor above zero.
double ContrastRatio(const QColor& first, const QColor& second)
{
    const double a = Luminance(first);
    const double b = Luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QIcon SymbolicIcon(const QIcon& icon)
{
    // The icon takes ownership of the engine.
    return QIcon(new TSymbolicIconEngine(icon));
}
