// The GL view as the keyboard client: first responder on the engine's request, the keyboard news in
// design points with the caret it implies, typing and composition through the IME dispatcher, the view
// shift for an edited field (also on a surface grown after launch), and touches while the keyboard is up
// or an alert comes.
#include "platform/linux/CCEGLView.h"

#include "cocoa/CCSet.h"
#include "text_input_node/CCIMEDispatcher.h"
#include "text_input_node/CCTextFieldTTF.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/CustomUITextField.h"
#include "ui/Keyboard.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include "support/HeadlessDirector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tern2d;
using host::ui::Keyboard;
using host::ui::Window;

namespace {

// What an IME delegate heard of the keyboard, one line per notification.
class KeyboardLog : public CCIMEDelegate
{
public:
    void keyboardWillShow(CCIMEKeyboardNotificationInfo &i) override { record("will-show", i); }
    void keyboardDidShow(CCIMEKeyboardNotificationInfo &i) override { record("did-show", i); }
    void keyboardWillHide(CCIMEKeyboardNotificationInfo &i) override { record("will-hide", i); }
    void keyboardDidHide(CCIMEKeyboardNotificationInfo &i) override { record("did-hide", i); }

    std::vector<std::string> lines;

private:
    // Flattens one notification into text so a test can compare a whole event with one string. %g
    // drops trailing zeros, so 216.0 prints as 216, but a negative zero would print as -0 and fail
    // the comparison. snprintf cuts anything beyond the buffer instead of overrunning it.
    void record(const char *name, const CCIMEKeyboardNotificationInfo &i)
    {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s (%g,%g,%g,%g)->(%g,%g,%g,%g) %g", name, i.begin.origin.x,
                      i.begin.origin.y, i.begin.size.width, i.begin.size.height, i.end.origin.x, i.end.origin.y,
                      i.end.size.width, i.end.size.height, i.duration);
        lines.push_back(buf);
    }
};

// Installed straight on the GL view, ahead of any dispatcher handler, so it shows what the engine
// itself is given. It writes one line per touch, not per call. The view is handed a bare pointer
// to a stack object, hence the tests set the delegate back to null before they end.
class CountingTouchDelegate : public EGLTouchDelegate
{
public:
    void touchesBegan(CCSet *touches, CCEvent *) override { record("began", touches); }
    void touchesMoved(CCSet *touches, CCEvent *) override { record("moved", touches); }
    void touchesEnded(CCSet *touches, CCEvent *) override { record("ended", touches); }
    void touchesCancelled(CCSet *touches, CCEvent *) override { record("cancelled", touches); }
    std::vector<std::string> heard;

private:
    void record(const char *phase, CCSet *touches)
    {
        // The set stores plain objects; the cast holds because the view puts only touches in it.
        for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
            const CCPoint p = static_cast<CCTouch *>(*it)->getLocationInView();
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s %g,%g", phase, p.x, p.y);
            heard.push_back(buf);
        }
    }
};

// A press handler, targeted or standard, that claims every touch and may show an alert from its began, as a
// script's message box. Logs "<name> <phase>".
class AlertingHandler : public CCObject, public CCTouchDelegate
{
public:
    AlertingHandler(std::string name, std::vector<std::string> *log) : name(std::move(name)), log(log) {}
    // Returning true claims the touch; a targeted handler that returned false would hear neither
    // the end nor the cancel of the press.
    bool ccTouchBegan(CCTouch *, CCEvent *) override
    {
        began();
        return true;
    }
    void ccTouchEnded(CCTouch *, CCEvent *) override { log->push_back(name + " ended"); }
    void ccTouchCancelled(CCTouch *, CCEvent *) override { log->push_back(name + " cancelled"); }
    // Standard handlers get the whole set and cannot claim it, so one line is logged per call
    // however many touches it carries.
    void ccTouchesBegan(CCSet *, CCEvent *) override { began(); }
    void ccTouchesEnded(CCSet *, CCEvent *) override { log->push_back(name + " ended"); }
    void ccTouchesCancelled(CCSet *, CCEvent *) override { log->push_back(name + " cancelled"); }
    std::string name;
    // Borrowed: the vector must outlive the handler's registration with the dispatcher.
    std::vector<std::string> *log;
    // Null means the press shows nothing. The test clears it before the second press, or the alert
    // would come up again.
    std::shared_ptr<host::ui::AlertView> alert;

private:
    // Shared by both kinds of handler. The line is logged before the alert is shown, so a
    // cancellation set off by show() can only land after it in the log.
    void began()
    {
        log->push_back(name + " began");
        if (alert) {
            alert->show();
        }
    }
};

class GLViewKeyboardTest : public testsupport::HeadlessDirectorTest
{
protected:
    // The points, keyboard rectangles and caret heights expected below are worked out for this
    // size; a 216-point keyboard then starts at y 264.
    std::pair<int, int> surfaceSize() const override { return {320, 480}; }

    void SetUp() override
    {
        // As TearDown leaves it, also for the first test run.
        host::ui::Screen::setMainScale(1.0f);
        // The base class has to run first: placeViewInWindow asks the director for its view.
        HeadlessDirectorTest::SetUp();
        placeViewInWindow();
    }
    // The window and the screen settings are shared by the whole process, so whatever a test
    // leaves there would reach the next one. The window is emptied before the base class takes
    // down the director.
    void TearDown() override
    {
        Window::main().setRootViewController(nullptr);
        // Each removal shortens the list that the condition reads again, so the loop ends when the
        // window is empty and no iterator is held across a removal.
        while (!Window::main().subviews().empty()) {
            Window::main().subviews().back()->removeFromSuperview();
        }
        host::ui::Screen::setMainScale(1.0f);
        host::ui::Screen::setStatusBarOrientation(1);
        HeadlessDirectorTest::TearDown();
    }

    // The director's view as the app's content: in the main window, which spans it.
    void placeViewInWindow()
    {
        EAGLView &native = eaglView();
        Window::main().setFrame(native.frame());
        // Index 0 puts the GL view behind the window's other subviews, so native views added later
        // lie over the game and get touches first.
        Window::main().insertSubview(director->getOpenGLView()->getEAGLView(), 0);
    }
    // Looked up on each call, since a test may give the director a new view and a kept reference
    // would then point at the old one.
    EAGLView &eaglView() { return *director->getOpenGLView()->getEAGLView(); }
};

TEST_F(GLViewKeyboardTest, KeyboardNewsReachesTheDelegatesInDesignPointsWithTheCaret)
{
    struct Case
    {
        const char *name;
        float screenScale;
        int orientation;
        float designWidth, designHeight; // 0: the frame's own
        ResolutionPolicy policy;
        // Written y-up from the bottom of the design area, start rectangle first. In portrait the
        // keyboard starts just below the edge at -216 and ends at 0; at scale 2 the same 216
        // points become 108.
        const char *didShow;
        // Measured downwards, 12 above the keyboard's top in the upright rows: 480 - 216 - 12 =
        // 252, at half size 480 - 108 - 12 = 360, and with the cut canvas 480 - (216 + 40) - 12 =
        // 212.
        float caretY;
    } cases[] = {
        {"portrait", 1, 1, 0, 0, kResolutionExactFit, "did-show (0,-216,320,216)->(0,0,320,216) 0.25", 252},
        {"design at half size", 1, 1, 160, 240, kResolutionShowAll, "did-show (0,-108,160,108)->(0,0,160,108) 0.25",
         360},
        // A 2.0 screen with the GL view at scale 1: flipped y-up, then doubled to pixels.
        {"double-density screen", 2, 1, 0, 0, kResolutionExactFit, "did-show (0,-432,320,432)->(0,0,320,432) 0.25",
         240 - 432 - 12},
        // The canvas is cut 40 pixels below and above: the keyboard takes the cut part too.
        {"cut canvas", 1, 1, 320, 560, kResolutionNoBorder, "did-show (0,-256,320,256)->(0,0,320,256) 0.25", 212},
        {"upside down", 1, 2, 0, 0, kResolutionExactFit, "did-show (0,480,320,216)->(0,264,320,216) 0.25", -12},
        {"landscape right", 1, 3, 0, 0, kResolutionExactFit, "did-show (480,0,216,320)->(264,0,216,320) 0.25", -12},
        {"landscape left", 1, 4, 0, 0, kResolutionExactFit, "did-show (480,0,216,320)->(264,0,216,320) 0.25", -12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host::ui::Screen::setMainScale(c.screenScale);
        host::ui::Screen::setStatusBarOrientation(c.orientation);
        // A fresh view for each row, so no design size or keyboard state carries over. It is not
        // yet in the window, which is why placeViewInWindow runs again below.
        director->setOpenGLView(new CCEGLView(&surface()));
        if (c.designWidth > 0) {
            director->getOpenGLView()->setDesignResolutionSize(c.designWidth, c.designHeight, c.policy);
        }
        placeViewInWindow();
        // Constructing the log is enough for it to hear the keyboard; nothing here registers it.
        // It has to exist before the keyboard is asked for, and being local to the loop body it
        // starts empty in each row.
        KeyboardLog log;

        director->getOpenGLView()->setIMEKeyboardState(true);
        EXPECT_TRUE(eaglView().isFirstResponder());
        // Both notifications have arrived by the time the request returns. The assertion also
        // guards the indexing below, since it leaves the test when lines are missing.
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_EQ(log.lines[0].substr(0, 9), "will-show");
        EXPECT_EQ(log.lines[1], c.didShow);
        EXPECT_TRUE(eaglView().isKeyboardShown());
        EXPECT_FLOAT_EQ(eaglView().caretRectForPosition().origin.y, c.caretY);
        EXPECT_FLOAT_EQ(eaglView().caretRectForPosition().size.height, 0);

        director->getOpenGLView()->setIMEKeyboardState(false);
        ASSERT_EQ(log.lines.size(), 4u);
        EXPECT_EQ(log.lines[2].substr(0, 9), "will-hide");
        EXPECT_EQ(log.lines[3].substr(0, 8), "did-hide");
        EXPECT_FALSE(eaglView().isKeyboardShown());
        EXPECT_FLOAT_EQ(eaglView().caretRectForPosition().size.width, 0);
        EXPECT_FALSE(eaglView().isFirstResponder());
    }
}

TEST_F(GLViewKeyboardTest, AnAttachedTextFieldTakesTheWindowsTyping)
{
    // Opening the keyboard is tied to the engine's request, so merely sitting in the window does
    // not make the view take focus.
    EXPECT_FALSE(eaglView().canBecomeFirstResponder()) << "not until the engine asks for the keyboard";

    CCTextFieldTTF *field = CCTextFieldTTF::textFieldWithPlaceHolder("Name", "Helvetica", 20);
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(eaglView().isFirstResponder());
    EXPECT_TRUE(Keyboard::shared().isVisible());

    EXPECT_TRUE(Keyboard::shared().typeCharacter(U'h'));
    EXPECT_TRUE(Keyboard::shared().typeCharacter(0x4E2D));
    EXPECT_TRUE(Keyboard::shared().typeCharacter(U'x'));
    EXPECT_TRUE(Keyboard::shared().deleteBackward());
    // The delete took back the x. U+4E2D is three bytes in UTF-8, so the string holds four bytes
    // while the count below is two characters.
    EXPECT_STREQ(field->getString(), "h\xE4\xB8\xAD");
    EXPECT_EQ(field->getCharCount(), 2);

    // Composition: committed once by unmarkText, dropped by other input.
    eaglView().setMarkedText(std::string("ni"));
    eaglView().unmarkText();
    eaglView().unmarkText();
    eaglView().setMarkedText(std::string("zz"));
    Keyboard::shared().insertText("!");
    eaglView().unmarkText();
    // The first unmarkText adds "ni" and the second finds nothing left to commit. "zz" is
    // discarded when "!" is inserted, so the last unmarkText adds nothing either.
    EXPECT_STREQ(field->getString(), "h\xE4\xB8\xADni!");

    // The return key detaches the field, which closes the keyboard.
    EXPECT_TRUE(Keyboard::shared().pressReturn());
    EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    EXPECT_FALSE(eaglView().isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_FALSE(Keyboard::shared().typeCharacter(U'y')) << "nobody takes text now";
    EXPECT_STREQ(field->getString(), "h\xE4\xB8\xADni!");
}

TEST_F(GLViewKeyboardTest, ATouchWhileTheKeyboardIsUpClosesTheNativeTextFieldAndReachesNoHandler)
{
    CountingTouchDelegate touches;
    director->getOpenGLView()->setTouchDelegate(&touches);
    // Lies at y 10 to 40, clear of the later press at y 200, which therefore counts as a touch
    // outside the field.
    auto field = host::ui::CustomUITextField::create(host::ui::Rect{10, 10, 200, 30});
    eaglView().addSubview(field);

    // Without the keyboard the pointer reaches the engine through the window, in pixels.
    surface().mouseButton(0, true, 50, 300);
    surface().mouseButton(0, false, 60, 310);
    // The release reports its own point, not that of the press, and no move is made up for the
    // distance between them.
    EXPECT_EQ(touches.heard, (std::vector<std::string>{"began 50,300", "ended 60,310"}));
    touches.heard.clear();

    ASSERT_TRUE(Window::main().tap(*field));
    ASSERT_TRUE(field->isFirstResponder());
    // The GL view follows the keyboard even though the native field, not the view itself, is first
    // responder.
    ASSERT_TRUE(eaglView().isKeyboardShown());

    // Above the keyboard, which takes the touches over the lower part of the window.
    surface().mouseButton(0, true, 50, 200);
    EXPECT_FALSE(field->isFirstResponder()) << "the touch closed the field";
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_FALSE(eaglView().isKeyboardShown());
    // The keyboard is already down at this point, yet the release is still withheld: it belongs to
    // a press the engine never heard of, and an end without a start would confuse handlers.
    surface().mouseButton(0, false, 50, 200);
    EXPECT_TRUE(touches.heard.empty()) << "neither its start nor its end reached the engine";

    // A native view over the game takes the touches that land on it.
    auto button = host::ui::Button::create("Close", host::ui::Rect{0, 400, 320, 80});
    int taps = 0;
    button->setAction([&] { ++taps; });
    // Covers y 400 to 480, so the press at 440 lands on it and the one at 100 goes past it to the
    // game.
    Window::main().addSubview(button);
    surface().mouseButton(0, true, 100, 440);
    surface().mouseButton(0, false, 100, 440);
    EXPECT_EQ(taps, 1);
    surface().mouseButton(0, true, 100, 100);
    surface().mouseButton(0, false, 100, 100);
    EXPECT_EQ(touches.heard, (std::vector<std::string>{"began 100,100", "ended 100,100"}));
    director->getOpenGLView()->setTouchDelegate(nullptr);
}

TEST_F(GLViewKeyboardTest, APressOnTheSceneWhenAnAlertComesIsCancelledAndItsReleaseReachesNoHandler)
{
    CountingTouchDelegate touches;
    director->getOpenGLView()->setTouchDelegate(&touches);
    surface().mouseButton(0, true, 50, 300);
    auto alert = host::ui::AlertView::create(std::nullopt, std::string("网络异常"), std::string("确定"));
    ASSERT_TRUE(alert->show());
    // The cancel is delivered before show() returns and carries the point of the press, so a
    // handler can finish its state without waiting for a release.
    EXPECT_EQ(touches.heard, (std::vector<std::string>{"began 50,300", "cancelled 50,300"}));
    // Neither the move nor the release may add a line, as the press is over for the scene once
    // cancelled.
    surface().mouseMoved(55, 305);
    surface().mouseButton(0, false, 50, 300);
    EXPECT_EQ(touches.heard.size(), 2u) << "the release reached the scene behind the alert";

    // With the alert gone the scene takes the next press whole.
    ASSERT_TRUE(Window::main().tap(*alert->buttonAtIndex(0)));
    touches.heard.clear();
    surface().mouseButton(0, true, 50, 300);
    surface().mouseButton(0, false, 50, 300);
    EXPECT_EQ(touches.heard, (std::vector<std::string>{"began 50,300", "ended 50,300"}));
    director->getOpenGLView()->setTouchDelegate(nullptr);
}

// Here the alert comes from inside the delivery of the press itself, while the dispatcher is still
// going through its handlers, unlike an alert shown between two events.
TEST_F(GLViewKeyboardTest, EveryHandlerOfAPressWhoseBeganShowsAnAlertHearsItCancelledAndTakesTheNext)
{
    struct Handler
    {
        const char *name;
        bool targeted; // claiming and swallowing; else standard
        bool showsAlert;
    };
    struct Case
    {
        const char *what;
        std::vector<Handler> handlers; // in the order they are offered the press
        // The second handler still hears its began although the first has already shown the alert.
        // The cancels follow once the round is complete, so no handler gets a cancel without a
        // began.
        std::vector<std::string> pressed;
    };
    const Case cases[] = {
        {"a targeted handler", {{"T", true, true}}, {"T began", "T cancelled"}},
        {"a standard handler and one after it",
         {{"S1", false, true}, {"S2", false, false}},
         {"S1 began", "S2 began", "S1 cancelled", "S2 cancelled"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        const auto alert = host::ui::AlertView::create(std::nullopt, std::string("缺少图片"), std::string("确定"));
        std::vector<AlertingHandler *> handlers;
        for (size_t i = 0; i < c.handlers.size(); ++i) {
            const Handler &h = c.handlers[i];
            // Created with one reference owned by this test, which the release at the end of the
            // loop body gives back.
            auto *handler = new AlertingHandler(h.name, &log);
            if (h.targeted) {
                // The index serves as priority and lower values are offered the press first, so
                // the handlers are called in the order of the table.
                director->getTouchDispatcher()->addTargetedDelegate(handler, static_cast<int>(i), true);
            } else {
                director->getTouchDispatcher()->addStandardDelegate(handler, static_cast<int>(i));
            }
            if (h.showsAlert) {
                handler->alert = alert;
            }
            handlers.push_back(handler);
        }

        surface().mouseButton(0, true, 50, 300);
        EXPECT_EQ(log, c.pressed);
        surface().mouseButton(0, false, 50, 300);
        EXPECT_EQ(log, c.pressed) << "the release reached the scene behind the alert";

        // With the alert gone every handler takes the next press whole.
        ASSERT_TRUE(Window::main().tap(*alert->buttonAtIndex(0)));
        // Expected log of an ordinary press: the began of each handler in order, then each ended,
        // for example S1 began, S2 began, S1 ended, S2 ended.
        std::vector<std::string> next;
        for (AlertingHandler *handler : handlers) {
            handler->alert = nullptr;
            next.push_back(handler->name + " began");
        }
        for (AlertingHandler *handler : handlers) {
            next.push_back(handler->name + " ended");
        }
        log.clear();
        surface().mouseButton(0, true, 50, 300);
        surface().mouseButton(0, false, 50, 300);
        EXPECT_EQ(log, next);
        for (AlertingHandler *handler : handlers) {
            // Unregistered before the reference is dropped and before the log goes out of scope,
            // so the next row's press cannot reach a handler writing to a dead vector.
            director->getTouchDispatcher()->removeDelegate(handler);
            handler->release();
        }
    }
}

TEST_F(GLViewKeyboardTest, TheViewShiftsAboveTheKeyboardAndBack)
{
    director->getOpenGLView()->setDesignResolutionSize(160, 240, kResolutionShowAll); // scale 2
    // Taken before any shift; both directions are measured against it.
    const host::ui::Rect original = eaglView().originalRect();
    struct Case
    {
        // The distance is in design points and the frame in view points, so 100 at scale 2 moves
        // it by 200. The direction follows the orientation: up for 1, down for 2, right for 3 and
        // left for 4.
        int orientation;
        float dx, dy;
    } cases[] = {{1, 0, -200}, {2, 0, 200}, {3, 200, 0}, {4, -200, 0}};
    for (const Case &c : cases) {
        host::ui::Screen::setStatusBarOrientation(c.orientation);
        eaglView().doAnimationWhenKeyboardMoveWithDuration(0.25f, 100);
        EXPECT_FLOAT_EQ(eaglView().frame().x, original.x + c.dx) << c.orientation;
        EXPECT_FLOAT_EQ(eaglView().frame().y, original.y + c.dy) << c.orientation;
        // A negative distance does not move the view 60 the other way; it restores the resting
        // frame. That also gives the next orientation an unshifted start. The frame holds its
        // final value at once, whatever the duration.
        eaglView().doAnimationWhenKeyboardMoveWithDuration(0.25f, -30);
        EXPECT_FLOAT_EQ(eaglView().frame().x, original.x) << "a negative distance moves it back";
        EXPECT_FLOAT_EQ(eaglView().frame().y, original.y);
    }
}

TEST_F(GLViewKeyboardTest, OnATallerSurfaceTheKeyboardAndTheShiftCountFromWhereThePictureRests)
{
    // The window keeps its 480 points and its keyboard at their bottom; the picture lies 100 lower.
    ASSERT_TRUE(surface().resize(320, 580));
    // The picture keeps its height of 480 and sits at the bottom of the surface: 580 - 480 = 100.
    EXPECT_FLOAT_EQ(eaglView().frame().y, 100);
    KeyboardLog log;
    director->getOpenGLView()->setIMEKeyboardState(true);
    ASSERT_EQ(log.lines.size(), 2u);
    // The keyboard covers 264 to 480 in the window, which is 164 to 380 within the view. Counted
    // from the view's bottom it ends at 480 - 380 = 100 and starts one keyboard height lower, at
    // 100 - 216 = -116.
    EXPECT_EQ(log.lines[1], "did-show (0,-116,320,216)->(0,100,320,216) 0.25");
    // 100 less than the 252 of the unmoved view, because the view's own top lies 100 lower in the
    // window.
    EXPECT_FLOAT_EQ(eaglView().caretRectForPosition().origin.y, 152);

    eaglView().doAnimationWhenKeyboardMoveWithDuration(0.25f, 40);
    EXPECT_FLOAT_EQ(eaglView().frame().y, 60);
    // Back to its size while shifted: the shift stays, from the new resting place, and goes back to it.
    ASSERT_TRUE(surface().resize(320, 480));
    // The resting place is now 0 and the shift of 40 still applies, giving 0 - 40.
    EXPECT_FLOAT_EQ(eaglView().frame().y, -40);
    eaglView().doAnimationWhenKeyboardMoveWithDuration(0.25f, 0);
    EXPECT_FLOAT_EQ(eaglView().frame().y, 0);
    director->getOpenGLView()->setIMEKeyboardState(false);
}

TEST_F(GLViewKeyboardTest, MadeRootWhileShiftedOnATallerSurfaceItKeepsTheShiftFromWhereThePictureRests)
{
    ASSERT_TRUE(surface().resize(320, 580));
    eaglView().doAnimationWhenKeyboardMoveWithDuration(0.25f, 40);
    ASSERT_FLOAT_EQ(eaglView().frame().y, 60);
    // The window puts its root view at its top; the game's view stays with its picture, shifted.
    const auto game = host::ui::ViewController::create();
    game->setView(director->getOpenGLView()->getEAGLView());
    Window::main().setRootViewController(game);
    // Still 100 - 40. Taking the window's top as the new origin would lose both the resting offset
    // and the shift.
    EXPECT_FLOAT_EQ(eaglView().frame().y, 60);
    EXPECT_FLOAT_EQ(eaglView().frame().height, 480);
    eaglView().doAnimationWhenKeyboardMoveWithDuration(0.25f, 0);
    // Removing the shift leads back to 100, so becoming root did not overwrite the resting place.
    EXPECT_FLOAT_EQ(eaglView().frame().y, 100);
}

TEST_F(GLViewKeyboardTest, AnotherEditBoxTappedPostsTheKeptWillShowAgain)
{
    KeyboardLog log;
    // Before the first keyboard there is no notification to repeat, and the call does nothing.
    eaglView().doAnimationWhenAnotherEditBeClicked();
    EXPECT_TRUE(log.lines.empty()) << "nothing kept yet";

    director->getOpenGLView()->setIMEKeyboardState(true);
    ASSERT_TRUE(eaglView().keyboardShowNotification().has_value());
    // Drops the lines from the opening, so the comparison below sees just what the repeat posts.
    log.lines.clear();
    eaglView().doAnimationWhenAnotherEditBeClicked();
    // The will-show alone is repeated, with the same rectangles and duration and no did-show,
    // since the keyboard is already up.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"will-show (0,-216,320,216)->(0,0,320,216) 0.25"}));
    director->getOpenGLView()->setIMEKeyboardState(false);
}

} // namespace
