/*
 * Turns a paid order into a pending journal entry: it gathers user and goods fields into
 * verification parameters, builds the receipt from order id, price and register id, picks the key
 * and returns the journal's result. A missing user or a field without a scalar text leaves its
 * parameter unset, and the entry is still added.
 */
#include "Business/Payment/Services/PaidOrderJournal.h"

#include "Business/Payment/Models/TZMGVerifyParamsModel.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/Services/TZMGPendingPaymentJournal.h"
#include "Common/TZMGScalarText.h"
#include "Core/TZMGGameInfo.h"

namespace vesk {

bool journalPaidOrder(const std::shared_ptr<TZMGGoodsInfoModel> &goods)
{
    TZMGVerifyParamsModel params;
    const Text userID = TZMGGameInfo::sharedInstance()->userID();
    if (userID) {
        params.setValue("account_id", *userID);
        params.setValue("user_id", *userID);
    }
    Text orderId, registerId, name;
    TZMGAmount price;
    // Null goods do not stop the entry: the receipt is then built from nil ids and a default
    // price.
    if (goods) {
        registerId = scalarText(goods->goods_register_id());
        for (const char *field : {"goods_register_id", "role_id", "group_id"})
            if (const Text text = scalarText(goods->value(field)))
                params.setValue(field, *text);
        orderId = scalarText(goods->order_id());
        name = scalarText(goods->goods_name());
        price = goods->price();
    }
    const std::string receipt = TZMGOrderVerifyManager::receiptWith(orderId, price, registerId);
    params.setValue("receipt", receipt);
    // The nil-or-empty test comes first, so the order id is dereferenced only when it holds a
    // text; an id "A1" gives the key "A1".
    const std::string key = isNilOrEmpty(orderId) ? TZMGPendingPaymentJournal::keyForReceipt(receipt) : *orderId;
    return TZMGPendingPaymentJournal::shared().add(TZMGPendingPaymentJournal::Entry{
        key, TZMGPendingPaymentJournal::kOrderKind, params.toDictionary(), name.value_or(std::string())});
}

} // namespace vesk
