#include "settings/registry_string_list.h"

namespace {

qsizetype Find(const QStringList& files, const QString& name)
{
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

void TRegistry_StringList::Add(const QString& name)
{
    if (name.isEmpty())
        return;
    if (Find(Files, name) < 0)
        Files.append(name);
    while (Files.size() > Capacity)
        Files.removeFirst();
}

void TRegistry_StringList::Remove(const QString& name)
{
    const qsizetype i = Find(Files, name);
    if (i >= 0)
        Files.removeAt(i);
}
