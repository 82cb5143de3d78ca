// The SDK's public face against the gateway stand-in: opening the store over the window's root screen
// (backdrop by screen height, navigation roots, empty role, no login), the online configuration and the
// goods list, direct payment, the customer service and top-up records presented with the flip, the
// update check, the transitions, and the resend of kept payments when a host starts the SDK.
#include "ChannelTest.h"
#include "SdkBundles.h"

#include "Business/CallCenter/ViewControllers/TZMGCallCenterViewController.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"
#include "Business/Payment/ViewControllers/TZMGOrderListViewController.h"
#include "Common/TZMGUserDefaultConfig.h"
#include "OuterInterface/TZMGSDK.h"

#include "VeskAnalysis_SDKDemo/TZFileASIUpload.h"
#include "sdk/PPUIKit.h"
#include "GatewayHelpers.h"
#include "ui/ImageLoader.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "support/ClosedPort.h"

#include <json/json.h>

namespace {

using host::ui::Window;
using publishergateway::GatewayReply;

const char *const kGoodsPath = "gateway/vesk/goods/goodslist.json";
const char *const kConfigPath = "gateway/vesk/sys/maintainmap/query.json";

// Takes the place of the channel's adapter and only records what it is asked to sell, so a test
// can look at the goods and no order is created.
class PayingAdapter : public TZMGBaseChannelSingleton
{
public:
    std::vector<std::shared_ptr<TZMGGoodsInfoModel>> paid;
    // Whether each payment found another HUD than the adapter's own indicators.
    std::vector<bool> hadHud;
    void requestPaymentByGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods) override
    {
        paid.push_back(goods);
        // The adapter is itself a TZMGHUDProtocol, so it is cast to that base to compare like with
        // like. A missing HUD and the adapter's own both count as false.
        hadHud.push_back(hudDelegate() && hudDelegate().get() != static_cast<TZMGHUDProtocol *>(this));
    }
};

// Successes and failures go to separate lists, so a test sees which answer came and how many
// times.
class RecordingGoodsListDelegate : public TZMGReqPaymentGoodsListDelegate
{
public:
    std::vector<Json::Value> goods;
    std::vector<std::string> failures;
    void reqPaymentGoodsListSuccessedGoodsInfo(const Json::Value &list) override { goods.push_back(list); }
    void reqPaymentGoodsListFailedGoodsInfo(const std::string &message) override { failures.push_back(message); }
};

// Fixture for the calls a host makes on TZMGSDK. A PayingAdapter stands where the channel would
// be, and an empty root screen fills a 320 x 568 window, so whatever the SDK opens can be found by
// walking down from `root`.
class PublicSdkTest : public ChannelTest
{
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        vesktest::copySdkBundles();
        // The analytics' uploads stay on this machine.
        m_savedAdTracking = TZFileASIUpload::adTrackingBaseUrl();
        // The base address is static and outlives the test, so the old one is kept here and put
        // back in TearDown.
        TZFileASIUpload::setAdTrackingBaseUrl(testsupport::closedPortUrl());
        adapter = std::shared_ptr<PayingAdapter>(new PayingAdapter());
        auto stand = adapter;
        // The interceptor ignores both of its arguments and hands out the recording adapter for
        // every channel. It returns a raw pointer, so the lambda holds a shared_ptr of its own
        // that keeps the adapter alive while the interceptor is installed.
        TZMGGlobleChannelFunction::setAdapterInterceptorForTesting(
            [stand](const std::string &, TZMGBaseChannelSingleton *) { return stand.get(); });
        host::ui::Screen::setStatusBarOrientation(1);
        setScreen(320, 568);
        root = host::ui::ViewController::create();
        Window::main().setRootViewController(root);
    }

    void TearDown() override
    {
        // Image loads and transfers finish first, so that none is still at work when the screens
        // are taken down.
        drainUntil([] {
            return host::ui::ImageLoader::pendingLoads() == 0 && host::HttpClient::shared().runningThreads() == 0;
        });
        // openStores() is evaluated once, so the loop runs over a fixed list even if a call
        // changes the tree of controllers.
        for (auto *store : openStores())
            store->animations();
        Window::main().setRootViewController(nullptr);
        root.reset();
        ChannelTest::TearDown();
        TZFileASIUpload::setAdTrackingBaseUrl(m_savedAdTracking);
    }

    // Changes the device profile and the window's frame together. At scale 1 pixels and points are
    // the same number, so a height of 568 is 568 points. If the profile is refused, the assertion
    // leaves this helper before the window is touched.
    static void setScreen(int width, int height)
    {
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.pixelWidth = width;
        profile.pixelHeight = height;
        profile.scale = 1;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        Window::main().setFrame(host::ui::Rect{0, 0, float(width), float(height)});
    }

    // Queues one answer with `count` goods, numbered from 0 and priced in steps of 6:
    // serveGoods(3) gives g0, g1 and g2 at "6", "12" and "18". Each call queues a single reply, so
    // a test that opens the store again calls it again.
    void serveGoods(int count)
    {
        Json::Value list(Json::arrayValue);
        for (int i = 0; i < count; ++i) {
            Json::Value goods;
            goods["goods_id"] = "g" + std::to_string(i);
            goods["goods_name"] = "元宝" + std::to_string(i);
            goods["goods_price"] = std::to_string(6 * (i + 1));
            list.append(goods);
        }
        gateway.enqueue("GET", kGoodsPath, GatewayReply::json(200, Json::FastWriter().write(list)));
    }

    // The stores hosted by a view of the root screen (or of its descendants' controllers).
    std::vector<TZMGGoodsListViewController *> openStores() const
    {
        std::vector<TZMGGoodsListViewController *> out;
        // A std::function rather than a plain lambda, because the walk calls itself by name.
        std::function<void(host::ui::ViewController &)> walk = [&](host::ui::ViewController &parent) {
            for (const auto &child : parent.childViewControllers()) {
                if (auto *navigation = dynamic_cast<host::ui::NavigationController *>(child.get()))
                    if (auto *store = dynamic_cast<TZMGGoodsListViewController *>(navigation->topViewController()))
                        out.push_back(store);
                walk(*child);
            }
        };
        if (root)
            walk(*root);
        return out;
    }

    // Lets requests answer and the window lay itself out.
    void settle()
    {
        // Each round also moves the clock by 0.05 s, so work that waits on time goes on as well.
        // The threads are read before the queue because a transfer posts its completion before it
        // ends.
        drainUntil([this] {
            step(0.05);
            return host::HttpClient::shared().runningThreads() == 0 && host::MainQueue::shared().pendingCount() == 0 &&
                   host::ui::ImageLoader::pendingLoads() == 0;
        });
        // Layout and display are run by hand, so content that is built in these passes exists when
        // the test looks at it.
        Window::main().layoutIfNeeded();
        Window::main().displayIfNeeded();
    }

    // Looks for the code anywhere in a line, so the rest of the line's format does not matter.
    static bool eventLogged(const std::string &code)
    {
        for (const std::string &line : eventLogLines())
            if (line.find(code) != std::string::npos)
                return true;
        return false;
    }

    // Direct subviews only, from back to front; a tag deeper in the tree is not seen.
    static std::vector<int> tagsOf(const host::ui::View &view)
    {
        std::vector<int> tags;
        for (const auto &child : view.subviews())
            tags.push_back(child->tag());
        return tags;
    }

    std::shared_ptr<PayingAdapter> adapter;
    std::shared_ptr<host::ui::ViewController> root;

private:
    std::string m_savedAdTracking;
};

TEST_F(PublicSdkTest, TheStoreOpensOverTheRootWithABackdropThatGoesWithIt)
{
    serveGoods(3);
    TZMGSDK::startPaymentWithDelegate(delegate, std::string("role-7"), std::string("1"));
    settle();

    EXPECT_EQ(TZMGGameInfo::sharedInstance()->roleID, vesk::Text("role-7"));
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->groupID, vesk::Text("1"));
    EXPECT_TRUE(eventLogged("110050"));
    // Opening the store also asks for the online configuration, exactly once.
    EXPECT_EQ(requestsTo(std::string("/") + kConfigPath), 1u);
    const auto stores = openStores();
    ASSERT_EQ(stores.size(), 1u);
    // The empty screen, then the store's navigation controller.
    EXPECT_EQ(root->childViewControllers().size(), 2u);

    // This local shares its name with the namespace. `host::ui::Rect` below still compiles, since
    // a name in front of `::` is looked up among namespaces and types and not among variables.
    const std::shared_ptr<host::ui::View> host = root->view();
    // Subviews run from back to front, so the second from the end lies directly beneath the
    // topmost view, the store.
    const auto backdrop = host->subviews().end()[-2];
    EXPECT_EQ(backdrop->tag(), TZMGSDK::kBackdropTag);
    EXPECT_FLOAT_EQ(backdrop->alpha(), 0.7f);
    EXPECT_EQ(host->subviews().back().get(), stores[0]->navigationController()->view().get()) << "store above it";
    const host::ui::Rect frame = stores[0]->navigationController()->view()->frame();
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 568);

    // Nothing is stepped or drained between this call and the check: the backdrop has to go at
    // once.
    stores[0]->back();
    const std::vector<int> tags = tagsOf(*host);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), TZMGSDK::kBackdropTag), 0);
}

TEST_F(PublicSdkTest, A480PointScreenGetsNoBackdropAndANavigationRootHostsInItsLastScreen)
{
    // The only difference from the test above that matters here is the height: 568 points gets a
    // backdrop, 480 does not.
    setScreen(320, 480);
    serveGoods(1);
    TZMGSDK::startPaymentWithRoleID(std::string("r"), std::string("1"));
    settle();
    ASSERT_EQ(openStores().size(), 1u);
    const std::vector<int> tags = tagsOf(*root->view());
    EXPECT_EQ(std::count(tags.begin(), tags.end(), TZMGSDK::kBackdropTag), 0);
    openStores()[0]->animations();

    setScreen(320, 568);
    auto first = host::ui::ViewController::create();
    auto last = host::ui::ViewController::create();
    auto navigation = host::ui::NavigationController::create(first);
    // Pushed without animation, so `last` is the top screen before the store is opened.
    navigation->pushViewController(last, false);
    root = navigation;
    Window::main().setRootViewController(navigation);
    serveGoods(1);
    TZMGSDK::startPaymentWithRoleID(std::string("r"), std::string("1"));
    settle();
    // openStores() would find nothing here, since it starts at the root's childViewControllers()
    // and those are empty for this navigation controller. The store is therefore looked up through
    // `last`.
    EXPECT_EQ(last->childViewControllers().size(), 2u);
    EXPECT_TRUE(navigation->childViewControllers().empty()) << "nothing added to the navigation controller";
    EXPECT_EQ(last->view()->subviews().back().get(),
              dynamic_cast<host::ui::NavigationController *>(last->childViewControllers().back().get())->view().get());
}

TEST_F(PublicSdkTest, AnEmptyRoleDoesNothingAndNoLoginOnlyToasts)
{
    // An empty role and a missing group are each enough to refuse the call. Neither role nor group
    // check lets a request out, and roleID stays unset, though "r" was a valid role in the second
    // call.
    TZMGSDK::startPaymentWithDelegate(delegate, std::string(""), std::string("1"));
    TZMGSDK::startPaymentWithRoleID(std::string("r"), std::nullopt);
    settle();
    EXPECT_TRUE(gateway.requests().empty()) << "not even the configuration request";
    EXPECT_TRUE(openStores().empty());
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->roleID, std::nullopt);
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->paymentDelegate(), delegate) << "the delegate is kept all the same";

    dataSource->user = std::string("");
    // With a role and a group but no user, the call gets further than the two above: the
    // configuration is requested and the role is stored, but a message appears in place of the
    // store.
    TZMGSDK::startPaymentWithRoleID(std::string("r"), std::string("1"));
    // Read before settle(), whose steps move the clock and could let the message run out.
    EXPECT_EQ(shownMessages(), std::vector<std::string>{TZMGSDK::kLoginFirstMessage});
    settle();
    EXPECT_EQ(requestsTo(std::string("/") + kConfigPath), 1u);
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->roleID, vesk::Text("r"));
    EXPECT_TRUE(openStores().empty());
    EXPECT_FALSE(eventLogged("110050"));
}

TEST_F(PublicSdkTest, OnlineConfigurationKeepsTheLastPairAndRefusesTheSdksOwnKeys)
{
    TZMGUserDefaultConfig::setKey("uid", std::string("u-9"));
    TZMGUserDefaultConfig::setKey("KEY_OLD", std::string("old"));
    // K comes twice, so the later value "2" must win. The other four are names the SDK stores its
    // own data under: "uid" has to keep "u-9" and not become "hijack", and the other three must
    // stay unset.
    gateway.enqueue("GET", kConfigPath, GatewayReply::json(200, R"([
        {"map_key":"K","map_value":"1"}, {"map_key":"K","map_value":"2"},
        {"map_key":"uid","map_value":"hijack"}, {"map_key":"userid","map_value":"x"},
        {"map_key":"token","map_value":"t"}, {"map_key":"userCount","map_value":"c"}])"));
    TZMGSDK::requestOnlineConfig();
    settle();
    EXPECT_EQ(TZMGUserDefaultConfig::getTextForKey("K"), vesk::Text("2"));
    EXPECT_EQ(TZMGUserDefaultConfig::getTextForKey("uid"), vesk::Text("u-9"));
    for (const char *own : {"userid", "token", "userCount"})
        EXPECT_TRUE(TZMGUserDefaultConfig::getValueForKey(own).isNull()) << own;

    // A failed request must leave the stored configuration as it was, both the value fetched a
    // moment ago and the older one.
    gateway.enqueue("GET", kConfigPath, GatewayReply::json(500, "{}"));
    TZMGSDK::requestOnlineConfig();
    settle();
    EXPECT_EQ(TZMGUserDefaultConfig::getTextForKey("K"), vesk::Text("2"));
    EXPECT_EQ(TZMGUserDefaultConfig::getTextForKey("KEY_OLD"), vesk::Text("old"));
}

TEST_F(PublicSdkTest, TheGoodsListReachesTheHostInOrderOrAsAFailure)
{
    auto listener = std::make_shared<RecordingGoodsListDelegate>();
    serveGoods(2);
    TZMGSDK::reqPaymentGoodsListWithDelegate(listener);
    settle();
    ASSERT_EQ(listener->goods.size(), 1u);
    const Json::Value &list = listener->goods[0];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["goods_id"].asString(), "g0");
    EXPECT_EQ(list[1]["goods_id"].asString(), "g1");
    EXPECT_FALSE(list[0].isMember("order_id")) << "only the fields the answer set";

    gateway.enqueue("GET", kGoodsPath, GatewayReply::json(400, R"({"error_code":"20001"})"));
    // No listener is passed this time. The failure still reaches the one given before, so the SDK
    // goes on using it for later requests.
    TZMGSDK::startReqGoodsListWithTheChanelID(std::nullopt, std::nullopt);
    settle();
    // The host gets a fixed message and not the error_code of the answer.
    EXPECT_EQ(listener->failures, std::vector<std::string>{"获取商品列表失败"});
}

TEST_F(PublicSdkTest, DirectPaymentHandsTheConvertedGoodsToTheChannelWithoutAHud)
{
    TZMGPayGoodInfo info;
    info.goods_id = std::string("g7");
    info.goods_name = std::string("月卡");
    info.goods_price = std::string("30.00");
    info.goods_register_id = std::string("com.vesk.month");
    info.type = 2;
    info.role_id = std::string("r1");
    info.group_id = std::string("s3");
    TZMGSDK::startPaymentWithDelegate(delegate, info);
    // Checked without waiting: the goods reach the channel within the call itself.
    ASSERT_EQ(adapter->paid.size(), 1u);
    EXPECT_EQ(adapter->hadHud, std::vector<bool>{false});
    const Json::Value paid = adapter->paid[0]->toDictionary();
    EXPECT_EQ(paid["goods_price"].asString(), "30.00");
    EXPECT_EQ(paid["goods_register_id"].asString(), "com.vesk.month");
    EXPECT_EQ(paid["type"].asString(), "2");
    EXPECT_FALSE(paid.isMember("order_id"));
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->groupID, vesk::Text("s3"));

    // No user at all is treated like the empty user in the test of the empty role: the message is
    // shown and the adapter gets no second payment.
    dataSource->user.reset();
    TZMGSDK::startPaymentWithDelegate(delegate, info);
    EXPECT_EQ(adapter->paid.size(), 1u);
    EXPECT_EQ(shownMessages(), std::vector<std::string>{TZMGSDK::kLoginFirstMessage});
    settle();
}

TEST_F(PublicSdkTest, CustomerServiceAndRecordsArePresentedFullScreenWithTheFlip)
{
    TZMGSDK::showCallCenter();
    // The cast gives null both when nothing is presented and when it is some other controller, so
    // the assertion after it covers the two cases.
    auto *presented = dynamic_cast<host::ui::NavigationController *>(root->presentedViewController());
    ASSERT_NE(presented, nullptr);
    EXPECT_NE(dynamic_cast<TZMGCallCenterViewController *>(presented->topViewController()), nullptr);
    EXPECT_EQ(presented->modalPresentationStyle(), host::ui::ViewController::PresentationStyle::FullScreen);
    EXPECT_EQ(presented->modalTransitionStyle(), host::ui::ViewController::TransitionStyle::FlipHorizontal);
    step(1.0);
    // The first screen must be gone before the next call, or presentedViewController() could still
    // be giving back the customer service.
    root->dismissViewController(false);
    settle();

    TZMGSDK::showRechargeRecord();
    EXPECT_TRUE(eventLogged(TZMGGlobleChannelFunction::tabStr() + "PA03_MJL"));
    presented = dynamic_cast<host::ui::NavigationController *>(root->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto *records = dynamic_cast<TZMGOrderListViewController *>(presented->topViewController());
    ASSERT_NE(records, nullptr);
    // These two values tell the records screen that it was presented on its own and not reached
    // from the store.
    EXPECT_EQ(records->backStyle, vesk::Text("dismiss"));
    EXPECT_EQ(records->nomalEnter, vesk::Text("unnomal"));
    EXPECT_EQ(presented->modalTransitionStyle(), host::ui::ViewController::TransitionStyle::FlipHorizontal);
    step(1.0);
    settle();
    root->dismissViewController(false);
}

TEST_F(PublicSdkTest, SmallEntriesUpdateCheckUrlsTransitionsAndVersion)
{
    TZMGSDK::checkAppUpdate();
    EXPECT_EQ(ppSelectors(), std::vector<std::string>{"PPUIKit checkGameUpdate"});
    EXPECT_TRUE(TZMGSDK::handleURL(std::string("anything://x")));
    EXPECT_TRUE(TZMGSDK::handleURL(std::nullopt));
    EXPECT_EQ(TZMGSDK::SDKVersion(), "1.08.015");

    auto view = host::ui::View::create(host::ui::Rect{0, 0, 10, 10});
    // The numbers are positions in two lists: 4 and 2 give "cube" and "fromRight", 0 and 0 give
    // "fade" and "fromLeft", 9 and 3 give "pageCurl" and "fromTop".
    TZMGSDK::setAnimationView(view.get(), 4, 2);
    TZMGSDK::setAnimationView(view.get(), 0, 0);
    TZMGSDK::setAnimationView(view.get(), 9, 3);
    // One step past either end of each list: the type runs from 0 to 9 and the subtype from 0 to
    // 3. Each pair has a single bad index, so each bound is tested by itself.
    for (const auto &[type, subtype] : std::vector<std::pair<int, int>>{{10, 0}, {-1, 0}, {0, 4}, {3, -1}})
        TZMGSDK::setAnimationView(view.get(), type, subtype);
    TZMGSDK::setAnimationView(nullptr, 1, 1);
    ASSERT_EQ(view->transitions().size(), 3u) << "indexes outside the lists are refused";
    EXPECT_EQ(view->transitions()[0].kind, "cube");
    EXPECT_EQ(view->transitions()[0].direction, "fromRight");
    EXPECT_DOUBLE_EQ(view->transitions()[0].duration, 0.3);
    EXPECT_EQ(view->transitions()[0].key, "animation");
    EXPECT_EQ(view->transitions()[1].kind, "fade");
    EXPECT_EQ(view->transitions()[1].direction, "fromLeft");
    EXPECT_EQ(view->transitions()[2].kind, "pageCurl");
    EXPECT_EQ(view->transitions()[2].direction, "fromTop");
}

TEST_F(PublicSdkTest, StartingTheSdkSendsTheKeptPaymentsOnce)
{
    const std::string orderId = paidOrder("com.vesk.gold60", "6");
    Json::Value params(Json::objectValue);
    params["account_id"] = kUser;
    params["user_id"] = kUser;
    params["goods_register_id"] = "com.vesk.gold60";
    // The receipt is made by the SDK's own function, so the kept entry has the form that a real
    // payment would leave behind.
    params["receipt"] = TZMGOrderVerifyManager::receiptWith(orderId, TZMGAmount::fromJson(Json::Value("6")),
                                                             std::string("com.vesk.gold60"));
    // The entry must be in the journal before the data source is set, because that call is what
    // starts the resend.
    ASSERT_TRUE(journal().add({orderId, TZMGPendingPaymentJournal::kOrderKind, params, "60金币"}));
    writeInfoPlist(std::nullopt);

    TZMGSDK::setGameInfoDataSource(dataSource);
    // Waits for both ends of the resend: the gateway has seen the request, and the answer has
    // removed the entry from the journal.
    ASSERT_TRUE(drainUntil([this, &orderId] {
        step(0.05);
        return verifyRequests() == 1 && !journal().find(orderId);
    }));
    EXPECT_EQ(book().order(orderId)->credits, 1);
    EXPECT_EQ(TZMGGameInfo::sharedInstance()->datasource(), dataSource);
    // Gives a second send time to show itself before the requests are counted again.
    settle();
    EXPECT_EQ(verifyRequests(), 1u);
}

} // namespace
