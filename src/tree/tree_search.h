// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vornell {

class TTree;
class TTreeNode;

// Search modes: where a new search begins and what each node contributes.
enum TSearchType : std::uint8_t {
    AllNodeTitles = 0, // titles, from the root
    AllArticles = 1, // articles, from the root
    SubtreeNodeTitles = 2, // titles, from the selected node
    SubtreeArticles = 3, // articles, from the selected node
    SubtreeArticlesAndNodes = 4, // title then article, from the selected node
    AllArticlesAndNodes = 5, // title then article, from the root
    CurrentArticle = 6, // the selected node's article alone
};

// The state of the current search, kept between a new search and its find agains. The node
// references are not owned; ForgetNodes must hear of every subtree that is deleted.
struct TTreeSearchRecord
{
    TTreeNode* StartNode = nullptr; // its level bounds find again
    TTreeNode* CurrentNode = nullptr; // where a search starts or continues
    TTreeNode* FoundNode = nullptr; // none when the last search found nothing
    std::string SearchText; // exactly as typed
    // 1-based byte positions in the article text. 64 bits, so that an article of 2 GiB or more
    // cannot overflow them.
    std::int64_t ArticleStart = 0; // where article matching starts
    std::int64_t FoundPos = 0; // start of the last article match; 0 after a failed test
    std::uint8_t SearchType = AllNodeTitles;
    bool CaseSensitive = false;
    bool FoundInArticle = false; // modes 4 and 5: the last match lay in an article
    bool FoundInTitle = false; // modes 4 and 5: the last match lay in a title

    // Clears every reference into deleted's subtree, which is about to go; the search then finds
    // nothing more from there instead of following a deleted node.
    void ForgetNodes(const TTreeNode* deleted);
};

// The 1-based byte position of the first occurrence of text in subject; 0 when there is none or
// text is empty. Not case sensitive, only the 26 ASCII capitals are folded: every other byte
// must match exactly.
std::int64_t SearchPos(std::string_view text, std::string_view subject, bool caseSensitive);

// Runs a new search, then find again from each match until nothing more is found, as a user
// would: the found node becomes the selected node, and in the current-article mode the article
// is searched on from one character past the match start. match hears each found node with the
// 1-based position of an article match, or 0 for a title match.
void SearchToEnd(TTree& tree, TTreeSearchRecord& search,
    const std::function<void(const TTreeNode* node, std::int64_t pos)>& match);

} // namespace vornell
