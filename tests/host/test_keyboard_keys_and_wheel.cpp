// The desktop's keys and wheel in the view tree: the keyboard panel drawn in the keyboard's frame with
// its hide key (and Escape) running the screen's own routine, a caret only in the first responder, Tab
// through the screen's fields in reading order, the field Tab or typing goes to brought into sight above
// the panel, and the wheel scrolling the scroll and table views, also while screens come and go under it.
#include "dispatch/Clock.h"
#include "gl/GLSurface.h"
#include "ui/AlertView.h"
#include "ui/Compositor.h"
#include "ui/Keyboard.h"
#include "ui/KeyboardPanel.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace host::ui;

namespace {

class KeysAndWheelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::Clock::setCurrent(&clock);
        Window::main().setFrame(Rect{0, 0, 320, 480});
    }
    void TearDown() override
    {
        host::Clock::setCurrent(nullptr);
        while (!Window::main().subviews().empty()) {
            Window::main().subviews().back()->removeFromSuperview();
        }
        EXPECT_FALSE(Keyboard::shared().isVisible());
    }

    host::ManualClock clock;

    // A screen filling the window, in front of what is there.
    static std::shared_ptr<View> screen()
    {
        auto view = View::create(Rect{0, 0, 320, 480});
        Window::main().addSubview(view);
        return view;
    }
    // A screen's scroll view below a 64-point bar, its content 1000 points high, reaching under the panel
    // (whose top is at 264).
    static std::shared_ptr<ScrollView> formUnderThePanel()
    {
        auto scroll = ScrollView::create(Rect{0, 64, 320, 416});
        scroll->setContentSize(Point{320, 1000});
        screen()->addSubview(scroll);
        return scroll;
    }
    static std::shared_ptr<TextField> field(View &parent, const Rect &frame)
    {
        auto made = TextField::create(frame);
        parent.addSubview(made);
        return made;
    }

    // The wheel at (x, y) points, as the surface reports it at scale 2.
    static bool wheel(float x, float y, float notchesY, float notchesX = 0)
    {
        host::WheelEvent event;
        event.x = x * 2;
        event.y = y * 2;
        event.notchesX = notchesX;
        event.notchesY = notchesY;
        return Window::main().sendWheel(event, 2);
    }
};

const uint8_t *pixel(const host::RgbaImage &image, int x, int y)
{
    return image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
}

// The caret's blue (the system tint) anywhere in the image.
bool showsCaret(const host::RgbaImage &image)
{
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const uint8_t *p = &image.pixels[i];
        if (p[3] > 200 && p[0] < 40 && p[1] > 100 && p[1] < 140 && p[2] > 230)
            return true;
    }
    return false;
}

TEST_F(KeysAndWheelTest, ThePanelStandsInTheKeyboardsFrameWhileAFieldIsEditedAndTakesTheTouchesThere)
{
    auto form = screen();
    auto name = field(*form, Rect{20, 100, 280, 30});
    int behind = 0;
    auto submit = Button::create("Submit", Rect{20, 400, 280, 44});
    submit->setAction([&] { ++behind; });
    form->addSubview(submit);

    ASSERT_TRUE(name->becomeFirstResponder());
    const std::shared_ptr<View> panel = Keyboard::shared().panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isKindOfClass("KeyboardPanel"));
    EXPECT_EQ(panel->superview(), &Window::main());
    EXPECT_EQ(Window::main().subviews().back(), panel) << "in front of the screen";
    const Rect shown = Keyboard::shared().shownFrame();
    EXPECT_EQ(panel->frame().y, shown.y);
    EXPECT_EQ(panel->frame().height, Keyboard::kPortraitHeight);
    // What the window draws there, once the keyboard has slid up, is the panel's grey, not the screen's
    // white.
    form->setBackgroundColor(Color::white());
    clock.advance(Keyboard::kAnimationDuration);
    const host::RgbaImage drawn = Compositor::renderTree(Window::main(), 320, 480, 1);
    const uint8_t *p = pixel(drawn, 4, 300);
    EXPECT_LT(p[0], 230);
    EXPECT_EQ(p[3], 255);

    // The submit button lies under the keyboard: a click there reaches the panel, not the button.
    EXPECT_FALSE(Window::main().tap(*submit));
    EXPECT_EQ(behind, 0);
    EXPECT_TRUE(name->isFirstResponder());

    // The hide key: no routine of the screen's own, so the field resigns; the panel goes with the keyboard.
    auto &key = static_cast<KeyboardPanel &>(*panel).hideKey();
    EXPECT_EQ(key->text(), KeyboardPanel::kHideKeyTitle);
    EXPECT_TRUE(Window::main().tap(*key));
    EXPECT_FALSE(name->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_TRUE(Window::main().tap(*submit));
    EXPECT_EQ(behind, 1);

    // Landscape: the panel is the shorter keyboard's height.
    Window::main().setFrame(Rect{0, 0, 480, 320});
    form->setFrame(Rect{0, 0, 480, 320});
    ASSERT_TRUE(name->becomeFirstResponder());
    EXPECT_EQ(panel->frame().height, Keyboard::kLandscapeHeight);
    EXPECT_EQ(panel->frame().width, 480);
    EXPECT_TRUE(Keyboard::shared().hide());
}

TEST_F(KeysAndWheelTest, ThePanelComesInFrontOfAScreenPresentedLaterWhoseFieldTakesTheKeys)
{
    auto form = screen();
    auto name = field(*form, Rect{20, 100, 280, 30});
    ASSERT_TRUE(name->becomeFirstResponder());
    const std::shared_ptr<View> panel = Keyboard::shared().panel();
    ASSERT_TRUE(panel);
    clock.advance(Keyboard::kAnimationDuration);

    // A screen presented over the form while its field is edited: two fields, and a button where the
    // keyboard stands.
    auto sheet = screen();
    sheet->setBackgroundColor(Color::white());
    auto code = field(*sheet, Rect{20, 60, 280, 30});
    auto phone = field(*sheet, Rect{20, 100, 280, 30});
    int behind = 0;
    auto submit = Button::create("Submit", Rect{20, 400, 280, 44});
    submit->setAction([&] { ++behind; });
    sheet->addSubview(submit);
    ASSERT_EQ(Window::main().subviews().back(), sheet);

    // Its field takes the keys from the one below: the keyboard stays up, its panel in front of the sheet.
    EXPECT_TRUE(Window::main().tap(*code));
    ASSERT_TRUE(code->isFirstResponder());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_EQ(Window::main().subviews().back(), panel) << "the panel is the topmost view";
    EXPECT_FALSE(Window::main().tap(*submit)) << "the keyboard's frame takes the touches";
    EXPECT_EQ(behind, 0);
    auto &key = static_cast<KeyboardPanel &>(*panel).hideKey();
    const Point keyCentre = key->convertToWindow(Point{key->frame().width / 2, key->frame().height / 2});
    const std::shared_ptr<View> hit = Window::main().hitTest(keyCentre);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->isDescendantOf(key.get())) << "a touch at the hide key's place reaches it";

    // An alert shown after stays over the panel, also when the keys move again under it.
    auto alert = AlertView::create(std::nullopt, std::string("Sent"), std::string("OK"));
    ASSERT_TRUE(alert->show());
    ASSERT_TRUE(phone->becomeFirstResponder());
    EXPECT_EQ(Window::main().subviews().back(), alert);
    EXPECT_EQ(Window::main().subviews().end()[-2], panel);
    alert->dismissWithClickedButtonIndex(0);

    // The hide key ends the editing of the sheet's field; the panel goes with the keyboard.
    EXPECT_TRUE(Window::main().tap(*key));
    EXPECT_FALSE(phone->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_TRUE(Window::main().tap(*submit));
    EXPECT_EQ(behind, 1);
}

TEST_F(KeysAndWheelTest, HidingRunsTheScreensOwnRoutineWhereItHasOneAndResignsOtherwise)
{
    auto form = screen();
    auto content = View::create(Rect{0, 0, 320, 480});
    form->addSubview(content);
    auto phone = field(*content, Rect{20, 400, 280, 30});
    // A screen that lifts its form for the keyboard and puts it back in its background tap.
    phone->setShouldBeginEditingHandler([&](TextField &) {
        content->setFrame(Rect{0, -150, 320, 480});
        return true;
    });
    int routines = 0;
    form->setKeyboardHideAction([&] {
        ++routines;
        content->setFrame(Rect{0, 0, 320, 480});
        phone->resignFirstResponder();
    });

    EXPECT_FALSE(Keyboard::shared().hide()) << "nothing is being edited";
    EXPECT_EQ(routines, 0);
    ASSERT_TRUE(phone->becomeFirstResponder());
    EXPECT_EQ(content->frame().y, -150);
    EXPECT_TRUE(Keyboard::shared().hide());
    EXPECT_EQ(routines, 1);
    EXPECT_EQ(content->frame().y, 0) << "the form is back where it was";
    EXPECT_FALSE(Keyboard::shared().isVisible());

    // A routine that leaves the field editing: the field resigns after it.
    form->setKeyboardHideAction([&] { ++routines; });
    ASSERT_TRUE(phone->becomeFirstResponder());
    EXPECT_TRUE(Keyboard::shared().hide());
    EXPECT_EQ(routines, 2);
    EXPECT_FALSE(phone->isFirstResponder());

    // A field that refuses to end editing keeps the keyboard, as it does against a tap.
    phone->setShouldEndEditingHandler([](TextField &) { return false; });
    ASSERT_TRUE(phone->becomeFirstResponder());
    EXPECT_FALSE(Keyboard::shared().hide());
    EXPECT_TRUE(phone->isFirstResponder());
    phone->setShouldEndEditingHandler(nullptr);

    // A routine that takes the whole screen away.
    form->setKeyboardHideAction([&] { form->removeFromSuperview(); });
    EXPECT_TRUE(Keyboard::shared().hide());
    EXPECT_EQ(Window::main().firstResponder(), nullptr);
}

TEST_F(KeysAndWheelTest, OnlyTheFirstResponderShowsACaretAndEveryChangeOfResponderRedraws)
{
    auto form = screen();
    auto account = field(*form, Rect{20, 100, 280, 30});
    auto password = field(*form, Rect{20, 140, 280, 30});
    account->setReturnHandler([](TextField &f) { f.resignFirstResponder(); });
    const auto caretIn = [](TextField &f) {
        return showsCaret(Compositor::renderTree(f, 280, 30, 1));
    };

    ASSERT_TRUE(account->becomeFirstResponder());
    Keyboard::shared().insertText("demo");
    EXPECT_TRUE(caretIn(*account));
    EXPECT_FALSE(caretIn(*password));

    // Return resigns the field and changes nothing else: the tree must still say it changed, or the
    // overlay keeps the old caret.
    uint64_t revision = View::treeRevision();
    EXPECT_TRUE(Keyboard::shared().pressReturn());
    EXPECT_EQ(Window::main().firstResponder(), nullptr);
    EXPECT_GT(View::treeRevision(), revision);
    EXPECT_FALSE(caretIn(*account));

    // A hand-over asks both fields to draw again.
    ASSERT_TRUE(account->becomeFirstResponder());
    const uint64_t accountDraws = account->displayRequestCount();
    const uint64_t passwordDraws = password->displayRequestCount();
    ASSERT_TRUE(password->becomeFirstResponder());
    EXPECT_GT(account->displayRequestCount(), accountDraws);
    EXPECT_GT(password->displayRequestCount(), passwordDraws);
    EXPECT_FALSE(caretIn(*account));
    EXPECT_TRUE(caretIn(*password));

    // The responder's screen goes: the window redraws too.
    revision = View::treeRevision();
    Window::main().forceResign(*password);
    EXPECT_GT(View::treeRevision(), revision);
}

// The top row of the first caret-coloured pixel, or -1 for none.
int caretTop(const host::RgbaImage &image)
{
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            if (p[3] > 200 && p[0] < 40 && p[1] > 100 && p[1] < 140 && p[2] > 230)
                return y;
        }
    }
    return -1;
}

TEST_F(KeysAndWheelTest, ATextViewBeingEditedShowsACaretAfterItsLastLine)
{
    auto form = screen();
    auto description = TextView::create(Rect{20, 200, 280, 120});
    description->setFont("", 15);
    form->addSubview(description);
    const auto render = [&] { return Compositor::renderTree(*description, 280, 120, 1); };

    EXPECT_EQ(caretTop(render()), -1);
    ASSERT_TRUE(description->becomeFirstResponder());
    const int emptyTop = caretTop(render());
    EXPECT_GE(emptyTop, 8);
    EXPECT_LT(emptyTop, 30);

    // Wrapped over several lines, the caret follows the text down.
    Keyboard::shared().insertText("I cannot see my role after the update, and the pets are gone too");
    const int wrappedTop = caretTop(render());
    EXPECT_GT(wrappedTop, emptyTop + 15);

    // Given up, the view keeps its text and loses the caret.
    ASSERT_TRUE(description->resignFirstResponder());
    EXPECT_EQ(caretTop(render()), -1);
}

TEST_F(KeysAndWheelTest, TabGoesThroughTheFieldsAClickCouldReachInReadingOrder)
{
    auto form = screen();
    // Made out of order; the second row's two fields have tops 2 points apart.
    auto bottom = field(*form, Rect{20, 170, 280, 25});
    auto right = field(*form, Rect{170, 140, 130, 30});
    auto left = field(*form, Rect{20, 142, 130, 30});
    auto top = field(*form, Rect{20, 100, 280, 30});
    auto description = TextView::create(Rect{20, 200, 280, 50});
    form->addSubview(description);
    // Under the keyboard once it is up: a click cannot reach it then, Tab still does.
    auto underTheKeyboard = field(*form, Rect{20, 300, 280, 30});
    auto hidden = field(*form, Rect{20, 120, 280, 10});
    hidden->setHidden(true);
    auto covered = field(*form, Rect{20, 60, 280, 30});
    form->addSubview(View::create(Rect{0, 50, 320, 45})); // over the whole of `covered`

    const auto responder = [] { return Window::main().firstResponder(); };
    EXPECT_TRUE(Keyboard::shared().pressTab()) << "nothing edited: the first field";
    EXPECT_EQ(responder(), top.get());
    const std::vector<View *> order{left.get(),        right.get(),            bottom.get(),
                                    description.get(), underTheKeyboard.get(), top.get()};
    for (View *expected : order) {
        EXPECT_TRUE(Keyboard::shared().pressTab());
        EXPECT_EQ(responder(), expected);
    }
    EXPECT_TRUE(Keyboard::shared().pressTab(true));
    EXPECT_EQ(responder(), underTheKeyboard.get()) << "Shift+Tab goes back";
    EXPECT_TRUE(Keyboard::shared().isVisible());

    // A screen presented over the form has its own fields only.
    auto sheet = screen();
    sheet->setBackgroundColor(Color::white());
    auto only = field(*sheet, Rect{20, 20, 280, 30});
    EXPECT_TRUE(Keyboard::shared().pressTab());
    EXPECT_EQ(responder(), only.get());
    EXPECT_FALSE(Keyboard::shared().pressTab()) << "no other field on this screen";
    EXPECT_EQ(responder(), only.get());
}

// Fields a scroll view shows only once scrolled (above its top edge, under a bar, below the window) are in
// Tab's order too and come into its bounds as they take the keys; one covered in the content, or whose
// scroll view a screen in front covers, stays out.
TEST_F(KeysAndWheelTest, TabReachesFieldsScrolledOutOfSightAndBringsThemIntoIt)
{
    auto page = screen();
    auto scroll = ScrollView::create(Rect{0, 64, 320, 200});
    scroll->setContentSize(Point{320, 1000});
    page->addSubview(scroll);
    page->addSubview(View::create(Rect{0, 0, 320, 64})); // a title bar
    View &content = *scroll->contentView();
    auto above = field(content, Rect{20, 100, 280, 30});
    auto shown = field(content, Rect{20, 200, 280, 30});
    auto covered = field(content, Rect{20, 400, 280, 30});
    content.addSubview(View::create(Rect{0, 390, 320, 50}));
    auto below = field(content, Rect{20, 700, 280, 30});
    scroll->setContentOffset(Point{0, 150});
    ASSERT_TRUE(shown->becomeFirstResponder());

    const auto responder = [] { return Window::main().firstResponder(); };
    const struct
    {
        bool backwards;
        View *expected;
        float offset; // the scroll view's, once the field took the keys
    } steps[] = {
        {true, above.get(), 100},  // its centre was under the title bar
        {false, shown.get(), 100}, // in sight already
        {false, below.get(), 530}, // its centre was below the window; `covered` is skipped
        {false, above.get(), 100},
        {true, below.get(), 530},
    };
    for (const auto &step : steps) {
        EXPECT_TRUE(Keyboard::shared().pressTab(step.backwards));
        EXPECT_EQ(responder(), step.expected);
        EXPECT_EQ(scroll->contentOffset().y, step.offset);
    }

    // A screen presented over the form covers its scroll view: none of its fields is reached.
    auto sheet = screen();
    sheet->setBackgroundColor(Color::white());
    auto only = field(*sheet, Rect{20, 20, 280, 30});
    EXPECT_TRUE(Keyboard::shared().pressTab(true));
    EXPECT_EQ(responder(), only.get());
    EXPECT_FALSE(Keyboard::shared().pressTab(true));
    EXPECT_EQ(responder(), only.get());
}

// A scroll view reaching under the panel (top 264): typing into a field it holds under the panel or above
// its top edge first scrolls the field, by the least, into the part the panel leaves in sight (8 points clear
// of the panel), and Tab does the same; a field in sight, or Return in a text field (which types nothing),
// moves nothing.
TEST_F(KeysAndWheelTest, TypingAndTabBringTheFieldAboveThePanel)
{
    auto scroll = formUnderThePanel();
    View &content = *scroll->contentView();
    auto upper = field(content, Rect{20, 100, 280, 30});
    upper->setText("12");
    auto lower = field(content, Rect{20, 300, 280, 30});
    int returns = 0;
    lower->setReturnHandler([&](TextField &) { ++returns; });
    auto notes = TextView::create(Rect{20, 400, 280, 60});
    content.addSubview(notes);

    Keyboard &keys = Keyboard::shared();
    const struct
    {
        const char *what;
        View *field;
        float offset; // before the key
        std::function<bool()> key;
        float offsetAfter;
        std::function<bool()> landed;
        bool shown = true; // the field between the scroll view's top and the panel's after the key
    } cases[] = {
        {"a digit into a field under the panel", lower.get(), 0, [&] { return keys.insertText("7"); }, 138,
         [&] { return lower->text() == "7"; }},
        {"Backspace in a field above the top edge", upper.get(), 120, [&] { return keys.deleteBackward(); }, 100,
         [&] { return upper->text() == "1"; }},
        {"Return in a text view under the panel", notes.get(), 0, [&] { return keys.pressReturn(); }, 268,
         [&] { return notes->text() == "\n"; }},
        {"a digit into a field in sight", upper.get(), 50, [&] { return keys.insertText("3"); }, 50,
         [&] { return upper->text() == "13"; }},
        {"Return in a text field under the panel", lower.get(), 0, [&] { return keys.pressReturn(); }, 0,
         [&] { return returns == 1; }, false},
        {"Tab to a field under the panel", upper.get(), 0, [&] { return keys.pressTab(); }, 138,
         [&] { return lower->isFirstResponder(); }},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        ASSERT_TRUE(each.field->becomeFirstResponder());
        scroll->setContentOffset(Point{0, each.offset});
        EXPECT_TRUE(each.key());
        EXPECT_TRUE(each.landed());
        EXPECT_EQ(scroll->contentOffset().y, each.offsetAfter);
        View &now = *Window::main().firstResponder();
        const float top = now.convertToWindow(Point{0, 0}).y;
        if (each.shown) {
            EXPECT_GE(top, 64);
            EXPECT_LE(top + now.frame().height, keys.shownFrame().y - 8);
        }
    }
}

// A field that names its box (a white box drawn around it, reaching further below it than the 8 points it
// keeps clear of the panel) brings the box whole into sight, by the least scroll, as typing, Tab and a click
// give it the keys; without the box, or with one that is not around it, the field alone comes, and a click
// moves nothing. A box taller than the part above the panel (200 points) leaves the field to come alone.
TEST_F(KeysAndWheelTest, AFieldComesIntoSightWithTheBoxItNames)
{
    auto scroll = formUnderThePanel();
    View &content = *scroll->contentView();
    const auto boxed = [&](const Rect &boxFrame, const Rect &fieldFrame, bool named) {
        auto box = View::create(boxFrame);
        content.addSubview(box);
        auto made = field(*box, fieldFrame);
        if (named) {
            made->setShownWith(box);
        }
        return made;
    };
    auto top = field(content, Rect{20, 20, 280, 30});
    // Content 300..348, the field 315..330: brought alone it would leave 18 points of its box under the panel.
    auto low = boxed(Rect{20, 300, 280, 48}, Rect{22, 15, 200, 15}, true);
    // Side by side at 224..272 in the window at offset 0, their fields at 239..254 in sight above the panel's
    // 264; only the left one names its box.
    auto edge = boxed(Rect{10, 160, 145, 48}, Rect{5, 15, 130, 15}, true);
    auto plain = boxed(Rect{165, 160, 145, 48}, Rect{5, 15, 130, 15}, false);
    auto tall = boxed(Rect{20, 500, 280, 260}, Rect{10, 200, 200, 30}, true);
    auto stray = field(content, Rect{20, 400, 280, 30});
    stray->setShownWith(top); // not around it

    Keyboard &keys = Keyboard::shared();
    const struct
    {
        const char *what;
        View *before; // the first responder before
        View *takes;
        std::function<bool()> act;
        float offsetAfter;
    } cases[] = {
        {"a digit typed", low.get(), low.get(), [&] { return keys.insertText("7"); }, 156},
        {"Tab", plain.get(), low.get(), [&] { return keys.pressTab(); }, 156},
        {"a click, its field in sight and its box not", top.get(), edge.get(), [&] { return Window::main().tap(*edge); },
         16},
        {"a click on the field it already edits", edge.get(), edge.get(), [&] { return Window::main().tap(*edge); }, 0},
        {"a click on a field without a box", top.get(), plain.get(), [&] { return Window::main().tap(*plain); }, 0},
        {"a digit typed, the box taller than the room", tall.get(), tall.get(), [&] { return keys.insertText("7"); },
         538},
        {"a digit typed, the box named not around the field", stray.get(), stray.get(),
         [&] { return keys.insertText("7"); }, 238},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        ASSERT_TRUE(each.before->becomeFirstResponder());
        scroll->setContentOffset(Point{0, 0});
        EXPECT_TRUE(each.act());
        EXPECT_TRUE(each.takes->isFirstResponder());
        EXPECT_EQ(scroll->contentOffset().y, each.offsetAfter);
    }
}

TEST_F(KeysAndWheelTest, TabWhileTheFieldsScreenGoesFocusesNothingOfIt)
{
    auto form = screen();
    auto first = field(*form, Rect{20, 100, 280, 30});
    auto second = field(*form, Rect{20, 140, 280, 30});
    auto behind = View::create(Rect{0, 0, 320, 480});
    Window::main().insertSubview(behind, 0);
    // Leaving the first field replaces its screen (a screen closing when editing ends).
    first->setShouldEndEditingHandler([&](TextField &) {
        form->removeFromSuperview();
        return true;
    });
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_FALSE(Keyboard::shared().pressTab());
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_EQ(Window::main().firstResponder(), nullptr);
    EXPECT_FALSE(second->isFirstResponder()) << "a field of a screen that went";
    EXPECT_FALSE(Keyboard::shared().isVisible()) << "nobody takes the keys";
    EXPECT_FALSE(Keyboard::shared().insertText("x"));
    EXPECT_EQ(second->text(), "");
}

TEST_F(KeysAndWheelTest, TheWheelScrollsByFortyPointsANotchAndNeverPastTheEnds)
{
    auto page = screen();
    auto scroll = ScrollView::create(Rect{0, 40, 320, 400});
    scroll->setContentSize(Point{320, 1000});
    page->addSubview(scroll);
    auto row = View::create(Rect{0, 0, 320, 44});
    scroll->contentView()->addSubview(row);

    EXPECT_TRUE(wheel(160, 60, 1)) << "over a row: the scroll view around it takes the turn";
    EXPECT_EQ(scroll->contentOffset().y, View::kWheelNotch);
    EXPECT_TRUE(wheel(160, 200, 2.5f));
    EXPECT_EQ(scroll->contentOffset().y, 3.5f * View::kWheelNotch);
    EXPECT_TRUE(wheel(160, 200, -10));
    EXPECT_EQ(scroll->contentOffset().y, 0) << "not above the top";
    // 200 turns in a row end at the bottom, exactly.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(wheel(160, 200, 1));
    EXPECT_EQ(scroll->contentOffset().y, scroll->maximumOffsetY());
    EXPECT_EQ(scroll->contentOffset().y, 600);

    // Off the scroll view, sideways, or with scrolling off, nothing moves.
    EXPECT_FALSE(wheel(160, 20, 1));
    EXPECT_FALSE(wheel(160, 200, 0, 1));
    scroll->setScrollEnabled(false);
    EXPECT_FALSE(wheel(160, 200, -1));
    EXPECT_EQ(scroll->contentOffset().y, 600);
    scroll->setScrollEnabled(true);

    // A scroll view whose content fits leaves the turn to the one around it.
    auto inner = ScrollView::create(Rect{0, 700, 320, 100});
    inner->setContentSize(Point{320, 100});
    scroll->contentView()->addSubview(inner);
    ASSERT_EQ(Window::main().hitTest(Point{160, 160})->superview(), inner.get());
    EXPECT_TRUE(wheel(160, 160, -1));
    EXPECT_EQ(scroll->contentOffset().y, 560);
}

// A content view that follows the scroll view's width does so as soon as the frame changes, so a screen's
// layout that then places it for the new width is not undone by the pass that places the content again.
TEST_F(KeysAndWheelTest, TheContentFollowsTheScrollViewsSizeAtOnceAndOnlyOnce)
{
    auto page = screen();
    auto scroll = ScrollView::create(Rect{0, 0, 320, 200});
    scroll->setContentSize(Point{320, 600});
    page->addSubview(scroll);
    auto bar = View::create(Rect{8, 300, 304, 40});
    bar->setAutoresizingMask(View::kFlexibleWidth);
    scroll->contentView()->addSubview(bar);
    ASSERT_TRUE(wheel(160, 100, 1));

    scroll->setFrame(Rect{0, 0, 480, 150});
    EXPECT_EQ(bar->frame().width, 464) << "the bar follows the new width at once";
    // The screen's own layout: the bar for the new width, the content size, then the layout pass.
    bar->setFrame(Rect{8, 300, 464, 40});
    scroll->setContentSize(Point{480, 600});
    Window::main().layoutIfNeeded();
    EXPECT_EQ(bar->frame().width, 464) << "widened a second time";
    EXPECT_EQ(bar->convertToWindow(Point{0, 0}).y, 300 - View::kWheelNotch) << "the offset still moves it";
}

class RowSource : public TableViewDataSource
{
public:
    int numberOfRowsInSection(TableView &, int) override { return 30; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView &table, const IndexPath &path) override
    {
        std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = TableViewCell::create("row");
        cell->textLabel().setText("row " + std::to_string(path.row));
        return cell;
    }
};

TEST_F(KeysAndWheelTest, TheWheelScrollsAListWhoseRowsFollow)
{
    auto page = screen();
    auto table = TableView::create(Rect{0, 0, 320, 440});
    auto source = std::make_shared<RowSource>();
    table->setDataSource(source);
    table->setRowHeight(44);
    page->addSubview(table);
    table->reloadData();
    Window::main().layoutIfNeeded();
    ASSERT_TRUE(table->findViewByText("row 0"));

    for (int i = 0; i < 200; ++i)
        wheel(160, 220, 1);
    Window::main().layoutIfNeeded();
    EXPECT_EQ(table->contentOffset().y, 30 * 44 - 440) << "the last row's bottom at the list's bottom";
    EXPECT_TRUE(table->findViewByText("row 29"));
    EXPECT_FALSE(table->findViewByText("row 0"));
}

// A scroll view whose every scroll runs `onScroll` (a screen that reacts to its list).
class ReactingObserver : public ScrollViewObserver
{
public:
    void scrollViewDidScroll(ScrollView &) override
    {
        if (onScroll)
            onScroll();
    }
    std::function<void()> onScroll;
};

TEST_F(KeysAndWheelTest, AWheelTurnAfterItsScreenWentGoesToTheScreenUpNow)
{
    auto below = screen();
    auto under = ScrollView::create(Rect{0, 0, 320, 480});
    under->setContentSize(Point{320, 2000});
    below->addSubview(under);
    auto above = screen();
    auto list = ScrollView::create(Rect{0, 0, 320, 480});
    list->setContentSize(Point{320, 2000});
    above->addSubview(list);
    auto observer = std::make_shared<ReactingObserver>();
    // The first scroll closes the screen the list is on, and drops the last hold on both.
    observer->onScroll = [&] {
        above->removeFromSuperview();
        above.reset();
        list.reset();
    };
    list->addObserver(observer);
    const std::weak_ptr<View> gone = above;

    EXPECT_TRUE(wheel(160, 240, 1));
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(under->contentOffset().y, 0);
    EXPECT_TRUE(wheel(160, 240, 1)) << "the next turn goes to the screen that is up";
    EXPECT_EQ(under->contentOffset().y, View::kWheelNotch);
    below->removeFromSuperview();
    EXPECT_FALSE(wheel(160, 240, 1)) << "nothing is up: the turn goes nowhere";
}

TEST(SurfaceWheelTest, TheSurfacesWheelReachesItsHandlerInPixelsAndNotchesTowardThePerson)
{
    class Pbuffer : public host::GLSurface
    {
    public:
        bool makeCurrent() override { return true; }
        bool pollEvents() override { return true; }
        int width() const override { return 640; }
        int height() const override { return 960; }
        bool isHeadless() const override { return true; }
        bool resize(int, int) override { return false; }

    protected:
        void present() override {}
        float pixelRatio() const override { return 2; }
    };
    Pbuffer surface;
    std::vector<host::WheelEvent> heard;
    surface.setWheelHandler([&](const host::WheelEvent &event) { heard.push_back(event); });
    surface.mouseWheel(10, 20, 0, -1); // the window system's turn toward the person
    surface.mouseWheel(10, 20, 1, 0);
    surface.mouseWheel(10, 20, 0, 0);
    surface.mouseWheel(10, 20, 0, std::nan(""));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].x, 20);
    EXPECT_EQ(heard[0].y, 40);
    EXPECT_EQ(heard[0].notchesY, 1);
    EXPECT_EQ(heard[1].notchesX, -1);
}

} // namespace
