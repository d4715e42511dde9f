#include "util/encoding.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace vornell::test {
namespace {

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
            for (std::size_t j = i; j <= c.Bytes.size(); ++j) {
                TUtf8Validator pieces;
                pieces.Feed(std::string_view(c.Bytes).substr(0, i));
                pieces.Feed(std::string_view(c.Bytes).substr(i, j - i));
                pieces.Feed(std::string_view(c.Bytes).substr(j));
                EXPECT_EQ(pieces.Valid(), c.Valid) << "split at " << i << " and " << j;
            }
        }
    }
}

TEST(Encoding, Windows1252RoundTripsEveryByte)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = Windows1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToWindows1252(utf8), all);
    EXPECT_EQ(Windows1252ToUtf8("\x80"), "\xe2\x82\xac");
    EXPECT_EQ(Utf8ToWindows1252("\xe2\x86\x92"), std::nullopt); // an arrow has no byte
}

TEST(Encoding, ConvertingADocumentReencodesTitlesAndArticles)
{
    TDoc doc;
    doc.Tree.Encoding = TTextEncoding::Windows1252;
    TTreeNode* n = doc.Tree.AddChildNode(nullptr, "Caf\xe9", TTitleEdit::None);
    doc.Tree.SetArticle(n, TStringList { "\x80 5" });
    doc.Tree.ConvertToUtf8();
    EXPECT_EQ(doc.Tree.Encoding, TTextEncoding::Utf8);
    EXPECT_EQ(n->Text(), "Caf\xc3\xa9");
    EXPECT_EQ(doc.Tree.GetArticleText(n), "\xe2\x82\xac 5\r\n");
    doc.Tree.ConvertToUtf8(); // already UTF-8: unchanged
    EXPECT_EQ(n->Text(), "Caf\xc3\xa9");
}

} // namespace
} // namespace vornell::test
