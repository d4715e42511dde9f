// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// Date and time stamps in the user's regional formats, as the article and the node titles take
// them: the short date, the long time (hours, minutes and seconds) and both.
QString ShortDateText(const QDate& date);
QString LongTimeText(const QTime& time);
// The date, two blanks and the time.
QString DateAndTimeText(const QDateTime& moment);

// The regional long time format without its time-zone field, which a time of day stamp does
// not carry.
QString LongTimeFormat();
