// Navigation stacks, bar items and the bar's placement; layout passes; button states and actions;
// segmented controls and their appearance; text views; the edit menu and endEditing; notifications by
// sender.
#include "dispatch/Clock.h"
#include "dispatch/NotificationCenter.h"
#include "dispatch/Timer.h"
#include "device/DeviceProfile.h"
#include "ui/Appearance.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/SegmentedControl.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

using namespace host::ui;

namespace {

// A screen that records its lifecycle calls.
class Recording : public ViewController
{
public:
    static std::shared_ptr<Recording> create(std::string name)
    {
        auto screen = std::shared_ptr<Recording>(new Recording());
        screen->name = std::move(name);
        return screen;
    }
    void viewWillAppear(bool) override { log.push_back(name + " will appear"); }
    void viewDidAppear(bool) override { log.push_back(name + " did appear"); }
    void viewWillDisappear(bool) override { log.push_back(name + " will disappear"); }
    void viewDidDisappear(bool) override { log.push_back(name + " did disappear"); }
    void viewWillLayoutSubviews() override { ++layouts; }
    static std::vector<std::string> log;
    std::string name;
    int layouts = 0;
};
std::vector<std::string> Recording::log;

class NavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::Clock::setCurrent(&clock);
        host::DeviceProfile::reset();
        Appearance::reset();
        Recording::log.clear();
        clearWindow();
        Window::main().setFrame(Rect{0, 0, 320, 480});
    }
    void TearDown() override
    {
        Window::main().setRootViewController(nullptr);
        clearWindow();
        host::Timer::invalidateAll();
        Appearance::reset();
        host::DeviceProfile::reset();
        host::Clock::setCurrent(nullptr);
    }
    static void clearWindow()
    {
        while (!Window::main().subviews().empty())
            Window::main().subviews().back()->removeFromSuperview();
    }
    void finish()
    {
        clock.advance(1.0);
        host::Timer::fireDueTimers();
    }
    host::ManualClock clock;
};

TEST_F(NavigationTest, PushPopAndPopToRootKeepOneScreenOnShow)
{
    auto root = Recording::create("root");
    auto navigation = NavigationController::create(root);
    Window::main().setRootViewController(navigation);
    Window::main().layoutIfNeeded();
    EXPECT_EQ(root->navigationController(), navigation.get());
    EXPECT_EQ(root->view()->superview(), navigation->view().get());
    // From version 7 a screen reaches under the 64-point bar unless it asks not to.
    EXPECT_EQ(root->view()->frame().y, 0);
    EXPECT_EQ(navigation->navigationBar().frame().height, 64);

    auto second = Recording::create("second");
    second->setEdgesForExtendedLayout(0);
    auto third = Recording::create("third");
    ASSERT_TRUE(navigation->pushViewController(second, false));
    EXPECT_FALSE(navigation->pushViewController(second, false)) << "already in the stack";
    EXPECT_EQ(second->view()->frame().y, 64);
    EXPECT_EQ(root->view()->superview(), nullptr);
    ASSERT_TRUE(navigation->pushViewController(third, true));
    EXPECT_EQ(second->view()->superview(), navigation->view().get()) << "until the slide ends";
    finish();
    EXPECT_EQ(second->view()->superview(), nullptr);
    EXPECT_EQ(navigation->topViewController(), third.get());

    const auto popped = navigation->popToRootViewController(false);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0], second);
    EXPECT_EQ(popped[1], third);
    EXPECT_EQ(third->navigationController(), nullptr);
    EXPECT_EQ(root->view()->superview(), navigation->view().get());
    EXPECT_EQ(navigation->popViewController(false), nullptr) << "never the root";
    EXPECT_EQ(Recording::log.back(), "root did appear");
    EXPECT_NE(std::find(Recording::log.begin(), Recording::log.end(), "third did disappear"), Recording::log.end());

    navigation->setNavigationBarHidden(true);
    Window::main().layoutIfNeeded();
    EXPECT_TRUE(navigation->navigationBar().isHidden());
}

TEST_F(NavigationTest, BarShowsTheTopScreensTitleAndItemsAndOlderSystemsUseA44PointBar)
{
    host::DeviceProfile profile;
    profile.systemVersion = "6.1";
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    auto root = Recording::create("root");
    root->setTitle("标题");
    auto navigation = NavigationController::create(root);
    Window::main().setRootViewController(navigation);
    auto left = View::create(Rect{0, 0, 74, 32});
    auto right = View::create(Rect{0, 0, 40, 40});
    root->navigationItem().setLeftBarButtonItem(BarButtonItem::create(left));
    root->navigationItem().setRightBarButtonItem(BarButtonItem::create(right));
    Window::main().layoutIfNeeded();
    NavigationBar &bar = navigation->navigationBar();
    EXPECT_EQ(bar.frame().height, 44);
    EXPECT_EQ(bar.title(), "标题");
    EXPECT_EQ(root->view()->frame().y, 44) << "below the bar before version 7";
    EXPECT_EQ(left->superview(), &bar);
    EXPECT_EQ(left->frame().x, NavigationBar::kItemMargin);
    EXPECT_EQ(left->frame().y, 6);
    EXPECT_EQ(right->frame().x, 320 - NavigationBar::kItemMargin - 40);
    root->navigationItem().setLeftBarButtonItem(nullptr);
    Window::main().layoutIfNeeded();
    EXPECT_EQ(left->superview(), nullptr);
    // The rotation answers are the top screen's.
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), root->supportedInterfaceOrientations());
}

TEST_F(NavigationTest, LayoutPassesRunTheControllersHookAndOnlyForMarkedViews)
{
    auto screen = Recording::create("s");
    auto view = screen->view();
    view->layoutIfNeeded();
    EXPECT_EQ(screen->layouts, 1);
    view->layoutIfNeeded();
    EXPECT_EQ(screen->layouts, 1) << "nothing marked";
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(screen->layouts, 2);
}

TEST_F(NavigationTest, ButtonStatesAndActions)
{
    auto button = Button::create("b", Rect{0, 0, 50, 20});
    auto normal = Image::filled(Color::white(), 2, 2);
    auto pressed = Image::filled(Color::black(), 2, 2);
    button->setBackgroundImage(normal);
    button->setBackgroundImage(pressed, Button::State::Highlighted);
    button->setTitleColor(Color{1, 0, 0, 1}, Button::State::Highlighted);
    EXPECT_EQ(button->currentState(), Button::State::Normal);
    button->setSelected(true);
    EXPECT_EQ(button->currentState(), Button::State::Selected);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentState(), Button::State::Highlighted);
    EXPECT_EQ(button->titleColor(Button::State::Selected).b, 1.0f) << "unset states use the normal colour";
    EXPECT_EQ(button->backgroundImage(Button::State::Selected), nullptr);

    int first = 0;
    int second = 0;
    button->addAction([&first] { ++first; });
    button->addAction([&second] { ++second; });
    button->addAction(nullptr);
    EXPECT_EQ(button->actionCount(), 2u);
    EXPECT_TRUE(button->tap());
    EXPECT_EQ(first + second, 2);
    button->setAction([&first] { first += 10; });
    EXPECT_TRUE(button->tap());
    EXPECT_EQ(first, 11);
    EXPECT_EQ(second, 1);
    button->removeAllActions();
    EXPECT_FALSE(button->tap());

    auto sized = Button::create("", Rect{5, 5, 0, 0});
    sized->setBackgroundImage(Image::filled(Color::white(), 30, 12));
    sized->sizeToFit();
    EXPECT_EQ(sized->frame().width, 15) << "pixels over the scale of 2";
    EXPECT_EQ(sized->frame().height, 6);
}

TEST_F(NavigationTest, SegmentedControlsTakeTheAppearanceInForceWhenMade)
{
    int changes = 0;
    auto plain = SegmentedControl::create({"a", "b", "c"}, Rect{0, 0, 90, 30});
    Appearance::segmentedControl().titleAttributes[kControlStateNormal].fontSize = 14;
    auto styled = SegmentedControl::create({"a", "b"}, Rect{0, 0, 90, 30});
    EXPECT_TRUE(plain->looks().titleAttributes.empty());
    EXPECT_EQ(styled->looks().titleAttributes.at(kControlStateNormal).fontSize.value_or(0), 14);
    Appearance::reset();
    EXPECT_TRUE(SegmentedControl::create({"a"})->looks().titleAttributes.empty());

    Window::main().addSubview(plain);
    plain->setValueChangedAction([&changes] { ++changes; });
    EXPECT_TRUE(Window::main().tapAt(Point{75, 15}));
    EXPECT_EQ(plain->selectedSegmentIndex(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(plain->tapSegment(2));
    EXPECT_EQ(changes, 1) << "no change, no action";
    EXPECT_FALSE(plain->tapSegment(3));
    plain->setMomentary(true);
    plain->tapSegment(0);
    EXPECT_EQ(plain->selectedSegmentIndex(), -1);
}

TEST_F(NavigationTest, TextViewsPostTheirChangesAndEndEditingForcesTheKeyboardDown)
{
    auto container = View::create(Rect{0, 0, 320, 480});
    Window::main().addSubview(container);
    auto textView = TextView::create(Rect{0, 0, 200, 100});
    auto field = TextField::create(Rect{0, 120, 200, 30});
    container->addSubview(textView);
    container->addSubview(field);
    std::vector<const void *> fromView;
    std::vector<const void *> fromAny;
    auto &centre = host::NotificationCenter::defaultCenter();
    const int one = centre.addObserver(host::UITextViewTextDidChangeNotification, textView.get(),
                                       [&](const host::Notification &n) { fromView.push_back(n.object); });
    const int any = centre.addObserver(host::UITextFieldTextDidChangeNotification, nullptr,
                                       [&](const host::Notification &n) { fromAny.push_back(n.object); });
    ASSERT_TRUE(textView->becomeFirstResponder());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    Keyboard::shared().insertText("好");
    Keyboard::shared().deleteBackward();
    EXPECT_EQ(textView->text(), "");
    EXPECT_EQ(fromView, (std::vector<const void *>{textView.get(), textView.get()}));
    textView->setText("set");
    EXPECT_EQ(fromView.size(), 2u) << "setting the text posts nothing";
    centre.postNotification(host::UITextViewTextDidChangeNotification, field.get());
    EXPECT_EQ(fromView.size(), 2u) << "another sender";

    ASSERT_TRUE(field->becomeFirstResponder());
    Keyboard::shared().insertText("x");
    EXPECT_EQ(fromAny, (std::vector<const void *>{field.get()}));
    field->setShouldEndEditingHandler([](TextField &) { return false; });
    EXPECT_FALSE(container->endEditing(false));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(container->endEditing(true));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    centre.removeObserver(one);
    centre.removeObserver(any);
}

TEST_F(NavigationTest, TextViewsAskBeforeEachTypedChangeAndScrollViewsCanIgnoreTheFinger)
{
    auto textView = TextView::create(Rect{0, 0, 200, 100});
    Window::main().addSubview(textView);
    std::vector<std::string> asked;
    int posted = 0;
    auto &centre = host::NotificationCenter::defaultCenter();
    const int observer = centre.addObserver(host::UITextViewTextDidChangeNotification, textView.get(),
                                            [&](const host::Notification &) { ++posted; });
    textView->setShouldChangeHandler([&](TextView &view, const std::string &replacement) {
        asked.push_back(replacement);
        if (replacement == "!") {
            view.setText("cut"); // the handler may rewrite the text while refusing
            return false;
        }
        return replacement != "x";
    });
    ASSERT_TRUE(textView->becomeFirstResponder());
    for (const char *typed : {"a", "x", "b"})
        Keyboard::shared().insertText(typed);
    Keyboard::shared().deleteBackward();
    EXPECT_EQ(textView->text(), "a");
    Keyboard::shared().insertText("!");
    EXPECT_EQ(textView->text(), "cut");
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "x", "b", "", "!"}));
    EXPECT_EQ(posted, 3) << "refused changes post nothing";
    centre.removeObserver(observer);

    auto scroll = ScrollView::create(Rect{0, 0, 320, 200});
    scroll->setContentSize(Point{320, 600});
    Window::main().addSubview(scroll);
    scroll->setScrollEnabled(false);
    scroll->dragBy(-100);
    Window::main().sendTouch(TouchPhase::Began, 1, Point{100, 150});
    Window::main().sendTouch(TouchPhase::Moved, 1, Point{100, 60});
    Window::main().sendTouch(TouchPhase::Ended, 1, Point{100, 50});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    scroll->setScrollEnabled(true);
    scroll->dragBy(-100);
    EXPECT_GT(scroll->contentOffset().y, 0);
}

} // namespace
