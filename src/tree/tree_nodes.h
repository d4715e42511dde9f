// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/node_storage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vornell {

class TTreeNodes;

// One node of the outline: its title, its article storage (none for an empty article) and its
// place in the hierarchy. Nodes live only in their TTreeNodes container. The storage is part of
// the node, so that a notebook of many small articles takes no heap object per article.
class TTreeNode
{
public:
    TTreeNode(TTreeNodes* owner, TTreeNode* parent, std::string text);
    ~TTreeNode(); // releases the subtree without recursion: chains may be very deep
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const std::string& Text() const { return Title; }
    const TNodeStorage* Data() const { return Storage.Empty() ? nullptr : &Storage; }
    TTreeNode* Parent() const { return ParentNode; }
    int Level() const { return NodeLevel; }
    // The position among its siblings.
    std::size_t Index() const { return IndexInParent; }
    std::size_t Count() const { return Children.size(); }
    bool HasChildren() const { return !Children.empty(); }
    TTreeNode* Child(std::size_t i) const { return Children[i].get(); }
    TTreeNode* getFirstChild() const { return Children.empty() ? nullptr : Children.front().get(); }
    TTreeNode* GetLastChild() const { return Children.empty() ? nullptr : Children.back().get(); }
    // The next sibling; none for the last child.
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node in document order (pre-order over the whole container).
    TTreeNode* GetNext() const;
    // The next node in document order inside root's subtree; none after its last node.
    TTreeNode* GetNextWithin(const TTreeNode* root) const;
    // Number of nodes in this node's subtree, itself included.
    std::size_t SubtreeCount() const;
    bool HasAsParent(const TTreeNode* ancestor) const;

private:
    friend class TTreeNodes;

    std::string Title;
    TNodeStorage Storage;
    TTreeNode* ParentNode;
    // 32 bits each keep the node small; no machine holds 2^32 nodes.
    std::int32_t NodeLevel;
    std::uint32_t IndexInParent = 0;
    std::vector<std::unique_ptr<TTreeNode>> Children;
    TTreeNodes* Owner;
};

// Document order from a node through root's subtree (with no root: through the whole
// container), as GetNextWithin gives it one step at a time, but without climbing back through
// every level at the end of a deep subtree (a chain's end would climb through all of them, one
// cache miss each): the next siblings of the nodes passed on the way down are kept.
class TSubtreeWalk
{
public:
    TSubtreeWalk(const TTreeNode* from, const TTreeNode* root)
        : Root(root)
        , ClimbFrom(from)
    {
    }
    // The node after n, the node the walk began at or gave last; none after the last one.
    TTreeNode* Next(const TTreeNode* n);

private:
    // The next sibling of node or of its nearest ancestor that has one, below root.
    TTreeNode* Climb(const TTreeNode* node) const;

    const TTreeNode* Root;
    // Every level between this node and the current one was passed on the way down.
    const TTreeNode* ClimbFrom;
    std::vector<TTreeNode*> Resume;
};

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };

// What a sort orders: one node's children, or every level below it too.
enum class TSortDepth { OneLevel, AllLevels };

// One list of siblings put in another order: the children of Parent (the top level for none),
// where the node now at position i stood at position From[i] before.
struct TSiblingOrder
{
    TTreeNode* Parent = nullptr;
    std::vector<std::uint32_t> From;
};

// Which way Reorder takes the lists: into the new order again, or back to where they stood.
enum class TReorderWay { Forward, Back };

// What a view over the container needs to hear. Every structural and title change is announced
// before and after it happens; inside BeginUpdate/EndUpdate the container announces one reset
// instead (BeginReset before the first change, EndReset at the outermost EndUpdate or when the
// view asks for it with FlushReset).
class ITreeNodesObserver
{
public:
    virtual ~ITreeNodesObserver() = default;
    virtual void BeforeInsert(TTreeNode* parent, std::size_t row) = 0;
    virtual void AfterInsert() = 0;
    virtual void BeforeRemove(TTreeNode* node) = 0;
    virtual void AfterRemove() = 0;
    // count consecutive siblings from first go to newParent's children (none: the top level),
    // to stand before its child at newRow as counted before the move.
    virtual void BeforeMove(
        TTreeNode* first, std::size_t count, TTreeNode* newParent, std::size_t newRow)
        = 0;
    virtual void AfterMove() = 0;
    virtual void TitleChanged(TTreeNode* node) = 0;
    // Nodes kept their parents but may have changed places among their siblings or titles: only
    // the children of parents (none standing for the top level), or anywhere when parents is
    // empty.
    virtual void BeforeLayoutChange(const std::vector<TTreeNode*>& parents) = 0;
    virtual void AfterLayoutChange() = 0;
    virtual void BeforeReset() = 0;
    virtual void AfterReset() = 0;
    // Called for every node about to leave the container with its subtree, deleted or detached,
    // also inside an update (where no BeforeRemove comes), so that a view can forget references
    // into the subtree.
    virtual void AboutToDelete(TTreeNode* /*node*/) { }
};

// The node container: exactly the tree-control operations the document needs.
class TTreeNodes
{
public:
    TTreeNodes();
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    void SetObserver(ITreeNodesObserver* observer) { Observer = observer; }

    // Last child of parent; with no parent, last top-level node.
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    // First child of parent; with no parent, first top-level node.
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
    // Last sibling of sibling; with none, last top-level node.
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    // Directly before node, under the same parent; with none, last top-level node.
    TTreeNode* Insert(TTreeNode* node, const std::string& text);
    // Removes the node with all its descendants and their storages.
    void Delete(TTreeNode* node);
    // Takes node with its subtree out of the container, announced as a deletion, and hands the
    // nodes over alive: they keep their titles, storages and order until Attach puts them back.
    std::unique_ptr<TTreeNode> Detach(TTreeNode* node);
    // Puts a subtree that Detach gave back as the child of parent (none: the top level) at row,
    // the end when past it; announced as one insertion. Answers its top node.
    TTreeNode* Attach(std::unique_ptr<TTreeNode> subtree, TTreeNode* parent, std::size_t row);
    void Clear();
    // Moves node with its subtree; naAdd: last sibling of target; naAddFirst: first sibling;
    // naAddChild: last child; naAddChildFirst: first child; naInsert: directly before target.
    // Moving a node into its own subtree does nothing.
    // Answers whether anything moved.
    bool MoveTo(TTreeNode* node, TTreeNode* target, TNodeAttachMode mode);
    // Moves count consecutive siblings from first, with their subtrees, to newParent's children
    // (none: the top level), before the child at newRow as counted before the move; one change
    // for all of them. Does nothing when newParent lies in one of the moved subtrees or the
    // siblings would stay where they are.
    bool MoveRange(TTreeNode* first, std::size_t count, TTreeNode* newParent, std::size_t newRow);
    void SetText(TTreeNode* node, const std::string& text);
    // Gives every node the title convert makes of its title, announced as one layout change.
    void ConvertTitles(const std::function<std::string(const std::string&)>& convert);
    void SetData(TTreeNode* node, TNodeStorage storage);
    TNodeStorage TakeData(TTreeNode* node);
    // Stable sort of the children of parent (top-level nodes with no parent), and of every level
    // below too for AllLevels. One layout change: of parent's children alone for OneLevel.
    // less sees the siblings of one list only, list after list, and while it runs each node's
    // Index() is still its place before the sort, so that it can keep data by it. orders, when
    // given, receives every list whose order changed.
    void SortChildren(TTreeNode* parent,
        const std::function<bool(const TTreeNode&, const TTreeNode&)>& less, TSortDepth depth,
        std::vector<TSiblingOrder>* orders = nullptr);
    // Puts lists into the orders a sort gave them, or back, as one layout change. A list whose
    // length is not that of its order is left as it is.
    void Reorder(const std::vector<TSiblingOrder>& orders, TReorderWay way);
    // Gives every node of a detached subtree the title convert makes of its title. No view shows
    // those nodes: nothing is announced.
    void ConvertDetachedTitles(
        TTreeNode* top, const std::function<std::string(const std::string&)>& convert);

    std::size_t Count() const { return NodeCount; }
    std::size_t TopCount() const { return TopNodes.size(); }
    TTreeNode* TopNode(std::size_t i) const { return TopNodes[i].get(); }
    TTreeNode* GetFirstNode() const { return TopNodes.empty() ? nullptr : TopNodes.front().get(); }
    // The node at depth-first position i; none when out of range.
    TTreeNode* Item(std::size_t i) const;
    // Depth-first position of node.
    std::size_t AbsoluteIndex(const TTreeNode* node) const;

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return UpdateCount > 0; }
    // Ends a reset in progress so that a view can be asked about the nodes; later changes of the
    // same update start a new one.
    void FlushReset();

    // The nodes that share node's parent, as the container holds them.
    const std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(const TTreeNode* node) const;

private:
    friend class TTreeNode;
    std::vector<std::unique_ptr<TTreeNode>>& ChildList(TTreeNode* parent);
    TTreeNode* InsertAt(TTreeNode* parent, std::size_t row, const std::string& text);
    static void Renumber(std::vector<std::unique_ptr<TTreeNode>>& list, std::size_t from);
    // Whether to announce a change one by one; inside an update it opens the reset instead.
    bool AnnounceEach();
    template <typename Change>
    void AsLayoutChange(const std::vector<TTreeNode*>& parents, Change change);

    std::vector<std::unique_ptr<TTreeNode>> TopNodes;
    std::size_t NodeCount = 0;
    ITreeNodesObserver* Observer = nullptr;
    int UpdateCount = 0;
    bool ResetOpen = false;
};

// A BeginUpdate for the life of a scope: the update ends also when the change fails half-way.
class TNodesUpdate
{
public:
    explicit TNodesUpdate(TTreeNodes& nodes)
        : Nodes(nodes)
    {
        Nodes.BeginUpdate();
    }
    ~TNodesUpdate() { Nodes.EndUpdate(); }
    TNodesUpdate(const TNodesUpdate&) = delete;
    TNodesUpdate& operator=(const TNodesUpdate&) = delete;

private:
    TTreeNodes& Nodes;
};

} // namespace vornell
