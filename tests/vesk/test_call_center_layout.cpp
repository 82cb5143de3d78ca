// The feedback screen's presentation: the element tree with its frames and resizing, the question-type
// sheet's tags, fades, transitions and removal, the form lifted for the phone field (not on a tablet) and
// restored, the wheel's range while the keyboard is up, the content size of the layout pass with and without
// the keyboard in both orientations, and three goldens at 320 x 480 (scale 1; text may differ by kTolerance).
#include "CallCenterTest.h"

#include "Business/CallCenter/Subviews/TZMGQuestionTypeSheet.h"
#include "OverlayFrame.h"
#include "WheelToTheEnd.h"

#include "dispatch/NotificationCenter.h"
#include "ui/KeyboardPanel.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using host::ui::Point;
using host::ui::Rect;
using host::ui::View;
using host::ui::Window;

namespace {

const int kTolerance = 24;

void expectColour(const host::ui::Color &actual, const host::ui::Color &expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-3);
    EXPECT_NEAR(actual.g, expected.g, 1e-3);
    EXPECT_NEAR(actual.b, expected.b, 1e-3);
    EXPECT_NEAR(actual.a, expected.a, 1e-3);
}

class CallCenterLayoutTest : public CallCenterTest
{
protected:
    float width() const { return screen->view()->frame().width; }
    float height() const { return screen->view()->frame().height; }

    // A layout pass over the screen's view, then the delayed content size.
    void layOut()
    {
        screen->view()->setNeedsLayout();
        Window::main().layoutIfNeeded();
        step(0.6);
    }

    // The window at `width` x `height` points, the status bar turned to match.
    void resize(float width, float height)
    {
        host::ui::Screen::setStatusBarOrientation(width > height ? 3 : 1);
        Window::main().setFrame(Rect{0, 0, width, height});
        if (root && root->presentedViewController())
            nav->view()->setFrame(Rect{0, 0, width, height});
        settle();
    }
    // The window and the status bar turned to landscape (or back).
    void rotate(bool landscape) { landscape ? resize(480, 320) : resize(320, 480); }

    // The screen opened and laid out on a tablet's or a phone's window of `width` x `height` points.
    void openOn(float width, float height, bool tablet)
    {
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.idiom = tablet ? host::DeviceIdiom::Pad : host::DeviceIdiom::Phone;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        resize(width, height);
        open();
        layOut();
    }

    // The screen and its keyboard gone, for another opening.
    void close()
    {
        host::ui::Keyboard::shared().hide();
        Window::main().setRootViewController(nullptr);
        screen.reset();
        nav.reset();
        root.reset();
    }
};

TEST_F(CallCenterLayoutTest, TheFormsElementTree)
{
    open();
    const float w = width();
    const float h = height();
    expectColour(screen->view()->backgroundColor(), vesk::rgb255(238, 238, 238));
    expectFrame(*screen->scrollView(), Rect{0, 0, w, h});
    EXPECT_EQ(screen->scrollView()->autoresizingMask(), View::kFlexibleWidth | View::kFlexibleHeight);
    auto typeBox = screen->questionTypeSelectButton()->superview();
    expectFrame(*typeBox, Rect{8, 5, w - 16, 48});
    expectFrame(*screen->questionTypeSelectButton(), Rect{0, 0, w - 16, 48});
    EXPECT_EQ(screen->questionTypeSelectButton()->contentHorizontalAlignment(),
              host::ui::Button::ContentAlignment::Left);
    EXPECT_EQ(screen->questionTypeSelectButton()->contentEdgeInsets().left, 15);
    EXPECT_EQ(screen->questionsPickerView()->superview(), typeBox) << "the picker waits, invisible, in the type box";
    EXPECT_EQ(screen->questionsPickerView()->alpha(), 0.0f);
    expectFrame(*screen->responseQuestionDescriptionBackgroundView(), Rect{8, 61, w - 16, 129});
    expectFrame(*screen->responseDetailTextView(), Rect{10, 10, w - 46, 109});
    EXPECT_EQ(screen->responseDetailTextView()->placeholder(), "请详细描述您遇到的问题，方便客服MM答复^_^（500字以内）");
    expectFrame(*screen->phoneNoTextField()->superview(), Rect{8, 198, w - 16, 48});
    expectFrame(*screen->phoneNoTextField(), Rect{22, 15, w - 26, 15});
    EXPECT_EQ(screen->phoneNoTextField()->placeholder(), "想听客服MM的声音？留下您的手机号吧");
    expectFrame(*screen->responseButton(), Rect{8, 254, w - 16, 48});
    expectFrame(*screen->onlineIMButton(), Rect{8, 310, (w - 24) / 2, 56});
    expectFrame(*screen->conmunicationNoButton(), Rect{16 + (w - 24) / 2, 310, (w - 24) / 2, 56});
    expectFrame(*screen->theEmailLabel(), Rect{0, 362, w, 44});
    EXPECT_EQ(screen->theEmailLabel()->text(), std::string("客服邮箱:") + TZMGCallCenterViewController::kServiceEmail);
    EXPECT_FALSE(screen->view()->findViewByText("进入论坛")) << "built, never placed";
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->customView()->text(), "查询");
}

TEST_F(CallCenterLayoutTest, TheSheetComesAndGoesWithItsTagsAndTransitions)
{
    open();
    const float w = width();
    const float h = height();
    screen->questionTypeButtonClicked();
    auto dim = screen->view()->viewWithTag(100001);
    auto sheet = screen->view()->viewWithTag(100003);
    auto picker = screen->view()->viewWithTag(100002);
    ASSERT_TRUE(dim && sheet && picker);
    EXPECT_EQ(picker, screen->questionsPickerView());
    expectFrame(*dim, Rect{0, 0, w, h});
    expectFrame(*sheet, Rect{0, h - 216 - 44, w, 260});
    expectFrame(*picker, Rect{0, 44, w, 216});
    EXPECT_EQ(picker->alpha(), 1.0f);
    step(0.3);
    EXPECT_EQ(dim->presentationAlpha(), 0.5f);
    ASSERT_FALSE(sheet->transitions().empty());
    EXPECT_EQ(sheet->transitions().back().key, "DDLocateView");
    EXPECT_EQ(sheet->transitions().back().direction, "fromTop");
    auto bar = sheet->subviews().front();
    expectColour(bar->backgroundColor(), vesk::rgb255(102, 102, 102));

    screen->backgroundViewTapped();
    EXPECT_EQ(dim->superview(), nullptr) << "the dim goes at once";
    EXPECT_EQ(sheet->transitions().back().key, "TSLocateView");
    EXPECT_EQ(sheet->transitions().back().direction, "fromBottom");
    EXPECT_EQ(sheet->alpha(), 0.0f);
    step(0.15);
    EXPECT_GT(picker->presentationAlpha(), 0.0f) << "the picker fades";
    EXPECT_EQ(sheet->superview(), screen->view().get());
    step(0.2);
    EXPECT_EQ(sheet->superview(), nullptr) << "removed 0.3 s after the close";
    EXPECT_EQ(picker->presentationAlpha(), 0.0f);

    // The picker moves onto the next sheet.
    screen->questionTypeButtonClicked();
    EXPECT_EQ(screen->questionsPickerView()->superview(), screen->view()->viewWithTag(100003).get());
    EXPECT_EQ(screen->questionTypeSelectButton()->title(), "请选择反馈问题") << "closing changed nothing";
}

// The lift is the scroll view's content offset, so the wheel can take it back; a layout pass while the
// keyboard is up keeps it.
TEST_F(CallCenterLayoutTest, ThePhoneFieldLiftsTheFormExceptOnATablet)
{
    open();
    layOut();
    const float w = width();
    const float h = height();
    const auto phoneBoxY = [&] { return screen->phoneNoTextField()->superview()->convertToWindow(Point{0, 0}).y; };
    const float resting = phoneBoxY();
    const auto contentY = [&] { return screen->scrollView()->contentView()->presentationFrame().y; };
    screen->phoneNoTextField()->becomeFirstResponder();
    step(0.25);
    EXPECT_GT(contentY(), -140) << "a 0.5 s move";
    EXPECT_LT(contentY(), -10);
    layOut();
    EXPECT_EQ(phoneBoxY(), resting - 150);
    EXPECT_EQ(screen->scrollView()->contentOffset().y, 150);
    expectFrame(*screen->scrollView(), Rect{0, 0, w, h});
    host::WheelEvent up;
    up.x = 160;
    up.y = phoneBoxY();
    up.notchesY = -1;
    ASSERT_TRUE(Window::main().sendWheel(up, 1));
    EXPECT_EQ(phoneBoxY(), resting - 150 + View::kWheelNotch) << "the wheel moves the lifted form back down";

    // "CHANGESCROVIEWEFREAM" brings it back over 0.4 s.
    host::NotificationCenter::defaultCenter().postNotification("CHANGESCROVIEWEFREAM");
    step(0.2);
    EXPECT_LT(contentY(), -10);
    step(0.25);
    EXPECT_EQ(contentY(), 0);
    EXPECT_EQ(phoneBoxY(), resting);

    // A tap on the empty form ends editing and brings it back as well.
    screen->phoneNoTextField()->resignFirstResponder();
    screen->phoneNoTextField()->becomeFirstResponder();
    step(0.6);
    ASSERT_EQ(phoneBoxY(), resting - 150);
    // Left of the boxes: the form's background.
    ASSERT_TRUE(Window::main().tapAt(Point{4, screen->view()->convertToWindow(Point{0, 0}).y + 100}));
    step(0.6);
    EXPECT_FALSE(screen->phoneNoTextField()->isFirstResponder());
    EXPECT_EQ(phoneBoxY(), resting);
    expectFrame(*screen->scrollView(), Rect{0, 0, w, h});

    host::DeviceProfile tablet = host::DeviceProfile::current();
    tablet.idiom = host::DeviceIdiom::Pad;
    ASSERT_TRUE(host::DeviceProfile::set(tablet));
    screen->phoneNoTextField()->becomeFirstResponder();
    step(0.6);
    EXPECT_EQ(phoneBoxY(), resting);
}

// `view`'s top and bottom edges in window points.
std::pair<float, float> windowSpan(const View &view)
{
    const float top = view.convertToWindow(Point{0, 0}).y;
    return {top, top + view.frame().height};
}

// Between the form's top edge and the keyboard panel's, where a person sees it.
::testing::AssertionResult inSight(const View &view, const View &form)
{
    const auto [top, bottom] = windowSpan(view);
    const float formTop = windowSpan(form).first;
    const float panelTop = host::ui::Keyboard::shared().panel()->frame().y;
    if (top >= formTop && bottom <= panelTop)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "it lies at " << top << ".." << bottom << ", the form's top at " << formTop
                                         << " and the panel's at " << panelTop;
}

// Typing in the description, Tab to the phone field (which lifts the form and the description out of
// sight), Shift+Tab back: the description comes into sight and takes the next letter; Tab goes round.
TEST_F(CallCenterLayoutTest, TabAndShiftTabGoRoundTheDescriptionAndThePhoneField)
{
    open();
    layOut();
    auto &description = *screen->responseDetailTextView();
    auto &phone = *screen->phoneNoTextField();
    const View &form = *screen->scrollView();
    ASSERT_TRUE(Window::main().tap(description));
    ASSERT_TRUE(host::ui::Keyboard::shared().insertText("充值没到"));
    step(0.6);

    ASSERT_TRUE(host::ui::Keyboard::shared().pressTab());
    ASSERT_TRUE(phone.isFirstResponder());
    step(0.6);
    EXPECT_TRUE(inSight(phone, form));
    EXPECT_LT(windowSpan(description).first + description.frame().height / 2, windowSpan(form).first)
        << "its middle lifted out of sight";

    ASSERT_TRUE(host::ui::Keyboard::shared().pressTab(true));
    ASSERT_TRUE(description.isFirstResponder());
    step(0.6);
    EXPECT_TRUE(inSight(description, form));
    EXPECT_TRUE(inSight(*screen->responseQuestionDescriptionBackgroundView(), form)) << "its white box too";
    ASSERT_TRUE(host::ui::Keyboard::shared().insertText("x"));
    EXPECT_EQ(description.text(), "充值没到x");
    EXPECT_EQ(phone.text(), "");

    // Round both ways: the only other field each time.
    for (bool backwards : {true, true, false, false}) {
        ASSERT_TRUE(host::ui::Keyboard::shared().pressTab(backwards));
        step(0.6);
        View &now = *Window::main().firstResponder();
        EXPECT_TRUE(inSight(now, form)) << (backwards ? "Shift+Tab" : "Tab");
    }
    EXPECT_TRUE(description.isFirstResponder());
}

// The phone field clicked lifts the form; the wheel turned back to its top leaves the field under the panel;
// a digit typed brings the field back above the panel and lands in it.
TEST_F(CallCenterLayoutTest, ADigitTypedIntoThePhoneFieldUnderThePanelBringsItBack)
{
    open();
    layOut();
    auto &phone = *screen->phoneNoTextField();
    const View &form = *screen->scrollView();
    ASSERT_TRUE(Window::main().tap(phone));
    layOut();
    ASSERT_TRUE(vesktest::wheelToTheEnd(*screen->scrollView(), width() / 2, windowSpan(form).first + 20, -1));
    ASSERT_FALSE(inSight(phone, form));
    ASSERT_TRUE(host::ui::Keyboard::shared().insertText("1"));
    EXPECT_EQ(phone.text(), "1");
    EXPECT_TRUE(inSight(phone, form));
}

// Each field comes into sight with its white box, 8 points clear of the panel where the room allows: right
// after the click that gives it the keys (the phone field's lift, or on a tablet, which has no lift, the
// window's move), after a character typed with the wheel turned back to the form's top, and after Tab from
// the other field. The boxes reach 10 and 18 points below their fields, further than that gap, so a field
// brought alone leaves the lower part of its box under the panel. Where the part the panel leaves is lower
// than the box, the field comes alone.
TEST_F(CallCenterLayoutTest, EachFieldComesIntoSightWithItsBox)
{
    const struct
    {
        float width;
        float height;
        bool tablet;
        bool phoneField;
    } cases[] = {{320, 480, false, true},  {480, 320, false, true},  {320, 480, true, true},
                 {480, 320, true, true},   {320, 480, false, false}, {480, 320, false, false},
                 {320, 480, true, false},  {480, 320, true, false}};
    for (const auto &each : cases) {
        SCOPED_TRACE(std::to_string(int(each.width)) + " x " + std::to_string(int(each.height)) +
                     (each.tablet ? ", tablet, " : ", phone, ") + (each.phoneField ? "phone field" : "description"));
        ASSERT_NO_FATAL_FAILURE(openOn(each.width, each.height, each.tablet));
        const View &form = *screen->scrollView();
        View &field = each.phoneField ? static_cast<View &>(*screen->phoneNoTextField())
                                      : static_cast<View &>(*screen->responseDetailTextView());
        View &other = each.phoneField ? static_cast<View &>(*screen->responseDetailTextView())
                                      : static_cast<View &>(*screen->phoneNoTextField());
        // Its box wholly between the form's top and the panel, 8 points clear of the panel where the room
        // allows; where the room is lower than the box the field there instead, or over the whole room where
        // it is lower than the field too.
        const auto broughtWithItsBox = [&](View &view) -> ::testing::AssertionResult {
            const View &box = *view.superview();
            const float formTop = windowSpan(form).first;
            const float panelTop = host::ui::Keyboard::shared().panel()->frame().y;
            const float room = panelTop - formTop;
            const View &shown = box.frame().height <= room ? box : view;
            const auto [top, bottom] = windowSpan(shown);
            const float height = bottom - top;
            const bool ok = height <= room ? top >= formTop && bottom <= panelTop - std::min(8.0f, room - height)
                                           : top <= formTop && bottom >= panelTop;
            if (ok)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << (&shown == &box ? "the box" : "the field") << " lies at " << top
                                                 << ".." << bottom << ", the form's top at " << formTop
                                                 << " and the panel's at " << panelTop;
        };

        ASSERT_TRUE(Window::main().tap(field));
        ASSERT_TRUE(field.isFirstResponder());
        layOut();
        EXPECT_TRUE(broughtWithItsBox(field)) << "right after the click";

        ASSERT_TRUE(vesktest::wheelToTheEnd(*screen->scrollView(), width() / 2, windowSpan(form).first + 20, -1));
        ASSERT_TRUE(host::ui::Keyboard::shared().insertText("1"));
        EXPECT_EQ(field.text(), "1");
        EXPECT_TRUE(broughtWithItsBox(field)) << "after a digit typed";

        ASSERT_TRUE(vesktest::wheelToTheEnd(*screen->scrollView(), width() / 2, windowSpan(form).first + 20, 1));
        ASSERT_TRUE(host::ui::Keyboard::shared().pressTab());
        ASSERT_TRUE(other.isFirstResponder());
        layOut();
        EXPECT_TRUE(broughtWithItsBox(other)) << "after Tab";
        ASSERT_TRUE(host::ui::Keyboard::shared().pressTab());
        layOut();
        EXPECT_TRUE(broughtWithItsBox(field)) << "after Tab back";
        close();
    }
    rotate(false);
}

// With the keyboard up, the wheel ends where the e-mail line stands 8 points above the panel, and at the
// other end the form is back at its top; the content sizes stay the layout pass's.
TEST_F(CallCenterLayoutTest, TheWheelEndsWithTheEmailLineAboveTheKeyboard)
{
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        rotate(landscape);
        open();
        layOut();
        const View &form = *screen->scrollView();
        const float resting = windowSpan(*screen->questionTypeSelectButton()).first;
        ASSERT_TRUE(Window::main().tap(*screen->phoneNoTextField()));
        layOut();
        EXPECT_EQ(screen->scrollView()->contentSize().y, landscape ? 700 : height() + 244);
        ASSERT_TRUE(vesktest::wheelToTheEnd(*screen->scrollView(), width() / 2, windowSpan(form).first + 20, 1));
        layOut();
        const View &email = *screen->theEmailLabel();
        EXPECT_TRUE(inSight(email, form));
        EXPECT_EQ(windowSpan(email).second, host::ui::Keyboard::shared().panel()->frame().y - 8);
        ASSERT_TRUE(vesktest::wheelToTheEnd(*screen->scrollView(), width() / 2, windowSpan(form).first + 20, -1));
        EXPECT_EQ(windowSpan(*screen->questionTypeSelectButton()).first, resting) << "the form is at its top";
        close();
    }
    rotate(false);
}

// The phone field lifts the form the whole 150 points on every window but a tablet's, and while the lift
// holds the wheel's end takes it in: no notch down brings the form back, the wheel ends with the e-mail line
// 8 points above the panel or at the lift where that lies further, and up at the form's top. A way back
// with the keyboard still up gives the end back to the e-mail line, and so does the keyboard going, which
// takes the form to its top. Reached from the description by Tab, with the keyboard already up, the phone
// field lifts it alike. Where the lift leaves the phone box under the panel (at 480 x 320) the click and Tab
// bring the box further up, after the lift.
TEST_F(CallCenterLayoutTest, ThePhoneFieldsLiftHoldsWithinTheWheelsRangeOnEveryWindow)
{
    const struct
    {
        float width;
        float height;
        bool tablet;
    } windows[] = {{320, 480, false}, {320, 568, false}, {375, 667, false}, {414, 736, false},
                   {375, 812, false}, {480, 320, false}, {667, 375, false}, {768, 1024, true}};
    for (const auto &window : windows) {
        SCOPED_TRACE(std::to_string(int(window.width)) + " x " + std::to_string(int(window.height)));
        ASSERT_NO_FATAL_FAILURE(openOn(window.width, window.height, window.tablet));
        const View &form = *screen->scrollView();
        const View &email = *screen->theEmailLabel();
        const auto offset = [&] { return screen->scrollView()->contentOffset().y; };
        const float resting = windowSpan(*screen->questionTypeSelectButton()).first;
        const float lift = window.tablet ? 0 : 150;
        // The lift, or the offset that shows the phone box 8 points clear of the panel where that is further.
        const float lifted =
            std::max(lift, windowSpan(*screen->phoneNoTextField()->superview()).second -
                               (host::ui::Keyboard::shared().shownFrame().y - 8));

        ASSERT_TRUE(Window::main().tap(*screen->phoneNoTextField()));
        layOut();
        EXPECT_EQ(offset(), lifted);
        EXPECT_TRUE(inSight(*screen->phoneNoTextField(), form));
        const float panelTop = host::ui::Keyboard::shared().panel()->frame().y;
        // The offset at which the e-mail line would stand 8 points above the panel.
        const float emailEnd = offset() + windowSpan(email).second - (panelTop - 8);

        host::WheelEvent down;
        down.x = width() / 2;
        down.y = windowSpan(form).first + 20;
        down.notchesY = 1;
        Window::main().sendWheel(down, 1);
        EXPECT_GE(offset(), lift) << "a notch down never brings the form back";
        ASSERT_TRUE(vesktest::wheelToTheEnd(*screen->scrollView(), down.x, down.y, 1));
        if (emailEnd > lift)
            EXPECT_EQ(windowSpan(email).second, panelTop - 8);
        else
            EXPECT_EQ(offset(), lift) << "the e-mail line's end, " << emailEnd << ", lies short of the lift";
        ASSERT_TRUE(vesktest::wheelToTheEnd(*screen->scrollView(), down.x, down.y, -1));
        EXPECT_EQ(windowSpan(*screen->questionTypeSelectButton()).first, resting) << "the form is at its top";

        host::NotificationCenter::defaultCenter().postNotification("CHANGESCROVIEWEFREAM");
        step(0.5);
        ASSERT_TRUE(vesktest::wheelToTheEnd(*screen->scrollView(), down.x, down.y, 1));
        EXPECT_EQ(offset(), std::max(emailEnd, 0.0f)) << "the lift ended: the e-mail line's end";

        host::ui::Keyboard::shared().hide();
        step(0.6);
        EXPECT_EQ(offset(), 0);

        // Lifted again, then the keyboard gone with the field alone: the form back at its top, and the
        // wheel's end the e-mail line's for the description.
        ASSERT_TRUE(Window::main().tap(*screen->phoneNoTextField()));
        layOut();
        screen->phoneNoTextField()->resignFirstResponder();
        layOut();
        EXPECT_EQ(offset(), 0);
        ASSERT_TRUE(Window::main().tap(*screen->responseDetailTextView()));
        layOut();
        ASSERT_TRUE(vesktest::wheelToTheEnd(*screen->scrollView(), down.x, down.y, 1));
        EXPECT_EQ(offset(), std::max(emailEnd, 0.0f)) << "the description's end";

        ASSERT_TRUE(host::ui::Keyboard::shared().pressTab());
        ASSERT_TRUE(screen->phoneNoTextField()->isFirstResponder());
        step(0.6);
        EXPECT_EQ(offset(), lifted);
        Window::main().sendWheel(down, 1);
        EXPECT_GE(offset(), lift) << "reached from the description";
        close();
    }
    rotate(false);
}

TEST_F(CallCenterLayoutTest, TheKeyboardsHideKeyAndEscapeBringTheFormBackAsItsBackgroundTapDoes)
{
    open();
    layOut();
    const auto placeOf = [](View &view) { return view.convertToWindow(Point{0, 0}); };
    const Point type = placeOf(*screen->questionTypeSelectButton());
    const Point description = placeOf(*screen->responseDetailTextView());

    // Each way of hiding: Escape, then the panel's key.
    const std::vector<std::function<void()>> hides{
        [] { host::ui::Keyboard::shared().hide(); },
        [] {
            auto &panel = static_cast<host::ui::KeyboardPanel &>(*host::ui::Keyboard::shared().panel());
            ASSERT_TRUE(Window::main().tap(*panel.hideKey()));
        },
    };
    for (const auto &hide : hides) {
        ASSERT_TRUE(Window::main().tap(*screen->phoneNoTextField()));
        step(0.6);
        ASSERT_TRUE(screen->phoneNoTextField()->isFirstResponder());
        EXPECT_EQ(placeOf(*screen->questionTypeSelectButton()).y, type.y - 150) << "lifted for the keyboard";
        ASSERT_TRUE(host::ui::Keyboard::shared().panel()->window());

        hide();
        step(0.6);
        EXPECT_FALSE(screen->phoneNoTextField()->isFirstResponder());
        EXPECT_FALSE(host::ui::Keyboard::shared().isVisible());
        EXPECT_EQ(host::ui::Keyboard::shared().panel()->window(), nullptr) << "the panel is gone";
        EXPECT_EQ(placeOf(*screen->questionTypeSelectButton()).y, type.y);
        EXPECT_EQ(placeOf(*screen->responseDetailTextView()).y, description.y);
        EXPECT_TRUE(screen->scrollView()->isScrollEnabled());
    }
}

TEST_F(CallCenterLayoutTest, TheContentSizeFollowsTheKeyboardAndTheOrientation)
{
    open();
    layOut();
    const float w = width();
    const float h = height();
    EXPECT_EQ(screen->scrollView()->contentSize().y, h + 44);
    EXPECT_EQ(screen->scrollView()->contentSize().x, w);

    screen->responseDetailTextView()->becomeFirstResponder();
    EXPECT_TRUE(screen->isKeyboardShowing());
    Window::main().layoutIfNeeded();
    EXPECT_EQ(screen->scrollView()->contentSize().y, h + 44) << "set 0.5 s later";
    step(0.6);
    EXPECT_EQ(screen->scrollView()->contentSize().y, h + 200 + 44);

    // Two passes within 0.5 s: the last one wins.
    screen->responseDetailTextView()->resignFirstResponder();
    Window::main().layoutIfNeeded();
    step(0.2);
    screen->responseDetailTextView()->becomeFirstResponder();
    Window::main().layoutIfNeeded();
    step(0.6);
    EXPECT_EQ(screen->scrollView()->contentSize().y, h + 200 + 44);

    screen->responseDetailTextView()->resignFirstResponder();
    rotate(true);
    layOut();
    EXPECT_EQ(screen->scrollView()->contentSize().y, 500);
    EXPECT_EQ(screen->scrollView()->contentSize().x, width());
    screen->responseDetailTextView()->becomeFirstResponder();
    layOut();
    EXPECT_EQ(screen->scrollView()->contentSize().y, 700);
}

TEST_F(CallCenterLayoutTest, TheLayoutPassPlacesTheOpenOrderPicker)
{
    addOrder("2014-05-01 10:00:00", publishergateway::BookOrder::PaymentFailed, "元宝", 600, "VK1");
    open();
    confirmType(0);
    ASSERT_TRUE(drainUntil([&] { return runningLoaders(Window::main()) == 0 && requestsTo(kQueryPath).size() == 1; }));
    layOut();
    auto picker = screen->abnormalView();
    ASSERT_TRUE(picker);
    const float w = width();
    const float h = height();
    expectFrame(*picker->CblackFrame(), Rect{8, 8, w - 16, 5 * h / 8});
    expectFrame(*picker->contentContainerView(), Rect{7, 32, w - 16 - 14, 5 * h / 8 - 46});
    expectFrame(*picker->CcloseButton(), Rect{8 + w - 16 - 35, picker->CchoseOrderLabel()->frame().y - 10, 33, 33});
}

class CallCenterGoldenTest : public CallCenterLayoutTest
{
protected:
    void shoot(bool landscape, bool sheet, const std::string &golden)
    {
        useScaleOne(landscape ? 480 : 320, landscape ? 320 : 480);
        auto overlay = std::make_unique<OverlayFrame>(landscape ? 480 : 320, landscape ? 320 : 480);
        ASSERT_TRUE(overlay->isReady()) << "no headless EGL surface";
        if (landscape)
            rotate(true);
        open();
        if (sheet)
            screen->questionTypeButtonClicked();
        layOut();
        step(1);
        EXPECT_TRUE(testsupport::matchesGolden(overlay->present(), golden, kTolerance));
    }
};

TEST_F(CallCenterGoldenTest, Portrait)
{
    shoot(false, false, "vesk/callcenter/form_portrait.png");
}

TEST_F(CallCenterGoldenTest, Landscape)
{
    shoot(true, false, "vesk/callcenter/form_landscape.png");
}

TEST_F(CallCenterGoldenTest, TheTypeSheetOpen)
{
    shoot(false, true, "vesk/callcenter/form_type_sheet.png");
}

} // namespace
