// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/tree_search.h"

#include "tree/tree.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vornell {

namespace {

// Finds a text in node titles and articles by comparing bytes, where ignoring case folds ASCII
// letters only. NewSearch picks the start node from the search type and finds the first match;
// FindAgain goes on from the selected node, so a caller stepping through matches selects each
// found node first. The TTreeSearchRecord carries all state between calls: a null FoundNode means
// not found, FoundPos and ArticleStart are byte positions counted from 1, and StartNode's level
// limits how far up a continued search climbs.
constexpr std::array<unsigned char, 256> MakeFoldTable()
{
    std::array<unsigned char, 256> table {};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i - 'A' + 'a' : i);
    return table;
}

constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

unsigned char Fold(char c)
{
    // Without the cast a byte of 128 or more would be a negative index where char is signed.
    return kFold[static_cast<unsigned char>(c)];
}

bool EqualFolded(const char* a, const char* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

// The first occurrence of c in [from, end), or end.
const char* FindByte(const char* from, const char* end, unsigned char c)
{
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found ? static_cast<const char*>(found) : end;
}

// How often a byte is expected in notes, higher for more often: the search anchors on the
// search text's rarest byte, so that memchr skips most of the subject.
constexpr std::array<unsigned char, 256> MakeFrequencyTable()
{
    std::array<unsigned char, 256> table {};
    for (int i = 0; i < 256; ++i)
        table[i] = i >= 128 ? 12 : 6;
    for (const char c : { ' ', '\r', '\n' })
        table[static_cast<unsigned char>(c)] = 60;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = 10;
    constexpr std::string_view byFrequency = "zqxjkvbpygfwmucldrhsnioate";
    for (std::size_t i = 0; i < byFrequency.size(); ++i) {
        // Only the order of the weights matters. Small letters run from 14 for z to 64 for e,
        // capitals from 8 to 20, so a capital is usually the better anchor in a search that
        // respects case.
        const auto lower = static_cast<unsigned char>(byFrequency[i]);
        table[lower] = static_cast<unsigned char>(14 + 2 * i);
        table[lower - 'a' + 'A'] = static_cast<unsigned char>(8 + i / 2);
    }
    return table;
}

constexpr std::array<unsigned char, 256> kFrequency = MakeFrequencyTable();

// Reads the subject in place: memchr finds the places of the text's rarest byte (in either case
// when folding), and only those are compared further.
std::size_t FindBytes(std::string_view text, std::string_view subject, bool fold)
{
    // Also keeps the unsigned subtraction of the sizes below from wrapping around. The text must
    // not be empty, since text[anchor] is read; SearchPos sees to that.
    if (text.size() > subject.size())
        return std::string_view::npos;
    std::size_t anchor = 0;
    // Picks the byte with the lowest weight, the first one on a tie. In "the" the weights are 62,
    // 50 and 64, so the anchor is 1, the h.
    for (std::size_t i = 1; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(fold ? Fold(text[i]) : text[i]);
        const auto best = static_cast<unsigned char>(fold ? Fold(text[anchor]) : text[anchor]);
        if (kFrequency[byte] < kFrequency[best])
            anchor = i;
    }
    const auto lower = static_cast<unsigned char>(fold ? Fold(text[anchor]) : text[anchor]);
    const unsigned char upper = fold && lower >= 'a' && lower <= 'z'
        ? static_cast<unsigned char>(lower - 'a' + 'A')
        : lower;
    const char* begin = subject.data();
    // The anchor byte of a match lies in [first, end).
    const char* first = begin + anchor;
    // A text of 3 bytes in a subject of 10 has 8 possible starts, so end lies 8 past first and
    // every candidate leaves room for the whole text.
    const char* end = first + (subject.size() - text.size() + 1);
    const char* nextLower = FindByte(first, end, lower);
    // Where both cases are the same byte, this scan rests at end and min passes over it.
    const char* nextUpper = upper == lower ? end : FindByte(first, end, upper);
    while (true) {
        const char* candidate = std::min(nextLower, nextUpper);
        if (candidate == end)
            return std::string_view::npos;
        const char* start = candidate - anchor;
        if (fold ? EqualFolded(start, text.data(), text.size())
                 : std::memcmp(start, text.data(), text.size()) == 0)
            return static_cast<std::size_t>(start - begin);
        // Only the scan that gave the candidate moves on. The other keeps the place it found, so
        // neither case is looked for twice over the same bytes.
        if (nextLower == candidate)
            nextLower = FindByte(candidate + 1, end, lower);
        if (nextUpper == candidate)
            nextUpper = FindByte(candidate + 1, end, upper);
    }
}

bool IsTraversalMode(std::uint8_t searchType)
{
    // Relies on the order of the enumerators: a new mode that does not walk the tree needs a value
    // above AllArticlesAndNodes.
    return searchType <= AllArticlesAndNodes;
}

} // namespace

void TTreeSearchRecord::ForgetNodes(const TTreeNode* deleted)
{
    // A held node below the deleted one is dropped as well. The held nodes are asked for their
    // parents here, so this has to run while they still exist.
    for (TTreeNode** node : { &StartNode, &CurrentNode, &FoundNode }) {
        if (*node && (*node == deleted || (*node)->HasAsParent(deleted)))
            *node = nullptr;
    }
}

std::int64_t SearchPos(std::string_view text, std::string_view subject, bool caseSensitive)
{
    if (text.empty())
        return 0;
    // Counts from 1 so that 0 can mean not found: "b" in "abc" gives 2.
    const std::size_t found = FindBytes(text, subject, !caseSensitive);
    return found == std::string_view::npos ? 0 : static_cast<std::int64_t>(found) + 1;
}

bool TTree::SearchArticle(TTreeSearchRecord& search, TTreeNode* node) const
{
    search.FoundNode = nullptr;
    search.FoundPos = 0;
    // Stands before the article is read because node can be null too: with nothing selected,
    // NewSearch passes null for both.
    if (!search.CurrentNode)
        return false;
    const std::string_view text = GetArticleText(node);
    const std::int64_t start = std::max<std::int64_t>(search.ArticleStart, 1);
    // A start behind the article's end leaves an empty rest, which ends the search as not found,
    // where substr would throw.
    const std::string_view rest = static_cast<std::uint64_t>(start - 1) < text.size()
        ? text.substr(static_cast<std::size_t>(start - 1))
        : std::string_view();
    const std::int64_t p = SearchPos(search.SearchText, rest, search.CaseSensitive);
    if (p <= 0)
        return false;
    // p counts from the start of the rest: a match at 3 with start 10 lies at 12 in the article.
    search.FoundPos = p + start - 1;
    search.FoundNode = node;
    return true;
}

std::int64_t TTree::TwoCharactersOn(const TTreeNode* node, std::int64_t foundPos) const
{
    const std::string_view text = GetArticleText(node);
    if (Encoding != TTextEncoding::Utf8 || foundPos < 1
        || static_cast<std::uint64_t>(foundPos) > text.size())
        return foundPos + 2;
    // A character is a byte and the continuation bytes after it.
    auto pos = static_cast<std::size_t>(foundPos - 1);
    // With a one-byte letter, a two-byte letter and a third letter, foundPos 1 moves pos from 0 to
    // 1 to 3 and answers 4. Adding 2 would answer 3, the middle of the second letter. At the
    // text's end the answer is one past the last byte.
    for (int step = 0; step < 2 && pos < text.size(); ++step) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return static_cast<std::int64_t>(pos) + 1;
}

bool TTree::SearchOneNode(TTreeSearchRecord& search, TTreeNode* node) const
{
    search.FoundNode = nullptr;
    search.FoundPos = 0;
    switch (search.SearchType) {
    case AllNodeTitles:
    case SubtreeNodeTitles:
        if (SearchPos(search.SearchText, node->Text(), search.CaseSensitive) > 0)
            search.FoundNode = node;
        break;
    case AllArticles:
    case SubtreeArticles:
        SearchArticle(search, node);
        break;
    case SubtreeArticlesAndNodes:
    case AllArticlesAndNodes:
        // A match in the title hides the article for now and leaves FoundPos at 0; FindAgain looks
        // through the article next.
        if (SearchPos(search.SearchText, node->Text(), search.CaseSensitive) > 0) {
            search.FoundNode = node;
            search.FoundInArticle = false;
            search.FoundInTitle = true;
        } else if (SearchArticle(search, node)) {
            search.FoundInArticle = true;
            search.FoundInTitle = false;
            // Set already here, because FindAgain calls SearchArticle for this node without moving
            // the start itself.
            search.ArticleStart = TwoCharactersOn(node, search.FoundPos);
        }
        break;
    default:
        break;
    }
    return search.FoundNode != nullptr;
}

void TTree::SearchPreOrder(TTreeSearchRecord& search, TTreeNode* first, const TTreeNode* root) const
{
    if (!IsTraversalMode(search.SearchType)) {
        // Nothing can match; the fields end as a walk that tests nothing would leave them.
        search.FoundNode = nullptr;
        search.FoundPos = 0;
        return;
    }
    TSubtreeWalk walk(first, root);
    for (TTreeNode* node = first; node; node = walk.Next(node)) {
        // The first match ends the walk with its fields still in the record; the next node tested
        // would clear them.
        if (SearchOneNode(search, node))
            return;
    }
}

void TTree::SearchNode(TTreeSearchRecord& search, TTreeNode* node) const
{
    search.FoundNode = nullptr;
    search.FoundPos = 0;
    if (node)
        SearchPreOrder(search, node, node);
}

void TTree::SearchChildren(TTreeSearchRecord& search, TTreeNode* node) const
{
    search.FoundNode = nullptr;
    // The walk begins at the first child but keeps node as its root, so it covers the later
    // children too and leaves out node, which was tested before.
    if (TTreeNode* first = node ? node->getFirstChild() : nullptr)
        SearchPreOrder(search, first, node);
}

TTreeNode* TTree::NextSiblingInParent(const TTreeNode* node)
{
    // A node without a parent has no next sibling here, even if other top-level nodes follow it.
    if (!node || !node->Parent())
        return nullptr;
    return node->GetNextSibling();
}

void TTree::SearchFollowingSiblings(TTreeSearchRecord& search, TTreeNode* node) const
{
    search.FoundNode = nullptr;
    while (TTreeNode* next = NextSiblingInParent(node)) {
        node = next;
        // Takes in the sibling's whole subtree before the next sibling, which keeps the matches in
        // pre-order.
        SearchNode(search, node);
        if (search.FoundNode)
            return;
    }
}

void TTree::StartSearch(TTreeSearchRecord& search) const
{
    search.FoundInArticle = false;
    search.FoundInTitle = false;
    // Stays fixed while CurrentNode follows the selection, so that ContinueSearch still knows
    // where the search began.
    search.StartNode = search.CurrentNode;
    SearchNode(search, search.CurrentNode);
}

void TTree::ContinueSearch(TTreeSearchRecord& search) const
{
    search.FoundNode = nullptr;
    if (!search.StartNode || !search.CurrentNode)
        return;
    const int startLevel = search.StartNode->Level();
    // A node selected above the start's level lies outside what was searched, so there is nothing
    // to go on with.
    if (search.CurrentNode->Level() < startLevel)
        return;
    TTreeNode* node = search.CurrentNode;
    if (search.SearchType == AllArticles || search.SearchType == SubtreeArticles) {
        // On in the same article, two characters after the start of the previous match.
        search.ArticleStart = TwoCharactersOn(node, search.FoundPos);
        if (SearchArticle(search, node))
            return;
    }
    // The old start belonged to this node's article; the articles that follow are searched from
    // their beginning.
    search.ArticleStart = 1;
    SearchChildren(search, node);
    if (search.FoundNode)
        return;
    // Climbs through the siblings still to come on each level. From level 3 with a start at level
    // 1 it takes those on levels 3 and 2, then stops, so the start node's own siblings stay out.
    // The parents themselves were passed earlier in pre-order.
    while (node && node->Level() > startLevel) {
        SearchFollowingSiblings(search, node);
        if (search.FoundNode)
            return;
        node = node->Parent();
    }
}

void TTree::FindAgain(TTreeSearchRecord& search) const
{
    // Going on needs a previous match: a search that has run out, or a record cleared by
    // ForgetNodes, stays at not found.
    if (!search.StartNode || !search.FoundNode || Nodes.Count() == 0) {
        search.FoundNode = nullptr;
        return;
    }
    search.FoundNode = nullptr;
    // The selection decides where to go on, not the last match, so selecting another node moves
    // the search there.
    search.CurrentNode = ViewState.Selected();
    if (search.FoundInTitle || search.FoundInArticle) {
        // Modes 4 and 5: the rest of the selected node's article comes before its children.
        if (SearchArticle(search, search.CurrentNode)) {
            search.FoundInArticle = true;
            search.FoundInTitle = false;
            search.ArticleStart = TwoCharactersOn(search.CurrentNode, search.FoundPos);
            return;
        }
        search.FoundInArticle = false;
    }
    ContinueSearch(search);
}

void TTree::NewSearch(TTreeSearchRecord& search) const
{
    search.FoundInArticle = false;
    search.FoundInTitle = false;
    search.FoundNode = nullptr;
    TTreeNode* selected = ViewState.Selected();
    TTreeNode* root = Nodes.GetFirstNode();
    switch (search.SearchType) {
    case CurrentArticle:
        search.ArticleStart = 1;
        search.CurrentNode = selected;
        // Searches this one article without StartSearch, so StartNode is not set;
        // FindAgainInArticle finds the further matches.
        SearchArticle(search, selected);
        return;
    case AllArticles:
    case SubtreeArticles:
    case SubtreeArticlesAndNodes:
    case AllArticlesAndNodes:
        search.ArticleStart = 1;
        break;
    default:
        break;
    }
    switch (search.SearchType) {
    case AllNodeTitles:
    case AllArticles:
    case AllArticlesAndNodes:
        search.CurrentNode = root;
        StartSearch(search);
        break;
    case SubtreeNodeTitles:
    case SubtreeArticles:
    case SubtreeArticlesAndNodes:
        search.CurrentNode = selected;
        StartSearch(search);
        break;
    default:
        break;
    }
}

bool TTree::FindAgainInArticle(TTreeSearchRecord& search, std::int64_t articleStart) const
{
    TTreeNode* selected = ViewState.Selected();
    // A record that lost its node (deleted, or the file closed) searches nothing and so reports
    // not found; another node selected since the search ends find again without a word.
    if (search.CurrentNode && search.CurrentNode != selected)
        return false;
    search.ArticleStart = articleStart;
    SearchArticle(search, selected);
    // True says that the search ran, not that it matched: FoundNode and FoundPos tell that.
    return true;
}

void SearchToEnd(TTree& tree, TTreeSearchRecord& search,
    const std::function<void(const TTreeNode* node, std::int64_t pos)>& match)
{
    tree.NewSearch(search);
    if (search.SearchType == CurrentArticle) {
        // Goes on one byte after each match, so overlapping ones count: "aa" in "aaa" is reported
        // at 1 and 2. The callback must not select another node, as FindAgainInArticle would then
        // leave FoundPos as it is, and the loop ends only when that becomes 0.
        while (search.FoundPos > 0) {
            match(search.FoundNode, search.FoundPos);
            tree.FindAgainInArticle(search, search.FoundPos + 1);
        }
        return;
    }
    while (search.FoundNode) {
        const bool inArticle = search.SearchType == AllArticles
            || search.SearchType == SubtreeArticles
            || ((search.SearchType == SubtreeArticlesAndNodes
                    || search.SearchType == AllArticlesAndNodes)
                && search.FoundInArticle);
        // Position 0 tells the callback that the match is in the title.
        match(search.FoundNode, inArticle ? search.FoundPos : 0);
        // FindAgain starts from the selection, so without this step it would not go on from the
        // match just reported. The view is left on the last match.
        tree.View().Select(search.FoundNode);
        tree.FindAgain(search);
    }
}

} // namespace vornell
