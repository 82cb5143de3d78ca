// The phone-card screen: its operators and notice groups, the checks in their order, the capped fields and
// their groups under the editing keys, the confirmation and the network test, the form it posts, the two
// result forms, the hotline lock, the logs that never show the card, the whole road from the charge centre to
// the verification, and its looks.
#include "CardChargeTest.h"
#include "OverlayFrame.h"

#include "Business/Payment/ViewControllers/TZMGSurportDelayTimeViewController.h"
#include "Common/TZMGDesUtil.h"

#include "ui/Button.h"
#include "support/ClosedPort.h"
#include "support/PasteThroughKeys.h"

namespace {

using Phone = TZMGPhoneChartViewController;
using publishergateway::GatewayReply;

// Text that does not parse gives a null value, and reading members of that gives null again, so a
// bad body shows up as a failed comparison and not as a crash.
Json::Value object(const std::string &text)
{
    return publishergateway::parseJsonObject(text).value_or(Json::Value());
}

// The helpers act through the screen's own controls and share the inherited `gateway` and `stack`.
// A test that builds its screen by hand must set `stack` before `payWith`, which looks for the
// result screen at the top of it.
class PhoneCardTest : public CardChargeTest
{
protected:
    // The sheet opened, the wheel turned to `row` (or left alone), "完成" tapped.
    void confirmOperator(Phone &phone, int row = -1)
    {
        // An ASSERT that fails in this helper leaves the helper alone and the calling test runs
        // on, so a wrong row shows up again in the caller's own expectations.
        phone.questionTypeButtonClicked();
        finishAnimations();
        if (row >= 0) {
            ASSERT_TRUE(phone.questionsPickerView()->scrollToRow(row));
        }
        phone.sheetConfirmButton()->tap();
        finishAnimations();
    }

    // Both texts are passed as the fields show them, in groups of four with spaces. The form later
    // carries the bare digits.
    void fill(Phone &phone, const std::string &number, const std::string &password)
    {
        phone.cardNuber()->setText(number);
        phone.paasWord()->setText(password);
    }

    // "支付", then the alert's button `index`; false when no alert came.
    bool payAndAnswer(Phone &phone, int index)
    {
        // Index 0 is "取消" and index 1 is "确定". A refused check shows a toast instead of the alert,
        // which is when this returns false.
        phone.paymentBtn()->tap();
        auto alert = shownAlert();
        if (!alert)
            return false;
        alert->dismissWithClickedButtonIndex(index);
        settle();
        return true;
    }

    // A whole payment with a valid card of 17 and 18 digits, answered by `reply`; the result screen.
    std::shared_ptr<TZMGSurportDelayTimeViewController> payWith(Phone &phone, GatewayReply reply)
    {
        // The reply is queued before anything is tapped, because the request goes out as soon as
        // the alert is answered.
        gateway.enqueue("POST", kPhoneCardPath, std::move(reply));
        confirmOperator(phone);
        fill(phone, "1234 5678 9012 3456 7", "1111 2222 3333 4444 55");
        // Counting from here lets a test pay more than once: a request left from an earlier
        // payment cannot end the wait below.
        const std::size_t before = phoneCardRequests().size();
        EXPECT_TRUE(payAndAnswer(phone, 1));
        // The wait needs both the request and the result screen on top. If it runs out, the cast
        // after it gives null unless the result screen is there, so callers that read the result
        // assert it first.
        drainUntil([&] {
            return phoneCardRequests().size() > before &&
                   std::dynamic_pointer_cast<TZMGSurportDelayTimeViewController>(stack->viewControllers().back());
        });
        finishAnimations();
        return std::dynamic_pointer_cast<TZMGSurportDelayTimeViewController>(stack->viewControllers().back());
    }

    // As a map the fields compare by name whatever order they were posted in. Were a name posted
    // twice, the first value would be the one kept.
    static std::map<std::string, std::string> fields(const publishergateway::GatewayRequest &request)
    {
        return std::map<std::string, std::string>(request.formFields.begin(), request.formFields.end());
    }
};

TEST_F(PhoneCardTest, BuildsItsFormWithEveryNoticeGroupHidden)
{
    auto phone = phoneOnStack();
    EXPECT_EQ(phone->title(), "手机充值卡");
    EXPECT_EQ(phone->arr(), (std::vector<std::string>{"移动", "联通", "电信"}));
    EXPECT_EQ(phone->categrayArr(), (std::vector<std::string>{"SZX", "UNICOM", "TELECOM"}));
    // The tag must lead to the very same button object, not just to one that looks alike.
    EXPECT_EQ(phone->view()->viewWithTag(Phone::kChooseButtonTag), phone->chooseBtn());
    EXPECT_EQ(phone->chooseBtn()->title(), "请选择运营商");
    EXPECT_EQ(phone->cardNuber()->placeholder(), "卡号");
    EXPECT_EQ(phone->paasWord()->placeholder(), "密码");
    EXPECT_EQ(phone->paymentBtn()->title(), "支付");
    EXPECT_FALSE(phone->isSheetOpen());
    EXPECT_EQ(phone->backgroundView()->alpha(), 0);
    // The closed sheet is parked at or below the lower edge of the view, so it is out of sight
    // without being hidden.
    EXPECT_GE(phone->bView()->frame().y, phone->view()->frame().height);
    // Row 0 has ten notice lines and rows 1 and 2 have three each, sixteen labels in all. The size
    // is asserted before the inner loop because indexing past the end of a group would be
    // undefined.
    const std::size_t sizes[] = {10, 3, 3};
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(phone->noticeGroup(row).size(), sizes[row]);
        for (std::size_t i = 0; i < sizes[row]; ++i) {
            EXPECT_TRUE(phone->noticeGroup(row)[i]->isHidden());
            EXPECT_EQ(phone->noticeGroup(row)[i]->text(), Phone::noticeLines(row)[i]);
        }
    }
    EXPECT_EQ(Phone::noticeLines(0)[3], "   浙江卡：卡号10位数字，密码8位数字") << "leading spaces kept";
    EXPECT_EQ(Phone::noticeLines(2)[2], "2. 全国卡：卡号19位数字，密码18位数字");
    // Opening the screen records the bare page code once, and nothing about an operator until one
    // is confirmed.
    EXPECT_EQ(pageEvents("PB03"), std::vector<std::string>{"PB03"});
}

// Follows the sheet through opening, confirming, confirming another row and two ways of leaving
// it. The choice changes on "完成" alone: turning the wheel does not touch the button title or the
// notices.
TEST_F(PhoneCardTest, DoneShowsExactlyTheConfirmedGroupAndCancelKeepsIt)
{
    auto phone = phoneOnStack();
    phone->questionTypeButtonClicked();
    finishAnimations();
    EXPECT_TRUE(phone->isSheetOpen());
    EXPECT_EQ(phone->backgroundView()->alpha(), TZMGCardPickerSheet::kDimAlpha);
    // Top plus height equals the height of the view, so the open sheet sits flush with the lower
    // edge.
    EXPECT_EQ(phone->bView()->frame().y + TZMGCardPickerSheet::kHeight, phone->view()->frame().height);
    phone->sheetConfirmButton()->tap(); // the wheel not turned: row 0
    finishAnimations();
    EXPECT_FALSE(phone->isSheetOpen());
    EXPECT_EQ(phone->backgroundView()->alpha(), 0);
    EXPECT_EQ(phone->chooseBtn()->title(), "移动");
    EXPECT_TRUE(phone->isNoticeGroupShown(0));
    EXPECT_FALSE(phone->isNoticeGroupShown(1));
    EXPECT_FALSE(phone->isNoticeGroupShown(2));

    confirmOperator(*phone, 2);
    EXPECT_EQ(phone->chooseBtn()->title(), "电信");
    // Group 0 was shown a moment ago, so this also proves that confirming a new row hides the
    // group of the old one.
    for (int row = 0; row < 3; ++row)
        for (const auto &label : phone->noticeGroup(row))
            EXPECT_EQ(label->isHidden(), row != 2);

    // "取消" and a tap beside the sheet leave the choice and turn the wheel back to it.
    for (int way = 0; way < 2; ++way) {
        // Round 0 leaves by "取消" and round 1 by the tap on the dimmed background. The wheel is
        // turned to row 1 first, so that finding it at row 2 afterwards shows that it was turned
        // back and had not simply stayed put.
        phone->questionTypeButtonClicked();
        ASSERT_TRUE(phone->questionsPickerView()->scrollToRow(1));
        if (way == 0)
            phone->sheetCancelButton()->tap();
        else
            phone->backgroundViewTapped();
        finishAnimations();
        EXPECT_FALSE(phone->isSheetOpen());
        EXPECT_EQ(phone->chooseBtn()->title(), "电信");
        EXPECT_TRUE(phone->isNoticeGroupShown(2));
        EXPECT_EQ(phone->questionsPickerView()->selectedRow(), 2);
    }
    // The operator events number the rows from one: row 0 gives PB03_MLX_01 and row 2 gives
    // PB03_MLX_03. The two abandoned openings add nothing.
    EXPECT_EQ(pageEvents("PB03"), (std::vector<std::string>{"PB03", "PB03_MLX_01", "PB03_MLX_03"}));
}

// Each refused case breaks one rule and gets the message of that rule; the last case passes them
// all and gets the alert.
TEST_F(PhoneCardTest, ChecksInOrderWithTheirMessages)
{
    struct Case
    {
        bool confirm;
        const char *number;
        const char *password;
        const char *message; // null: the alert comes
    };
    // The lengths are tried on both sides of the limit: a number of 9 digits is refused and one of
    // 10 passes, a password of 7 digits is refused and one of 8 passes. A number made of blanks
    // counts as empty, not as invalid. The first case has a good card, so the missing operator
    // alone stops it.
    const Case cases[] = {
        {false, "1234 5678 9012 3456 7", "1111 2222 3333 4444 55", "请选择运营商！"},
        {true, "", "1111 2222", "请输入卡号"},
        {true, " \t ", "1111 2222", "请输入卡号"},
        {true, "1234 5678 9", "1111 2222", "请输入有效的卡号"},
        {true, "1234 5678 90", "", "请输入密码"},
        {true, "1234 5678 90", "1111 222", "请输入有效的密码"},
        {true, "1234 5678 90", "1111 2222", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " / " << c.password);
        // A new screen is needed for each case, since a confirmed operator would carry over into
        // cases that expect none.
        clearWindow();
        auto phone = phoneOnStack();
        if (c.confirm)
            confirmOperator(*phone, 1);
        fill(*phone, c.number, c.password);
        // The number field is given the focus so that the tap can be seen to end the editing,
        // which it does whether the card is refused or accepted.
        phone->cardNuber()->becomeFirstResponder();
        phone->paymentBtn()->tap();
        EXPECT_FALSE(phone->cardNuber()->isFirstResponder());
        const auto shown = toasts(*phone->view());
        if (c.message) {
            EXPECT_EQ(shown, std::vector<std::string>{c.message});
            EXPECT_FALSE(shownAlert());
            // A refusal leaves the button ready for another try, while the open alert keeps it
            // disabled so that a second tap cannot raise a second alert.
            EXPECT_TRUE(phone->paymentBtn()->isEnabled());
        } else {
            EXPECT_TRUE(shown.empty());
            auto alert = shownAlert();
            ASSERT_TRUE(alert);
            EXPECT_FALSE(alert->title());
            EXPECT_EQ(alert->message(), std::optional<std::string>("您确定使用本卡充值，卡内余额将全部扣除！"));
            EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
            EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
            EXPECT_FALSE(phone->paymentBtn()->isEnabled());
        }
        // The payment event is recorded for refused taps as well, so it counts taps and not
        // payments.
        EXPECT_EQ(pageEvents("PB03").back(), "PB03_MZF");
        step(2.1);
    }
}

TEST_F(PhoneCardTest, AppearingAgainAsksForTheOperatorAgainWhileItsNoticesStay)
{
    auto phone = phoneOnStack();
    confirmOperator(*phone, 1);
    fill(*phone, "1234 5678 90", "1111 2222");
    // Pushing a blank screen and popping it makes the phone screen appear a second time without
    // building it anew.
    stack->pushViewController(host::ui::ViewController::create(), false);
    stack->popViewController(false);
    settle();
    // Appearing resets the title and the operator behind it, since the payment below is refused
    // with the first message although the card is still filled in. The notice group is left as it
    // was.
    EXPECT_EQ(phone->chooseBtn()->title(), "请选择运营商");
    EXPECT_TRUE(phone->isNoticeGroupShown(1));
    phone->paymentBtn()->tap();
    EXPECT_EQ(toasts(*phone->view()), std::vector<std::string>{"请选择运营商！"});
    // The second PB03 comes from appearing again. No operator event goes with it, because the
    // reset is not a choice by the player.
    EXPECT_EQ(pageEvents("PB03"), (std::vector<std::string>{"PB03", "PB03_MLX_02", "PB03", "PB03_MZF"}));
}

TEST_F(PhoneCardTest, TheNumberStopsAtTwentyDigitsAndThePasswordIsCutToTwentyOneInFours)
{
    auto phone = phoneOnStack();
    // 25 digits go in and 20 stay. The limit counts digits, not characters: the kept text is 24
    // characters long with its four spaces.
    type(*phone->cardNuber(), "1234567890123456789012345");
    EXPECT_EQ(phone->cardNuber()->text(), "1234 5678 9012 3456 7890");

    type(*phone->paasWord(), "123456789012345678901234");
    EXPECT_EQ(phone->paasWord()->text(), "1234 5678 9012 3456 7890 1");
    // 21 digits and the five spaces between their six groups make 26 characters.
    EXPECT_EQ(phone->paasWord()->text().size(), 26u);

    // Typed one digit at a time the password never holds more than 21 either.
    phone->paasWord()->setText(std::string());
    // The keys go to whichever field has the focus, which is still the password field from the
    // typing above. Clearing its text does not take the focus away.
    for (char digit : std::string("987654321098765432109876"))
        host::ui::Keyboard::shared().insertText(std::string(1, digit));
    EXPECT_EQ(phone->paasWord()->text(), "9876 5432 1098 7654 3210 9");
}

// The card fields keep their groups of four whatever the keys do: a paste is taken as typing its
// characters, Ctrl+A and then typing, Backspace or a paste replace the whole text, and the caret stays at
// the end, so Home or Left before a paste still adds to the end. The password is cut to 21 after a paste as
// after typing.
TEST_F(PhoneCardTest, TheCardFieldsKeepTheirGroupsForAPasteAndAfterSelectAll)
{
    auto phone = phoneOnStack();
    host::ui::Keyboard &keys = host::ui::Keyboard::shared();
    // Gives back a closure instead of pasting at once, so that the table below can list the edits
    // before the fields are prepared. The text is captured by value because the argument is gone
    // by the time the closure runs.
    const auto paste = [](const std::string &text) { return [text] { testsupport::pasteThroughKeys(text); }; };
    const auto selectAllThen = [&keys](std::function<void()> then) {
        return [&keys, then] {
            keys.selectAll();
            then();
        };
    };
    // In the first row the dash is skipped and the 22 digits are cut to 20. In the second the
    // letter is dropped and nothing after the line break is taken: 8 digits plus 4 plus 4 make 16,
    // although the limit would have left room for the last four.
    const struct
    {
        // A plain pointer is enough, since `phone` lives as long as the table and keeps its
        // fields.
        host::ui::TextField *field;
        std::string before;
        std::function<void()> edit;
        std::string after;
    } cases[] = {
        {phone->cardNuber().get(), "", paste("1234-5678 9012 3456 7890 99"), "1234 5678 9012 3456 7890"},
        {phone->cardNuber().get(), "1234 5678", paste("9012a3456\n7890"), "1234 5678 9012 3456"},
        {phone->cardNuber().get(), "1234 5678 9012", selectAllThen([&keys] { keys.insertText("9"); }), "9"},
        {phone->cardNuber().get(), "1234 5678 9012", selectAllThen(paste("11112222")), "1111 2222"},
        {phone->cardNuber().get(), "1234 5678", selectAllThen([&keys] { keys.deleteBackward(); }), ""},
        {phone->cardNuber().get(), "1234 5678", selectAllThen([&keys] { keys.deleteForward(); }), ""},
        {phone->cardNuber().get(), "1234 5678",
         [&keys, paste] {
             keys.moveCaret(host::ui::CaretMove::Home, false);
             keys.moveCaret(host::ui::CaretMove::Right, false);
             paste("99")();
         },
         "1234 5678 99"},
        {phone->paasWord().get(), "", paste("1234 5678 9012 3456 7890 1234"), "1234 5678 9012 3456 7890 1"},
        {phone->paasWord().get(), "1111 2222", selectAllThen(paste("123456789012345678901234")), "1234 5678 9012 3456 7890 1"},
    };
    for (const auto &c : cases) {
        c.field->setText(c.before);
        // Keys reach the field with the focus, so without it the edit would land elsewhere and the
        // comparison would say nothing about this field.
        ASSERT_TRUE(c.field->becomeFirstResponder());
        c.edit();
        EXPECT_EQ(c.field->text(), c.after) << c.before;
    }
}

TEST_F(PhoneCardTest, CancelSendsNothingAndNoNetworkSaysSoOnTheWindow)
{
    auto phone = phoneOnStack();
    confirmOperator(*phone);
    fill(*phone, "1234 5678 90", "1111 2222");
    // Answering with "取消" enables the button again and leaves the card texts in place, so the next
    // try needs no new input.
    ASSERT_TRUE(payAndAnswer(*phone, 0));
    EXPECT_TRUE(phone->paymentBtn()->isEnabled());
    EXPECT_EQ(phone->cardNuber()->text(), "1234 5678 90");

    host::NetworkState::setOverride(host::NetworkStatus{false, false, false});
    // The alert still comes without a network: the connection is tested after the player confirms,
    // not before.
    ASSERT_TRUE(payAndAnswer(*phone, 1));
    EXPECT_TRUE(phone->paymentBtn()->isEnabled());
    // Indicators that sit directly on the window are collected, which tells this message apart
    // from the toasts of the checks, shown on the screen's own view.
    std::vector<std::string> onWindow;
    for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(host::ui::Window::main()))
        if (indicator->isVisible() && indicator->superview() == &host::ui::Window::main())
            onWindow.push_back(indicator->text());
    EXPECT_EQ(onWindow, std::vector<std::string>{"网络出问题了，请稍后试试吧"});
    // The condition is never true, so the loop runs for the full 200 ms and gives a wrongly sent
    // request time to arrive. It covers both the cancelled and the offline try.
    drainUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(phoneCardRequests().empty());
}

TEST_F(PhoneCardTest, TheFormCarriesTheOrderTheConfirmedOperatorAndTheEncryptedCard)
{
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    auto phone = phoneOnStack();
    // The reply is held back for 300 ms, so that the busy indicator and the disabled button can be
    // checked while the request is still open.
    gateway.enqueue("POST", kPhoneCardPath, GatewayReply::json(200, R"({"success":"1"})").after(std::chrono::milliseconds(300)));
    confirmOperator(*phone, 1);
    // The wheel turned away and the sheet cancelled: the confirmed operator is still the one sent.
    phone->questionTypeButtonClicked();
    ASSERT_TRUE(phone->questionsPickerView()->scrollToRow(2));
    phone->sheetCancelButton()->tap();
    finishAnimations();
    fill(*phone, "1234 5678 9012 3456 7890", "1234 5678 9012 3456 7890 1");
    ASSERT_TRUE(payAndAnswer(*phone, 1));
    EXPECT_FALSE(phone->paymentBtn()->isEnabled());
    EXPECT_EQ(indicatorCount(*phone->view()), 1u);
    // 1.9 s and then 0.2 s step over the moment, 2.0 s after the confirmation, at which the button
    // is enabled again.
    step(1.9);
    EXPECT_FALSE(phone->paymentBtn()->isEnabled()) << "disabled for 2.0 s whether or not the reply came";
    step(0.2);
    EXPECT_TRUE(phone->paymentBtn()->isEnabled());

    ASSERT_TRUE(drainUntil([&] { return phoneCardRequests().size() == 1; }));
    const auto request = phoneCardRequests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_FALSE(request.hasHeader("sign"));
    const auto sent = fields(request);
    // The whole map is compared, so an additional field fails the test just as a missing one does.
    // Number and password go without their spaces, and the channel is the code of confirmed row 1,
    // not of row 2 where the wheel was left. An unset channel or user id is expected as an empty
    // text.
    const std::map<std::string, std::string> expected = {
        {"orderNum", "VK-900"},
        {"goodsPrice", "30.00"},
        {"remark", info->channelID().value_or("")},
        {"cardAmt", "0"},
        {"cardNum", "12345678901234567890"},
        {"cardPwd", TZMGDesUtil::DESEncrypt("123456789012345678901")},
        {"payChannel", "UNICOM"},
        {"userId", info->uid().value_or("")},
        {"userRegTime", "111"},
    };
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(TZMGDesUtil::DESDecrypt(sent.at("cardPwd")), vesk::Text("123456789012345678901"));
    EXPECT_EQ(sent.at("cardPwd").find_first_not_of("0123456789abcdef"), std::string::npos);
    // DES works on blocks of 8 bytes: 21 digits are filled up to 24 bytes, and two hex digits for
    // each byte make 48.
    EXPECT_EQ(sent.at("cardPwd").size(), 48u);
}

TEST_F(PhoneCardTest, AnUnsetOrderPropertyIsNotSent)
{
    // Built by hand with nothing but the order number, because an order with its price set would
    // not show what happens to an unset one.
    auto phone = TZMGPhoneChartViewController::create();
    phone->orderNum = std::string("VK-901");
    store = host::ui::ViewController::create();
    stack = hostStack(store);
    stack->pushViewController(phone, false);
    settle();
    payWith(*phone, GatewayReply::json(200, "{}"));
    ASSERT_EQ(phoneCardRequests().size(), 1u);
    const auto sent = fields(phoneCardRequests().front());
    EXPECT_EQ(sent.at("orderNum"), "VK-901");
    EXPECT_EQ(sent.at("payChannel"), "SZX");
    // An unset price leaves its field out of the form instead of sending it empty. The other names
    // are not part of the form at all.
    for (const char *absent : {"goodsPrice", "proId", "proCat", "proDesc", "error_code", "client_message"})
        EXPECT_EQ(sent.count(absent), 0u) << absent;
}

TEST_F(PhoneCardTest, AnyTwoHundredIsSubmittedAndEverythingElseFailsWithoutText)
{
    struct Case
    {
        const char *name;
        GatewayReply reply;
        bool submitted;
    };
    // The status decides and the body is not consulted: the first case is submitted although its
    // body reports an error, and the "系统繁忙" of the 500 never reaches the result screen.
    const Case cases[] = {
        {"2xx with an error body", GatewayReply::json(200, R"({"error_code":"50001","client_message":"卡号错误"})"), true},
        {"204 without a body", GatewayReply::raw(204, "", "text/plain"), true},
        {"500", GatewayReply::json(500, R"({"client_message":"系统繁忙"})"), false},
        {"400 not JSON", GatewayReply::raw(400, "<html>bad</html>", "text/html"), false},
        {"dropped", GatewayReply::drop(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto phone = phoneOnStack();
        auto result = payWith(*phone, c.reply);
        ASSERT_TRUE(result);
        EXPECT_EQ(indicatorCount(*phone->view()), 0u);
        EXPECT_EQ(result->theThiredName, vesk::Text(c.submitted ? "1" : "0"));
        if (c.submitted) {
            EXPECT_EQ(result->statesLabel, vesk::Text("订单已提交"));
            // The screen keeps the goods information that it hands to the result, and both refer
            // to the same object. A failure leaves both unset, so nothing from the order is passed
            // on.
            auto kept = phone->resultGoodsInfo();
            ASSERT_TRUE(kept);
            EXPECT_EQ(result->goodsInfo(), kept);
            EXPECT_EQ(kept->goods_register_id(), Json::Value("com.vesk.d300"));
            EXPECT_EQ(kept->order_id(), Json::Value("VK-900"));
            EXPECT_EQ(kept->goods_price(), Json::Value("30.00"));
            EXPECT_EQ(kept->goods_name(), Json::Value("元宝"));
        } else {
            EXPECT_FALSE(result->statesLabel);
            EXPECT_FALSE(result->goodsInfo());
            EXPECT_FALSE(phone->resultGoodsInfo());
        }
        // Lets the two seconds of the disabled button run out before the next case puts up its own
        // screen.
        step(2.1);
    }
}

TEST_F(PhoneCardTest, ARefusedPortIsAFailure)
{
    const std::string address = testsupport::closedPortUrl();
    TZMGDebugGloble *globals = TZMGDebugGloble::sharedInstance();
    // The globals are shared by the whole process, so the address is saved here and put back
    // below.
    const vesk::Text saved = globals->baseUrl;
    globals->baseUrl = address;
    auto phone = phoneOnStack();
    confirmOperator(*phone);
    fill(*phone, "1234 5678 90", "1111 2222");
    ASSERT_TRUE(payAndAnswer(*phone, 1));
    // `payWith` cannot be used here: it waits for a request at the gateway, and this one goes to a
    // port that refuses it.
    const bool answered = drainUntil(
        [&] { return std::dynamic_pointer_cast<TZMGSurportDelayTimeViewController>(stack->viewControllers().back()) != nullptr; });
    // Restored before the outcome is asserted, because a failed ASSERT leaves the test at once and
    // the closed address would stay for later tests.
    globals->baseUrl = saved;
    ASSERT_TRUE(answered);
    auto result = std::dynamic_pointer_cast<TZMGSurportDelayTimeViewController>(stack->viewControllers().back());
    EXPECT_EQ(result->theThiredName, vesk::Text("0"));
    EXPECT_FALSE(result->statesLabel);
}

TEST_F(PhoneCardTest, TwoCallTapsWithinTwoSecondsOpenOnePromptAndNoDialerSaysSo)
{
    auto phone = phoneOnStack();
    const std::string prompt = "telprompt://" + TZMGDebugGloble::sharedInstance()->serviceHotline;
    phone->callnumber();
    step(1.0);
    phone->callnumber();
    EXPECT_EQ(host::ui::UrlOpener::openedURLs(), std::vector<std::string>{prompt});
    EXPECT_TRUE(phone->clickflag());
    // Now 2.1 s after the first call and 1.1 s after the second. The lock is already open, so the
    // ignored second tap did not start the two seconds anew.
    step(1.1);
    EXPECT_FALSE(phone->clickflag());
    phone->callnumber();
    EXPECT_EQ(host::ui::UrlOpener::openedURLs().size(), 2u);

    // The third call locked the hotline again. Without this wait the next call would be dropped by
    // the lock and never ask whether the device can dial.
    step(2.1);
    host::ui::UrlOpener::setCanOpenAnswer([](const std::string &) { return false; });
    phone->callnumber();
    EXPECT_EQ(host::ui::UrlOpener::openedURLs().size(), 2u);
    EXPECT_EQ(toasts(*phone->view()), std::vector<std::string>{"当前设备不支持拨打电话功能！"});
}

TEST_F(PhoneCardTest, NoLogLineShowsTheCard)
{
    // Capturing starts before the screens are built, so lines from the building, the payment and
    // the result are all covered, for a submitted and for a failed payment.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (GatewayReply reply : {GatewayReply::json(200, "{}"), GatewayReply::json(500, R"({"client_message":"x"})")}) {
        auto phone = phoneOnStack();
        payWith(*phone, reply);
    }
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // Guards the checks below, which would pass just as well if nothing had been captured.
    EXPECT_NE(out.find("phone card"), std::string::npos) << "the outcome is logged";
    // The card that `payWith` enters, bare and in groups. The short pieces also catch a log line
    // that shows just the start of it, and the encrypted password counts as secret too.
    const std::string secrets[] = {"12345678901234567", "1234 5678", "111122223333444455", "1111 2222",
                                   TZMGDesUtil::DESEncrypt("111122223333444455")};
    for (const std::string &secret : secrets)
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    for (const std::string &line : eventLogLines())
        EXPECT_EQ(line.find("1111"), std::string::npos) << line;
}

TEST_F(PhoneCardTest, FromTheChargeCentreToTheVerificationAndBackToTheRoot)
{
    // The order must exist as a paid one before the walk starts, since the verification at the end
    // credits this same order.
    const std::string orderId = paidOrder("com.vesk.d60", "6.00");
    auto centre = TZMGPayChatCenterViewController::create();
    centre->orderNum = orderId;
    centre->goodsPrice = std::string("6.00");
    centre->proId = std::string("钻石");
    centre->goods_register_id = std::string("com.vesk.d60");
    store = host::ui::ViewController::create();
    stack = hostStack(store);
    stack->pushViewController(centre, false);
    settle();
    // The first row of the charge centre opens the phone-card screen, which takes the order over
    // from the centre: its number turns up in the posted form below.
    centre->didSelectRowAtIndexPath(*centre->tableView(), {0, 0});
    finishAnimations();
    auto phone = std::dynamic_pointer_cast<Phone>(stack->viewControllers().back());
    ASSERT_TRUE(phone);
    auto result = payWith(*phone, GatewayReply::json(200, "{}"));
    ASSERT_TRUE(result);
    EXPECT_EQ(fields(phoneCardRequests().back()).at("orderNum"), orderId);

    auto button = std::dynamic_pointer_cast<host::ui::Button>(result->view()->viewWithTag(1000));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->title(), "返回游戏");
    button->tap();
    finishAnimations();
    // The button goes straight to the root, past the phone-card screen and the charge centre.
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_EQ(stack->topViewController(), store.get());
    // The verification starts once the player is back at the root. Waiting for the delegate as
    // well makes sure that its answer has been handled before the order book is read.
    ASSERT_TRUE(drainUntil([&] { return verifyRequests() == 1 && !delegate->calls.empty(); }));
    const Json::Value body = object(verifyRequestLog().back().body);
    EXPECT_EQ(body["goods_register_id"], Json::Value("com.vesk.d60"));
    EXPECT_EQ(decodeReceipt(body["receipt"].asString())["orderId"].asString(), orderId);
    EXPECT_EQ(decodeReceipt(body["receipt"].asString())["goodsPrice"].asString(), "6.00");
    // One credit shows that the whole road paid the order out exactly once.
    EXPECT_EQ(book().order(orderId)->credits, 1);
}

TEST_F(PhoneCardTest, GoldenWithTheUnicomNotices)
{
    useScaleOne();
    OverlayFrame frame(320, 568);
    ASSERT_TRUE(frame.isReady());
    auto phone = phoneOnStack();
    confirmOperator(*phone, 1);
    // The number is at its full 20 digits and the password is empty, so one picture holds both a
    // grouped text and a placeholder.
    fill(*phone, "1234 5678 9012 3456 7890", "");
    settle();
    EXPECT_TRUE(testsupport::matchesGolden(frame.present(), "vesk/payment/phone_card.png", 24));
}

} // namespace
