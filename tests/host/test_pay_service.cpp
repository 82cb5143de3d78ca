// The simulated payment service: its sheet over the window, the answers of its two buttons, and the
// receipt a payment answers, signed for its order and amount.
#include "sdk/PayService.h"

#include "text/HexText.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

using host::PayService;
using host::PaySheet;
using host::ui::Window;

namespace {

class PayServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearWindow();
        Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
    }
    void TearDown() override { clearWindow(); }
    static void clearWindow()
    {
        while (!Window::main().subviews().empty())
            Window::main().subviews().back()->removeFromSuperview();
    }

    // Opens the sheet for order "VT000042" of 27.00 and records its answer.
    std::shared_ptr<PaySheet> open()
    {
        const bool shown = PayService::shared().pay({"VT000042", "300 gems", 2700},
                                                    [this](PayService::Outcome outcome, const std::string &receipt) {
                                                        ++answers;
                                                        paid = outcome == PayService::Outcome::Paid;
                                                        this->receipt = receipt;
                                                    });
        EXPECT_TRUE(shown);
        return PayService::shared().sheet();
    }

    int answers = 0;
    bool paid = false;
    std::string receipt;
};

TEST_F(PayServiceTest, TheSheetShowsTheProductAndPriceAndPayingAnswersAReceipt)
{
    std::shared_ptr<PaySheet> sheet = open();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->superview(), &Window::main()) << "over everything on the window";
    EXPECT_EQ(sheet->productLabel()->text(), "300 gems");
    EXPECT_EQ(sheet->priceLabel()->text(), "¥27.00");
    EXPECT_EQ(sheet->payButton()->title(), "Pay ¥27.00");
    EXPECT_EQ(answers, 0) << "nothing is answered before a button is pressed";

    // The dimmed window behind takes the touches that miss the sheet's panel, and answers nothing.
    EXPECT_TRUE(Window::main().tapAt(host::ui::Point{160, 20}));
    EXPECT_EQ(answers, 0);
    EXPECT_NE(PayService::shared().sheet(), nullptr);
    ASSERT_TRUE(Window::main().tap(*sheet->payButton()));
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(paid);
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_EQ(PayService::shared().sheet(), nullptr);
    // The service's receipt for this order and amount, signed over all before its signature.
    const std::string signedPart = receipt.substr(0, receipt.rfind('.'));
    EXPECT_EQ(signedPart.rfind(std::string(PayService::kReceiptVersion) + "." + host::toHex("VT000042") + ".2700.", 0), 0u)
        << receipt;
    EXPECT_EQ(receipt.substr(signedPart.size() + 1), PayService::receiptSignature(signedPart));

    // The gone sheet's button takes no tap any more.
    EXPECT_FALSE(Window::main().tap(*sheet->payButton()));
    EXPECT_EQ(answers, 1);
}

TEST_F(PayServiceTest, CancellingAnswersNothingPaid)
{
    std::shared_ptr<PaySheet> sheet = open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(Window::main().tap(*sheet->cancelButton()));
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(paid);
    EXPECT_EQ(receipt, "");
    EXPECT_EQ(sheet->superview(), nullptr);
    // The service takes the next order.
    EXPECT_NE(open(), nullptr);
}

TEST_F(PayServiceTest, RefusesASecondSheetAndOrdersWithoutNumberOrPrice)
{
    ASSERT_NE(open(), nullptr);
    int others = 0;
    const auto count = [&](PayService::Outcome, const std::string &) { ++others; };
    EXPECT_FALSE(PayService::shared().pay({"VT000043", "60 gems", 600}, count)) << "one payment at a time";
    clearWindow();
    EXPECT_FALSE(PayService::shared().pay({"", "60 gems", 600}, count));
    EXPECT_FALSE(PayService::shared().pay({"VT000044", "60 gems", 0}, count));
    EXPECT_FALSE(PayService::shared().pay({"VT000044", "60 gems", -600}, count));
    EXPECT_EQ(PayService::shared().sheet(), nullptr);
    EXPECT_EQ(others, 0);
}

TEST(PaySheetPrice, WholeFenShownAsYuan)
{
    const std::pair<int64_t, const char *> cases[] = {
        {0, "¥0.00"}, {5, "¥0.05"}, {600, "¥6.00"}, {2700, "¥27.00"}, {123456789, "¥1234567.89"}, {-150, "-¥1.50"},
    };
    for (const auto &[fen, text] : cases)
        EXPECT_EQ(PaySheet::priceText(fen), text) << fen;
}

} // namespace
