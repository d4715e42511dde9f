// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Titles and paths are shown as the characters they are, whatever they hold.

// A tab or button caption in which every "&" shows, rather than marking an access key.
QString CaptionText(const QString& text);
// A tooltip's text that shows as it is also when it looks like markup ("<h1>Big</h1>"); blanks
// and line breaks stay.
QString HintText(const QString& text);
