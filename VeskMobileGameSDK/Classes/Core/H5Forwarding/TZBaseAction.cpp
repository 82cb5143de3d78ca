#include "Core/H5Forwarding/TZBaseAction.h"

#include "Common/StringUtils.h"

#include "ui/ClassRegistry.h"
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
    if (!StringUtils::isUtf8(decoded))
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
