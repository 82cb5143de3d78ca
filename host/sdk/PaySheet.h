// The sheet a payment is confirmed on (the payment service's, and the in-app store's under its own
// title): it rises from the bottom of the window over everything, names the product and its price, and
// offers two buttons, pay and cancel. The window behind it is dimmed and takes no touches while it is up.
// Main thread.
#pragma once

#include "ui/Button.h"
#include "ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace host {

class PaySheet : public ui::View
{
public:
    static constexpr const char *kTitle = "Payment";
    static constexpr const char *kCancelTitle = "Cancel";

    // `onAnswer` gets true for pay, false for cancel, once, after the sheet left the window.
    static std::shared_ptr<PaySheet> create(const std::string &productName, int64_t priceFen,
                                            std::function<void(bool paid)> onAnswer);
    // The same under another title, with the price as it is to be shown.
    static std::shared_ptr<PaySheet> create(const std::string &title, const std::string &productName,
                                            const std::string &price, std::function<void(bool paid)> onAnswer);

    bool isKindOfClass(const std::string &className) const override;

    // "¥6.00": whole fen shown as yuan with two decimals.
    static std::string priceText(int64_t fen);

    // Shows the sheet over everything on the main window. False when it is shown already.
    bool show();
    bool isVisible() const { return superview() != nullptr; }

    const std::shared_ptr<ui::Label> &titleLabel() const { return m_title; }
    const std::shared_ptr<ui::Label> &productLabel() const { return m_product; }
    const std::shared_ptr<ui::Label> &priceLabel() const { return m_price; }
    const std::shared_ptr<ui::Button> &payButton() const { return m_pay; }
    const std::shared_ptr<ui::Button> &cancelButton() const { return m_cancel; }

private:
    PaySheet();
    void layOut();
    void answer(bool paid);

    std::shared_ptr<ui::View> m_panel;
    std::shared_ptr<ui::Label> m_title, m_product, m_price;
    std::shared_ptr<ui::Button> m_pay, m_cancel;
    std::function<void(bool)> m_onAnswer;
};

} // namespace host
