#pragma once

#include <QSettings>
#include <QString>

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

// The key paths the program uses.
namespace SettingsKey {
inline const QString MainForm = QStringLiteral("\\software\\KWZ\\Vornell\\MainForm");
inline const QString MenuItems = QStringLiteral("\\software\\KWZ\\Vornell\\MainForm\\MenuItems");
inline const QString Tree = QStringLiteral("\\software\\KWZ\\Vornell\\Tree");
inline const QString Article = QStringLiteral("\\software\\KWZ\\Vornell\\Article");
inline const QString FilesList = QStringLiteral("\\software\\KWZ\\Vornell\\FilesList");
inline const QString Printer = QStringLiteral("\\software\\KWZ\\Vornell\\Printer");
} // namespace SettingsKey
