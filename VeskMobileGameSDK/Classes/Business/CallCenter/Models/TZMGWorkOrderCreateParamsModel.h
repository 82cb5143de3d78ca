// The body of a new work order: nineteen optional text fields. Only the fields that are set go into the
// request (an unset one has no key at all), and the error fields every record carries never do.
#pragma once

#include "Common/VeskText.h"
#include "Core/TZMGBaseModel.h"

#include <array>

class TZMGWorkOrderCreateParamsModel : public TZMGBaseModel
{
public:
    static const std::array<const char *, 19> kFields;

    TZMGWorkOrderCreateParamsModel();
    const char *className() const override { return "TZMGWorkOrderCreateParamsModel"; }

    // Sets one of the nineteen fields to a text; nil unsets it. False for any other name.
    bool setText(const std::string &field, const vesk::Text &text);
    // The field's text (a number set through setValue as its decimal text); nil when unset.
    vesk::Text text(const std::string &field) const;

    // The request body: each set field under its name, nothing else.
    Json::Value requestBody() const;
};
