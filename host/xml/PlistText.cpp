/*
 * Gathers, trims and escapes the text of property-list elements, and judges whether a settings
 * text is small enough to parse. The two refusal functions answer with a reason, or with an empty
 * string to go ahead; the one for text runs the size check before it counts markup.
 */
#include "xml/PlistText.h"

#include <tinyxml2.h>

#include <algorithm>

namespace host::plist {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// On false `out` keeps the text gathered before the child element, so it means something only on
// true.
bool leafText(const tinyxml2::XMLElement *element, std::string &out)
{
    out.clear();
    for (const tinyxml2::XMLNode *node = element->FirstChild(); node; node = node->NextSibling()) {
        if (const tinyxml2::XMLText *text = node->ToText())
            out += text->Value();
        else if (node->ToElement())
            return false;
    }
    return true;
}

std::string trimmed(const std::string &text)
{
    std::string::size_type begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string settingsSizeRefusal(std::uint64_t size)
{
    if (size > kMaxSettingsBytes)
        return "longer than " + std::to_string(kMaxSettingsBytes >> 20) + " MiB";
    return std::string();
}

std::string settingsTextRefusal(const char *text, std::size_t size)
{
    std::string why = settingsSizeRefusal(size);
    if (!why.empty())
        return why;
    if (static_cast<std::size_t>(std::count(text, text + size, '<')) > kMaxSettingsMarkup)
        return "holds more than " + std::to_string(kMaxSettingsMarkup) + " tags";
    return std::string();
}

void appendEscaped(const std::string &text, std::string &out)
{
    // Blank text is escaped whole: two spaces become "&#32;&#32;", while the space in "a b" stays.
    bool allBlank = !text.empty();
    for (char c : text)
        allBlank = allBlank && isBlank(c);
    for (char c : text) {
        // Unsigned, so that UTF-8 bytes above 0x7f do not turn negative and fall under 0x20.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (allBlank || c == '\r' || (u < 0x20 && c != '\t' && c != '\n'))
            out += "&#" + std::to_string(u) + ";";
        else
            out += c;
    }
}

} // namespace host::plist
