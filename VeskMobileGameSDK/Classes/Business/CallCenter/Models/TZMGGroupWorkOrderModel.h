// The work orders of one day, built by the query screen from its pages, never received from the server.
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

    // The day the group shares, in the query screen's day form.
    std::string create_date;
    // That day's work orders, newest first.
    std::vector<std::shared_ptr<TZMGWorkOrderModel>> groupArray;
};
