// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/notebook_search.h"
#include "tree/tree_undo.h"

#include "tree/tree.h"
#include "util/errors.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <optional>

namespace vornell {

namespace {

// Steps of backtracking one match may take before the search gives up on the pattern; PCRE2's
// own default, a few tens of milliseconds.
constexpr std::uint32_t kMatchLimit = 10'000'000;
// A literal text is compiled in pieces of this many characters: PCRE2 compiles a pattern into at
// most 64 KiB.
constexpr std::size_t kPieceChars = 1000;
// Letters, decimal digits and the underscore make words.
constexpr std::string_view kNoWordBefore = "(?<![\\p{L}\\p{Nd}_])";
constexpr std::string_view kNoWordAfter = "(?![\\p{L}\\p{Nd}_])";

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The offset of the character after the one at offset.
std::size_t NextCharacter(std::string_view text, std::size_t offset)
{
    ++offset;
    while (offset < text.size() && IsContinuation(text[offset]))
        ++offset;
    return offset;
}

std::string ErrorMessage(int code)
{
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

// Every character of text matches itself: ASCII punctuation escaped, everything else as it is.
std::string EscapeLiteral(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size() * 2);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        const bool alnum
            = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
        if (b < 128 && !alnum)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The option-setting verbs such as (*UCP) that must open a pattern, and the rest.
std::pair<std::string_view, std::string_view> SplitLeadingVerbs(std::string_view pattern)
{
    std::size_t end = 0;
    while (pattern.substr(end, 2) == "(*") {
        std::size_t close = end + 2;
        while (close < pattern.size()
            && ((pattern[close] >= 'A' && pattern[close] <= 'Z') || pattern[close] == '_'
                || pattern[close] == '=' || (pattern[close] >= '0' && pattern[close] <= '9')))
            ++close;
        if (close >= pattern.size() || pattern[close] != ')')
            break;
        end = close + 1;
    }
    return { pattern.substr(0, end), pattern.substr(end) };
}

} // namespace

struct TFindPattern::TPiece
{
    pcre2_code* Code = nullptr;
    ~TPiece() { pcre2_code_free(Code); }
};

struct TFindScratch
{
    pcre2_match_data* Data = nullptr;
    pcre2_match_context* Context = nullptr;
    pcre2_jit_stack* Stack = nullptr;
    // A Windows-1252 text decoded, and the text the last match was found in.
    std::string Decoded;
    std::string_view Subject;
    std::size_t MatchStart = 0;
    std::size_t MatchEnd = 0;

    ~TFindScratch()
    {
        pcre2_match_data_free(Data);
        pcre2_match_context_free(Context);
        pcre2_jit_stack_free(Stack);
    }
};

namespace {

pcre2_code* CompileOrThrow(std::string_view pattern, std::uint32_t options)
{
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
        options, &error, &offset, context);
    pcre2_compile_context_free(context);
    if (!code)
        throw EVornellError("Invalid regular expression: " + ErrorMessage(error));
    // Without the JIT (no executable memory) the interpreter matches the same.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return code;
}

} // namespace

TFindPattern::TFindPattern(std::string_view text, const TFindOptions& options)
    : FindOptions(options)
{
    if (text.empty() || !IsValidUtf8(text))
        return;
    std::uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (!options.MatchCase)
        flags |= PCRE2_CASELESS;
    const auto add = [this, &flags](std::string_view pattern) {
        auto piece = std::make_unique<TPiece>();
        piece->Code = CompileOrThrow(pattern, flags);
        Pieces.push_back(std::move(piece));
    };
    if (options.RegularExpression) {
        flags |= PCRE2_MULTILINE;
        // The pattern's own errors first: wrapped, an unbalanced pattern could compile.
        pcre2_code_free(CompileOrThrow(text, flags));
        if (!options.WholeWords) {
            add(text);
            return;
        }
        // \E ends a \Q left open; a line break ends a comment of extended mode where one is
        // left open (which else would swallow the closing parenthesis).
        const auto [verbs, body] = SplitLeadingVerbs(text);
        const std::string open = std::string(verbs) + std::string(kNoWordBefore) + "(?:";
        try {
            add(open + std::string(body) + "\\E)" + std::string(kNoWordAfter));
        } catch (const EVornellError&) {
            add(open + std::string(body) + "\\E\n)" + std::string(kNoWordAfter));
        }
        return;
    }
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = from;
        for (std::size_t chars = 0; chars < kPieceChars && to < text.size(); ++chars)
            to = NextCharacter(text, to);
        parts.push_back(text.substr(from, to - from));
        from = to;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string pattern;
        if (options.WholeWords && i == 0)
            pattern += kNoWordBefore;
        pattern += EscapeLiteral(parts[i]);
        if (options.WholeWords && i + 1 == parts.size())
            pattern += kNoWordAfter;
        add(pattern);
    }
}

TFindPattern::~TFindPattern() = default;

TFindMatcher::TFindMatcher(const TFindPattern& pattern)
    : FindPattern(pattern)
    , Scratch(std::make_unique<TFindScratch>())
{
    // Room for the groups of the pattern with the most.
    std::uint32_t groups = 1;
    for (const auto& piece : pattern.Pieces) {
        std::uint32_t count = 0;
        pcre2_pattern_info(piece->Code, PCRE2_INFO_CAPTURECOUNT, &count);
        groups = std::max(groups, count + 1);
    }
    Scratch->Data = pcre2_match_data_create(groups, nullptr);
    Scratch->Context = pcre2_match_context_create(nullptr);
    Scratch->Stack = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
    if (!Scratch->Data || !Scratch->Context || !Scratch->Stack)
        throw std::bad_alloc();
    pcre2_set_match_limit(Scratch->Context, kMatchLimit);
    pcre2_jit_stack_assign(Scratch->Context, nullptr, Scratch->Stack);
}

TFindMatcher::~TFindMatcher() = default;

namespace {

// One match of a compiled piece at or after start (anchored: exactly at start); none when there
// is none.
std::optional<std::pair<std::size_t, std::size_t>> MatchPiece(const pcre2_code* code,
    TFindScratch& scratch, std::string_view text, std::size_t start, std::uint32_t options)
{
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start,
        options, scratch.Data, scratch.Context);
    if (rc == PCRE2_ERROR_NOMATCH)
        return std::nullopt;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT
        || rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY)
        throw EVornellError(kPatternTooComplex);
    if (rc < 0)
        throw EVornellError("Invalid regular expression: " + ErrorMessage(rc));
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(scratch.Data);
    // A lookbehind or \K can put the start after the end; such a match is taken as empty.
    return std::make_pair(vector[0], std::max(vector[0], vector[1]));
}

} // namespace

void TFindMatcher::ForEachMatch(std::string_view text, TTextEncoding encoding,
    const std::function<bool(std::size_t start, std::size_t end)>& onMatch)
{
    const auto& pieces = FindPattern.Pieces;
    if (pieces.empty())
        return;
    const bool decoded = encoding == TTextEncoding::Windows1252;
    if (decoded)
        Scratch->Decoded = Windows1252ToUtf8(text);
    const std::string_view subject = decoded ? std::string_view(Scratch->Decoded) : text;
    Scratch->Subject = subject;
    // Decoded offsets back to bytes of text: one byte a character.
    std::size_t mappedFrom = 0;
    std::size_t mappedTo = 0;
    const auto toText = [&](std::size_t offset) {
        if (!decoded)
            return offset;
        for (; mappedFrom < offset; ++mappedFrom)
            if (!IsContinuation(subject[mappedFrom]))
                ++mappedTo;
        return mappedTo;
    };

    std::size_t from = 0;
    bool lastEmpty = false;
    while (from <= subject.size()) {
        std::uint32_t options = 0;
        // After an empty match, the next one must be at least one character on: PCRE2's own
        // loop, which first tries a non-empty match at the same place.
        if (lastEmpty)
            options = PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
        auto found = MatchPiece(pieces.front()->Code, *Scratch, subject, from, options);
        if (!found && lastEmpty) {
            lastEmpty = false;
            if (from >= subject.size())
                return;
            from = subject.substr(from, 2) == "\r\n" ? from + 2 : NextCharacter(subject, from);
            continue;
        }
        if (!found)
            return;
        auto [start, end] = *found;
        // The later pieces of a long literal follow directly; else the first piece is tried again
        // one character on.
        bool whole = true;
        for (std::size_t i = 1; i < pieces.size() && whole; ++i) {
            const auto next = MatchPiece(pieces[i]->Code, *Scratch, subject, end, PCRE2_ANCHORED);
            if (next)
                end = next->second;
            whole = next.has_value();
        }
        if (!whole) {
            from = NextCharacter(subject, start);
            lastEmpty = false;
            continue;
        }
        Scratch->MatchStart = start;
        Scratch->MatchEnd = end;
        if (pieces.size() > 1) {
            // Replacement reads the whole match from the vector.
            PCRE2_SIZE* vector = pcre2_get_ovector_pointer(Scratch->Data);
            vector[0] = start;
            vector[1] = end;
        }
        const std::size_t textStart = toText(start);
        if (!onMatch(textStart, toText(end)))
            return;
        lastEmpty = start == end;
        from = end;
    }
}

std::string TFindMatcher::Replacement(std::string_view replacement) const
{
    if (!FindPattern.Options().RegularExpression)
        return std::string(replacement);
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(Scratch->Data);
    const std::uint32_t pairs = pcre2_get_ovector_count(Scratch->Data);
    std::string out;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        const char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
        if (c != '\\' || !((next >= '0' && next <= '9') || next == '\\')) {
            out += c;
            continue;
        }
        ++i;
        if (next == '\\') {
            out += '\\';
            continue;
        }
        const auto group = static_cast<std::uint32_t>(next - '0');
        if (group == 0) {
            out.append(Scratch->Subject.substr(
                Scratch->MatchStart, Scratch->MatchEnd - Scratch->MatchStart));
        } else if (group < pairs && vector[2 * group] != PCRE2_UNSET
            && vector[2 * group + 1] >= vector[2 * group]) {
            out.append(Scratch->Subject.substr(
                vector[2 * group], vector[2 * group + 1] - vector[2 * group]));
        }
    }
    return out;
}

std::pair<std::size_t, std::size_t> LineAround(std::string_view field, std::size_t offset)
{
    offset = std::min(offset, field.size());
    std::size_t first = offset;
    while (first > 0 && field[first - 1] != '\r' && field[first - 1] != '\n')
        --first;
    return { first, FindLineBreak(field, offset) };
}

TMatchContext MatchContext(std::string_view field, TTextEncoding encoding, std::size_t start,
    std::size_t length, std::size_t width)
{
    const auto [lineStart, lineEnd] = LineAround(field, start);
    start = std::min(start, lineEnd);
    const std::size_t end = std::min(start + length, lineEnd);
    const bool utf8 = encoding == TTextEncoding::Utf8;
    const auto next = [&](std::size_t at) { return utf8 ? NextCharacter(field, at) : at + 1; };
    const auto previous = [&](std::size_t at) {
        --at;
        while (utf8 && at > lineStart && IsContinuation(field[at]))
            --at;
        return at;
    };
    TMatchContext context;
    // The match itself, up to width characters of it.
    std::size_t matchEnd = start;
    std::size_t used = 0;
    while (matchEnd < end && used < width) {
        matchEnd = next(matchEnd);
        ++used;
    }
    matchEnd = std::min(matchEnd, end);
    // A third of the rest before the match, more when the line ends soon after it.
    std::size_t afterChars = 0;
    for (std::size_t at = matchEnd; at < lineEnd && afterChars < width; at = next(at))
        ++afterChars;
    const std::size_t room = width - used;
    std::size_t beforeWanted = std::max(room / 3, room - std::min(room, afterChars));
    std::size_t from = start;
    while (from > lineStart && beforeWanted > 0) {
        from = previous(from);
        --beforeWanted;
        ++used;
    }
    std::size_t to = matchEnd;
    while (to < lineEnd && used < width) {
        to = next(to);
        ++used;
    }
    to = std::min(to, lineEnd);
    const auto decode = [&](std::size_t a, std::size_t b) {
        const std::string_view bytes = field.substr(a, b - a);
        return utf8 ? std::string(bytes) : Windows1252ToUtf8(bytes);
    };
    context.Before = decode(from, start);
    context.Match = decode(start, matchEnd);
    context.After = decode(matchEnd, to);
    context.CutBefore = from > lineStart;
    context.CutAfter = to < lineEnd;
    return context;
}

std::int64_t TLineCounter::LineAt(std::size_t offset)
{
    offset = std::min(offset, Text.size());
    for (; Counted < offset; ++Counted) {
        const char c = Text[Counted];
        if (c == '\n' ? Counted == 0 || Text[Counted - 1] != '\r' : c == '\r')
            ++Line;
    }
    return Line;
}

void ForEachNodeInScope(
    const TTree& tree, const TFindScope& scope, const std::function<bool(TTreeNode*)>& onNode)
{
    TTreeNode* first = scope.WholeNotebook ? tree.Items().GetFirstNode() : scope.Subtree;
    if (!first)
        return;
    TSubtreeWalk walk(first, scope.WholeNotebook ? nullptr : first);
    for (TTreeNode* node = first; node; node = walk.Next(node))
        if (!onNode(node))
            return;
}

bool FindInNode(const TTree& tree, TFindMatcher& matcher, TTreeNode* node,
    const std::function<bool(const TNodeMatch&)>& onMatch)
{
    const TFindPattern& pattern = matcher.Pattern();
    bool goOn = true;
    if (pattern.SearchesTitles()) {
        matcher.ForEachMatch(node->Text(), tree.Encoding, [&](std::size_t start, std::size_t end) {
            goOn = onMatch({ node, TFindField::Title, start, end - start, 0 });
            return goOn;
        });
    }
    if (goOn && pattern.SearchesArticles()) {
        const std::string_view article = tree.GetArticleText(node);
        TLineCounter lines(article);
        matcher.ForEachMatch(article, tree.Encoding, [&](std::size_t start, std::size_t end) {
            goOn = onMatch({ node, TFindField::Article, start, end - start, lines.LineAt(start) });
            return goOn;
        });
    }
    return goOn;
}

void FindInScope(const TTree& tree, TFindMatcher& matcher, const TFindScope& scope,
    const std::function<bool(const TNodeMatch&)>& onMatch)
{
    if (matcher.Pattern().MatchesNothing())
        return;
    ForEachNodeInScope(
        tree, scope, [&](TTreeNode* node) { return FindInNode(tree, matcher, node, onMatch); });
}

TMatchCount CountMatches(const TTree& tree, TFindMatcher& matcher, const TFindScope& scope)
{
    TMatchCount count;
    const TTreeNode* last = nullptr;
    FindInScope(tree, matcher, scope, [&](const TNodeMatch& match) {
        ++count.Matches;
        if (match.Node != last)
            ++count.Nodes;
        last = match.Node;
        return true;
    });
    return count;
}

namespace {

// The field's text with its matches replaced, in encoding, and how many there were; none for
// a field without matches. With only, just that match, when the pattern matches exactly there.
std::optional<std::string> ReplacedText(TFindMatcher& matcher, std::string_view text,
    TTextEncoding encoding, std::string_view replacement, const TNodeMatch* only,
    std::int64_t& count)
{
    std::string out;
    std::size_t copied = 0;
    count = 0;
    matcher.ForEachMatch(text, encoding, [&](std::size_t start, std::size_t end) {
        if (only && start < only->Start)
            return true;
        if (only && (start != only->Start || end - start != only->Length))
            return false;
        out.append(text.substr(copied, start - copied));
        const std::string piece = matcher.Replacement(replacement);
        // The pieces come from the document's text and the replacement, which fits the
        // encoding (ReplaceMatches sees to it).
        out += encoding == TTextEncoding::Utf8 ? piece : Utf8ToWindows1252(piece).value_or(piece);
        copied = end;
        ++count;
        return only == nullptr;
    });
    if (count == 0)
        return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

TReplaceResult ReplaceMatches(TTree& tree, TFindMatcher& matcher, const TFindScope& scope,
    std::string_view replacement, const TNodeMatch* only)
{
    TReplaceResult result;
    const TFindPattern& pattern = matcher.Pattern();
    if (pattern.MatchesNothing())
        return result;
    TNodeMatch target;
    const auto inScope = [&](const std::function<bool(TTreeNode*)>& onNode) {
        if (only)
            onNode(only->Node);
        else
            ForEachNodeInScope(tree, scope, onNode);
    };
    const auto onlyHere = [&only](const TTreeNode* node, TFindField field) {
        return !only || (only->Node == node && only->Field == field);
    };
    // Nothing changes before every title replacement is known to be one line.
    bool anyMatch = false;
    if (pattern.SearchesTitles()) {
        inScope([&](TTreeNode* node) {
            if (!onlyHere(node, TFindField::Title))
                return true;
            matcher.ForEachMatch(node->Text(), tree.Encoding, [&](std::size_t start, std::size_t) {
                if (only && start != only->Start)
                    return start < only->Start;
                anyMatch = true;
                if (HasLineBreak(matcher.Replacement(replacement)))
                    throw EVornellError(kTitleLineBreak);
                return only == nullptr;
            });
            return true;
        });
    }
    // A Windows-1252 document that is to receive a character it lacks moves to UTF-8 first, as
    // typing such a character does. The groups come from the document and always fit.
    if (tree.Encoding == TTextEncoding::Windows1252 && !Utf8ToWindows1252(replacement)) {
        if (!anyMatch && pattern.SearchesArticles())
            inScope([&](TTreeNode* node) {
                if (onlyHere(node, TFindField::Article))
                    matcher.ForEachMatch(tree.GetArticleText(node), tree.Encoding,
                        [&](std::size_t start, std::size_t) {
                            anyMatch = !only || start == only->Start;
                            return !anyMatch && (!only || start < only->Start);
                        });
                return !anyMatch;
            });
        if (!anyMatch)
            return result;
        if (only) {
            // The match's place in the bytes the document will have.
            const std::string_view text = only->Field == TFindField::Title
                ? std::string_view(only->Node->Text())
                : tree.GetArticleText(only->Node);
            target = *only;
            target.Start = Windows1252ToUtf8(text.substr(0, only->Start)).size();
            target.Length = Windows1252ToUtf8(text.substr(only->Start, only->Length)).size();
            only = &target;
        }
        tree.ConvertToUtf8();
        result.ConvertedToUtf8 = true;
    }
    // Every replacement of one call is one step of the tree's undo.
    TUndoStep step(tree.History(), only ? "Replace" : "Replace all");
    inScope([&](TTreeNode* node) {
        std::int64_t inNode = 0;
        std::int64_t count = 0;
        if (pattern.SearchesTitles() && onlyHere(node, TFindField::Title)) {
            if (auto title
                = ReplacedText(matcher, node->Text(), tree.Encoding, replacement, only, count)) {
                tree.RenameNode(node, *title);
                inNode += count;
            }
        }
        if (pattern.SearchesArticles() && onlyHere(node, TFindField::Article)) {
            if (auto article = ReplacedText(
                    matcher, tree.GetArticleText(node), tree.Encoding, replacement, only, count)) {
                // Stored as the editor's text is: every line ended by CR LF.
                tree.ChangeArticleText(node, JoinLines(SplitTextLines(*article, false)));
                inNode += count;
            }
        }
        if (inNode > 0) {
            result.Matches += inNode;
            ++result.Nodes;
        }
        return true;
    });
    return result;
}

std::uint64_t TextFingerprint(std::string_view text)
{
    // FNV-1a over the bytes, with the length mixed in.
    std::uint64_t hash = 14695981039346656037ULL ^ text.size();
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace vornell
