// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/editor/article_layout.h"

#include <QPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

TArticleLayout::TArticleLayout(QTextDocument* document)
    : QPlainTextDocumentLayout(document)
{
}

bool TArticleLayout::HasLongRun(const QTextBlock& block)
{
    if (block.length() <= kLongRun)
        return false;
    int run = 0;
    for (const QChar c : block.text()) {
        run = c.isSpace() ? 0 : run + 1;
        if (run >= kLongRun)
            return true;
    }
    return false;
}

bool TArticleLayout::WrapsAnywhere(const QTextBlock& block) const
{
    const QTextOption::WrapMode mode = document()->defaultTextOption().wrapMode();
    return block.isValid() && LineWidth() > 0
        && (mode == QTextOption::WordWrap || mode == QTextOption::WrapAtWordBoundaryOrAnywhere)
        && HasLongRun(block);
}

// The editor gives its layout the width of its viewport, the paint device.
qreal TArticleLayout::LineWidth() const
{
    const QPaintDevice* device = paintDevice();
    return device ? device->width() : 0;
}

// As the base layout lays a block out, with the wrap mode changed.
void TArticleLayout::LayOutAnywhere(const QTextBlock& block)
{
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAnywhere);
    QTextLayout* layout = block.layout();
    layout->setTextOption(option);
    // The caret and the selection ask the layout for x positions several times a key, and without
    // a cache each asking works out the line breaks and shapes of the whole block again; a text
    // change drops the cache anyway.
    layout->setCacheEnabled(true);
    const qreal width = LineWidth() - 2 * margin;
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
    }
    layout->endLayout();
    const int linesBefore = doc->lineCount();
    QTextBlock(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    if (doc->lineCount() != linesBefore)
        emit documentSizeChanged(documentSize());
}

QRectF TArticleLayout::blockBoundingRect(const QTextBlock& block) const
{
    // The base lays out a block that has no lines yet; such a block is laid out here first.
    if (block.isValid() && block.layout()->lineCount() == 0 && WrapsAnywhere(block))
        const_cast<TArticleLayout*>(this)->LayOutAnywhere(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void TArticleLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // The base lays out a change within one block at once; other changes only drop the layouts
    // of the blocks concerned, which are laid out again when they are next shown.
    QTextDocument* doc = document();
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    const int blockCount = BlockCount;
    BlockCount = doc->blockCount();
    if (first != last || blockCount != BlockCount || first.length() == 0 || !WrapsAnywhere(first)) {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        return;
    }
    const qreal heightBefore = blockBoundingRect(first).height();
    LayOutAnywhere(first);
    if (blockBoundingRect(first).height() == heightBefore) {
        emit updateBlock(first);
        return;
    }
    emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
}
