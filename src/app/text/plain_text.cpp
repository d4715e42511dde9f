// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text/plain_text.h"

#include <QTextDocument>

QString CaptionText(const QString& text)
{
    QString caption = text;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

QString HintText(const QString& text)
{
    // A tooltip takes text that might be markup for markup.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}
