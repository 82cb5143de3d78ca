// The "ios://" addresses of the publisher's pages: matching against the URL table, query splitting and
// decoding, the actions they run from a TZBaseWebView inside a navigation stack, and the generic web
// screen those actions push (titles, error view, back operations).
#include "WebScreenTest.h"
#include "support/ClosedPort.h"

#include "Business/Account/ViewControllers/gotoWebViewController.h"
#include "Common/ToastUtils.h"
#include "Core/H5Forwarding/TZBaseAction.h"
#include "Core/H5Forwarding/TZNavigatorMap.h"
#include "Core/H5Forwarding/TZNavigatorURL.h"

#include "ui/Button.h"
#include "ui/ProgressIndicator.h"

namespace {

using host::ui::ProgressIndicator;
using host::ui::UrlOpener;
using publishergateway::GatewayReply;

TEST(NavigatorMap, MatchesSchemeHostAndPathAsWritten)
{
    const TZNavigatorMap &map = TZNavigatorMap::navigatorMap();
    // Compares addresses: both calls must return the same map object.
    EXPECT_EQ(&map, &TZNavigatorMap::navigatorMap());
    // An ASSERT, because the loop below would pass without checking anything if the map were
    // empty.
    ASSERT_EQ(map.configDataDict().size(), 11u);
    // Every template finds its own class.
    for (const auto &entry : map.configDataDict())
        EXPECT_EQ(map.classNameForURLString(entry.first), vesk::Text(entry.second)) << entry.first;

    // The query plays no part in finding the class, so "?x" still matches. A trailing slash does,
    // and so does the case of scheme and host. The address as a whole must also be a valid URL, or
    // there is no match even where the part before the query is in the table.
    const struct
    {
        const char *url;
        vesk::Text name;
    } cases[] = {
        {"ios://registerSuccess?x", std::string("TZregisterSuccess")},
        {"ios://getBackPas?url=http%3A%2F%2Fa", std::string("TZgetBackPas")},
        {"ios://gotoVeskProtocol", std::string("TZgotoVeskProtocol")},
        {"ios://registerSuccess/", std::nullopt},
        {"IOS://registerSuccess", std::nullopt},
        {"ios://RegisterSuccess", std::nullopt},
        {"ios://unknownAction", std::nullopt},
        {"http://registerSuccess", std::nullopt},
        {"ios://getBackPas?url=a b", std::nullopt}, // a space: no URL
        {"ios://getBackPas?url=%zz", std::nullopt}, // no escape: no URL
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(map.classNameForURLString(c.url), c.name) << c.url;
}

TEST(NavigatorURL, SplitsTheQueryOnceWithEscapesKept)
{
    using Query = TZNavigatorURL::Query;
    // Pairs are split at "&" and then at "=". In "url=a=b" the value is "a" and the rest is
    // dropped; of two equal keys the later one wins; a word without "=" and an empty pair are
    // skipped; "c=" gives an empty value. Escapes and "+" stay as written, so "%2F+b" is not yet
    // decoded here.
    const struct
    {
        const char *url;
        Query query;
    } cases[] = {
        {"ios://getBackPas?url=a=b", {{"url", "a"}}},
        {"ios://getBackPas?url=1&url=2", {{"url", "2"}}},
        {"ios://getBackPas?word", {}},
        {"ios://getBackPas?", {}},
        {"ios://x?a=%2F+b&&c=", {{"a", "%2F+b"}, {"c", ""}}},
    };
    for (const auto &c : cases) {
        auto url = TZNavigatorURL::URLWithString(c.url);
        // These two ASSERTs guard the dereferences after them: both the URL and its query may come
        // back null.
        ASSERT_TRUE(url) << c.url;
        ASSERT_TRUE(url->queryDict()) << c.url;
        EXPECT_EQ(*url->queryDict(), c.query) << c.url;
    }
    auto url = TZNavigatorURL::URLWithString("ios://getBackPas?url=x");
    // The same pointer twice shows that the split is made once and kept, not repeated for each
    // call.
    EXPECT_EQ(url->queryDict().get(), url->queryDict().get());
    EXPECT_FALSE(TZNavigatorURL::URLWithString("ios://gotoVeskProtocol")->queryDict());
}

TEST(NavigatorURL, DecodesPlusAndEscapesAsUtf8OrGivesNil)
{
    // Nil comes back when the bytes are not valid UTF-8 or an escape is broken. "%E6%89" is the
    // first two of the three bytes of "找", and "%ED%A0%80" would be U+D800. Nil in gives nil out,
    // but empty text stays empty text.
    const struct
    {
        vesk::Text in, out;
    } cases[] = {
        {std::string("http%3A%2F%2Fh%2Fa+b"), std::string("http://h/a b")},
        {std::string("%E6%89%BE%E5%9B%9E"), std::string("找回")},
        {std::string("%FF"), std::nullopt},
        {std::string("%E6%89"), std::nullopt}, // a cut sequence
        {std::string("%ED%A0%80"), std::nullopt}, // a surrogate
        {std::string("%zz"), std::nullopt},
        {std::string("abc%4"), std::nullopt},
        {std::string(""), std::string("")},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TZBaseAction::URLEncodedString_ch(c.in), c.out) << c.in.value_or("(nil)");
}

using UrlActionTest = WebScreenTest;

TEST_F(UrlActionTest, PasswordRecoveryPushesTheWebScreenThenShowsThePageTitle)
{
    // The result false means that the address was consumed as an action and not loaded. The page's
    // own address is escaped so that it passes through the query split whole; the action decodes
    // it again into webUrl.
    EXPECT_FALSE(webView->loadRequest("ios://getBackPas?url=" + escaped(page("actions.html"))));
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto *screen = dynamic_cast<gotoWebViewController *>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->webUrl, vesk::Text(page("actions.html")));
    EXPECT_FALSE(screen->isBackToTop);
    // Asking for the view builds it. The title is then the action's own text until the page's
    // title arrives.
    screen->view();
    EXPECT_EQ(screen->title(), "找回密码");
    // Waits for any other title and compares afterwards, so a wrong page title shows up as a text
    // difference and not as a timeout.
    ASSERT_TRUE(drainUntil([&] { return screen->title() != "找回密码"; }));
    EXPECT_EQ(screen->title(), "诺凡账号服务");
    // The action's navigation was consumed: the root's web view loaded nothing.
    EXPECT_EQ(owner->started, 0);
}

TEST_F(UrlActionTest, OtherPushingActionsAndPagesWithoutTitles)
{
    EXPECT_FALSE(webView->loadRequest("ios://gotoVeskProtocol"));
    auto *agreement = dynamic_cast<gotoWebViewController *>(navigation->topViewController());
    ASSERT_TRUE(agreement);
    // This action gives a title and no address, whereas openURL below gives an address and no
    // title.
    EXPECT_EQ(agreement->webTitle, vesk::Text("诺凡用户协议"));
    EXPECT_FALSE(agreement->webUrl);
    agreement->view(); // no address: an empty page, no load
    EXPECT_FALSE(agreement->gotoWebView->isLoading());

    // Back to the root without animation, so that the top controller read next can only be the one
    // the next action pushes.
    navigation->popToRootViewController(false);
    EXPECT_FALSE(webView->loadRequest("ios://openURL?url=" + escaped(page("untitled.html"))));
    auto *open = dynamic_cast<gotoWebViewController *>(navigation->topViewController());
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->webTitle);
    open->view();
    ASSERT_TRUE(drainUntil([&] { return !open->gotoWebView->isLoading(); }));
    EXPECT_EQ(open->title(), "");
    // 10010 is the tag under which the failure test below finds the error view. A page that merely
    // has no title must not bring it up.
    EXPECT_FALSE(open->view()->viewWithTag(10010));

    // An undecodable address: the screen is pushed without one.
    navigation->popToRootViewController(false);
    // The bytes FF FE are not UTF-8, so decoding gives nil. The push still happens, with webUrl
    // left unset.
    EXPECT_FALSE(webView->loadRequest("ios://getBackPas?url=%FF%FE"));
    auto *broken = dynamic_cast<gotoWebViewController *>(navigation->topViewController());
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->webUrl);
    broken->view();
    EXPECT_FALSE(broken->gotoWebView->isLoading());
}

TEST_F(UrlActionTest, ActionsWithoutEffectAndUnmatchedAddresses)
{
    for (const char *url : {"ios://showHud?msgHud=x", "ios://registerError?errorCode=3", "ios://iphoneRegister?a=b"}) {
        // False although nothing visible follows: the table knows these addresses, so they are
        // consumed and neither pushed nor loaded.
        EXPECT_FALSE(webView->loadRequest(url)) << url;
    }
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(owner->started + owner->failed, 0);

    // Not consumed: loaded as ordinary addresses, which fail (only http and https load).
    for (const char *url : {"ios://registerSuccess/", "IOS://registerSuccess", "file:///etc/passwd"})
        EXPECT_TRUE(webView->loadRequest(url)) << url;
    // The owner hears of all three failures by the time loadRequest has returned, as there is no
    // wait here. The count starts from zero, which the check above made sure of.
    EXPECT_EQ(owner->failed, 3);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(UrlActionTest, RegisterSuccessHidesEveryIndicatorOfTheWebView)
{
    // Two overlays, because with one the test could not tell hiding all from hiding the
    // front-most.
    ToastUtils::showLoadingAnimationForView(webView.get());
    ToastUtils::showLoadingAnimationForView(webView.get());
    ASSERT_EQ(ProgressIndicator::allIndicators(*webView).size(), 2u);
    EXPECT_FALSE(webView->loadRequest("ios://registerSuccess?x"));
    step(1.0);
    EXPECT_EQ(ProgressIndicator::allIndicators(*webView).size(), 0u);
}

TEST_F(UrlActionTest, RedirectsAreOfferedToTheTableToo)
{
    gateway.addRoute("GET", "/done", publishergateway::SignCheck::None);
    gateway.enqueue("GET", "/done", GatewayReply::redirect("ios://registerSuccess?from=redirect"));
    ToastUtils::showLoadingAnimationForView(webView.get());
    // The first address is an ordinary one, so loading starts and the result is true. The redirect
    // is then put to the owner and the table in turn; the action consumes it and the load ends as
    // a failure for the owner.
    EXPECT_TRUE(webView->loadRequest(gateway.baseUrl() + "/done"));
    ASSERT_TRUE(drainUntil([&] { return owner->failed == 1; }));
    // The owner is asked about the redirect too, after the first address and with the text exactly
    // as the gateway sent it.
    EXPECT_EQ(owner->asked, (std::vector<std::string>{gateway.baseUrl() + "/done", "ios://registerSuccess?from=redirect"}));
    step(1.0);
    EXPECT_EQ(ProgressIndicator::allIndicators(*webView).size(), 0u);
}

TEST_F(UrlActionTest, OwnerAnsweringNoStopsEverything)
{
    owner->answer = false;
    // The owner comes before the table. On its no, nothing is pushed and nothing starts loading,
    // and the result is false just as for a consumed action.
    EXPECT_FALSE(webView->loadRequest("ios://getBackPas?url=" + escaped(page("actions.html"))));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(owner->asked.size(), 1u);
    EXPECT_EQ(owner->started, 0);
    // An owner answering yes lets the table decide.
    owner->answer = true;
    EXPECT_FALSE(webView->loadRequest("ios://gotoVeskProtocol"));
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(UrlActionTest, MailAddressGoesToTheOpenerWhichTakesWebAndMailOnly)
{
    EXPECT_FALSE(webView->loadRequest("ios://loginMyEmail?emailAddress=mailto%3Aplayer%40example.cn"));
    EXPECT_FALSE(webView->loadRequest("ios://loginMyEmail?emailAddress=http%3A%2F%2Fmail.example.cn%2F"));
    // An address that cannot be decoded and a missing query are still consumed, but neither
    // reaches the opener: the list below holds just the first two, decoded and in order.
    EXPECT_FALSE(webView->loadRequest("ios://loginMyEmail?emailAddress=%FF"));
    EXPECT_FALSE(webView->loadRequest("ios://loginMyEmail"));
    EXPECT_EQ(UrlOpener::openedURLs(),
              (std::vector<std::string>{"mailto:player@example.cn", "http://mail.example.cn/"}));
    EXPECT_TRUE(UrlOpener::canOpenURL("mailto:player@example.cn"));
    EXPECT_FALSE(UrlOpener::canOpenURL("file:///etc/passwd"));
    // A scheme alone is not enough, and a line break inside an address makes it unusable even
    // though http is allowed.
    EXPECT_FALSE(UrlOpener::canOpenURL("mailto:"));
    EXPECT_FALSE(UrlOpener::canOpenURL("http://a/\nb"));
    EXPECT_FALSE(UrlOpener::openURL("file:///etc/passwd"));
}

TEST_F(UrlActionTest, FailedLoadShowsTheErrorViewUntilARefreshLoads)
{
    auto screen = gotoWebViewController::create();
    // Nothing listens there: the connection is refused.
    screen->webUrl = testsupport::closedPortUrl() + "/pages/actions.html";
    navigation->pushViewController(screen, false);
    screen->view();
    // The refusal arrives through the main queue, so the test drains it until the tagged view is
    // there.
    ASSERT_TRUE(drainUntil([&] { return screen->view()->viewWithTag(10010) != nullptr; }));
    auto error = std::dynamic_pointer_cast<ErrorView>(screen->view()->viewWithTag(10010));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->frame().width, screen->view()->frame().width);

    // A refresh that fails again brings it back, once.
    error->refreshButtonClicked();
    // The refresh takes the error view away at once, before the new answer is in. The wait below
    // therefore sees a new appearance and not the old view.
    EXPECT_FALSE(screen->view()->viewWithTag(10010));
    ASSERT_TRUE(drainUntil([&] { return screen->view()->viewWithTag(10010) != nullptr; }));
    // viewWithTag returns a single view and would hide a second error view behind the first, so
    // the subviews are counted.
    size_t errorViews = 0;
    for (const auto &subview : screen->view()->subviews())
        errorViews += subview->tag() == 10010;
    EXPECT_EQ(errorViews, 1u);

    // The refresh reads webUrl again, so changing it is enough to make the next try succeed. The
    // error view is looked up anew, since the failed refresh has put it back in the meantime.
    screen->webUrl = page("actions.html");
    std::dynamic_pointer_cast<ErrorView>(screen->view()->viewWithTag(10010))->refreshButtonClicked();
    ASSERT_TRUE(drainUntil([&] { return screen->title() == "诺凡账号服务"; }));
    EXPECT_FALSE(screen->view()->viewWithTag(10010));
}

TEST_F(UrlActionTest, BackGoesToTheRootOrOneLevel)
{
    // The stack is root, middle, screen. With the screen directly on the root, both ways back
    // would end in the same place and the flag would go untested.
    for (bool toTop : {true, false}) {
        navigation->popToRootViewController(false);
        auto middle = host::ui::ViewController::create();
        navigation->pushViewController(middle, false);
        auto screen = gotoWebViewController::create();
        screen->isBackToTop = toTop;
        navigation->pushViewController(screen, false);
        screen->view();
        screen->leftTapped();
        // Time for a moving pop to finish before the top controller is read.
        step(1.0);
        EXPECT_EQ(navigation->topViewController(), toTop ? root.get() : middle.get()) << toTop;
    }
}

TEST_F(UrlActionTest, LoginItemClosesThePresentedStack)
{
    auto first = host::ui::ViewController::create();
    // A second navigation stack presented over the root. The login button has to close this whole
    // stack, not just pop one screen of it.
    auto presented = host::ui::NavigationController::create(first);
    root->presentViewController(presented, false);
    auto screen = gotoWebViewController::create();
    presented->pushViewController(screen, false);
    screen->view();
    // The button is the bar item's custom view, so it is reached and tapped there.
    auto login = std::dynamic_pointer_cast<host::ui::Button>(screen->navigationItem().rightBarButtonItem()->customView());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->title(), "登录");
    login->tap();
    step(1.0);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(UrlActionTest, VersionTextIsComparedAsText)
{
    // As text, "10.0" sorts before "7.1" because '1' comes before '7'. It therefore gets the same
    // layout edges, 15, and the same missing bar tint as "6.1".
    for (const char *version : {"7.1", "10.0", "6.1"}) {
        // The bar tint is shared by all bars. Without the reset, the one set in the "7.1" pass
        // would still be there in the "10.0" pass.
        host::ui::Appearance::reset();
        setProfile(version);
        auto screen = gotoWebViewController::create();
        navigation->pushViewController(screen, false);
        screen->view();
        const bool seven = std::string(version) == "7.1";
        EXPECT_EQ(screen->edgesForExtendedLayout(), seven ? 0 : 15) << version;
        EXPECT_EQ(host::ui::Appearance::navigationBar().barTintColor.has_value(), seven) << version;
        EXPECT_EQ(navigation->navigationBar().titleTextAttributes().fontSize, std::optional<float>(20.0f));
        navigation->popToRootViewController(false);
    }
}

} // namespace
