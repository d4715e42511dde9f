// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "util/encoding.h"

#include <string>
#include <string_view>

// The pieces of the HTML pages the exports write. Titles and article text are escaped, so that
// a "<" or "&" in a note neither breaks the page nor runs as markup; the template's own marks
// are written as they are.
namespace vornell {

// A space or tab at the start of a line as the pages show it (no semicolon, as always written).
inline constexpr std::string_view kHtmlSpaceMark = " &nbsp ";

// & < > as &amp; &lt; &gt;; every other byte as it is.
void AppendHtmlEscaped(std::string& out, std::string_view text);

// One part of TextToHtml, the text between two CRs: its leading spaces and tabs as space marks
// (one mark alone for an empty part), the rest escaped, then "<br>" CR.
void AppendHtmlPart(std::string& out, std::string_view part);

// The lines of text as the subtree's HTML page writes them: split at CR, LF or CR LF up to a NUL
// (a line end at the very end starts no line), the first as AppendHtmlPart writes it, every
// other one as LF, the line escaped, "<br>" CR. Answers whether there was a line.
bool AppendHtmlLines(std::string& out, std::string_view text);

// The text as HTML lines: split at every CR (an LF after it starts the next part), each part as
// AppendHtmlPart writes it. The empty text is one empty part.
std::string TextToHtml(std::string_view text);

// From "<html>" to the empty preformatted block after "<body>", naming the page's character set.
std::string HtmlPageHead(std::string_view title, TTextEncoding encoding);
inline constexpr std::string_view kHtmlPageTail = "<pre>\r \r</pre>\r</body>\r</html>\r";

} // namespace vornell
