// The ad banner: pages with copies of the last and first ads at the ends, the 3-second advance and the
// wrap jumps on the stepped clock, a swipe that ends on a copy, taps that open an ad's link, the close
// picture by width, one ad, no ads, and the close; pictures come over loopback. And the ad request.
#include "GatewayServiceTest.h"
#include "SdkBundles.h"
#include "WindowClock.h"

#include "Core/TZMGADService.h"
#include "CustomUI/TZMGADView.h"

#include "dispatch/NotificationCenter.h"
#include "LoopbackHttpServer.h"
#include "ui/ImageLoader.h"
#include "ui/UrlOpener.h"

#include <fstream>
#include <iterator>

namespace {

using host::ui::Rect;

// The banner tests run a real view in the main window, with pictures from a loopback server and
// time from a manual clock. A test places a banner, which waits for its picture loads, then steps
// the clock and reads the scroll offset, page tags, timer and opened links. Picture loads finish
// in real time through the main queue, while advances, animations and the delayed close move only
// with the stepped clock, so some checks need both a step and a drain. The last fixture checks the
// ad request against the gateway instead.
std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AdBannerTest : public VeskTestHome
{
protected:
    void SetUp() override
    {
        VeskTestHome::SetUp();
        host::MainQueue::shared().bindToCurrentThread();
        host::MainQueue::shared().clear();
        // Installed before any banner exists, so the timers a test creates run on the stepped
        // clock and not on real time.
        host::Clock::setCurrent(&clock);
        vesktest::copySdkBundles();
        host::ui::UrlOpener::clearRecord();
        const std::string png = fileBytes(testsupport::fixturePath("vesk/TZMGResources.bundle/back_.png"));
        pictures.route("GET", "/ad.png", loopbackhttp::ScriptedReply(200, {{"Content-Type", "image/png"}}, png));
        pictures.route("GET", "/missing.png", loopbackhttp::ScriptedReply(404, {}, "no"));
        // The callback captures this, so the returned id is kept and TearDown removes the observer
        // before the fixture goes away.
        m_closeObserver = host::NotificationCenter::defaultCenter().addObserver(TZMGADView::kClosedNotification,
                                                                               [this] { ++closedNotices; });
    }

    void TearDown() override
    {
        host::NotificationCenter::defaultCenter().removeObserver(m_closeObserver);
        // Loads still under way are finished first, while the banner, the picture server and the
        // main queue are all still there for their callbacks.
        drainMainQueueUntil([] { return host::ui::ImageLoader::pendingLoads() == 0; });
        banner.reset();
        vesktest::clearMainWindow();
        host::Timer::invalidateAll();
        host::MainQueue::shared().clear();
        // The clock is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        host::Clock::setCurrent(nullptr);
        host::ui::UrlOpener::clearRecord();
        VeskTestHome::TearDown();
    }

    std::shared_ptr<TZMGADModel> ad(const std::string &link, const std::string &picture = "/ad.png")
    {
        auto model = std::make_shared<TZMGADModel>();
        // These keys are the member names of the gateway's ad JSON, so a model built here matches
        // one mapped from an answer.
        model->setValue("image_url", pictures.url(picture));
        model->setValue("redirect_url", link);
        return model;
    }

    // A banner of that width on the window, given the ads and drawn once; its pictures have arrived.
    void place(float width, std::vector<std::shared_ptr<TZMGADModel>> ads)
    {
        host::ui::Window::main().setFrame(Rect{0, 0, width, 480});
        banner = TZMGADView::initWithFrame(Rect{0, 0, width, 50});
        // An earlier banner is not taken off the window, so a second call in one test leaves the
        // first one there while the banner member points to the new one.
        host::ui::Window::main().addSubview(banner);
        banner->setDataArray(std::move(ads));
        host::ui::Window::main().displayIfNeeded();
        // The advance timer depends on a picture having arrived, so waiting here makes hasTimer
        // predictable for the tests. A failed ASSERT in a helper leaves only the helper; the test
        // itself goes on.
        ASSERT_TRUE(drainMainQueueUntil([] { return host::ui::ImageLoader::pendingLoads() == 0; }));
    }

    // Needs a banner with ads: without any, scrollView() is null. The page helpers below go
    // through this one and share that condition.
    host::ui::ScrollView &scroll() { return *banner->scrollView(); }
    // Kept as a float on purpose: halfway between pages 1 and 2 it is 1.5, so comparing with a
    // whole number also proves that the scroll is at rest on a page.
    float page() { return scroll().contentOffset().x / TZMGADView::kPageWidth; }
    std::vector<int> pageTags()
    {
        std::vector<int> tags;
        for (const auto &pageButton : scroll().contentView()->subviews())
            tags.push_back(pageButton->tag());
        return tags;
    }
    host::ui::Button &pageButton(std::size_t index)
    {
        // at() throws on a page that does not exist. The cast is unchecked and relies on each
        // subview of the content being a button.
        return static_cast<host::ui::Button &>(*scroll().contentView()->subviews().at(index));
    }
    void step(double seconds) { vesktest::stepClock(clock, seconds); }

    host::ManualClock clock;
    loopbackhttp::LoopbackHttpServer pictures;
    std::shared_ptr<TZMGADView> banner;
    int closedNotices = 0;

private:
    int m_closeObserver = 0;
};

TEST_F(AdBannerTest, TwoAdsPageAdvanceAndWrapThroughTheirCopies)
{
    place(320, {ad("https://ads.example/0"), ad("https://ads.example/1")});
    // Page 0 is the copy of ad 1, pages 1 and 2 are the real ads 0 and 1, and page 3 is the copy
    // of ad 0.
    EXPECT_EQ(pageTags(), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_TRUE(scroll().isPagingEnabled());
    EXPECT_FALSE(scroll().showsHorizontalScrollIndicator());
    EXPECT_EQ(scroll().contentSize().x, 4 * 320);
    // The banner opens on the real ad 0 and not on the copy at offset 0, which leaves a page to
    // swipe back to.
    EXPECT_EQ(page(), 1);
    EXPECT_FALSE(banner->isHidden());
    ASSERT_TRUE(banner->hasTimer()) << "the timer starts once a picture has arrived";

    step(2.9);
    EXPECT_EQ(page(), 1);
    // 2.9 plus 0.1 reaches the 3-second mark; the rest lets the advance animation finish, with
    // 0.05 to spare.
    step(0.1 + TZMGADView::kAdvanceAnimationSeconds + 0.05);
    EXPECT_EQ(page(), 2);
    // The advance goes from page 2 to page 3, the copy of ad 0, and then jumps to page 1. Both
    // pages show the same ad, so the jump cannot be seen.
    step(3.0);
    EXPECT_EQ(page(), 1) << "the copy of ad 0 gives way to ad 0 once the advance has ended";
    step(2.5);
    EXPECT_EQ(page(), 2);

    // A swipe back from page 1 to the copy of ad 1 ends on the real ad 1.
    step(3.5);
    // The swipe below is worked out from page 1, so the test stops here if the banner rests
    // anywhere else.
    ASSERT_EQ(page(), 1);
    // A drag of one page width to the right takes the offset from 320 to 0, which is page 0. Once
    // it has settled, the banner jumps to page 2, the real ad 1.
    scroll().swipeHorizontallyBy(320);
    step(host::ui::ScrollView::kSettleDuration + 0.05);
    EXPECT_EQ(page(), 2);

    // Taps both copies: page 3 has tag 0 and page 0 has tag 1, so the links open in the order ad
    // 0, ad 1.
    pageButton(3).tap();
    pageButton(0).tap();
    EXPECT_EQ(host::ui::UrlOpener::openedURLs(),
              (std::vector<std::string>{"https://ads.example/0", "https://ads.example/1"}));
}

TEST_F(AdBannerTest, OneAdHasOnePageAndNoTimerAndTheClosePictureFollowsTheWidth)
{
    place(375, {ad("https://ads.example/0")});
    EXPECT_EQ(pageTags(), std::vector<int>{0});
    EXPECT_FALSE(scroll().isPagingEnabled());
    // The picture has arrived by now, so it is the single page, not a missing picture, that keeps
    // the timer from starting.
    EXPECT_FALSE(banner->hasTimer());
    // The 320-wide scroll view is centred in the 375-wide banner, which leaves 27.5 on each side.
    EXPECT_EQ(scroll().frame().x, (375 - 320) / 2.0f);

    // Compares pictures by the four bytes of their first pixel, since two loads need not share one
    // Image object. It can tell two pictures apart only when their first pixels differ. A null
    // image gives an empty vector, which never equals a loaded picture's bytes.
    const auto pixelOf = [](const std::shared_ptr<host::ui::Image> &image) {
        if (!image)
            return std::vector<uint8_t>();
        const host::RgbaImage pixels = image->pixels();
        return std::vector<uint8_t>(pixels.pixels.begin(), pixels.pixels.begin() + 4);
    };
    // This raw pointer is used again after the redraw below, so the test relies on the banner
    // keeping the same button when its width changes.
    auto *close = static_cast<host::ui::Button *>(banner->viewWithTag(TZMGADView::kCloseButtonTag).get());
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->frame().x, 375 - 32);
    EXPECT_EQ(pixelOf(close->backgroundImage(host::ui::Button::State::Normal)),
              pixelOf(vesk::imageNamedFromTZMGBundle("竖版X.png")));

    banner->setFrame(Rect{0, 0, 320, 50});
    // Asks for a new drawing pass, so the position and picture checked below are those for the new
    // width of 320.
    banner->setNeedsDisplay();
    host::ui::Window::main().displayIfNeeded();
    EXPECT_EQ(close->frame().x, 320 - 32);
    EXPECT_EQ(pixelOf(close->backgroundImage(host::ui::Button::State::Normal)),
              pixelOf(vesk::imageNamedFromTZMGBundle("横版X.png")));
    EXPECT_EQ(scroll().frame().x, 0);
}

TEST_F(AdBannerTest, NoAdsStayHiddenAndAFailedPictureStartsNothing)
{
    place(320, {});
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(banner->scrollView(), nullptr);
    EXPECT_TRUE(banner->subviews().empty());

    place(320, {ad("a", "/missing.png"), ad("b", "/missing.png")});
    // Both loads have ended with a 404 by now. The four pages exist all the same, but only a
    // picture that arrives starts the timer.
    EXPECT_FALSE(banner->hasTimer());
    EXPECT_EQ(pageTags().size(), 4u);
}

TEST_F(AdBannerTest, CloseStopsPostsAndGoesHalfASecondLaterAndLateTapsOpenNothing)
{
    place(320, {ad("https://ads.example/0"), ad("https://ads.example/1")});
    ASSERT_TRUE(banner->hasTimer());
    auto *close = static_cast<host::ui::Button *>(banner->viewWithTag(TZMGADView::kCloseButtonTag).get());
    ASSERT_TRUE(close->tap());
    // The notice is posted during the tap itself, before any clock step, and exactly once.
    EXPECT_EQ(closedNotices, 1);
    EXPECT_FALSE(banner->hasTimer());
    EXPECT_TRUE(banner->dataArray().empty());

    // The page buttons are still there after the close, but the ad list is empty, so the tag no
    // longer leads to a link.
    pageButton(1).tap();
    EXPECT_TRUE(host::ui::UrlOpener::openedURLs().empty());

    // The removal is due 0.5 seconds after the tap: at 0.4 the banner must still be on the window,
    // at 0.4 plus 0.2 it must be gone. The drain after each step runs whatever the clock has put
    // on the main queue.
    step(0.4);
    host::MainQueue::shared().drain();
    EXPECT_NE(banner->superview(), nullptr);
    step(0.2);
    host::MainQueue::shared().drain();
    EXPECT_EQ(banner->superview(), nullptr);
    // Longer than the 3-second interval, so a timer that survived the close would show up as a
    // page change. The fixture's own pointer keeps the removed banner alive for this check.
    step(3.5);
    EXPECT_EQ(page(), 1) << "no advance after the close";
}

class AdServiceTest : public GatewayServiceTest
{
};

TEST_F(AdServiceTest, TheAdListMapsAndAFailureCarriesTheRecord)
{
    // The second ad has no redirect_url and must still be mapped, so the list is expected to hold
    // 2 models.
    gateway.enqueue("GET", TZMGADService::kADPath, publishergateway::GatewayReply::json(200, R"([
        {"image_url":"http://127.0.0.1/a.png","redirect_url":"https://x/1","identify_id":7},
        {"image_url":"http://127.0.0.1/b.png"}])"));
    auto [result, error] = await<TZMGModelResult, std::optional<TZMGTransportError>>(
        [](TZMGListBlock block) { TZMGADService::clientInstance()->requestADWithBlock(block); });
    // An array answer fills models and a single record fills model, so isArray has to be checked
    // before either is read.
    ASSERT_TRUE(result.isArray);
    ASSERT_EQ(result.models.size(), 2u);
    // The result holds its models by their base type, so the ad's own fields are reached through a
    // checked cast that gives null for another type.
    auto first = std::dynamic_pointer_cast<TZMGADModel>(result.models[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->redirect_url(), vesk::Text("https://x/1"));
    EXPECT_FALSE(error);

    gateway.enqueue("GET", TZMGADService::kADPath, publishergateway::GatewayReply::json(400, R"({"error_code":"3"})"));
    // Assigns to the variables from the first request, so the checks below see only the second
    // answer.
    std::tie(result, error) = await<TZMGModelResult, std::optional<TZMGTransportError>>(
        [](TZMGListBlock block) { TZMGADService::clientInstance()->requestADWithBlock(block); });
    EXPECT_FALSE(result.isArray);
    ASSERT_NE(result.model, nullptr);
    // The gateway sends this error_code as a string, and asString lets the check read it without
    // depending on the JSON type.
    EXPECT_EQ(result.model->error_code().asString(), "3");
    EXPECT_TRUE(error);
}

} // namespace
