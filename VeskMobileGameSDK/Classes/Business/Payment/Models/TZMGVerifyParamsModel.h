// The parameters of an order verification: who paid, for which goods, and the proof of payment. Unset
// fields stay out of the request. The App Store record adds the host's pass-through push text.
#pragma once

#include "Core/TZMGBaseModel.h"

class TZMGVerifyParamsModel : public TZMGBaseModel
{
public:
    TZMGVerifyParamsModel();
    const char *className() const override { return "TZMGVerifyParamsModel"; }
};

class TZMGVerifyParamsAppStoreModel : public TZMGVerifyParamsModel
{
public:
    TZMGVerifyParamsAppStoreModel();
    const char *className() const override { return "TZMGVerifyParamsAppStoreModel"; }
};
