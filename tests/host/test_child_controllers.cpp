// Child screens of a container and the swap between two of them; presentation transitions other than
// the slide.
#include "dispatch/Clock.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host::ui;

namespace {

// Transitions count as running for their duration on the host clock: a manual one, moved past them.
class ChildControllers : public ::testing::Test
{
protected:
    void SetUp() override { host::Clock::setCurrent(&clock); }
    void TearDown() override
    {
        // Moves past the longest transition here, 0.5 s, while the clock is still current. The
        // clock is a member and dies with the fixture, so it has to be detached before that.
        clock.advance(5);
        host::Clock::setCurrent(nullptr);
    }
    host::ManualClock clock;
};

TEST_F(ChildControllers, AddMoveRemoveAndSwapViews)
{
    auto parent = ViewController::create();
    auto other = ViewController::create();
    auto blank = ViewController::create();
    auto incoming = ViewController::create();
    parent->addChildViewController(blank);
    parent->view()->addSubview(blank->view());
    // Adding the child sets the parent link. The view is put on by the separate addSubview call
    // above.
    EXPECT_EQ(blank->parentViewController(), parent.get());

    // Not a child yet: refused, nothing moves.
    EXPECT_FALSE(parent->transitionFromViewController(blank, incoming, 0.5, ViewController::TransitionStyle::CrossDissolve));
    EXPECT_EQ(blank->view()->superview(), parent->view().get());

    other->addChildViewController(incoming);
    parent->addChildViewController(incoming); // moves it
    EXPECT_TRUE(other->childViewControllers().empty());
    ASSERT_EQ(parent->childViewControllers().size(), 2u);

    ASSERT_TRUE(parent->transitionFromViewController(blank, incoming, 0.5, ViewController::TransitionStyle::CrossDissolve));
    // The test never adds the incoming view itself: the swap puts it on the parent's view and
    // takes the old one off, both before the clock moves.
    EXPECT_EQ(incoming->view()->superview(), parent->view().get());
    EXPECT_EQ(blank->view()->superview(), nullptr);
    ASSERT_EQ(incoming->view()->transitions().size(), 1u);
    // The style is recorded on the incoming view by its transition name, so CrossDissolve reads as
    // "fade", with the duration passed in.
    EXPECT_EQ(incoming->view()->transitions()[0].kind, "fade");
    EXPECT_DOUBLE_EQ(incoming->view()->transitions()[0].duration, 0.5);

    // The parent's reference was the last one: removal must not free it under its own call.
    std::weak_ptr<ViewController> weak = incoming;
    incoming.reset();
    weak.lock()->removeFromParentViewController();
    EXPECT_TRUE(weak.expired());
    // The swap exchanged the views only. The outgoing screen stayed a child, so removing the
    // incoming one takes the count from 2 to 1.
    EXPECT_EQ(parent->childViewControllers().size(), 1u);
}

// A screen that notes its appearance calls, and whether its view was on its parent's as each came.
class NotingScreen : public ViewController
{
public:
    // Hides ViewController::create(), which knows nothing of this subclass.
    static std::shared_ptr<NotingScreen> create() { return std::shared_ptr<NotingScreen>(new NotingScreen()); }
    void viewWillAppear(bool) override { note("will appear"); }
    void viewDidAppear(bool) override { note("did appear"); }
    void viewWillDisappear(bool) override { note("will disappear"); }
    void viewDidDisappear(bool) override { note("did disappear"); }
    // Not owned, and has to be set before the first appearance call, since note() uses it
    // unchecked. Both screens point to one vector, which keeps the order of calls between them.
    std::vector<std::string> *calls = nullptr;

private:
    void note(const std::string &what)
    {
        // The superview is read at the moment of the call, so an entry such as "blank will
        // disappear (shown)" fixes the call's place relative to the view change.
        calls->push_back(name + " " + what + (view()->superview() ? " (shown)" : " (off)"));
    }

public:
    std::string name;
};

TEST_F(ChildControllers, TheSwapTellsBothChildrenTheyAppearAndDisappear)
{
    std::vector<std::string> calls;
    auto parent = ViewController::create();
    auto blank = NotingScreen::create();
    auto incoming = NotingScreen::create();
    blank->name = "blank";
    incoming->name = "incoming";
    blank->calls = incoming->calls = &calls;
    parent->addChildViewController(blank);
    parent->view()->addSubview(blank->view());
    parent->addChildViewController(incoming);
    ASSERT_TRUE(parent->transitionFromViewController(blank, incoming, 0.5, ViewController::TransitionStyle::CrossDissolve));
    // Both "will" calls come before the views change and both "did" calls after: the old screen is
    // still on and the new one still off in the first pair, and the reverse in the second. All
    // four arrive within the call, with the clock standing still.
    EXPECT_EQ(calls, (std::vector<std::string>{"blank will disappear (shown)", "incoming will appear (off)",
                                               "blank did disappear (off)", "incoming did appear (shown)"}));
}

TEST_F(ChildControllers, FlipPresentationIsRecordedAndInPlaceAtOnce)
{
    Window::main().setFrame(Rect{0, 0, 320, 480});
    auto presenter = ViewController::create();
    Window::main().setRootViewController(presenter);
    auto sheet = ViewController::create();
    sheet->setModalPresentationStyle(ViewController::PresentationStyle::FormSheet);
    sheet->setModalTransitionStyle(ViewController::TransitionStyle::FlipHorizontal);
    bool done = false;
    ASSERT_TRUE(presenter->presentViewController(sheet, true, [&] { done = true; }));
    // Although the presentation is animated and the clock has not moved, the completion has
    // already run. Code that presents a screen this way cannot count on the completion coming
    // later.
    EXPECT_TRUE(done);
    // The sheet is at the top at once; the flip exists only as the recorded transition.
    EXPECT_EQ(sheet->view()->frame().y, 0);
    ASSERT_EQ(sheet->view()->transitions().size(), 1u);
    EXPECT_EQ(sheet->view()->transitions()[0].kind, "flipFromLeft");
    // The main window outlives the test, so the sheet and the root are taken off it, or they would
    // still be there for the next test.
    presenter->dismissViewController(false);
    Window::main().setRootViewController(nullptr);
}

} // namespace
