/*
 * Declares the fields of work orders and their entries and gives checked access to the entries,
 * which may be missing or of another shape.
 */
#include "Business/CallCenter/Models/TZMGWorkOrderModel.h"

TZMGWorkOrderReplysModel::TZMGWorkOrderReplysModel()
{
    for (const char *field : {"remarks", "reply_type", "reply_content", "order_id", "create_date", "update_date"})
        declare(field);
}

TZMGWorkOrderModel::TZMGWorkOrderModel()
{
    for (const char *field : {"order_type", "order_type_name", "order_status", "user_account", "create_date",
                              "update_date", "work_order_replys"})
        declare(field);
}

size_t TZMGWorkOrderModel::replyCount() const
{
    const TZMGModelValue &replies = work_order_replys();
    return replies.isArray ? replies.items.size() : 0;
}

std::shared_ptr<TZMGWorkOrderReplysModel> TZMGWorkOrderModel::reply(size_t index) const
{
    // This one check also covers a nil or non-array field, since replyCount is 0 there and index 0
    // is already past the end.
    if (index >= replyCount())
        return nullptr;
    return std::dynamic_pointer_cast<TZMGWorkOrderReplysModel>(work_order_replys().items[index].model);
}

TZMGModelClass TZMGWorkOrderModel::classForSelector(const std::string &selector) const
{
    // The selector is the field's name followed by "_class"; any other selector is left to the
    // base class.
    if (selector == "work_order_replys_class")
        return work_order_replys_class();
    return TZMGBaseModel::classForSelector(selector);
}
