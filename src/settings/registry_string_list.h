#pragma once

#include <QString>
#include <QStringList>

// The recent-files list: files that were open earlier and have since been left, oldest first.
class TRegistry_StringList
{
public:
    QStringList Files;
    int Capacity = 5;

    // Appends a name that is not listed yet (ignoring letter case), then drops the oldest names
    // beyond Capacity. An empty name adds nothing.
    void Add(const QString& name);
    // Deletes the name if it is listed (ignoring letter case).
    void Remove(const QString& name);
};
