/*
 * Matches page addresses against a fixed table of templates and runs the action class named there.
 * The table is built once, together with the registration of the action classes. An address is
 * parsed and compared part by part with each template, then the matching action is created, given
 * its view and run with the query.
 */
#include "Core/H5Forwarding/TZNavigatorMap.h"

#include "Core/H5Forwarding/TZBaseAction.h"
#include "Core/H5Forwarding/TZNavigatorURL.h"

#include "ui/View.h"

#include <mutex>

TZNavigatorMap &TZNavigatorMap::navigatorMap()
{
    static TZNavigatorMap *map = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // The classes are registered before the map is published, so the first invokeURL can
        // already find them. Other threads wait in call_once until both are done, and the map is
        // never deleted, so the returned reference stays valid.
        TZBaseAction::registerActionClasses();
        map = new TZNavigatorMap();
        map->setupConfigurationData();
    });
    return *map;
}

void TZNavigatorMap::setupConfigurationData()
{
    // A second call leaves the filled table alone, so references handed out by configDataDict keep
    // their entries.
    if (!m_configDataDict.empty())
        return;
    m_configDataDict = {
        {"ios://iphoneRegister?username=val1&password=val2", "TZiphoneRegister"},
        {"ios://openURL?url=", "TZgotoOpenURL"},
        {"ios://registerError?errorCode=", "TZregisterError"},
        {"ios://showHud?msgHud=", "TZshowHud"},
        {"ios://gotoMailRegist?url=", "TZgotoMailRegister"},
        {"ios://gotoTelRegist?url=", "TZgotoTelRegister"},
        {"ios://getBackPas?url=", "TZgetBackPas"},
        {"ios://loginMyEmail?emailAddress=", "TZloginMyEmail"},
        {"ios://gotoVeskProtocol", "TZgotoVeskProtocol"},
        {"ios://registerSuccess", "TZregisterSuccess"},
        {"ios://startRegister", "TZstartRegister"},
    };
}

vesk::Text TZNavigatorMap::classNameForURLString(const std::string &urlString) const
{
    std::shared_ptr<TZNavigatorURL> url = TZNavigatorURL::URLWithString(urlString);
    if (!url)
        return std::nullopt;
    for (const auto &entry : m_configDataDict) {
        std::shared_ptr<TZNavigatorURL> pattern = TZNavigatorURL::URLWithString(entry.first);
        if (pattern && pattern->scheme() == url->scheme() && pattern->host() == url->host() &&
            pattern->path() == url->path())
            return entry.second;
    }
    return std::nullopt;
}

bool TZNavigatorMap::invokeURL(const std::string &urlString, host::ui::View &webView) const
{
    const vesk::Text name = classNameForURLString(urlString);
    if (!name)
        return false;
    std::shared_ptr<TZBaseAction> action = TZBaseAction::actionWithClassName(*name);
    if (action) {
        // The view must be set before the action runs, since the action reaches the page's
        // controller through it. shared_from_this requires the web view to be owned by a shared
        // pointer.
        action->setViewForAction(webView.shared_from_this());
        std::shared_ptr<TZNavigatorURL> url = TZNavigatorURL::URLWithString(urlString);
        std::shared_ptr<const TZNavigatorURL::Query> query = url ? url->queryDict() : nullptr;
        // An address without a query has a null dictionary, so the action gets an empty one.
        // Values are still escaped at this point; actions decode them with decodedValue.
        action->invokeActionWithQuery(query ? *query : TZNavigatorURL::Query());
    }
    return true;
}
