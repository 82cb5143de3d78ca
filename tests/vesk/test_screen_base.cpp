// The SDK screen base: rotation answers from the game's orientation list, bar items, the back item of
// each system version, the redrawn view on layout passes, the bar look, and the network-error alert.
#include "VeskScreenTest.h"

#include "Core/TZMGBaseViewController.h"
#include "CustomUI/TZMGViewFactories.h"

#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/SegmentedControl.h"

using host::ui::AlertView;
using host::ui::Button;
using host::ui::Window;

namespace {

// The tests set the orientation list, the system version and the alerts by hand, then ask a screen
// directly for its answers. The version has to be set before a screen is created, because parts of
// its look are chosen from it.
class ScreenBaseTest : public VeskScreenTest
{
protected:
    // Replaces the list in the shared game info, which screens read when asked, so a change also
    // reaches screens that already exist.
    static void setOrientations(std::vector<std::string> list)
    {
        TZMGGameInfo::sharedInstance()->interfaceArr = std::move(list);
    }
    // Returns the first alert among the window's direct subviews, or null when there is none. The
    // class check by name is what makes the static cast valid.
    static std::shared_ptr<AlertView> shownAlert()
    {
        for (const auto &view : Window::main().subviews()) {
            if (view->isKindOfClass("AlertView"))
                return std::static_pointer_cast<AlertView>(view);
        }
        return nullptr;
    }
};

TEST_F(ScreenBaseTest, RotationFollowsTheOrientationListAtEachCall)
{
    struct Case
    {
        std::vector<std::string> list;
        unsigned mask;
        bool rotates;
    };
    // The entries are mask bits joined with OR: 8 and 16 give 24, and all four give 30. The
    // repeated "2" leaves 30 where a sum would give 32. An empty list counts as all four, and only
    // the single-entry list refuses to rotate.
    const Case cases[] = {
        {{"8"}, 8, false},
        {{"8", "16"}, 24, true},
        {{"2", "4", "8", "16"}, 30, true},
        {{}, 30, true},
        {{"2", "4", "8", "16", "2"}, 30, true},
    };
    // One screen serves all the cases, so an answer kept from an earlier list would show up as a
    // wrong mask.
    auto screen = TZMGBaseViewController::create();
    for (const Case &c : cases) {
        setOrientations(c.list);
        EXPECT_EQ(screen->supportedInterfaceOrientations(), c.mask) << c.list.size() << " entries";
        EXPECT_EQ(screen->shouldAutorotate(), c.rotates) << c.list.size() << " entries";
    }
    EXPECT_EQ(screen->preferredStatusBarStyle(), 1);
    EXPECT_FALSE(screen->prefersStatusBarHidden());
}

TEST_F(ScreenBaseTest, BeforeVersionSixTheOlderQuestionWalksTheValues)
{
    setProfile("5.1");
    // Before version 6 the list holds orientation values, not mask bits.
    setOrientations({"3", "4"});
    auto screen = TZMGBaseViewController::create();
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(1));
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(3));
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(4));
    setOrientations({});
    // An empty list refuses here, unlike the mask above, where an empty list allows every
    // orientation.
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(3));
}

TEST_F(ScreenBaseTest, SideOneIsTheRightItemAndAnyOtherTheLeft)
{
    auto screen = TZMGBaseViewController::create();
    auto right = host::ui::BarButtonItem::create(host::ui::View::create());
    auto left = host::ui::BarButtonItem::create(host::ui::View::create());
    screen->setNavigationBarItem(right, 1);
    // 2 stands for any side other than 1; both items are checked afterwards, so the second call
    // must not disturb the first one's item.
    screen->setNavigationBarItem(left, 2);
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), right);
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem(), left);
    // This replaces the right item set above. Without a target and an action the button is still
    // created and sized.
    screen->addRightBarItemWithTitle("完成", nullptr, nullptr);
    ASSERT_TRUE(screen->navigationItem().rightBarButtonItem());
    auto button = std::static_pointer_cast<Button>(screen->navigationItem().rightBarButtonItem()->customView());
    EXPECT_EQ(button->title(), "完成");
    EXPECT_GT(button->frame().width, 0) << "sized to its title";
}

TEST_F(ScreenBaseTest, BackItemHasTheFrameAndInsetsOfEachVersion)
{
    struct Case
    {
        const char *version;
        host::ui::EdgeInsets title;
        host::ui::EdgeInsets image;
    };
    // The title's left inset and the image's right inset differ between the versions. The loop
    // compares the title's left and top and the image's left and right; the other insets are
    // listed but not checked.
    const Case cases[] = {
        {"7.1", {5, -68, 5, 0}, {5, -10, 5, 0}},
        {"6.1", {5, -60, 5, 0}, {5, -10, 5, 18}},
    };
    for (const Case &c : cases) {
        setProfile(c.version);
        auto screen = TZMGBaseViewController::create();
        auto target = std::make_shared<int>(0);
        auto image = vesk::imageNamedFromTZMGBundle("back_.png");
        // The action captures nothing and gets its target as an argument. Capturing the shared
        // pointer would keep the counter alive and defeat the weak-target check below.
        auto item = screen->addLeftBarItemWithTitle("返回", image, target, [](const vesk::Object &t, const vesk::Object &) {
            ++*std::static_pointer_cast<int>(t);
        });
        auto button = std::static_pointer_cast<Button>(item->customView());
        EXPECT_EQ(button->frame().width, 74) << c.version;
        EXPECT_EQ(button->frame().height, 32) << c.version;
        EXPECT_EQ(button->titleEdgeInsets().left, c.title.left) << c.version;
        EXPECT_EQ(button->titleEdgeInsets().top, c.title.top) << c.version;
        EXPECT_EQ(button->imageEdgeInsets().left, c.image.left) << c.version;
        EXPECT_EQ(button->imageEdgeInsets().right, c.image.right) << c.version;
        EXPECT_EQ(button->image(Button::State::Normal), image);
        EXPECT_EQ(button->image(Button::State::Highlighted), image);
        EXPECT_EQ(button->title(), "返回");
        // The call only builds the item and returns it; the caller installs it, for instance with
        // setNavigationBarItem.
        EXPECT_FALSE(screen->navigationItem().leftBarButtonItem()) << "not installed";
        EXPECT_TRUE(button->tap());
        EXPECT_EQ(*target, 1);
        // The button holds its target weakly: a tap after the target went reaches nothing.
        std::weak_ptr<int> weakTarget = target;
        target.reset();
        // An expired pointer proves that neither the button, the item nor the screen held a strong
        // reference to the target.
        EXPECT_TRUE(weakTarget.expired());
        button->tap();
    }
}

TEST_F(ScreenBaseTest, TheTaggedViewIsRedrawnOnEveryLayoutPass)
{
    auto screen = TZMGBaseViewController::create();
    auto tagged = host::ui::View::create();
    tagged->setTag(TZMGBaseViewController::kRedrawnViewTag);
    screen->view()->addSubview(tagged);
    for (int pass = 1; pass <= 3; ++pass) {
        const uint64_t before = tagged->displayRequestCount();
        // Without this mark layoutIfNeeded would have nothing to do, and no pass would take place.
        // The exact count below also catches a view redrawn twice in one pass.
        screen->view()->setNeedsLayout();
        screen->view()->layoutIfNeeded();
        EXPECT_EQ(tagged->displayRequestCount(), before + 1) << "pass " << pass;
    }
}

TEST_F(ScreenBaseTest, InANavigationControllerTheBarTakesThePurpleLook)
{
    for (const char *version : {"7.1", "6.1"}) {
        setProfile(version);
        auto screen = TZMGBaseViewController::create();
        auto navigation = host::ui::NavigationController::create(screen);
        navigation->view()->setNeedsLayout();
        navigation->view()->layoutIfNeeded();
        host::ui::NavigationBar &bar = navigation->navigationBar();
        ASSERT_TRUE(bar.backgroundImage()) << version;
        // From version 7 the bar's background also runs under the status bar, so the image is 20 +
        // 44 = 64 high; before that it covers the bar's 44 alone.
        EXPECT_EQ(bar.backgroundImage()->height(), std::string(version) == "7.1" ? 64 : 44);
        const host::RgbaImage pixels = bar.backgroundImage()->pixels();
        // The first three bytes are the first pixel's red, green and blue.
        EXPECT_EQ(pixels.pixels[0], 135);
        EXPECT_EQ(pixels.pixels[1], 72);
        EXPECT_EQ(pixels.pixels[2], 155);
        ASSERT_TRUE(bar.titleTextAttributes().textColor);
        EXPECT_EQ(bar.titleTextAttributes().textColor->r, 1.0f);
        EXPECT_EQ(bar.titleTextAttributes().fontSize.value_or(0), 20);
        EXPECT_EQ(screen->view()->backgroundColor().g, 1.0f);
        // 63 is 1 + 2 + 4 + 8 + 16 + 32, all six resizing bits.
        EXPECT_EQ(screen->view()->autoresizingMask(), 63);
        // 0 extends the view under no bar, while 15 is all four edges, 1 + 2 + 4 + 8.
        EXPECT_EQ(screen->edgesForExtendedLayout(), std::string(version) == "7.1" ? 0 : 15);
    }
    // Outside a navigation controller the bar look is dropped without harm.
    auto alone = TZMGBaseViewController::create();
    EXPECT_TRUE(alone->view());
}

TEST_F(ScreenBaseTest, BeforeVersionSevenSegmentedControlsMadeAfterTheFirstScreenTakeThePurpleLook)
{
    // The order matters: this control exists before the screen sets the look, and the look applies
    // only to controls made later, so this one must stay plain.
    auto before = host::ui::SegmentedControl::create({"a", "b"});
    setProfile("6.1");
    auto screen = TZMGBaseViewController::create();
    auto after = host::ui::SegmentedControl::create({"a", "b"});
    EXPECT_TRUE(before->looks().backgroundImages.empty());
    ASSERT_EQ(after->looks().backgroundImages.count(host::ui::kControlStateSelected), 1u);
    EXPECT_EQ(after->looks().backgroundImages.at(host::ui::kControlStateSelected)->height(), 29);
    EXPECT_EQ(after->looks().titleAttributes.at(host::ui::kControlStateNormal).fontSize.value_or(0), 14);
}

// A screen that records the objects its retry action receives.
class RetryingScreen : public TZMGBaseViewController
{
public:
    static std::shared_ptr<RetryingScreen> create()
    {
        return std::shared_ptr<RetryingScreen>(new RetryingScreen());
    }
    void retry(const vesk::Object &object) { received.push_back(object); }
    // Matches the plain function form the alert call expects and forwards to the member. The cast
    // is valid only while the delegate passed along with it really is a RetryingScreen.
    static void retryAction(TZMGAlertViewDelegate &target, const vesk::Object &object)
    {
        static_cast<RetryingScreen &>(target).retry(object);
    }
    // Null objects are recorded too, so the size counts the calls and not just the calls that
    // carried an object.
    std::vector<vesk::Object> received;
};

TEST_F(ScreenBaseTest, RetryRunsTheStoredActionOncePerTapAndCancelRunsNothing)
{
    auto screen = RetryingScreen::create();
    auto goods = std::make_shared<std::string>("goods");
    // The screen is both the one showing the alert and its delegate, so a retry comes back to the
    // same object.
    screen->showNetworkErrorAlertViewWithDelegate(screen, RetryingScreen::retryAction, goods);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), 999);
    EXPECT_FALSE(alert->title());
    EXPECT_EQ(alert->message().value_or(""), "网络出问题了，请稍候再试");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "重试");

    // Button 0 cancels and button 1 retries. Either tap closes the alert, so every further try has
    // to show a new one.
    ASSERT_TRUE(Window::main().tap(*alert->buttonAtIndex(0)));
    EXPECT_TRUE(screen->received.empty());
    EXPECT_FALSE(shownAlert());

    for (int shown = 1; shown <= 2; ++shown) {
        screen->showNetworkErrorAlertViewWithDelegate(screen, RetryingScreen::retryAction, goods);
        ASSERT_TRUE(Window::main().tap(*shownAlert()->buttonAtIndex(1)));
        // The count must equal the number of showings so far, 1 and then 2; an action run twice
        // for one tap would break it at once.
        ASSERT_EQ(screen->received.size(), static_cast<size_t>(shown));
        EXPECT_EQ(screen->received.back(), goods);
    }
    // Another alert's "重试" is not the network-error one.
    auto other = AlertView::create(std::nullopt, std::string("x"), std::string("取消"), {"重试"});
    // This alert has the same button title and index but not the tag 999, so a matching title
    // alone must not set off the retry.
    screen->alertViewClickedButtonAtIndex(*other, 1);
    EXPECT_EQ(screen->received.size(), 2u);
    // The fields stay after a retry.
    EXPECT_EQ(screen->actionObject(), goods);
}

TEST_F(ScreenBaseTest, ARetryReachesNoDestroyedTargetAndPassesAGoneObjectAsNull)
{
    auto screen = RetryingScreen::create();
    auto object = std::make_shared<int>(7);
    screen->showNetworkErrorAlertViewWithDelegate(screen, RetryingScreen::retryAction, object);
    // Drops the only owner while the alert is still up. The screen keeps the object weakly, so the
    // retry still runs, once, and receives null.
    object.reset();
    ASSERT_TRUE(Window::main().tap(*shownAlert()->buttonAtIndex(1)));
    ASSERT_EQ(screen->received.size(), 1u);
    EXPECT_EQ(screen->received[0], nullptr);

    // The screen showing the alert keeps the fields; its delegate (another screen) is gone.
    auto shower = RetryingScreen::create();
    // Two screens now share the work: one shows the alert and stores the fields, the other is to
    // receive the retry.
    auto delegate = RetryingScreen::create();
    shower->showNetworkErrorAlertViewWithDelegate(delegate, RetryingScreen::retryAction);
    std::weak_ptr<RetryingScreen> weakDelegate = delegate;
    delegate.reset();
    EXPECT_FALSE(weakDelegate.lock()) << "the alert does not keep its delegate";
    EXPECT_FALSE(shower->targetForAlertView());
    ASSERT_TRUE(Window::main().tap(*shownAlert()->buttonAtIndex(1)));
    auto fake = AlertView::create(std::nullopt, std::string("x"), std::string("取消"), {"重试"});
    // With the tag 999 this alert passes for the network-error one, and the handler is called
    // directly on the screen that stored the fields. With the target gone, that screen must not
    // run the action on itself instead.
    fake->setTag(999);
    shower->alertViewClickedButtonAtIndex(*fake, 1);
    EXPECT_TRUE(shower->received.empty());
}

} // namespace
