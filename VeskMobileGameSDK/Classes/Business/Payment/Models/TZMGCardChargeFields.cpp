#include "Business/Payment/Models/TZMGCardChargeFields.h"

namespace vesk {

bool setTextField(TZMGBaseModel &model, const std::string &field, const Text &text)
{
    return model.setValue(field, text ? Json::Value(*text) : Json::Value());
}

Json::Value setFieldsOnly(const TZMGBaseModel &model)
{
    // toDictionary already leaves out every property that holds nothing.
    Json::Value body = model.toDictionary();
    return body.isObject() ? body : Json::Value(Json::objectValue);
}

} // namespace vesk
