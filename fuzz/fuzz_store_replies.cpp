// Hostile store and account answers: the first byte picks the answer (goods list, online configuration,
// order creation, verification, order query, text-message content) and a status of 200 or 400, the rest is the body. The body
// goes through the service base's answer blocks into the answer's records; every price read from a
// record, and the body itself read as a price text, must give an amount whose two-decimal text reads
// back to the same fen, and every status field a 32-bit value, without a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Business/Payment/Models/TZMGCreateOrderModel.h"
#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Models/TZMGMDOInfoModel.h"
#include "Business/Payment/Models/TZMGOnlineConfigModel.h"
#include "Business/Payment/Models/TZMGOrderInfoModel.h"
#include "Business/Payment/Models/TZMGVerifyResultModel.h"
#include "Common/TZMGAmount.h"
#include "Common/TZMGScalarText.h"
#include "Core/TZMGBaseService.h"
#include "GatewayAnswerFuzz.h"

namespace {

void checkAmount(const TZMGAmount &amount)
{
    if (TZMGAmount::fromText(amount.twoDecimalText()).fen() != amount.fen())
        std::abort();
    (void)amount.wholeYuanText();
    (void)amount.plainText();
    if (TZMGAmount::fromText(amount.plainText()).fen() != amount.fen())
        std::abort();
}

void checkRecord(const std::shared_ptr<TZMGBaseModel> &model)
{
    if (!model)
        std::abort();
    (void)model->description();
    checkAmount(TZMGAmount::fromJson(model->value("goods_price")));
    (void)vesk::int32Value(model->value("status"));
    (void)vesk::int32Value(model->value("order_status"));
    (void)vesk::scalarText(model->value("map_value"));
    (void)vesk::scalarText(model->value("goods_number"));
    (void)vesk::scalarText(model->value("msgphone"));
    (void)vesk::scalarText(model->value("msgcontent"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const TZMGModelClass kClasses[] = {
        TZMGModelClassOf<TZMGGoodsInfoModel>, TZMGModelClassOf<TZMGOnlineConfigModel>,
        TZMGModelClassOf<TZMGCreateOrderModel>, TZMGModelClassOf<TZMGVerifyResultModel>, TZMGModelClassOf<TZMGOrderInfoModel>,
        TZMGModelClassOf<TZMGMDOInfoModel>};
    const TZMGModelClass modelClass = kClasses[(data[0] >> 1) % 6];
    const int status = (data[0] & 1) ? 400 : 200;
    const std::string body(reinterpret_cast<const char *>(data + 1), size - 1);

    checkAmount(TZMGAmount::fromText(body));

    fuzzsupport::answerThroughBlocks(modelClass, status, body, checkRecord);
    return 0;
}
