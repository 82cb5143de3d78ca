// The work orders of one day, built by the query screen from its pages, never received from the server;
// with the grouping of a page and the merging of a page's groups, shared by the screen and the fuzzer.
#pragma once

#include "Business/CallCenter/Models/TZMGWorkOrderModel.h"
#include "Core/TZMGBaseModel.h"

#include <memory>
#include <string>
#include <vector>

class TZMGGroupWorkOrderModel : public TZMGBaseModel
{
public:
    const char *className() const override { return "TZMGGroupWorkOrderModel"; }

    // The day the group shares, in the query screen's day form ("" for orders whose date cannot be read).
    std::string create_date;
    // That day's work orders, newest first.
    std::vector<std::shared_ptr<TZMGWorkOrderModel>> groupArray;
};

using TZMGWorkOrderGroups = std::vector<std::shared_ptr<TZMGGroupWorkOrderModel>>;

namespace vesk {

// One page of work orders by day, newest first (see groupByDay in Common/DayGroups.h).
TZMGWorkOrderGroups groupWorkOrdersByDay(const std::vector<std::shared_ptr<TZMGWorkOrderModel>> &orders);
// A page's days appended to those shown, a day split across pages joining its last group.
void mergeWorkOrderGroups(const TZMGWorkOrderGroups &newGroups, TZMGWorkOrderGroups &shown);

} // namespace vesk
