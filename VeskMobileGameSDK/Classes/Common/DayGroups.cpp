/*
 * Reads a record's JSON date as sort text and as day key; a non-string value or an unreadable date
 * gives "" as key.
 */
#include "Common/DayGroups.h"

#include "Common/StringUtils.h"

namespace vesk {

std::string dateText(const Json::Value &date)
{
    return date.isString() ? date.asString() : std::string();
}

std::string dayKeyOfDate(const Json::Value &date)
{
    if (!date.isString())
        return std::string();
    return StringUtils::getNewDateWithString(date.asString(), 0).value_or(std::string());
}

} // namespace vesk
