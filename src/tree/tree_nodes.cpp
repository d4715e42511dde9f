#include "tree/tree_nodes.h"

#include "tree/node_storage.h"

#include <algorithm>

namespace vornell {

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent, std::string text)
    : Title(std::move(text))
    , ParentNode(parent)
    , NodeLevel(parent ? parent->NodeLevel + 1 : 0)
    , Owner(owner)
{
}

TTreeNode::~TTreeNode()
{
    // Every node destroyed in this loop has no children left, so no destructor recurses.
    std::vector<std::unique_ptr<TTreeNode>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TTreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children)
            pending.push_back(std::move(child));
        node->Children.clear();
    }
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    const auto& siblings = Owner->SiblingsOf(this);
    return IndexInParent + 1 < siblings.size() ? siblings[IndexInParent + 1].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    const auto& siblings = Owner->SiblingsOf(this);
    return IndexInParent > 0 ? siblings[IndexInParent - 1].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const
{
    if (!Children.empty())
        return Children.front().get();
    for (const TTreeNode* node = this; node; node = node->ParentNode) {
        if (TTreeNode* next = node->GetNextSibling())
            return next;
    }
    return nullptr;
}

TTreeNode* TTreeNode::GetNextWithin(const TTreeNode* root) const
{
    if (!Children.empty())
        return Children.front().get();
    for (const TTreeNode* node = this; node && node != root; node = node->ParentNode) {
        if (TTreeNode* next = node->GetNextSibling())
            return next;
    }
    return nullptr;
}

std::size_t TTreeNode::SubtreeCount() const
{
    std::size_t count = 0;
    for (const TTreeNode* n = this; n; n = n->GetNextWithin(this))
        ++count;
    return count;
}

bool TTreeNode::HasAsParent(const TTreeNode* ancestor) const
{
    if (!ancestor || ancestor->NodeLevel >= NodeLevel)
        return false;
    const TTreeNode* node = ParentNode;
    while (node && node->NodeLevel > ancestor->NodeLevel)
        node = node->ParentNode;
    return node == ancestor;
}

TTreeNodes::TTreeNodes() = default;

TTreeNodes::~TTreeNodes()
{
    Observer = nullptr;
    Clear();
}

std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::ChildList(TTreeNode* parent)
{
    return parent ? parent->Children : TopNodes;
}

const std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::SiblingsOf(const TTreeNode* node) const
{
    return node->ParentNode ? node->ParentNode->Children : TopNodes;
}

void TTreeNodes::Renumber(std::vector<std::unique_ptr<TTreeNode>>& list, std::size_t from)
{
    for (std::size_t i = from; i < list.size(); ++i)
        list[i]->IndexInParent = i;
}

bool TTreeNodes::AnnounceEach()
{
    if (!Observer)
        return false;
    if (UpdateCount == 0)
        return true;
    if (!ResetOpen) {
        ResetOpen = true;
        Observer->BeforeReset();
    }
    return false;
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, std::size_t row, const std::string& text)
{
    auto& list = ChildList(parent);
    const bool announce = AnnounceEach();
    if (announce)
        Observer->BeforeInsert(parent, row);
    auto node = std::make_unique<TTreeNode>(this, parent, text);
    TTreeNode* result = node.get();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(row), std::move(node));
    Renumber(list, row);
    ++NodeCount;
    if (announce)
        Observer->AfterInsert();
    return result;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text)
{
    return InsertAt(parent, ChildList(parent).size(), text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text)
{
    return InsertAt(parent, 0, text);
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text)
{
    return AddChild(sibling ? sibling->ParentNode : nullptr, text);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* node, const std::string& text)
{
    if (!node)
        return AddChild(nullptr, text);
    return InsertAt(node->ParentNode, node->IndexInParent, text);
}

void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node)
        return;
    const std::size_t removed = node->SubtreeCount();
    // Inside an update the reset opens first, so the view has noted its state before it hears
    // which nodes go.
    const bool announce = AnnounceEach();
    if (Observer)
        Observer->AboutToDelete(node);
    if (announce)
        Observer->BeforeRemove(node);
    auto& list = ChildList(node->ParentNode);
    const std::size_t row = node->IndexInParent;
    std::unique_ptr<TTreeNode> owned = std::move(list[row]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(row));
    Renumber(list, row);
    NodeCount -= removed;
    owned.reset();
    if (announce)
        Observer->AfterRemove();
}

void TTreeNodes::Clear()
{
    if (TopNodes.empty())
        return;
    const bool announce = Observer && UpdateCount == 0;
    if (announce)
        Observer->BeforeReset();
    else
        AnnounceEach();
    if (Observer)
        for (auto& top : TopNodes)
            Observer->AboutToDelete(top.get());
    TopNodes.clear();
    NodeCount = 0;
    if (announce)
        Observer->AfterReset();
}

void TTreeNodes::MoveTo(TTreeNode* node, TTreeNode* target, TNodeAttachMode mode)
{
    if (!node || node == target || (target && target->HasAsParent(node)))
        return;
    TTreeNode* newParent;
    std::size_t newRow;
    switch (mode) {
    case naAdd:
        newParent = target ? target->ParentNode : nullptr;
        newRow = ChildList(newParent).size();
        break;
    case naAddFirst:
        newParent = target ? target->ParentNode : nullptr;
        newRow = 0;
        break;
    case naAddChild:
        newParent = target;
        newRow = ChildList(newParent).size();
        break;
    case naAddChildFirst:
        newParent = target;
        newRow = 0;
        break;
    case naInsert:
    default:
        newParent = target ? target->ParentNode : nullptr;
        newRow = target ? target->IndexInParent : ChildList(nullptr).size();
        break;
    }
    auto& from = ChildList(node->ParentNode);
    const std::size_t oldRow = node->IndexInParent;
    // A move inside the same list that would land the node where it stands changes nothing.
    if (newParent == node->ParentNode && (newRow == oldRow || newRow == oldRow + 1))
        return;
    const bool announce = AnnounceEach();
    if (announce)
        Observer->BeforeMove(node, newParent, newRow);
    std::unique_ptr<TTreeNode> owned = std::move(from[oldRow]);
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(oldRow));
    Renumber(from, oldRow);
    if (newParent == node->ParentNode && newRow > oldRow)
        --newRow;
    auto& to = ChildList(newParent);
    to.insert(to.begin() + static_cast<std::ptrdiff_t>(newRow), std::move(owned));
    Renumber(to, newRow);
    node->ParentNode = newParent;
    const int shift = (newParent ? newParent->NodeLevel + 1 : 0) - node->NodeLevel;
    if (shift != 0) {
        for (TTreeNode* n = node; n; n = n->GetNextWithin(node))
            n->NodeLevel += shift;
    }
    if (announce)
        Observer->AfterMove();
}

void TTreeNodes::SetText(TTreeNode* node, const std::string& text)
{
    if (!node || node->Title == text)
        return;
    node->Title = text;
    if (AnnounceEach())
        Observer->TitleChanged(node);
}

template <typename Change> void TTreeNodes::AsLayoutChange(Change change)
{
    const bool announce = AnnounceEach();
    if (announce)
        Observer->BeforeLayoutChange();
    change();
    if (announce)
        Observer->AfterLayoutChange();
}

void TTreeNodes::ConvertTitles(const std::function<std::string(const std::string&)>& convert)
{
    AsLayoutChange([&] {
        for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
            node->Title = convert(node->Title);
    });
}

void TTreeNodes::SetData(TTreeNode* node, std::unique_ptr<TNodeStorage> storage)
{
    if (node)
        node->Storage = std::move(storage);
}

std::unique_ptr<TNodeStorage> TTreeNodes::TakeData(TTreeNode* node)
{
    return node ? std::move(node->Storage) : nullptr;
}

void TTreeNodes::SortChildren(TTreeNode* parent,
    const std::function<bool(const TTreeNode&, const TTreeNode&)>& less, bool recurse)
{
    AsLayoutChange([&] {
        std::vector<TTreeNode*> pending { parent };
        while (!pending.empty()) {
            TTreeNode* current = pending.back();
            pending.pop_back();
            auto& list = ChildList(current);
            std::stable_sort(list.begin(), list.end(),
                [&](const std::unique_ptr<TTreeNode>& a, const std::unique_ptr<TTreeNode>& b) {
                    return less(*a, *b);
                });
            Renumber(list, 0);
            if (recurse)
                for (auto& child : list)
                    if (child->HasChildren())
                        pending.push_back(child.get());
        }
    });
}

TTreeNode* TTreeNodes::Item(std::size_t i) const
{
    if (i >= NodeCount)
        return nullptr;
    TTreeNode* node = GetFirstNode();
    while (node && i > 0) {
        node = node->GetNext();
        --i;
    }
    return node;
}

std::size_t TTreeNodes::AbsoluteIndex(const TTreeNode* node) const
{
    std::size_t index = 0;
    for (const TTreeNode* n = GetFirstNode(); n && n != node; n = n->GetNext())
        ++index;
    return index;
}

void TTreeNodes::BeginUpdate()
{
    ++UpdateCount;
}

void TTreeNodes::EndUpdate()
{
    if (UpdateCount == 0)
        return;
    if (--UpdateCount == 0)
        FlushReset();
}

void TTreeNodes::FlushReset()
{
    if (!ResetOpen)
        return;
    ResetOpen = false;
    if (Observer)
        Observer->AfterReset();
}

} // namespace vornell
