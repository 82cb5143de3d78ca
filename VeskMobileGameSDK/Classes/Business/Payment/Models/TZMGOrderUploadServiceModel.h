// The own game card's charge: the publisher order it pays and the card, with the password encrypted.
// Only the fields set are sent (the base error fields never are).
#pragma once

#include "Common/VeskText.h"
#include "Core/TZMGBaseModel.h"

class TZMGOrderUploadServiceModel : public TZMGBaseModel
{
public:
    TZMGOrderUploadServiceModel();
    const char *className() const override { return "TZMGOrderUploadServiceModel"; }

    // Sets a field to a text; nil unsets it. False for a name that is not one of the fields.
    bool setText(const std::string &field, const vesk::Text &text);
    // The set fields only, as form or JSON parameters.
    Json::Value requestBody() const;
};
