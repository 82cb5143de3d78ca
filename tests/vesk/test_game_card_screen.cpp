// The game-card screen against the gateway stand-in: the card-type sheet and its events, the five
// checks, the confirmation and the network probe, the own-card form (with an independent DES check)
// and the broker's entries for every other type, the answers on the result screen, the pay button's
// and the hotline's pauses, the type the charge uses after "取消", secrets kept out of the logs, and
// two golden images.
#include "OverlayFrame.h"
#include "PaymentFlowTest.h"

#include "Business/Payment/Services/TZMGCardChargeRequest.h"
#include "Business/Payment/ViewControllers/TZMGAllthirdPayStatesViewController.h"
#include "Business/Payment/ViewControllers/TZMGGameChartViewController.h"

#include "dispatch/WallClock.h"
#include "net/NetworkState.h"
#include "ui/AlertView.h"
#include "ui/Keyboard.h"
#include "ui/UrlOpener.h"

#include <nettle/des.h>

#include <ctime>
#include <map>

namespace {

using publishergateway::GatewayReply;

// The own card (row 0) posts to this path and the other five card types to the broker path below,
// so a test can tell from the path alone which kind of payment was made.
const char *const kOwnPath = "/pay/sdkOneCardPayAction";
const char *const kBrokerPath = "/pay/SdkHeepayServlet";
// Set as the SDK's base address in SetUp(), so the expected callBackUrl and notify_url values are
// this text plus a path.
const char *const kBilling = "http://billing.test";

// DES-ECB with PKCS #7 padding under the SDK's key, lower-case hex: computed here with nettle alone.
std::string nettleDesHex(const std::string &text)
{
    des_ctx context;
    des_set_key(&context, reinterpret_cast<const uint8_t *>("pkel-wza"));
    std::string data = text;
    // The padding runs from 1 to 8 bytes. A 12-digit password gets 4 bytes of value 4 and becomes
    // 16 bytes, or 32 hex digits; a text of exactly 8 bytes would still gain a whole block of
    // eights.
    const size_t pad = 8 - data.size() % 8;
    data.append(pad, static_cast<char>(pad));
    std::string out(data.size(), '\0');
    // Nettle needs a length that is a multiple of the 8-byte block, which the padding above
    // guarantees. Each block is encrypted on its own, which is what makes this ECB.
    des_encrypt(&context, data.size(), reinterpret_cast<uint8_t *>(&out[0]), reinterpret_cast<const uint8_t *>(data.data()));
    static const char *digits = "0123456789abcdef";
    std::string hex;
    // Read as unsigned char so that the shift yields 0 to 15. A signed byte of 0x80 or more could
    // give a negative index into the digits.
    for (unsigned char c : out) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Turns the form into a map so that a whole request compares with an expected one regardless of
// field order. Any extra or absent field makes the comparison fail; a repeated name would collapse
// into one entry.
std::map<std::string, std::string> formOf(const publishergateway::GatewayRequest &request)
{
    return std::map<std::string, std::string>(request.formFields.begin(), request.formFields.end());
}

// Builds the screen on a navigation stack over a plain controller and drives it as a player would,
// by taps, typing and the passing of time. Tests queue a gateway answer before they confirm a
// payment, then read the result screen and the recorded requests.
class GameCardScreenTest : public PaymentFlowTest
{
protected:
    void SetUp() override
    {
        PaymentFlowTest::SetUp();
        // A fixed network state keeps the probe before a payment independent of the machine
        // running the test. The unreachable case overrides it with all three flags false.
        host::NetworkState::setOverride(host::NetworkStatus{true, true, false});
        host::ui::UrlOpener::clearRecord();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: telprompt addresses can be opened and everything else is refused.
        host::ui::UrlOpener::setCanOpenAnswer([](const std::string &url) { return url.rfind("telprompt://", 0) == 0; });
        TZMGDebugGloble::sharedInstance()->baseOneCardUrl = std::string(kBilling);
        TZMGGameInfo::sharedInstance()->setUid(std::string("u-7001"));
        writeCardPictures();
        gateway.addCardPayRoutes();
    }

    void TearDown() override
    {
        // The window lets go of the stack before the fixture drops its own reference to the
        // screen, and the base class is torn down last, mirroring SetUp().
        host::ui::Window::main().setRootViewController(nullptr);
        clearWindow();
        screen.reset();
        TZMGGameInfo::sharedInstance()->setUid(std::nullopt);
        // One test pins the wall clock. Resetting it here, after every test, keeps that date from
        // leaking into the next one even when an assertion ended the test early.
        host::WallClock::reset();
        host::NetworkState::clearOverride();
        host::ui::UrlOpener::setCanOpenAnswer(nullptr);
        PaymentFlowTest::TearDown();
    }

    static void writeCardPictures()
    {
        writePicture("payment_orderlist_phone.png", 20, 20, {120, 200, 120});
        writePicture("callcenter_downArrow.png", 15, 10, {90, 90, 90});
        writePicture("razevuvi_phonegame_img.png", 240, 60, {250, 250, 250});
    }

    // Puts the game-card screen on top of an empty controller, so there is something to go back
    // to. The order values are set before the push; they return later as transactionId or bill_id,
    // as the amount and in the goods record.
    void open()
    {
        store = host::ui::ViewController::create();
        stack = hostStack(store);
        screen = TZMGGameChartViewController::create();
        screen->orderNum = std::string("VK-20270203-1");
        screen->goodsPrice = std::string("50");
        screen->proId = std::string("钻石");
        screen->goods_reginer_id = std::string("com.vesk.d50");
        stack->pushViewController(screen, false);
        settle();
    }

    // The sheet opened, the wheel turned to `row` (unless it stands there), "完成" tapped.
    void confirmType(int row)
    {
        // The ASSERT macros in this helper leave only the helper when they fail. The test that
        // called it records the failure and goes on.
        screen->questionTypeButtonClicked();
        if (screen->questionsPickerView()->selectedRow() != row) {
            ASSERT_TRUE(screen->questionsPickerView()->scrollToRow(row));
        }
        ASSERT_TRUE(screen->sheetConfirmButton()->tap());
        finishAnimations();
    }

    // Clears a field and types `text` into it as the player does.
    static void retype(host::ui::TextField &field, const std::string &text)
    {
        // The keyboard types into whichever field has focus, so the field must become first
        // responder before insertText(). Clearing first keeps an earlier case's text from being
        // added to.
        field.setText(std::string());
        field.becomeFirstResponder();
        host::ui::Keyboard::shared().insertText(text);
        field.resignFirstResponder();
    }

    // Both texts may hold separators: the fields regroup what is typed, and the requests carry the
    // values without spaces.
    void fill(const std::string &number, const std::string &password)
    {
        retype(*screen->cardNuber(), number);
        retype(*screen->paasWord(), password);
    }

    // Looks for an alert among the window's direct subviews and gives null when none is visible,
    // so tests also use it to show that no alert came up.
    static std::shared_ptr<host::ui::AlertView> shownAlert()
    {
        for (const auto &view : host::ui::Window::main().subviews())
            if (auto alert = std::dynamic_pointer_cast<host::ui::AlertView>(view))
                if (alert->isVisible())
                    return alert;
        return nullptr;
    }

    // "支付", then the alert's button `index`, when the alert came.
    void payAndAnswer(int index)
    {
        // Index 0 is "取消" and index 1 is "确定". The alert appears only when the checks have passed,
        // so the caller must have chosen a type and filled both fields with valid values.
        ASSERT_TRUE(screen->paymentBtn()->tap());
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        alert->dismissWithClickedButtonIndex(index);
    }

    // Null as long as another controller is on top of the stack, which lets waitForResult() use it
    // as its condition.
    std::shared_ptr<TZMGAllthirdPayStatesViewController> result() const
    {
        return std::dynamic_pointer_cast<TZMGAllthirdPayStatesViewController>(stack->viewControllers().back());
    }

    // Until the result screen is on top.
    void waitForResult()
    {
        ASSERT_TRUE(drainUntil([&] { return result() != nullptr; }));
        settle();
    }

    // Back from the result screen to this one (which then appears again).
    void backToScreen()
    {
        stack->popViewController(false);
        settle();
        // Longer than the 2.0 s pause of the pay button, so a loop can pay again straight after
        // coming back.
        step(2.1);
    }

    // Gives the texts of the indicators visible in one view. The view matters: the network message
    // appears on the window, the others on the screen's own view.
    std::vector<std::string> toastsOn(host::ui::View &view) const
    {
        std::vector<std::string> out;
        for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(view))
            if (indicator->isVisible())
                out.push_back(indicator->text());
        return out;
    }

    // Keeps the order in which the gateway lists its requests, so back() is the latest one.
    // Nothing is cleared between payments, so counts add up within a test.
    std::vector<publishergateway::GatewayRequest> sentTo(const std::string &path) const
    {
        std::vector<publishergateway::GatewayRequest> out;
        for (const auto &request : gateway.requests())
            if (request.path == path)
                out.push_back(request);
        return out;
    }

    static std::vector<std::string> pageEvents()
    {
        std::vector<std::string> out;
        for (const std::string &line : eventLogLines()) {
            // Cuts away whatever stands before the event name, so the comparison doesn't depend on
            // the line's prefix. Lines without this page's code are skipped.
            const auto at = line.find("PB04");
            if (at != std::string::npos)
                out.push_back(line.substr(at));
        }
        return out;
    }

    // Held by the fixture so that tests can still inspect the screen's toasts and pay button while
    // the result screen covers it.
    std::shared_ptr<TZMGGameChartViewController> screen;
};

TEST_F(GameCardScreenTest, TheChecksStopThePaymentInOrderWithTheirMessages)
{
    open();
    // The number takes letters and digits, the password digits; both in groups of four.
    fill("Ab|1-2.3 x", "12ab34 56");
    // The bar, hyphen, dot and space are dropped, leaving "Ab123x", which is shown as a group of
    // four and the rest. In the password the letters go too, leaving "123456".
    EXPECT_EQ(screen->cardNuber()->text(), "Ab12 3x");
    EXPECT_EQ(screen->paasWord()->text(), "1234 56");
    fill("1234567890", "12345678");
    // Number and password are valid here, so the missing card type is the only thing that can stop
    // this payment.
    ASSERT_TRUE(screen->paymentBtn()->tap());
    EXPECT_EQ(toastsOn(*screen->view()), std::vector<std::string>{"请选择游戏卡类型"});
    EXPECT_FALSE(shownAlert());
    // The tap on the pay button is logged as PB04_MZF even though the check stopped the payment.
    EXPECT_EQ(pageEvents(), (std::vector<std::string>{"PB04", "PB04_MZF"}));

    // A type must be confirmed first, or the cases below would all stop at the type check.
    confirmType(2);
    struct Case
    {
        // The cases sit on both sides of each limit for this type: a number of 9 characters is
        // refused and 10 pass, a password of 7 digits is refused and 8 pass.
        const char *number;
        const char *password;
        const char *message; // null: passes, the alert comes
    } cases[] = {
        {"", "12345678", "请输入卡号"},
        {"123456789", "12345678", "请输入有效的卡号"},
        {"1234567890", "", "请输入密码"},
        {"1234567890", "1234567", "请输入有效的密码"},
        {"1234567890", "12345678", nullptr},
    };
    for (const Case &c : cases) {
        // Lets the previous case's message run out, since the comparison below expects exactly one
        // visible toast.
        step(2.5);
        fill(c.number, c.password);
        // Gives the field focus on purpose, to show that tapping the pay button closes the
        // keyboard whether or not the checks pass.
        screen->cardNuber()->becomeFirstResponder();
        ASSERT_TRUE(screen->paymentBtn()->tap());
        EXPECT_FALSE(screen->cardNuber()->isFirstResponder());
        if (c.message) {
            EXPECT_EQ(toastsOn(*screen->view()), std::vector<std::string>{c.message}) << c.number << "/" << c.password;
            EXPECT_FALSE(shownAlert());
            EXPECT_TRUE(screen->paymentBtn()->isEnabled());
        } else {
            auto alert = shownAlert();
            ASSERT_TRUE(alert);
            EXPECT_FALSE(alert->title());
            EXPECT_EQ(alert->message(), std::string("您确定使用本卡充值，卡内余额将全部扣除！"));
            EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
            EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
            // The button is off from the moment the alert is up, while a failed check leaves it
            // on.
            EXPECT_FALSE(screen->paymentBtn()->isEnabled());
        }
    }
}

TEST_F(GameCardScreenTest, CancelAndAnUnreachableNetworkSendNothingAndGiveThePayButtonBack)
{
    open();
    confirmType(0);
    fill("12345678901234567890", "123456789012");
    payAndAnswer(0);
    // No time has been stepped since the answer, so "取消" gives the button back at once instead of
    // after the 2.0 s pause.
    EXPECT_TRUE(screen->paymentBtn()->isEnabled());

    host::NetworkState::setOverride(host::NetworkStatus{false, false, false});
    // The alert still comes without a network, which shows that the probe runs after "确定" and not
    // before the question.
    payAndAnswer(1);
    EXPECT_TRUE(screen->paymentBtn()->isEnabled());
    EXPECT_EQ(toastsOn(host::ui::Window::main()), std::vector<std::string>{"网络出问题了，请稍后试试吧"});
    // The condition is never true, so this waits the full 100 ms on purpose and gives a stray
    // request time to reach the gateway.
    drainUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(gateway.requests().empty());
}

TEST_F(GameCardScreenTest, TheOwnCardSendsItsSevenFieldsAndItsSuccessShowsThePaidOrder)
{
    // The delay keeps the answer back long enough to see the waiting message and the disabled
    // button before the result screen arrives.
    gateway.enqueue("POST", kOwnPath, GatewayReply::json(200, R"({"message":"ok"})").after(std::chrono::milliseconds(300)));
    open();
    confirmType(0);
    fill("1234 5678 9012 3456 7890", "9876 5432 1012");
    EXPECT_EQ(screen->cardNuber()->text(), "1234 5678 9012 3456 7890");
    payAndAnswer(1);
    EXPECT_FALSE(screen->paymentBtn()->isEnabled());
    EXPECT_EQ(toastsOn(*screen->view()), std::vector<std::string>{"正在支付,请稍候..."});
    waitForResult();

    const auto sent = sentTo(kOwnPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sentTo(kBrokerPath).empty());
    // The card number travels without its display spaces, and the password as the DES text of its
    // bare 12 digits. Comparing the whole map also proves that no eighth field is sent.
    const std::map<std::string, std::string> expected = {
        {"uid", "u-7001"},
        {"transactionId", "VK-20270203-1"},
        {"cardId", "12345678901234567890"},
        {"password", nettleDesHex("987654321012")},
        {"gameType", kKey},
        {"channelId", "2001"},
        {"callBackUrl", std::string(kBilling) + "/service/sdkOneCardPayCallBackAction"},
    };
    EXPECT_EQ(formOf(sent[0]), expected);
    EXPECT_FALSE(sent[0].hasHeader("sign"));

    auto paid = result();
    EXPECT_EQ(paid->secssedFlag, std::string("1"));
    EXPECT_EQ(paid->statesLabel, std::string("已付款"));
    EXPECT_FALSE(paid->falierLabelText);
    const auto shown = toastsOn(*screen->view());
    // Searched for rather than compared as a whole list, so another toast still visible at this
    // moment doesn't fail the test.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "销卡成功"), shown.end());
    // The record lives as long as the result screen shows it.
    auto goods = paid->goodsInfo();
    ASSERT_TRUE(goods);
    // The result screen and this screen hand out the same record, not two equal ones.
    EXPECT_EQ(goods, screen->resultGoodsInfo());
    EXPECT_EQ(goods->value("order_id").asString(), "VK-20270203-1");
    EXPECT_EQ(goods->value("goods_price").asString(), "50");
    EXPECT_EQ(goods->value("goods_name").asString(), "钻石");
    EXPECT_EQ(goods->value("goods_register_id").asString(), "com.vesk.d50");

    // The pay button stays off for 2.0 s from "确定", answer or not.
    EXPECT_FALSE(screen->paymentBtn()->isEnabled());
    // 1.5 s is still inside the pause; the next 0.6 s brings the total to 2.1 s, just past its
    // end.
    step(1.5);
    EXPECT_FALSE(screen->paymentBtn()->isEnabled());
    step(0.6);
    EXPECT_TRUE(screen->paymentBtn()->isEnabled());
}

TEST_F(GameCardScreenTest, ASignedOutPlayerStillSendsTheOwnCardWithoutUid)
{
    TZMGGameInfo::sharedInstance()->setUid(std::nullopt);
    gateway.enqueue("POST", kOwnPath, GatewayReply::json(200, "{}"));
    open();
    confirmType(0);
    fill("12345678901234567890", "123456789012");
    payAndAnswer(1);
    waitForResult();
    const auto sent = sentTo(kOwnPath);
    ASSERT_EQ(sent.size(), 1u);
    const auto form = formOf(sent[0]);
    // The field is left out altogether rather than sent empty, so the seven fields become six.
    EXPECT_EQ(form.count("uid"), 0u);
    EXPECT_EQ(form.size(), 6u);
}

TEST_F(GameCardScreenTest, EveryOtherTypeSendsTheSixBrokerEntriesWithItsCodeAndAmount)
{
    std::tm at{};
    // tm counts years from 1900 and months from 0, so month 1 is February. With the daylight flag
    // at -1, mktime works that out itself and reads the time as local, which gives the bill_time
    // "20270203090507" expected below.
    at.tm_year = 2027 - 1900;
    at.tm_mon = 1;
    at.tm_mday = 3;
    at.tm_hour = 9;
    at.tm_min = 5;
    at.tm_sec = 7;
    at.tm_isdst = -1;
    host::WallClock::set(static_cast<double>(std::mktime(&at)));
    open();
    // Indexed by the wheel's row. Row 0 is the own card, which never goes to the broker, so its
    // entry is only a filler.
    const char *codes[] = {"", "10", "42", "41", "44", "43"};
    for (int row = 1; row <= 5; ++row) {
        gateway.enqueue("POST", kBrokerPath, GatewayReply::json(200, "{}"));
        confirmType(row);
        fill("CSC5 1234 abcd 5678", "1234 5678 9");
        payAndAnswer(1);
        waitForResult();
        const auto sent = sentTo(kBrokerPath);
        // Requests pile up over the loop: after the payment for row 3 there are three, and the
        // last one belongs to this row.
        ASSERT_EQ(sent.size(), static_cast<size_t>(row));
        // Row 1 sends the amount "0" although the goods cost 50; the other rows send the price.
        // The same amount must appear both in pay_amt and at the end of card_data.
        const std::string amount = row == 1 ? "0" : "50";
        const std::map<std::string, std::string> expected = {
            {"bill_id", "VK-20270203-1"},
            {"bill_time", "20270203090507"},
            {"card_type", codes[row]},
            {"card_data", "CSC51234abcd5678,123456789," + amount},
            {"pay_amt", amount},
            {"notify_url", std::string(kBilling) + "/service/SdkHeepayNotifyServlet"},
        };
        EXPECT_EQ(formOf(sent.back()), expected) << row;
        EXPECT_EQ(result()->secssedFlag, std::string("1"));
        EXPECT_EQ(toastsOn(*screen->view()), std::vector<std::string>{}) << "no toast for the broker";
        backToScreen();
    }
    EXPECT_TRUE(sentTo(kOwnPath).empty());
}

TEST_F(GameCardScreenTest, FailuresShowTheServersTextOnTheResultScreen)
{
    struct Case
    {
        // The row decides both the path and the wording. For the same server text, the broker's
        // row 1 gets a sentence added that sends the player back to the game, while the own card
        // shows the text unchanged. An HTML error page and a dropped connection give no text at
        // all.
        int row;
        GatewayReply reply;
        vesk::Text text;
    } cases[] = {
        {1, GatewayReply::json(400, R"({"client_message":"卡号错误"})"), std::string("卡号错误,请返回游戏重新购买！")},
        {0, GatewayReply::json(400, R"({"client_message":"卡号错误"})"), std::string("卡号错误")},
        {3, GatewayReply::raw(502, "<html><body>Bad gateway</body></html>", "text/html"), std::nullopt},
        {0, GatewayReply::drop(), std::nullopt},
    };
    open();
    for (const Case &c : cases) {
        gateway.enqueue("POST", c.row == 0 ? kOwnPath : kBrokerPath, c.reply);
        confirmType(c.row);
        fill("12345678901234567890", "123456789012");
        payAndAnswer(1);
        waitForResult();
        auto failed = result();
        EXPECT_EQ(failed->secssedFlag, std::string("0"));
        EXPECT_EQ(failed->statesLabel, std::string("充值失败"));
        EXPECT_EQ(failed->falierLabelText, c.text) << c.row;
        // A failed payment hands no goods record to the result screen, unlike the paid order.
        EXPECT_FALSE(failed->goodsInfo());
        EXPECT_TRUE(toastsOn(*screen->view()).empty());
        backToScreen();
    }
}

TEST_F(GameCardScreenTest, TheSheetConfirmsWithItsEventAndCancelTurnsTheWheelBackToTheConfirmedType)
{
    open();
    EXPECT_EQ(screen->chooseBtn()->title(), "请选择游戏卡类型");
    EXPECT_EQ(screen->tipLabel()->text(), "");
    screen->questionTypeButtonClicked();
    EXPECT_TRUE(screen->isSheetOpen());
    step(0.5);
    // The open sheet takes the lowest 194 points of the view. Closed, its top edge lies exactly at
    // the view's height, just out of sight.
    EXPECT_EQ(screen->sheet()->frame().y, screen->view()->frame().height - 194);
    EXPECT_FLOAT_EQ(screen->dimView()->alpha(), 0.5f);
    ASSERT_TRUE(screen->sheetConfirmButton()->tap());
    finishAnimations();
    EXPECT_FLOAT_EQ(screen->sheet()->frame().y, screen->view()->frame().height);
    // Nothing was scrolled, so confirming takes the row the wheel starts on, which is row 0.
    EXPECT_EQ(screen->chooseBtn()->title(), "诺凡一卡通");
    EXPECT_EQ(screen->tipLabel()->text(), "温馨提示:");
    EXPECT_EQ(screen->descriptionLabel()->text(), "支持官方诺凡游戏充值卡，卡号20位数字，密码12位数字");
    confirmType(5);
    EXPECT_EQ(screen->chooseBtn()->title(), "征途一卡通");

    // Turned to landscape, the open sheet stays open at the new bottom, as wide as the view.
    screen->questionTypeButtonClicked();
    step(0.5);
    stack->view()->setFrame(host::ui::Rect{0, 0, 568, 320});
    settle();
    const float landscapeHeight = screen->view()->frame().height;
    // Guards the comparison that follows: the view must really have the landscape height, or the
    // sheet's new position would prove nothing.
    ASSERT_LT(landscapeHeight, 320);
    EXPECT_FLOAT_EQ(screen->sheet()->frame().y, landscapeHeight - 194);
    EXPECT_EQ(screen->sheet()->frame().width, 568);
    EXPECT_EQ(screen->paymentBtn()->frame().width, 568 - 16);
    ASSERT_TRUE(screen->sheetCancelButton()->tap());
    finishAnimations();
    stack->view()->setFrame(host::ui::Rect{0, 0, 320, 568});
    settle();
    EXPECT_FLOAT_EQ(screen->sheet()->frame().y, screen->view()->frame().height);
    // The number in the event is the row plus one: row 0 logs PB04_MLX_01 and row 5 logs
    // PB04_MLX_06. Opening the sheet and leaving it by "取消" log nothing.
    EXPECT_EQ(pageEvents(), (std::vector<std::string>{"PB04", "PB04_MLX_01", "PB04_MLX_06"}));

    // Confirmed "网易一卡通", then the wheel turned away and the sheet left: by "取消" and by a tap beside it.
    confirmType(2);
    // Way 0 leaves by the cancel button, way 1 by a tap in the dimmed area above the sheet. Both
    // must drop row 4 and put the wheel back on row 2.
    for (int way = 0; way < 2; ++way) {
        screen->questionTypeButtonClicked();
        step(0.5);
        ASSERT_TRUE(screen->questionsPickerView()->scrollToRow(4));
        if (way == 0)
            ASSERT_TRUE(screen->sheetCancelButton()->tap());
        else
            ASSERT_TRUE(host::ui::Window::main().tapAt(host::ui::Point{160, 120}));
        finishAnimations();
        EXPECT_FALSE(screen->isSheetOpen()) << way;
        EXPECT_EQ(screen->chooseBtn()->title(), "网易一卡通");
        EXPECT_EQ(screen->questionsPickerView()->selectedRow(), 2) << way;
    }
    gateway.enqueue("POST", kBrokerPath, GatewayReply::json(200, "{}"));
    fill("12345678901234567890", "123456789012");
    payAndAnswer(1);
    waitForResult();
    // "42" is the code of the confirmed row 2. Had the abandoned turn to row 4 counted, this would
    // be "44".
    EXPECT_EQ(formOf(sentTo(kBrokerPath).at(0)).at("card_type"), "42");

    // Coming back, the type must be chosen again.
    backToScreen();
    EXPECT_EQ(screen->chooseBtn()->title(), "请选择游戏卡类型");
    // Stops at the first check, so no alert opens and the single queued answer above is enough for
    // this test.
    ASSERT_TRUE(screen->paymentBtn()->tap());
    EXPECT_EQ(toastsOn(*screen->view()), std::vector<std::string>{"请选择游戏卡类型"});
}

TEST_F(GameCardScreenTest, TheHotlineDialsOnceInTwoSecondsAndBackPops)
{
    open();
    auto hotline = std::static_pointer_cast<host::ui::Button>(screen->navigationItem().rightBarButtonItem()->customView());
    ASSERT_TRUE(hotline->tap());
    EXPECT_TRUE(screen->isHotlineLocked());
    step(1.9);
    // At 1.9 s the button still accepts the tap, but the lock keeps a second address from being
    // opened.
    ASSERT_TRUE(hotline->tap());
    EXPECT_EQ(host::ui::UrlOpener::openedURLs(),
              std::vector<std::string>{"telprompt://" + TZMGDebugGloble::sharedInstance()->serviceHotline});
    step(0.2);
    // 2.1 s after the first tap the lock is over, so this tap gets through. The device now refuses
    // the address, which leaves the count at one and shows the message instead.
    host::ui::UrlOpener::setCanOpenAnswer([](const std::string &) { return false; });
    ASSERT_TRUE(hotline->tap());
    EXPECT_EQ(host::ui::UrlOpener::openedURLs().size(), 1u);
    EXPECT_EQ(toastsOn(*screen->view()), std::vector<std::string>{"当前设备不支持拨打电话功能！"});

    auto back = std::static_pointer_cast<host::ui::Button>(screen->navigationItem().leftBarButtonItem()->customView());
    ASSERT_TRUE(back->tap());
    finishAnimations();
    // Only the controller that open() placed underneath is left.
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(GameCardScreenTest, NoLogLineCarriesTheCardNumberOrPassword)
{
    gateway.enqueue("POST", kOwnPath, GatewayReply::json(200, "{}"));
    gateway.enqueue("POST", kBrokerPath, GatewayReply::json(400, R"({"client_message":"x"})"));
    // Capturing starts before the screen is opened, so lines written while it loads are searched
    // too.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    open();
    // Row 0 takes the own-card path and gets a success, row 4 takes the broker's and gets a
    // failure, so both request builders and both outcomes are covered.
    for (int row : {0, 4}) {
        confirmType(row);
        fill("55550000111122223333", "77778888999900");
        payAndAnswer(1);
        waitForResult();
        backToScreen();
    }
    const std::string logs = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // Both payments must really have been sent; otherwise a log free of card data would mean
    // nothing.
    EXPECT_EQ(sentTo(kOwnPath).size() + sentTo(kBrokerPath).size(), 2u);
    // Each value is looked for as bare digits and in the grouped form the fields show, and the
    // password also in its encrypted form.
    for (const std::string &secret : {std::string("55550000111122223333"), std::string("5555 0000 1111"),
                                      std::string("77778888999900"), std::string("7777 8888 9999"),
                                      nettleDesHex("77778888999900")})
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
    // The event log is read separately from the captured output, so it gets its own search for the
    // start of the card number.
    for (const std::string &line : eventLogLines())
        EXPECT_EQ(line.find("55550000"), std::string::npos);
}

// Adds a fixed drawing scale to the screen's fixture, so its frames can be compared with stored
// images. The helpers for opening, filling and confirming are inherited.
class GameCardGoldenTest : public GameCardScreenTest
{
protected:
    void SetUp() override
    {
        GameCardScreenTest::SetUp();
        useScaleOne();
        writeCardPictures();
    }
};

TEST_F(GameCardGoldenTest, AConfirmedTypeWithItsDescription)
{
    // The frame is set up before the screen opens, and the test stops here if it isn't ready,
    // since there would be no picture to compare.
    OverlayFrame frame(320, 568);
    ASSERT_TRUE(frame.isReady());
    open();
    confirmType(3);
    fill("CSC5 1234 5678 9", "1234 5678");
    settle();
    EXPECT_TRUE(testsupport::matchesGolden(frame.present(), "vesk/payment/game_card_confirmed.png", 24));
}

TEST_F(GameCardGoldenTest, TheSheetOpen)
{
    OverlayFrame frame(320, 568);
    ASSERT_TRUE(frame.isReady());
    open();
    screen->questionTypeButtonClicked();
    // The wheel is turned but not confirmed, so the image shows row 2 selected in a sheet that is
    // still open.
    ASSERT_TRUE(screen->questionsPickerView()->scrollToRow(2));
    finishAnimations();
    EXPECT_TRUE(testsupport::matchesGolden(frame.present(), "vesk/payment/game_card_sheet.png", 24));
}

} // namespace
