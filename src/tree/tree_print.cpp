// SPDX-License-Identifier: GPL-3.0-or-later
#include "tree/line_printer.h"
#include "tree/tree.h"

#include <algorithm>
#include <climits>

namespace vornell {

// Writes a subtree to a line printer, either as titles indented by level or as bold titles, each
// followed by its article's lines. Both walks begin at the given node and run until TSubtreeWalk
// yields null.
std::string TTree::Spaces(int count)
{
    return std::string(static_cast<std::size_t>(std::max(count, 0)), ' ');
}

// Pre-order through the subtree, without recursion: a chain of nodes may be very deep.
void TTree::PrintNodeTitles(ILinePrinter& printer, TTreeNode* node, int depth) const
{
    TSubtreeWalk walk(node, node);
    for (TTreeNode* n = node; n; n = walk.Next(n)) {
        // Two spaces for each step of depth and each level below node: depth 1 and two levels down
        // give 2 * (1 + 2) = 6.
        const long long indent = 2 * (static_cast<long long>(depth) + n->Level() - node->Level());
        std::string line = Spaces(static_cast<int>(std::min<long long>(indent, INT_MAX)));
        line += n->Text();
        printer.WriteLine(line);
    }
}

void TTree::PrintNodesAndArticles(ILinePrinter& printer, TTreeNode* node) const
{
    TSubtreeWalk walk(node, node);
    for (TTreeNode* n = node; n; n = walk.Next(n)) {
        const TFontStyles style = printer.FontStyle();
        printer.SetFontStyle(style | fsBold);
        printer.WriteLine(n->Text());
        printer.WriteLine(" ");
        printer.SetFontStyle(style);
        PrintNodeArticle(printer, n);
    }
}

void TTree::PrintNodeArticle(ILinePrinter& printer, TTreeNode* node) const
{
    TStringList lines;
    GetArticleLines(node, lines);
    // An empty list passes all_of too, so an article without lines prints not even the separator.
    if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return IsBlank(l); }))
        return;
    for (const std::string& line : lines)
        printer.WriteLine(line);
    printer.WriteLine(" ");
}

} // namespace vornell
