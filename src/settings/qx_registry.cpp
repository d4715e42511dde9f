#include "settings/qx_registry.h"

#include "tree/errors.h"

#include <QStringList>

namespace {

[[noreturn]] void ThrowWrongType(const QString& name)
{
    throw vornell::EVornellError(
        QStringLiteral("Invalid data type for '%1'").arg(name).toStdString());
}

QString FullName(const QString& key, const QString& name)
{
    const QString group = TRegistry::GroupOf(key);
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

} // namespace

TRegistry::TRegistry()
    : Settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KWZ"),
        QStringLiteral("Vornell"))
{
}

TRegistry::~TRegistry() = default;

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
    const QVariant value = Settings.value(FullName(key, name));
    if (!value.isValid())
        ThrowWrongType(name);
    return value;
}

QString TRegistry::ReadString(const QString& key, const QString& name) const
{
    const QVariant value = RawValue(key, name);
    // An unquoted text with commas comes back from the INI file as a list: not a string.
    if (value.typeId() == QMetaType::QStringList || !value.canConvert<QString>())
        ThrowWrongType(name);
    return value.toString();
}

int TRegistry::ReadInteger(const QString& key, const QString& name) const
{
    const QVariant value = RawValue(key, name);
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    if (value.typeId() != QMetaType::QString)
        ThrowWrongType(name);
    bool ok = false;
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
    Settings.sync();
    if (Settings.status() != QSettings::NoError)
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

bool ReadSettingBool(
    const TRegistry& registry, const QString& key, const QString& name, bool& value)
{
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
