/*
 * Holds a new work order to one list of names: the constructor declares kFields, setText and text
 * refuse names outside it, and requestBody walks it.
 */
#include "Business/CallCenter/Models/TZMGWorkOrderCreateParamsModel.h"

#include "Common/TZMGScalarText.h"

#include <algorithm>

// A new name needs the size raised here and in the header. A size larger than the list would leave
// null entries, which isField must not compare.
const std::array<const char *, 19> TZMGWorkOrderCreateParamsModel::kFields = {
    "order_type",        "order_channel",   "order_content", "order_priority",  "order_customer_uid",
    "user_account",      "user_level",      "user_udid",     "user_system",     "user_role_id",
    "user_tel",          "user_order_id",   "user_pay_date", "user_pay_money",  "user_channel_id",
    "user_channel_name", "game_name",       "game_server",   "remarks",
};

namespace {

bool isField(const std::string &name)
{
    return std::any_of(TZMGWorkOrderCreateParamsModel::kFields.begin(), TZMGWorkOrderCreateParamsModel::kFields.end(),
                       [&name](const char *field) { return name == field; });
}

} // namespace

TZMGWorkOrderCreateParamsModel::TZMGWorkOrderCreateParamsModel()
{
    for (const char *field : kFields)
        declare(field);
}

bool TZMGWorkOrderCreateParamsModel::setText(const std::string &field, const vesk::Text &text)
{
    if (!isField(field))
        return false;
    // Unsetting stores JSON null rather than removing the field, so the declared set of names
    // stays whole.
    return setValue(field, text ? Json::Value(*text) : Json::Value());
}

vesk::Text TZMGWorkOrderCreateParamsModel::text(const std::string &field) const
{
    return isField(field) ? vesk::scalarText(value(field)) : std::nullopt;
}

Json::Value TZMGWorkOrderCreateParamsModel::requestBody() const
{
    Json::Value body(Json::objectValue);
    for (const char *field : kFields) {
        // Reading through text() turns a number set by setValue into text, so the body carries
        // strings only.
        if (vesk::Text set = text(field))
            body[field] = *set;
    }
    return body;
}
