// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Find and replace across a notebook: every match of a text or regular expression in the titles
// and articles of a scope, with its line and the text around it, and the replacement of matches.
// Matching runs on text, not bytes: a Windows-1252 document is decoded first, and offsets are
// given back in the document's own bytes. Regular expressions are PCRE2's, in UTF mode.

#include "util/encoding.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornell {

class TTree;
class TTreeNode;

// What a search looks at in each node.
enum class TFindFields { TitlesAndArticles, Titles, Articles };
enum class TFindField : std::uint8_t { Title, Article };

struct TFindOptions
{
    bool MatchCase = false;
    // No letter, digit or underscore directly before or after a match.
    bool WholeWords = false;
    bool RegularExpression = false;
    TFindFields Fields = TFindFields::TitlesAndArticles;
};

// The text of the error a matching pattern stops with when it exceeds the match limit.
inline constexpr const char* kPatternTooComplex = "The regular expression is too complex";

struct TFindScratch;

// A compiled find text. It is not changed by matching, so several threads may use one pattern,
// each with a scratch of its own.
class TFindPattern
{
public:
    // text: UTF-8. Throws EVornellError "Invalid regular expression: " followed by PCRE2's
    // message. An empty text, or one that is not valid UTF-8, matches nothing.
    TFindPattern(std::string_view text, const TFindOptions& options);
    ~TFindPattern();
    TFindPattern(const TFindPattern&) = delete;
    TFindPattern& operator=(const TFindPattern&) = delete;

    const TFindOptions& Options() const { return FindOptions; }
    bool MatchesNothing() const { return Pieces.empty(); }
    bool SearchesTitles() const { return FindOptions.Fields != TFindFields::Articles; }
    bool SearchesArticles() const { return FindOptions.Fields != TFindFields::Titles; }

private:
    friend class TFindMatcher;
    struct TPiece;
    TFindOptions FindOptions;
    // A literal text too long for one compiled pattern is matched piece after piece.
    std::vector<std::unique_ptr<TPiece>> Pieces;
};

// The match state of one thread: PCRE2's match data and JIT stack.
class TFindMatcher
{
public:
    explicit TFindMatcher(const TFindPattern& pattern);
    ~TFindMatcher();
    TFindMatcher(const TFindMatcher&) = delete;
    TFindMatcher& operator=(const TFindMatcher&) = delete;

    const TFindPattern& Pattern() const { return FindPattern; }

    // Calls onMatch(start, end) with every match in text, left to right, in bytes of text (in
    // encoding); an empty match is followed by the next match at least one character further.
    // onMatch answers whether to go on. Throws EVornellError(kPatternTooComplex) when a match
    // exceeds the match limit.
    void ForEachMatch(std::string_view text, TTextEncoding encoding,
        const std::function<bool(std::size_t start, std::size_t end)>& onMatch);

    // The replacement of the match onMatch was last called with: the text itself, or with a
    // regular expression, \0 to \9 replaced by the whole match and its groups (empty for a group
    // that took no part) and \\ by one backslash. UTF-8.
    std::string Replacement(std::string_view replacement) const;

private:
    const TFindPattern& FindPattern;
    std::unique_ptr<TFindScratch> Scratch;
};

// The line around one match as the result list shows it, UTF-8: the line of field that holds the
// match's start, cut to about width characters around the match. The match itself ends at the
// end of its line.
struct TMatchContext
{
    std::string Before;
    std::string Match;
    std::string After;
    bool CutBefore = false; // the line goes on before Before
    bool CutAfter = false; // the line goes on after the match and After
};
TMatchContext MatchContext(std::string_view field, TTextEncoding encoding, std::size_t start,
    std::size_t length, std::size_t width = 120);

// The bytes of the line of field that holds offset: [first, second) without its line break.
std::pair<std::size_t, std::size_t> LineAround(std::string_view field, std::size_t offset);

// The 1-based line of an article that holds an offset, as the editor counts lines (CR LF, CR and
// LF each end one), counted on from the last offset asked for; offsets must not decrease.
class TLineCounter
{
public:
    explicit TLineCounter(std::string_view text)
        : Text(text)
    {
    }
    std::int64_t LineAt(std::size_t offset);

private:
    std::string_view Text;
    std::size_t Counted = 0;
    std::int64_t Line = 1;
};

// One match in a node, in the stored bytes of its title or article.
struct TNodeMatch
{
    TTreeNode* Node = nullptr;
    TFindField Field = TFindField::Title;
    std::size_t Start = 0;
    std::size_t Length = 0;
    std::int64_t Line = 0; // 0 for a title, else the 1-based line in the article
};

// The nodes a search visits: the subtree of Subtree, or every node of the notebook.
struct TFindScope
{
    TTreeNode* Subtree = nullptr;
    bool WholeNotebook = true;
};

// The nodes of scope in document order, each once.
void ForEachNodeInScope(
    const TTree& tree, const TFindScope& scope, const std::function<bool(TTreeNode*)>& onNode);

// Every match in one node: the title's first, then the article's in order. onMatch answers
// whether to go on; so does the function.
bool FindInNode(const TTree& tree, TFindMatcher& matcher, TTreeNode* node,
    const std::function<bool(const TNodeMatch&)>& onMatch);

// Every match in the nodes of scope, in document order. onMatch answers whether to go on.
void FindInScope(const TTree& tree, TFindMatcher& matcher, const TFindScope& scope,
    const std::function<bool(const TNodeMatch&)>& onMatch);

struct TMatchCount
{
    std::int64_t Matches = 0;
    std::int64_t Nodes = 0;
};
TMatchCount CountMatches(const TTree& tree, TFindMatcher& matcher, const TFindScope& scope);

struct TReplaceResult
{
    std::int64_t Matches = 0;
    std::int64_t Nodes = 0;
    // The replacement held a character the document's Windows-1252 encoding lacks, so the whole
    // document moved to UTF-8 first.
    bool ConvertedToUtf8 = false;
};

// The one function that replaces: every match of the matcher's pattern in the nodes of scope,
// or, given only, that one match if the pattern still matches exactly there (else nothing).
// replacement is UTF-8, taken as TFindMatcher::Replacement takes it. Titles change through the
// node container (so that views hear of them); articles are stored as the editor's text is, each
// line ended by CR LF. A replacement
// that would put a CR or LF into a title throws EVornellError(kTitleLineBreak) before anything
// changes; so does a pattern that exceeds the match limit.
TReplaceResult ReplaceMatches(TTree& tree, TFindMatcher& matcher, const TFindScope& scope,
    std::string_view replacement, const TNodeMatch* only = nullptr);

inline constexpr const char* kTitleLineBreak
    = "The replacement would put a line break into a title";

// A fingerprint of a text, to tell whether a node's title or article changed since a search
// looked at it.
std::uint64_t TextFingerprint(std::string_view text);

} // namespace vornell
