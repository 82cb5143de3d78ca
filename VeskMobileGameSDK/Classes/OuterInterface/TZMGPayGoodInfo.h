// A goods item a host hands to the direct payment entry: the store's goods fields under the same
// names, filled by the host. The channels take it as the store's goods record (toGoodsInfoModel).
#pragma once

#include "Common/VeskText.h"

#include <memory>
#include <optional>

class TZMGGoodsInfoModel;

class TZMGPayGoodInfo
{
public:
    vesk::Text order_id;
    vesk::Text goods_describe;
    vesk::Text goods_icon;
    vesk::Text goods_id;
    vesk::Text goods_name;
    vesk::Text goods_price; // decimal text in yuan
    vesk::Text goods_number;
    vesk::Text goods_register_id;
    std::optional<long long> type;
    vesk::Text group_id;
    vesk::Text role_id;
    vesk::Text role_name;

    // The store's record of the same goods: every set field under its name, `type` as its decimal text
    // (the goods list delivers it as text); unset fields stay unset.
    std::shared_ptr<TZMGGoodsInfoModel> toGoodsInfoModel() const;
};
