// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/find/find_result_delegate.h"

#include "app/find/find_results_model.h"

#include <QApplication>
#include <QPainter>
#include <QPoint>
#include <QStyle>

// Draws a match row in three passes, plain, bold and plain, while the style supplies everything
// behind the text. The model's BoldRole decides the way: a row without it, such as a node's path,
// goes to the base class unchanged. The colours and fonts come from the item's own option, so
// selected rows keep their look.
void TFindResultDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant bold = index.data(TFindResultsModel::BoldRole);
    if (!bold.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // The style must find no text here, or it would draw the row once more under the three parts.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus as the style draws them, without the text.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect area
        = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(2, 0, -2, 0);
    const QPoint range = bold.toPoint();
    const QString parts[]
        = { text.left(range.x()), text.mid(range.x(), range.y()), text.mid(range.x() + range.y()) };
    QFont boldFont = item.font;
    boldFont.setBold(true);
    painter->save();
    painter->setClipRect(area);
    const bool selected = item.state.testFlag(QStyle::State_Selected);
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    int x = area.left();
    // A part that would start past the right edge is not drawn.
    for (int i = 0; i < 3 && x < area.right(); ++i) {
        const QFont& font = i == 1 ? boldFont : item.font;
        painter->setFont(font);
        const QRect rest(x, area.top(), area.right() - x, area.height());
        painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, parts[i]);
        x += QFontMetrics(font).horizontalAdvance(parts[i]);
    }
    painter->restore();
}
