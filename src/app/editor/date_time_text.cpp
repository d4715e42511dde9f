// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/editor/date_time_text.h"

#include <QLocale>

QString LongTimeFormat()
{
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString result;
    result.reserve(format.size());
    bool quoted = false;
    for (const QChar c : format) {
        // Letters between single quotes are literal text, so a t there stays. A doubled quote
        // flips the flag twice and changes nothing. "HH:mm:ss t" becomes "HH:mm:ss " and, once
        // trimmed, "HH:mm:ss".
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            result += c;
    }
    return result.trimmed();
}

QString ShortDateText(const QDate& date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString LongTimeText(const QTime& time)
{
    return QLocale::system().toString(time, LongTimeFormat());
}

QString DateAndTimeText(const QDateTime& moment)
{
    return ShortDateText(moment.date()) + QStringLiteral("  ") + LongTimeText(moment.time());
}
