// One pair of the online configuration: a key and its value, as the answer typed them.
#pragma once

#include "Core/TZMGBaseModel.h"

class TZMGOnlineConfigModel : public TZMGBaseModel
{
public:
    TZMGOnlineConfigModel()
    {
        declare("map_key");
        declare("map_value");
    }
    const char *className() const override { return "TZMGOnlineConfigModel"; }

    const Json::Value &map_key() const { return value("map_key"); }
    const Json::Value &map_value() const { return value("map_value"); }
};
