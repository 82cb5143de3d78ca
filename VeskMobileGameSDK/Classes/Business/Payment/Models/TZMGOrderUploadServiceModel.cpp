/*
 * Declares the fields of a card-charge upload and leaves setting them and building the body to the
 * shared card-charge helpers.
 */
#include "Business/Payment/Models/TZMGOrderUploadServiceModel.h"

#include "Business/Payment/Models/TZMGCardChargeFields.h"

TZMGOrderUploadServiceModel::TZMGOrderUploadServiceModel()
{
    for (const char *field : {"uid", "transactionId", "cardId", "password", "gameType", "channelId", "callBackUrl"})
        declare(field);
}

bool TZMGOrderUploadServiceModel::setText(const std::string &field, const vesk::Text &text)
{
    // A nil text is stored as a null value, which keeps the field out of requestBody.
    return vesk::setTextField(*this, field, text);
}

Json::Value TZMGOrderUploadServiceModel::requestBody() const
{
    return vesk::setFieldsOnly(*this);
}
