#include "Business/Payment/Models/TZMGGroupOrderInfoModel.h"

#include "Common/StringUtils.h"

#include <algorithm>
#include <cstdio>

namespace vesk {

std::string createDateText(const TZMGOrderInfoModel &record)
{
    const Json::Value &date = record.create_date();
    return date.isString() ? date.asString() : std::string();
}

std::string dayKey(const TZMGOrderInfoModel &record)
{
    const Json::Value &date = record.create_date();
    if (!date.isString())
        return std::string();
    return StringUtils::getNewDateWithString(date.asString(), 0).value_or(std::string());
}

TZMGOrderGroups groupOrdersByDay(const std::vector<std::shared_ptr<TZMGOrderInfoModel>> &records)
{
    struct Keyed
    {
        std::string date;
        std::shared_ptr<TZMGOrderInfoModel> record;
    };
    std::vector<Keyed> sorted;
    sorted.reserve(records.size());
    for (const auto &record : records)
        if (record)
            sorted.push_back(Keyed{createDateText(*record), record});
    // Stable: records of the same second keep the order the gateway gave them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Keyed &a, const Keyed &b) { return a.date > b.date; });

    TZMGOrderGroups groups;
    for (const Keyed &each : sorted) {
        const std::string key = dayKey(*each.record);
        std::fprintf(stderr, "%s(%d): compareKey:%s\n", __func__, __LINE__, key.c_str());
        if (groups.empty() || groups.back()->createDate != key) {
            auto group = std::make_shared<TZMGGroupOrderInfoModel>();
            group->createDate = key;
            groups.push_back(group);
        }
        groups.back()->groupArray.push_back(each.record);
    }
    return groups;
}

void mergeOrderGroups(const TZMGOrderGroups &newGroups, TZMGOrderGroups &shown)
{
    if (newGroups.empty())
        return;
    auto next = newGroups.begin();
    if (!shown.empty() && shown.back()->createDate == newGroups.front()->createDate) {
        // A copy: the new group may be the very group shown last.
        const std::vector<std::shared_ptr<TZMGOrderInfoModel>> joining = newGroups.front()->groupArray;
        auto &last = shown.back()->groupArray;
        last.insert(last.end(), joining.begin(), joining.end());
        ++next;
    }
    shown.insert(shown.end(), next, newGroups.end());
}

} // namespace vesk
