// The feedback screen's logic against the gateway stand-in on loopback: the type list and its error view, the
// checks and the typing and pasting limits, the work order it files (the confirmed type and order, the fixed
// fields, a fresh device id), the abnormal-order flow over the order book, the reply outcomes, the hotline,
// IM, query and back, and the page's analytics events.
#include "CallCenterTest.h"
#include "LimitCuts.h"

#include "Business/CallCenter/ViewControllers/TZMGCallCenterListViewController.h"

#include "dispatch/NotificationCenter.h"
#include "ui/AlertView.h"
#include "ui/Compositor.h"
#include "ui/Pasteboard.h"
#include "ui/UrlOpener.h"

#include "support/PasteThroughKeys.h"


using host::ui::Rect;
using host::ui::View;
using host::ui::Window;
using publishergateway::BookOrder;
using publishergateway::GatewayReply;

namespace {

class CallCenterScreenTest : public CallCenterTest
{
protected:
    size_t errorViews() const
    {
        size_t count = 0;
        for (const auto &child : screen->view()->subviews())
            count += child->tag() == 10010 ? 1 : 0;
        return count;
    }

    void tapRefresh()
    {
        settle();
        auto error = screen->view()->viewWithTag(10010);
        ASSERT_TRUE(error);
        auto refresh = std::dynamic_pointer_cast<host::ui::Button>(error->findViewByText("刷新"));
        ASSERT_TRUE(refresh);
        refresh->tap();
    }

    // A form that passes every check but the one a case changes.
    void fillForm(int row, const std::string &phone, const std::string &description)
    {
        confirmType(row);
        screen->phoneNoTextField()->setText(phone);
        screen->responseDetailTextView()->setText(description);
    }

    std::shared_ptr<TZMGCallCenterAbnormalOrderSelectView> picker() const { return screen->abnormalView(); }

    // Until the order list's reply was handled.
    void waitForOrders(size_t requests)
    {
        ASSERT_TRUE(drainUntil([&] {
            return requestsTo(kQueryPath).size() >= requests && runningLoaders(Window::main()) == 0;
        }));
        settle();
    }
};

TEST_F(CallCenterScreenTest, TypesLoadUnderTheIndicatorIntoThePicker)
{
    gateway.enqueue("GET", kTypesPath, GatewayReply::json(200, kThreeTypes).after(std::chrono::milliseconds(300)));
    root = host::ui::ViewController::create();
    Window::main().setRootViewController(root);
    screen = TZMGCallCenterViewController::create();
    nav = host::ui::NavigationController::create(screen);
    ASSERT_TRUE(root->presentViewController(nav, false));
    EXPECT_EQ(runningLoaders(*screen->view()), 1u) << "the indicator shows while the types load";
    EXPECT_EQ(screen->title(), "在线客服");
    waitForTypeRequests(1);
    EXPECT_EQ(screen->questionsPickerView()->numberOfRows(), 3);
    EXPECT_EQ(screen->questionsPickerView()->titleForRow(1), "账号问题");
    EXPECT_EQ(errorViews(), 0u);
    EXPECT_EQ(requestsTo(kTypesPath).back().verdict, publishergateway::SignVerdict::Valid);
    EXPECT_EQ(events(), (std::vector<std::string>{"PA04"})) << "one page event per appearance";
}

TEST_F(CallCenterScreenTest, AFailedTypeListShowsOneErrorViewAndRefreshLoadsAgain)
{
    open(GatewayReply::json(500, R"({"error_code":"E1"})"));
    EXPECT_EQ(errorViews(), 1u);
    EXPECT_TRUE(barItemsEnabled()) << "the player can still leave";

    // Failing again while the error view shows adds no second one.
    gateway.enqueue("GET", kTypesPath, GatewayReply::drop());
    screen->requestCallCenterData();
    waitForTypeRequests(2);
    EXPECT_EQ(errorViews(), 1u);

    gateway.enqueue("GET", kTypesPath, GatewayReply::json(200, kThreeTypes));
    tapRefresh();
    EXPECT_EQ(errorViews(), 0u) << "refresh takes the error view away at once";
    waitForTypeRequests(3);
    EXPECT_EQ(screen->questionTypeArray().size(), 3u);
    EXPECT_EQ(errorViews(), 0u);

    // A reply that is no list, without error, leaves the types as they were.
    gateway.enqueue("GET", kTypesPath, GatewayReply::json(200, R"({"error_code":"E2","client_message":"x"})"));
    screen->requestCallCenterData();
    waitForTypeRequests(4);
    EXPECT_EQ(screen->questionTypeArray().size(), 3u);
    EXPECT_EQ(errorViews(), 0u);
}

TEST_F(CallCenterScreenTest, WithoutATypeTheSheetComesBackTwoSecondsLater)
{
    open();
    screen->phoneNoTextField()->setText("123");
    screen->uploadResponseInfo();
    EXPECT_TRUE(toastShown("请选择反馈问题类型"));
    EXPECT_FALSE(toastShown("请输入正确的电话号码")) << "the phone is not looked at yet";
    EXPECT_TRUE(barItemsEnabled());
    EXPECT_FALSE(screen->view()->viewWithTag(100003));
    step(1.9);
    EXPECT_FALSE(screen->view()->viewWithTag(100003));
    step(0.2);
    EXPECT_TRUE(screen->view()->viewWithTag(100003)) << "the sheet again";
    EXPECT_TRUE(requestsTo(kCreatePath).empty());

    // A sheet the player opened meanwhile is not joined by a second one.
    screen->backgroundViewTapped();
    step(0.4);
    screen->uploadResponseInfo();
    screen->questionTypeButtonClicked();
    step(2.1);
    size_t sheets = 0;
    for (const auto &child : screen->view()->subviews())
        sheets += child->tag() == 100003 ? 1 : 0;
    EXPECT_EQ(sheets, 1u);
}

TEST_F(CallCenterScreenTest, PhoneAndDescriptionChecks)
{
    open();
    struct Case
    {
        std::string phone;
        std::string description;
        std::string toast;   // empty: sent
        std::string tel;     // user_tel sent
        std::string content; // order_content sent
    };
    const std::vector<Case> cases = {
        {"", "卡住了", "", "99999999999", "卡住了"},
        {"1234567890", "卡住了", "请输入正确的电话号码", "", ""},
        {"13800138000", "卡住了", "", "13800138000", "卡住了"},
        {"138001380001", "a b\nc", "", "138001380001", "abc"},
        {"1380013800012345", "卡住了", "请输入正确的电话号码", "", ""},
        {"13800138000", " \n  \n", "请详细描述您的问题", "", ""},
        {"13800138000", "\t", "请详细描述您的问题", "", ""},
    };
    confirmType(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phone + "|" + c.description);
        screen->phoneNoTextField()->setText(c.phone);
        screen->responseDetailTextView()->setText(c.description);
        const size_t before = requestsTo(kCreatePath).size();
        gateway.enqueue("POST", kCreatePath, GatewayReply::json(200, R"({"status":"1","message":"ok"})"));
        if (c.toast.empty()) {
            send();
            ASSERT_EQ(requestsTo(kCreatePath).size(), before + 1);
            const Json::Value body = lastWorkOrder();
            EXPECT_EQ(body["user_tel"], Json::Value(c.tel));
            EXPECT_EQ(body["order_content"], Json::Value(c.content));
            step(2.5);
            // The query screen took the top; back to the form for the next case.
            if (nav->viewControllers().size() > 1)
                nav->popViewController(false);
            confirmType(2);
        } else {
            screen->uploadResponseInfo();
            EXPECT_TRUE(toastShown(c.toast));
            EXPECT_EQ(requestsTo(kCreatePath).size(), before);
            EXPECT_TRUE(barItemsEnabled());
            // The unused reply goes with the next case.
            step(2.5);
        }
    }
}

TEST_F(CallCenterScreenTest, ThePhoneFieldTakesTwelveDigitsAndNothingElse)
{
    open();
    auto field = screen->phoneNoTextField();
    type(*field, {"1", "3", "8", "a", " ", "\n", "-"});
    EXPECT_EQ(field->text(), "138");
    // A paste holding anything but digits is refused whole; a line feed included.
    EXPECT_FALSE(field->replaceCharacters(3, 0, "0013 8000"));
    EXPECT_FALSE(field->replaceCharacters(3, 0, "00138000\n"));
    EXPECT_TRUE(field->replaceCharacters(3, 0, "001380001"));
    EXPECT_EQ(field->text(), "138001380001");
    type(*field, {"2"});
    EXPECT_EQ(field->text(), "138001380001") << "a 13th digit is refused";
    type(*field, {});
    host::ui::Keyboard::shared().deleteBackward();
    EXPECT_EQ(field->text(), "13800138000") << "a deletion is taken";

    // A long paste is taken whole while the field holds fewer than 12, cut at the next key press.
    field->setText("1");
    EXPECT_TRUE(field->replaceCharacters(1, 0, "234567890123456"));
    EXPECT_EQ(field->text(), "1234567890123456");
    type(*field, {"7"});
    EXPECT_EQ(field->text(), "123456789012");
}

TEST_F(CallCenterScreenTest, TheDescriptionIsCutTo500AtTheChangeAfterItGrewPast)
{
    open();
    auto description = screen->responseDetailTextView();
    std::string text;
    for (int i = 0; i < 499; ++i)
        text += "字";
    description->setText(text);
    type(*description, {"a"});
    type(*description, {"b"});
    EXPECT_EQ(host::ui::TextField::utf16Length(description->text()), 501u) << "the 501st is accepted";
    EXPECT_FALSE(Window::main().findViewByText("字符个数不能大于500"));

    host::ui::Keyboard::shared().insertText("c");
    EXPECT_EQ(description->text(), text + "a") << "cut to 500 and the change refused";
    std::shared_ptr<host::ui::AlertView> alert;
    for (const auto &child : Window::main().subviews())
        if (auto found = std::dynamic_pointer_cast<host::ui::AlertView>(child))
            alert = found;
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), std::optional<std::string>("提示"));
    EXPECT_EQ(alert->message(), std::optional<std::string>("字符个数不能大于500"));
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    alert->dismissWithClickedButtonIndex(0);
    type(*description, {"d"});
    EXPECT_EQ(host::ui::TextField::utf16Length(description->text()), 501u);
}

// The description tells of each of the player's edits with the text view's did-change notification, with
// itself as the object, whatever the placeholder view does with the same edits.
TEST_F(CallCenterScreenTest, TheDescriptionPostsItsDidChangeNotificationForEachEdit)
{
    open();
    auto description = screen->responseDetailTextView();
    size_t posted = 0;
    host::NotificationCenter &center = host::NotificationCenter::defaultCenter();
    const int observer = center.addObserver(host::UITextViewTextDidChangeNotification, description.get(),
                                            [&](const host::Notification &) { ++posted; });
    type(*description, {"问"});
    EXPECT_EQ(posted, 1u) << "typing";
    host::ui::Keyboard::shared().deleteBackward();
    EXPECT_EQ(posted, 2u) << "Backspace";
    testsupport::pasteThroughKeys("题");
    EXPECT_EQ(posted, 3u) << "a paste";
    EXPECT_EQ(description->text(), "题");
    center.removeObserver(observer);
}

// The description shows the lines being typed: past the lines its box holds, the caret's line stays in it,
// at its last line, as the player goes on typing; cleared, it shows its placeholder again.
TEST_F(CallCenterScreenTest, TheDescriptionShowsTheLinesBeingTyped)
{
    open();
    auto description = screen->responseDetailTextView();
    std::string typed = "第1行";
    type(*description, {typed});
    for (int i = 2; i <= 10; ++i) {
        const std::string line = "\n第" + std::to_string(i) + "行";
        host::ui::Keyboard::shared().insertText(line);
        typed += line;
    }
    step(0.3);
    settle();
    // The description's box (the view inset 8 points) in window points, and the caret drawn in it at scale 2.
    const host::ui::Point origin = description->convertToWindow(host::ui::Point{8, 8});
    const host::ui::Rect box{origin.x, origin.y, description->frame().width - 16, description->frame().height - 16};
    const host::RgbaImage image = host::ui::Compositor::renderTree(Window::main(), 640, 960, 2);
    std::optional<host::ui::Point> caret;
    for (int y = static_cast<int>(box.y * 2); y < static_cast<int>((box.y + box.height) * 2) && !caret; ++y) {
        for (int x = static_cast<int>(box.x * 2); x < static_cast<int>((box.x + box.width) * 2) && !caret; ++x) {
            const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            if (p[0] == 0 && p[1] == 122 && p[2] == 255)
                caret = host::ui::Point{x / 2.0f, y / 2.0f};
        }
    }
    ASSERT_TRUE(caret) << "the caret in the box";
    // On the last line typed: a click at its left puts the caret at its start.
    ASSERT_TRUE(Window::main().tapAt(host::ui::Point{box.x + 1, caret->y + 4}));
    EXPECT_EQ(description->selectedRange().location, host::ui::TextField::utf16Length(typed) - 4) << "before 第10行";

    host::ui::Keyboard::shared().selectAll();
    host::ui::Keyboard::shared().deleteBackward();
    step(0.3);
    ASSERT_TRUE(description->placeHolderLabel());
    EXPECT_EQ(description->placeHolderLabel()->presentationAlpha(), 1.0f);
}

// Where the lines of the description's box show, drawn at scale 2: each a band of rows with ink, top and bottom
// in pixels of the image.
struct Band
{
    int top, bottom;
};

bool isInk(const host::RgbaImage &image, int x, int y)
{
    const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return p[0] < 110 && p[1] < 110 && p[2] < 110;
}

std::vector<Band> inkBands(const host::RgbaImage &image, const Rect &box)
{
    std::vector<Band> bands;
    bool inBand = false;
    for (int y = static_cast<int>(box.y * 2); y < static_cast<int>((box.y + box.height) * 2); ++y) {
        bool ink = false;
        for (int x = static_cast<int>(box.x * 2); x < static_cast<int>((box.x + box.width) * 2) && !ink; ++x)
            ink = isInk(image, x, y);
        if (ink && !inBand)
            bands.push_back(Band{y, y + 1});
        if (ink)
            bands.back().bottom = y + 1;
        inBand = ink;
    }
    return bands;
}

// Whether the line in `band` ends in "…": three dots, small, alike and on one level, its last marks on the side
// where its paragraph ends (the left in a right-to-left one).
bool endsInAnEllipsis(const host::RgbaImage &image, const Rect &box, const Band &band, bool rightToLeft)
{
    struct Mark
    {
        int left, right, top, bottom;
    };
    std::vector<Mark> marks;
    bool inMark = false;
    for (int x = static_cast<int>(box.x * 2); x < static_cast<int>((box.x + box.width) * 2); ++x) {
        int top = band.bottom, bottom = band.top;
        for (int y = band.top; y < band.bottom; ++y) {
            if (isInk(image, x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
        const bool ink = top < bottom;
        if (ink && !inMark)
            marks.push_back(Mark{x, x + 1, top, bottom});
        if (ink) {
            Mark &m = marks.back();
            m.right = x + 1;
            m.top = std::min(m.top, top);
            m.bottom = std::max(m.bottom, bottom);
        }
        inMark = ink;
    }
    if (marks.size() < 4)
        return false;
    if (rightToLeft)
        std::reverse(marks.begin(), marks.end());
    const Mark *dots = &marks[marks.size() - 3];
    for (int i = 0; i < 3; ++i) {
        if (dots[i].right - dots[i].left > 5 || dots[i].bottom - dots[i].top > 5 || dots[i].top != dots[0].top)
            return false;
    }
    const auto gap = [&](int i) { return std::abs(dots[i + 1].left - dots[i].left); };
    return std::abs(gap(0) - gap(1)) <= 1;
}

// The description at rest shows the whole lines its box holds and nothing of the next, the last ending in "…"
// where its text goes on: lines typed past its box, then Escape and the wheel back to its top; the same lines
// set and never scrolled; and a Hebrew-first text cut to 500, then Home and Escape, which runs right to left.
TEST_F(CallCenterScreenTest, TheDescriptionAtRestEndsItsLastLineInAnEllipsisWhereItsTextGoesOn)
{
    open();
    auto description = screen->responseDetailTextView();
    std::string lines = "line 1";
    for (int i = 2; i <= 14; ++i)
        lines += "\nline " + std::to_string(i);
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "; // shalom
    std::string hebrewFirst;
    for (int i = 0; i < 100; ++i)
        hebrewFirst += hebrew + hebrew + "\n";
    host::ui::Keyboard &keys = host::ui::Keyboard::shared();
    const auto box = [&] {
        const host::ui::Point origin = description->convertToWindow(host::ui::Point{8, 8});
        return Rect{origin.x, origin.y, description->frame().width - 16, description->frame().height - 16};
    };

    struct Case
    {
        std::string what;
        std::function<void()> fill;
        bool rightToLeft;
        size_t lines; // the whole lines the box holds; 0 where the script's own line height decides
    };
    const std::vector<Case> cases = {
        {"typed, then Escape and the wheel up",
         [&] {
             type(*description, {"line 1"});
             for (int i = 2; i <= 14; ++i)
                 keys.insertText("\nline " + std::to_string(i));
             keys.hide();
             step(0.6);
             settle();
             const Rect b = box();
             host::WheelEvent up;
             up.x = b.x + b.width / 2;
             up.y = b.y + b.height / 2;
             up.notchesY = -1;
             for (int i = 0; i < 20; ++i)
                 Window::main().sendWheel(up, 1);
         },
         false, 4},
        {"set, never scrolled", [&] { description->setText(lines); }, false, 4},
        {"Hebrew first, cut to 500, then Home and Escape",
         [&] {
             description->setText(hebrewFirst);
             type(*description, {"x"});
             std::shared_ptr<host::ui::AlertView> alert;
             for (const auto &child : Window::main().subviews())
                 if (auto found = std::dynamic_pointer_cast<host::ui::AlertView>(child))
                     alert = found;
             ASSERT_TRUE(alert) << "cut to 500";
             alert->dismissWithClickedButtonIndex(0);
             ASSERT_TRUE(description->isFirstResponder());
             keys.moveCaret(host::ui::CaretMove::Home, false);
             keys.hide();
             step(0.6);
             settle();
         },
         true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        description->setText(std::string());
        c.fill();
        step(0.6);
        settle();
        ASSERT_FALSE(description->isFirstResponder());
        const Rect b = box();
        const host::RgbaImage image = host::ui::Compositor::renderTree(Window::main(), 640, 960, 2);
        const std::vector<Band> bands = inkBands(image, b);
        ASSERT_FALSE(bands.empty());
        if (c.lines) {
            EXPECT_EQ(bands.size(), c.lines);
        }
        EXPECT_GE(bands.size(), 4u);
        EXPECT_LT(bands.back().bottom, static_cast<int>((b.y + b.height) * 2) - 2) << "no line cut by the box's bottom";
        EXPECT_TRUE(endsInAnEllipsis(image, b, bands.back(), c.rightToLeft));
        for (size_t i = 0; i + 1 < bands.size(); ++i)
            EXPECT_FALSE(endsInAnEllipsis(image, b, bands[i], c.rightToLeft)) << "line " << i + 1;
    }
}

// The phone field's rule looks at the text before the change: a run of digits pasted while it holds fewer
// than 12 characters is taken whole, anything with another character in it is refused whole, and in a
// full field typing or pasting over a selection is refused (the text cut to 12) while Delete is taken.
TEST_F(CallCenterScreenTest, ThePhoneFieldTakesPastedDigitsWhileItHoldsFewerThanTwelve)
{
    open();
    auto field = screen->phoneNoTextField();
    host::ui::Keyboard &keys = host::ui::Keyboard::shared();
    using host::ui::TextRange;
    const struct
    {
        std::string before;
        std::optional<TextRange> selected; // none: the caret at the end
        std::function<void()> edit;
        std::string after;
    } cases[] = {
        {"138", {}, [] { testsupport::pasteThroughKeys("00138000"); }, "13800138000"},
        {"138", {}, [] { testsupport::pasteThroughKeys("0013a000"); }, "138"},
        {"138", {}, [] { testsupport::pasteThroughKeys("0013 8000"); }, "138"},
        {"13800138000", {}, [] { testsupport::pasteThroughKeys("12345"); }, "1380013800012345"},
        {"13800000", TextRange{3, 0}, [] { testsupport::pasteThroughKeys("001"); }, "13800100000"},
        {"138001380001", TextRange{0, 12}, [&] { keys.insertText("5"); }, "138001380001"},
        {"138001380001", TextRange{9, 3}, [] { testsupport::pasteThroughKeys("999"); }, "138001380001"},
        {"1380013800012345", TextRange{0, 3}, [] { testsupport::pasteThroughKeys("139"); }, "138001380001"},
        {"138001380001", TextRange{0, 12}, [&] { keys.deleteForward(); }, ""},
    };
    for (const auto &c : cases) {
        field->setText(c.before);
        ASSERT_TRUE(field->becomeFirstResponder());
        if (c.selected)
            field->setSelectedRange(*c.selected);
        c.edit();
        EXPECT_EQ(field->text(), c.after) << c.before;
    }
}

// The description takes any paste, line breaks and all, while it holds 500 characters or fewer, however
// long the paste; the next change after it grew past 500, a paste included, cuts it to 500 with the alert.
TEST_F(CallCenterScreenTest, TheDescriptionTakesAnyPasteUpTo500AndCutsAtTheNextChange)
{
    open();
    auto description = screen->responseDetailTextView();
    const std::string held(500, 'h');
    const std::string pasted = "line one\nline two\n" + std::string(300, 'p');
    description->setText(held);
    ASSERT_TRUE(description->becomeFirstResponder());
    description->setSelectedRange(host::ui::TextRange{0, 0});
    testsupport::pasteThroughKeys(pasted);
    EXPECT_EQ(description->text(), pasted + held) << "taken whole at the caret";
    EXPECT_FALSE(Window::main().findViewByText("字符个数不能大于500"));

    testsupport::pasteThroughKeys("more");
    EXPECT_EQ(description->text(), (pasted + held).substr(0, 500)) << "cut to 500 and the paste refused";
    EXPECT_TRUE(Window::main().findViewByText("字符个数不能大于500"));
}

// Where the next change cuts the description to 500, a flag, an accented letter or a joined family across
// the limit is left out whole; the phone field, which takes digits alone, cuts them where it always did.
TEST_F(CallCenterScreenTest, ACutToALimitKeepsWholeCharacters)
{
    open();
    const vesktest::LimitCut digits = vesktest::digitsCut(TZMGCallCenterViewController::kPhoneMaxLength);
    EXPECT_EQ(vesktest::typeCut(*screen->phoneNoTextField(), digits, "7"), digits.kept);

    for (const vesktest::LimitCut &cut : vesktest::limitCuts(TZMGCallCenterViewController::kDescriptionMaxLength)) {
        EXPECT_EQ(vesktest::typeCut(*screen->responseDetailTextView(), cut, "d"), cut.kept) << cut.what;
        std::shared_ptr<host::ui::AlertView> alert;
        for (const auto &child : Window::main().subviews())
            if (auto found = std::dynamic_pointer_cast<host::ui::AlertView>(child))
                alert = found;
        ASSERT_TRUE(alert && alert->message() == std::optional<std::string>("字符个数不能大于500")) << cut.what;
        alert->dismissWithClickedButtonIndex(0);
    }
}

TEST_F(CallCenterScreenTest, TheWorkOrderCarriesTheConfirmedTypeAndTheFixedFields)
{
    open();
    fillForm(2, "13800138000", "登录不了");
    EXPECT_EQ(screen->questionTypeSelectButton()->title(), "其他问题");
    EXPECT_EQ(screen->selectedAbnormalOrderIndex(), -1);
    // The wheel turned to another row and the sheet closed without "确认": the button's type holds.
    screen->questionTypeButtonClicked();
    screen->questionsPickerView()->scrollToRow(1);
    EXPECT_EQ(screen->selectRow(), 1);
    screen->backgroundViewTapped();
    step(0.4);
    gateway.enqueue("POST", kCreatePath, GatewayReply::json(200, R"({"status":"1","message":"ok"})"));
    send();
    const Json::Value body = lastWorkOrder();
    EXPECT_EQ(body["order_type"], Json::Value("3"));
    EXPECT_EQ(body["user_role_id"], Json::Value("roleid"));
    EXPECT_EQ(body["game_name"], Json::Value("测试游戏"));
    EXPECT_EQ(body["game_server"], Json::Value("1区"));
    EXPECT_EQ(body["user_channel_name"], Json::Value("GUANFANG"));
    EXPECT_EQ(body["user_channel_id"], Json::Value("2001"));
    EXPECT_EQ(body["order_channel"], Json::Value("2001"));
    EXPECT_EQ(body["user_account"], Json::Value("u1"));
    const std::string udid = body["user_udid"].asString();
    EXPECT_EQ(udid.size(), 32u);
    EXPECT_EQ(udid.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos) << udid;
    for (const char *absent : {"user_order_id", "user_pay_date", "user_pay_money", "order_priority", "user_level",
                               "remarks", "order_customer_uid"})
        EXPECT_FALSE(body.isMember(absent)) << absent;
    EXPECT_EQ(requestsTo(kCreatePath).back().verdict, publishergateway::SignVerdict::Valid);

    // Another work order gets another device id.
    const std::string first = body["user_udid"].asString();
    step(2.5);
    nav->popViewController(false);
    fillForm(1, "", "还是登录不了");
    gateway.enqueue("POST", kCreatePath, GatewayReply::json(200, R"({"status":"1","message":"ok"})"));
    send();
    EXPECT_EQ(lastWorkOrder()["order_type"], Json::Value("2"));
    EXPECT_NE(lastWorkOrder()["user_udid"].asString(), first);
    const auto logged = events();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "PA04_MWT_03"), 1);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "PA04_MWT_02"), 1);
}

TEST_F(CallCenterScreenTest, ThePaymentTypeAsksForTheOrderThatWentWrong)
{
    addOrder("2014-05-02 09:00:00", BookOrder::Paid, "元宝", 3000, "VK2");
    addOrder("2014-05-01 10:00:00", BookOrder::PaymentFailed, "元宝", 600, "VK1");
    addOrder("2014-04-30 10:00:00", BookOrder::Credited, "元宝", 100, "VK0");
    open();
    screen->responseDetailTextView()->setText("typed before");
    confirmType(0);
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->tag(), 100101);
    EXPECT_FALSE(barItemsEnabled());
    EXPECT_FALSE(screen->scrollView()->isScrollEnabled());
    waitForOrders(1);
    auto asked = requestsTo(kQueryPath).back();
    EXPECT_EQ(asked.queryField("page_no"), "1");
    EXPECT_EQ(asked.queryField("page_size"), "10");
    EXPECT_EQ(asked.queryField("status"), "1,4,5,6");
    EXPECT_EQ(asked.queryField("user_id"), "u1");
    ASSERT_EQ(picker()->abnormalOrderArray().size(), 2u) << "the credited order is not asked for";

    // Pulling up: page 2 is empty, so the player hears there are no more; page 3 comes next.
    picker()->footer()->beginRefreshing();
    waitForOrders(2);
    EXPECT_EQ(requestsTo(kQueryPath).back().queryField("page_no"), "2");
    EXPECT_TRUE(toastShown("没有更多订单了!"));
    EXPECT_EQ(picker()->abnormalOrderArray().size(), 2u);
    step(1.5);
    EXPECT_FALSE(toastShown("没有更多订单了!")) << "shown for 1.0 s";
    picker()->footer()->beginRefreshing();
    waitForOrders(3);
    EXPECT_EQ(requestsTo(kQueryPath).back().queryField("page_no"), "3");

    // An index past the orders is no choice.
    screen->didSelectRowAtIndex(7);
    EXPECT_EQ(screen->responseDetailTextView()->text(), "typed before");

    // The toast of the second empty page goes first; it would take the tap.
    step(1.2);
    auto row = picker()->tableView()->findViewWithTag(100001);
    ASSERT_TRUE(row);
    ASSERT_TRUE(Window::main().tap(*row));
    EXPECT_EQ(screen->responseDetailTextView()->text(), "我在2014-05-01 10:00:00 支付的6元 订单出现异常啦！");
    EXPECT_EQ(screen->questionTypeSelectButton()->title(), "充值问题");
    EXPECT_TRUE(barItemsEnabled());
    EXPECT_TRUE(screen->scrollView()->isScrollEnabled());
    step(0.4);
    EXPECT_FALSE(screen->view()->viewWithTag(100101)) << "the picker closed itself";

    gateway.enqueue("POST", kCreatePath, GatewayReply::json(200, R"({"status":"1","message":"ok"})"));
    send();
    const Json::Value body = lastWorkOrder();
    EXPECT_EQ(body["order_type"], Json::Value("1"));
    EXPECT_EQ(body["user_order_id"], Json::Value("VK1"));
    EXPECT_EQ(body["user_pay_date"], Json::Value("2014-05-01 10:00:00"));
    EXPECT_EQ(body["user_pay_money"], Json::Value("6"));
    EXPECT_EQ(body["order_content"], Json::Value("我在2014-05-0110:00:00支付的6元订单出现异常啦！"));
}

TEST_F(CallCenterScreenTest, AFirstTypeNotNamedAsThePaymentQuestionIsClearedByTheChoice)
{
    addOrder("2014-05-01 10:00:00", BookOrder::PaymentFailed, "元宝", 600, "VK1");
    open(GatewayReply::json(200, R"([{"order_type_name":"支付问题"},{"order_type_name":"账号问题"}])"));
    confirmType(0);
    EXPECT_EQ(screen->questionTypeSelectButton()->title(), "支付问题");
    waitForOrders(1);
    ASSERT_TRUE(picker()->tableView()->findViewWithTag(100000));
    std::static_pointer_cast<host::ui::Button>(picker()->tableView()->findViewWithTag(100000))->tap();
    EXPECT_EQ(screen->questionTypeSelectButton()->title(), "请选择反馈问题");
    screen->phoneNoTextField()->setText("13800138000");
    screen->uploadResponseInfo();
    EXPECT_TRUE(toastShown("请选择反馈问题类型"));
    EXPECT_TRUE(requestsTo(kCreatePath).empty());
}

TEST_F(CallCenterScreenTest, ClosingTheOrderPickerClearsThePaymentType)
{
    addOrder("2014-05-01 10:00:00", BookOrder::PaymentFailed, "元宝", 50, "VK1");
    open();
    confirmType(0);
    waitForOrders(1);
    ASSERT_TRUE(picker()->CcloseButton()->tap());
    EXPECT_EQ(screen->questionTypeSelectButton()->title(), "请选择反馈问题");
    EXPECT_TRUE(barItemsEnabled());
    screen->phoneNoTextField()->setText("13800138000");
    screen->responseDetailTextView()->setText("没到账");
    screen->uploadResponseInfo();
    EXPECT_TRUE(toastShown("请选择反馈问题类型"));

    // A choice after a scroll of the wheel still sends the chosen order, not order 0.
    addOrder("2014-05-03 10:00:00", BookOrder::Paid, "元宝", 50, "VK3");
    step(2.5);
    screen->backgroundViewTapped();
    confirmType(0);
    waitForOrders(2);
    step(0.5);
    ASSERT_TRUE(Window::main().tap(*picker()->tableView()->findViewWithTag(100001)));
    EXPECT_EQ(screen->responseDetailTextView()->text(), "我在2014-05-01 10:00:00 支付的0.5元 订单出现异常啦！");
    screen->questionTypeButtonClicked();
    screen->questionsPickerView()->scrollToRow(1);
    screen->questionsPickerView()->scrollToRow(0);
    screen->backgroundViewTapped();
    step(0.4);
    gateway.enqueue("POST", kCreatePath, GatewayReply::json(200, R"({"status":"1"})"));
    send();
    EXPECT_EQ(lastWorkOrder()["user_order_id"], Json::Value("VK1"));
    EXPECT_EQ(lastWorkOrder()["user_pay_money"], Json::Value("0.5"));
}

TEST_F(CallCenterScreenTest, AnOrderPageWithoutNetworkShowsTheErrorViewWhoseRefreshAsksAgain)
{
    addOrder("2014-05-01 10:00:00", BookOrder::PaymentFailed, "元宝", 600, "VK1");
    open();
    host::NetworkState::setOverride(host::NetworkStatus{false, false, false});
    confirmType(0);
    waitForOrders(1);
    EXPECT_EQ(errorViews(), 1u);
    EXPECT_TRUE(picker()->footer() && !picker()->abnormalOrderArray().size()) << "the picker was not redrawn";

    host::NetworkState::setOverride(host::NetworkStatus{true, true, false});
    tapRefresh();
    waitForOrders(2);
    EXPECT_EQ(errorViews(), 0u);
    EXPECT_EQ(requestsTo(kQueryPath).back().queryField("page_no"), "1");
    EXPECT_EQ(requestsTo(kTypesPath).size(), 1u) << "the order page, not the types, is asked again";
    EXPECT_EQ(picker()->abnormalOrderArray().size(), 1u);
}

TEST_F(CallCenterScreenTest, ReplyOutcomes)
{
    open();
    fillForm(1, "13800138000", "问题");

    gateway.enqueue("POST", kCreatePath, GatewayReply::drop());
    send();
    EXPECT_TRUE(toastShown("网络出问题了，稍后试试吧"));
    EXPECT_TRUE(barItemsEnabled());
    EXPECT_EQ(screen->phoneNoTextField()->text(), "13800138000") << "the form is kept";
    EXPECT_EQ(screen->responseDetailTextView()->text(), "问题");

    step(2.5);
    gateway.enqueue("POST", kCreatePath,
                    GatewayReply::json(400, R"({"error_code":"E7","client_message":"工单已存在","sys_message":"dup"})"));
    send();
    EXPECT_TRUE(toastShown("工单已存在"));
    EXPECT_TRUE(barItemsEnabled());
    EXPECT_EQ(screen->questionTypeSelectButton()->title(), "账号问题");

    step(2.5);
    gateway.enqueue("POST", kCreatePath, GatewayReply::json(200, R"({"status":"1","message":"ok"})"));
    send();
    EXPECT_TRUE(toastShown("提交成功，我们会尽快处理。"));
    EXPECT_FALSE(barItemsEnabled()) << "disabled until the query screen opens";
    step(1.9);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    step(0.2);
    EXPECT_TRUE(barItemsEnabled());
    ASSERT_EQ(nav->viewControllers().size(), 2u) << "the query screen opened 2.0 s later";
    EXPECT_TRUE(std::dynamic_pointer_cast<TZMGCallCenterListViewController>(nav->viewControllers().back()));
    auto logged = events();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "PA04_MFK"), 1);

    // Back on the form: it is empty again, and the page is logged again.
    step(0.5);
    nav->popViewController(false);
    EXPECT_EQ(screen->questionTypeSelectButton()->title(), "请选择反馈问题");
    EXPECT_EQ(screen->phoneNoTextField()->text(), "");
    EXPECT_EQ(screen->responseDetailTextView()->text(), "");
    logged = events();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "PA04"), 2);
}

TEST_F(CallCenterScreenTest, HotlineInstantMessagingAndBack)
{
    open();
    screen->conmunicationNoButton()->tap();
    EXPECT_TRUE(toastShown("当前设备不支持拨打电话功能！"));
    EXPECT_TRUE(host::ui::UrlOpener::openedURLs().empty());

    host::ui::UrlOpener::setCanOpenAnswer([](const std::string &url) { return url.rfind("telprompt://", 0) == 0; });
    screen->conmunicationNoButton()->tap();
    ASSERT_EQ(host::ui::UrlOpener::openedURLs().size(), 1u);
    EXPECT_EQ(host::ui::UrlOpener::openedURLs()[0], "telprompt://" + TZMGDebugGloble::sharedInstance()->serviceHotline);

    screen->onlineIMButton()->tap();
    EXPECT_TRUE(toastShown("敬请期待"));
    EXPECT_EQ(events(), (std::vector<std::string>{"PA04", "PA04_MDH", "PA04_MDH", "PA04_MIM"}));

    auto left = std::static_pointer_cast<host::ui::Button>(screen->navigationItem().leftBarButtonItem()->customView());
    EXPECT_EQ(left->title(), "返回");
    left->tap();
    step(0.5);
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the whole navigation controller went";
}

} // namespace
