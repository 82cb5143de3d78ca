// Reads a fetched page for the web view: finds its character set, converts it to UTF-8, and takes out
// the title, the readable text and the links. Not a browser: no scripts, no styles, no layout.
#pragma once

#include <string>
#include <vector>

namespace host {
namespace ui {

// Where a link's own text stands in the page's text: byte offsets [begin, end) into Page::text, and
// the link's index in Page::links.
struct LinkSpan
{
    size_t begin = 0;
    size_t end = 0;
    size_t link = 0;
};

struct Page
{
    bool html = false;
    // The character set the bytes were read as (lower case), "utf-8" when none was named or the named
    // one is unknown.
    std::string charset;
    // UTF-8, entities decoded, runs of white space collapsed.
    std::string title;
    // The text a reader sees: block elements on lines of their own, script and style left out.
    std::string text;
    // The href of each link, in document order, entities decoded.
    std::vector<std::string> links;
    // The text of each link that has some, in document order (a link's text ends at its own end tag, the
    // next link or the page's end).
    std::vector<LinkSpan> linkSpans;
};

class PageReader
{
public:
    // `contentType` is the reply's Content-Type (its charset parameter wins over the page's own meta).
    // A text/plain body is read as plain text (its whole content is the text).
    static Page read(const std::string &body, const std::string &contentType);

    // Whether a reply of this Content-Type can be shown: HTML, any text, JSON and XML. A missing type
    // counts as HTML, as servers omitting it mostly send pages.
    static bool isShowable(const std::string &contentType);

    // The charset named by a Content-Type value or by the first bytes of an HTML page; empty if none.
    static std::string charsetOfContentType(const std::string &contentType);
    static std::string charsetOfHtml(const std::string &body);
    // `bytes` in `charset` as UTF-8; bytes that do not convert become U+FFFD. Unknown charsets read as
    // UTF-8. False in `known` when the charset was unknown.
    static std::string toUtf8(const std::string &bytes, const std::string &charset, bool *known = nullptr);
};

} // namespace ui
} // namespace host
