// The request and answer models of the web payment pages and their services: the Mo9 cashier request
// and answer, the Tenpay cashier query, the UnionPay transaction-number request and answer, and the
// second order-create answer. All texts except the UnionPay status.
#pragma once

#include "Common/TZMGScalarText.h"
#include "Core/TZMGBaseModel.h"

#include <cstdint>

class TZMGMo9PramaModel : public TZMGBaseModel
{
public:
    TZMGMo9PramaModel();
    const char *className() const override { return "TZMGMo9PramaModel"; }
};

class TZMGMo9Model : public TZMGBaseModel
{
public:
    TZMGMo9Model() { declare("targetUrl"); }
    const char *className() const override { return "TZMGMo9Model"; }
    const Json::Value &targetUrl() const { return value("targetUrl"); }
};

class TZMGTentModel : public TZMGBaseModel
{
public:
    TZMGTentModel();
    const char *className() const override { return "TZMGTentModel"; }
};

class TZMGYLOrderParamsModel : public TZMGBaseModel
{
public:
    TZMGYLOrderParamsModel();
    const char *className() const override { return "TZMGYLOrderParamsModel"; }
};

class TZMGYLOrderModel : public TZMGBaseModel
{
public:
    TZMGYLOrderModel();
    const char *className() const override { return "TZMGYLOrderModel"; }
    const Json::Value &tn() const { return value("tn"); }
    int32_t status() const { return vesk::int32Value(value("status")); }
};

class TZMGOrderModel : public TZMGBaseModel
{
public:
    TZMGOrderModel() { declare("order_id"); }
    const char *className() const override { return "TZMGOrderModel"; }
    const Json::Value &order_id() const { return value("order_id"); }
};
