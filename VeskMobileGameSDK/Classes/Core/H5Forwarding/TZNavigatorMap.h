// The one table from the templates of "ios://" addresses that the publisher's pages navigate to, to the
// names of the native action classes that run for them, and the matcher. An address matches a template
// when scheme, host and path are equal as written (the template's query only documents the keys the
// page sends). Action classes are found by name (TZBaseAction's registry); a name without a class still
// consumes the address and does nothing.
#pragma once

#include "Common/VeskText.h"

#include <map>
#include <string>

namespace host {
namespace ui {
class View;
}
} // namespace host

class TZNavigatorMap
{
public:
    // Made and filled on the first call, once, also when threads ask at the same time.
    static TZNavigatorMap &navigatorMap();

    // The eleven templates and their class names; set once, never changed.
    const std::map<std::string, std::string> &configDataDict() const { return m_configDataDict; }
    void setupConfigurationData();

    // The class name of the template the address matches; nil when none does or it is no URL.
    vesk::Text classNameForURLString(const std::string &urlString) const;
    // Runs the action of a matching address with `webView` as its view: true (consumed) whenever a
    // template matched, also when no class has the name; false, doing nothing, otherwise.
    bool invokeURL(const std::string &urlString, host::ui::View &webView) const;

private:
    TZNavigatorMap() = default;

    std::map<std::string, std::string> m_configDataDict;
};
