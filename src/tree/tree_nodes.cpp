// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/tree_nodes.h"

#include <algorithm>
#include <iterator>

namespace vornell {

// Builds, walks and rearranges a tree of titled nodes in which each sibling list owns its nodes,
// and reports changes to one observer. Structural edits share a path: find the list through
// ChildList, ask AnnounceEach, change the list, Renumber it from the first affected row, then
// announce the end. Sibling steps and ancestor tests rely on the stored index and level, so an
// edit has to restore both before the tree is walked again. Inside an update, AnnounceEach opens a
// reset instead, which FlushReset closes. Walks and destruction use loops, so a deep chain costs
// no call stack.
TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent, std::string text)
    : Title(std::move(text))
    , ParentNode(parent)
    , NodeLevel(parent ? parent->NodeLevel + 1 : 0)
    , Owner(owner)
{
}

TTreeNode::~TTreeNode()
{
    // The subtree in document order, every node without its children, so that no destructor
    // recurses. The nodes go last first: memory given back is reused last given first, so that
    // the nodes of a file read next lie in document order again, as when they were read into
    // new memory (in the order they went, the nodes of a deep chain would lie backwards and
    // every step of a walk would miss the cache).
    std::vector<std::unique_ptr<TTreeNode>> pending(
        std::make_move_iterator(Children.rbegin()), std::make_move_iterator(Children.rend()));
    // Moving out of a vector's elements leaves null pointers behind; clearing drops them.
    Children.clear();
    std::vector<std::unique_ptr<TTreeNode>> inOrder;
    // With children A (holding B and C) and D, pending starts as D, A. A is taken first and pushes
    // C, then B, so inOrder becomes A, B, C, D and is freed as D, C, B, A.
    while (!pending.empty()) {
        std::unique_ptr<TTreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
            pending.push_back(std::move(*child));
        // From here the node has no children, so its own destructor finds nothing to unwind and
        // the nesting stays one call deep.
        node->Children.clear();
        inOrder.push_back(std::move(node));
    }
    while (!inOrder.empty())
        inOrder.pop_back();
}

// Takes constant time because the node knows its own row. That holds only while IndexInParent is
// current, which is why list edits end in Renumber.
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
    // A leaf continues with its own next sibling, or with that of the nearest ancestor that has
    // one. Running out of ancestors means this was the last node of the container.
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
    // The test against root comes before the sibling lookup, so root's own siblings are never
    // entered. This node must lie in root's subtree, otherwise the climb does not meet root and
    // runs on to the top.
    for (const TTreeNode* node = this; node && node != root; node = node->ParentNode) {
        if (TTreeNode* next = node->GetNextSibling())
            return next;
    }
    return nullptr;
}

std::size_t TTreeNode::SubtreeCount() const
{
    std::size_t count = 0;
    TSubtreeWalk walk(this, this);
    for (const TTreeNode* n = this; n; n = walk.Next(n))
        ++count;
    return count;
}

// A node is not its own ancestor, and a null ancestor gives false. Levels limit the climb: for a
// node at level 5 and a candidate at level 2, it goes from the parent at level 4 up to level 2 and
// compares once there.
bool TTreeNode::HasAsParent(const TTreeNode* ancestor) const
{
    if (!ancestor || ancestor->NodeLevel >= NodeLevel)
        return false;
    const TTreeNode* node = ParentNode;
    while (node && node->NodeLevel > ancestor->NodeLevel)
        node = node->ParentNode;
    return node == ancestor;
}

// Must be fed the node it returned last, since Resume and ClimbFrom describe that position. For
// root A with children B and C, and D under B: going from B to D stores C, D has no sibling and so
// takes C back, and after C the climb stops at A and gives null.
TTreeNode* TSubtreeWalk::Next(const TTreeNode* n)
{
    if (n->HasChildren()) {
        // Root's sibling is never asked for. A detached root has no parent, so the lookup would
        // land in the top-level list with an index that no longer belongs to it.
        if (n != Root)
            if (TTreeNode* sibling = n->GetNextSibling())
                Resume.push_back(sibling);
        return n->getFirstChild();
    }
    TTreeNode* next = n != Root ? n->GetNextSibling() : nullptr;
    // The latest sibling stored belongs to the deepest level left open, so taking from the back
    // keeps document order.
    if (!next && !Resume.empty()) {
        next = Resume.back();
        Resume.pop_back();
    }
    if (next) {
        // Nothing above it is kept: a later climb starts from it.
        if (Resume.empty())
            ClimbFrom = next;
        return next;
    }
    // Above where the walk came down no sibling is known.
    next = Climb(ClimbFrom);
    ClimbFrom = next;
    return next;
}

TTreeNode* TSubtreeWalk::Climb(const TTreeNode* node) const
{
    for (const TTreeNode* n = node; n && n != Root; n = n->Parent()) {
        if (TTreeNode* next = n->GetNextSibling())
            return next;
    }
    return nullptr;
}

TTreeNodes::TTreeNodes() = default;

TTreeNodes::~TTreeNodes()
{
    // Dropping the observer first keeps Clear from calling into a view while the container is
    // being destroyed.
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

// Nodes before from keep their index, so callers pass the first row that changed. An append
// touches one node, an insertion at row 0 touches the whole list.
void TTreeNodes::Renumber(std::vector<std::unique_ptr<TTreeNode>>& list, std::size_t from)
{
    for (std::size_t i = from; i < list.size(); ++i)
        list[i]->IndexInParent = static_cast<std::uint32_t>(i);
}

// Has to be called before the nodes change, because inside an update it may send BeforeReset. True
// means the caller sends its own before and after pair; false means no observer or a reset that
// covers the change.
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

// row must not exceed the length of the list; it is not clamped here. The callers pass the length,
// 0 or the index of an existing node.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, std::size_t row, const std::string& text)
{
    auto& list = ChildList(parent);
    const bool announce = AnnounceEach();
    if (announce)
        Observer->BeforeInsert(parent, row);
    auto node = std::make_unique<TTreeNode>(this, parent, text);
    TTreeNode* result = node.get();
    // Room for three children at first: the smallest block the heap gives holds as many, and
    // most lists never grow beyond, so that reading a file frees and merges fewer blocks.
    if (list.capacity() == 0)
        list.reserve(3);
    // The list may reallocate, but only the owning pointers move. Node addresses held elsewhere,
    // such as result, stay valid.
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
    // The new node takes this node's row, and Renumber pushes the node and its later siblings one
    // row on.
    return InsertAt(node->ParentNode, node->IndexInParent, text);
}

void TTreeNodes::Delete(TTreeNode* node)
{
    // The nodes go once the view has heard of their removal.
    Detach(node);
}

std::unique_ptr<TTreeNode> TTreeNodes::Detach(TTreeNode* node)
{
    if (!node)
        return nullptr;
    const std::size_t removed = node->SubtreeCount();
    // Inside an update the reset opens first, so the view has noted its state before it hears
    // which nodes go.
    const bool announce = AnnounceEach();
    // Sent whether or not changes are announced singly, and while the node is still linked, so the
    // observer can still follow its parent and children.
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
    // Outside the container the node has no parent to point into it.
    owned->ParentNode = nullptr;
    if (announce)
        Observer->AfterRemove();
    return owned;
}

TTreeNode* TTreeNodes::Attach(
    std::unique_ptr<TTreeNode> subtree, TTreeNode* parent, std::size_t row)
{
    if (!subtree)
        return nullptr;
    TTreeNode* top = subtree.get();
    // A top node detached at level 3 and attached under a parent at level 0 gets shift 1 - 3 = -2,
    // so its children go from level 4 to 2. Owner is not rewritten, so the subtree must come from
    // this same container.
    const int shift = (parent ? parent->NodeLevel + 1 : 0) - top->NodeLevel;
    std::size_t added = 0;
    TSubtreeWalk walk(top, top);
    for (TTreeNode* n = top; n; n = walk.Next(n)) {
        n->NodeLevel += shift;
        ++added;
    }
    top->ParentNode = parent;
    auto& list = ChildList(parent);
    row = std::min(row, list.size());
    const bool announce = AnnounceEach();
    if (announce)
        Observer->BeforeInsert(parent, row);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(row), std::move(subtree));
    Renumber(list, row);
    NodeCount += added;
    if (announce)
        Observer->AfterInsert();
    return top;
}

void TTreeNodes::Clear()
{
    if (TopNodes.empty())
        return;
    // Outside an update the reset is opened and closed here. Inside one, AnnounceEach opens it if
    // needed and it stays open for FlushReset. An already empty container sends nothing.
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

// Translates the mode into a parent and a row for MoveRange. With no target every mode ends at the
// top level, at row 0 for the two first modes and at the end for the others. Rows are counted with
// node still in its old place.
bool TTreeNodes::MoveTo(TTreeNode* node, TTreeNode* target, TNodeAttachMode mode)
{
    if (!node)
        return false;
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
    // The target itself may not lie in the moved subtree either, whatever the mode.
    if (target && (target == node || target->HasAsParent(node)))
        return false;
    return MoveRange(node, 1, newParent, newRow);
}

bool TTreeNodes::MoveRange(
    TTreeNode* first, std::size_t count, TTreeNode* newParent, std::size_t newRow)
{
    if (!first || count == 0)
        return false;
    TTreeNode* oldParent = first->ParentNode;
    auto& from = ChildList(oldParent);
    const std::size_t oldRow = first->IndexInParent;
    if (oldRow + count > from.size())
        return false;
    // newParent must not lie in a moved subtree: its ancestor on the moved nodes' level (or
    // itself) is not one of them.
    const TTreeNode* onLevel = newParent;
    // Climbs from newParent to the level of the moved nodes. If that ancestor shares their parent
    // and its row falls in the range, newParent lies inside the move, and going on would cut the
    // subtree off from the tree.
    while (onLevel && onLevel->NodeLevel > first->NodeLevel)
        onLevel = onLevel->ParentNode;
    if (onLevel && onLevel->ParentNode == oldParent && onLevel->IndexInParent >= oldRow
        && onLevel->IndexInParent < oldRow + count)
        return false;
    // Clamping comes before the test for an unchanged place: moving the last of three nodes to row
    // 99 becomes row 3, which is right after it, and nothing is announced.
    if (newRow > ChildList(newParent).size())
        newRow = ChildList(newParent).size();
    // Within the same list, a row inside or right after the range leaves everything in place.
    if (newParent == oldParent && newRow >= oldRow && newRow <= oldRow + count)
        return false;
    const bool announce = AnnounceEach();
    if (announce)
        Observer->BeforeMove(first, count, newParent, newRow);
    const auto rangeBegin = from.begin() + static_cast<std::ptrdiff_t>(oldRow);
    std::vector<std::unique_ptr<TTreeNode>> moving(std::make_move_iterator(rangeBegin),
        std::make_move_iterator(rangeBegin + static_cast<std::ptrdiff_t>(count)));
    from.erase(rangeBegin, rangeBegin + static_cast<std::ptrdiff_t>(count));
    // Needed even within one list: when nodes move down, the rows between the old and the new
    // place are corrected here, as the second Renumber starts only at newRow.
    Renumber(from, oldRow);
    // Taking the range out shifts later rows up. Moving A in A, B, C, D to row 3 leaves B, C, D
    // and row 2, which gives B, C, A, D.
    if (newParent == oldParent && newRow > oldRow)
        newRow -= count;
    const int newLevel = newParent ? newParent->NodeLevel + 1 : 0;
    for (auto& moved : moving) {
        moved->ParentNode = newParent;
        const int shift = newLevel - moved->NodeLevel;
        if (shift != 0) {
            TTreeNode* top = moved.get();
            for (TTreeNode* n = top; n; n = n->GetNextWithin(top))
                n->NodeLevel += shift;
        }
    }
    auto& to = ChildList(newParent);
    to.insert(to.begin() + static_cast<std::ptrdiff_t>(newRow),
        std::make_move_iterator(moving.begin()), std::make_move_iterator(moving.end()));
    Renumber(to, newRow);
    if (announce)
        Observer->AfterMove();
    return true;
}

void TTreeNodes::SetText(TTreeNode* node, const std::string& text)
{
    // An unchanged title returns before AnnounceEach, so it neither notifies the observer nor
    // opens a reset.
    if (!node || node->Title == text)
        return;
    node->Title = text;
    if (AnnounceEach())
        Observer->TitleChanged(node);
}

// Brackets change with one pair of layout calls, or lets an open reset cover it. change may
// reorder siblings or alter titles but must leave each node under its parent.
template <typename Change>
void TTreeNodes::AsLayoutChange(const std::vector<TTreeNode*>& parents, Change change)
{
    const bool announce = AnnounceEach();
    if (announce)
        Observer->BeforeLayoutChange(parents);
    change();
    if (announce)
        Observer->AfterLayoutChange();
}

void TTreeNodes::ConvertTitles(const std::function<std::string(const std::string&)>& convert)
{
    AsLayoutChange({}, [&] {
        for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
            node->Title = convert(node->Title);
    });
}

// The observer hears nothing of a storage being set or taken, and no reset is opened.
void TTreeNodes::SetData(TTreeNode* node, TNodeStorage storage)
{
    if (node)
        node->Storage = std::move(storage);
}

TNodeStorage TTreeNodes::TakeData(TTreeNode* node)
{
    return node ? std::move(node->Storage) : TNodeStorage();
}

void TTreeNodes::SortChildren(TTreeNode* parent,
    const std::function<bool(const TTreeNode&, const TTreeNode&)>& less, TSortDepth depth,
    std::vector<TSiblingOrder>* orders)
{
    const bool recurse = depth == TSortDepth::AllLevels;
    // An empty list tells the observer that nodes anywhere may have moved, while a list holding
    // one null parent means the top level alone.
    const std::vector<TTreeNode*> concerned
        = recurse ? std::vector<TTreeNode*>() : std::vector<TTreeNode*> { parent };
    AsLayoutChange(concerned, [&] {
        std::vector<TTreeNode*> pending { parent };
        while (!pending.empty()) {
            TTreeNode* current = pending.back();
            pending.pop_back();
            auto& list = ChildList(current);
            std::stable_sort(list.begin(), list.end(),
                [&](const std::unique_ptr<TTreeNode>& a, const std::unique_ptr<TTreeNode>& b) {
                    return less(*a, *b);
                });
            // Until the renumbering each node's index is still its place before the sort.
            if (orders) {
                std::size_t i = 0;
                while (i < list.size() && list[i]->IndexInParent == i)
                    ++i;
                if (i < list.size()) {
                    TSiblingOrder& order = orders->emplace_back();
                    order.Parent = current;
                    order.From.reserve(list.size());
                    for (const auto& child : list)
                        order.From.push_back(child->IndexInParent);
                }
            }
            Renumber(list, 0);
            if (recurse)
                for (auto& child : list)
                    if (child->HasChildren())
                        pending.push_back(child.get());
        }
    });
}

namespace {

// Whether from names every position below its size exactly once.
bool IsPermutation(const std::vector<std::uint32_t>& from)
{
    std::vector<bool> seen(from.size());
    for (const std::uint32_t i : from) {
        if (i >= from.size() || seen[i])
            return false;
        seen[i] = true;
    }
    return true;
}

} // namespace

// With From as 2, 0, 1, Forward turns a, b, c into c, a, b by fetching from position From[i]. Back
// writes the node at i to position From[i] and restores a, b, c.
void TTreeNodes::Reorder(const std::vector<TSiblingOrder>& orders, TReorderWay way)
{
    if (orders.empty())
        return;
    const std::vector<TTreeNode*> concerned = orders.size() == 1
        ? std::vector<TTreeNode*> { orders.front().Parent }
        : std::vector<TTreeNode*>();
    AsLayoutChange(concerned, [&] {
        std::vector<std::unique_ptr<TTreeNode>> scratch;
        for (const TSiblingOrder& order : orders) {
            auto& list = ChildList(order.Parent);
            if (list.size() != order.From.size() || !IsPermutation(order.From))
                continue;
            // After the swap below, scratch holds the previous list's emptied pointers, so it is
            // reset to nulls of the new length.
            scratch.clear();
            scratch.resize(list.size());
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (way == TReorderWay::Forward)
                    scratch[i] = std::move(list[order.From[i]]);
                else
                    scratch[order.From[i]] = std::move(list[i]);
            }
            list.swap(scratch);
            Renumber(list, 0);
        }
    });
}

void TTreeNodes::ConvertDetachedTitles(
    TTreeNode* top, const std::function<std::string(const std::string&)>& convert)
{
    TSubtreeWalk walk(top, top);
    for (TTreeNode* n = top; n; n = walk.Next(n))
        n->Title = convert(n->Title);
}

// Steps through the nodes from the start, so the cost grows with i; a loop over all nodes is
// cheaper with GetNext.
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

// A null node, or one not in the container, matches nothing and yields the total number of nodes.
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
    // An EndUpdate with no open update is ignored, so the count cannot go below zero. Nested
    // updates close the reset only at the outermost end.
    if (UpdateCount == 0)
        return;
    if (--UpdateCount == 0)
        FlushReset();
}

void TTreeNodes::FlushReset()
{
    if (!ResetOpen)
        return;
    // Cleared before the call, so an observer that changes nodes or flushes again from AfterReset
    // does not find the finished reset still open.
    ResetOpen = false;
    if (Observer)
        Observer->AfterReset();
}

} // namespace vornell
