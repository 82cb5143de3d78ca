/*
 * Builds the analytics texts by plain concatenation, with no escaping, so callers must pass fields
 * that do not contain the separator themselves.
 */
#include "Business/AllChannel/SdkEventText.h"

#include "Business/AllChannel/TZMGGlobleChannelFunction.h"

namespace vesk {

std::string headerEventText(const std::array<std::string, 7> &fields)
{
    std::string text = "#";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // No separator follows "#": it sits directly against the first field, and six separators
        // divide the seven fields.
        if (i > 0)
            text += TZMGGlobleChannelFunction::tabStr();
        text += fields[i];
    }
    return text;
}

std::string flowEventText(const std::string &eventCode, const std::string &description)
{
    const std::string sep = TZMGGlobleChannelFunction::tabStr();
    return TZMGGlobleChannelFunction::curDate() + sep + "0" + sep + eventCode + sep + description;
}

std::string pageEventText(const std::string &pageCode)
{
    return TZMGGlobleChannelFunction::curDate() + TZMGGlobleChannelFunction::tabStr() + pageCode;
}

std::string pageActionText(const std::string &pageCode, const std::string &actionCode)
{
    // Page "PB07" with action "MQH" ends in the single field "PB07_MQH".
    return TZMGGlobleChannelFunction::curDate() + TZMGGlobleChannelFunction::tabStr() + pageCode + "_" +
           actionCode;
}

} // namespace vesk
