// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include "tree/find_worker.h"
#include "tree/notebook_search.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace vornell::test {
namespace {

// Every match of text in subject as the matched bytes, "|" between them.
std::string Matches(const std::string& text, const TFindOptions& options, std::string_view subject,
    TTextEncoding encoding = TTextEncoding::Utf8)
{
    const TFindPattern pattern(text, options);
    TFindMatcher matcher(pattern);
    std::string found;
    // `found` can't show whether a match came before, since a match may be empty: "x*" on "ab"
    // matches nothing three times, and it takes the flag to put the two bars into "||".
    bool first = true;
    matcher.ForEachMatch(subject, encoding, [&](std::size_t start, std::size_t end) {
        found += (first ? "" : "|") + std::string(subject.substr(start, end - start));
        first = false;
        return true;
    });
    return found;
}

// An option is on if its letter stands anywhere in flags and off otherwise, so "" asks for a
// case-blind search for literal text. The fields to search keep their default.
TFindOptions Options(const std::string& flags)
{
    TFindOptions options;
    options.MatchCase = flags.find('c') != std::string::npos;
    options.WholeWords = flags.find('w') != std::string::npos;
    options.RegularExpression = flags.find('r') != std::string::npos;
    return options;
}

TEST(FindPattern, MatchesTextAsTheOptionsSay)
{
    // The text is 1500 + 1 + 700 = 2201 bytes long. The second string swaps the case of every
    // letter, so the row that uses both needs case folding to hold from the first byte to the
    // last.
    const std::string longText = std::string(1500, 'q') + "Z" + std::string(700, 'q');
    std::string longUpper = longText;
    for (char& c : longUpper)
        c = c == 'q' ? 'Q' : 'z';
    struct TCase
    {
        const char* Name;
        std::string Text;
        std::string Flags; // c: match case, w: whole words, r: regular expression
        std::string Subject;
        // An empty string stands for no match. Had the empty text matched in "abc", it would have
        // done so at four positions and given "|||".
        std::string Expected;
    };
    // Folding is one character to one character: the Kelvin sign matches "k", but the sharp s does
    // not match "SS". In the row for "a|ab", the "a" at the start of "ab" is no whole word because
    // "b" follows, so the matcher has to go on to the second alternative. The rows with an open
    // comment, a leading verb and an open quote have a pattern whose start or end could upset
    // anything put around it; the whole-word rule must still hold, so "foo food" gives one "foo".
    const TCase cases[] = {
        { "case-blind", "abc", "", "xAbC abc", "AbC|abc" },
        { "match case", "abc", "c", "xAbC abc", "abc" },
        { "punctuation is literal", "a.b*(c)", "", "axb a.b*(c)", "a.b*(c)" },
        { "Unicode simple folding", "\u00e9t\u00e9", "", "\u00c9T\u00c9 \u00e9t\u00e9",
            "\u00c9T\u00c9|\u00e9t\u00e9" },
        { "Kelvin sign folds to k", "k", "", "\u212a", "\u212a" },
        { "no full folding", "stra\u00dfe", "", "STRASSE", "" },
        { "whole words: letters, digits, underscore", "foo", "w",
            "foo food _foo foo_ 1foo (foo) \u00e9foo", "foo|foo" },
        { "whole words beside punctuation", "-x", "w", "a -x b", "-x" },
        { "regular expression", "\\bfo+\\w*", "r", "foo fooled afoo Foo", "foo|fooled|Foo" },
        { "lines end at CR LF, CR and LF", "^a.", "r", "ab\r\nac\rad\nae", "ab|ac|ad|ae" },
        { "empty matches move on a character", "x*", "r", "ab", "||" },
        { "whole words pick the alternative that is a word", "a|ab", "rw", "ab a", "ab|a" },
        { "whole words after an open comment", "(?x) f o o # comment", "rw", "foo food", "foo" },
        { "whole words after a leading verb", "(*UCP)\\w+", "rw", "ab cd", "ab|cd" },
        { "whole words after an open quote", "\\Qa.b", "rw", "a.b axb", "a.b" },
        { "a long text in pieces", longText, "", "x" + longUpper + "x", longUpper },
        { "empty text", "", "", "abc", "" },
        { "not UTF-8", "\xff", "", "\xff", "" },
    };
    for (const TCase& c : cases) {
        // All rows fail at the same line, so the row's name has to be added to the message.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Matches(c.Text, Options(c.Flags), c.Subject), c.Expected);
    }
}

TEST(FindPattern, DecodesWindows1252AndGivesItsOffsets)
{
    // "Résumé € Ê" in Windows-1252.
    const std::string subject = "R\xe9sum\xe9 \x80 \xca";
    // The pattern is given in UTF-8 whatever the subject's encoding is. The small e with acute is
    // two bytes here and the single byte E9 in the subject.
    const TFindPattern pattern("\u00e9", Options(""));
    TFindMatcher matcher(pattern);
    std::vector<std::size_t> starts;
    matcher.ForEachMatch(
        subject, TTextEncoding::Windows1252, [&](std::size_t start, std::size_t end) {
            // One byte per match shows that the end, too, is counted in the subject's own bytes
            // and not in decoded ones.
            EXPECT_EQ(end, start + 1);
            starts.push_back(start);
            return true;
        });
    // The subject's bytes are R at 0, E9 at 1, "sum" at 2 to 4 and E9 at 5. Offsets into a UTF-8
    // copy would be 1 and 6, because the first accented letter would take two bytes there.
    EXPECT_EQ(starts, (std::vector<std::size_t> { 1, 5 }));
    // Case folding works on the decoded characters: the small e with circumflex in the pattern
    // finds the capital, byte CA, and the bytes cut out with the offsets are still Windows-1252.
    EXPECT_EQ(
        Matches("\u20ac \u00ea", Options(""), subject, TTextEncoding::Windows1252), "\x80 \xca");
}

TEST(FindPattern, ErrorsSayWhatWentWrong)
{
    // A bad expression throws from the constructor, before there is a matcher. FAIL() returns from
    // the test and does not throw, so the handler below can't hide it.
    try {
        TFindPattern pattern("a(", Options("r"));
        FAIL() << "compiled";
    } catch (const EVornellError& error) {
        EXPECT_EQ(
            std::string(error.what()), "Invalid regular expression: missing closing parenthesis");
    }
    // This one compiles and fails only when matched. Forty letters can be split into ones and twos
    // in 165,580,141 ways, and each of them ends before the "b", where "$" does not hold, so
    // backtracking runs into the match limit.
    const TFindPattern complex("(a|aa)+$", Options("r"));
    TFindMatcher matcher(complex);
    const std::string subject = std::string(40, 'a') + "b";
    try {
        matcher.ForEachMatch(
            subject, TTextEncoding::Utf8, [](std::size_t, std::size_t) { return true; });
        FAIL() << "matched";
    } catch (const EVornellError& error) {
        EXPECT_EQ(std::string(error.what()), kPatternTooComplex);
    }
}

TEST(FindPattern, ReplacementTakesTheGroups)
{
    // The third group takes no part in either match and gives an empty string for "\3".
    const TFindPattern pattern("(\\w+)@(\\w+)(x)?", Options("r"));
    TFindMatcher matcher(pattern);
    std::vector<std::string> replaced;
    matcher.ForEachMatch("ann@home bob@work", TTextEncoding::Utf8, [&](std::size_t, std::size_t) {
        // Replacement() reads the groups of the current match, so it is called inside the
        // callback, once for each match. "\0" is the whole match, two backslashes give one, and an
        // escape with no meaning, such as "\q", stays as it is.
        replaced.push_back(matcher.Replacement("\\2:\\1 [\\0] \\3\\\\ \\q"));
        return true;
    });
    EXPECT_EQ(replaced,
        (std::vector<std::string> { "home:ann [ann@home] \\ \\q", "work:bob [bob@work] \\ \\q" }));
    const TFindPattern literal("a", Options(""));
    TFindMatcher plain(literal);
    plain.ForEachMatch("a", TTextEncoding::Utf8, [](std::size_t, std::size_t) { return true; });
    // With a literal pattern the replacement is literal as well: "\0" is two plain characters and
    // not the match.
    EXPECT_EQ(plain.Replacement("\\0"), "\\0");
}

TEST(MatchContext, CutsTheLineAroundTheMatch)
{
    // The line is 405 bytes long and the context may take 120, so it has to be cut on both sides.
    const std::string line = std::string(200, 'b') + "MATCH" + std::string(200, 'a');
    const std::string field = "first\r\n" + line + "\r\nlast";
    const TMatchContext context
        = MatchContext(field, TTextEncoding::Utf8, field.find("MATCH"), 5, 120);
    EXPECT_EQ(context.Match, "MATCH");
    EXPECT_TRUE(context.CutBefore);
    EXPECT_TRUE(context.CutAfter);
    EXPECT_EQ(context.Before.size() + context.Match.size() + context.After.size(), 120u);
    // The match takes 5 of the 120 bytes and leaves 115. Of these 38, about a third, go before the
    // match and the other 77 after it.
    EXPECT_EQ(context.Before, std::string(38, 'b'));

    // A short line whole, decoded; the match stops at the line's end.
    const std::string cp1252 = "x\r\ncaf\xe9 au lait\r\n";
    // Offset 6 is the byte E9: "x", CR and LF take 0 to 2 and "caf" takes 3 to 5. The length of
    // 100 runs far past the text and is cut at the line's CR.
    const TMatchContext decoded = MatchContext(cp1252, TTextEncoding::Windows1252, 6, 100, 120);
    EXPECT_EQ(decoded.Before, "caf");
    EXPECT_EQ(decoded.Match, "\u00e9 au lait");
    EXPECT_EQ(decoded.After, "");
    EXPECT_FALSE(decoded.CutBefore || decoded.CutAfter);
}

TEST(LineCounter, CountsLinesAsTheEditorShowsThem)
{
    const std::string text = "a\r\nb\rc\nd\r\n\r\ne";
    TLineCounter lines(text);
    std::vector<std::int64_t> found;
    for (const char c : std::string("abcde"))
        found.push_back(lines.LineAt(text.find(c)));
    EXPECT_EQ(found, (std::vector<std::int64_t> { 1, 2, 3, 4, 6 }));
}

// garden
//   Roses  [red roses | pruning roses in March]
//     Pruning [roses]
//   Herbs  [basil]
class NotebookSearchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TTreeNode* root = Doc.Nodes.AddChild(nullptr, "garden");
        Roses = Doc.Nodes.AddChild(root, "Roses");
        Doc.Tree.StoreArticleText(Roses, "red roses\r\npruning roses in March\r\n");
        // The title holds the searched word as well, so this node gives one match in its title and
        // one in its article.
        Pruning = Doc.Nodes.AddChild(Roses, "Pruning roses");
        Doc.Tree.StoreArticleText(Pruning, "roses\r\n");
        TTreeNode* herbs = Doc.Nodes.AddChild(root, "Herbs");
        Doc.Tree.StoreArticleText(herbs, "basil\r\n");
    }

    std::vector<std::string> Found(
        const std::string& text, TFindOptions options, TFindScope scope = {})
    {
        const TFindPattern pattern(text, options);
        TFindMatcher matcher(pattern);
        std::vector<std::string> found;
        FindInScope(Doc.Tree, matcher, scope, [&](const TNodeMatch& match) {
            found.push_back(Doc.Tree.GetNodePath(match.Node) + " " + std::to_string(match.Line)
                + " " + std::to_string(match.Start));
            return true;
        });
        return found;
    }

    // The empty scope is the whole document. With `only` null every match is replaced, otherwise
    // just the one it describes.
    TReplaceResult Replace(const std::string& text, TFindOptions options, const std::string& with,
        const TNodeMatch* only = nullptr)
    {
        const TFindPattern pattern(text, options);
        TFindMatcher matcher(pattern);
        return ReplaceMatches(Doc.Tree, matcher, {}, with, only);
    }

    TDoc Doc;
    TTreeNode* Roses = nullptr;
    TTreeNode* Pruning = nullptr;
};

TEST_F(NotebookSearchTest, FindsTitlesThenArticleLinesInDocumentOrder)
{
    EXPECT_EQ(Found("roses", {}),
        (std::vector<std::string> { "garden/Roses 0 0", "garden/Roses 1 4", "garden/Roses 2 19",
            "garden/Roses/Pruning roses 0 8", "garden/Roses/Pruning roses 1 0" }));
    TFindOptions titles;
    titles.Fields = TFindFields::Titles;
    EXPECT_EQ(Found("roses", titles, { Pruning, false }),
        (std::vector<std::string> { "garden/Roses/Pruning roses 0 8" }));
    TFindOptions articles;
    articles.Fields = TFindFields::Articles;
    // The title "Pruning roses" has two letters r, which must not show up when articles alone are
    // searched.
    EXPECT_EQ(Found("r", articles, { Pruning, false }),
        (std::vector<std::string> { "garden/Roses/Pruning roses 1 0" }));
    const TFindPattern pattern("roses", {});
    TFindMatcher matcher(pattern);
    const TMatchCount count = CountMatches(Doc.Tree, matcher, {});
    EXPECT_EQ(count.Matches, 5);
    // Nodes counts nodes with a match, not nodes searched: Roses has three matches and Pruning
    // two, while "garden" and "Herbs" have none.
    EXPECT_EQ(count.Nodes, 2);
}

TEST_F(NotebookSearchTest, ReplacesEveryMatchOrOne)
{
    TFindOptions regex = Options("r");
    // The group brings back the letter as it was found, so the title "Roses" becomes "Rubies" and
    // "roses" in the text becomes "rubies".
    const TReplaceResult all = Replace("(r)oses", regex, "\\1ubies");
    EXPECT_EQ(all.Matches, 5);
    EXPECT_EQ(all.Nodes, 2);
    EXPECT_EQ(Dump(Doc.Tree),
        "garden\n"
        "  Rubies [red rubies\\r\\npruning rubies in March\\r\\n]\n"
        "    Pruning rubies [rubies\\r\\n]\n"
        "  Herbs [basil\\r\\n]\n");

    // One match, where a search found it; a match that moved is not replaced.
    TNodeMatch second { Roses, TFindField::Article, 4, 6, 1 };
    EXPECT_EQ(Replace("rubies", {}, "roses", &second).Matches, 1);
    TNodeMatch moved { Roses, TFindField::Article, 5, 6, 1 };
    // Byte 5 is now the "o" of "roses". No match starts there, so nothing changes and no other
    // match is taken instead.
    EXPECT_EQ(Replace("rubies", {}, "roses", &moved).Matches, 0);
    EXPECT_EQ(Doc.Tree.GetArticleText(Roses), "red roses\r\npruning rubies in March\r\n");

    // An article replaced down to nothing goes.
    EXPECT_EQ(Replace("basil\\s*", regex, "").Matches, 1);
    EXPECT_EQ(Doc.Tree.GetArticleText(Doc.Tree.FindNodeByPath(nullptr, "garden/herbs")), "");
}

TEST_F(NotebookSearchTest, RefusesALineBreakInATitleBeforeChangingAnything)
{
    const std::string before = Dump(Doc.Tree);
    try {
        Replace("(roses)", Options("r"), "\\1\r\n");
        FAIL() << "replaced";
    } catch (const EVornellError& error) {
        EXPECT_EQ(std::string(error.what()), kTitleLineBreak);
    }
    EXPECT_EQ(Dump(Doc.Tree), before);
    // Articles may take one.
    TFindOptions articles = Options("r");
    articles.Fields = TFindFields::Articles;
    // The lone LF in the replacement is stored as CR LF, the line end of the stored articles.
    EXPECT_EQ(Replace("red ", articles, "red\n").Matches, 1);
    EXPECT_EQ(Doc.Tree.GetArticleText(Roses), "red\r\nroses\r\npruning roses in March\r\n");
}

TEST(NotebookReplace, Windows1252MovesToUtf8OnlyForACharacterItLacks)
{
    TDoc doc;
    doc.Tree.Encoding = TTextEncoding::Windows1252;
    TTreeNode* node = doc.Nodes.AddChild(nullptr, "caf\xe9");
    doc.Tree.StoreArticleText(node, "un caf\xe9, deux caf\xe9s\r\n");
    const TFindPattern pattern("\u00e9", {});
    TFindMatcher matcher(pattern);

    // The euro sign has a place in Windows-1252, byte 80, so the title's one match and the
    // article's two are replaced without changing the encoding.
    TReplaceResult result = ReplaceMatches(doc.Tree, matcher, {}, "\u20ac");
    EXPECT_EQ(result.Matches, 3);
    EXPECT_FALSE(result.ConvertedToUtf8);
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Windows1252);
    EXPECT_EQ(node->Text(), "caf\x80");

    // One match, given in the Windows-1252 bytes, lands in the same place once in UTF-8.
    const TFindPattern euro("\u20ac", {});
    TFindMatcher euros(euro);
    // Byte 17 is the second euro sign: "un caf" and the first sign take 0 to 6 and ", deux caf"
    // takes 7 to 16. In UTF-8 the first sign takes three bytes and moves the second to 19, so the
    // given offset has to be carried over when the text is converted.
    const TNodeMatch second { node, TFindField::Article, 17, 1, 1 };
    result = ReplaceMatches(doc.Tree, euros, {}, "\u0101", &second);
    EXPECT_EQ(result.Matches, 1);
    EXPECT_TRUE(result.ConvertedToUtf8);
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Utf8);
    // The whole document moves, so the title is converted too, although the replaced match is in
    // the article.
    EXPECT_EQ(node->Text(), "caf\u20ac");
    EXPECT_EQ(doc.Tree.GetArticleText(node), "un caf\u20ac, deux caf\u0101s\r\n");

    // No match, no move.
    TDoc other;
    other.Tree.Encoding = TTextEncoding::Windows1252;
    other.Nodes.AddChild(nullptr, "abc");
    EXPECT_FALSE(ReplaceMatches(other.Tree, euros, {}, "\u0101").ConvertedToUtf8);
    EXPECT_EQ(other.Tree.Encoding, TTextEncoding::Windows1252);
}

// Reports of a worker as the window gets them.
struct TReports
{
    // Guards Reports, which the worker's callback fills while the test waits for it.
    std::mutex Lock;
    std::condition_variable Arrived;
    std::vector<TFindReport> Reports;

    void Add(TFindReport report)
    {
        std::lock_guard<std::mutex> guard(Lock);
        Reports.push_back(std::move(report));
        Arrived.notify_all();
    }
    // The count is the total since the start, as reports are never taken out. The result is a copy
    // made under the lock, so later reports don't change it.
    std::vector<TFindReport> WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> guard(Lock);
        Arrived.wait(guard, [&] { return Reports.size() >= count; });
        return Reports;
    }
};

TEST(FindWorker, ReportsEachBatchWithTheRowsLeft)
{
    TDoc doc;
    std::vector<TTreeNode*> nodes;
    for (int i = 0; i < 3; ++i) {
        nodes.push_back(doc.Nodes.AddChild(nullptr, "n"));
        doc.Tree.StoreArticleText(nodes.back(), "x x\r\nx\r\n");
    }
    TReports reports;
    // `reports` is declared before the worker and so is destroyed after it; the callback refers to
    // it.
    TFindWorker worker([&](TFindReport report) { reports.Add(std::move(report)); });
    auto pattern = std::make_shared<TFindPattern>("x", TFindOptions());
    // Rows for the first node and its three matches, and the second node's row.
    const std::uint64_t search = worker.Begin(pattern, TTextEncoding::Utf8, 5);
    TFindBatch first;
    first.Add(doc.Tree, nodes[0], *pattern);
    first.Add(doc.Tree, nodes[1], *pattern);
    TFindBatch second;
    second.Add(doc.Tree, nodes[2], *pattern);
    worker.Push(std::move(first));
    worker.Push(std::move(second));
    const std::vector<TFindReport> got = reports.WaitFor(2);
    ASSERT_EQ(got[0].Search, search);
    // The checks on sizes are ASSERTs because the lines after them index into the lists.
    ASSERT_EQ(got[0].Nodes.size(), 2u);
    EXPECT_EQ(got[0].Nodes[0].Shown.size(), 3u);
    EXPECT_EQ(got[0].Nodes[0].Shown[2].Match.Line, 2);
    EXPECT_EQ(got[0].Nodes[0].Shown[2].Context.Match, "x");
    // The first node used up 1 + 3 of the five rows. The fifth goes to this node itself, and none
    // is left for its matches.
    EXPECT_TRUE(got[0].Nodes[1].HasRow);
    EXPECT_TRUE(got[0].Nodes[1].Shown.empty());
    ASSERT_EQ(got[1].Nodes.size(), 1u);
    // With no rows left the node is still searched, and its matches are counted though none is
    // shown.
    EXPECT_FALSE(got[1].Nodes[0].HasRow);
    EXPECT_EQ(got[1].Nodes[0].Matches, 3);
    EXPECT_EQ(got[1].Nodes[0].ArticleFingerprint, TextFingerprint("x x\r\nx\r\n"));
    EXPECT_EQ(worker.Waiting(), 0u);

    // A pattern that exceeds the match limit ends its search with the error.
    auto complex = std::make_shared<TFindPattern>("(a|aa)+$", Options("r"));
    TDoc hard;
    TTreeNode* node = hard.Nodes.AddChild(nullptr, std::string(40, 'a') + "b");
    worker.Begin(complex, TTextEncoding::Utf8, 10);
    TFindBatch batch;
    batch.Add(hard.Tree, node, *complex);
    worker.Push(std::move(batch));
    // The error arrives as a report and is not thrown. It is the third report since the start,
    // hence index 2.
    EXPECT_EQ(reports.WaitFor(3)[2].Error, kPatternTooComplex);
}

} // namespace
} // namespace vornell::test
