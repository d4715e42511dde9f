// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class TRegistry;

// The recent-files list: files that were open earlier and have since been left, oldest first,
// with the "&Reopen" submenu built from it and its values in the settings store.
class TRegistry_StringList
{
public:
    QStringList Files;
    int Capacity = 5;
    TRegistry* Registry = nullptr; // not owned
    QString ValuePrefix;
    QString RegistryKey;
    // Given every entry of the submenu.
    std::function<void(QAction*)> OnItemClick;

    // Appends a name that is not listed yet (a listed one keeps its place), then drops the oldest
    // names beyond Capacity. An empty name adds nothing. Names are compared exactly: file names
    // that differ only in letter case name different files here.
    void Add(const QString& name);
    void Remove(const QString& name);
    // Replaces the entries of menu with one per name, oldest at the top, captioned with the path.
    void BuildMenu(QMenu& menu) const;
    // Reads ValuePrefix + 0, 1, ... until one is missing; true when at least one name was read.
    bool LoadFromRegistry();
    // Deletes the stored names up to the first gap and writes the list in their place.
    void SaveToRegistry();
};
