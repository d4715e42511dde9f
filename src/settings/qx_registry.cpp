// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/qx_registry.h"

#include "util/errors.h"

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QWidget>

#include <cmath>

namespace {

// Stores typed values (texts, numbers, booleans, fonts, colours, a window's placement, a menu's
// check marks) in an INI file and reads them back. Value access builds its QSettings name in
// FullName, and the composite writers and readers are built on the single-value methods. RawValue
// raises an error for a missing value, so readers that treat a value as optional ask ValueExists
// first. Writes change the shared Settings object, and Flush pushes them to the file and reports
// an access failure. ThrowWrongType is the common exit for a missing or unusable value.
[[noreturn]] void ThrowWrongType(const QString& name)
{
    throw vornell::EVornellError(
        QStringLiteral("Invalid data type for '%1'").arg(name).toStdString());
}

// An empty group must not leave a leading slash, so the name then stands alone. Otherwise
// "\software\KWZ\Vornell\Tree" with "color" gives "software/KWZ/Vornell/Tree/color".
QString FullName(const QString& key, const QString& name)
{
    const QString group = TRegistry::GroupOf(key);
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

// These names are the stored format: after changing one, values in existing files are no longer
// found.
const QString kFontName = QStringLiteral("font_name");
const QString kFontColor = QStringLiteral("font_color");
const QString kFontCharset = QStringLiteral("font_charset");
const QString kFontSize = QStringLiteral("font_size");
const QString kFontBold = QStringLiteral("font_style_bold");
const QString kFontItalic = QStringLiteral("font_style_italic");
const QString kFontUnderline = QStringLiteral("font_style_underline");
const QString kFontStrikeOut = QStringLiteral("font_style_strikeout");
const QString kColor = QStringLiteral("color");
const QString kWindowState = QStringLiteral("form_WindowState");
const QString kStyle = QStringLiteral("form_style");
const QString kLeft = QStringLiteral("form_left");
const QString kTop = QStringLiteral("form_top");
const QString kHeight = QStringLiteral("form_height");
const QString kWidth = QStringLiteral("form_width");

// Qt keeps no character set with a font; the record says "default".
constexpr int kDefaultCharset = 1;
// The top bit makes the stored int negative, so a system colour cannot collide with an RGB number,
// which is at most 16777215.
constexpr unsigned kSystemColor = 0x80000000u;

// Items are named by position, so inserting or removing a menu item shifts the stored marks of
// those after it.
QString MenuValueName(qsizetype index)
{
    return QStringLiteral("menu") + QString::number(index);
}

} // namespace

TRegistry::TRegistry()
    : Settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KWZ"),
        QStringLiteral("Vornell"))
{
}

TRegistry::~TRegistry() = default;

// Backslashes are turned first, so that the two loops need to strip only slashes. A path of
// nothing but separators ends up empty, which FullName handles.
QString TRegistry::GroupOf(const QString& keyPath)
{
    QString group = keyPath;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    return group;
}

bool TRegistry::KeyExists(const QString& key) const
{
    // The group prefix applies to every later access through the shared Settings, so endGroup must
    // follow before returning. This change of state is why a const method needs Settings to be
    // mutable.
    Settings.beginGroup(GroupOf(key));
    const bool exists = !Settings.childKeys().isEmpty() || !Settings.childGroups().isEmpty();
    Settings.endGroup();
    return exists;
}

bool TRegistry::ValueExists(const QString& key, const QString& name) const
{
    return Settings.contains(FullName(key, name));
}

QVariant TRegistry::RawValue(const QString& key, const QString& name) const
{
    // An absent value comes back as an invalid QVariant. A stored empty text is valid and passes.
    const QVariant value = Settings.value(FullName(key, name));
    if (!value.isValid())
        ThrowWrongType(name);
    return value;
}

// The list needs its own test because QVariant counts a string list as convertible to QString. A
// number set earlier in the session passes and is returned as its decimal text.
QString TRegistry::ReadString(const QString& key, const QString& name) const
{
    const QVariant value = RawValue(key, name);
    // An unquoted text with commas comes back from the INI file as a list: not a string.
    if (value.typeId() == QMetaType::QStringList || !value.canConvert<QString>())
        ThrowWrongType(name);
    return value.toString();
}

// A value set in this session is still an int, while one loaded from the file is text, so both
// forms are accepted.
int TRegistry::ReadInteger(const QString& key, const QString& name) const
{
    const QVariant value = RawValue(key, name);
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    if (value.typeId() != QMetaType::QString)
        ThrowWrongType(name);
    bool ok = false;
    // Base 10 keeps "010" as 10 and refuses "0x10". Empty text and numbers outside the int range,
    // such as "2147483648", also clear ok.
    const int number = value.toString().toInt(&ok, 10);
    if (!ok)
        ThrowWrongType(name);
    return number;
}

bool TRegistry::ReadBool(const QString& key, const QString& name) const
{
    const QVariant value = RawValue(key, name);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Another writer's Qt may have stored a boolean as true/false.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    // Anything else must be a number: "2" is true, while "yes" or "TRUE" raises the error.
    return ReadInteger(key, name) != 0;
}

void TRegistry::WriteString(const QString& key, const QString& name, const QString& value)
{
    Settings.setValue(FullName(key, name), value);
}

void TRegistry::WriteInteger(const QString& key, const QString& name, int value)
{
    Settings.setValue(FullName(key, name), value);
}

void TRegistry::WriteBool(const QString& key, const QString& name, bool value)
{
    WriteInteger(key, name, value ? 1 : 0);
}

void TRegistry::DeleteValue(const QString& key, const QString& name)
{
    Settings.remove(FullName(key, name));
}

void TRegistry::Flush()
{
    // Besides writing, sync takes in changes other processes made to the file, so later reads may
    // differ from earlier ones.
    Settings.sync();
    // The status keeps the first error met, and a file that could not be parsed at start-up
    // reports a format error although it has now been written over: only access counts here.
    if (Settings.status() == QSettings::AccessError)
        throw vornell::EVornellError(
            "Failed to write the settings to " + Settings.fileName().toStdString());
}

void TQXRegistry::WriteBoolAt(const QString& key, const QString& name, bool value)
{
    WriteBool(key, name, value);
}

void TQXRegistry::WriteIntegerAt(const QString& key, const QString& name, int value)
{
    WriteInteger(key, name, value);
}

void TQXRegistry::WriteStringAt(const QString& key, const QString& name, const QString& value)
{
    WriteString(key, name, value);
}

// A value that is present but unreadable still raises the error, so false means absent only.
bool TQXRegistry::ReadBoolAt(const QString& key, const QString& name, bool& value) const
{
    if (!ValueExists(key, name))
        return false;
    value = ReadBool(key, name);
    return true;
}

void TQXRegistry::DeleteValueAt(const QString& key, const QString& name)
{
    if (ValueExists(key, name))
        DeleteValue(key, name);
}

void TQXRegistry::WriteFont(
    const QString& key, const QFont& font, const std::optional<QColor>& color)
{
    WriteString(key, kFontName, font.family());
    WriteInteger(key, kFontColor,
        color ? ColorToSetting(*color) : SystemColorSetting(kWindowTextColorIndex));
    WriteInteger(key, kFontCharset, kDefaultCharset);
    // pointSize is -1 for a font sized in pixels. Such a size is converted at 96 dots per inch: 16
    // pixels become 12 points, 13 become 9.75, rounded to 10.
    int points = font.pointSize();
    if (points <= 0 && font.pixelSize() > 0)
        points = static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0));
    WriteInteger(key, kFontSize, points);
    WriteBool(key, kFontBold, font.bold());
    WriteBool(key, kFontItalic, font.italic());
    WriteBool(key, kFontUnderline, font.underline());
    WriteBool(key, kFontStrikeOut, font.strikeOut());
}

void TQXRegistry::WriteColor(const QString& key, const std::optional<QColor>& color)
{
    WriteInteger(
        key, kColor, color ? ColorToSetting(*color) : SystemColorSetting(kWindowColorIndex));
}

void TQXRegistry::WriteFormPlacement(
    const QString& key, const QWidget& window, bool placedByProgram)
{
    // Minimized is tested first because a window can carry both states. One minimized from
    // maximized is stored as "Minimized".
    const QString state = window.isMinimized() ? QStringLiteral("Minimized")
        : window.isMaximized()                 ? QStringLiteral("Maximized")
                                               : QStringLiteral("Normal");
    WriteString(key, kWindowState, state);
    if (placedByProgram)
        WriteString(key, kStyle,
            window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? QStringLiteral("StayOnTop")
                                                                    : QStringLiteral("Normal"));
    else if (!ValueExists(key, kStyle))
        WriteString(key, kStyle, QStringLiteral("Normal"));
    if (state == QLatin1String("Normal")) {
        // The frame is included, to match the Outer rectangle that ReadFormPlacement rebuilds.
        const QRect outer = window.frameGeometry();
        if (placedByProgram) {
            WriteInteger(key, kLeft, outer.left());
            WriteInteger(key, kTop, outer.top());
        }
        WriteInteger(key, kHeight, outer.height());
        WriteInteger(key, kWidth, outer.width());
    } else {
        // Removing the four values keeps an older normal geometry from being restored later;
        // ReadFormPlacement then falls back to its current rectangle.
        for (const QString& name : { kLeft, kTop, kHeight, kWidth })
            DeleteValueAt(key, name);
    }
}

void TQXRegistry::WriteMenuChecks(const QString& key, const QMenu& menu)
{
    // The list includes separators, which take an index too, so writing and reading must both
    // count them.
    const QList<QAction*> items = menu.actions();
    for (qsizetype i = 0; i < items.size(); ++i)
        WriteBoolAt(key, MenuValueName(i), items[i]->isChecked());
}

bool TQXRegistry::ReadMenuChecks(const QString& key, QMenu& menu) const
{
    const QList<QAction*> items = menu.actions();
    bool any = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        bool checked = false;
        // WriteMenuChecks numbers without gaps, so the first missing value ends the stored run,
        // and the remaining items keep their marks.
        if (!ReadBoolAt(key, MenuValueName(i), checked))
            break;
        // A changed mark on a checkable action emits toggled, so connected handlers run during the
        // load.
        items[i]->setChecked(checked);
        any = true;
    }
    return any;
}

// Red 255, green 128, blue 0 gives 255 + 32768 = 33023. Alpha is not stored, and an invalid colour
// becomes the window's system colour.
int ColorToSetting(const QColor& color)
{
    if (!color.isValid())
        return SystemColorSetting(kWindowColorIndex);
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

std::optional<QColor> ColorFromSetting(int value)
{
    if (value < 0)
        return std::nullopt;
    // Undoes ColorToSetting: 33023 yields 255, 128 and 0. Bits above the lowest 24 are ignored.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

int SystemColorSetting(int index)
{
    // The sum is formed unsigned because the constant does not fit an int. Index 5 gives
    // 0x80000005, stored as -2147483643.
    return static_cast<int>(kSystemColor + static_cast<unsigned>(index));
}

// All values are read and checked before font is touched, so an error leaves both font and color
// unchanged.
bool ReadFontSetting(
    const TRegistry& registry, const QString& key, QFont& font, std::optional<QColor>& color)
{
    if (!registry.KeyExists(key))
        return false;
    const QString name = registry.ReadString(key, kFontName);
    const int fontColor = registry.ReadInteger(key, kFontColor);
    const int charset = registry.ReadInteger(key, kFontCharset);
    if (charset < 0 || charset > 255)
        ThrowWrongType(kFontCharset);
    const int size = registry.ReadInteger(key, kFontSize);
    const bool bold = registry.ReadBool(key, kFontBold);
    const bool italic = registry.ReadBool(key, kFontItalic);
    const bool underline = registry.ReadBool(key, kFontUnderline);
    const bool strikeOut = registry.ReadBool(key, kFontStrikeOut);
    font.setFamily(name);
    // QFont accepts only positive point sizes; for a stored 0 or less, font keeps the size it came
    // with.
    if (size > 0)
        font.setPointSize(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    color = ColorFromSetting(fontColor);
    return true;
}

bool ReadColorSetting(const TRegistry& registry, const QString& key, std::optional<QColor>& color)
{
    int value = 0;
    if (!ReadSettingInteger(registry, key, kColor, value))
        return false;
    color = ColorFromSetting(value);
    return true;
}

std::optional<TFormPlacement> ReadFormPlacement(
    const TRegistry& registry, const QString& key, const QSize& screen, const QRect& current)
{
    if (!registry.KeyExists(key) || !registry.ValueExists(key, kWindowState))
        return std::nullopt;
    TFormPlacement placement;
    // The geometry and style are not read for a maximized window, so Outer and StayOnTop stay
    // empty. Any other state, "Minimized" included, is restored as normal.
    if (registry.ReadString(key, kWindowState) == QLatin1String("Maximized")) {
        placement.Maximized = true;
        return placement;
    }
    // Starting from current lets each missing value keep its present setting.
    QPoint topLeft = current.topLeft();
    QSize size = current.size();
    int number = 0;
    if (ReadSettingInteger(registry, key, kLeft, number)) {
        // On a screen 1920 wide, 1819 is kept and 1820 resets both coordinates. There is no lower
        // limit, so negative positions are kept.
        if (number < screen.width() - 100)
            topLeft.setX(number);
        else
            topLeft = QPoint(100, 100);
    }
    // Runs after the left edge, and the order shows: a left of 5000 with a top of 50 ends at (100,
    // 50), while a top out of range also discards a good left.
    if (ReadSettingInteger(registry, key, kTop, number)) {
        if (number < screen.height() - 100)
            topLeft.setY(number);
        else
            topLeft = QPoint(100, 100);
    }
    // A height that fills the screen or more is cut to 100 below it: on a screen 1080 high, 1080
    // becomes 980.
    if (ReadSettingInteger(registry, key, kHeight, number))
        size.setHeight(number < screen.height() ? number : screen.height() - 100);
    if (ReadSettingInteger(registry, key, kWidth, number))
        size.setWidth(number < screen.width() ? number : screen.width() - 100);
    placement.Outer = QRect(topLeft, size);
    QString style;
    // With no stored style StayOnTop stays empty, which the caller can tell from a stored
    // "Normal", read as false.
    if (ReadSettingString(registry, key, kStyle, style))
        placement.StayOnTop = style == QLatin1String("StayOnTop");
    return placement;
}

bool ReadSettingBool(
    const TRegistry& registry, const QString& key, const QString& name, bool& value)
{
    // Cleared before the lookup, so value is false even when reading the stored text raises an
    // error.
    value = false;
    if (!registry.ValueExists(key, name))
        return false;
    value = registry.ReadBool(key, name);
    return true;
}

bool ReadSettingString(
    const TRegistry& registry, const QString& key, const QString& name, QString& value)
{
    if (!registry.ValueExists(key, name))
        return false;
    value = registry.ReadString(key, name);
    return true;
}

bool ReadSettingInteger(
    const TRegistry& registry, const QString& key, const QString& name, int& value)
{
    // Zero also remains when ReadInteger throws, so an earlier number never survives a failed
    // read.
    value = 0;
    if (!registry.ValueExists(key, name))
        return false;
    value = registry.ReadInteger(key, name);
    return true;
}

void WriteSettingBool(TRegistry& registry, const QString& key, const QString& name, bool value)
{
    registry.WriteBool(key, name, value);
}
