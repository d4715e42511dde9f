#pragma once

#include "tree/node_storage.h"
#include "tree/tree_nodes.h"
#include "tree/tree_search.h"
#include "tree/view_state.h"
#include "util/bytes.h"
#include "util/encoding.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornell {

// One record of a tree file as the reader fills it.
struct TTreeNodeRecord
{
    std::string Title;
    std::int32_t Level = 0;
    std::vector<std::string_view> Lines; // point into the file being read
};

class TTreeReader;
class TSafeFileWriter;

// The document: the node container plus article storage, file reading and writing and the
// elementary node operations. Every operation that takes a node does nothing given none, and
// reads then return empty results.
class TTree
{
public:
    TTree(TTreeNodes& nodes, ITreeViewState& view);
    ~TTree(); // clears the document
    TTree(const TTree&) = delete;
    TTree& operator=(const TTree&) = delete;

    TTreeNodes& Items() const { return Nodes; }
    ITreeViewState& View() const { return ViewState; }

    // The encoding the document's bytes are read in; set when a file is opened.
    TTextEncoding Encoding = TTextEncoding::Utf8;
    // Re-encodes every title and article of a Windows-1252 document as UTF-8.
    void ConvertToUtf8();

    // Article operations.
    void SetArticle(TTreeNode* node, std::span<const std::string> lines);
    void SetArticle(TTreeNode* node, std::span<const std::string_view> lines);
    void FreeArticle(TTreeNode* node);
    void StoreArticle(TTreeNode* node, std::span<const std::string> lines);
    // Stores text that already has the stored form (lines ending with CR LF); a blank text frees
    // the storage.
    void StoreArticleText(TTreeNode* node, std::string text);
    void GetArticleLines(TTreeNode* node, TStringList& lines) const;
    const std::string& GetArticleText(const TTreeNode* node) const;
    std::size_t GetArticleLength(const TTreeNode* node) const;

    // Node operations.
    TTreeNode* AddChildNode(TTreeNode* node, const std::string& title, bool select);
    TTreeNode* InsertNode(TTreeNode* node, bool before, const std::string& title, bool edit);
    void ClearTree();
    void DeleteSubtree(TTreeNode* node);
    void DeleteNode(TTreeNode* node);
    void EditSelectedTitle();
    void MoveNodeAsChild(TTreeNode* node, TTreeNode* target);
    std::string GetNodePath(const TTreeNode* node) const;

    // Node paths: steps separated by "/", each lowered and trimmed. An empty step stays at the
    // same node; from no node only the first top-level node is considered.
    TTreeNode* FindNodeByPath(TTreeNode* start, std::string_view path) const;
    TTreeNode* FindChildByTitle(TTreeNode* parent, std::string_view title) const;

    // Tree files. LoadFromFile adds the file's content as a new subtree: last child of attach,
    // or last top-level node when there is none; when there is none the document takes the
    // file's encoding. The new top node is titled after the file (TitleFromFileName in the
    // document's encoding). SaveToFile writes node's subtree.
    void LoadFromFile(const std::string& fileName, TTreeNode* attach);
    void SaveToFile(const std::string& fileName, TTreeNode* node) const;
    void ReadNodeRecord(TTreeReader& reader, TTreeNodeRecord& record) const;
    void WriteNodeRecord(TSafeFileWriter& writer, const TTreeNode* node, int level) const;

    // Search (tree_search.cpp). Each reads and changes the record and reports through FoundNode
    // and the other fields; every walk is iterative and reads titles and articles in place. The
    // selected node is the view's.
    // Looks in node's article from ArticleStart; false when the record has no CurrentNode.
    bool SearchArticle(TTreeSearchRecord& search, TTreeNode* node) const;
    // node, then its subtree in pre-order, until a match; nothing given no node.
    void SearchNode(TTreeSearchRecord& search, TTreeNode* node) const;
    // node's subtree without node itself, in pre-order, until a match.
    void SearchChildren(TTreeSearchRecord& search, TTreeNode* node) const;
    // The next sibling; none for a top-level node, the last child and no node.
    static TTreeNode* NextSiblingInParent(const TTreeNode* node);
    void SearchFollowingSiblings(TTreeSearchRecord& search, TTreeNode* node) const;
    // A search of CurrentNode's subtree, which becomes StartNode.
    void StartSearch(TTreeSearchRecord& search) const;
    // Onwards from CurrentNode in document order, never above StartNode's level; no wrap-around.
    void ContinueSearch(TTreeSearchRecord& search) const;
    // Continues the last search from the selected node (modes 0 to 5).
    void FindAgain(TTreeSearchRecord& search) const;
    // Begins a search in the record's mode, SearchText and CaseSensitive being set.
    void NewSearch(TTreeSearchRecord& search) const;
    // Find again of the current-article mode: searches the selected node's article on from
    // articleStart. Answers false, searching nothing, when another node than the searched one
    // is selected.
    bool FindAgainInArticle(TTreeSearchRecord& search, std::int64_t articleStart) const;

private:
    bool SearchOneNode(TTreeSearchRecord& search, TTreeNode* node) const;
    void SearchPreOrder(TTreeSearchRecord& search, TTreeNode* first, const TTreeNode* root) const;

    TTreeNodes& Nodes;
    ITreeViewState& ViewState;
};

} // namespace vornell
