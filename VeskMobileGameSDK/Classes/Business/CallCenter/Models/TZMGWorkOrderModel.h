// A work order as the work-order query answers it, with its entries: entry 0 is the player's question,
// later entries are answers, in the server's order. Integer fields read as 32-bit numbers (0 when the
// answer has none); text fields keep the JSON value as it came.
#pragma once

#include "Common/TZMGScalarText.h"
#include "Core/TZMGBaseModel.h"

#include <memory>

class TZMGWorkOrderReplysModel : public TZMGBaseModel
{
public:
    TZMGWorkOrderReplysModel();
    const char *className() const override { return "TZMGWorkOrderReplysModel"; }

    const Json::Value &remarks() const { return value("remarks"); }
    int32_t reply_type() const { return vesk::int32Value(value("reply_type")); }
    const Json::Value &reply_content() const { return value("reply_content"); }
    const Json::Value &order_id() const { return value("order_id"); }
    const Json::Value &create_date() const { return value("create_date"); }
    const Json::Value &update_date() const { return value("update_date"); }
};

class TZMGWorkOrderModel : public TZMGBaseModel
{
public:
    TZMGWorkOrderModel();
    const char *className() const override { return "TZMGWorkOrderModel"; }

    int32_t order_type() const { return vesk::int32Value(value("order_type")); }
    const Json::Value &order_type_name() const { return value("order_type_name"); }
    int32_t order_status() const { return vesk::int32Value(value("order_status")); }
    const Json::Value &user_account() const { return value("user_account"); }
    const Json::Value &create_date() const { return value("create_date"); }
    const Json::Value &update_date() const { return value("update_date"); }

    // The field `work_order_replys` as it came: nil when the answer had none, else an array whose
    // JSON-object elements are reply records (other elements stay as they are).
    const TZMGModelValue &work_order_replys() const { return *property("work_order_replys"); }
    // The class of the array's records.
    static TZMGModelClass work_order_replys_class() { return TZMGModelClassOf<TZMGWorkOrderReplysModel>; }
    // How many entries the field holds: 0 when it is nil or not an array.
    size_t replyCount() const;
    // Entry `index` as a reply record; null past the end or where the element is no record.
    std::shared_ptr<TZMGWorkOrderReplysModel> reply(size_t index) const;

    TZMGModelClass classForSelector(const std::string &selector) const override;
};
