/*
 * Takes slash-separated paths apart as plain text and converts them to file system bytes; only
 * FileExists looks at the disk.
 */
#include "app/path_names.h"

#include <QFile>
#include <QFileInfo>

QString FileNameOf(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

QString FileBaseName(const QString& path)
{
    const QString name = FileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "notes.tar.gz" gives "notes.tar", and ".profile" gives an
    // empty name.
    return dot < 0 ? name : name.left(dot);
}

QString FileDirectory(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

std::string FileSystemName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

bool FileExists(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QFileInfo info(name);
    return info.exists() && !info.isDir();
}
