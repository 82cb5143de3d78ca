#include "Core/H5Forwarding/TZBaseAction.h"

#include "ui/ClassRegistry.h"
#include <cstdint>
#include "ui/View.h"
#include "ui/ViewController.h"

namespace {

using Registry = host::ui::ClassRegistry<TZBaseAction>;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const std::string &text)
{
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

} // namespace

bool TZBaseAction::registerActionClass(const std::string &name, std::function<std::shared_ptr<TZBaseAction>()> make)
{
    return Registry::registerClass(name, std::move(make));
}

std::shared_ptr<TZBaseAction> TZBaseAction::actionWithClassName(const std::string &name)
{
    return Registry::create(name);
}

std::shared_ptr<host::ui::ViewController> TZBaseAction::viewControllerForAction() const
{
    std::shared_ptr<host::ui::View> view = viewForAction();
    if (!view)
        return nullptr;
    return view->owningViewController();
}

vesk::Text TZBaseAction::URLEncodedString_ch(const vesk::Text &text)
{
    if (!text)
        return std::nullopt;
    std::string decoded;
    decoded.reserve(text->size());
    const std::string &in = *text;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '+') {
            decoded += ' ';
        } else if (in[i] == '%') {
            if (i + 2 >= in.size())
                return std::nullopt;
            const int high = hexValue(in[i + 1]);
            const int low = hexValue(in[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += in[i];
        }
    }
    if (!isValidUtf8(decoded))
        return std::nullopt;
    return decoded;
}

vesk::Text TZBaseAction::decodedValue(const Query &query, const std::string &key)
{
    const auto found = query.find(key);
    if (found == query.end())
        return std::nullopt;
    return URLEncodedString_ch(found->second);
}
