/*
 * Converts the host's goods item into the store's model by walking a table of field names and
 * pointers to the fields.
 */
#include "OuterInterface/TZMGPayGoodInfo.h"

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"

#include <string>
#include <utility>

std::shared_ptr<TZMGGoodsInfoModel> TZMGPayGoodInfo::toGoodsInfoModel() const
{
    auto model = std::make_shared<TZMGGoodsInfoModel>();
    const std::pair<const char *, const vesk::Text *> texts[] = {
        {"order_id", &order_id},       {"goods_describe", &goods_describe},
        {"goods_icon", &goods_icon},   {"goods_id", &goods_id},
        {"goods_name", &goods_name},   {"goods_price", &goods_price},
        {"goods_number", &goods_number}, {"goods_register_id", &goods_register_id},
        {"group_id", &group_id},       {"role_id", &role_id},
        {"role_name", &role_name},
    };
    for (const auto &[name, text] : texts) {
        // Only nil is skipped; a text that is set but empty is still copied.
        if (*text)
            model->setValue(name, **text);
    }
    // Kept outside the table because it is a number: 2 becomes "2".
    if (type)
        model->setValue("type", std::to_string(*type));
    return model;
}
