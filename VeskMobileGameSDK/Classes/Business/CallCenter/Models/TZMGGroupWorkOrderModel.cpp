/*
 * Hands the shared day helpers the two members they work on, the day text and the order list, so
 * that grouping and merging agree on the same key.
 */
#include "Business/CallCenter/Models/TZMGGroupWorkOrderModel.h"

#include "Common/DayGroups.h"

namespace vesk {

TZMGWorkOrderGroups groupWorkOrdersByDay(const std::vector<std::shared_ptr<TZMGWorkOrderModel>> &orders)
{
    return groupByDay(orders, &TZMGGroupWorkOrderModel::create_date, &TZMGGroupWorkOrderModel::groupArray);
}

void mergeWorkOrderGroups(const TZMGWorkOrderGroups &newGroups, TZMGWorkOrderGroups &shown)
{
    mergeDayGroups(newGroups, shown, &TZMGGroupWorkOrderModel::create_date, &TZMGGroupWorkOrderModel::groupArray);
}

} // namespace vesk
