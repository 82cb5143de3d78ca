/*
 * Reads the day of a top-up record and hands grouping and merging to the shared day-group
 * functions.
 */
#include "Business/Payment/Models/TZMGGroupOrderInfoModel.h"

#include "Common/DayGroups.h"

namespace vesk {

std::string createDateText(const TZMGOrderInfoModel &record)
{
    return dateText(record.create_date());
}

std::string dayKey(const TZMGOrderInfoModel &record)
{
    return dayKeyOfDate(record.create_date());
}

TZMGOrderGroups groupOrdersByDay(const std::vector<std::shared_ptr<TZMGOrderInfoModel>> &records)
{
    // The member pointers tell the shared code where a group keeps its day and its records;
    // mergeOrderGroups must name the same two.
    return groupByDay(records, &TZMGGroupOrderInfoModel::createDate, &TZMGGroupOrderInfoModel::groupArray);
}

void mergeOrderGroups(const TZMGOrderGroups &newGroups, TZMGOrderGroups &shown)
{
    mergeDayGroups(newGroups, shown, &TZMGGroupOrderInfoModel::createDate, &TZMGGroupOrderInfoModel::groupArray);
}

} // namespace vesk
