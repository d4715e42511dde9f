// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every menu, context menu and toolbar of the main window as plain data. The main window builds
// its QMenus, QActions and QToolBars from these tables; this header needs no Qt header.

#include <string>
#include <string_view>
#include <vector>

class QAction;
class TFormMain;

namespace vornell {

// What a table entry runs: a handler of the main window, bound by its member pointer so that a
// misspelt handler does not build. A handler may take the QAction that ran it (for an Edit menu
// copy, the item it copies).
struct TCommand
{
    using TPlain = void (TFormMain::*)();
    using TWithItem = void (TFormMain::*)(QAction*);

    TCommand() = default;
    TCommand(TPlain plain)
        : Plain(plain)
    {
    }
    TCommand(TWithItem withItem)
        : WithItem(withItem)
    {
    }

    bool None() const { return !Plain && !WithItem; }

    TPlain Plain = nullptr;
    TWithItem WithItem = nullptr;
};

// Radio groups. Menu items and toolbar buttons of one group exclude each other.
enum TRadioGroup : int {
    RadioNone = 0,
    RadioViewMode = 1, // the three view items of "&View"
    RadioSearchMode = 2, // "Search &Mode"
    RadioDropDownSearch = 3, // the drop-down of the search button
    RadioImeMode = 4, // "IME Mode"
    RadioViewButtons = 5, // the three view buttons of ToolbarView
};

// Entries with this tag are never copied into the Edit menu's mirror of a context menu.
inline constexpr int TagMenuOnly = 1;

struct TMenuEntry
{
    std::string Name; // the item's given name; empty when it has none
    std::string Caption; // exactly as shown, with its "&" marks; "-" for a separator
    std::string Shortcut; // Qt portable text, e.g. "Ctrl+Shift+Del"; empty for none
    std::string AltShortcut; // a second key for the same item, not shown; empty for none
    std::string Hint; // status tip; empty for none
    TCommand Handler; // the click handler; none when none is given
    // Changes or writes the document, or sits in a submenu that does: read-only mode disables it.
    bool ChangesDocument = false;
    bool Checkable = false; // carries a check mark; the handlers set it themselves
    bool Checked = false; // the initial check mark
    int RadioGroup = RadioNone;
    int Tag = 0; // TagMenuOnly keeps the entry out of the Edit menu mirror
    bool Visible = true;
    bool Enabled = true; // the initial enabled state
    bool Submenu = false; // a submenu, also when its entries are only added at run time
    std::vector<TMenuEntry> Children;
};

bool IsSeparator(const TMenuEntry& entry);

enum class TToolItemKind {
    Button, // also a button that is a menu item
    DropDown, // a button whose arrow opens DropDownMenu
    Label,
    Combo,
    Separator,
};

struct TToolButtonEntry
{
    std::string Name; // empty when it has none
    std::string Hint; // tooltip, exactly as shown
    TCommand Handler; // the click handler; none when none is given
    // The menu item whose QAction the button is: the button then has no handler of its own.
    std::string Item;
    bool Toggle = false; // stays down or up after a click
    bool ChangesDocument = false; // as for a menu entry; a button that is an item has the item's
    int RadioGroup = RadioNone;
    TToolItemKind Kind = TToolItemKind::Button;
    std::string Text; // a label's text
    int Width = 0; // pixels; 0 for the natural width
    bool RightAligned = false; // a label's text alignment
    std::string DropDownMenu; // for a drop-down: the name of the menu its arrow opens
};

struct TToolbarEntry
{
    std::string Name;
    std::string Caption;
    bool InitiallyFloating = false; // not docked in the default layout
    int DockRow = 0; // row of Dock971 in the default layout, or its home row when floating
    std::string MenuItem; // the item under View > "&Toolbars" that says whether it is wanted
    TCommand CloseHandler; // runs when its close box is clicked
    std::vector<TToolButtonEntry> Buttons;
};

// One context menu: its given name, the handler run when it opens (empty for none) and its items.
struct TPopupMenuEntry
{
    std::string Name;
    TCommand OpenHandler;
    const std::vector<TMenuEntry>* Items = nullptr;
};

// "&File", "&Edit" (no items: filled at run time), "&Search", "&View", "&Help", left to right.
const std::vector<TMenuEntry>& MainMenuLayout();
const std::vector<TMenuEntry>& PopupTreeLayout();
const std::vector<TMenuEntry>& PopupArticleLayout();
// In the order of ToolbarLayout(): entry i mirrors the visibility of toolbar i.
const std::vector<TMenuEntry>& PopupToolbarsLayout();
const std::vector<TMenuEntry>& DropDownSearchLayout();
const std::vector<TMenuEntry>& TrayMenuLayout();
// ToolbarFile, ToolbarArticleEdit, ToolbarTreeEdit, ToolbarView, ToolbarSearch.
const std::vector<TToolbarEntry>& ToolbarLayout();
// PopupTree, PopupArticle, PopupToolbars, DropDownSearch and PopupMenuTray.
const std::vector<TPopupMenuEntry>& PopupMenuLayouts();

// The entry of that name anywhere below entries, or nullptr; an empty name finds nothing.
const TMenuEntry* FindMenuEntry(const std::vector<TMenuEntry>& entries, std::string_view name);

} // namespace vornell
