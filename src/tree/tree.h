// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tree/file_io.h"
#include "tree/node_storage.h"
#include "tree/tree_nodes.h"
#include "tree/tree_search.h"
#include "tree/tree_undo.h"
#include "tree/view_state.h"
#include "util/bytes.h"
#include "util/encoding.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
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
    // The article's stored form as it lies in the reader's memory, when it lies there so (every
    // line ended by CR LF); else empty, and the article's lines are in Lines. Both point into
    // the reader until the next record is read.
    std::string_view InPlace;
    std::vector<std::string_view> Lines;
    // The buffer InPlace lies in, when it is kept there for the node to share.
    TFileBuffer* Buffer = nullptr;
};

// Where InsertNode puts the new node: directly before the given one or directly after it.
enum class TInsertPlace { Before, After };
// Whether a new node's title is opened for in-place editing.
enum class TTitleEdit { None, Start };

// What ExportSubtree writes: one plain text block a node, or an HTML page of nested lists.
enum class TExportKind { TextLayout = 0, HtmlPage = 1 };

class ILinePrinter;
class TTreeReader;
class IHyperlinkHost;
class TByteSink;

// Text that stands in for one node's stored article when the tree is written: the edits still in
// the editor, in the stored form (lines ending with CR LF). A blank text writes no article.
struct TPendingArticle
{
    const TTreeNode* Node = nullptr;
    std::string_view Text;
};

// The document: the node container plus article storage, file reading and writing and the
// elementary node operations. Every operation that takes a node does nothing given none, and
// reads then return empty results. The operations of the tree commands (inserting, deleting,
// renaming, moving, sorting, importing) record their changes in History as one step each.
class TTree
{
public:
    TTree(TTreeNodes& nodes, ITreeViewState& view);
    ~TTree(); // clears the document
    TTree(const TTree&) = delete;
    TTree& operator=(const TTree&) = delete;

    TTreeNodes& Items() const { return Nodes; }
    ITreeViewState& View() const { return ViewState; }
    TTreeUndo& History() { return UndoHistory; }
    const TTreeUndo& History() const { return UndoHistory; }

    // The encoding the document's bytes are read in; set when a file is opened.
    TTextEncoding Encoding = TTextEncoding::Utf8;
    // Re-encodes every title and article of a Windows-1252 document as UTF-8.
    void ConvertToUtf8();
    // The system calls tree files are read and written with; tests make them fail.
    TFileCalls FileCalls;

    // Article operations.
    // lines: any range of strings or string views.
    template <typename Lines> void SetArticle(TTreeNode* node, const Lines& lines)
    {
        if (!node)
            return;
        if (AllBlank(lines)) {
            FreeArticle(node);
            return;
        }
        std::size_t size = 0;
        for (const auto& line : lines)
            size += std::string_view(line).size() + 2;
        char* room;
        TNodeStorage storage = TNodeStorage::WithRoom(size, room);
        for (const auto& line : lines) {
            const std::string_view bytes(line);
            room = std::copy(bytes.begin(), bytes.end(), room);
            *room++ = '\r';
            *room++ = '\n';
        }
        Nodes.SetData(node, std::move(storage));
    }
    void FreeArticle(TTreeNode* node);
    // The two stores of edits made outside the tree commands, which no step holds.
    void StoreArticle(TTreeNode* node, std::span<const std::string> lines);
    // Stores text that already has the stored form (lines ending with CR LF); a blank text frees
    // the storage.
    void StoreArticleText(TTreeNode* node, std::string_view text);
    // The same as a step of its own ("Change article"), or as part of the step being recorded, so
    // that undo gives the node its article back.
    void ChangeArticleText(TTreeNode* node, std::string_view text);
    void GetArticleLines(TTreeNode* node, TStringList& lines) const;
    // Valid until the node's article changes or the node is deleted.
    std::string_view GetArticleText(const TTreeNode* node) const;
    std::size_t GetArticleLength(const TTreeNode* node) const;

    // Node operations.
    // With TTitleEdit::Start, node is expanded one level and the new node selected with its
    // title open for editing; with None, neither the selection nor node's state changes.
    TTreeNode* AddChildNode(TTreeNode* node, const std::string& title, TTitleEdit edit);
    // The new node is selected either way.
    TTreeNode* InsertNode(
        TTreeNode* node, TInsertPlace place, const std::string& title, TTitleEdit edit);
    // Also forgets the history.
    void ClearTree();
    void DeleteSubtree(TTreeNode* node);
    void DeleteNode(TTreeNode* node);
    void EditSelectedTitle();
    void RenameNode(TTreeNode* node, const std::string& title);
    void MoveNodeAsChild(TTreeNode* node, TTreeNode* target);
    std::string GetNodePath(const TTreeNode* node) const;

    // The moves of the editing commands, each with its subtree, article and selection. A node
    // that moves under another parent opens that parent, as a tree control's move does. Each
    // answers false and changes nothing when node cannot move so (or is none).
    bool MoveNodeUp(TTreeNode* node); // before its previous sibling
    bool MoveNodeDown(TTreeNode* node); // after its next sibling
    bool MoveNodeRight(TTreeNode* node); // last child of its previous sibling
    // Directly after its parent; never out from under the first top-level node.
    bool MoveNodeLeft(TTreeNode* node);
    // The siblings after node become its last children, in their order; answers how many moved.
    std::size_t MoveNextSiblingsRight(TTreeNode* node);
    // node's children become its siblings directly after it, in their order; answers how many.
    std::size_t MoveChildrenLeft(TTreeNode* node);

    // Dropping a dragged node onto a target.
    enum class TDropKind {
        Child, // last child of the target; a collapsed target is selected and stays collapsed
        NextSibling, // directly after the target
        Nothing,
    };
    // Both are there and target is neither dragged nor dragged's parent. A target inside
    // dragged's subtree is accepted; the drop then moves nothing.
    static bool AcceptsDrop(const TTreeNode* dragged, const TTreeNode* target);
    void DropNode(TTreeNode* dragged, TTreeNode* target, TDropKind kind);

    // Orders node's children (the top-level nodes for none) by their titles; all levels below
    // too for AllLevels. Equal titles keep their order.
    using TTitleLess = std::function<bool(const TTreeNode&, const TTreeNode&)>;
    void SortChildren(TTreeNode* node, const TTitleLess& less, TSortDepth depth);

    // Node paths: steps separated by "/", each lowered and trimmed. An empty step stays at the
    // same node; from no node only the first top-level node is considered.
    TTreeNode* FindNodeByPath(TTreeNode* start, std::string_view path) const;
    TTreeNode* FindChildByTitle(TTreeNode* parent, std::string_view title) const;
    // Acts on a link text ("node://..." or "file://..." in double quotes, in any case): selects
    // and expands the node, or has host open the file; anything else is a message to host.
    void FollowHyperlink(std::string_view link, IHyperlinkHost& host);

    // Tree files. LoadFromFile adds the file's content as a new subtree: last child of attach,
    // or last top-level node when there is none; when there is none the document takes the
    // file's encoding. The new top node is titled after the file (TitleFromFileName in the
    // document's encoding). SaveToFile writes node's subtree; written from the root, the later
    // top-level nodes follow it, so that a save keeps the whole document.
    // Given attach, LoadFromFile imports: the new top node is titled first, then the file is read
    // as text in the document's encoding (ImportedText).
    // Each answers the identity of the file as it read or wrote it (unknown for a blank name, and
    // for no node to save). keep, when given, keeps the file SaveToFile replaces.
    TFileIdentity LoadFromFile(const std::string& fileName, TTreeNode* attach);
    // LoadFromFile under attach as one step: undo takes the new subtree out again, also what a
    // failed read left of it.
    void ImportTreeFile(const std::string& fileName, TTreeNode* attach);
    TFileIdentity SaveToFile(
        const std::string& fileName, TTreeNode* node, TKeepReplaced* keep = nullptr) const;
    // The number of nodes LoadFromFile would add for the file. Throws as LoadFromFile does.
    std::size_t CountFileNodes(const std::string& fileName) const;
    // The bytes SaveToFile writes for node's subtree, written to sink; pending, when given,
    // replaces its node's stored article.
    void WriteTreeFile(
        TByteSink& sink, const TTreeNode* node, const TPendingArticle& pending = {}) const;
    // The same in parts, so that a large document is written between other work: from top on
    // (the header first) or from a node that an earlier part answered, until about budget bytes
    // were written. Answers the node to go on from; none once the whole subtree is written.
    const TTreeNode* WriteTreeFilePart(TByteSink& sink, const TTreeNode* top, const TTreeNode* from,
        const TPendingArticle& pending, std::size_t budget) const;
    void ReadNodeRecord(TTreeReader& reader, TTreeNodeRecord& record) const;
    // Gives node the record's article: shared with the reader's buffer where it lies there in
    // the stored form, else copied.
    void SetRecordArticle(TTreeNode* node, const TTreeNodeRecord& record);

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

    // Imports, exports and statistics (tree_import_export.cpp). Titles taken from file names
    // are the names without directory and extension, in the document's encoding. What an import
    // reads is text in the document's encoding (ImportedText).
    //
    // An imported file's bytes as text in the document's encoding (ImportText); a Windows-1252
    // document that cannot hold the text moves to UTF-8 as a whole first.
    std::string ImportedText(std::string fileBytes);
    // A text file as the text imports take it: ImportedText, then TextImportLines. Throws the
    // I/O error that prevented reading it.
    std::string ReadTextFile(const std::string& fileName);
    // Reads a comma separated file into a new last child of parent (a new last top-level node
    // with no parent), titled by the file's name: one child per line, titled by the text before
    // the line's first comma, whose article holds the other fields trimmed, one per line. Lines
    // end at CR, LF or CR LF, a byte 26 ends the file and a NUL is a blank. The new node is
    // expanded one level, also when reading fails part-way: the lines read whole before the
    // failure stay imported, and the error is thrown after.
    void ImportCommaSeparated(const std::string& fileName, TTreeNode* parent);
    // Reads a text file (ReadTextFile) into a new last child of parent titled by the file's
    // name, and returns that node. Nothing is added when reading fails.
    TTreeNode* ImportTextFileAsNode(const std::string& fileName, TTreeNode* parent);
    // Writes node's subtree in the layout of kind; a kind of neither value writes an empty file.
    // The file is replaced only once all was written.
    void ExportSubtree(const std::string& fileName, TTreeNode* node, TExportKind kind) const;
    // One node's text block: empty line, title, empty line, the article's lines and an empty
    // line when it has any, empty line.
    void ExportNodeText(TSafeFileWriter& writer, const TTreeNode* node) const;
    // The node's list item with its descendants' items nested inside, without recursion.
    void ExportNodeHtml(TSafeFileWriter& writer, const TTreeNode* node) const;
    // Nodes of node's subtree and the bytes of their titles and stored articles; 0 and 0 with
    // no node. 64 bits wide, so a large notebook cannot overflow the counts.
    void CountSubtree(const TTreeNode* node, std::int64_t& nodes, std::int64_t& characters) const;

    // Printing, to the printer passed in; nothing is printed given no node.
    // Titles of node's subtree in document order, each after two spaces per level below node
    // and depth levels more.
    void PrintNodeTitles(ILinePrinter& printer, TTreeNode* node, int depth) const;
    // Each node of the subtree: its title in bold and a blank line, then its article.
    void PrintNodesAndArticles(ILinePrinter& printer, TTreeNode* node) const;
    // The article's lines and a blank line; nothing for a blank article.
    void PrintNodeArticle(ILinePrinter& printer, TTreeNode* node) const;
    // count blanks; empty for count 0 or less.
    static std::string Spaces(int count);

private:
    bool SearchOneNode(TTreeSearchRecord& search, TTreeNode* node) const;
    // Where an article search resumes after a match at foundPos in node's article: two
    // characters after the match's start, in characters of the document's encoding.
    std::int64_t TwoCharactersOn(const TTreeNode* node, std::int64_t foundPos) const;
    void SearchPreOrder(TTreeSearchRecord& search, TTreeNode* first, const TTreeNode* root) const;

    // A move of the tree control: a node that lands under a parent opens it.
    bool MoveNode(TTreeNode* node, TTreeNode* target, TNodeAttachMode mode);
    // Stores text (the stored form) as part of a change some step holds.
    void PutArticleText(TTreeNode* node, std::string_view text);
    // Opens parent one level, noted in the step being recorded.
    void ExpandNoted(TTreeNode* parent);

    TTreeNodes& Nodes;
    ITreeViewState& ViewState;
    TTreeUndo UndoHistory { Nodes, ViewState };
};

// The HTML page of one article: the page head titled title, the text as TextToHtml gives it and
// the page tail, each after the other with a CR between them. text: the article with CR LF
// between its lines.
std::string ArticleHtmlPage(std::string_view title, std::string_view text, TTextEncoding encoding);

// The text Subtree Statistics shows for a node of that title; "\r" between its three lines.
std::string SubtreeStatisticsText(
    std::string_view title, std::int64_t nodes, std::int64_t characters);

} // namespace vornell
