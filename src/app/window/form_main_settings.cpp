// SPDX-License-Identifier: GPL-3.0-or-later
// The settings the window keeps between runs: read at creation and start-up, written at close.
#include "app/window/form_main.h"

#include "app/treeview/visual_tree.h"
#include "settings/qx_registry.h"
#include "settings/registry_string_list.h"
#include "shell/window_system.h"
#include "tree/tree.h"

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

// Carries the window's state between the registry store and the live widgets, in both directions.
// ReadWindowSettings restores the toolbar layout, placement and check marks; LoadSettings restores
// the recent files, fonts, colors and backup directory; SaveSettings writes these back under the
// same keys. Reading and writing walk one shared table of check marks, so an entry added there is
// handled both ways. The reads are split into several IgnoreErrors blocks, so a failing value
// costs only what follows it in its own block.
struct TStoredCheck
{
    // Name in the store. Renaming one makes the state kept by earlier runs unreachable.
    const char* Value;
    // Name Action() looks up. An entry that finds no action is skipped on reading and on writing.
    const char* Item;
};

// The check marks kept under "MainForm\MenuItems", read and written one by one: the
// store keeps its keys sorted, so the order of the writes does not show.
constexpr TStoredCheck kStoredChecks[] = {
    { "filetoolbar_checked", "MenuToolbarFile" },
    { "article_edittoolbar_checked", "MenuToolbarArticleEdit" },
    { "tree_edittoolbar_checked", "MenuToolbarTreeEdit" },
    { "searchtoolbar_checked", "MenuToolbarSearch" },
    { "viewtoolbar_checked", "MenuToolbarView" },
    { "viewstatusbar_checked", "MenuViewStatusbar" },
    { "viewarticletab_checked", "MenuArticleTab" },
    { "searchallnodetitles_checked", "MenuSearchAllNodeTitles" },
    { "searchallarticles_checked", "MenuSearchAllArticles" },
    { "searchsubtreenodetitles_checked", "MenuSearchSubtreeNodeTitles" },
    { "searcharticle_checked", "MenuSearchArticle" },
    { "searchsubtreearticles_checked", "MenuSearchSubtreeArticles" },
    { "minimizetotray_checked", "MenuMinimizetoTray" },
    { "wordwrap_checked", "MenuWrap" },
    { "articleallowtabs_checked", "MenuArticleAllowTabs" },
    { "searchsubtreearticlesandnodes_checked", "MenuSearchSubtreeArticlesAndNodes" },
    { "searchallarticlesandnodes_checked", "MenuSearchAllArticlesandNodes" },
};

// Shared by the read and the write of the toolbar layout, which must use the same value name.
const QString kToolbarState = QStringLiteral("State");

} // namespace

QMenu* TFormMain::ReopenMenu() const
{
    return Menu("MenuReopen");
}

QMenu* TFormMain::ImeModeMenu() const
{
    return Menu("MenuIMEMode");
}

// The window group of the stored settings. A damaged value ends the group, keeping the defaults
// of what follows it.
void TFormMain::ReadWindowSettings()
{
    // The toolbar layout is restored before the protected block: a layout Qt cannot read is
    // left alone.
    IgnoreErrors([this] {
        // The layout is kept as Base64 text, which is pure ASCII, so toLatin1() loses nothing of
        // it.
        QString state;
        if (ReadSettingString(*Registry, SettingsKey::Toolbars, kToolbarState, state))
            restoreState(QByteArray::fromBase64(state.toLatin1()));
    });
    IgnoreErrors([this] {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QSize bounds = screen ? screen->geometry().size() : QSize(1024, 768);
        // Without a stored placement the window stays as it was created.
        if (const std::optional<TFormPlacement> placement
            = ReadFormPlacement(*Registry, SettingsKey::MainForm, bounds, frameGeometry())) {
            if (placement->Maximized) {
                setWindowState(windowState() | Qt::WindowMaximized);
            } else {
                // Under Wayland the compositor places the window; the size is the program's.
                if (WindowPositionSettable())
                    move(placement->Outer.topLeft());
                SetOuterSize(placement->Outer.size());
                // StayOnTop has three states: the first test asks whether a value was stored, and
                // the dereference passes that value on, so a stored false clears the flag. Qt
                // hides a visible window whose flags change; after the first show this would need
                // another show().
                if (placement->StayOnTop && KeepOnTopAvailable())
                    setWindowFlag(Qt::WindowStaysOnTopHint, *placement->StayOnTop);
            }
        }
        for (const TStoredCheck& check : kStoredChecks) {
            bool checked = false;
            // An absent value leaves the item's mark as it is. One that fails to read ends the
            // whole block, so the marks, IME mode and pane width after it keep their defaults.
            if (ReadSettingBool(
                    *Registry, SettingsKey::MenuItems, QLatin1String(check.Value), checked))
                if (QAction* item = Action(check.Item))
                    item->setChecked(checked);
        }
        if (QMenu* ime = ImeModeMenu())
            ProgramRegistry.ReadMenuChecks(SettingsKey::ImeMode, *ime);
        // Must come after the menu's marks are read; it also runs when there is no such menu.
        ApplyImeMode();
        // Taken from the real window flag, not from the store, so the mark is right even when
        // keeping on top was not available.
        if (QAction* keepOnTop = Action("MenuKeepOnTop"))
            keepOnTop->setChecked(windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        bool saveOnExit = false;
        ReadSettingBool(*Registry, SettingsKey::MainForm, QStringLiteral("SaveOnExit"), saveOnExit);
        MenuSaveOnExit->setChecked(saveOnExit);
        int paneWidth = 0;
        // A stored width below the pane's minimum is raised to it: with a minimum of 100, a stored
        // 40 gives 100.
        if (ReadSettingInteger(
                *Registry, SettingsKey::MainForm, QStringLiteral("PanelTree_Width"), paneWidth))
            TreePaneWidth = std::max(paneWidth, PanelTree->minimumWidth());
    });
    // A value of its own, after the group: a damaged one leaves the rest of the group read.
    IgnoreErrors([this] {
        bool keepVersions = true;
        // The mark is touched only when the read succeeds; otherwise the item keeps the state it
        // already has.
        if (ReadSettingBool(
                *Registry, SettingsKey::MainForm, QStringLiteral("KeepVersions"), keepVersions))
            Item("MenuKeepVersions").setChecked(keepVersions);
    });
}

// The appearance group, read once the window has its controls.
void TFormMain::LoadSettings()
{
    // A raw pointer: Registry must outlive the list's use of it, up to SaveToRegistry in
    // SaveSettings. All these fields are set before LoadFromRegistry, which takes no arguments to
    // say where to read.
    RecentFiles->Registry = Registry.get();
    RecentFiles->Capacity = 8;
    RecentFiles->ValuePrefix = QStringLiteral("RecentlyOpened");
    RecentFiles->RegistryKey = SettingsKey::FilesList;
    RecentFiles->OnItemClick = [this](QAction* entry) { MenuReopenClick(entry); };
    IgnoreErrors([this] { RecentFiles->LoadFromRegistry(); });
    RebuildReopenMenu();
    ArticleNode = nullptr;
    BackupDir.clear();
    IgnoreErrors([this] {
        // Starts as the widget's present font and is applied only if the read succeeds; it is
        // reloaded from the next widget before each further read.
        QFont font = VisualTree->font();
        std::optional<QColor> color;
        if (ReadFontSetting(*Registry, SettingsKey::Tree, font, color)) {
            VisualTree->setFont(OwnFont(font));
            TabsArticles->setFont(OwnFont(font));
            TreeColors.Text = color;
            ApplyPaneColors(VisualTree, TreeColors);
        }
        font = Article->font();
        if (ReadFontSetting(*Registry, SettingsKey::Article, font, color)) {
            Article->setFont(OwnFont(font));
            ArticleColors.Text = color;
            ApplyPaneColors(Article, ArticleColors);
        }
        font = this->font();
        if (ReadFontSetting(*Registry, SettingsKey::MainForm, font, FormTextColor)) {
            setFont(font);
            ComboTextToSearch->setFont(OwnFont(font));
            StatusBar->setFont(font);
        }
        // Backgrounds are read apart from the fonts, so one can be restored where no font was
        // stored.
        if (ReadColorSetting(*Registry, SettingsKey::Tree, TreeColors.Background))
            ApplyPaneColors(VisualTree, TreeColors);
        if (ReadColorSetting(*Registry, SettingsKey::Article, ArticleColors.Background))
            ApplyPaneColors(Article, ArticleColors);
        bool hints = false;
        ReadSettingBool(*Registry, SettingsKey::Tree, QStringLiteral("showhints"), hints);
        MenuTreeShowHints->setChecked(hints);
        // setChecked() does not emit triggered(), so the hints are switched here directly.
        ApplyTreeHints(hints);
        // The default for when no value is stored. If an earlier read in this block fails, this
        // line is not reached and BackupDir stays cleared.
        BackupDir = QStringLiteral("\\");
        ReadSettingString(
            *Registry, SettingsKey::FilesList, QStringLiteral("BackupDir"), BackupDir);
    });
    RebuildReopenMenu();
    UndoFormatLines->clear();
    ArticleHadFocus = false;
}

// Reads the live widgets and the selected node, so it must run while the controls and the tree
// still exist.
void TFormMain::SaveSettings()
{
    // Nothing here starts the timer again; a caller that goes on using the window has to.
    TimerUI->stop();
    ProgramRegistry.WriteFont(SettingsKey::Tree, VisualTree->font(), TreeColors.Text);
    ProgramRegistry.WriteFont(SettingsKey::Article, Article->font(), ArticleColors.Text);
    ProgramRegistry.WriteFont(SettingsKey::MainForm, font(), FormTextColor);
    // The flag tells whether the position can be set at all, the same test that guards move() on
    // reading.
    ProgramRegistry.WriteFormPlacement(SettingsKey::MainForm, *this, WindowPositionSettable());
    ProgramRegistry.WriteIntegerAt(
        SettingsKey::MainForm, QStringLiteral("PanelTree_Width"), TreePaneWidth);
    WriteSettingBool(*Registry, SettingsKey::MainForm, QStringLiteral("SaveOnExit"),
        MenuSaveOnExit->isChecked());
    WriteSettingBool(*Registry, SettingsKey::MainForm, QStringLiteral("KeepVersions"),
        Item("MenuKeepVersions").isChecked());
    ProgramRegistry.WriteStringAt(
        SettingsKey::FilesList, QStringLiteral("LastFile"), CurrentFileName);
    ProgramRegistry.WriteColor(SettingsKey::Tree, TreeColors.Background);
    ProgramRegistry.WriteBoolAt(
        SettingsKey::Tree, QStringLiteral("showhints"), MenuTreeShowHints->isChecked());
    ProgramRegistry.WriteColor(SettingsKey::Article, ArticleColors.Background);
    // saveState() returns binary data; Base64 makes it storable as a string, for example the bytes
    // 00 00 00 FF become "AAAA/w==".
    ProgramRegistry.WriteStringAt(
        SettingsKey::Toolbars, kToolbarState, QString::fromLatin1(saveState().toBase64()));
    for (const TStoredCheck& check : kStoredChecks)
        if (QAction* item = Action(check.Item))
            ProgramRegistry.WriteBoolAt(
                SettingsKey::MenuItems, QLatin1String(check.Value), item->isChecked());
    if (QMenu* ime = ImeModeMenu())
        ProgramRegistry.WriteMenuChecks(SettingsKey::ImeMode, *ime);
    SavePrinterFont();
    if (vornell::TTreeNode* selected = Selected()) {
        // A node pointer means nothing in the next run, so its position in the tree is stored. The
        // clamp keeps the cast in range: 3000000000 is written as 2147483647 instead of turning
        // negative.
        const std::size_t position = Nodes.AbsoluteIndex(selected);
        ProgramRegistry.WriteIntegerAt(SettingsKey::Tree, QStringLiteral("SelectedNode"),
            static_cast<int>(std::min<std::size_t>(position, INT_MAX)));
    } else {
        // Removes the position an earlier run stored, which would otherwise pass for the present
        // selection.
        ProgramRegistry.DeleteValueAt(SettingsKey::Tree, QStringLiteral("SelectedNode"));
    }
    RecentFiles->SaveToRegistry();
    ProgramRegistry.WriteStringAt(SettingsKey::FilesList, QStringLiteral("BackupDir"), BackupDir);
    // Values were written through both objects, so both are flushed, and only after the last
    // write.
    Registry->Flush();
    ProgramRegistry.Flush();
}
