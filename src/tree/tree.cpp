#include "tree/tree.h"

#include <algorithm>

namespace vornell {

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
        Nodes.SetData(node, TNodeStorage());
}

void TTree::StoreArticle(TTreeNode* node, std::span<const std::string> lines)
{
    SetArticle(node, lines);
}

void TTree::StoreArticleText(TTreeNode* node, std::string_view text)
{
    if (!node)
        return;
    if (IsBlank(text))
        FreeArticle(node);
    else
        Nodes.SetData(node, TNodeStorage(text));
}

void TTree::GetArticleLines(TTreeNode* node, TStringList& lines) const
{
    lines.clear();
    if (node && node->Data())
        lines = SplitTextLines(node->Data()->Text());
}

std::string_view TTree::GetArticleText(const TTreeNode* node) const
{
    return node && node->Data() ? node->Data()->Text() : std::string_view();
}

std::size_t TTree::GetArticleLength(const TTreeNode* node) const
{
    return GetArticleText(node).size();
}

TTreeNode* TTree::AddChildNode(TTreeNode* node, const std::string& title, TTitleEdit edit)
{
    TTreeNode* child = Nodes.AddChild(node, title);
    if (edit == TTitleEdit::Start) {
        if (node)
            ViewState.Expand(node, false);
        ViewState.Select(child);
        ViewState.StartTitleEdit(child);
    }
    return child;
}

TTreeNode* TTree::InsertNode(
    TTreeNode* node, TInsertPlace place, const std::string& title, TTitleEdit edit)
{
    TTreeNode* created;
    if (node) {
        created = Nodes.Insert(node, title);
        ViewState.ProcessPendingEvents();
        if (place == TInsertPlace::After)
            Nodes.MoveTo(node, created, naInsert);
    } else {
        created = Nodes.AddChild(nullptr, title);
    }
    ViewState.Select(created);
    if (edit == TTitleEdit::Start)
        ViewState.StartTitleEdit(created);
    return created;
}

void TTree::ClearTree()
{
    ViewState.Select(nullptr);
    // Every top-level node: the document may hold more than its root.
    while (TTreeNode* top = Nodes.GetFirstNode()) {
        ViewState.Collapse(top, true);
        DeleteSubtree(top);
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
        MoveNode(node, target, naAddChild);
}

bool TTree::MoveNode(TTreeNode* node, TTreeNode* target, TNodeAttachMode mode)
{
    if (!Nodes.MoveTo(node, target, mode))
        return false;
    if (TTreeNode* parent = node->Parent())
        ViewState.Expand(parent, false);
    return true;
}

bool TTree::MoveNodeUp(TTreeNode* node)
{
    TTreeNode* previous = node ? node->GetPrevSibling() : nullptr;
    return previous && MoveNode(node, previous, naInsert);
}

bool TTree::MoveNodeDown(TTreeNode* node)
{
    TTreeNode* next = node ? node->GetNextSibling() : nullptr;
    return next && MoveNode(next, node, naInsert);
}

bool TTree::MoveNodeRight(TTreeNode* node)
{
    TTreeNode* previous = node ? node->GetPrevSibling() : nullptr;
    return previous && MoveNode(node, previous, naAddChild);
}

bool TTree::MoveNodeLeft(TTreeNode* node)
{
    TTreeNode* parent = node ? node->Parent() : nullptr;
    if (!parent || parent == Nodes.GetFirstNode())
        return false;
    // One move to the place after the parent, where moving before the parent and then the
    // parent before the node would end as well.
    if (TTreeNode* after = parent->GetNextSibling())
        return MoveNode(node, after, naInsert);
    return MoveNode(node, parent, naAdd);
}

std::size_t TTree::MoveNextSiblingsRight(TTreeNode* node)
{
    if (!node)
        return 0;
    const std::size_t count = Nodes.SiblingsOf(node).size() - node->Index() - 1;
    if (count == 0 || !Nodes.MoveRange(node->GetNextSibling(), count, node, node->Count()))
        return 0;
    ViewState.Expand(node, false);
    return count;
}

std::size_t TTree::MoveChildrenLeft(TTreeNode* node)
{
    if (!node || !node->HasChildren())
        return 0;
    const std::size_t count = node->Count();
    if (!Nodes.MoveRange(node->getFirstChild(), count, node->Parent(), node->Index() + 1))
        return 0;
    if (TTreeNode* parent = node->Parent())
        ViewState.Expand(parent, false);
    return count;
}

bool TTree::AcceptsDrop(const TTreeNode* dragged, const TTreeNode* target)
{
    return dragged && target && target != dragged && target != dragged->Parent();
}

void TTree::DropNode(TTreeNode* dragged, TTreeNode* target, TDropKind kind)
{
    if (!AcceptsDrop(dragged, target))
        return;
    switch (kind) {
    case TDropKind::Child: {
        const bool wasExpanded = ViewState.IsExpanded(target);
        // The dragged node disappears into the collapsed target; the target is what the user
        // sees selected then.
        if (!wasExpanded)
            ViewState.Select(target);
        MoveNodeAsChild(dragged, target);
        if (!wasExpanded)
            ViewState.Collapse(target, false);
        break;
    }
    case TDropKind::NextSibling:
        if (TTreeNode* next = target->GetNextSibling())
            MoveNode(dragged, next, naInsert);
        else
            MoveNode(dragged, target, naAdd);
        break;
    case TDropKind::Nothing:
        break;
    }
}

void TTree::SortChildren(TTreeNode* node, const TTitleLess& less, TSortDepth depth)
{
    Nodes.SortChildren(node, less, depth);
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
        if (const TNodeStorage* storage = node->Data())
            Nodes.SetData(node, TNodeStorage(Windows1252ToUtf8(storage->Text())));
    }
}

} // namespace vornell
