#include "tree/tree.h"

#include <algorithm>

namespace vornell {

namespace {

const std::string kNoText;

} // namespace

TTree::TTree(TTreeNodes& nodes, ITreeViewState& view)
    : Nodes(nodes)
    , ViewState(view)
{
}

TTree::~TTree()
{
    ClearTree();
}

void TTree::FreeArticle(TTreeNode* node)
{
    if (node && node->Data())
        Nodes.SetData(node, nullptr);
}

void TTree::StoreArticle(TTreeNode* node, std::span<const std::string> lines)
{
    if (!node)
        return;
    if (!node->Data()) {
        SetArticle(node, lines);
    } else if (AllBlank(lines)) {
        FreeArticle(node);
    } else {
        node->Data()->Stream = JoinLines(lines);
    }
}

void TTree::StoreArticleText(TTreeNode* node, std::string text)
{
    if (!node)
        return;
    if (IsBlank(text))
        FreeArticle(node);
    else if (node->Data())
        node->Data()->Stream = std::move(text);
    else
        Nodes.SetData(node, std::make_unique<TNodeStorage>(std::move(text)));
}

void TTree::GetArticleLines(TTreeNode* node, TStringList& lines) const
{
    lines.clear();
    if (node && node->Data())
        lines = SplitTextLines(node->Data()->Stream);
}

const std::string& TTree::GetArticleText(const TTreeNode* node) const
{
    return node && node->Data() ? node->Data()->Stream : kNoText;
}

std::size_t TTree::GetArticleLength(const TTreeNode* node) const
{
    return GetArticleText(node).size();
}

TTreeNode* TTree::AddChildNode(TTreeNode* node, const std::string& title, bool select)
{
    TTreeNode* child = Nodes.AddChild(node, title);
    if (select) {
        if (node)
            ViewState.Expand(node, false);
        ViewState.Select(child);
        ViewState.StartTitleEdit(child);
    }
    return child;
}

TTreeNode* TTree::InsertNode(TTreeNode* node, bool before, const std::string& title, bool edit)
{
    TTreeNode* created;
    if (node) {
        created = Nodes.Insert(node, title);
        ViewState.ProcessPendingEvents();
        if (!before)
            Nodes.MoveTo(node, created, naInsert);
    } else {
        created = Nodes.AddChild(nullptr, title);
    }
    ViewState.Select(created);
    if (edit)
        ViewState.StartTitleEdit(created);
    return created;
}

void TTree::ClearTree()
{
    ViewState.Select(nullptr);
    if (TTreeNode* root = Nodes.GetFirstNode()) {
        ViewState.Collapse(root, true);
        DeleteSubtree(root);
    }
}

// Removing the whole branch at once releases every storage below it just as removing leaf after
// leaf would, without announcing each node.
void TTree::DeleteSubtree(TTreeNode* node)
{
    DeleteNode(node);
}

void TTree::DeleteNode(TTreeNode* node)
{
    if (node)
        Nodes.Delete(node);
}

void TTree::EditSelectedTitle()
{
    if (TTreeNode* node = ViewState.Selected())
        ViewState.StartTitleEdit(node);
}

void TTree::MoveNodeAsChild(TTreeNode* node, TTreeNode* target)
{
    if (node && target)
        Nodes.MoveTo(node, target, naAddChild);
}

std::string TTree::GetNodePath(const TTreeNode* node) const
{
    std::vector<const std::string*> titles;
    for (const TTreeNode* n = node; n; n = n->Parent())
        titles.push_back(&n->Text());
    std::string path;
    for (auto it = titles.rbegin(); it != titles.rend(); ++it) {
        if (it != titles.rbegin())
            path.push_back('/');
        path.append(**it);
    }
    return path;
}

TTreeNode* TTree::FindNodeByPath(TTreeNode* start, std::string_view path) const
{
    TTreeNode* node = start;
    for (;;) {
        const std::size_t slash = path.find('/');
        node = FindChildByTitle(node, path.substr(0, slash));
        if (!node || slash == std::string_view::npos)
            return node;
        path.remove_prefix(slash + 1);
    }
}

TTreeNode* TTree::FindChildByTitle(TTreeNode* parent, std::string_view title) const
{
    const std::string wanted = LowerAscii(Trim(title));
    if (wanted.empty())
        return parent;
    if (!parent) {
        TTreeNode* root = Nodes.GetFirstNode();
        return root && LowerAscii(Trim(root->Text())) == wanted ? root : nullptr;
    }
    for (std::size_t i = 0; i < parent->Count(); ++i) {
        if (LowerAscii(parent->Child(i)->Text()) == wanted)
            return parent->Child(i);
    }
    return nullptr;
}

void TTree::ConvertToUtf8()
{
    if (Encoding == TTextEncoding::Utf8)
        return;
    Encoding = TTextEncoding::Utf8;
    Nodes.ConvertTitles([](const std::string& title) { return Windows1252ToUtf8(title); });
    for (TTreeNode* node = Nodes.GetFirstNode(); node; node = node->GetNext()) {
        if (TNodeStorage* storage = node->Data())
            storage->Stream = Windows1252ToUtf8(storage->Stream);
    }
}

} // namespace vornell
