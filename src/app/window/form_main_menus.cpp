// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form_main.h"

#include "app/treeview/visual_tree.h"
#include "app/window/menu_layout.h"
#include "shell/color_scheme.h"
#include "shell/deferred_icon.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <tuple>

using vornell::TMenuEntry;
using vornell::TToolbarEntry;
using vornell::TToolButtonEntry;
using vornell::TToolItemKind;

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Hands the keys of the main menu's shortcuts to the window before a control takes them.
class TMenuShortcutGuard : public QObject
{
public:
    TMenuShortcutGuard(QObject* parent, std::function<bool(QWidget*, QKeyEvent&)> handler)
        : QObject(parent)
        , Handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
            && Handler(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event))) {
            // Left unaccepted, the key goes to the shortcut map.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QWidget*, QKeyEvent&)> Handler;
};

// What a toolbar button shows: the first of its names the desktop's icon theme has, else the
// icon of that name bundled in the resources (icons/LICENSE), and a short text where icons are
// not shown.
struct TButtonFace
{
    std::vector<const char*> ThemeNames;
    const char* Bundled;
    const char* Text;
};

const std::map<std::string, TButtonFace, std::less<>>& ButtonFaces()
{
    static const std::map<std::string, TButtonFace, std::less<>> faces = {
        { "New", { { "document-new" }, "document-new", "New" } },
        { "Open", { { "document-open" }, "document-open", "Open" } },
        { "Save (Ctrl+S)", { { "document-save" }, "document-save", "Save" } },
        { "Print", { { "document-print" }, "document-print", "Print" } },
        { "Cut", { { "edit-cut" }, "edit-cut", "Cut" } },
        { "Copy", { { "edit-copy" }, "edit-copy", "Copy" } },
        { "Paste", { { "edit-paste" }, "edit-paste", "Paste" } },
        { "Delete", { { "edit-delete" }, "edit-delete", "Del" } },
        { "Insert node before", { { "go-up" }, "go-up", "Before" } },
        { "Insert node after (Enter)", { { "go-down" }, "go-down", "After" } },
        { "Add child node (Ins)", { { "list-add" }, "list-add", "Child" } },
        { "Delete node (Del)", { { "list-remove" }, "list-remove", "Remove" } },
        { "Sort subtree (Ctrl+Shift+S)",
            { { "view-sort-ascending" }, "view-sort-ascending", "Sort" } },
        { "Show both tree and article (F10)",
            { { "view-split-left-right", "view-dual" }, "view-dual", "Both" } },
        { "Show tree only (F11)", { { "view-list-tree", "view-list" }, "view-list", "Tree" } },
        { "Show article only (F12)", { { "text-x-generic" }, "text-x-generic", "Article" } },
        { "Toggle wordwrap", { { "format-justify-fill" }, "format-justify-fill", "Wrap" } },
        { "Start Search (ctrl-F)", { { "edit-find" }, "edit-find", "Search" } },
        { "Find Again (F3)", { { "go-next" }, "go-next", "Again" } },
        { "Case sensitive",
            { { "format-text-uppercase", "font-x-generic" }, "font-x-generic", "Aa" } },
    };
    return faces;
}

QIcon FaceIcon(const TButtonFace& face)
{
    for (const char* name : face.ThemeNames)
        if (QIcon::hasThemeIcon(QLatin1String(name)))
            return QIcon::fromTheme(QLatin1String(name));
    // The bundled faces are symbolic: drawn light where the palette is dark. The 32 pixel images
    // serve screens scaled by 2.
    QList<TIconFile> files;
    for (int size : { 16, 32 })
        files.append(
            { QStringLiteral(":/icons/%1/%2.png").arg(size).arg(QLatin1String(face.Bundled)),
                QSize(size, size) });
    return SymbolicIcon(DeferredFileIcon(std::move(files)));
}

// A button that is a menu item keeps the item's caption; the face's text shows on the button only.
void SetButtonFace(QAction* button, const std::string& hint)
{
    const auto found = ButtonFaces().find(hint);
    const QString text = found == ButtonFaces().end() ? Q(hint) : QLatin1String(found->second.Text);
    if (button->text().isEmpty())
        button->setText(text);
    else
        button->setIconText(text);
    if (found == ButtonFaces().end())
        return;
    button->setIcon(FaceIcon(found->second));
    // A check mark says more in a menu than a sunken icon.
    if (button->isCheckable())
        button->setIconVisibleInMenu(false);
}

// Menus show tooltips only where their table gives hints: a button's hint is no menu tooltip.
bool HasHints(const std::vector<TMenuEntry>& entries)
{
    return std::any_of(entries.cbegin(), entries.cend(),
        [](const TMenuEntry& entry) { return !entry.Hint.empty(); });
}

template <typename Visit> void ForEachMenuItem(const QMenu* menu, const Visit& visit)
{
    for (QAction* action : menu->actions()) {
        visit(action);
        if (QMenu* sub = action->menu())
            ForEachMenuItem(sub, visit);
    }
}

// Qt's own interface for a toolbar keeps, as its name, the caption the toolbar had when the
// interface was made; this one reads the accessible name each time it is asked.
QAccessibleInterface* ToolbarAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("QToolBar") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::ToolBar);
}

} // namespace

void TFormMain::CreateMenusAndToolbars()
{
    // Before the first toolbar is made: an interface, once made, stays.
    QAccessible::installFactory(ToolbarAccessible);
    for (const TMenuEntry& entry : vornell::MainMenuLayout()) {
        auto* menu = new QMenu(Q(entry.Caption), this);
        menuBar()->addMenu(menu);
        Register(entry, menu->menuAction());
        if (!entry.Name.empty()) {
            menu->setObjectName(Q(entry.Name));
            Menus.emplace(entry.Name, menu);
        }
        // Checked first whenever it opens, whatever took Qt's focus on the way.
        if (entry.Name == "MenuEdit")
            connect(menu, &QMenu::aboutToShow, this, Guarded(&TFormMain::FollowFocusedPane));
        if (!entry.Handler.None())
            connect(menu, &QMenu::aboutToShow, this,
                [this, menu, handler = entry.Handler] { RunHandler(handler, menu->menuAction()); });
        BuildMenuEntries(entry.Children, menu);
    }
    for (const vornell::TPopupMenuEntry& popup : vornell::PopupMenuLayouts()) {
        auto* menu = new QMenu(this);
        menu->setObjectName(Q(popup.Name));
        Menus.emplace(popup.Name, menu);
        if (!popup.OpenHandler.None())
            connect(menu, &QMenu::aboutToShow, this,
                [this, handler = popup.OpenHandler] { RunHandler(handler, nullptr); });
        BuildMenuEntries(*popup.Items, menu);
        // A context menu's items take their keys only while it is open. The window's keys are the
        // main menu's, where the Edit menu holds copies of the focused pane's items; an item that
        // is also a toolbar button would otherwise take its key in every pane, and twice in its
        // own.
        ForEachMenuItem(menu, [](QAction* item) { item->setShortcutContext(Qt::WidgetShortcut); });
    }
    for (const TToolbarEntry& layout : vornell::ToolbarLayout())
        BuildToolbar(layout);

    // The members named after their items.
    static const std::pair<std::string_view, QMenu * TFormMain::*> menuMembers[] = {
        { "MenuEdit", &TFormMain::MenuEdit },
        { "MenuToolbars", &TFormMain::MenuToolbars },
        { "Statusbars1", &TFormMain::Statusbars1 },
        { "Options1", &TFormMain::Options1 },
        { "PopupTree", &TFormMain::PopupTree },
        { "PopupArticle", &TFormMain::PopupArticle },
        { "PopupToolbars", &TFormMain::PopupToolbars },
        { "DropDownSearch", &TFormMain::DropDownSearch },
        { "PopupMenuTray", &TFormMain::PopupMenuTray },
    };
    for (const auto& [name, member] : menuMembers) {
        this->*member = Menu(name);
        if (!(this->*member))
            throw std::logic_error("No menu " + std::string(name));
    }
    static const std::pair<std::string_view, QAction * TFormMain::*> actionMembers[] = {
        { "MenuViewTreeAndArticle", &TFormMain::MenuViewTreeAndArticle },
        { "MenuViewTree", &TFormMain::MenuViewTree },
        { "MenuViewArticle", &TFormMain::MenuViewArticle },
        { "MenuToolbarFile", &TFormMain::MenuToolbarFile },
        { "MenuToolbarTreeEdit", &TFormMain::MenuToolbarTreeEdit },
        { "MenuToolbarArticleEdit", &TFormMain::MenuToolbarArticleEdit },
        { "MenuToolbarView", &TFormMain::MenuToolbarView },
        { "MenuToolbarSearch", &TFormMain::MenuToolbarSearch },
        { "MenuViewStatusbar", &TFormMain::MenuViewStatusbar },
        { "MenuArticleTab", &TFormMain::MenuArticleTab },
        { "MenuWrap", &TFormMain::MenuWrap },
        { "MenuTreeFont", &TFormMain::MenuTreeFont },
        { "BackgroundColor1", &TFormMain::BackgroundColor1 },
        { "MenuTreeShowHints", &TFormMain::MenuTreeShowHints },
        { "MenuArticleFont", &TFormMain::MenuArticleFont },
        { "Backgroundcolor2", &TFormMain::Backgroundcolor2 },
        { "MenuVornellFont", &TFormMain::MenuVornellFont },
        { "PopupMenuAutomaticPaste", &TFormMain::PopupMenuAutomaticPaste },
        { "PopupUndoFormat", &TFormMain::PopupUndoFormat },
        { "MenuExit", &TFormMain::MenuExit },
        { "MenuSaveOnExit", &TFormMain::MenuSaveOnExit },
        { "ButtonCut", &TFormMain::ButtonCut },
        { "ButtonCopy", &TFormMain::ButtonCopy },
        { "ButtonPaste", &TFormMain::ButtonPaste },
        { "ButtonDelete", &TFormMain::ButtonDelete },
        { "ButtonInsertAfter", &TFormMain::ButtonInsertAfter },
        { "ButtonWordWrap", &TFormMain::ButtonWordWrap },
        { "ButtonSearch", &TFormMain::ButtonSearch },
        { "ButtonCaseSensitive", &TFormMain::ButtonCaseSensitive },
    };
    for (const auto& [name, member] : actionMembers)
        this->*member = &Item(name);
    static const std::pair<std::string_view, QToolBar * TFormMain::*> toolbarMembers[] = {
        { "ToolbarFile", &TFormMain::ToolbarFile },
        { "ToolbarArticleEdit", &TFormMain::ToolbarArticleEdit },
        { "ToolbarTreeEdit", &TFormMain::ToolbarTreeEdit },
        { "ToolbarView", &TFormMain::ToolbarView },
        { "ToolbarSearch", &TFormMain::ToolbarSearch },
    };
    for (const auto& [name, member] : toolbarMembers)
        this->*member = findChild<QToolBar*>(
            QString::fromUtf8(name.data(), qsizetype(name.size())), Qt::FindDirectChildrenOnly);
    ComboTextToSearch = findChild<QComboBox*>(QStringLiteral("ComboTextToSearch"));
    // The items whose buttons are actions of their own show the same icons.
    Item("PopupArticleCopy").setIcon(ButtonCopy->icon());
    Item("MenuSearchAgain").setIcon(Item("ToolbarButton971").icon());
    MenuFile = Item("MenuFile").menu();

    // PopupToolbars item i mirrors toolbar i of the layout.
    const std::vector<TToolbarEntry>& toolbars = vornell::ToolbarLayout();
    const QList<QAction*> mirrors = PopupToolbars->actions();
    std::vector<TToolbarSwitch> switches;
    for (std::size_t i = 0; i < toolbars.size(); ++i)
        switches.push_back({ findChild<QToolBar*>(Q(toolbars[i].Name)), &Item(toolbars[i].MenuItem),
            mirrors.at(qsizetype(i)), toolbars[i].CloseHandler });
    for (const char* name :
        { "ToolbarFile", "ToolbarView", "ToolbarSearch", "ToolbarArticleEdit", "ToolbarTreeEdit" })
        for (const TToolbarSwitch& toolbar : switches)
            if (toolbar.Bar->objectName() == QLatin1String(name))
                ToolbarSwitches.push_back(toolbar);
    for (std::size_t i = 0; i < ToolbarSwitches.size(); ++i) {
        // Hidden by anything but the tick (its close box, the window manager): a close.
        connect(
            ToolbarSwitches[i].Bar, &QToolBar::visibilityChanged, this, [this, i](bool visible) {
                if (!visible)
                    NoteToolbarHidden(ToolbarSwitches[i]);
            });
    }

    VisualTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VisualTree, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupTree->popup(VisualTree->viewport()->mapToGlobal(pos)); });
    // The editor opens PopupArticle itself, on the right button's release (ArticleMouseUp).
    GuardMenuShortcuts(Article);
    GuardMenuShortcuts(VisualTree);
    PrepareMenuShortcuts();
}

void TFormMain::BuildMenuEntries(const std::vector<TMenuEntry>& entries, QMenu* menu)
{
    menu->setToolTipsVisible(HasHints(entries));
    for (const TMenuEntry& entry : entries)
        BuildMenuItem(entry, menu);
}

QAction* TFormMain::BuildMenuItem(const TMenuEntry& entry, QMenu* menu)
{
    if (vornell::IsSeparator(entry)) {
        QAction* separator = menu->addSeparator();
        Register(entry, separator);
        return separator;
    }
    if (entry.Submenu) {
        auto* sub = new QMenu(Q(entry.Caption), menu);
        QAction* item = menu->addMenu(sub);
        if (!entry.Name.empty()) {
            sub->setObjectName(Q(entry.Name));
            Menus.emplace(entry.Name, sub);
        }
        Register(entry, item);
        if (!entry.Handler.None())
            connect(sub, &QMenu::aboutToShow, this,
                [this, item, handler = entry.Handler] { RunHandler(handler, item); });
        BuildMenuEntries(entry.Children, sub);
        return item;
    }
    auto* item = new QAction(Q(entry.Caption), this);
    item->setObjectName(Q(entry.Name));
    QList<QKeySequence> keys;
    for (const std::string* key : { &entry.Shortcut, &entry.AltShortcut })
        if (!key->empty())
            keys.append(QKeySequence::fromString(Q(*key), QKeySequence::PortableText));
    item->setShortcuts(keys);
    if (!entry.Hint.empty())
        item->setToolTip(Q(entry.Hint));
    item->setCheckable(entry.Checkable);
    item->setChecked(entry.Checked);
    AddToRadioGroup(entry.RadioGroup, item);
    menu->addAction(item);
    Register(entry, item);
    Commands.emplace(item, entry.Handler);
    connect(item, &QAction::triggered, this,
        [this, item](bool checked) { RunMenuItem(item, checked, item); });
    return item;
}

void TFormMain::Register(const TMenuEntry& entry, QAction* action)
{
    action->setVisible(entry.Visible);
    action->setEnabled(entry.Enabled);
    Entries.emplace(action, &entry);
    if (entry.ChangesDocument)
        DocumentCommands.push_back(action);
    if (!entry.Name.empty())
        Actions.emplace(entry.Name, action);
}

void TFormMain::AddToRadioGroup(int group, QAction* action)
{
    if (group == vornell::RadioNone)
        return;
    QActionGroup*& actionGroup = RadioGroups[group];
    if (!actionGroup)
        actionGroup = new QActionGroup(this);
    actionGroup->addAction(action);
}

QToolBar* TFormMain::BuildToolbar(const TToolbarEntry& layout)
{
    auto* bar = new QToolBar(Q(layout.Caption), this);
    bar->setObjectName(Q(layout.Name));
    bar->setAccessibleName(Q(layout.Caption) + QStringLiteral(" toolbar"));
    bar->setAllowedAreas(Dock971);
    // Floating, it is a window of its own that still takes the window's font.
    bar->setAttribute(Qt::WA_WindowPropagation);
    bar->setIconSize(QSize(16, 16));
    if (layout.DockRow > 0)
        addToolBarBreak(Dock971);
    addToolBar(Dock971, bar);
    for (const TToolButtonEntry& button : layout.Buttons) {
        if (button.Kind == TToolItemKind::Separator) {
            bar->addSeparator();
        } else if (button.Kind == TToolItemKind::Label) {
            auto* label = new QLabel(Q(button.Text), bar);
            label->setAlignment(
                (button.RightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            bar->addWidget(label);
        } else if (button.Kind == TToolItemKind::Combo) {
            auto* combo = new QComboBox(bar);
            combo->setObjectName(Q(button.Name));
            combo->setAccessibleName(QStringLiteral("Search text"));
            combo->setEditable(true);
            // The list of earlier texts is kept by the search commands. A completion from it
            // would search an earlier text in place of the one typed.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr);
            combo->setFocusPolicy(Qt::ClickFocus);
            if (button.Width > 0)
                combo->setFixedWidth(button.Width);
            bar->addWidget(combo);
        } else {
            QAction* action = button.Item.empty() ? new QAction(this) : &Item(button.Item);
            if (button.Item.empty()) {
                action->setObjectName(Q(button.Name));
                action->setCheckable(button.Toggle);
                AddToRadioGroup(button.RadioGroup, action);
                Commands.emplace(action, button.Handler);
                if (button.ChangesDocument)
                    DocumentCommands.push_back(action);
                // A toggle button has changed its state before its handler runs.
                connect(
                    action, &QAction::triggered, this, [this, action] { RunItem(action, action); });
            }
            SetButtonFace(action, button.Hint);
            action->setToolTip(Q(button.Hint));
            bar->addAction(action);
            QWidget* widget = bar->widgetForAction(action);
            widget->setObjectName(Q(button.Name));
            widget->setAccessibleName(Q(button.Hint));
            if (!button.Name.empty())
                Actions.emplace(button.Name, action);
            if (button.Kind == TToolItemKind::DropDown) {
                auto* toolButton = static_cast<QToolButton*>(widget);
                toolButton->setMenu(Menu(button.DropDownMenu));
                toolButton->setPopupMode(QToolButton::MenuButtonPopup);
            }
            if (layout.Name == "ToolbarView" && button.RadioGroup == vornell::RadioViewButtons)
                ViewButtons.push_back(action);
            if (layout.Name == "ToolbarTreeEdit")
                TreeEditButtons.push_back(action);
        }
    }
    // The close box, shown while the toolbar floats.
    auto* closeBox = new QAction(
        style()->standardIcon(QStyle::SP_TitleBarCloseButton), QStringLiteral("Close"), bar);
    closeBox->setObjectName(Q(layout.Name) + QStringLiteral("CloseBox"));
    closeBox->setToolTip(QStringLiteral("Close"));
    closeBox->setVisible(false);
    bar->addAction(closeBox);
    connect(closeBox, &QAction::triggered, bar, &QWidget::close);
    connect(bar, &QToolBar::topLevelChanged, closeBox, &QAction::setVisible);
    if (layout.DockRow > 0)
        connect(bar, &QToolBar::topLevelChanged, this, [this, bar](bool floating) {
            if (!floating)
                DockAtHome(bar);
        });
    // Shown once the stored check marks are known: its "&Toolbars" item tells.
    bar->hide();
    if (layout.InitiallyFloating)
        SetToolbarFloating(bar, true);
    return bar;
}

// A toolbar with a row of its own (the search toolbar) docks there, not in the row it was dropped
// on, which would then no longer fit.
void TFormMain::DockAtHome(QToolBar* bar)
{
    if (toolBarBreak(bar))
        return;
    const bool visible = !bar->isHidden();
    removeToolBar(bar);
    addToolBarBreak(Dock971);
    addToolBar(Dock971, bar);
    bar->setVisible(visible);
}

void TFormMain::SetToolbarFloating(QToolBar* bar, bool floating)
{
    // The toolbar keeps its place in the dock's layout while it floats: that is its home.
    const bool visible = !bar->isHidden();
    bar->setWindowFlags((floating ? Qt::Tool : Qt::Widget) | Qt::FramelessWindowHint);
    for (QAction* action : bar->actions())
        if (action->objectName() == bar->objectName() + QStringLiteral("CloseBox"))
            action->setVisible(floating);
    if (visible)
        bar->show();
}

void TFormMain::RunHandler(const vornell::TCommand& command, QAction* sender)
{
    if (command.None() || HandlersDetached)
        return;
    RunCommand([this, command, sender] {
        if (command.Plain)
            (this->*command.Plain)();
        else
            (this->*command.WithItem)(sender);
    });
}

void TFormMain::RunItem(QAction* item, QAction* sender)
{
    if (const auto found = Commands.find(item); found != Commands.end())
        RunHandler(found->second, sender);
}

void TFormMain::RunMenuItem(QAction* item, bool checkedNow, QAction* source)
{
    // Qt has flipped the mark already; the handlers find it as it was and set it themselves.
    // A radio item was checked by its group, which is what each of their handlers does.
    if (item->isCheckable() && !item->actionGroup())
        item->setChecked(!checkedNow);
    if (source)
        RunItem(source, source);
}

QAction& TFormMain::Item(std::string_view name) const
{
    const auto found = Actions.find(name);
    if (found == Actions.end())
        throw std::logic_error("No menu item " + std::string(name));
    return *found->second;
}

QAction* TFormMain::Action(std::string_view name) const
{
    if (const auto found = Actions.find(name); found != Actions.end())
        return found->second;
    if (!name.starts_with("edit_") || !MenuEdit)
        return nullptr;
    const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
    QAction* copy = nullptr;
    ForEachMenuItem(MenuEdit, [&](QAction* action) {
        if (!copy && action->objectName() == wanted)
            copy = action;
    });
    return copy;
}

QMenu* TFormMain::Menu(std::string_view name) const
{
    const auto found = Menus.find(name);
    return found == Menus.end() ? nullptr : found->second;
}

void TFormMain::BuildEditMenu(QMenu* target, QMenu* source)
{
    if (!target || !source)
        return;
    // The old copies go once control returns to the event loop: the copy whose command asked for
    // this rebuild may still be running.
    const QList<QAction*> old = target->actions();
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        QAction* action = *it;
        target->removeAction(action);
        if (QMenu* sub = action->menu(); sub && sub->parent() == target)
            sub->deleteLater();
        else if (action->parent() == target)
            action->deleteLater();
    }
    CopyMenuEntries(target, source, 1);
    EditMenuSource = source;
    PrepareMenuShortcuts();
}

void TFormMain::CopyMenuEntries(QMenu* target, QMenu* source, int level)
{
    for (QAction* original : source->actions()) {
        const auto entry = Entries.find(original);
        if (entry == Entries.end() || entry->second->Tag != 0)
            continue;
        const TMenuEntry& item = *entry->second;
        const QString name = QStringLiteral("edit_") + Q(item.Name);
        QAction* copy = nullptr;
        if (original->isSeparator()) {
            copy = new QAction(target);
            copy->setSeparator(true);
            target->addAction(copy);
        } else if (QMenu* sub = original->menu()) {
            auto* subCopy = new QMenu(original->text(), target);
            subCopy->setObjectName(name);
            subCopy->setToolTipsVisible(true);
            copy = target->addMenu(subCopy);
            if (level < 3)
                CopyMenuEntries(subCopy, sub, level + 1);
        } else {
            copy = new QAction(original->text(), target);
            copy->setShortcuts(original->shortcuts());
            copy->setIcon(original->icon());
            copy->setIconVisibleInMenu(original->isIconVisibleInMenu());
            copy->setCheckable(original->isCheckable());
            copy->setChecked(original->isChecked());
            target->addAction(copy);
            // The copy runs what its source runs, as the source would.
            connect(copy, &QAction::triggered, this,
                [this, copy, source = QPointer<QAction>(original)](
                    bool checked) { RunMenuItem(copy, checked, source.data()); });
        }
        copy->setObjectName(name);
        copy->setEnabled(original->isEnabled());
    }
}

void TFormMain::OnMenuEnter()
{
    UpdateMenuStates();
}

void TFormMain::UpdateMenuStates()
{
    const vornell::TTreeNode* selected = Selected();
    PopupUndoFormat->setEnabled(
        selected && selected == UndoFormatNode && UndoFormatLines && !UndoFormatLines->empty());
    const bool articleShown = !PanelArticle->isHidden();
    const bool treeShown = !PanelTree->isHidden();
    const bool articleUsable = Article->isEnabled() && articleShown;
    const bool treeUsable = VisualTree->isEnabled() && treeShown;
    const std::pair<const char*, bool> fileItems[] = {
        { "MenuExportArticle", articleUsable },
        { "MenuFileImportArticle", articleUsable },
        { "MenuExportSubtree", treeUsable },
        { "MenuImportIntoTree", treeUsable },
    };
    for (const auto& [name, enabled] : fileItems)
        Item(name).setEnabled(enabled);
    // The other search modes are never disabled; the drop-down follows the menu.
    const std::tuple<const char*, const char*, bool> searchModes[] = {
        { "MenuSearchAllNodeTitles", "PopupSearchAllNodes", treeShown },
        { "MenuSearchSubtreeNodeTitles", "PopupSearchSubtreeNodes", treeShown },
        { "MenuSearchArticle", "PopupSearchArticle", articleShown },
        { "MenuSearchSubtreeArticles", "PopupSearchSubtreeArticles", articleShown },
    };
    for (const auto& [menuItem, dropDownItem, enabled] : searchModes) {
        QAction& item = Item(menuItem);
        item.setEnabled(enabled);
        Item(dropDownItem).setEnabled(item.isEnabled());
    }
}

namespace {

int KeyOf(const QKeyEvent& key)
{
    if (key.key() == 0 || key.key() == Qt::Key_unknown)
        return 0;
    return QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())).toCombined();
}

} // namespace

void TFormMain::PrepareMenuShortcuts()
{
    MenuShortcuts.clear();
    for (QAction* top : menuBar()->actions()) {
        if (!top->menu())
            continue;
        ForEachMenuItem(top->menu(), [this](QAction* action) {
            for (const QKeySequence& key : action->shortcuts())
                MenuShortcuts[key[0].toCombined()].push_back(action);
        });
    }
}

bool TFormMain::IsMenuShortcut(const QKeyEvent& key) const
{
    const auto found = MenuShortcuts.find(KeyOf(key));
    if (found == MenuShortcuts.end())
        return false;
    return std::any_of(found->second.cbegin(), found->second.cend(),
        [](const QAction* action) { return action->isEnabled() && action->isVisible(); });
}

void TFormMain::GuardMenuShortcuts(QWidget* widget)
{
    if (!MenuShortcutGuard)
        MenuShortcutGuard = new TMenuShortcutGuard(this, [this](QWidget* watched, QKeyEvent& key) {
            if (!IsMenuShortcut(key))
                return false;
            MenuShortcutPressed(watched, key);
            return true;
        });
    widget->installEventFilter(MenuShortcutGuard);
}

// A key that runs a shortcut of the main menu never reaches the editor as a key press, but the
// key rule applies to it as to any other key.
void TFormMain::MenuShortcutPressed(QWidget* widget, QKeyEvent& key)
{
    if (widget == Article)
        RunCommand([&] {
            Article1KeyDown(key);
            ShowModifiedState();
        });
}
