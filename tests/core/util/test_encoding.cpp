// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/encoding.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace vornell::test {
namespace {

// Checks text conversion between Windows-1252, UTF-8 and UTF-16, along with the strict UTF-8 check
// behind it. Most tests run a table of byte strings through one call and compare the bytes that
// come back. A document's encoding is state that conversion and import may change, so those tests
// compare the encoding after the call as well as the text. Text with no form in the target
// encoding gives std::nullopt from the plain converters, while an import moves the document to
// UTF-8 instead.
TEST(Encoding, StrictUtf8)
{
    const struct
    {
        std::string Bytes;
        bool Valid;
    } cases[] = {
        { "", true },
        { "plain ascii text of some length", true },
        { "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8c\xb1", true },
        { "\xc0\xaf", false }, // overlong slash
        { "\xe0\x80\xaf", false }, // overlong in three bytes
        { "\xed\xa0\x80", false }, // surrogate
        { "\xf4\x90\x80\x80", false }, // above U+10FFFF
        { "\xe2\x86", false }, // cut off
        { "abcdefgh\xe9", false }, // Windows-1252 after an ASCII run
        { std::string(40, 'a') + "\xf0\x9f\x8c\xb1" + std::string(40, 'b'), true },
        { std::string(40, 'a') + "\xe9" + std::string(40, 'b'), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid);
        // Fed in pieces, split anywhere, the judgement is the same.
        for (std::size_t i = 0; i <= c.Bytes.size(); ++i) {
            // With i <= j and both ends included, all pairs of cuts are tried, empty pieces too:
            // two bytes give 6 pairs. Cuts at 1 and 2 in F0 9F 8C B1 feed F0, then 9F, then 8C B1,
            // so a half-read character must carry over between calls.
            for (std::size_t j = i; j <= c.Bytes.size(); ++j) {
                TUtf8Validator pieces;
                pieces.Feed(std::string_view(c.Bytes).substr(0, i));
                pieces.Feed(std::string_view(c.Bytes).substr(i, j - i));
                pieces.Feed(std::string_view(c.Bytes).substr(j));
                // Asked after the last piece, because E2 86 could still be completed by another
                // byte and is invalid just because the input ends there.
                EXPECT_EQ(pieces.Valid(), c.Valid) << "split at " << i << " and " << j;
            }
        }
    }
}

TEST(Encoding, Windows1252RoundTripsEveryByte)
{
    std::string all;
    // An int counter, since an unsigned char would wrap from 255 to 0 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = Windows1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    // Holds for the bytes Windows-1252 leaves undefined as well: 81 becomes U+0081, C2 81 in
    // UTF-8, and comes back as 81.
    EXPECT_EQ(Utf8ToWindows1252(utf8), all);
    EXPECT_EQ(Windows1252ToUtf8("\x80"), "\xe2\x82\xac");
    EXPECT_EQ(Utf8ToWindows1252("\xe2\x86\x92"), std::nullopt); // an arrow has no byte
}

TEST(Encoding, ConvertingADocumentReencodesTitlesAndArticles)
{
    TDoc doc;
    // Set before any text is added, so that E9 in the title and 80 in the article count as
    // Windows-1252 bytes.
    doc.Tree.Encoding = TTextEncoding::Windows1252;
    TTreeNode* n = doc.Tree.AddChildNode(nullptr, "Caf\xe9", TTitleEdit::None);
    doc.Tree.SetArticle(n, TStringList { "\x80 5" });
    doc.Tree.ConvertToUtf8();
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Utf8);
    EXPECT_EQ(n->Text(), "Caf\xc3\xa9");
    // The article text ends its line with CR LF although the list held the bare line.
    EXPECT_EQ(doc.Tree.GetArticleText(n), "\xe2\x82\xac 5\r\n");
    doc.Tree.ConvertToUtf8(); // already UTF-8: unchanged
    // Reencoding once more would have turned C3 A9 into C3 83 C2 A9.
    EXPECT_EQ(n->Text(), "Caf\xc3\xa9");
}

using enum TTextEncoding;

// An imported file's bytes as text in the document's encoding, which only moves from
// Windows-1252 to UTF-8.
TEST(Encoding, ImportedText)
{
    const struct
    {
        const char* Name;
        // UTF-16 rows pass a length because a zero byte would end a plain literal: a two-byte mark
        // and five units make 12.
        std::string Bytes;
        TTextEncoding Into;
        std::string Text;
        TTextEncoding After;
    } cases[] = {
        { "UTF-8 into UTF-8 as it is", "caf\xc3\xa9\r\n", Utf8, "caf\xc3\xa9\r\n", Utf8 },
        { "Windows-1252 into UTF-8", "\xe9t\xe9 \x80", Utf8, "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
            Utf8 },
        { "undefined bytes as C1 controls", "\x81\x8d\x8f\x90\x9d", Utf8,
            "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d", Utf8 },
        { "Windows-1252 into Windows-1252 as it is", "\xe9t\x81\x9d", Windows1252, "\xe9t\x81\x9d",
            Windows1252 },
        { "UTF-8 into Windows-1252", "\xc3\xa9t\xc3\xa9", Windows1252, "\xe9t\xe9", Windows1252 },
        { "a character Windows-1252 lacks", "\xc3\xa9\xe2\x86\x92", Windows1252,
            "\xc3\xa9\xe2\x86\x92", Utf8 },
        { "UTF-8 mark dropped", "\xef\xbb\xbf\xc3\xa9", Utf8, "\xc3\xa9", Utf8 },
        { "UTF-8 mark, then Windows-1252", "\xef\xbb\xbf\xe9", Utf8, "\xc3\xa9", Utf8 },
        { "a mark later is text", "a\xef\xbb\xbf", Windows1252, "a\xef\xbb\xbf", Utf8 },
        { "UTF-16 little endian", std::string("\xff\xfeh\0\xe9\0\x0d\0\x0a\0\0\0", 12), Utf8,
            std::string("h\xc3\xa9\r\n\0", 6), Utf8 },
        { "UTF-16 big endian into Windows-1252", std::string("\xfe\xff\0h\0\xe9", 6), Windows1252,
            "h\xe9", Windows1252 },
        { "UTF-16 surrogate pair", "\xff\xfe\x3c\xd8\x31\xdf", Utf8, "\xf0\x9f\x8c\xb1", Utf8 },
        { "UTF-16 unpaired surrogates", std::string("\xff\xfe\x3c\xd8h\0\x31\xdf\x3c\xd8", 10),
            Utf8, "\xef\xbf\xbdh\xef\xbf\xbd\xef\xbf\xbd", Utf8 },
        { "UTF-16 odd last byte", std::string("\xff\xfeh\0i", 5), Windows1252, "h\xef\xbf\xbd",
            Utf8 },
        { "empty", "", Windows1252, "", Windows1252 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A copy, because ImportText changes the encoding it is given. With "h", a zero and a lone
        // "i" after the UTF-16 mark, the odd byte becomes U+FFFD, which Windows-1252 lacks, so the
        // encoding ends as Utf8.
        TTextEncoding encoding = c.Into;
        EXPECT_EQ(ImportText(c.Bytes, encoding), c.Text);
        EXPECT_EQ(encoding, c.After);
    }
}

TEST(Encoding, WholeLinesOfAFileCutShort)
{
    const struct
    {
        // The UTF-16 literals are split after the mark, as an "a" right behind \xfe would be read
        // as a further hex digit.
        std::string Bytes;
        std::string Whole;
    } cases[] = {
        { "a\r\nb\nc\xc3", "a\r\nb\n" },
        { "a\rb", "a\r" },
        { "no line end", "" },
        { std::string("\xff\xfe"
                      "a\0\n\0b\0\r",
              9),
            std::string("\xff\xfe"
                        "a\0\n\0",
                6) },
        // The byte 0D of the character U+0D0A is no line end.
        { std::string("\xfe\xff\0\n\x0d\x0a", 6), std::string("\xfe\xff\0\n", 4) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Bytes));
        // What follows the last line end is dropped. The nine-byte UTF-16 row ends in half a CR,
        // which is no line end yet, so the six bytes up to the LF remain.
        EXPECT_EQ(WholeLines(c.Bytes), c.Whole);
    }
}

TEST(Encoding, CommandLineTextInTheDocumentsEncoding)
{
    EXPECT_EQ(Utf8ToEncoding("\xc3\xa9t\xc3\xa9", Windows1252), "\xe9t\xe9");
    EXPECT_EQ(Utf8ToEncoding("\xc3\xa9t\xc3\xa9", Utf8), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(Utf8ToEncoding("\xe2\x86\x92", Windows1252), std::nullopt);
    // The source must be valid UTF-8 even when the target is UTF-8 and nothing needs converting.
    EXPECT_EQ(Utf8ToEncoding("\xe9t\xe9", Utf8), std::nullopt);
    EXPECT_EQ(Utf8ToEncoding("\xe9t\xe9", Windows1252), std::nullopt);
}

} // namespace
} // namespace vornell::test
