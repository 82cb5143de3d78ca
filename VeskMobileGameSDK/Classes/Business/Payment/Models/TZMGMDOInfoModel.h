// What the gateway answers for paying an order by text message: the message to send and the number to
// send it to. A failure comes in the base's error fields.
#pragma once

#include "Core/TZMGBaseModel.h"

class TZMGMDOInfoModel : public TZMGBaseModel
{
public:
    TZMGMDOInfoModel();
    const char *className() const override { return "TZMGMDOInfoModel"; }

    const Json::Value &msgcontent() const { return value("msgcontent"); }
    const Json::Value &msgphone() const { return value("msgphone"); }
};
