// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/menu_layout.h"

#include "app/window/form_main.h"

#include <utility>

namespace vornell {

namespace {

// Builds one menu entry; the chained setters keep each table row on one line.
class TItem
{
public:
    // Both strings are taken by value and moved in, so a table row can pass literals without an
    // extra copy. An empty name is allowed and marks an entry that nothing looks up: FindMenuEntry
    // gives null for an empty name. An entry that a toolbar button or other code refers to needs a
    // name here.
    TItem(std::string name, std::string caption)
    {
        E.Name = std::move(name);
        E.Caption = std::move(caption);
    }
    // Returns the object itself, as the other setters do, so a row is one chained expression on a
    // temporary. That temporary lives until the row has been converted to a TMenuEntry, so no
    // reference outlives it.
    TItem& Key(std::string shortcut)
    {
        E.Shortcut = std::move(shortcut);
        return *this;
    }
    // A second key for the same command, kept beside the one from Key instead of replacing it. The
    // tree's Redo uses it: Ctrl+Y is the main key and Ctrl+Shift+Z the other one.
    TItem& AlsoKey(std::string shortcut)
    {
        E.AltShortcut = std::move(shortcut);
        return *this;
    }
    // TCommand takes handlers of two shapes: plain ones such as MenuTreeFontClick, and ones that
    // receive the clicked QAction, such as MenuViewClick. The second shape lets several entries
    // share one handler. On an entry with a submenu, the handler belongs to the opening of that
    // menu, as with OnMenuEnter.
    TItem& Click(TCommand handler)
    {
        E.Handler = std::move(handler);
        return *this;
    }
    // TFormMain::event swallows status tip events, so this text can reach the user as a tooltip
    // but not through the status bar.
    TItem& Hint(std::string hint)
    {
        E.Hint = std::move(hint);
        return *this;
    }
    // Marks an entry that read-only mode has to disable. The mark covers this entry alone; the
    // children given to Sub keep their own marks, which is why ChangingDocument exists.
    TItem& ChangesDocument()
    {
        E.ChangesDocument = true;
        return *this;
    }
    // Check(false) is not the same as leaving the call out: it makes the entry checkable and
    // starts it unmarked. The value is a starting state. Handlers such as MenuToolbarFileClick
    // flip the mark themselves through Invert, so a second toggle for the same click would cancel
    // theirs.
    TItem& Check(bool checked)
    {
        E.Checkable = true;
        E.Checked = checked;
        return *this;
    }
    // Entries belong together by the group number, not by their position, so separators between
    // them do not split a group. In each menu group built here exactly one entry passes true,
    // which gives the group a defined choice from the start; a new group needs the same.
    TItem& Radio(int group, bool checked = false)
    {
        E.RadioGroup = group;
        // Going through Check makes a radio entry checkable as well, so a row needs no Check call
        // of its own. A later Check in the same chain would overwrite the mark set here.
        return Check(checked);
    }
    TItem& MenuOnly()
    {
        // The same tag value is given to the separators next to such entries, through
        // Separator(TagMenuOnly), so that an entry and its dividing line can be treated alike. The
        // tag is one number, so setting it replaces an earlier one.
        E.Tag = TagMenuOnly;
        return *this;
    }
    TItem& Hidden()
    {
        // The entry stays in the table and FindMenuEntry still finds it by name; only its
        // visibility flag changes.
        E.Visible = false;
        return *this;
    }
    // A starting state, for commands that have nothing to work on yet: Undo, Redo and Search again
    // begin this way. It is separate from ChangesDocument, which concerns read-only mode.
    TItem& Disabled()
    {
        E.Enabled = false;
        return *this;
    }
    TItem& Sub(std::vector<TMenuEntry> children)
    {
        // The flag is kept apart from the list because a submenu may start out empty. Sub({}) on
        // "MenuReopen" and "MenuEdit" gives no children, and without the flag those entries would
        // look like plain commands.
        E.Submenu = true;
        E.Children = std::move(children);
        return *this;
    }
    // The implicit conversion lets rows stand directly in a braced list of TMenuEntry, with no
    // closing call at the end of the chain. It copies the entry with its whole subtree, so nested
    // rows are copied once more at each level. The layouts are built once and then kept, so this
    // cost is not repeated.
    operator TMenuEntry() const { return E; }

private:
    // Whatever a row does not set keeps the default of TMenuEntry. Rows that do not call Hidden or
    // Disabled rely on the entry being visible and enabled by default.
    TMenuEntry E;
};

// Items of a submenu that read-only mode disables along with it: their shortcuts, also those of
// their Edit menu copies, would otherwise still reach them.
std::vector<TMenuEntry> ChangingDocument(std::vector<TMenuEntry> items)
{
    // Marks the direct items and does not go down into their children. The lists passed in here
    // are flat; a nested submenu would need its own call. The help entry at the end of the tree's
    // "&Move" list gets the mark too, so it is disabled along with the moves.
    for (TMenuEntry& item : items)
        item.ChangesDocument = true;
    return items;
}

// The tag is 0 for an ordinary divider and TagMenuOnly for one that goes with MenuOnly entries.
// The name stays empty, so a separator cannot be found by name.
TMenuEntry Separator(int tag = 0)
{
    TMenuEntry entry;
    // This caption is the whole identity of a menu separator: IsSeparator compares with it
    // exactly. Changing it here without changing it there would turn the dividers into entries
    // with a dash as their text.
    entry.Caption = "-";
    entry.Tag = tag;
    return entry;
}

// The common base of the other button makers, which call it and then set their extra fields. The
// kind is left at its default; ToolSeparator and the search box parts in BuildToolbars choose
// theirs explicitly.
TToolButtonEntry Button(std::string name, std::string hint, TCommand handler)
{
    TToolButtonEntry button;
    button.Name = std::move(name);
    button.Hint = std::move(hint);
    button.Handler = std::move(handler);
    return button;
}

// With RadioNone the button switches on its own, as the case sensitivity button does. The three
// view buttons share RadioViewButtons instead. They have no names, and they stand in the order in
// which TimerUITimer lists the view items: both panes, tree, article. Reordering them here means
// checking that list as well.
TToolButtonEntry ToggleButton(
    std::string name, std::string hint, TCommand handler, int group = RadioNone)
{
    TToolButtonEntry button = Button(std::move(name), std::move(hint), std::move(handler));
    button.Toggle = true;
    button.RadioGroup = group;
    return button;
}

// A button that is the QAction of the menu item named item: it runs the item's command, and its
// enabled state and check mark are the item's.
TToolButtonEntry ItemButton(std::string name, std::string hint, std::string item)
{
    // The command stays empty on purpose: a handler here as well as the item's own would give the
    // button two sources for one action.
    TToolButtonEntry button = Button(std::move(name), std::move(hint), TCommand());
    // This has to be spelled exactly like the name in the menu tables, for example "MenuSave" or
    // "PopupArticleCut". The compiler does not check it, so renaming a menu entry means searching
    // the toolbars for the old name.
    button.Item = std::move(item);
    return button;
}

// For a button that runs a handler of its own, not a menu item's action, and so needs its own
// read-only mark. An ItemButton needs none, because its enabled state is the item's.
TToolButtonEntry DocumentButton(std::string name, std::string hint, TCommand handler)
{
    TToolButtonEntry button = Button(std::move(name), std::move(hint), std::move(handler));
    button.ChangesDocument = true;
    return button;
}

// Toolbar separators are told apart by their kind, unlike those in menus, which go by their
// caption. IsSeparator therefore does not apply to them.
TToolButtonEntry ToolSeparator()
{
    TToolButtonEntry separator;
    separator.Kind = TToolItemKind::Separator;
    return separator;
}

// The ampersand marks the access key of a caption. Within one menu the letters should differ: the
// top level here already uses N, O, R, S, A, C, B, I, E, P, U, X and V, so a new entry has to find
// another one. Submenus count separately, which is why "&Article" can occur below Import, Export
// and Print.
std::vector<TMenuEntry> FileMenu()
{
    // The names "MenuNew", "MenuOpen" and "MenuSave" are also used by ItemButton rows in the File
    // toolbar, so they have to stay the same in both places.
    return {
        TItem("MenuNew", "&New").Click(&TFormMain::MenuCloseClick),
        TItem("MenuOpen", "&Open").Click(&TFormMain::MenuOpenClick),
        // Its entries are the recent files, added at run time with MenuReopenClick.
        TItem("MenuReopen", "&Reopen").Sub({}),
        TItem("MenuSave", "&Save").Key("Ctrl+S").Click(&TFormMain::MenuSaveClick).ChangesDocument(),
        TItem("MenuSaveAs", "Save &as").Click(&TFormMain::MenuSaveAsClick).ChangesDocument(),
        TItem("", "&Close").Click(&TFormMain::MenuCloseClick),
        TItem("MenuBackupTo", "&Backup to").Click(&TFormMain::MenuBackupToClick).ChangesDocument(),
        TItem("MenuFileImport", "&Import")
            .ChangesDocument()
            .Sub({
                TItem("", "Into &Article")
                    .Sub({
                        TItem("MenuFileImportArticle", "Te&xt file")
                            .Click(&TFormMain::MenuFileImportArticleClick),
                    }),
                TItem("MenuImportIntoTree", "Into &Tree")
                    .Sub({
                        TItem("", "&Vornell file").Click(&TFormMain::MenuFileImportTreeClick),
                        TItem("", "&Comma Separated file").Click(&TFormMain::csvfile1Click),
                        TItem("", "Te&xt file(s)").Click(&TFormMain::Nodes1Click),
                    }),
            }),
        TItem("MenuFileExport", "&Export")
            .ChangesDocument()
            .Sub({
                TItem("MenuExportArticle", "&Article")
                    .Sub({
                        TItem("", "As &text file")
                            .Click(&TFormMain::MenuFileExportArticleAsTextFileClick),
                        TItem("", "As &HTML file").Click(&TFormMain::AsHTMLfile1Click),
                    }),
                TItem("MenuExportSubtree", "Sub&tree")
                    .Sub({
                        TItem("", "As Vorn&ell file")
                            .Click(&TFormMain::MenuFileExportSubtreeAsVornellFileClick),
                        TItem("", "As &text file")
                            .Click(&TFormMain::MenuFileExportSubtreeAsTextFileClick),
                        TItem("", "As &HTML").Click(&TFormMain::MenuExportSubtreeHTMLClick),
                    }),
            }),
        TItem("", "&Print")
            .Sub({
                TItem("", "&Article").Click(&TFormMain::MenuFilePrintArticleClick),
                TItem("", "&Subtree")
                    .Sub({
                        // One handler for all subtree prints: the clicked item says which.
                        TItem("MenuFilePrintSubtreeNodesandarticles", "Nodes and &articles")
                            .Click(&TFormMain::MenuFilePrintSubtreeNodesClick),
                        TItem("MenuFilePrintSubtreeNodes", "&Nodes")
                            .Click(&TFormMain::MenuFilePrintSubtreeNodesClick),
                    }),
            }),
        TItem("", "Printer set&up").Click(&TFormMain::Pr1Click),
        TItem("MenuExit", "E&xit").Click(&TFormMain::MenuExitClick),
        // New items go after the ones the menu has always had.
        TItem("MenuEarlierVersions", "Earlier &versions...")
            .Key("Ctrl+Shift+V")
            .Click(&TFormMain::MenuEarlierVersionsClick),
    };
}

// The main menu's copy of the search modes; BuildDropDownSearch lists the same seven modes in the
// same order under other names and in another radio group. Both start with the subtree node titles
// checked, and the two defaults have to agree, or the menus would show different modes at the
// start. Except for the total tree mode, the matching entries run the same handler.
std::vector<TMenuEntry> SearchModeItems()
{
    return {
        TItem("MenuSearchSubtreeArticlesAndNodes", "Subtree")
            .Click(&TFormMain::MenuSearchSubtreeArticlesAndNodesClick)
            .Radio(RadioSearchMode),
        TItem("MenuSearchAllArticlesandNodes", "Total Tree")
            .Click(&TFormMain::MenuSearchAllArticlesandNodesClick)
            .Radio(RadioSearchMode),
        Separator(),
        TItem("MenuSearchSubtreeArticles", "&Subtree Articles")
            .Click(&TFormMain::SearchSubtreeArticlesClick)
            .Radio(RadioSearchMode),
        TItem("MenuSearchAllArticles", "&All articles")
            .Click(&TFormMain::PopupSearchAllArticlesClick)
            .Radio(RadioSearchMode),
        Separator(),
        TItem("MenuSearchSubtreeNodeTitles", "&Subtree nodes")
            .Click(&TFormMain::SearchSubtreeNodesClick)
            .Radio(RadioSearchMode, true),
        TItem("MenuSearchAllNodeTitles", "&All nodes")
            .Click(&TFormMain::PopupSearchAllNodesClick)
            .Radio(RadioSearchMode),
        Separator(),
        TItem("MenuSearchArticle", "&Current Article")
            .Click(&TFormMain::PopupSearchArticleClick)
            .Radio(RadioSearchMode),
    };
}

// The "Search &Mode" entry has no name, yet its items can still be found by theirs: FindMenuEntry
// goes into the children of unnamed entries too. Search again shares its handler with the
// toolbar's Find Again button, so a change to that handler affects both.
std::vector<TMenuEntry> SearchMenu()
{
    return {
        TItem("StartSearch1", "&Start Search").Key("Ctrl+F").Click(&TFormMain::StartSearch1Click),
        // Enabled only after a search has found something.
        TItem("MenuSearchAgain", "Search again")
            .Key("F3")
            .Click(&TFormMain::PopupFindAgainClick)
            .Disabled(),
        TItem("EnterSearchWindow1", "&Enter Search Text")
            .Click(&TFormMain::EnterSearchWindow1Click),
        Separator(),
        TItem("", "Search &Mode").Sub(SearchModeItems()),
        TItem("MenuCaseSensitive", "&Case sensitive")
            .Click(&TFormMain::MenuCaseSensitiveClick)
            .Check(false),
        // New items go after the ones the menu has always had.
        TItem("MenuFindInNotebook", "Find in &notebook...")
            .Key("Ctrl+Shift+G")
            .Click(&TFormMain::MenuFindInNotebookClick),
    };
}

std::vector<TMenuEntry> ImeModeItems()
{
    // The order is the index of the stored check marks ("menu0" to "menu8").
    const std::pair<const char*, const char*> modes[] = {
        { "MenuIMEModeAutomatic", "&Automatic" },
        { "MenuIMEModeSingleAlpha", "Singlie-width alpha" },
        { "MenuIMEModeDoubleAlpha", "Double-width alpha" },
        { "MenuIMEModeHiragana", "Hiragana" },
        { "MenuIMEModeSingleKatakana", "Single-width Katakana" },
        { "MenuIMEModeDoubleKatakana", "Double-width Katakana" },
        { "MenuIMEModeDoubleChinese", "Double-width Chinese" },
        { "MenuIMEModeSingleHanguel", "Single-width Hanguel" },
        { "MenuIMEModeDoubleHanguel", "Double-width Hanguel" },
    };
    // Filled in a loop because the nine modes differ in name and caption alone. They share one
    // handler, which therefore depends on being told which entry was clicked.
    std::vector<TMenuEntry> items;
    // The position in the table is the stored index: Automatic is 0, Hiragana is 3 and the last
    // Hanguel mode is 8. A mode inserted in the middle would shift those after it, and a stored
    // mark would then select the wrong one. The argument items.empty() is worked out before
    // push_back adds the entry, so it is true for Automatic and false for the eight that follow,
    // which leaves one mode checked.
    for (const auto& [name, caption] : modes)
        items.push_back(TItem(name, caption)
                            .Click(&TFormMain::MenuIMEModeClick)
                            .Radio(RadioImeMode, items.empty()));
    return items;
}

// Placed below "&Options" in the View menu, not on the menu bar. The groups follow the part they
// affect: tree, article, printer and the program as a whole. The two background entries differ in
// name by the case of one letter as well as by the digit, "BackgroundColor1" and
// "Backgroundcolor2", and lookups compare names exactly.
std::vector<TMenuEntry> OptionsMenu()
{
    return {
        TItem("", "&Tree")
            .Sub({
                TItem("MenuTreeFont", "&Font").Click(&TFormMain::MenuTreeFontClick),
                TItem("BackgroundColor1", "&Background Color")
                    .Click(&TFormMain::BackgroundColor1Click),
                // Checked in the window; the stored value (false when missing) replaces it at
                // start.
                TItem("MenuTreeShowHints", "&Show Hints")
                    .Click(&TFormMain::MenuTreeShowHintsClick)
                    .Check(true),
            }),
        TItem("", "&Article")
            .Sub({
                TItem("MenuArticleFont", "&Font").Click(&TFormMain::MenuArticleFontClick),
                TItem("Backgroundcolor2", "&Background color")
                    .Click(&TFormMain::Backgroundcolor2Click),
                TItem("MenuArticleAllowTabs", "Allow &Tabs")
                    .Hint(
                        "If checked, the tab key is used for inserting tabs, ctrl-tab is used for "
                        "switching to the tree. If not checked, tabs are used for switching and "
                        "ctrl-tab for inserting tab characters.")
                    .Click(&TFormMain::MenuArticleAllowTabsClick)
                    .Check(true),
            }),
        TItem("", "&Printer")
            .Sub({
                TItem("", "&Font").Click(&TFormMain::MenuFilePrinterFontClick),
                TItem("", "&Setup").Click(&TFormMain::MenuFilePrinterClick),
            }),
        TItem("", "Vorn&ell")
            .Sub({
                TItem("MenuSaveOnExit", "&Save automatically on exit")
                    .Click(&TFormMain::MenuSaveOnExitClick)
                    .Check(false),
                TItem("MenuKeepVersions", "Keep earlier &versions")
                    .Click(&TFormMain::MenuKeepVersionsClick)
                    .Check(true),
                TItem("MenuMinimizetoTray", "Show icon in System &Tray")
                    .Click(&TFormMain::MenuMinimizetoTrayClick)
                    .Check(false),
                TItem("MenuVornellFont", "&Font")
                    .Hint("Font settings for the search window and the article title")
                    .Click(&TFormMain::MenuVornellFontClick),
                TItem("MenuIMEMode", "IME Mode").Sub(ImeModeItems()),
            }),
    };
}

// Most marks in this menu state a wish that TFormMain::TimerUITimer carries out. A click on
// "Search" below "&Toolbars" flips that mark from off to on; the next tick sees that it differs
// from the mark in the toolbars popup, shows the bar and then sets the popup's mark to match. The
// pane layout, the status bar and the article title follow their entries at the tick in the same
// way.
std::vector<TMenuEntry> ViewMenu()
{
    // The three view entries share MenuViewClick, which checks the entry it is given; their radio
    // group clears the others. Starting with the first one checked means both panes are shown,
    // which is also the layout ApplyViewMode falls back to when neither pane is wanted alone.
    return {
        TItem("MenuViewTreeAndArticle", "Tree and Article")
            .Key("F10")
            .Click(&TFormMain::MenuViewClick)
            .Radio(RadioViewMode, true),
        TItem("MenuViewTree", "Tree only")
            .Key("F11")
            .Click(&TFormMain::MenuViewClick)
            .Radio(RadioViewMode),
        TItem("MenuViewArticle", "Article only")
            .Key("F12")
            .Click(&TFormMain::MenuViewClick)
            .Radio(RadioViewMode),
        Separator(),
        TItem("MenuToolbars", "&Toolbars")
            .Sub({
                TItem("MenuToolbarFile", "File")
                    .Click(&TFormMain::MenuToolbarFileClick)
                    .Check(true),
                TItem("MenuToolbarTreeEdit", "Tree Edit")
                    .Click(&TFormMain::MenuToolbarTreeEditClick)
                    .Check(true),
                TItem("MenuToolbarArticleEdit", "Article Edit")
                    .Click(&TFormMain::MenuToolbarArticleEditClick)
                    .Check(true),
                TItem("MenuToolbarView", "View")
                    .Click(&TFormMain::MenuToolbarViewClick)
                    .Check(true),
                TItem("MenuToolbarSearch", "Search")
                    .Click(&TFormMain::MenuToolbarSearchClick)
                    .Check(false),
            }),
        TItem("Statusbars1", "&Info bars")
            .Sub({
                TItem("MenuViewStatusbar", "&Status bar")
                    .Click(&TFormMain::MenuViewStatusbarClick)
                    .Check(true),
                TItem("MenuArticleTab", "&Article-title tab")
                    .Click(&TFormMain::MenuArticleTabClick)
                    .Check(true),
            }),
        Separator(),
        TItem("MenuWrap", "&Wrap text").Key("Ctrl+W").Click(&TFormMain::MenuWrapClick).Check(true),
        Separator(),
        TItem("Options1", "&Options").Sub(OptionsMenu()),
        TItem("MenuKeepOnTop", "&Keep on top").Click(&TFormMain::MenuKeepOnTopClick).Check(false),
    };
}

// The drag-and-drop help appears here and in the tree menu with one handler but two names,
// "Draganddrop2" and "Draganddrop1", so a lookup by name stays unambiguous.
std::vector<TMenuEntry> HelpMenu()
{
    return {
        TItem("", "&System info").Click(&TFormMain::Programstatistics1Click),
        TItem("", "&About").Click(&TFormMain::MenuAboutClick),
        // The same help text as the tree menu's "&Help with drag-and-drop".
        TItem("Draganddrop2", "Help on &drag-and-drop").Click(&TFormMain::Draganddrop1Click),
    };
}

// UpdateMenuStates runs when any main menu but "&File" opens.
std::vector<TMenuEntry> BuildMainMenu()
{
    // Edit starts with no entries, but Sub({}) still marks it as a submenu, so it is a menu and
    // not a command on the bar. File has no opening handler, so a state that must be fresh when
    // File opens cannot rely on OnMenuEnter.
    return {
        TItem("MenuFile", "&File").Sub(FileMenu()),
        TItem("MenuEdit", "&Edit").Click(&TFormMain::OnMenuEnter).Sub({}),
        TItem("", "&Search").Click(&TFormMain::OnMenuEnter).Sub(SearchMenu()),
        TItem("", "&View").Click(&TFormMain::OnMenuEnter).Sub(ViewMenu()),
        TItem("", "&Help").Click(&TFormMain::OnMenuEnter).Sub(HelpMenu()),
    };
}

// Several keys here are also used in the article menu with another meaning: Ctrl+C expands a whole
// subtree here but copies text there, and Ctrl+A expands one level here but selects all text
// there. Ctrl+Z and Ctrl+Shift with D, T or J are shared as well. The two sets must not be live at
// the same time, since Qt treats a key that matches two enabled shortcuts as ambiguous and
// triggers neither action.
std::vector<TMenuEntry> BuildPopupTree()
{
    // A key written into a caption, such as "(Ins)", is plain text and sets no shortcut, while Key
    // does. Changing such a key means changing the caption here and the tree's key handling
    // together. The spaces before the brackets line the texts up by eye.
    return {
        // The captions name the step: UpdateUndoActions keeps them.
        TItem("PopupTreeUndo", "&Undo")
            .Key("Ctrl+Z")
            .Click(&TFormMain::PopupTreeUndoClick)
            .Disabled(),
        TItem("PopupTreeRedo", "&Redo")
            .Key("Ctrl+Y")
            .AlsoKey("Ctrl+Shift+Z")
            .Click(&TFormMain::PopupTreeRedoClick)
            .Disabled(),
        Separator(),
        TItem("", "&Search")
            .MenuOnly()
            .Sub({
                TItem("", "Subtree").Click(&TFormMain::SubtreeNodesandArticles1Click),
                TItem("", "Subtree Articles only").Click(&TFormMain::PopupMenuSearchSubtreeClick),
                TItem("", "Subtree Nodes only")
                    .Click(&TFormMain::PopupMenuSearchSubtreeNodeTitlesClick),
            }),
        Separator(TagMenuOnly),
        // The keys in these captions belong to the tree's key handler, not to the items.
        TItem("PopupInsertNode", "&Insert node")
            .ChangesDocument()
            .Sub(ChangingDocument({
                TItem("PopupTreeAddNode", "&Child          (Ins)")
                    .Click(&TFormMain::PopupTreeAddNodeClick),
                TItem("InsertsiblingnodeBefore", "&Before       (Ctrl+Shift+Ins)")
                    .Click(&TFormMain::InsertsiblingnodeBeforeClick),
                TItem("Insertsiblingnodeafter", "&After          (Shift+Ins)")
                    .Click(&TFormMain::InsertsiblingnodeafterClick),
            })),
        TItem("PopupDeleteNode", "&Delete node (Del)")
            .Click(&TFormMain::PopupDeleteNodeClick)
            .ChangesDocument(),
        TItem("PopupTreeEdit", "&Edit node name")
            .Key("F2")
            .Click(&TFormMain::PopupTreeEditClick)
            .ChangesDocument(),
        TItem("Copynode1", "C&opy node")
            .Sub({
                TItem("PopupTreeCopy", "&Name").Click(&TFormMain::PopupTreeCopyClick),
                TItem("CopynodeFullpath1", "As &Hyperlink Address")
                    .Key("Ctrl+Shift+H")
                    .Click(&TFormMain::CopynodeFullpath1Click),
            }),
        TItem("PopupPasteNodeName", "&Paste node name")
            .ChangesDocument()
            .Sub(ChangingDocument({
                TItem("Fromclipboard1", "From cli&pboard").Click(&TFormMain::Fromclipboard1Click),
                TItem("MenuTreeInsertDate", "&Date")
                    .Key("Ctrl+Shift+D")
                    .Click(&TFormMain::MenuTreeInsertDateClick),
                TItem("MenuTreeInsertTime", "&Time")
                    .Key("Ctrl+Shift+T")
                    .Click(&TFormMain::MenuTreeInsertTimeClick),
                TItem("MenuTreeInsertDateandTime", "D&ate and Time")
                    .Key("Ctrl+Shift+J")
                    .Click(&TFormMain::MenuTreeInsertDateandTimeClick),
            })),
        TItem("PopupTreeMove", "&Move")
            .MenuOnly()
            .ChangesDocument()
            .Sub(ChangingDocument({
                TItem("PopupMenuTreeMoveUp", "Up           (Shift+Up)")
                    .Click(&TFormMain::PopupMenuTreeMoveUpClick),
                TItem("PopupMenuTreeMoveDown", "Down      (Shift+Down)")
                    .Click(&TFormMain::PopupMenuTreeMoveDownClick),
                TItem("PopupMenuTreeMoveLeft", "Left         (Shift+Left)")
                    .Click(&TFormMain::PopupMenuTreeMoveLeftClick),
                TItem("PopupMenuTreeMoveRight", "Right       (Shift+Right)")
                    .Click(&TFormMain::PopupMenuTreeMoveRightClick),
                TItem("Movesiblingsright1", "Next siblings move Right")
                    .Click(&TFormMain::Movesiblingsright1Click),
                TItem("Moveallchildrenonelevelup1", "All children move  Left")
                    .Click(&TFormMain::Moveallchildrenonelevelup1Click),
                TItem("Draganddrop1", "&Help with drag-and-drop")
                    .Click(&TFormMain::Draganddrop1Click),
            })),
        TItem("Collapse1", "&Collapse")
            .Sub({
                TItem("Collapseonelevel1", "Subtree (&one level)")
                    .Key("Ctrl+B")
                    .Click(&TFormMain::Collapseonelevel1Click),
                TItem("MenuCollapseTotalSubtree", "Subtree (&all levels)")
                    .Key("Ctrl+D")
                    .Click(&TFormMain::MenuCollapseTotalSubtreeClick),
                TItem("Totaltree1", "&Total tree")
                    .Sub({
                        TItem("Collapseonelevel2", "&One level")
                            .Click(&TFormMain::Collapseonelevel2Click),
                        TItem("Collapsetotaltree1", "&All levels")
                            .Click(&TFormMain::Collapsetotaltree1Click),
                    }),
            }),
        TItem("Expand1", "E&xpand")
            .Sub({
                TItem("Expandonelevel1", "Subtree (&one level)")
                    .Key("Ctrl+A")
                    .Click(&TFormMain::Expandonelevel1Click),
                TItem("MenuExpandTotalSubtree", "Subtree (&all levels)")
                    .Key("Ctrl+C")
                    .Click(&TFormMain::MenuExpandTotalSubtreeClick),
                TItem("PopupTreeTree", "Total &tree")
                    .Sub({
                        TItem("Expandonelevel2", "&One level")
                            .Click(&TFormMain::Expandonelevel2Click),
                    }),
            }),
        TItem("PopupTreeSort", "&Sort")
            .ChangesDocument()
            .Sub(ChangingDocument({
                TItem("MenuSortSubtreeAlphabetically", "&Subtree (one level)")
                    .Key("Ctrl+Shift+S")
                    .Hint("Sorts non recursively")
                    .Click(&TFormMain::MenuSortSubtreeAlphabeticallyClick),
                TItem("MenuSortTotalTree", "&Total tree (all levels)")
                    .Hint("Sorts recursively")
                    .Click(&TFormMain::MenuSortTotalTreeClick),
            })),
        Separator(TagMenuOnly),
        TItem("", "&Print")
            .MenuOnly()
            .Sub({
                // One handler for both: the clicked item says what is printed.
                TItem("PopupMenuPrintSubtreeNodesAndArticles", "Subtree nodes and &articles")
                    .Click(&TFormMain::MenuFilePrintSubtreeNodesClick),
                TItem("PopupMenuPrintSubtreeNodes", "Subtree &nodes")
                    .Click(&TFormMain::MenuFilePrintSubtreeNodesClick),
            }),
        // Never shown; read-only mode still disables it with the other editing entries.
        TItem("PopupTreeFile", "&File").MenuOnly().Hidden().ChangesDocument().Sub({}),
        Separator(TagMenuOnly),
        TItem("", "Subtree Statistics").MenuOnly().Click(&TFormMain::Statistics1Click),
    };
}

// Copy, select all, search and "&Go to" stay available in a read-only document.
std::vector<TMenuEntry> BuildPopupArticle()
{
    // Cut, Paste and Delete are also toolbar buttons through ItemButton, so their names must match
    // the rows in BuildToolbars, and a change to their enabled state shows in both places. The
    // setters write separate fields, so MenuOnly, Check and ChangesDocument may be chained in
    // whatever order reads best.
    return {
        TItem("PopupArticleUndo", "&Undo last edit")
            .Key("Ctrl+Z")
            .Click(&TFormMain::PopupArticleUndoClick)
            .ChangesDocument(),
        Separator(),
        TItem("PopupArticleCut", "Cu&t")
            .Key("Ctrl+X")
            .Click(&TFormMain::PopupArticleCutClick)
            .ChangesDocument(),
        TItem("PopupArticleCopy", "&Copy").Key("Ctrl+C").Click(&TFormMain::PopupArticleCopyClick),
        TItem("PopupArticlePaste", "&Paste")
            .Key("Ctrl+V")
            .Click(&TFormMain::PopupArticlePasteClick)
            .ChangesDocument(),
        TItem("PopupArticleDelete", "&Delete")
            .Key("Ctrl+Shift+Del")
            .Click(&TFormMain::PopupArticleDeleteClick)
            .ChangesDocument(),
        TItem("ArticlePopupSelectAll", "Select &all")
            .Key("Ctrl+A")
            .Click(&TFormMain::ArticlePopupSelectAllClick),
        TItem("PopupMenuAutomaticPaste", "Automatic paste")
            .Click(&TFormMain::PopupMenuAutomaticPasteClick)
            .Check(false)
            .MenuOnly()
            .ChangesDocument(),
        Separator(TagMenuOnly),
        TItem("Searcharticle1", "&Search article")
            .Click(&TFormMain::Searcharticle1Click)
            .MenuOnly(),
        TItem("Goto1", "&Go to")
            .Sub({
                TItem("Hyperlink1", "&Hyperlink").Key("Ctrl+H").Click(&TFormMain::HyperlinkClick),
                TItem("PopupArticleGotoStart", "&Start")
                    .Key("Ctrl+Home")
                    .Click(&TFormMain::PopupArticleGotoStartClick),
                TItem("PopupArticleGotoEnd", "&End")
                    .Key("Ctrl+End")
                    .Click(&TFormMain::PopupArticleGotoEndClick),
            }),
        Separator(),
        TItem("PopupArticleInsert", "&Insert")
            .ChangesDocument()
            .Sub({
                TItem("InsertHyperlinktoFile", "Hyperlink to &File")
                    .Key("Ctrl+Shift+F")
                    .Click(&TFormMain::InsertHyperlinktoFileClick),
                TItem("Date1", "&Date").Key("Ctrl+Shift+D").Click(&TFormMain::Date1Click),
                TItem("Time1", "&Time").Key("Ctrl+Shift+T").Click(&TFormMain::Time1Click),
                TItem("Dateandtime1", "D&ate and time")
                    .Key("Ctrl+Shift+J")
                    .Click(&TFormMain::Dateandtime1Click),
            }),
        TItem("PopupArticleFormat", "&Format")
            .ChangesDocument()
            .Sub({
                TItem("PopupUndoFormat", "&Undo last format")
                    .Click(&TFormMain::PopupUndoFormatClick),
                Separator(),
                TItem("Spacesatstartofline1", "Remove Spaces and returns")
                    .Key("Ctrl+Shift+2")
                    .Click(&TFormMain::Spacesatstartofline1Click),
                TItem("PopupLeadingSpaces", "Remove &Leading spaces")
                    .Key("Ctrl+Shift+1")
                    .Click(&TFormMain::PopupLeadingSpacesClick),
                Separator(),
                TItem("ToUpperCase1", "To Upper Case")
                    .Key("Ctrl+Shift+U")
                    .Click(&TFormMain::ToUpperCase1Click),
                TItem("ToLowerCase1", "To Lower Case")
                    .Key("Ctrl+Shift+L")
                    .Click(&TFormMain::ToLowerCase1Click),
            }),
    };
}

// The check marks here mirror what the refresh tick last applied, so all start unchecked; the
// clicks toggle the matching "&Toolbars" item instead.
std::vector<TMenuEntry> BuildPopupToolbars()
{
    // The entries have no names, so FindMenuEntry cannot find them. They stand in the same order
    // as the toolbars that BuildToolbars returns: file, article edit, tree edit, view, search. The
    // View menu lists tree edit before article edit, so it is no guide to the order here. With
    // File wanted and its mirror still unchecked, the first tick makes the bar visible and checks
    // the mirror.
    return {
        TItem("", "&File").Click(&TFormMain::MenuToolbarFileClick).Check(false),
        TItem("", "&Article Edit").Click(&TFormMain::PopupToolbarArticleEditClick).Check(false),
        TItem("", "&Tree Edit").Click(&TFormMain::PopupToolbarTreeEditClick).Check(false),
        TItem("", "&View").Click(&TFormMain::MenuToolbarViewClick).Check(false),
        TItem("", "&Search").Click(&TFormMain::MenuToolbarSearchClick).Check(false),
    };
}

// The menu of the search toolbar's start button, which refers to it by the name "DropDownSearch".
// It repeats the modes of SearchModeItems, so a mode added or removed in one list has to be
// changed in the other too.
std::vector<TMenuEntry> BuildDropDownSearch()
{
    // A radio group of its own keeps these marks apart from the main menu's. In a shared group,
    // checking the entry here would clear its counterpart there, and the two menus could not show
    // the same mode at once.
    return {
        TItem("PopupSearchSubtreeArticlesAndNodes", "Search Subtree")
            .Click(&TFormMain::MenuSearchSubtreeArticlesAndNodesClick)
            .Radio(RadioDropDownSearch),
        TItem("PopupSearchAllArticlesAndNodes", "Search Total Tree")
            .Click(&TFormMain::PopupSearchAllArticlesAndNodesClick)
            .Radio(RadioDropDownSearch),
        Separator(),
        TItem("PopupSearchSubtreeArticles", "Search Subtree Articles")
            .Click(&TFormMain::SearchSubtreeArticlesClick)
            .Radio(RadioDropDownSearch),
        TItem("PopupSearchAllArticles", "Search All Articles")
            .Click(&TFormMain::PopupSearchAllArticlesClick)
            .Radio(RadioDropDownSearch),
        Separator(),
        TItem("PopupSearchSubtreeNodes", "Search Subtree Nodes")
            .Click(&TFormMain::SearchSubtreeNodesClick)
            .Radio(RadioDropDownSearch, true),
        TItem("PopupSearchAllNodes", "Search All Nodes")
            .Click(&TFormMain::PopupSearchAllNodesClick)
            .Radio(RadioDropDownSearch),
        Separator(),
        TItem("PopupSearchArticle", "Search Article")
            .Click(&TFormMain::PopupSearchArticleClick)
            .Radio(RadioDropDownSearch),
    };
}

// Save and backup carry the read-only mark here as they do in the File menu, since these are
// separate entries with handlers of their own and take nothing over from there.
std::vector<TMenuEntry> BuildTrayMenu()
{
    return {
        TItem("Restore1", "&Restore").Click(&TFormMain::Restore1Click),
        TItem("Minimize1", "&Minimize").Click(&TFormMain::Minimize1Click),
        TItem("Maximize1", "&Maximize").Click(&TFormMain::Maximize1Click),
        Separator(),
        TItem("PopupTraySave", "&Save file")
            .Click(&TFormMain::PopupTraySaveClick)
            .ChangesDocument(),
        TItem("PopupTrayBackup", "&Backup to file")
            .Click(&TFormMain::PopupTrayBackupClick)
            .ChangesDocument(),
        Separator(),
        TItem("Close1", "&Close").Click(&TFormMain::Close1Click),
    };
}

// Describes the five toolbars from left to right in their buttons. For each, the fifth value names
// the entry below "&Toolbars" that says whether the bar is wanted, and the sixth is the handler
// for its close box. That handler unchecks the entry; at the next tick the entry is off while the
// mirror is still on, so the tick clears the mirror too. Without it the menu would keep a mark for
// a bar that is gone.
std::vector<TToolbarEntry> BuildToolbars()
{
    // The values are matched to the fields of TToolbarEntry by position, so a field added in the
    // middle of that type would shift those after it in all five tables.
    TToolbarEntry file { "ToolbarFile", "File", false, 0, "MenuToolbarFile",
        &TFormMain::ToolbarFileClose,
        {
            ItemButton("", "New", "MenuNew"),
            ItemButton("", "Open", "MenuOpen"),
            ItemButton("", "Save (Ctrl+S)", "MenuSave"),
            Button("", "Print", &TFormMain::ButtonPrintClick),
        } };
    // Each button is the article menu item of the same name, but for Copy: the refresh tick
    // enables the button only while the editor has the focus, and the item must stay enabled for
    // Ctrl+C in the editor.
    TToolbarEntry articleEdit { "ToolbarArticleEdit", "Article Edit", false, 0,
        "MenuToolbarArticleEdit", &TFormMain::ToolbarArticleEditClose,
        {
            ItemButton("ButtonCut", "Cut", "PopupArticleCut"),
            Button("ButtonCopy", "Copy", &TFormMain::PopupArticleCopyClick),
            ItemButton("ButtonPaste", "Paste", "PopupArticlePaste"),
            ItemButton("ButtonDelete", "Delete", "PopupArticleDelete"),
        } };
    // These buttons run handlers of their own and carry the read-only mark. TimerUITimer looks at
    // "ButtonInsertAfter" alone to decide whether the tree buttons need refreshing, and then asks
    // ReadOnlyAllows about each of them. That button therefore stands for the whole group and
    // should not be enabled or disabled separately.
    TToolbarEntry treeEdit { "ToolbarTreeEdit", "Tree Edit", false, 0, "MenuToolbarTreeEdit",
        &TFormMain::ToolbarTreeEditClose,
        {
            DocumentButton(
                "ButtonInsertBefore", "Insert node before", &TFormMain::ButtonInsertBeforeClick),
            DocumentButton("ButtonInsertAfter", "Insert node after (Enter)",
                &TFormMain::ButtonInsertAfterClick),
            DocumentButton(
                "ButtonAddChild", "Add child node (Ins)", &TFormMain::ButtonAddChildClick),
            DocumentButton(
                "ButtonDeleteNode", "Delete node (Del)", &TFormMain::ButtonDeleteNodeClick),
            DocumentButton("ButtonSortSubtree", "Sort subtree (Ctrl+Shift+S)",
                &TFormMain::ButtonSortSubtreeClick),
        } };
    // The view buttons run commands of their own; their down state follows the view items at the
    // refresh tick.
    TToolbarEntry view { "ToolbarView", "View", false, 0, "MenuToolbarView",
        &TFormMain::ToolbarViewClose,
        {
            ToggleButton("", "Show both tree and article (F10)",
                &TFormMain::ButtonShowTreeAndArticleClick, RadioViewButtons),
            ToggleButton(
                "", "Show tree only (F11)", &TFormMain::ButtonShowTreeClick, RadioViewButtons),
            ToggleButton("", "Show article only (F12)", &TFormMain::ButtonShowArticleClick,
                RadioViewButtons),
            ToolSeparator(),
            ItemButton("ButtonWordWrap", "Toggle wordwrap", "MenuWrap"),
        } };

    // Built as an ordinary button first, so that it keeps a command of its own; the next lines add
    // a menu to it. The entry thus has both a handler and a drop-down.
    TToolButtonEntry search
        = Button("ButtonSearch", "Start Search (ctrl-F)", &TFormMain::ButtonSearchClick);
    search.Kind = TToolItemKind::DropDown;
    // Must be the same text as the name of that menu in PopupMenuLayouts. It is a plain string, so
    // a mismatch is not caught when compiling.
    search.DropDownMenu = "DropDownSearch";
    TToolButtonEntry label;
    // A label has text to show but no command and no name, so it is filled in by hand instead of
    // through Button, whose arguments are a name, a hint and a handler.
    label.Kind = TToolItemKind::Label;
    label.Text = "Search text:  ";
    label.RightAligned = true;
    // Enter in the combo starts a search through its key handlers, not a click.
    TToolButtonEntry combo;
    // The name is what ties this entry to the search text box that other code uses, for example
    // when MenuVornellFontClick gives the box the chosen font.
    combo.Name = "ComboTextToSearch";
    combo.Kind = TToolItemKind::Combo;
    combo.Width = 194;
    // Find Again is not the menu item: the item is disabled until a search has found something,
    // the button is not. The case switch runs a command of its own, which the item mirrors.
    TToolbarEntry searchBar { "ToolbarSearch", "Search", true, 1, "MenuToolbarSearch",
        &TFormMain::ToolbarSearchClose,
        {
            search,
            Button("ToolbarButton971", "Find Again (F3)", &TFormMain::PopupFindAgainClick),
            ToggleButton(
                "ButtonCaseSensitive", "Case sensitive", &TFormMain::ButtonCaseSensitiveClick),
            label,
            combo,
            ToolSeparator(),
        } };
    // The order matches the entries of BuildPopupToolbars, so a new toolbar belongs at the same
    // place in both lists. The braced list copies the five entries, which happens once, when
    // ToolbarLayout is first called.
    return { file, articleEdit, treeEdit, view, searchBar };
}

} // namespace

// Works for menu entries made by Separator, whatever their tag. The caption has to be exactly one
// dash; a longer caption that contains a dash, such as the drag-and-drop help, is not a separator.
bool IsSeparator(const TMenuEntry& entry)
{
    return entry.Caption == "-";
}

const std::vector<TMenuEntry>& MainMenuLayout()
{
    // Built at the first call and kept until the program ends; C++ guarantees that this happens
    // once even if two threads arrive together. As the list is constant, references to it and
    // pointers into it stay valid, which FindMenuEntry and PopupMenuLayouts depend on. Changes
    // made at run time, such as check marks, belong to the actions and not to this table.
    static const std::vector<TMenuEntry> layout = BuildMainMenu();
    return layout;
}

// The table is separate from the main menu's, so a search for a name such as "PopupTreeSort" has
// to be given this list; MainMenuLayout does not contain it.
const std::vector<TMenuEntry>& PopupTreeLayout()
{
    static const std::vector<TMenuEntry> layout = BuildPopupTree();
    return layout;
}

// The toolbar's Cut, Paste and Delete buttons name entries of this list, while its File buttons
// name entries of the main menu, so resolving a button's item can take more than one table.
const std::vector<TMenuEntry>& PopupArticleLayout()
{
    static const std::vector<TMenuEntry> layout = BuildPopupArticle();
    return layout;
}

// Holds the starting state of the mirror marks, all off. What is really shown is read from the
// live items, not from here.
const std::vector<TMenuEntry>& PopupToolbarsLayout()
{
    static const std::vector<TMenuEntry> layout = BuildPopupToolbars();
    return layout;
}

const std::vector<TMenuEntry>& DropDownSearchLayout()
{
    static const std::vector<TMenuEntry> layout = BuildDropDownSearch();
    return layout;
}

// The one popup layout that PopupMenuLayouts lists without an opening handler.
const std::vector<TMenuEntry>& TrayMenuLayout()
{
    static const std::vector<TMenuEntry> layout = BuildTrayMenu();
    return layout;
}

// Refers to menu entries and to the search drop-down by name only, so this table can be built
// before or after the menu tables.
const std::vector<TToolbarEntry>& ToolbarLayout()
{
    static const std::vector<TToolbarEntry> layout = BuildToolbars();
    return layout;
}

// Collects the five popup menus with the names other tables use for them and the handler to run
// when they open. The first call also builds the five lists, since it takes their addresses.
const std::vector<TPopupMenuEntry>& PopupMenuLayouts()
{
    // UpdateMenuStates runs when any of them but the tray menu opens.
    static const std::vector<TPopupMenuEntry> layouts = {
        { "PopupTree", &TFormMain::OnMenuEnter, &PopupTreeLayout() },
        { "PopupArticle", &TFormMain::OnMenuEnter, &PopupArticleLayout() },
        { "PopupToolbars", &TFormMain::OnMenuEnter, &PopupToolbarsLayout() },
        { "DropDownSearch", &TFormMain::OnMenuEnter, &DropDownSearchLayout() },
        { "PopupMenuTray", {}, &TrayMenuLayout() },
    };
    // The entries hold pointers to the lists, not copies. This is sound because those lists are
    // function statics: they are complete before this one is, and so are destroyed after it.
    return layouts;
}

// Searches depth first and returns the first match in table order, or null if there is none.
// Looking for "MenuToolbarFile" in the main menu goes through File, Edit and Search without
// success, then into View and down into "&Toolbars". The result points into the given list, so
// that list must outlive it and must not change; passing a temporary would leave a dangling
// pointer. Names are compared exactly, including case.
const TMenuEntry* FindMenuEntry(const std::vector<TMenuEntry>& entries, std::string_view name)
{
    // Many entries and the separators have an empty name. Without this test an empty search text
    // would match the first of them, which in the main menu is "&Close" below File.
    if (name.empty())
        return nullptr;
    for (const TMenuEntry& entry : entries) {
        // The entry itself is tested before its children, so if a submenu and an item inside it
        // had the same name, the submenu would be found.
        if (entry.Name == name)
            return &entry;
        // A null result here only means that this branch has no match, so the loop goes on with
        // the next entry. For an entry without children the inner call finds nothing to loop over
        // and returns null at once, which ends the recursion.
        if (const TMenuEntry* found = FindMenuEntry(entry.Children, name))
            return found;
    }
    // Callers have to expect this result: a misspelt or renamed entry shows up here as null and
    // not as an error.
    return nullptr;
}

} // namespace vornell
