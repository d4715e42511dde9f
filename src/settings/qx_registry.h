// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSettings>
#include <QString>

#include <optional>

class QMenu;
class QWidget;

// The settings store. Key paths are written as the settings layout names them, with a leading
// backslash ("\software\KWZ\Vornell\MainForm"); each maps to a group of the per-user INI file
// of organisation "KWZ", application "Vornell" ("software/KWZ/Vornell/MainForm").
//
// The INI file keeps no types, so a value's type is judged by its text: an integer or boolean
// read meets a text that is no 32-bit decimal number, or a string read meets a list, and raises
// a settings error (vornell::EVornellError).

// The plain settings accessor: one key and value at a time.
class TRegistry
{
public:
    TRegistry();
    virtual ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    static QString GroupOf(const QString& keyPath);

    // A key exists while it holds a value or a key below it.
    bool KeyExists(const QString& key) const;
    bool ValueExists(const QString& key, const QString& name) const;

    // Reads of a missing value raise a settings error too; test with ValueExists first.
    QString ReadString(const QString& key, const QString& name) const;
    int ReadInteger(const QString& key, const QString& name) const;
    // Stored as an integer; any value but 0 is true.
    bool ReadBool(const QString& key, const QString& name) const;

    void WriteString(const QString& key, const QString& name, const QString& value);
    void WriteInteger(const QString& key, const QString& name, int value);
    void WriteBool(const QString& key, const QString& name, bool value);
    void DeleteValue(const QString& key, const QString& name);

    // Writes what is pending to the file; a failure raises a settings error.
    void Flush();

protected:
    QVariant RawValue(const QString& key, const QString& name) const;

    mutable QSettings Settings;
};

// The program-wide settings object: the operations that take a whole key path each.
class TQXRegistry : public TRegistry
{
public:
    void WriteBoolAt(const QString& key, const QString& name, bool value);
    void WriteIntegerAt(const QString& key, const QString& name, int value);
    void WriteStringAt(const QString& key, const QString& name, const QString& value);
    // Found: the value is read into value; not found: value is left alone.
    bool ReadBoolAt(const QString& key, const QString& name, bool& value) const;
    void DeleteValueAt(const QString& key, const QString& name);
    // The eight values of the font record; color is the text colour the record carries, none
    // for the colour scheme's (stored as the window text's system colour).
    void WriteFont(const QString& key, const QFont& font, const std::optional<QColor>& color);
    // None: the colour scheme's window colour, stored as its system colour.
    void WriteColor(const QString& key, const std::optional<QColor>& color);
    // "form_WindowState", "form_style", then the outer position and size while the window is in
    // its normal state; otherwise those four values are deleted. Where the windowing system
    // places and stacks windows itself (not placedByProgram), the stored position and style
    // are left as an earlier session wrote them: this window has none of its own to give.
    void WriteFormPlacement(const QString& key, const QWidget& window, bool placedByProgram = true);
    // One boolean "menu" + i per item of menu, its check mark.
    void WriteMenuChecks(const QString& key, const QMenu& menu);
    // Sets the check marks of menu's items from "menu" + i until a value is missing; answers
    // whether any was applied.
    bool ReadMenuChecks(const QString& key, QMenu& menu) const;
};

// The settings read functions; each reports whether the value was found.
// Not found: value becomes false.
bool ReadSettingBool(
    const TRegistry& registry, const QString& key, const QString& name, bool& value);
// Not found: value stays as it was.
bool ReadSettingString(
    const TRegistry& registry, const QString& key, const QString& name, QString& value);
// Not found: value becomes 0.
bool ReadSettingInteger(
    const TRegistry& registry, const QString& key, const QString& name, int& value);
void WriteSettingBool(TRegistry& registry, const QString& key, const QString& name, bool value);
// When the key exists, the whole font record: a missing value or a character set outside 0 to
// 255 is a settings error. Face, size and styles go to font, the record's text colour to color
// (none for a system colour).
bool ReadFontSetting(
    const TRegistry& registry, const QString& key, QFont& font, std::optional<QColor>& color);
// "color" of the key, when present; none for a system colour.
bool ReadColorSetting(const TRegistry& registry, const QString& key, std::optional<QColor>& color);
// The stored placement of the main window: maximized, or its outer geometry (frame included)
// kept within the bounds of a screen of size screen, starting from current; and its style.
struct TFormPlacement
{
    bool Maximized = false;
    QRect Outer;
    std::optional<bool> StayOnTop;
};
// None when nothing is stored.
std::optional<TFormPlacement> ReadFormPlacement(
    const TRegistry& registry, const QString& key, const QSize& screen, const QRect& current);

// Colours are stored as the numbers the settings layout uses: red + 256 * green + 65536 * blue,
// or a negative system colour number (0x80000000 + index). A system colour is read as none:
// whatever the colour scheme in force makes of it, so that a file written under a dark scheme
// does not carry its colours into a light one.
int ColorToSetting(const QColor& color);
std::optional<QColor> ColorFromSetting(int value);
// The system colours the defaults are stored as: the window's and the window text's.
int SystemColorSetting(int index);
inline constexpr int kWindowColorIndex = 5;
inline constexpr int kWindowTextColorIndex = 8;

// The key paths the program uses.
namespace SettingsKey {
inline const QString MainForm = QStringLiteral("\\software\\KWZ\\Vornell\\MainForm");
inline const QString MenuItems = QStringLiteral("\\software\\KWZ\\Vornell\\MainForm\\MenuItems");
inline const QString ImeMode
    = QStringLiteral("\\software\\KWZ\\Vornell\\MainForm\\MenuItems\\imemode");
inline const QString Toolbars = QStringLiteral("\\software\\KWZ\\Vornell\\MainForm\\Toolbars");
inline const QString Tree = QStringLiteral("\\software\\KWZ\\Vornell\\Tree");
inline const QString Article = QStringLiteral("\\software\\KWZ\\Vornell\\Article");
inline const QString Printer = QStringLiteral("\\software\\KWZ\\Vornell\\Printer");
inline const QString FilesList = QStringLiteral("\\software\\KWZ\\Vornell\\FilesList");
// The last texts of Find in notebook, "text0" the latest.
inline const QString FindInNotebook
    = QStringLiteral("\\software\\KWZ\\Vornell\\MainForm\\FindInNotebook");
} // namespace SettingsKey
