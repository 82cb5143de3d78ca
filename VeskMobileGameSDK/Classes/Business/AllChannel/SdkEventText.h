// The shapes of the SDK's analytics event texts handed to Tzlib::onEvent. Fields are joined by
// TZMGGlobleChannelFunction::tabStr(); each text starts with the 14-digit timestamp of curDate(),
// except the header.
#pragma once

#include <array>
#include <string>

namespace vesk {

// "#" followed by seven fields joined by the separator; sent once at SDK start, before any other text.
std::string headerEventText(const std::array<std::string, 7> &fields);
// timestamp, "0", event code, description: the flow events of login, payment and registration.
std::string flowEventText(const std::string &eventCode, const std::string &description);
// timestamp, page code: a screen about to appear.
std::string pageEventText(const std::string &pageCode);
// timestamp, then page code, "_" and action code run together: a button of a screen.
std::string pageActionText(const std::string &pageCode, const std::string &actionCode);

} // namespace vesk
