// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/html.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vornell {

namespace {

// The position of the first byte at or after pos that is one of Bytes; text.size() when there is
// none. Articles are mostly plain text: sixteen bytes at a time where the processor can.
template <char... Bytes> std::size_t FindAnyOf(std::string_view text, std::size_t pos)
{
    const char* data = text.data();
    const std::size_t size = text.size();
#ifdef __SSE2__
    // A load reads 16 bytes, so it runs only while that many remain; the byte loop below finishes
    // the tail.
    for (; pos + 16 <= size; pos += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(here, _mm_set1_epi8(Bytes)))), ...);
        // Bit i of the mask stands for byte i, so the lowest set bit is the earliest hit.
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0)
            return pos + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; pos < size; ++pos) {
        if (((data[pos] == Bytes) || ...))
            return pos;
    }
    return size;
}

// The entity of & < or >.
std::string_view Entity(char c)
{
    // Anything but & and < comes out as &gt;, so callers pass only the three characters they
    // searched for.
    return c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
}

} // namespace

void AppendHtmlEscaped(std::string& out, std::string_view text)
{
    for (std::size_t pos = 0;;) {
        // The searched characters are ASCII, which never occurs inside a longer UTF-8 sequence, so
        // searching by bytes cannot split a character.
        const std::size_t at = FindAnyOf<'&', '<', '>'>(text, pos);
        out.append(text.substr(pos, at - pos));
        if (at == text.size())
            return;
        out.append(Entity(text[at]));
        pos = at + 1;
    }
}

void AppendHtmlPart(std::string& out, std::string_view part)
{
    // Two spaces alone give three marks: one for each space, then one for the empty rest.
    for (;;) {
        if (part.empty()) {
            out.append(kHtmlSpaceMark);
            break;
        }
        if (part.front() == ' ') {
            out.append(kHtmlSpaceMark);
        } else if (part.front() == '\t') {
            for (int i = 0; i < 5; ++i)
                out.append(kHtmlSpaceMark);
        } else {
            break;
        }
        part.remove_prefix(1);
    }
    AppendHtmlEscaped(out, part);
    out.append("<br>\r");
}

bool AppendHtmlLines(std::string& out, std::string_view text)
{
    // Without a NUL, find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    if (text.empty())
        return false;
    // The first line's lead as AppendHtmlPart writes it: a mark more when nothing follows it.
    std::size_t pos = 0;
    for (; pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'); ++pos) {
        for (int i = text[pos] == ' ' ? 1 : 5; i > 0; --i)
            out.append(kHtmlSpaceMark);
    }
    if (pos == text.size() || text[pos] == '\r' || text[pos] == '\n')
        out.append(kHtmlSpaceMark);
    // "a", CR LF, "b" comes out as "a<br>" CR, LF, "b<br>" CR. The LF is held back until another
    // line is known to follow.
    for (;;) {
        const std::size_t at = FindAnyOf<'&', '<', '>', '\r', '\n'>(text, pos);
        out.append(text.substr(pos, at - pos));
        if (at == text.size()) {
            out.append("<br>\r");
            return true;
        }
        pos = at + 1;
        if (text[at] != '\r' && text[at] != '\n') {
            out.append(Entity(text[at]));
            continue;
        }
        out.append("<br>\r");
        // The LF of a CR LF is skipped here; otherwise it would count as an empty line of its own.
        if (text[at] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
        // A line end at the very end starts no line.
        if (pos == text.size())
            return true;
        out.push_back('\n');
    }
}

std::string TextToHtml(std::string_view text)
{
    std::string html;
    html.reserve(text.size() + text.size() / 4 + 16);
    for (;;) {
        const std::size_t cr = text.find('\r');
        AppendHtmlPart(html, text.substr(0, cr));
        if (cr == std::string_view::npos)
            break;
        // A CR at the very end leaves an empty text, which the next round still writes as an empty
        // part: "a" CR gives two parts.
        text.remove_prefix(cr + 1);
    }
    return html;
}

std::string HtmlPageHead(std::string_view title, TTextEncoding encoding)
{
    std::string head = "<html>\r<head>\r<meta http-equiv=\"Content-Type\" content=\"text/html; "
                       "charset=";
    head += encoding == TTextEncoding::Utf8 ? "utf-8" : "windows-1252";
    head += "\">\r<title>";
    // The title is escaped but not converted, so its bytes must already be in the encoding the
    // page declares.
    AppendHtmlEscaped(head, title);
    head += "</title>\r</head>\r"
            "<!-- HTML created by Vornell 2.0 (" VORNELL_HOMEPAGE ") -->\r"
            "<body>\r<pre>\r</pre>\r";
    return head;
}

} // namespace vornell
