// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/registry_string_list.h"

#include "settings/qx_registry.h"

#include <QAction>
#include <QMenu>

namespace {

// The counters of the stored list are 8-bit.
constexpr int kMostValues = 255;

// Code units up to 32 (spaces, tabs, control characters) count as blank, and so does an empty
// text, since the loop then finds nothing. A no-break space (160) counts as content.
bool IsBlank(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

} // namespace

void TRegistry_StringList::Add(const QString& name)
{
    if (name.isEmpty())
        return;
    if (!Files.contains(name))
        Files.append(name);
    // With Capacity 5 and five names listed, a sixth name goes to the end and the one at index 0
    // leaves. It is a loop because Capacity can be lowered between calls, so several names may
    // have to go at once.
    while (Files.size() > Capacity)
        Files.removeFirst();
}

void TRegistry_StringList::Remove(const QString& name)
{
    Files.removeOne(name);
}

void TRegistry_StringList::BuildMenu(QMenu& menu) const
{
    for (QAction* entry : menu.actions()) {
        menu.removeAction(entry);
        // Only entries the menu owns are deleted, and not before control is back in the event
        // loop: the rebuild may have been started from the triggered signal of one of them.
        if (entry->parent() == &menu)
            entry->deleteLater();
    }
    for (const QString& name : Files) {
        // The caption is the path as it stands: no "&" is taken for a mnemonic.
        QString caption = name;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = menu.addAction(caption);
        // The handler finds the unescaped name here; the caption has its "&" doubled and is no
        // longer the path.
        entry->setData(name);
        if (OnItemClick)
            QObject::connect(entry, &QAction::triggered, entry,
                [handler = OnItemClick, entry] { handler(entry); });
    }
}

bool TRegistry_StringList::LoadFromRegistry()
{
    if (!Registry || IsBlank(RegistryKey) || IsBlank(ValuePrefix))
        return false;
    // Cleared before the key is looked up, so a missing key leaves an empty list, while a missing
    // store or a blank key or prefix leaves the list as it was.
    Files.clear();
    if (!Registry->KeyExists(RegistryKey))
        return false;
    int read = 0;
    while (read < kMostValues
        && Registry->ValueExists(RegistryKey, ValuePrefix + QString::number(read))) {
        Files.append(Registry->ReadString(RegistryKey, ValuePrefix + QString::number(read)));
        ++read;
    }
    // The highest numbers are the newest names, so the surplus goes from the front: of seven
    // stored names with Capacity 5, numbers 0 and 1 are dropped.
    while (Files.size() > Capacity)
        Files.removeFirst();
    return read > 0;
}

void TRegistry_StringList::SaveToRegistry()
{
    if (!Registry || IsBlank(RegistryKey) || IsBlank(ValuePrefix))
        return;
    // The old values go first because the new list may be shorter: with 0 to 4 stored and three
    // names to write, 3 and 4 would otherwise survive and be loaded again next time.
    for (int i = 0;
         i < kMostValues && Registry->ValueExists(RegistryKey, ValuePrefix + QString::number(i));
         ++i)
        Registry->DeleteValue(RegistryKey, ValuePrefix + QString::number(i));
    for (int i = 0; i < Files.size() && i < kMostValues; ++i)
        Registry->WriteString(RegistryKey, ValuePrefix + QString::number(i), Files[i]);
}
