// The payment result screens: what each shows, where "返回游戏" leads and which verification it asks
// for, their layout after a width change, the blue runs of the phone-card notices, and their looks.
#include "OverlayFrame.h"
#include "PaymentFlowTest.h"

#include "Business/Payment/ViewControllers/TZMGAllthirdPayStatesViewController.h"
#include "Business/Payment/ViewControllers/TZMGSurportDelayTimeViewController.h"

#include "ui/Button.h"

namespace {

using host::ui::Label;
using host::ui::Rect;
using PayStates = TZMGAllthirdPayStatesViewController;
using PhoneCard = TZMGSurportDelayTimeViewController;

// Text that does not parse becomes a null value, which equals no object, so a broken receipt fails
// a comparison instead of throwing.
Json::Value object(const std::string &text)
{
    return publishergateway::parseJsonObject(text).value_or(Json::Value());
}

// Builds the result screens directly, with their fields set by hand, and puts them on a navigation
// stack. What the return button did is then read from the stack, the shared flag, the delegate and
// the requests that reached the gateway.
class PayResultTest : public PaymentFlowTest
{
protected:
    // Flag "1" gives the paid screen and "0" the failed one, which shows the failure text. The
    // screen does not keep the item alive, so the caller has to hold it if its fields are to reach
    // the verification.
    std::shared_ptr<PayStates> payStates(const std::shared_ptr<TZMGGoodsInfoModel> &item, const char *flag,
                                         const char *status, const vesk::Text &failure = std::nullopt)
    {
        auto screen = PayStates::create();
        screen->setGoodsInfo(item);
        screen->setSecssedFlag(std::string(flag));
        screen->setStatesLabel(std::string(status));
        screen->setFalierLabelText(failure);
        return screen;
    }

    // The store at the bottom, then the selection, the cashier's place, and `result` on top.
    void pushOverStore(const std::shared_ptr<host::ui::ViewController> &result,
                       const std::shared_ptr<TZMGGoodsInfoModel> &item)
    {
        // Kept in a member so that the selection outlasts this helper. The stack now reads store,
        // selection, result, and a return to the store has to take off two screens.
        selection = selectionOnStack(item);
        stack->pushViewController(result, false);
        settle();
    }

    static std::string text(host::ui::View &root, int tag)
    {
        auto label = std::dynamic_pointer_cast<Label>(root.viewWithTag(tag));
        return label ? label->text() : std::string("<none>");
    }

    // The return button has tag 1000 on both kinds of result screen. A missing button ends only
    // this helper, not the calling test.
    static void tapReturn(host::ui::ViewController &screen)
    {
        auto button = std::dynamic_pointer_cast<host::ui::Button>(screen.view()->viewWithTag(1000));
        ASSERT_TRUE(button);
        button->tap();
    }

    // Waits for the request and for the delegate's call, since the second follows the first.
    // Larger counts pass too, so a test that needs an exact number checks it separately.
    bool verified(std::size_t count)
    {
        return drainUntil([&] { return verifyRequests() >= count && delegate->calls.size() >= count; });
    }

    std::shared_ptr<TZMGPaymentSelectionViewController> selection;
};

TEST_F(PayResultTest, PaidReturnVerifiesOnceAndGoesBackToTheStoreThenALaterOneClosesTheStack)
{
    const std::string orderId = paidOrder("com.vesk.d60", "6.00");
    auto item = orderedGoods(orderId);
    auto result = payStates(item, "1", "已付款");
    pushOverStore(result, item);
    EXPECT_EQ(result->title(), "诺凡充值中心");
    EXPECT_TRUE(result->navigationItem().hidesBackButton());
    EXPECT_EQ(text(*result->view(), 1001), "系统正在处理订单，到账可能存在稍许延时");
    EXPECT_EQ(text(*result->view(), 1002), std::string("请稍后在游戏或充值记录中查看。如长时间未到账，请联系客服") +
                                               TZMGDebugGloble::sharedInstance()->serviceHotline);

    // With this value the return leads to the store and sets the flag to an empty string. Other
    // values close the whole stack, as the second half of this test shows.
    TZMGGameInfo::sharedInstance()->singelPayFlag = std::string("nomalpay");
    int closes = 0;
    // Counts the notification that asks for the stack to close; it must stay at 0 on the way back
    // to the store. The observer refers to a local, so it is removed once the animations are over.
    const int observer =
        host::NotificationCenter::defaultCenter().addObserver("singelpay", [&closes] { ++closes; });
    tapReturn(*result);
    tapReturn(*result); // a double tap verifies once and leaves once
    finishAnimations();
    host::NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_EQ(closes, 0);
    // The selection and the result are both gone, leaving the store alone.
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_EQ(stack->topViewController(), store.get());
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->singelPayFlag, vesk::Text(std::string()));
    ASSERT_TRUE(verified(1));
    step(12); // past any retry
    // The condition is never true, so this runs pending work for the full 200 ms. Only after that
    // does a count of exactly 1 rule out a late second request.
    drainUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(verifyRequests(), 1u);
    EXPECT_EQ(delegate->kinds(), std::vector<std::string>{"success"});
    EXPECT_EQ(book().order(orderId)->credits, 1);

    // The next result, its payment not started from the goods list: the stack closes.
    auto later = payStates(item, "0", "充值失败", std::string("充值未成功，请返回游戏重新购买"));
    pushOverStore(later, item);
    // Taken before the tap so that the view can still be asked for its superview once the stack
    // has closed.
    auto view = stack->view();
    tapReturn(*later);
    EXPECT_FALSE(view->superview());
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->singelPayFlag, vesk::Text(std::string()));
}

TEST_F(PayResultTest, FailureShowsItsLineAndAsksNoVerification)
{
    auto item = orderedGoods("VK-F1");
    auto result = payStates(item, "0", "充值失败", std::string("充值未成功，请返回游戏重新购买"));
    pushOverStore(result, item);
    EXPECT_EQ(text(*result->view(), 1001), "充值未成功，请返回游戏重新购买");
    // The second line and the time label belong to the paid screen only.
    EXPECT_FALSE(result->view()->viewWithTag(1002));
    EXPECT_FALSE(result->timeLab());
    TZMGGameInfo::sharedInstance()->singelPayFlag = std::string("other");
    auto view = stack->view();
    tapReturn(*result);
    EXPECT_FALSE(view->superview()); // "singelpay": the flag is not the goods list's
    // Only "nomalpay" is cleared on return; any other value is left as it was.
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->singelPayFlag, vesk::Text(std::string("other")));
    // Gives a request sent by mistake 200 ms to arrive, as checking at once could pass too early.
    drainUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(verifyRequests(), 0u);
    EXPECT_TRUE(journal().entries().empty());
}

TEST_F(PayResultTest, ARecordThatHasGoneIsVerifiedWithEmptyFieldsAndNoPrice)
{
    // The item is a temporary that nobody else holds, so it is gone when the statement ends. The
    // stack is built by hand below because pushOverStore would need an item for its selection and
    // could keep it alive.
    auto result = payStates(orderedGoods("VK-G1", "1000000.01"), "1", "已付款");
    store = host::ui::ViewController::create();
    stack = hostStack(store);
    stack->pushViewController(result, false);
    settle();
    EXPECT_FALSE(result->goodsInfo()); // nothing else held it
    tapReturn(*result);
    ASSERT_TRUE(drainUntil([&] { return verifyRequests() == 1; }));
    const Json::Value body = object(verifyRequestLog().back().body);
    EXPECT_FALSE(body.isMember("goods_register_id"));
    // The whole receipt is compared, so this also shows that no order id or other field is sent.
    // The price falls back to 0.00 instead of the lost 1000000.01.
    EXPECT_EQ(decodeReceipt(body["receipt"].asString()), object(R"({"goodsPrice":"0.00"})"));
}

TEST_F(PayResultTest, TheVerificationCarriesTheExactPrice)
{
    // A price that single precision cannot hold: near 1000000 its values are 0.0625 apart, so
    // 1000000.01 would come out as 1000000.00. The digits must therefore travel unrounded.
    auto item = orderedGoods("VK-P1", "1000000.01");
    auto result = payStates(item, "1", "已付款");
    pushOverStore(result, item);
    tapReturn(*result);
    ASSERT_TRUE(drainUntil([&] { return verifyRequests() == 1; }));
    const Json::Value body = object(verifyRequestLog().back().body);
    EXPECT_EQ(decodeReceipt(body["receipt"].asString())["goodsPrice"].asString(), "1000000.01");
    EXPECT_EQ(decodeReceipt(body["receipt"].asString())["orderId"].asString(), "VK-P1");
}

TEST_F(PayResultTest, PhoneCardAlwaysVerifiesAndGoesBackToTheRoot)
{
    for (const char *flag : {"1", "0"}) {
        SCOPED_TRACE(flag);
        // Requests add up over the two rounds, so each round looks for one more than it started
        // with.
        const std::size_t before = verifyRequests();
        auto item = orderedGoods(std::string("VK-C") + flag);
        auto screen = PhoneCard::create();
        screen->setGoodsInfo(item);
        screen->setTheThiredName(std::string(flag));
        screen->setStatesLabel(std::string("订单已提交"));
        pushOverStore(screen, item);
        // The submitted screen has two notices in custom labels, while the failed one has a single
        // plain label under a tag of its own.
        if (*flag == '1') {
            EXPECT_TRUE(std::dynamic_pointer_cast<TZMGCustomLabel>(screen->view()->viewWithTag(1001)));
            EXPECT_TRUE(std::dynamic_pointer_cast<TZMGCustomLabel>(screen->view()->viewWithTag(1002)));
        } else {
            EXPECT_EQ(text(*screen->view(), 1003), "请返回游戏重新购买");
        }
        TZMGGameInfo::sharedInstance()->singelPayFlag = std::string("nomalpay");
        tapReturn(*screen);
        finishAnimations();
        EXPECT_EQ(stack->viewControllers().size(), 1u);
        // Unlike the other result screen, this one goes back to the root without clearing the
        // flag.
        EXPECT_EQ(TZMGGameInfo::sharedInstance()->singelPayFlag, vesk::Text(std::string("nomalpay")));
        // Holds for "0" as well: here the flag changes what is shown but not whether a
        // verification is sent.
        EXPECT_TRUE(drainUntil([&] { return verifyRequests() == before + 1; }));
    }
}

TEST_F(PayResultTest, LayoutFollowsTheWidth)
{
    auto item = orderedGoods("VK-L1");
    auto paid = payStates(item, "1", "已付款");
    pushOverStore(paid, item);
    auto card = PhoneCard::create();
    card->setTheThiredName(std::string("1"));
    stack->pushViewController(card, false);
    settle();
    struct Case
    {
        host::ui::ViewController *screen;
        int tag;
        float y;
    };
    for (float width : {320.0f, 568.0f}) {
        SCOPED_TRACE(width);
        for (auto *screen : {static_cast<host::ui::ViewController *>(paid.get()), static_cast<host::ui::ViewController *>(card.get())}) {
            Rect frame = screen->view()->frame();
            frame.width = width;
            screen->view()->setFrame(frame);
            // Called by hand, so the new frames are in place without waiting for a layout pass.
            screen->viewWillLayoutSubviews();
        }
        // The panel leaves 8 on each side and the labels another 20 within it. At width 320 that
        // makes a panel of 304 and labels of 264; at 568 it makes 552 and 512.
        const float panelWidth = width - 16;
        const Case cases[] = {{paid.get(), 1001, 35}, {paid.get(), 1002, 76}, {card.get(), 1001, 60}, {card.get(), 1002, 106}};
        for (const Case &c : cases) {
            const Rect frame = c.screen->view()->viewWithTag(c.tag)->frame();
            EXPECT_EQ(frame.x, 20);
            EXPECT_EQ(frame.y, c.y);
            EXPECT_EQ(frame.width, panelWidth - 40);
            EXPECT_EQ(frame.height, 66);
        }
        for (auto *screen : {static_cast<host::ui::ViewController *>(paid.get()), static_cast<host::ui::ViewController *>(card.get())}) {
            // The button sits under a panel that starts at 8 and is 150 high, with a gap of 8, so
            // at y = 166. Its width follows the panel's.
            EXPECT_EQ(screen->view()->viewWithTag(1000)->frame().y, 8 + 150 + 8);
            EXPECT_EQ(screen->view()->viewWithTag(1000)->frame().width, width - 16);
        }
    }
}

// Compares rendered screens with stored pictures and samples their pixels. Scale one makes a point
// in window coordinates one pixel of the image, which the sampling code relies on.
class PayResultGoldenTest : public PayResultTest
{
protected:
    void SetUp() override
    {
        PayResultTest::SetUp();
        useScaleOne();
    }

    // Each picture gets a fresh stack with an empty screen at the bottom. The animations are
    // finished before the frame is drawn, so a half-way state is not captured.
    host::RgbaImage render(OverlayFrame &frame, const std::shared_ptr<host::ui::ViewController> &screen)
    {
        store = host::ui::ViewController::create();
        stack = hostStack(store);
        stack->pushViewController(screen, false);
        finishAnimations();
        return frame.present();
    }

    // Pixels of the window rectangle of the view with `tag` that are blue, and that are dark.
    static std::pair<int, int> blueAndDark(const host::RgbaImage &image, host::ui::View &label)
    {
        const host::ui::Point origin = label.convertToWindow(host::ui::Point{0, 0});
        int blue = 0, dark = 0;
        for (int y = static_cast<int>(origin.y); y < origin.y + label.frame().height; ++y)
            for (int x = static_cast<int>(origin.x); x < origin.x + label.frame().width; ++x) {
                const auto p = OverlayFrame::pixel(image, x, y);
                // Each comparison adds 0 or 1. A pixel cannot count as both, since blue needs a
                // third channel above 150 and dark needs it below 70; blended edge pixels may
                // count as neither.
                blue += p[2] > 150 && p[0] < 90 && p[1] < 90;
                dark += p[0] < 70 && p[1] < 70 && p[2] < 70;
            }
        return {blue, dark};
    }
};

TEST_F(PayResultGoldenTest, Paid)
{
    OverlayFrame frame(320, 568);
    ASSERT_TRUE(frame.isReady());
    // No goods are needed, as the picture depends only on the flag and the texts.
    EXPECT_TRUE(testsupport::matchesGolden(render(frame, payStates(nullptr, "1", "已付款")), "vesk/payment/paid.png", 24));
}

TEST_F(PayResultGoldenTest, Failed)
{
    OverlayFrame frame(320, 568);
    ASSERT_TRUE(frame.isReady());
    EXPECT_TRUE(testsupport::matchesGolden(
        render(frame, payStates(nullptr, "0", "充值失败", std::string("充值未成功，请返回游戏重新购买"))),
        "vesk/payment/failed.png", 24));
}

TEST_F(PayResultGoldenTest, PhoneCardSubmittedShowsTheTimeAndTheHotlineInBlue)
{
    OverlayFrame frame(320, 568);
    ASSERT_TRUE(frame.isReady());
    auto screen = PhoneCard::create();
    screen->setTheThiredName(std::string("1"));
    screen->setStatesLabel(std::string("订单已提交"));
    const host::RgbaImage image = render(frame, screen);
    EXPECT_TRUE(testsupport::matchesGolden(image, "vesk/payment/phone_card_submitted.png", 24));
    for (int tag : {1001, 1002}) {
        SCOPED_TRACE(tag);
        const auto [blue, dark] = blueAndDark(image, *screen->view()->viewWithTag(tag));
        // Asks for more than a few stray pixels of each colour, so a notice drawn wholly in black
        // or wholly in blue fails.
        EXPECT_GT(blue, 20);
        EXPECT_GT(dark, 20);
    }
    // "1~2分钟" sits inside the first line's black text: blue pixels lie between black ones on a row.
    auto first = screen->view()->viewWithTag(1001);
    const host::ui::Point origin = first->convertToWindow(host::ui::Point{0, 0});
    // The value -1 means not found yet, and it fails the checks at the end if no such pixel turns
    // up.
    int firstBlue = -1, lastDarkAfterBlue = -1;
    // Columns are the outer loop, so firstBlue becomes the leftmost column with blue in it and
    // lastDarkAfterBlue ends as the rightmost dark column from there on.
    for (int x = static_cast<int>(origin.x); x < origin.x + first->frame().width; ++x)
        for (int y = static_cast<int>(origin.y); y < origin.y + 16; ++y) {
            const auto p = OverlayFrame::pixel(image, x, y);
            if (p[2] > 150 && p[0] < 90 && p[1] < 90 && firstBlue < 0)
                firstBlue = x;
            if (firstBlue >= 0 && p[0] < 70 && p[1] < 70 && p[2] < 70)
                lastDarkAfterBlue = x;
        }
    EXPECT_GT(firstBlue, origin.x + 12 * 4); // after "到账时间约为"
    // Strictly greater, because a dark pixel in the same column as the first blue one is recorded
    // too and would not show black text after the blue.
    EXPECT_GT(lastDarkAfterBlue, firstBlue);
}

TEST_F(PayResultGoldenTest, PhoneCardFailed)
{
    OverlayFrame frame(320, 568);
    ASSERT_TRUE(frame.isReady());
    auto screen = PhoneCard::create();
    // Neither a status text nor goods are set, so the failed picture rests on the flag alone.
    screen->setTheThiredName(std::string("0"));
    EXPECT_TRUE(testsupport::matchesGolden(render(frame, screen), "vesk/payment/phone_card_failed.png", 24));
}

} // namespace
