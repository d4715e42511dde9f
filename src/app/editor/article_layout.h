// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextDocumentLayout>

class QTextBlock;

// The article editor's layout. Word wrap searches each line for the last word boundary that
// fits, and in a run of characters with no blank that search reads on to the end of the run for
// every line it makes: a long line without blanks costs the square of its length to show and to
// change. A line holding such a run therefore wraps anywhere, which looks the same for the run
// itself and costs time in proportion to the line; every other line keeps word wrap.
class TArticleLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT
public:
    // A run of this many characters with no blank makes its line wrap anywhere.
    static constexpr int kLongRun = 2000;

    explicit TArticleLayout(QTextDocument* document);

    // Whether block holds a run of kLongRun characters without a blank.
    static bool HasLongRun(const QTextBlock& block);

    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Word wrap is on and block is to wrap anywhere.
    bool WrapsAnywhere(const QTextBlock& block) const;
    void LayOutAnywhere(const QTextBlock& block);
    qreal LineWidth() const;

    // The document's block count as the last change left it; a change that adds or removes
    // blocks is left to the base.
    int BlockCount = 1;
};
