/*
 * Creates page actions from their registered class names and gives them what they share: the
 * controller that owns their web view, and query values decoded from their escaped form. A missing
 * view, key or text comes back as null or nil, so actions must test each result.
 */
#include "Core/H5Forwarding/TZBaseAction.h"

#include "Common/StringUtils.h"

#include "http/HttpRequest.h"
#include "ui/ClassRegistry.h"
#include "ui/View.h"
#include "ui/ViewController.h"

namespace {

using Registry = host::ui::ClassRegistry<TZBaseAction>;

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
    // The view is held weakly; locking it once into a local keeps it alive for the lookup below.
    std::shared_ptr<host::ui::View> view = viewForAction();
    if (!view)
        return nullptr;
    return view->owningViewController();
}

vesk::Text TZBaseAction::URLEncodedString_ch(const vesk::Text &text)
{
    if (!text)
        return std::nullopt;
    std::optional<std::string> decoded = host::formUnescape(*text);
    // Escapes can spell any bytes, so the check has to follow the decoding: "%FF" is a well-formed
    // escape but yields a byte that is not UTF-8, and gives nil.
    if (!decoded || !StringUtils::isUtf8(*decoded))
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
