// An alert holds the window (DECISIONS D48): behind the front-most alert (or action sheet) no touch, wheel
// turn or key reaches anything, a press in progress behind it when it comes is cancelled, the keyboard
// panel stands behind every alert over the field's screen, and the alert goes only by its buttons. The
// second click of a double click acts on nothing its first brought up, pushed or rebuilt a moment ago (an
// alert, a sheet, a presented screen, a page inside one), nor on what its first uncovered by taking
// something away (DECISIONS D49).
#include "dispatch/Clock.h"
#include "dispatch/Timer.h"
#include "gl/GLSurface.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/KeyboardPanel.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace host::ui;

namespace {

class AlertHoldsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::Clock::setCurrent(&clock);
        Window::main().setFrame(Rect{0, 0, 320, 480});
        // A login form: two fields, a button, and a list the wheel scrolls, all beside where an alert
        // stands (270 points wide, centred).
        form = View::create(Rect{0, 0, 320, 480});
        Window::main().addSubview(form);
        account = TextField::create(Rect{2, 40, 20, 30});
        password = TextField::create(Rect{2, 80, 20, 30});
        login = Button::create("Login", Rect{2, 120, 20, 30});
        login->setAction([this] { ++logins; });
        password->setReturnHandler([this](TextField &) { ++logins; });
        list = ScrollView::create(Rect{298, 0, 22, 200});
        list->setContentSize(Point{22, 1000});
        for (const std::shared_ptr<View> &view : {std::static_pointer_cast<View>(account),
                                                  std::static_pointer_cast<View>(password),
                                                  std::static_pointer_cast<View>(login),
                                                  std::static_pointer_cast<View>(list)})
            form->addSubview(view);
        account->setText("demo");
    }

    void TearDown() override
    {
        host::Clock::setCurrent(nullptr);
        while (!Window::main().subviews().empty())
            Window::main().subviews().back()->removeFromSuperview();
        EXPECT_FALSE(Keyboard::shared().isVisible());
    }

    std::shared_ptr<AlertView> showAlert(const std::string &message)
    {
        auto alert = AlertView::create(std::nullopt, message, std::string("确定"));
        alert->setDismissHandler([this](int index) { dismissed.push_back(index); });
        EXPECT_TRUE(alert->show());
        return alert;
    }

    static bool wheel(float x, float y, float notches)
    {
        host::WheelEvent event;
        event.x = x;
        event.y = y;
        event.notchesY = notches;
        return Window::main().sendWheel(event, 1);
    }

    static Point centreOf(const View &view)
    {
        return view.convertToWindow(Point{view.frame().width / 2, view.frame().height / 2});
    }

    // Every key a person has, as the window's key entry sends them; true when any reached something.
    static bool pressEveryKey()
    {
        Keyboard &keys = Keyboard::shared();
        bool reached = keys.typeCharacter('x');
        reached |= keys.insertText("yz");
        reached |= keys.deleteBackward();
        reached |= keys.pressTab();
        reached |= keys.pressTab(true);
        reached |= keys.pressReturn();
        reached |= keys.hide();
        return reached;
    }

    enum class Over { Alert, Sheet, Screen, ScreenSlidingOut, Panel };
    // An alert, an action sheet, a screen presented over `root` or a plain panel put on the window, brought up
    // and taken away by program, and the one button the clicks land on, whose click counts in `acted` and
    // takes it away (the screen sliding out, for ScreenSlidingOut), with where that button's centre stands
    // once up. Made off the window.
    struct Overlay
    {
        std::function<void()> comeUp, goAway;
        std::shared_ptr<Button> button;
        Point at;
        std::shared_ptr<ViewController> screen;
        std::shared_ptr<AlertView> alert;
    };
    static Overlay overlay(Over over, ViewController &root, int &acted)
    {
        Overlay made;
        ViewController *presenting = &root;
        if (over == Over::Alert) {
            auto alert = AlertView::create(std::nullopt, std::string("账号或密码错误"), std::string("确定"));
            alert->setDismissHandler([&acted](int) { ++acted; });
            made.comeUp = [alert] { EXPECT_TRUE(alert->show()); };
            made.goAway = [alert] { alert->removeFromSuperview(); };
            made.button = alert->buttonAtIndex(0);
            made.alert = alert;
        } else if (over == Over::Sheet) {
            auto sheet = ActionSheet::create(std::string("分享到："), {"会话"}, std::string("取消"));
            sheet->setDismissHandler([&acted](int) { ++acted; });
            made.comeUp = [sheet] { EXPECT_TRUE(sheet->show()); };
            made.goAway = [sheet] { sheet->removeFromSuperview(); };
            made.button = sheet->buttonAtIndex(0);
        } else if (over == Over::Panel) {
            auto panel = View::create(Rect{40, 150, 240, 120});
            made.button = Button::create("×", Rect{0, 50, 240, 44});
            View *holder = panel.get(); // the button's own superview: it lives as long as the button
            made.button->setAction([&acted, holder] {
                ++acted;
                holder->removeFromSuperview();
            });
            panel->addSubview(made.button);
            made.comeUp = [panel] { Window::main().addSubview(panel); };
            made.goAway = [panel] { panel->removeFromSuperview(); };
        } else {
            auto screen = ViewController::create();
            made.button = Button::create("OK", Rect{40, 200, 240, 44});
            const bool slides = over == Over::ScreenSlidingOut;
            made.button->setAction([&acted, presenting, slides] {
                ++acted;
                presenting->dismissViewController(slides);
            });
            screen->view()->addSubview(made.button);
            made.comeUp = [presenting, screen] { EXPECT_TRUE(presenting->presentViewController(screen, false)); };
            made.goAway = [presenting] { presenting->dismissViewController(false); };
            made.screen = screen;
        }
        made.comeUp();
        made.at = centreOf(*made.button);
        made.goAway();
        return made;
    }

    host::ManualClock clock;
    std::shared_ptr<View> form;
    std::shared_ptr<TextField> account, password;
    std::shared_ptr<Button> login;
    std::shared_ptr<ScrollView> list;
    int logins = 0;
    std::vector<int> dismissed;
};

TEST_F(AlertHoldsWindowTest, BehindAnAlertTouchesTheWheelAndKeysReachNothingAndItsButtonAnswers)
{
    auto alert = showAlert("账号或密码错误");
    EXPECT_EQ(Window::main().modalView(), alert.get());

    // Clicks beside the alert: the field takes no caret, the button does not log in, the wheel scrolls
    // nothing; the window's own background (no view there) is no way round either.
    EXPECT_FALSE(Window::main().tap(*account));
    EXPECT_FALSE(Window::main().tap(*login));
    EXPECT_FALSE(Window::main().tapAt(Point{10, 470}));
    EXPECT_FALSE(wheel(309, 100, 3));
    EXPECT_FALSE(Window::main().sendTouch(TouchPhase::Began, 9, centreOf(*account)));
    EXPECT_EQ(Window::main().firstResponder(), nullptr);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(list->contentOffset().y, 0);

    // Keys with nothing being edited: Tab finds no field behind the alert, Escape does not dismiss it.
    EXPECT_FALSE(pressEveryKey());
    EXPECT_EQ(Window::main().firstResponder(), nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(dismissed.empty());

    // The alert's own button still answers a click, and then the form takes input again.
    EXPECT_TRUE(Window::main().tap(*alert->buttonAtIndex(0)));
    EXPECT_EQ(dismissed, std::vector<int>{0});
    EXPECT_EQ(Window::main().modalView(), nullptr);
    EXPECT_TRUE(Window::main().tap(*login));
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(wheel(309, 100, 3));
    EXPECT_EQ(list->contentOffset().y, 3 * View::kWheelNotch);
}

TEST_F(AlertHoldsWindowTest, AFieldBeingEditedWhenTheAlertComesTakesNoKeysAndThePanelStaysBehindTheAlert)
{
    ASSERT_TRUE(Window::main().tap(*password));
    ASSERT_TRUE(Keyboard::shared().insertText("abc"));
    const std::shared_ptr<View> panel = Keyboard::shared().panel();
    ASSERT_TRUE(panel);
    auto alert = showAlert("账号或密码错误");

    EXPECT_FALSE(pressEveryKey());
    EXPECT_EQ(password->text(), "abc");
    EXPECT_EQ(account->text(), "demo");
    EXPECT_EQ(logins, 0) << "Return logged in behind the alert";
    EXPECT_TRUE(password->isFirstResponder()) << "Tab and Escape moved the keys";
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_TRUE(alert->isVisible()) << "Escape dismissed the alert";

    // The keys move under the alert by the program's own doing (not a click): the panel moves to the
    // field's screen but stays behind the alert, whose button it overlaps.
    auto later = View::create(Rect{0, 0, 320, 480});
    Window::main().insertSubview(later, Window::main().subviews().size() - 1);
    auto code = TextField::create(Rect{2, 200, 20, 30});
    later->addSubview(code);
    ASSERT_TRUE(code->becomeFirstResponder());
    const auto &views = Window::main().subviews();
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[2], panel) << "in front of the field's screen";
    EXPECT_EQ(views[3], alert) << "behind the alert";
    const std::shared_ptr<Button> ok = alert->buttonAtIndex(0);
    const Rect okFrame{ok->convertToWindow(Point{0, 0}).x, ok->convertToWindow(Point{0, 0}).y, ok->frame().width,
                       ok->frame().height};
    ASSERT_GT(okFrame.y + okFrame.height, Keyboard::shared().shownFrame().y) << "the fixture shows no overlap";
    EXPECT_TRUE(Window::main().tap(*ok));
    EXPECT_EQ(dismissed, std::vector<int>{0});
    EXPECT_TRUE(Keyboard::shared().insertText("9"));
    EXPECT_EQ(code->text(), "9");
    EXPECT_TRUE(Keyboard::shared().hide());
}

TEST_F(AlertHoldsWindowTest, AKeyboardThatComesUpUnderAlertsStandsBehindTheLowestAndTheFrontMostHolds)
{
    // A taller alert under a short one: its last button lies below the short one's frame.
    auto first = AlertView::create(std::string("Title"), std::string("one"), std::string("A"), {"B", "C"});
    first->setDismissHandler([this](int index) { dismissed.push_back(index); });
    ASSERT_TRUE(first->show());
    auto second = showAlert("two");
    EXPECT_EQ(Window::main().modalView(), second.get());
    // Only the front-most alert takes a click.
    EXPECT_FALSE(Window::main().tap(*first->buttonAtIndex(2)));
    EXPECT_TRUE(dismissed.empty());

    ASSERT_TRUE(account->becomeFirstResponder());
    const auto &views = Window::main().subviews();
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[1], Keyboard::shared().panel()) << "right in front of the form";
    EXPECT_FALSE(Keyboard::shared().insertText("x"));

    EXPECT_TRUE(Window::main().tap(*second->buttonAtIndex(0)));
    EXPECT_EQ(Window::main().modalView(), first.get());
    EXPECT_FALSE(Keyboard::shared().insertText("x"));
    EXPECT_TRUE(Window::main().tap(*first->buttonAtIndex(2)));
    EXPECT_EQ(dismissed, (std::vector<int>{0, 2}));
    EXPECT_TRUE(Keyboard::shared().insertText("x"));
    EXPECT_EQ(account->text(), "demox");
    EXPECT_TRUE(Keyboard::shared().hide());
}

TEST_F(AlertHoldsWindowTest, AScreenPresentedOverAnAlertTakesInputAndAnActionSheetHoldsTheWindowAsAnAlertDoes)
{
    // A screen over the alert takes the touches and the keys in front of it.
    auto alert = showAlert("one");
    auto over = View::create(Rect{0, 300, 320, 180});
    Window::main().addSubview(over);
    auto note = TextField::create(Rect{20, 10, 280, 30});
    over->addSubview(note);
    EXPECT_TRUE(Window::main().tap(*note));
    EXPECT_TRUE(Keyboard::shared().insertText("ok"));
    EXPECT_EQ(note->text(), "ok");
    EXPECT_EQ(Window::main().subviews().back(), Keyboard::shared().panel());
    EXPECT_TRUE(Keyboard::shared().hide());
    over->removeFromSuperview();
    alert->dismissWithClickedButtonIndex(0);

    // The share sheet dims the window: behind it the keys of a field being edited reach nothing either.
    ASSERT_TRUE(account->becomeFirstResponder());
    auto sheet = ActionSheet::create(std::string("分享到："), {"会话"}, std::string("取消"));
    int chosen = -1;
    sheet->setDismissHandler([&](int index) { chosen = index; });
    ASSERT_TRUE(sheet->show());
    EXPECT_FALSE(pressEveryKey());
    EXPECT_EQ(account->text(), "demo");
    EXPECT_TRUE(Window::main().tap(*sheet->buttonAtIndex(1)));
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(Keyboard::shared().insertText("1"));
    EXPECT_EQ(account->text(), "demo1");
    EXPECT_TRUE(Keyboard::shared().hide());
}

TEST_F(AlertHoldsWindowTest, APressInProgressWhenAnAlertOrSheetComesIsCancelledAndOnlyInFrontOfItDoesItGoOn)
{
    const std::function<std::shared_ptr<View>()> shows[] = {
        [this] { return std::static_pointer_cast<View>(showAlert("网络异常")); },
        [] {
            auto sheet = ActionSheet::create(std::string("分享到："), {"会话"}, std::string("取消"));
            EXPECT_TRUE(sheet->show());
            return std::static_pointer_cast<View>(sheet);
        },
        // Put on the window without their show: the press is cancelled as well.
        [] {
            auto alert = AlertView::create(std::nullopt, std::string("网络异常"), std::string("确定"));
            EXPECT_TRUE(Window::main().addSubview(alert));
            return std::static_pointer_cast<View>(alert);
        },
        [] {
            auto sheet = ActionSheet::create(std::string("分享到："), {"会话"}, std::string("取消"));
            EXPECT_TRUE(Window::main().insertSubview(sheet, Window::main().subviews().size()));
            return std::static_pointer_cast<View>(sheet);
        },
    };
    for (size_t i = 0; i < std::size(shows); ++i) {
        SCOPED_TRACE(i);
        const Point at = centreOf(*login);
        ASSERT_TRUE(Window::main().sendTouch(TouchPhase::Began, 7, at));
        ASSERT_TRUE(login->isHighlighted());
        const std::shared_ptr<View> modal = shows[i]();
        EXPECT_FALSE(login->isHighlighted()) << "the press was not cancelled as the alert came";
        EXPECT_FALSE(Window::main().sendTouch(TouchPhase::Moved, 7, at));
        EXPECT_FALSE(Window::main().sendTouch(TouchPhase::Ended, 7, at));
        EXPECT_FALSE(login->isHighlighted());
        EXPECT_EQ(logins, 0) << "the button acted behind the alert";
        modal->removeFromSuperview();
        // The finger is up: the same id begins a new press, which acts.
        ASSERT_TRUE(Window::main().sendTouch(TouchPhase::Began, 7, at));
        ASSERT_TRUE(Window::main().sendTouch(TouchPhase::Ended, 7, at));
        EXPECT_EQ(logins, 1);
        logins = 0;
    }

    // A press on a screen in front of the alert goes on to its end and acts.
    auto alert = showAlert("网络异常");
    auto over = View::create(Rect{0, 300, 320, 180});
    Window::main().addSubview(over);
    auto send = Button::create("Send", Rect{20, 10, 280, 40});
    int sends = 0;
    send->setAction([&] { ++sends; });
    over->addSubview(send);
    const Point at = centreOf(*send);
    ASSERT_TRUE(Window::main().sendTouch(TouchPhase::Began, 8, at));
    EXPECT_TRUE(Window::main().sendTouch(TouchPhase::Moved, 8, Point{at.x + 5, at.y}));
    EXPECT_TRUE(send->isHighlighted());
    EXPECT_TRUE(Window::main().sendTouch(TouchPhase::Ended, 8, Point{at.x + 5, at.y}));
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(alert->isVisible());
}

// The pointer pressed at `at` for `hold` seconds; whether the press was taken.
bool click(host::ManualClock &clock, const Point &at, double hold = 0.1)
{
    const auto report = [&](host::PointerEvent::Phase phase) {
        host::PointerEvent event;
        event.phase = phase;
        event.x = at.x * 2;
        event.y = at.y * 2;
        return Window::main().sendPointer(event, 2);
    };
    const bool taken = report(host::PointerEvent::Began);
    clock.advance(hold);
    report(host::PointerEvent::Ended);
    return taken;
}

TEST_F(AlertHoldsWindowTest, ADoubleClicksSecondPressActsOnNoAlertSheetOrScreenItsFirstBroughtUp)
{
    using Comes = Over;
    struct Case
    {
        const char *what;
        Comes comes;
        double seconds; // from one press's release to the next's start
        float away;     // between the first press and the later ones, which land on what came
        int presses;
        bool acts;
        bool fromAlert = false; // brought up by the button of an alert it replaces
        double firstHold = 0.1; // how long the first press is held
    };
    const Case cases[] = {
        {"alert: a double click", Comes::Alert, 0.15, 0, 2, false},
        {"alert: a double click on the button of the alert before it", Comes::Alert, 0.15, 0, 2, false, true},
        {"alert: a triple click", Comes::Alert, 0.15, 0, 3, false},
        {"alert: a second press 4 points off", Comes::Alert, 0.15, 4, 2, false},
        {"alert: a second press after the interval", Comes::Alert, 0.45, 0, 2, true},
        {"alert: a long first press, the second soon after its release", Comes::Alert, 0.3, 0, 2, false, false, 1},
        {"alert: a quick second press elsewhere", Comes::Alert, 0.15, 20, 2, true},
        {"action sheet: a double click", Comes::Sheet, 0.15, 0, 2, false},
        {"action sheet: a second press after the interval", Comes::Sheet, 0.45, 0, 2, true},
        {"action sheet: a quick second press elsewhere", Comes::Sheet, 0.15, 20, 2, true},
        {"presented screen: a double click", Comes::Screen, 0.15, 0, 2, false},
        {"presented screen: a second press after the interval", Comes::Screen, 0.45, 0, 2, true},
        {"presented screen: a quick second press elsewhere", Comes::Screen, 0.15, 20, 2, true},
    };
    const auto root = ViewController::create();
    Window::main().setRootViewController(root);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // What comes, the button on it the later presses land on, and how it goes again.
        int acted = 0;
        const Overlay over = overlay(c.comes, *root, acted);
        const std::function<void()> &comeUp = over.comeUp, &goAway = over.goAway;
        const std::shared_ptr<Button> &button = over.button;
        const Point on = over.at;

        // A button over the whole window brings it up, or the going of an alert whose button stands there.
        int brought = 0;
        const auto bringUp = [&] {
            ++brought;
            comeUp();
        };
        std::shared_ptr<View> bringer;
        if (c.fromAlert) {
            auto ask = AlertView::create(std::nullopt, std::string("网络异常"), std::string("重试"));
            ask->setDismissHandler([&](int) { bringUp(); });
            ASSERT_TRUE(ask->show());
            bringer = ask;
        } else {
            auto bring = Button::create("Bring", Rect{0, 0, 320, 480});
            bring->setAction(bringUp);
            Window::main().addSubview(bring);
            bringer = bring;
        }
        ASSERT_TRUE(click(clock, Point{on.x - c.away, on.y}, c.firstHold));
        ASSERT_EQ(brought, 1);
        bool taken = false;
        for (int i = 1; i < c.presses; ++i) {
            clock.advance(c.seconds);
            host::PointerEvent down;
            down.x = on.x * 2;
            down.y = on.y * 2;
            taken = Window::main().sendPointer(down, 2);
            EXPECT_EQ(button->isHighlighted(), taken);
            clock.advance(0.1);
            down.phase = host::PointerEvent::Ended;
            Window::main().sendPointer(down, 2);
        }
        EXPECT_EQ(taken, c.acts);
        EXPECT_EQ(acted, c.acts ? 1 : 0);
        EXPECT_EQ(brought, 1) << "the press went to the button behind";

        if (!c.acts) {
            goAway();
        }
        bringer->removeFromSuperview();
        clock.advance(1);
    }
    Window::main().setRootViewController(nullptr);
}

// Only what the first click brought up is spared the second: a plain button takes both clicks, a second
// click lands on what is under it now once what came has gone again, taps by program are each a press of
// their own, and a click remembered on a clock since replaced is no click before this one.
TEST_F(AlertHoldsWindowTest, ADoubleClickElsewhereActsTwice)
{
    const Point at = centreOf(*login);
    ASSERT_TRUE(click(clock, at));
    clock.advance(0.15);
    EXPECT_TRUE(click(clock, at));
    EXPECT_EQ(logins, 2) << "a plain button double-clicked";

    auto alert = AlertView::create(std::nullopt, std::string("账号或密码错误"), std::string("确定"));
    int dismissed = 0;
    alert->setDismissHandler([&](int) { ++dismissed; });
    ASSERT_TRUE(alert->show());
    const Point ok = centreOf(*alert->buttonAtIndex(0));
    alert->removeFromSuperview();
    auto bring = Button::create("Bring", Rect{0, 0, 320, 480});
    int brought = 0;
    bring->setAction([&] {
        ++brought;
        EXPECT_TRUE(alert->show());
    });
    Window::main().addSubview(bring);

    ASSERT_TRUE(click(clock, ok));
    alert->removeFromSuperview();
    clock.advance(0.15);
    EXPECT_TRUE(click(clock, ok)) << "the alert went again: the button under it takes the second click";
    EXPECT_EQ(brought, 2);
    alert->removeFromSuperview();

    clock.advance(1);
    ASSERT_TRUE(Window::main().tapAt(ok));
    clock.advance(0.15);
    EXPECT_TRUE(Window::main().tapAt(ok)) << "a tap by program is no double click's";
    EXPECT_EQ(dismissed, 1);

    clock.advance(1);
    ASSERT_TRUE(click(clock, ok));
    ASSERT_TRUE(alert->isVisible());
    host::ManualClock later;
    host::Clock::setCurrent(&later);
    later.advance(0.15);
    EXPECT_TRUE(click(later, ok)) << "a click timed on the clock before";
    host::Clock::setCurrent(&clock);
    EXPECT_EQ(dismissed, 2);
}

// A view a press began on that its click left in place, taken away by program after the release, leaves
// nothing unseen to the click: the next quick press reaches what is under it now.
TEST_F(AlertHoldsWindowTest, AQuickClickReachesWhatAViewGoneByProgramAfterTheReleaseUncovered)
{
    auto cover = View::create(Rect{0, 0, 320, 480});
    Window::main().addSubview(cover);
    clock.advance(1);
    const Point at = centreOf(*login);
    ASSERT_TRUE(click(clock, at));
    cover->removeFromSuperview();
    clock.advance(0.15);
    EXPECT_TRUE(click(clock, at));
    EXPECT_EQ(logins, 1);
}

// An alert up a while, moved into another of the window's views and gone from there (alone, or with that
// view), is new to the window when a click brings it back: the double click's second press leaves it.
TEST_F(AlertHoldsWindowTest, AViewThatLeftFromInsideAnotherComesAfreshWhenPutBack)
{
    for (const bool holderLeaves : {false, true}) {
        SCOPED_TRACE(holderLeaves ? "left with the view it was in" : "left the view it was in");
        auto alert = AlertView::create(std::nullopt, std::string("账号或密码错误"), std::string("确定"));
        int dismissed = 0;
        alert->setDismissHandler([&](int) { ++dismissed; });
        ASSERT_TRUE(alert->show());
        const Point ok = centreOf(*alert->buttonAtIndex(0));
        clock.advance(1);
        auto holder = View::create(Rect{0, 0, 320, 480});
        Window::main().addSubview(holder);
        ASSERT_TRUE(holder->addSubview(alert));
        if (holderLeaves) {
            holder->removeFromSuperview();
        }
        alert->removeFromSuperview();
        clock.advance(1);

        auto bring = Button::create("Bring", Rect{0, 0, 320, 480});
        bring->setAction([&] { EXPECT_TRUE(alert->show()); });
        Window::main().addSubview(bring);
        ASSERT_TRUE(click(clock, ok));
        ASSERT_TRUE(alert->isVisible());
        clock.advance(0.15);
        EXPECT_FALSE(click(clock, ok));
        EXPECT_EQ(dismissed, 0);

        alert->removeFromSuperview();
        bring->removeFromSuperview();
        holder->removeFromSuperview();
        clock.advance(1);
    }
}

// A view that shows something as a press on it begins (a script's message box).
class ShowsOnPress : public View
{
public:
    static std::shared_ptr<ShowsOnPress> create(const Rect &frame, std::function<void()> shows)
    {
        return std::shared_ptr<ShowsOnPress>(new ShowsOnPress(frame, std::move(shows)));
    }
    void touchesBegan(const std::vector<Touch> &) override
    {
        ++pressed;
        m_shows();
    }
    int pressed = 0;

private:
    ShowsOnPress(const Rect &frame, std::function<void()> shows)
        : View(frame)
        , m_shows(std::move(shows))
    {
    }
    std::function<void()> m_shows;
};

// Later clicks at one place, each 0.1 s long, over an alert, sheet, presented screen or plain panel and the
// button under its button: one up a while takes the click, and a click that takes it away leaves the button
// under it to be seen before the next quick click reaches it.
TEST_F(AlertHoldsWindowTest, AQuickClickReachesWhatHasBeenUpAWhileButNotWhatTheClickBeforeUncovered)
{
    enum class Comes
    {
        LongAgo,            // up a second before the first press
        AsFirstPressBegins, // shown by the view pressed, from its began
        AtFirstRelease,     // shown by the button under it, clicked
        AtFirstReleaseMovedLater, // so, then moved to the front again by program just before the second press
        BetweenByProgram,   // shown after the first release, taken away after the second, by program
        AgainAtItsDismiss,  // up a second before the first press, shown again by its own dismiss handler
    };
    struct Case
    {
        const char *what;
        Over over;
        Comes comes;
        std::vector<double> gaps; // from each release to the next press
        // What each press acted on: 'X' the button on what came, 'B' the button under it, 'P' the view that
        // shows it from its began, '-' nothing (dropped).
        std::string acted;
        double firstHold = 0.1;
    };
    const Case cases[] = {
        {"alert shown from a press's began, held 1 s; a click 0.3 s after", Over::Alert, Comes::AsFirstPressBegins,
         {0.3}, "PX", 1},
        {"alert shown at a release, then clicks every 0.4 s", Over::Alert, Comes::AtFirstRelease, {0.3, 0.3}, "B-X"},
        {"alert shown at a release and moved among the window's views, then clicks every 0.4 s", Over::Alert,
         Comes::AtFirstReleaseMovedLater, {0.3, 0.3}, "B-X"},
        {"alert: a double click, then a click 0.6 s after", Over::Alert, Comes::LongAgo, {0.15, 0.6}, "X-B"},
        {"alert: a triple click, then a click 0.6 s after", Over::Alert, Comes::LongAgo, {0.15, 0.15, 0.6}, "X--B"},
        {"alert: clicks every 0.4 s", Over::Alert, Comes::LongAgo, {0.3, 0.3}, "X-B"},
        {"sheet: a double click, then a click 0.6 s after", Over::Sheet, Comes::LongAgo, {0.15, 0.6}, "X-B"},
        {"sheet: a triple click, then a click 0.6 s after", Over::Sheet, Comes::LongAgo, {0.15, 0.15, 0.6}, "X--B"},
        {"sheet: clicks every 0.4 s", Over::Sheet, Comes::LongAgo, {0.3, 0.3}, "X-B"},
        {"screen: a double click, then a click 0.6 s after", Over::Screen, Comes::LongAgo, {0.15, 0.6}, "X-B"},
        {"screen: a triple click, then a click 0.6 s after", Over::Screen, Comes::LongAgo, {0.15, 0.15, 0.6}, "X--B"},
        {"screen: clicks every 0.4 s", Over::Screen, Comes::LongAgo, {0.3, 0.3}, "X-B"},
        {"sliding screen: a double click, then a click 0.6 s after", Over::ScreenSlidingOut, Comes::LongAgo,
         {0.15, 0.6}, "X-B"},
        {"sliding screen: a triple click, then a click 0.6 s after", Over::ScreenSlidingOut, Comes::LongAgo,
         {0.15, 0.15, 0.6}, "X--B"},
        {"sliding screen: clicks every 0.4 s", Over::ScreenSlidingOut, Comes::LongAgo, {0.3, 0.3}, "X-B"},
        {"alert come and gone by program within a triple click", Over::Alert, Comes::BetweenByProgram, {0.15, 0.15},
         "B-B"},
        {"panel: a double click, then a click 0.6 s after", Over::Panel, Comes::LongAgo, {0.15, 0.6}, "X-B"},
        {"panel: a triple click, then a click 0.6 s after", Over::Panel, Comes::LongAgo, {0.15, 0.15, 0.6}, "X--B"},
        {"panel: clicks every 0.4 s", Over::Panel, Comes::LongAgo, {0.3, 0.3}, "X-B"},
        {"panel shown at a release, then clicks every 0.4 s", Over::Panel, Comes::AtFirstRelease, {0.3, 0.3}, "B-X"},
        {"alert shown from a press's began, held 0.2 s; clicks 0.2 s and 0.3 s after", Over::Alert,
         Comes::AsFirstPressBegins, {0.2, 0.3}, "P-X", 0.2},
        {"alert shown again by its own dismiss handler: a double click, then a click 0.6 s after", Over::Alert,
         Comes::AgainAtItsDismiss, {0.15, 0.6}, "X-X"},
        {"alert shown again by its own dismiss handler: a triple click", Over::Alert, Comes::AgainAtItsDismiss,
         {0.15, 0.15}, "X--"},
    };
    // The clock moves in steps, firing the timers it reaches (a screen's slide out ends by one).
    const auto wait = [this](double seconds) {
        for (; seconds > 1e-9; seconds -= 0.01) {
            clock.advance(std::min(seconds, 0.01));
            host::Timer::fireDueTimers();
        }
    };
    const auto root = ViewController::create();
    Window::main().setRootViewController(root);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.acted.size(), c.gaps.size() + 1);
        int overActed = 0;
        const Overlay over = overlay(c.over, *root, overActed);
        const std::function<void()> &comeUp = over.comeUp, &goAway = over.goAway;
        const std::shared_ptr<Button> &button = over.button;
        const Point on = over.at;
        wait(1); // it comes afresh for the clicks

        int underActed = 0;
        bool shown = false;
        auto under = Button::create("Under", Rect{on.x - 30, on.y - 10, 60, 20});
        under->setAction([&] {
            ++underActed;
            if ((c.comes == Comes::AtFirstRelease || c.comes == Comes::AtFirstReleaseMovedLater) && !shown) {
                shown = true;
                comeUp();
            }
        });
        Window::main().addSubview(under);
        std::shared_ptr<ShowsOnPress> presser;
        if (c.comes == Comes::AsFirstPressBegins) {
            presser = ShowsOnPress::create(under->frame(), comeUp);
            Window::main().addSubview(presser);
        } else if (c.comes == Comes::LongAgo || c.comes == Comes::AgainAtItsDismiss) {
            comeUp();
            wait(1);
        }
        if (c.comes == Comes::AgainAtItsDismiss) {
            // The same alert, not one made anew.
            over.alert->setDismissHandler([&](int) {
                ++overActed;
                if (!shown) {
                    shown = true;
                    comeUp();
                }
            });
        }

        std::string acted;
        for (size_t i = 0; i < c.acted.size(); ++i) {
            if (i > 0) {
                wait(c.gaps[i - 1]);
            }
            // The slide out takes 0.3 s: a quicker click finds the screen still going.
            if (c.comes == Comes::AtFirstReleaseMovedLater && i == 1) {
                const std::shared_ptr<View> alert = Window::main().subviews().back();
                ASSERT_TRUE(button->isDescendantOf(alert.get()));
                ASSERT_TRUE(Window::main().addSubview(alert));
            }
            if (c.over == Over::ScreenSlidingOut && i == 1 && c.gaps[0] < 0.25) {
                ASSERT_TRUE(over.screen->view()->window()) << "the screen had left already: nothing is going";
            }
            const int before[] = {overActed, underActed, presser ? presser->pressed : 0};
            host::PointerEvent report;
            report.x = on.x * 2;
            report.y = on.y * 2;
            const bool taken = Window::main().sendPointer(report, 2);
            if (!taken) {
                EXPECT_FALSE(button->isHighlighted() || under->isHighlighted()) << "a dropped press highlights";
            }
            wait(i == 0 ? c.firstHold : 0.1);
            report.phase = host::PointerEvent::Ended;
            Window::main().sendPointer(report, 2);
            const char took = overActed > before[0]                      ? 'X'
                              : underActed > before[1]                   ? 'B'
                              : presser && presser->pressed > before[2] ? 'P'
                              : taken                                    ? '?'
                                                                         : '-';
            acted += took;
            if (c.comes == Comes::BetweenByProgram && i == 0) {
                comeUp();
            } else if (c.comes == Comes::BetweenByProgram && i == 1) {
                goAway();
            }
        }
        EXPECT_EQ(acted, c.acted);

        if (button->window()) {
            goAway();
        }
        wait(1);
        under->removeFromSuperview();
        if (presser) {
            presser->removeFromSuperview();
        }
    }
    Window::main().setRootViewController(nullptr);
    host::Timer::invalidateAll();
}

// A list whose rows each reload it when clicked, as the login's remembered accounts do when one is removed.
class ReloadingList : public TableViewDataSource, public TableViewDelegate
{
public:
    explicit ReloadingList(std::string &log)
        : m_log(log)
    {
    }
    int numberOfRowsInSection(TableView &, int) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView &table, const IndexPath &) override
    {
        std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier("row");
        return cell ? cell : TableViewCell::create("row");
    }
    void didSelectRowAtIndexPath(TableView &table, const IndexPath &) override
    {
        m_log += 's';
        table.reloadData();
    }

private:
    std::string &m_log;
};

// Later clicks at one place, each 0.1 s long, in a presented navigation screen as the publisher's service
// form stands: 返回 at its bar's left and 查询 at its right, which pushes a page (sliding in) with its own
// 返回 (popping it, sliding out) and a phone icon in those places, a plain button and a list. What the
// first click pushed or uncovered, down to the items the bar puts in for the page on top, takes no quick
// click; what stayed takes every click.
TEST_F(AlertHoldsWindowTest, AQuickClickInsideAPresentedScreenActsOnNoPageTheClickBeforePushedOrUncovered)
{
    enum class On { Back, Query, Plain, Row, Phone };
    struct Case
    {
        const char *what;
        bool pushed; // the page pushed a second before the first press
        On on;
        std::vector<double> gaps; // from each release to the next press
        // What each press acted on: 'b' the form's 返回, 'q' its 查询, 'r' the page's 返回, 'p' its phone
        // icon (which retitles the page, so the bar lays out again), 'x' its plain button, 's' a row of its
        // list, '-' nothing (dropped).
        std::string acted;
    };
    const Case cases[] = {
        {"the page's 返回: a double click, then a click 0.6 s after", true, On::Back, {0.15, 0.6}, "r-b"},
        {"the page's 返回: two clicks 0.4 s apart", true, On::Back, {0.3}, "r-"},
        {"查询: a triple click, then a click 0.6 s after", false, On::Query, {0.12, 0.12, 0.6}, "q--p"},
        {"查询: clicks every 0.4 s", false, On::Query, {0.3, 0.3}, "q-p"},
        {"the page's plain button: a triple click", true, On::Plain, {0.15, 0.15}, "xxx"},
        // The bar lays its items out again, but they stay: nothing came.
        {"the page's phone icon, which retitles the page: a triple click", true, On::Phone, {0.15, 0.15}, "ppp"},
        // The rows the reload puts back are new to the window, as a page pushed in their place would be.
        {"a row that reloads its list: a double click, then a click 0.6 s after", true, On::Row, {0.15, 0.6},
         "s-s"},
    };
    // The clock moves in frames: the timers it reaches fire (the slides end by them), and the window lays
    // out (the bar puts in the top page's items).
    const auto wait = [this](double seconds) {
        for (; seconds > 1e-9; seconds -= 0.01) {
            clock.advance(std::min(seconds, 0.01));
            host::Timer::fireDueTimers();
            Window::main().layoutIfNeeded();
        }
    };
    const auto root = ViewController::create();
    Window::main().setRootViewController(root);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.acted.size(), c.gaps.size() + 1);
        std::string log;
        const auto logs = [&log](char what) { return [&log, what] { log += what; }; };
        auto form = ViewController::create();
        auto formBack = Button::create("返回", Rect{0, 0, 60, 30});
        auto query = Button::create("查询", Rect{0, 0, 44, 30});
        form->navigationItem().setLeftBarButtonItem(BarButtonItem::create(formBack));
        form->navigationItem().setRightBarButtonItem(BarButtonItem::create(query));
        auto page = ViewController::create();
        auto pageBack = Button::create("返回", Rect{0, 0, 60, 30});
        auto phone = Button::create("☎", Rect{0, 0, 44, 30});
        page->navigationItem().setLeftBarButtonItem(BarButtonItem::create(pageBack));
        page->navigationItem().setRightBarButtonItem(BarButtonItem::create(phone));
        auto plain = Button::create("Plain", Rect{40, 200, 240, 44});
        auto list = TableView::create(Rect{0, 300, 320, 132});
        const auto rows = std::make_shared<ReloadingList>(log);
        list->setDataSource(rows);
        list->setDelegate(rows);
        list->reloadData();
        page->view()->addSubview(plain);
        page->view()->addSubview(list);
        auto navigation = NavigationController::create(form);
        NavigationController *stack = navigation.get();
        formBack->setAction(logs('b'));
        query->setAction([&log, stack, page] {
            log += 'q';
            stack->pushViewController(page, true);
        });
        pageBack->setAction([&log, stack] {
            log += 'r';
            stack->popViewController(true);
        });
        phone->setAction([&log, weak = std::weak_ptr<ViewController>(page)] {
            log += 'p';
            if (const auto shown = weak.lock()) {
                shown->setTitle(shown->title() + "☎");
            }
        });
        plain->setAction(logs('x'));
        ASSERT_TRUE(root->presentViewController(navigation, false));
        if (c.pushed) {
            ASSERT_TRUE(navigation->pushViewController(page, false));
        }
        wait(1);
        ASSERT_EQ(list->visibleCells().empty(), !c.pushed);
        std::shared_ptr<View> first = plain;
        if (c.on == On::Back) {
            first = c.pushed ? pageBack : formBack;
        } else if (c.on == On::Query) {
            first = query;
        } else if (c.on == On::Phone) {
            first = phone;
        } else if (c.on == On::Row && c.pushed) {
            first = list->visibleCells().front().second;
        }
        ASSERT_TRUE(first->window()) << "the first press finds nothing";
        const Point on = centreOf(*first);

        std::string acted;
        for (size_t i = 0; i < c.acted.size(); ++i) {
            if (i > 0) {
                wait(c.gaps[i - 1]);
            }
            const size_t before = log.size();
            host::PointerEvent report;
            report.x = on.x * 2;
            report.y = on.y * 2;
            Window::main().sendPointer(report, 2);
            wait(0.1);
            report.phase = host::PointerEvent::Ended;
            Window::main().sendPointer(report, 2);
            acted += log.size() > before ? log.substr(before) : std::string("-");
        }
        EXPECT_EQ(acted, c.acted);

        root->dismissViewController(false);
        wait(1);
    }
    Window::main().setRootViewController(nullptr);
    host::Timer::invalidateAll();
}

} // namespace
