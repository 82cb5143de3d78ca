// Shared by the card-charge parameter records: text fields set one by one, and the request body made of
// the set fields alone.
#pragma once

#include "Common/VeskText.h"
#include "Core/TZMGBaseModel.h"

namespace vesk {

// Sets `field` of `model` to the text (nil unsets it); false for an undeclared name.
bool setTextField(TZMGBaseModel &model, const std::string &field, const Text &text);
// The model's set fields, every value as a text.
Json::Value setFieldsOnly(const TZMGBaseModel &model);

} // namespace vesk
