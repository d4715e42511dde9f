// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/form_main.h"

#include "app/editor/article_keys.h"
#include "app/editor/article_text.h"
#include "app/platform/command_scope.h"
#include "app/treeview/qt_view_state.h"
#include "app/treeview/tree_model.h"
#include "app/treeview/visual_tree.h"
#include "tree/tree.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>

#include <algorithm>
#include <functional>

using vornell::TTreeNode;

namespace {

struct TSearchModeItems
{
    int Mode;
    const char* MenuItem;
    const char* DropDownItem;
};

// In the order SyncSearchMode looks for the checked item.
constexpr TSearchModeItems kSearchModes[] = {
    { vornell::AllNodeTitles, "MenuSearchAllNodeTitles", "PopupSearchAllNodes" },
    { vornell::AllArticles, "MenuSearchAllArticles", "PopupSearchAllArticles" },
    { vornell::SubtreeNodeTitles, "MenuSearchSubtreeNodeTitles", "PopupSearchSubtreeNodes" },
    { vornell::CurrentArticle, "MenuSearchArticle", "PopupSearchArticle" },
    { vornell::SubtreeArticles, "MenuSearchSubtreeArticles", "PopupSearchSubtreeArticles" },
    { vornell::SubtreeArticlesAndNodes, "MenuSearchSubtreeArticlesAndNodes",
        "PopupSearchSubtreeArticlesAndNodes" },
    { vornell::AllArticlesAndNodes, "MenuSearchAllArticlesandNodes",
        "PopupSearchAllArticlesAndNodes" },
};

const TSearchModeItems& ModeItems(int mode)
{
    return *std::find_if(std::begin(kSearchModes), std::end(kSearchModes),
        [mode](const TSearchModeItems& items) { return items.Mode == mode; });
}

// Hands the combo's key presses to the window before the combo acts on them.
class TComboKeyFilter : public QObject
{
public:
    TComboKeyFilter(QObject* watched, std::function<bool(const QKeyEvent&)> handler)
        : QObject(watched)
        , Handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && Handler(static_cast<const QKeyEvent&>(*event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QKeyEvent&)> Handler;
};

} // namespace

void TFormMain::ConnectSearchActions()
{
    StartSearch1 = &Item("StartSearch1");
    MenuSearchAgain = &Item("MenuSearchAgain");
    ToolbarButton971 = &Item("ToolbarButton971");
    MenuCaseSensitive = &Item("MenuCaseSensitive");

    const auto keys = [this](const QKeyEvent& key) {
        bool consumed = false;
        RunCommand(
            [&] { consumed = ComboTextToSearchKeyDown(key) || ComboTextToSearchKeyPress(key); });
        return consumed;
    };
    new TComboKeyFilter(ComboTextToSearch, keys);
    if (QLineEdit* edit = ComboTextToSearch->lineEdit())
        new TComboKeyFilter(edit, keys);
    // The record must never follow a node that is gone: a deleted subtree, or the whole tree of
    // a closed file.
    connect(TreeModel.get(), &TTreeModel::NodeAboutToBeDeleted, this,
        [this](const TTreeNode* node) { SearchState.ForgetNodes(node); });
}

void TFormMain::SetSearchText(const QString& text)
{
    SearchTextTyped = text;
    // A text the document's encoding cannot hold occurs nowhere in it; an empty one matches
    // nothing. Encoding it must not convert the document.
    SearchState.SearchText = DocumentCodec.EncodeUnconverted(text).value_or(std::string());
}

void TFormMain::ShowError(const QString& text)
{
    Dialogs.Beep();
    Dialogs.ShowMessage(QStringLiteral("ERROR:\r\r") + text);
}

void TFormMain::ShowSearchToolbar()
{
    if (!ToolbarSearch->isHidden())
        return;
    MenuToolbarSearch->setChecked(true);
    // Shown now, as the refresh tick would show it, so that the combo can take the focus.
    for (TToolbarSwitch& toolbar : ToolbarSwitches) {
        if (toolbar.Bar != ToolbarSearch)
            continue;
        PlaceFloatingToolbar(toolbar.Bar);
        toolbar.Bar->setVisible(true);
        toolbar.Applied->setChecked(true);
    }
}

void TFormMain::FocusSearchCombo()
{
    // A floating toolbar is a window of its own.
    if (QWidget* toolbarWindow = ComboTextToSearch->window(); toolbarWindow != this)
        toolbarWindow->activateWindow();
    ComboTextToSearch->setFocus(Qt::OtherFocusReason);
}

void TFormMain::GoToSearchCombo()
{
    ShowSearchToolbar();
    FocusSearchCombo();
}

void TFormMain::ButtonSearchClick()
{
    if (!Tree)
        return;
    const QString text = ComboTextToSearch->currentText();
    if (IsBlankText(text)) {
        Dialogs.Beep();
        if (!ToolbarSearch->isHidden()) {
            MenuToolbarSearch->setChecked(true);
            FocusSearchCombo();
        }
        return;
    }
    SearchState.CaseSensitive = ButtonCaseSensitive->isChecked();
    SetSearchText(text);
    SearchState.FoundInArticle = false;
    SearchState.FoundInTitle = false;
    SearchState.FoundNode = nullptr;

    const bool treeShown = !PanelTree->isHidden();
    const bool articleShown = !PanelArticle->isHidden();
    switch (SearchState.SearchType) {
    case vornell::AllArticles:
    case vornell::SubtreeArticles:
        if (!articleShown || !treeShown)
            return ShowError(QStringLiteral("Tree and/or articles are not visible"));
        break;
    case vornell::CurrentArticle:
        if (!articleShown)
            return ShowError(QStringLiteral("Article is not visible"));
        break;
    default:
        if (!treeShown)
            return ShowError(QStringLiteral("Tree is not visible"));
        break;
    }
    {
        TWaitCursor wait;
        Tree->NewSearch(SearchState);
    }
    ShowSearchResult(SearchState);
    AddSearchHistory();
}

void TFormMain::PopupFindAgainClick()
{
    if (!Tree)
        return;
    TWaitCursor wait;
    // The binding shows the selected node's article again. The editor keeps its selection when
    // the text it shows stays the same, so that the current-article mode moves on past its match.
    const QString shownBefore = Article->Text();
    // (A cursor would follow the text's replacement: the positions are kept as numbers.)
    const qsizetype anchorBefore = Article->AnchorPosition();
    const qsizetype positionBefore = Article->CaretPosition();
    VisualTreeChange();
    if (Article->Text() == shownBefore)
        Article->Select(anchorBefore, positionBefore);

    const bool treeShown = !PanelTree->isHidden();
    const bool articleShown = !PanelArticle->isHidden();
    switch (SearchState.SearchType) {
    case vornell::AllNodeTitles:
    case vornell::SubtreeNodeTitles:
        if (!treeShown)
            return ShowError(QStringLiteral("Tree is not visible"));
        break;
    case vornell::CurrentArticle:
        if (!articleShown)
            return ShowError(QStringLiteral("Article is not visible"));
        break;
    default:
        if (!treeShown || !articleShown)
            return ShowError(QStringLiteral("Tree and/or article is not visible"));
        break;
    }
    // The document may have moved to UTF-8 since the new search encoded the text.
    SetSearchText(SearchTextTyped);
    if (SearchState.SearchType != vornell::CurrentArticle) {
        Tree->FindAgain(SearchState);
        ShowSearchResult(SearchState);
        return;
    }
    // One character past the start of the editor's selection.
    const std::string_view text = Tree->GetArticleText(Selected());
    const qsizetype next = Article->SelectionStart() + 1;
    const auto articleStart = static_cast<std::int64_t>(DocumentCodec.BytePosition(text, next)) + 1;
    if (Tree->FindAgainInArticle(SearchState, articleStart))
        ShowSearchResult(SearchState);
}

void TFormMain::ShowSearchResult(vornell::TTreeSearchRecord search)
{
    const bool currentArticle = search.SearchType == vornell::CurrentArticle;
    if (currentArticle ? search.FoundPos <= 0 : !search.FoundNode) {
        MenuSearchAgain->setEnabled(false);
        Dialogs.Beep();
        Dialogs.ShowMessage(
            (currentArticle ? QStringLiteral("Not found: \r") : QStringLiteral("Not found:\r"))
            + SearchTextTyped);
        return;
    }
    // The focus goes to the tree or the editor, also from the combo of the floating toolbar.
    if (!isActiveWindow())
        activateWindow();
    if (currentArticle) {
        SelectFoundText(search);
        MenuSearchAgain->setEnabled(true);
        return;
    }
    VisualTree->setFocus();
    ViewState().Select(search.FoundNode);
    MenuSearchAgain->setEnabled(true);
    const bool inArticle = search.SearchType == vornell::AllArticles
        || search.SearchType == vornell::SubtreeArticles
        || ((search.SearchType == vornell::SubtreeArticlesAndNodes
                || search.SearchType == vornell::AllArticlesAndNodes)
            && search.FoundInArticle);
    if (search.SearchType == vornell::AllNodeTitles
        || search.SearchType == vornell::SubtreeNodeTitles)
        return;
    LetPendingEventsRun();
    if (inArticle)
        SelectFoundText(search);
}

// The match is given in bytes of the stored article; the editor shows that article (selecting
// the found node has bound it), so the bytes map onto its characters.
void TFormMain::SelectFoundText(const vornell::TTreeSearchRecord& search)
{
    Article->setFocus();
    const std::string_view text = Tree->GetArticleText(Selected());
    const auto from = static_cast<std::size_t>(std::max<std::int64_t>(search.FoundPos - 1, 0));
    const qsizetype last = Article->TextLength();
    const qsizetype start = std::min(DocumentCodec.EditorPosition(text, from), last);
    const qsizetype end
        = std::min(DocumentCodec.EditorPosition(text, from + search.SearchText.size()), last);
    Article->Select(start, end);
}

void TFormMain::StartSearch1Click()
{
    if (!ToolbarSearch->isHidden())
        ButtonSearchClick();
    else
        GoToSearchCombo();
}

void TFormMain::EnterSearchWindow1Click()
{
    GoToSearchCombo();
}

bool TFormMain::ComboTextToSearchKeyPress(const QKeyEvent& key)
{
    // The character the key types: 13 for Enter, also on the keypad.
    if (key.text() != QStringLiteral("\r"))
        return false;
    ButtonSearchClick();
    return true;
}

bool TFormMain::ComboTextToSearchKeyDown(const QKeyEvent& key)
{
    // F4 would open the list of earlier texts.
    constexpr int keyF4 = VirtualKey::F1 + 3;
    return VirtualKeyCode(key) == keyF4;
}

void TFormMain::AddSearchHistory()
{
    const QString text = ComboTextToSearch->currentText();
    SetSearchText(text);
    bool listed = false;
    for (int i = 0; i < ComboTextToSearch->count() && !listed; ++i)
        listed = ComboTextToSearch->itemText(i) == text;
    if (!listed && !text.isEmpty())
        ComboTextToSearch->addItem(text);
    ComboTextToSearch->setEditText(text);
}

void TFormMain::ButtonCaseSensitiveClick()
{
    MenuCaseSensitive->setChecked(ButtonCaseSensitive->isChecked());
}

void TFormMain::MenuCaseSensitiveClick()
{
    MenuCaseSensitive->setChecked(!MenuCaseSensitive->isChecked());
    ButtonCaseSensitive->setChecked(MenuCaseSensitive->isChecked());
}

void TFormMain::SyncSearchMode()
{
    for (const TSearchModeItems& items : kSearchModes) {
        if (!Item(items.MenuItem).isChecked())
            continue;
        QAction& dropDownItem = Item(items.DropDownItem);
        ToolbarSearch->setWindowTitle(dropDownItem.text());
        ToolbarSearch->setAccessibleName(dropDownItem.text() + QStringLiteral(" toolbar"));
        dropDownItem.setChecked(true);
        SearchState.SearchType = static_cast<std::uint8_t>(items.Mode);
        return;
    }
}

void TFormMain::SelectSearchMode(int mode)
{
    Item(ModeItems(mode).MenuItem).setChecked(true);
    SyncSearchMode();
    GoToSearchCombo();
}

void TFormMain::PopupSearchAllNodesClick()
{
    SelectSearchMode(vornell::AllNodeTitles);
}

void TFormMain::PopupSearchAllArticlesClick()
{
    SelectSearchMode(vornell::AllArticles);
}

void TFormMain::SearchSubtreeNodesClick()
{
    SelectSearchMode(vornell::SubtreeNodeTitles);
}

void TFormMain::SearchSubtreeArticlesClick()
{
    SelectSearchMode(vornell::SubtreeArticles);
}

void TFormMain::MenuSearchSubtreeArticlesAndNodesClick()
{
    SelectSearchMode(vornell::SubtreeArticlesAndNodes);
}

void TFormMain::MenuSearchAllArticlesandNodesClick()
{
    SelectSearchMode(vornell::AllArticlesAndNodes);
}

void TFormMain::PopupSearchAllArticlesAndNodesClick()
{
    SelectSearchMode(vornell::AllArticlesAndNodes);
}

void TFormMain::PopupSearchArticleClick()
{
    SelectSearchMode(vornell::CurrentArticle);
}

// The pop-up menus' entries choose the mode and go to the combo; they do not search.
void TFormMain::SearchShortcut(int mode)
{
    SelectSearchMode(mode);
    ShowSearchToolbar();
    LetPendingEventsRun();
    FocusSearchCombo();
}

void TFormMain::SubtreeNodesandArticles1Click()
{
    SearchShortcut(vornell::SubtreeArticlesAndNodes);
}

void TFormMain::PopupMenuSearchSubtreeClick()
{
    SearchShortcut(vornell::SubtreeArticles);
}

void TFormMain::PopupMenuSearchSubtreeNodeTitlesClick()
{
    SearchShortcut(vornell::SubtreeNodeTitles);
}

void TFormMain::Searcharticle1Click()
{
    SearchShortcut(vornell::CurrentArticle);
}
