// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/menu_layout.h"

#include <QKeySequence>
#include <QSet>
#include <QString>
#include <QTest>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace vornell;

namespace {

void ForEachEntry(const std::vector<TMenuEntry>& entries,
    const std::function<void(const TMenuEntry&, int depth)>& visit, int depth = 1)
{
    for (const TMenuEntry& entry : entries) {
        visit(entry, depth);
        ForEachEntry(entry.Children, visit, depth + 1);
    }
}

std::vector<const std::vector<TMenuEntry>*> AllMenus()
{
    std::vector<const std::vector<TMenuEntry>*> menus { &MainMenuLayout() };
    for (const TPopupMenuEntry& popup : PopupMenuLayouts())
        menus.push_back(popup.Items);
    return menus;
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The keys an entry has: its shortcut and its second one.
std::vector<std::string> KeysOf(const TMenuEntry& entry)
{
    std::vector<std::string> keys;
    for (const std::string* key : { &entry.Shortcut, &entry.AltShortcut })
        if (!key->empty())
            keys.push_back(*key);
    return keys;
}

// What the Edit menu holds while a pane has the focus: the entries BuildEditMenu copies.
void CollectMirrored(
    const std::vector<TMenuEntry>& entries, std::vector<const TMenuEntry*>& out, int depth = 1)
{
    for (const TMenuEntry& entry : entries) {
        if (entry.Tag != 0 || depth > 3)
            continue;
        out.push_back(&entry);
        CollectMirrored(entry.Children, out, depth + 1);
    }
}

} // namespace

class TestMenuLayout : public QObject
{
    Q_OBJECT

private slots:
    // A shortcut that Qt cannot read, or reads as another key, would silently do nothing.
    void shortcutsAreCanonicalPortableText()
    {
        for (const auto* menu : AllMenus())
            ForEachEntry(*menu, [](const TMenuEntry& entry, int) {
                QVERIFY2(
                    entry.AltShortcut.empty() || !entry.Shortcut.empty(), entry.Caption.c_str());
                for (const std::string& text : KeysOf(entry)) {
                    const QKeySequence key
                        = QKeySequence::fromString(Q(text), QKeySequence::PortableText);
                    QVERIFY2(key.count() == 1, text.c_str());
                    QCOMPARE(key.toString(QKeySequence::PortableText), Q(text));
                }
            });
    }

    // Names become object names (and "edit_" names in the mirror), so they must be unique
    // across the whole window, toolbars included.
    void namesAreUniqueAcrossTheWindow()
    {
        QSet<QString> seen;
        auto add = [&seen](const std::string& name) {
            if (name.empty())
                return;
            QVERIFY2(!seen.contains(Q(name)), name.c_str());
            seen.insert(Q(name));
        };
        for (const auto* menu : AllMenus())
            ForEachEntry(*menu, [&add](const TMenuEntry& entry, int) { add(entry.Name); });
        for (const TPopupMenuEntry& popup : PopupMenuLayouts())
            add(popup.Name);
        for (const TToolbarEntry& toolbar : ToolbarLayout()) {
            add(toolbar.Name);
            for (const TToolButtonEntry& button : toolbar.Buttons)
                add(button.Name);
        }
    }

    // Shared shortcuts of the two context menus are resolved by mirroring only the focused one;
    // a clash with the main menu or inside one mirror would be ambiguous in Qt.
    void shortcutsAreUnambiguousWithEitherMirror_data()
    {
        QTest::addColumn<int>("popup");
        QTest::newRow("tree focused") << 0;
        QTest::newRow("article focused") << 1;
    }
    void shortcutsAreUnambiguousWithEitherMirror()
    {
        QFETCH(int, popup);
        std::vector<const TMenuEntry*> active;
        ForEachEntry(MainMenuLayout(),
            [&active](const TMenuEntry& entry, int) { active.push_back(&entry); });
        CollectMirrored(popup == 0 ? PopupTreeLayout() : PopupArticleLayout(), active);
        std::map<QKeySequence, std::string> owner;
        for (const TMenuEntry* entry : active) {
            for (const std::string& text : KeysOf(*entry)) {
                const QKeySequence key
                    = QKeySequence::fromString(Q(text), QKeySequence::PortableText);
                const auto [it, inserted] = owner.emplace(key, entry->Caption);
                QVERIFY2(inserted, (text + ": " + it->second + " / " + entry->Caption).c_str());
            }
        }
    }

    void menusAreWellFormed()
    {
        for (const auto* menu : AllMenus()) {
            ForEachEntry(*menu, [](const TMenuEntry& entry, int) {
                const char* what = entry.Caption.c_str();
                if (IsSeparator(entry)) {
                    QVERIFY2(
                        entry.Name.empty() && entry.Handler.None() && KeysOf(entry).empty(), what);
                    QVERIFY2(!entry.Submenu && entry.Children.empty(), what);
                }
                QVERIFY2(entry.Submenu || entry.Children.empty(), what);
                QVERIFY2(!entry.Checked || entry.Checkable, what);
                QVERIFY2(entry.RadioGroup == RadioNone || entry.Checkable, what);
            });
            std::function<void(const std::vector<TMenuEntry>&)> checkSeparators
                = [&checkSeparators](const std::vector<TMenuEntry>& entries) {
                      for (std::size_t i = 0; i < entries.size(); ++i) {
                          if (IsSeparator(entries[i])) {
                              QVERIFY(i != 0 && i + 1 != entries.size());
                              QVERIFY(!IsSeparator(entries[i + 1]));
                          }
                          checkSeparators(entries[i].Children);
                      }
                  };
            checkSeparators(*menu);
        }
        // The Edit menu mirror copies three levels of a context menu and no more.
        for (const auto* popup : { &PopupTreeLayout(), &PopupArticleLayout() })
            ForEachEntry(*popup, [](const TMenuEntry& entry, int depth) {
                QVERIFY2(depth <= 3, entry.Caption.c_str());
            });
    }

    // Every radio group starts with exactly one item checked, or the view mode, search mode and
    // input mode would start undefined.
    void eachRadioGroupStartsWithOneChoice()
    {
        std::map<int, int> checked;
        for (const auto* menu : AllMenus())
            ForEachEntry(*menu, [&checked](const TMenuEntry& entry, int) {
                if (entry.RadioGroup != RadioNone)
                    checked[entry.RadioGroup] += entry.Checked ? 1 : 0;
            });
        for (int group : { RadioViewMode, RadioSearchMode, RadioDropDownSearch, RadioImeMode }) {
            QVERIFY(checked.count(group));
            QCOMPARE(checked[group], 1);
        }
    }

    // The refresh tick pairs toolbar i with entry i of PopupToolbars and with its "&Toolbars" item.
    void toolbarsMatchTheirMenuItems()
    {
        const std::vector<TToolbarEntry>& toolbars = ToolbarLayout();
        const std::vector<TMenuEntry>& mirror = PopupToolbarsLayout();
        QCOMPARE(mirror.size(), toolbars.size());
        for (std::size_t i = 0; i < toolbars.size(); ++i) {
            QCOMPARE(Q(mirror[i].Caption).remove('&'), Q(toolbars[i].Caption));
            const TMenuEntry* wanted = FindMenuEntry(MainMenuLayout(), toolbars[i].MenuItem);
            QVERIFY2(wanted, toolbars[i].MenuItem.c_str());
            QCOMPARE(Q(wanted->Caption), Q(toolbars[i].Caption));
            QVERIFY(wanted->Checkable);
        }
        const TMenuEntry* toolbarsMenu = FindMenuEntry(MainMenuLayout(), "MenuToolbars");
        QVERIFY(toolbarsMenu);
        QCOMPARE(toolbarsMenu->Children.size(), toolbars.size());
    }
};

QTEST_GUILESS_MAIN(TestMenuLayout)
#include "tst_menu_layout.moc"
