/*
 * Builds one selectable payment method as a shared record filled from four arguments. Nothing is
 * checked or normalised, so an empty name or an unfamiliar type is kept as given. The values are
 * plain members, written directly and not through setValue.
 */
#include "Business/Payment/Models/TZMGPaymentSelectionModel.h"

TZMGPaymentSelectionModel::TZMGPaymentSelectionModel() = default;

std::shared_ptr<TZMGPaymentSelectionModel> TZMGPaymentSelectionModel::initWithPaymentName(const std::string &name,
                                                                                          const std::string &iconLocalName,
                                                                                          int type,
                                                                                          const std::string &describe)
{
    auto model = std::make_shared<TZMGPaymentSelectionModel>();
    model->paymentName = name;
    model->paymentIcon = iconLocalName;
    model->paymentType = type;
    model->paymentDescribe = describe;
    return model;
}
