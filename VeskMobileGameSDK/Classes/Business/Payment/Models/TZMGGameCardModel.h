// The phone card's charge: the publisher order, its price, the operator and the card, with the
// password encrypted. Only the fields set are sent (the base error fields never are).
#pragma once

#include "Common/VeskText.h"
#include "Core/TZMGBaseModel.h"

class TZMGGameCardModel : public TZMGBaseModel
{
public:
    TZMGGameCardModel();
    const char *className() const override { return "TZMGGameCardModel"; }

    // Sets a field to a text; nil unsets it. False for a name that is not one of the fields.
    bool setText(const std::string &field, const vesk::Text &text);
    // The set fields only, as form or JSON parameters.
    Json::Value requestBody() const;
};
