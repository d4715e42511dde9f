#include "util/html.h"

namespace vornell {

void AppendHtmlEscaped(std::string& out, std::string_view text)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view entity;
        switch (text[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        default:
            continue;
        }
        out.append(text.substr(start, i - start));
        out.append(entity);
        start = i + 1;
    }
    out.append(text.substr(start));
}

void AppendHtmlPart(std::string& out, std::string_view part)
{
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

std::string TextToHtml(std::string_view text)
{
    std::string html;
    html.reserve(text.size() + text.size() / 4 + 16);
    for (;;) {
        const std::size_t cr = text.find('\r');
        AppendHtmlPart(html, text.substr(0, cr));
        if (cr == std::string_view::npos)
            break;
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
    AppendHtmlEscaped(head, title);
    head += "</title>\r</head>\r"
            "<!-- HTML created by Vornell 2.0 (" VORNELL_HOMEPAGE ") -->\r"
            "<body>\r<pre>\r</pre>\r";
    return head;
}

} // namespace vornell
