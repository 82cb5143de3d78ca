// The view tree's input: hit-testing and touch routing, taps, the first responder with the keyboard it
// brings up, and typing into text fields.
#include "gl/GLSurface.h"
#include "ui/Button.h"
#include "ui/CustomUITextField.h"
#include "ui/Keyboard.h"
#include "ui/TextField.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

using namespace host::ui;

namespace {

// A view that records the touches it is sent.
class TouchLog : public View
{
public:
    // Instances are made only here because the constructor is private, so every log is held by a
    // shared_ptr, as the tree's own views are.
    static std::shared_ptr<TouchLog> create(const Rect &frame)
    {
        // make_shared could not reach the private constructor, hence the plain new.
        return std::shared_ptr<TouchLog>(new TouchLog(frame));
    }
    // All four phases go through record, which adds one entry per touch and not per call: a call
    // carrying two touches would add two.
    void touchesBegan(const std::vector<Touch> &t) override { record("began", t); }
    void touchesMoved(const std::vector<Touch> &t) override { record("moved", t); }
    void touchesEnded(const std::vector<Touch> &t) override { record("ended", t); }
    void touchesCancelled(const std::vector<Touch> &t) override { record("cancelled", t); }

    // phases and local grow together, so the entries at one index describe the same touch.
    std::vector<std::string> phases;
    std::vector<Point> local;

private:
    explicit TouchLog(const Rect &frame) : View(frame) {}
    void record(const char *phase, const std::vector<Touch> &touches)
    {
        for (const Touch &t : touches) {
            phases.push_back(phase);
            // Converted on delivery, so the point depends on where the view sits in the tree at
            // that moment, and it may lie outside the view's bounds.
            local.push_back(convertFromWindow(t.location));
        }
    }
};

std::string describe(const KeyboardNotification &n)
{
    // Indexed by n.name, so this order has to match the values of the notification's names.
    static const char *names[] = {"will-show", "did-show", "will-hide", "did-hide"};
    char buf[160];
    // %g drops trailing zeros, which is why the expected strings read 480 and 0.25. Output longer
    // than the buffer would be cut, not overrun.
    std::snprintf(buf, sizeof buf, "%s (%g,%g,%g,%g)->(%g,%g,%g,%g) %g", names[n.name], n.frameBegin.x,
                  n.frameBegin.y, n.frameBegin.width, n.frameBegin.height, n.frameEnd.x, n.frameEnd.y,
                  n.frameEnd.width, n.frameEnd.height, n.animationDuration);
    return buf;
}

// The main window and the shared keyboard outlive each test, so the fixture sets the window's
// size, listens to the keyboard, and afterwards takes away its observer and the views the test
// left behind.
class ViewInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set anew for each test, since one of them leaves the window in landscape.
        Window::main().setFrame(Rect{0, 0, 320, 480});
        // The observer captures this, so it has to be removed before the fixture is destroyed.
        token = Keyboard::shared().addObserver([this](const KeyboardNotification &n) { heard.push_back(describe(n)); });
    }
    void TearDown() override
    {
        // Removed before the views are, so a hide caused by the clearing below is not recorded in
        // heard.
        Keyboard::shared().removeObserver(token);
        // The list is read again on each turn because each removal shortens it.
        while (!Window::main().subviews().empty()) {
            Window::main().subviews().back()->removeFromSuperview();
        }
        // Checked after the loop: a test may end with a field still focused, and removing that
        // field has to bring the keyboard down.
        EXPECT_FALSE(Keyboard::shared().isVisible()) << "the keyboard leaves with its responder";
    }

    int token = 0;
    std::vector<std::string> heard;
};

TEST_F(ViewInputTest, TouchesGoToTheFrontMostViewThatTakesThemAndStayWithIt)
{
    auto back = TouchLog::create(Rect{0, 0, 320, 480});
    auto panel = TouchLog::create(Rect{100, 100, 100, 100});
    auto inner = TouchLog::create(Rect{10, 10, 20, 20});
    auto label = Label::create("over", Rect{0, 0, 100, 100}); // takes no touches: lets them through
    Window::main().addSubview(back);
    Window::main().addSubview(panel);
    panel->addSubview(inner);
    panel->addSubview(label);

    // The point is (15, 15) in the panel and (5, 5) in inner. The label lies over both, added
    // last, yet the search passes through it.
    EXPECT_EQ(Window::main().hitTest(Point{115, 115}), inner);
    // (50, 50) in the panel, beyond inner, which covers 10 to 30 there.
    EXPECT_EQ(Window::main().hitTest(Point{150, 150}), panel);
    EXPECT_EQ(Window::main().hitTest(Point{5, 5}), back);
    EXPECT_EQ(Window::main().hitTest(Point{-1, 5}), nullptr) << "outside the window";
    inner->setHidden(true);
    EXPECT_EQ(Window::main().hitTest(Point{115, 115}), panel);
    inner->setHidden(false);

    // A drag that leaves the view it began on still reports to that view, in its coordinates.
    EXPECT_TRUE(Window::main().sendTouch(TouchPhase::Began, 7, Point{115, 115}));
    // The point lies over back, but a second Began for finger 7 is refused outright; back's log is
    // checked to be empty below.
    EXPECT_FALSE(Window::main().sendTouch(TouchPhase::Began, 7, Point{5, 5})) << "that finger is down";
    EXPECT_TRUE(Window::main().sendTouch(TouchPhase::Moved, 7, Point{300, 10}));
    EXPECT_TRUE(Window::main().sendTouch(TouchPhase::Ended, 7, Point{300, 10}));
    EXPECT_FALSE(Window::main().sendTouch(TouchPhase::Ended, 7, Point{300, 10})) << "already ended";
    EXPECT_EQ(inner->phases, (std::vector<std::string>{"began", "moved", "ended"}));
    // Inner's corner is at (110, 110) in the window, so 115 becomes 5, and the drag to (300, 10)
    // becomes (190, -100).
    EXPECT_FLOAT_EQ(inner->local[0].x, 5);
    EXPECT_FLOAT_EQ(inner->local[1].x, 190);
    EXPECT_FLOAT_EQ(inner->local[1].y, -100);
    EXPECT_TRUE(back->phases.empty());

    // A view leaving the window mid-touch hears its touch cancelled.
    Window::main().sendTouch(TouchPhase::Began, 8, Point{150, 150});
    // The cancel is delivered during the removal itself, and finger 8 is forgotten with it, so its
    // later Ended finds no view.
    panel->removeFromSuperview();
    EXPECT_EQ(panel->phases, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_FALSE(Window::main().sendTouch(TouchPhase::Ended, 8, Point{150, 150}));
}

TEST_F(ViewInputTest, TapsReachButtonsUnlessSomethingCoversThem)
{
    auto button = Button::create("Pay", Rect{20, 400, 100, 44});
    int taps = 0;
    button->setAction([&] { ++taps; });
    Window::main().addSubview(button);

    // The lookup by text yields the button through its title, and tap reports whether the touch
    // reached the view it was given.
    EXPECT_TRUE(Window::main().tap(*Window::main().findViewByText("Pay")));
    EXPECT_EQ(taps, 1);

    // A finger that slides off before lifting does not tap.
    Window::main().sendTouch(TouchPhase::Began, 1, Point{30, 410});
    // The button covers x 20 to 120 and y 400 to 444, so this release is well outside it.
    Window::main().sendTouch(TouchPhase::Ended, 1, Point{200, 200});
    EXPECT_EQ(taps, 1);

    auto cover = TouchLog::create(Rect{0, 380, 320, 100});
    Window::main().addSubview(cover);
    // The false result does not mean nothing was sent: the touch went to the cover, which logs
    // both its phases.
    EXPECT_FALSE(Window::main().tap(*button)) << "the cover takes it";
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(cover->phases, (std::vector<std::string>{"began", "ended"}));

    cover->removeFromSuperview();
    button->setHidden(true);
    EXPECT_FALSE(Window::main().tap(*button));
    auto loose = Button::create("Loose", Rect{0, 0, 10, 10});
    EXPECT_FALSE(Window::main().tap(*loose)) << "not in the window";
    EXPECT_EQ(taps, 1);
}

TEST_F(ViewInputTest, TheFirstResponderThatTakesTextBringsUpTheKeyboard)
{
    auto account = TextField::create(Rect{20, 100, 280, 30});
    auto password = TextField::create(Rect{20, 140, 280, 30});
    auto button = Button::create("OK", Rect{20, 180, 280, 30});
    Window::main().addSubview(account);
    Window::main().addSubview(password);
    Window::main().addSubview(button);
    EXPECT_FALSE(button->becomeFirstResponder()) << "a button takes no keyboard";
    EXPECT_FALSE(TextField::create()->becomeFirstResponder()) << "not in a window";

    EXPECT_TRUE(Window::main().tap(*account));
    EXPECT_TRUE(account->isFirstResponder());
    // The keyboard is 216 points high and slides up from the bottom edge: 480 - 216 = 264. Both
    // notifications carry the same frames and have arrived by the time tap returns.
    EXPECT_EQ(heard, (std::vector<std::string>{"will-show (0,480,320,216)->(0,264,320,216) 0.25",
                                               "did-show (0,480,320,216)->(0,264,320,216) 0.25"}));
    EXPECT_TRUE(Keyboard::shared().isVisible());

    // Moving to another field keeps the keyboard up.
    EXPECT_TRUE(Window::main().tap(*password));
    EXPECT_TRUE(password->isFirstResponder());
    EXPECT_FALSE(account->isFirstResponder());
    // Still the two from the first field: the change of responder posts neither a hide nor a
    // second show.
    EXPECT_EQ(heard.size(), 2u);

    EXPECT_TRUE(password->resignFirstResponder());
    EXPECT_EQ(Window::main().firstResponder(), nullptr);
    EXPECT_EQ(heard.back(), "did-hide (0,264,320,216)->(0,480,320,216) 0.25");
    EXPECT_EQ(heard[2], "will-hide (0,264,320,216)->(0,480,320,216) 0.25");

    // A landscape window gets the shorter keyboard; removing the responder's screen hides it.
    Window::main().setFrame(Rect{0, 0, 480, 320});
    // Starts the log afresh so that back() below can only be a landscape notification.
    heard.clear();
    auto screen = View::create(Rect{0, 0, 480, 320});
    Window::main().addSubview(screen);
    auto field = TextField::create(Rect{0, 0, 100, 30});
    screen->addSubview(field);
    EXPECT_TRUE(field->becomeFirstResponder());
    // Here the keyboard is 162 points high, so it rests at 320 - 162 = 158.
    EXPECT_EQ(heard.back(), "did-show (0,320,480,162)->(0,158,480,162) 0.25");
    // The field itself is not removed, only its superview; losing the window through an ancestor
    // is enough to resign it.
    screen->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(heard.back(), "did-hide (0,158,480,162)->(0,320,480,162) 0.25");
}

TEST_F(ViewInputTest, TypingGoesToTheFirstResponder)
{
    EXPECT_FALSE(Keyboard::shared().insertText("x")) << "nobody takes text";
    EXPECT_FALSE(Keyboard::shared().deleteBackward());

    auto field = TextField::create(Rect{0, 0, 200, 30});
    field->setPlaceholder("Account");
    Window::main().addSubview(field);
    int changes = 0;
    int returns = 0;
    field->setChangeHandler([&](TextField &) { ++changes; });
    field->setReturnHandler([&](TextField &f) {
        ++returns;
        // The first return leaves the field focused and the second closes it, so one inserted
        // string can cover both cases.
        if (returns == 2) {
            f.resignFirstResponder();
        }
    });
    EXPECT_EQ(field->displayText(), "Account");
    ASSERT_TRUE(field->becomeFirstResponder());

    EXPECT_TRUE(Keyboard::shared().typeCharacter(U'a'));
    EXPECT_TRUE(Keyboard::shared().typeCharacter(0x4E2D)); // 中
    EXPECT_TRUE(Keyboard::shared().typeCharacter(0x1F600));
    EXPECT_FALSE(Keyboard::shared().typeCharacter(0xD800)) << "a lone surrogate";
    // One, three and four bytes; the refused surrogate left nothing behind.
    EXPECT_EQ(field->text(), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // Only the displayed text is masked; text() still gives the real characters, as the deletion
    // below shows.
    field->setSecureTextEntry(true);
    EXPECT_EQ(field->displayText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2") << "one bullet per character";

    EXPECT_TRUE(Keyboard::shared().deleteBackward());
    EXPECT_EQ(field->text(), "a\xE4\xB8\xAD") << "the whole four-byte character went";

    // The return key does not insert; once the handler closes the field the rest is dropped.
    EXPECT_TRUE(Keyboard::shared().insertText("b\nc\nd"));
    // The literal is split because a hex escape takes in every hex digit after it, and b and c are
    // hex digits. The d is missing since the second return had already closed the field.
    EXPECT_EQ(field->text(), "a\xE4\xB8\xAD" "bc");
    EXPECT_EQ(returns, 2);
    EXPECT_FALSE(field->isFirstResponder());
    // Three typed characters, one deletion, then b and c. Returns and the switch to secure entry
    // do not count.
    EXPECT_EQ(changes, 6);

    // Stray continuation bytes at the start go without reading before the text.
    field->setText("\x80\x80");
    // Neither byte starts a character, so a single deletion steps back over both and stops at the
    // beginning of the text.
    field->deleteBackward();
    EXPECT_EQ(field->text(), "");
    field->deleteBackward();
    EXPECT_EQ(field->text(), "");
}

// The desktop pointer, in surface pixels at scale 2, as the window system reports it.
host::PointerEvent pointer(host::PointerEvent::Phase phase, float x, float y)
{
    host::PointerEvent event;
    event.phase = phase;
    event.x = x;
    event.y = y;
    return event;
}

TEST_F(ViewInputTest, ThePointerFocusesAFieldAndNeverReachesAFreedView)
{
    using host::PointerEvent;
    auto field = TextField::create(Rect{10, 10, 200, 30});
    Window::main().addSubview(field);
    // A click in the field (surface pixels are twice its points) gives it the keyboard; typing lands there.
    EXPECT_TRUE(Window::main().sendPointer(pointer(PointerEvent::Began, 60, 40), 2));
    EXPECT_TRUE(Window::main().sendPointer(pointer(PointerEvent::Ended, 60, 40), 2));
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(Keyboard::shared().typeCharacter(U'd'));
    EXPECT_EQ(field->text(), "d");

    // The screen under a pressed pointer is replaced and freed: the release goes nowhere, and typing
    // finds no responder of the old screen.
    auto screen = TouchLog::create(Rect{0, 100, 320, 200});
    Window::main().addSubview(screen);
    EXPECT_TRUE(Window::main().sendPointer(pointer(PointerEvent::Began, 100, 300), 2));
    // A weak pointer watches the view without keeping it alive.
    std::weak_ptr<TouchLog> gone = screen;
    screen->removeFromSuperview();
    field->removeFromSuperview();
    // With the tree's reference gone, this drops the test's own; expired() below then shows that
    // the pressed pointer kept no owning reference.
    screen.reset();
    field.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(Window::main().sendPointer(pointer(PointerEvent::Moved, 110, 300), 2));
    EXPECT_FALSE(Window::main().sendPointer(pointer(PointerEvent::Ended, 110, 300), 2));
    EXPECT_FALSE(Keyboard::shared().typeCharacter(U'x'));

    // The next screen up takes the next click.
    auto next = TouchLog::create(Rect{0, 0, 320, 480});
    Window::main().addSubview(next);
    EXPECT_TRUE(Window::main().sendPointer(pointer(PointerEvent::Began, 100, 300), 2));
    EXPECT_TRUE(Window::main().sendPointer(pointer(PointerEvent::Cancelled, 100, 300), 2));
    ASSERT_EQ(next->phases, (std::vector<std::string>{"began", "cancelled"}));
    // Surface y 300 is 150 points, and this view starts at the window's origin, so the value is
    // unchanged by the conversion.
    EXPECT_FLOAT_EQ(next->local[0].y, 150);
}

// The cases sit at the edges of each encoded length: 0x7F is the last of one byte, 0x7FF of two,
// and 0x10000 the first of four. Zero, a surrogate and a value past 0x10FFFF are refused.
TEST(KeyboardTest, CodePointsBecomeUtf8)
{
    struct Case
    {
        uint32_t codepoint;
        const char *utf8; // null: refused
    } cases[] = {
        {0x41, "A"},          {0x7F, "\x7F"},         {0x80, "\xC2\x80"},     {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"}, {0xFFFD, "\xEF\xBF\xBD"}, {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"}, {0, nullptr}, {0xDC00, nullptr}, {0x110000, nullptr},
    };
    for (const Case &c : cases) {
        // Fresh for each case because appendUtf8 adds to what is there; a refused code point must
        // leave it empty.
        std::string out;
        EXPECT_EQ(Keyboard::appendUtf8(c.codepoint, out), c.utf8 != nullptr) << std::hex << c.codepoint;
        EXPECT_EQ(out, c.utf8 ? c.utf8 : "") << std::hex << c.codepoint;
    }
}

TEST(ViewClassTest, ClassesAreKnownByTheirNamesAndTheirBasesNames)
{
    auto field = CustomUITextField::create();
    EXPECT_TRUE(field->isKindOfClass("CustomUITextField"));
    EXPECT_TRUE(field->isKindOfClass("TextField"));
    EXPECT_TRUE(field->isKindOfClass("View"));
    // The match runs from a class to its bases and not the other way, so a plain TextField does
    // not answer to the derived name.
    EXPECT_FALSE(TextField::create()->isKindOfClass("CustomUITextField"));
    EXPECT_FALSE(field->isKindOfClass("Button"));
    EXPECT_TRUE(Window::main().isKindOfClass("Window"));
}

} // namespace
