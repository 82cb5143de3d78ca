// One payment method of the selection screen: the name and description its row shows, the icon file in
// the SDK bundle and the payment type that decides the flow.
#pragma once

#include "Core/TZMGBaseModel.h"

#include <memory>
#include <string>

class TZMGPaymentSelectionModel : public TZMGBaseModel
{
public:
    static std::shared_ptr<TZMGPaymentSelectionModel>
    initWithPaymentName(const std::string &name, const std::string &iconLocalName, int type, const std::string &describe);

    TZMGPaymentSelectionModel();
    const char *className() const override { return "TZMGPaymentSelectionModel"; }

    std::string paymentName;
    std::string paymentIcon;
    int paymentType = 0;
    std::string paymentDescribe;
};
