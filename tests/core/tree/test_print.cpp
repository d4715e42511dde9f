// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"
#include "tree/line_printer.h"

#include <gtest/gtest.h>

namespace vornell::test {
namespace {

// Every line as it was printed, with the style it was printed in: "B|title" for bold, "BI|..."
// for bold italic, "I|..." for italic, "|..." for none.
class TRecordingPrinter : public ILinePrinter
{
public:
    explicit TRecordingPrinter(TFontStyles style = 0)
        : Style(style)
    {
    }
    TFontStyles FontStyle() const override { return Style; }
    void SetFontStyle(TFontStyles style) override { Style = style; }
    void WriteLine(std::string_view text) override
    {
        // The mark comes from the style at the moment of writing, so a later change of style does
        // not alter lines already recorded. Underline gets no mark; a test that cares about it
        // looks at Style.
        std::string mark;
        if (Style & fsBold)
            mark += 'B';
        if (Style & fsItalic)
            mark += 'I';
        Lines.push_back(mark + '|' + std::string(text));
    }

    TFontStyles Style;
    std::vector<std::string> Lines;
};

// garden > (Roses [article] > (Pruning, Feeding [article]), Empty), Herbs
struct TPrintDoc : TDoc
{
    TPrintDoc()
    {
        Garden = Tree.AddChildNode(nullptr, "garden", TTitleEdit::None);
        Roses = Tree.AddChildNode(Garden, "Roses", TTitleEdit::None);
        Pruning = Tree.AddChildNode(Roses, "Pruning", TTitleEdit::None);
        Feeding = Tree.AddChildNode(Roses, "Feeding", TTitleEdit::None);
        Empty = Tree.AddChildNode(Garden, "Empty", TTitleEdit::None);
        Tree.AddChildNode(Garden, "Herbs", TTitleEdit::None);
        // The blank line and the leading tab are there to show that an article's lines are printed
        // just as they are.
        Tree.SetArticle(Roses, TStringList { "Red and white", "", "\tin June" });
        Tree.SetArticle(Feeding, TStringList { "monthly" });
    }
    TTreeNode* Garden;
    TTreeNode* Roses;
    TTreeNode* Pruning;
    TTreeNode* Feeding;
    TTreeNode* Empty;
};

using TLines = std::vector<std::string>;

TEST(Print, TitlesAreIndentedByDepthBelowTheStartNode)
{
    TPrintDoc doc;
    TRecordingPrinter printer;
    // Depth counts from the start node: Roses is one level down in the tree and still has no
    // indent here.
    doc.Tree.PrintNodeTitles(printer, doc.Roses, 0);
    EXPECT_EQ(printer.Lines, (TLines { "|Roses", "|  Pruning", "|  Feeding" }));

    printer.Lines.clear();
    doc.Tree.PrintNodeTitles(printer, doc.Garden, 0);
    EXPECT_EQ(printer.Lines,
        (TLines { "|garden", "|  Roses", "|    Pruning", "|    Feeding", "|  Empty", "|  Herbs" }));

    printer.Lines.clear();
    // The last argument is the depth the start node is given, at two blanks a level, so 2 puts
    // four blanks before the title.
    doc.Tree.PrintNodeTitles(printer, doc.Pruning, 2);
    EXPECT_EQ(printer.Lines, (TLines { "|    Pruning" }));

    printer.Lines.clear();
    doc.Tree.PrintNodeTitles(printer, nullptr, 0);
    EXPECT_TRUE(printer.Lines.empty());
}

TEST(Print, NodesAndArticlesGiveBoldTitlesBlankLinesAndArticles)
{
    TPrintDoc doc;
    TRecordingPrinter printer;
    // A title and the line after it are bold. An article is followed by one more line in the
    // normal style, which a node without an article, such as Pruning, does not get. These
    // separating lines hold one blank, unlike the empty line inside the article.
    doc.Tree.PrintNodesAndArticles(printer, doc.Roses);
    EXPECT_EQ(printer.Lines,
        (TLines { "B|Roses", "B| ", "|Red and white", "|", "|\tin June", "| ", "B|Pruning", "B| ",
            "B|Feeding", "B| ", "|monthly", "| " }));
    // The style the printer came with is back at the end.
    EXPECT_EQ(printer.Style, 0u);

    printer.Lines.clear();
    doc.Tree.PrintNodesAndArticles(printer, doc.Empty);
    EXPECT_EQ(printer.Lines, (TLines { "B|Empty", "B| " }));

    printer.Lines.clear();
    doc.Tree.PrintNodesAndArticles(printer, nullptr);
    EXPECT_TRUE(printer.Lines.empty());
}

TEST(Print, BoldTitlesKeepThePrintingFontsOtherStyles)
{
    TPrintDoc doc;
    // Bold is added to the styles already set and taken off again for the article, so italic stays
    // on all four lines.
    TRecordingPrinter printer(fsItalic | fsUnderline);
    doc.Tree.PrintNodesAndArticles(printer, doc.Feeding);
    EXPECT_EQ(printer.Lines, (TLines { "BI|Feeding", "BI| ", "I|monthly", "I| " }));
    EXPECT_EQ(printer.Style, fsItalic | fsUnderline);
}

TEST(Print, BlankArticlePrintsNothing)
{
    TPrintDoc doc;
    // The data is set directly on the node, giving an article that has text but only blank lines.
    // Not even the closing separator may be printed for it.
    doc.Nodes.SetData(doc.Roses, TNodeStorage(" \r\n\t\r\n\r\n"));
    TRecordingPrinter printer;
    doc.Tree.PrintNodeArticle(printer, doc.Roses);
    doc.Tree.PrintNodeArticle(printer, doc.Empty);
    doc.Tree.PrintNodeArticle(printer, nullptr);
    EXPECT_TRUE(printer.Lines.empty());
}

TEST(Print, Spaces)
{
    EXPECT_EQ(TTree::Spaces(-3), "");
    EXPECT_EQ(TTree::Spaces(0), "");
    EXPECT_EQ(TTree::Spaces(3), "   ");
}

TEST(Print, DeepChainsPrintWithoutRecursion)
{
    TDoc doc;
    constexpr int kDepth = 1'000'000;
    TTreeNode* top = doc.Nodes.AddChild(nullptr, "n");
    // Levels count from 0, so the loop stops at level 999,999 with a million nodes, each the only
    // child of the one before. One stack frame per level would be too many for an ordinary stack.
    for (TTreeNode* node = top; node->Level() < kDepth - 1;)
        node = doc.Nodes.AddChild(node, "n");

    // Keeps only a count and the last length, since two million stored lines would cost memory for
    // nothing.
    struct TCountingPrinter : ILinePrinter
    {
        TFontStyles FontStyle() const override { return 0; }
        void SetFontStyle(TFontStyles) override { }
        void WriteLine(std::string_view text) override
        {
            ++Count;
            Last = text.size();
        }
        std::size_t Count = 0;
        std::size_t Last = 0;
    } printer;
    doc.Tree.PrintNodesAndArticles(printer, top);
    // No node has an article, so each gives its title and the separating line.
    EXPECT_EQ(printer.Count, 2u * kDepth);

    // Titles grow by two blanks a level; a shorter chain keeps the printed text small.
    TTreeNode* deep = doc.Nodes.Item(kDepth - 2'000);
    printer.Count = 0;
    doc.Tree.PrintNodeTitles(printer, deep, 0);
    EXPECT_EQ(printer.Count, 2'000u);
    // The last title is 1,999 levels below the start: 3,998 blanks and the letter "n".
    EXPECT_EQ(printer.Last, 2u * 1'999 + 1);
}

} // namespace
} // namespace vornell::test
