// One question type of the customer service, as the type list answers it. The type has no code of its
// own: a work order names it by its 1-based position in the list the server returned.
#pragma once

#include "Core/TZMGBaseModel.h"

class TZMGWorkOrderTypeInfoModel : public TZMGBaseModel
{
public:
    TZMGWorkOrderTypeInfoModel();
    const char *className() const override { return "TZMGWorkOrderTypeInfoModel"; }

    const Json::Value &remarks() const { return value("remarks"); }
    const Json::Value &order_type_name() const { return value("order_type_name"); }
    const Json::Value &create_date() const { return value("create_date"); }
    const Json::Value &create_by() const { return value("create_by"); }
    const Json::Value &update_date() const { return value("update_date"); }
    const Json::Value &update_by() const { return value("update_by"); }
};
