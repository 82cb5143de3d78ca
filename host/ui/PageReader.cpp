/*
 * Turns the bytes of a reply into a Page whose text is UTF-8 with links marked by byte offsets.
 * PageReader::read settles the type and charset first, then converts the whole body, because
 * everything after that step (entities, no-break spaces, link markers) works on UTF-8 bytes. For
 * HTML, one pass over the tags gathers raw text with line breaks and link markers in it, and a
 * second pass cleans each line and swaps the markers for spans. Other types keep the converted
 * body as their text. Nothing is kept between calls.
 */
#include "ui/PageReader.h"

#include "text/TextDrawing.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

namespace host {
namespace ui {

namespace {

// Only the start of a page is searched for its meta charset, as browsers do.
const size_t kMetaScanBytes = 1024;

// Maps byte by byte, so the result is as long as the input. The attribute and charset lookups
// depend on this: they search the lowered copy, and an offset found there also holds in the
// original text.
std::string lower(std::string text)
{
    for (char &c : text) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which plain char can give for bytes from 0x80 up.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string trim(const std::string &text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    // The bound is begin rather than 0, so text made only of white space ends with begin == end
    // and gives an empty string.
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// The value after "charset=" in `text` (quotes dropped), empty when absent.
std::string charsetParameter(const std::string &text)
{
    const std::string low = lower(text);
    size_t at = low.find("charset");
    while (at != std::string::npos) {
        size_t i = at + 7;
        while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) {
            ++i;
        }
        // An occurrence without an equals sign after it is passed over and the search goes on. For
        // `text/html; Charset="UTF-8"` the quote is skipped, the token stops at the closing quote,
        // and the result is "utf-8".
        if (i < low.size() && low[i] == '=') {
            ++i;
            while (i < low.size() && (std::isspace(static_cast<unsigned char>(low[i])) || low[i] == '"' || low[i] == '\'')) {
                ++i;
            }
            size_t end = i;
            while (end < low.size() && (std::isalnum(static_cast<unsigned char>(low[end])) || low[end] == '-' ||
                                        low[end] == '_' || low[end] == '.' || low[end] == ':')) {
                ++end;
            }
            return low.substr(i, end - i);
        }
        at = low.find("charset", at + 7);
    }
    return std::string();
}

// Encodes one code point as one to four bytes. Zero, surrogates and values above 0x10FFFF become
// U+FFFD, so a numeric reference cannot put a null or an invalid sequence into the text. For
// example, 0x2026 falls in the three-byte range and gives E2 80 A6.
void appendUtf8(std::string &out, uint32_t code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xFFFD;
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Character references: the common named ones and numeric ones; anything else stays as written.
std::string decodeEntities(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const size_t semi = text.find(';', i + 1);
        // The semicolon must stand within ten bytes of the ampersand, which still admits
        // "&#x10FFFF;" (distance 9). A lone ampersand in running text is thus kept, and the
        // characters after it are copied by the following rounds of the loop.
        if (semi == std::string::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        const std::string name = text.substr(i + 1, semi - i - 1);
        static const struct {
            const char *name;
            uint32_t code;
        } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0},
                      {"copy", 0xA9}, {"reg", 0xAE}, {"middot", 0xB7}, {"hellip", 0x2026}, {"mdash", 0x2014},
                      {"ndash", 0x2013}, {"ldquo", 0x201C}, {"rdquo", 0x201D}};
        bool done = false;
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            // At most seven digits keeps the value within uint32_t even in hex (0xFFFFFFF). Values
            // that are too large for Unicode still count as valid here and come out as U+FFFD.
            bool valid = !digits.empty() && digits.size() <= 7;
            for (char c : digits) {
                valid = valid && (hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c)));
            }
            if (valid) {
                appendUtf8(out, static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10)));
                done = true;
            }
        } else {
            for (const auto &entity : kNamed) {
                if (name == entity.name) {
                    appendUtf8(out, entity.code);
                    done = true;
                    break;
                }
            }
        }
        if (done) {
            // Jumps to the semicolon, and the loop's increment then steps past it. Decoded output
            // is not scanned again, so "&amp;lt;" gives "&lt;" and not "<".
            i = semi;
        } else {
            out += '&';
        }
    }
    return out;
}

// Collapses every run of white space (no-break spaces included) to one space, and trims.
std::string collapseSpace(const std::string &text)
{
    std::string out;
    bool space = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A no-break space is the byte pair C2 A0 in UTF-8, so both bytes are tested together and
        // the second is skipped. Testing A0 alone would break other characters that contain that
        // byte.
        const bool nbsp = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0;
        if (std::isspace(c) || nbsp) {
            space = true;
            if (nbsp) {
                ++i;
            }
            continue;
        }
        // A space is written only when a further character follows, and not at the start of the
        // output. This is what trims both ends without a separate step.
        if (space && !out.empty()) {
            out += ' ';
        }
        space = false;
        out += static_cast<char>(c);
    }
    return out;
}

// Expects a lower-case name. Start and end tags are treated alike by the caller, so a block is
// parted from the text before and after it; the empty lines this makes are dropped later.
bool isBlockTag(const std::string &name)
{
    static const char *const kBlocks[] = {"p", "div", "br", "li", "ul", "ol", "tr", "table", "h1", "h2", "h3",
                                          "h4", "h5", "h6", "section", "article", "header", "footer", "pre",
                                          "blockquote", "hr", "dt", "dd", "form", "title", "body"};
    for (const char *block : kBlocks) {
        if (name == block) {
            return true;
        }
    }
    return false;
}

// The value of attribute `name` inside a tag's text (after its name), entities decoded; empty if none.
std::string attribute(const std::string &tag, const std::string &name)
{
    const std::string low = lower(tag);
    size_t at = 0;
    while ((at = low.find(name, at)) != std::string::npos) {
        // The name must begin the tag text or follow white space, so "href" is not found inside
        // "data-href". In `data-href="x" href=y` the first hit is skipped and the result is "y".
        const bool startsWord = at == 0 || std::isspace(static_cast<unsigned char>(low[at - 1]));
        size_t i = at + name.size();
        while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) {
            ++i;
        }
        if (!startsWord || i >= low.size() || low[i] != '=') {
            at += name.size();
            continue;
        }
        ++i;
        while (i < low.size() && std::isspace(static_cast<unsigned char>(low[i]))) {
            ++i;
        }
        if (i >= low.size()) {
            return std::string();
        }
        if (low[i] == '"' || low[i] == '\'') {
            // The value runs to the same kind of quote that opened it, so the other kind may stand
            // inside. Without a closing quote it runs to the end of the tag.
            const size_t end = low.find(low[i], i + 1);
            return decodeEntities(tag.substr(i + 1, (end == std::string::npos ? low.size() : end) - i - 1));
        }
        size_t end = i;
        while (end < low.size() && !std::isspace(static_cast<unsigned char>(low[end])) && low[end] != '>') {
            ++end;
        }
        return decodeEntities(tag.substr(i, end - i));
    }
    return std::string();
}

// Where `needle` (lower case) first occurs in `text` from `from` on, ignoring ASCII case.
size_t findNoCase(const std::string &text, const std::string &needle, size_t from)
{
    // Only places holding '<' are tried, so the needle has to start with that character.
    for (size_t at = text.find('<', from); at != std::string::npos; at = text.find('<', at + 1)) {
        // Later places leave even less room, so the search can end here. The check also keeps the
        // comparison below inside the text.
        if (at + needle.size() > text.size()) {
            return std::string::npos;
        }
        size_t k = 0;
        while (k < needle.size() && std::tolower(static_cast<unsigned char>(text[at + k])) == needle[k]) {
            ++k;
        }
        if (k == needle.size()) {
            return at;
        }
    }
    return std::string::npos;
}

// Private-use characters mark where a link's text starts and ends while the text is collapsed; they
// are taken out again, and their places become the page's link spans.
const char *const kLinkStart = "\xEE\x80\x80"; // U+E000
const char *const kLinkEnd = "\xEE\x80\x81";   // U+E001
// Length in bytes of either marker. Both must have this same length, as the replacing and skipping
// code steps by it.
constexpr size_t kMarkerSize = 3;

// Moves the spaces next to the markers outward (a link's text neither starts nor ends with a space).
std::string tightenMarkers(std::string line)
{
    // Repeats until a pass moves nothing, since each search carries on from the place it replaced
    // and does not see a further space to its left. With [ and ] for the markers, "see [ here
    // ]now" becomes "see  [here] now", and the final collapse merges the doubled space.
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t at = 0; (at = line.find(std::string(kLinkStart) + " ", at)) != std::string::npos; moved = true)
            line.replace(at, kMarkerSize + 1, std::string(" ") + kLinkStart);
        for (size_t at = 0; (at = line.find(std::string(" ") + kLinkEnd, at)) != std::string::npos; moved = true)
            line.replace(at, kMarkerSize + 1, std::string(kLinkEnd) + " ");
    }
    return collapseSpace(line);
}

// Appends `line` to `lines` without its markers, recording a span for every marked text that is not
// empty. `link` counts the start markers met so far across lines; `open` is the start of a link's
// text that an earlier line began, or npos.
void appendLine(const std::string &line, std::string &lines, std::vector<LinkSpan> &spans, size_t &link,
                size_t &open)
{
    if (open != std::string::npos)
        open = lines.size(); // a link's text continued on a new line: its span starts here
    for (size_t i = 0; i < line.size();) {
        if (line.compare(i, kMarkerSize, kLinkStart) == 0) {
            open = lines.size();
            ++link;
            i += kMarkerSize;
        } else if (line.compare(i, kMarkerSize, kLinkEnd) == 0) {
            // The link number is the count of start markers less one, which matches the index in
            // Page::links because readHtml adds one href for each start marker. A link without
            // text, such as one around an image, gets no span but is still counted.
            if (open != std::string::npos && lines.size() > open)
                spans.push_back(LinkSpan{open, lines.size(), link - 1});
            open = std::string::npos;
            i += kMarkerSize;
        } else {
            lines += line[i++];
        }
    }
    // A link's text that goes on past the line's end gets a span for this line's part.
    if (open != std::string::npos && lines.size() > open)
        spans.push_back(LinkSpan{open, lines.size(), link - 1});
}

// Fills the title, links, text and spans of `page` from UTF-8 HTML. With [ and ] for the markers,
// `<p>See <a href="/x"> this </a>now</p>` is gathered as "See [ this ]now" between line breaks,
// tightened to "See [this] now", and ends as "See this now" with the span [4, 8) for link 0.
void readHtml(const std::string &html, Page &page)
{
    std::string text;
    bool inLink = false;
    std::string title;
    bool inTitle = false;
    bool titleDone = false;
    size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            const size_t next = html.find('<', i);
            const size_t end = next == std::string::npos ? html.size() : next;
            if (inTitle) {
                // Only the first title names the page; later ones show nothing either.
                if (!titleDone) {
                    title.append(html, i, end - i);
                }
            } else {
                text.append(html, i, end - i);
            }
            i = end;
            continue;
        }
        // Comments are handled before tags because they may contain '>'. One that is not closed
        // swallows the rest of the page.
        if (html.compare(i, 4, "<!--") == 0) {
            const size_t end = html.find("-->", i + 4);
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        const size_t close = html.find('>', i + 1);
        if (close == std::string::npos) {
            break; // a tag cut off at the end of the page
        }
        const std::string tag = html.substr(i + 1, close - i - 1);
        i = close + 1;
        size_t n = 0;
        const bool closing = !tag.empty() && tag[0] == '/';
        if (closing) {
            n = 1;
        }
        size_t nameEnd = n;
        while (nameEnd < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[nameEnd])))) {
            ++nameEnd;
        }
        const std::string name = lower(tag.substr(n, nameEnd - n));
        if (name.empty()) {
            continue; // <!DOCTYPE>, <?xml?> and stray angle brackets
        }
        if (!closing && (name == "script" || name == "style")) {
            // Their content is no text: skip to the matching end tag.
            const size_t end = findNoCase(html, "</" + name, i);
            // Without an end tag the rest of the page counts as script or style, and none of it
            // reaches the text.
            if (end == std::string::npos) {
                i = html.size();
            } else {
                const size_t after = html.find('>', end);
                i = after == std::string::npos ? html.size() : after + 1;
            }
            continue;
        }
        if (name == "title") {
            if (!closing) {
                inTitle = true;
            } else if (inTitle) {
                inTitle = false;
                titleDone = true;
            }
            continue;
        }
        // Runs for both start and end tags, so a new link closes the one still open and links
        // never nest. An "a" tag without an href also ends the open link but starts none.
        if (name == "a" && inLink) {
            text += kLinkEnd;
            inLink = false;
        }
        if (!closing && name == "a") {
            const std::string href = attribute(tag.substr(nameEnd), "href");
            // The href and the start marker are added together or not at all. Adding one without
            // the other would shift the link index of the spans after it.
            if (!href.empty()) {
                page.links.push_back(trim(href));
                text += kLinkStart;
                inLink = true;
            }
        }
        if (isBlockTag(name)) {
            text += '\n';
        }
    }
    if (inLink) {
        text += kLinkEnd;
    }
    page.title = collapseSpace(decodeEntities(title));
    // Each line collapsed on its own; empty lines dropped.
    std::string lines;
    size_t link = 0;
    size_t open = std::string::npos;
    size_t start = 0;
    // The comparison includes text.size() so that the piece after the last line break is handled
    // too, even when empty. The loop ends because start then becomes size + 1.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Entities are decoded before collapsing so that "&nbsp;" counts as white space. As the
        // split into lines is already done, a "&#10;" becomes a space and not a line break.
        const std::string line = tightenMarkers(collapseSpace(decodeEntities(text.substr(start, end - start))));
        // A line holding only markers adds no line break, but it still goes to appendLine, which
        // must count its start markers and note whether a link is open. The line break has to be
        // added first, so that a span continued from an earlier line starts after it.
        const bool markersOnly = line.find_first_not_of(std::string(kLinkStart) + kLinkEnd + " ") == std::string::npos;
        if (!line.empty() && !lines.empty() && !markersOnly) {
            lines += '\n';
        }
        appendLine(line, lines, page.linkSpans, link, open);
        start = end + 1;
    }
    page.text = lines;
}

} // namespace

// The result is lower case, and empty when the header names no charset, which lets read fall back
// on the page's own meta tag.
std::string PageReader::charsetOfContentType(const std::string &contentType)
{
    return charsetParameter(contentType);
}

// Works on the raw bytes, before conversion, and returns the first charset found in a meta tag.
// Both `<meta charset="gbk">` and a content attribute such as "text/html; charset=gbk" are
// recognised, as the whole tag is searched for the parameter. A tag cut off by the scan limit is
// read up to the cut.
std::string PageReader::charsetOfHtml(const std::string &body)
{
    const std::string head = lower(body.substr(0, std::min(body.size(), kMetaScanBytes)));
    size_t at = 0;
    while ((at = head.find("<meta", at)) != std::string::npos) {
        const size_t end = head.find('>', at);
        const std::string tag = head.substr(at, (end == std::string::npos ? head.size() : end) - at);
        const std::string charset = charsetParameter(tag);
        if (!charset.empty()) {
            return charset;
        }
        at += 5;
    }
    return std::string();
}

// An empty charset counts as UTF-8 and as known. Each path ends in sanitizeUtf8, including the one
// for an unknown charset, where the bytes are taken as UTF-8 already.
std::string PageReader::toUtf8(const std::string &bytes, const std::string &charset, bool *known)
{
    const std::string name = lower(charset);
    const bool utf8 = name.empty() || name == "utf-8" || name == "utf8";
    if (known) {
        *known = true;
    }
    if (utf8) {
        return text::sanitizeUtf8(bytes);
    }
    // The Chinese sets are read as their superset, as browsers do.
    const std::string from = (name == "gb2312" || name == "gbk" || name == "x-gbk") ? "GB18030" : name;
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (known) {
            *known = false;
        }
        return text::sanitizeUtf8(bytes);
    }
    // Twice the input size is only a first guess to save reallocations; the string grows if the
    // UTF-8 needs more.
    std::string out;
    out.reserve(bytes.size() * 2);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft > 0) {
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        // Taken over before the result is checked, because iconv may have converted a good part of
        // the input before it stopped.
        out.append(buffer, sizeof buffer - dstLeft);
        if (result == static_cast<size_t>(-1)) {
            // The buffer being full is no error: its content has been taken over, and the next
            // round goes on from where iconv left `in`.
            if (errno == E2BIG) {
                continue;
            }
            // A byte that does not convert (or a sequence cut at the end): one replacement, then on.
            out += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
            // Puts the converter back into its initial state, so that a shift state left from
            // before the bad byte does not affect what follows.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    // Whatever iconv made, Pango must get valid UTF-8.
    return text::sanitizeUtf8(out);
}

bool PageReader::isShowable(const std::string &contentType)
{
    // Parameters are cut off before comparing, so "Text/HTML; charset=x" is tested as "text/html".
    // Without a semicolon, find gives npos and substr takes the whole value.
    const std::string type = lower(trim(contentType.substr(0, contentType.find(';'))));
    return type.empty() || type.rfind("text/", 0) == 0 || type == "application/xhtml+xml" ||
           type == "application/json" || type == "application/xml";
}

Page PageReader::read(const std::string &body, const std::string &contentType)
{
    Page page;
    const std::string type = lower(trim(contentType.substr(0, contentType.find(';'))));
    page.html = type.empty() || type == "text/html" || type == "application/xhtml+xml";
    std::string charset = charsetOfContentType(contentType);
    // The meta tag is looked at only when the header names no charset. A header charset that iconv
    // does not know therefore leads to UTF-8, not to the meta tag.
    if (charset.empty() && page.html) {
        charset = charsetOfHtml(body);
    }
    bool known = true;
    const std::string utf8 = toUtf8(body, charset, &known);
    // Records what was really used: an unknown name is replaced by "utf-8", since toUtf8 read the
    // bytes that way.
    page.charset = known && !charset.empty() ? charset : "utf-8";
    if (page.html) {
        readHtml(utf8, page);
    } else {
        page.text = utf8;
    }
    return page;
}

} // namespace ui
} // namespace host
