// The payment-method selection: its rows, its analytics texts, where each choice leads, how it leaves
// (back by style, "singelpay"), its landscape table and bar placement, and its looks.
#include "OverlayFrame.h"
#include "PaymentFlowTest.h"

#include "ui/ImageView.h"
#include "ui/ProgressIndicator.h"

namespace {

using host::ui::Label;
using host::ui::Rect;
using Selection = TZMGPaymentSelectionViewController;

// Adds row access, direct row choice and device set-up to the payment flow fixture, which supplies
// the stack and the helpers that fill it.
class PaymentSelectionTest : public PaymentFlowTest
{
protected:
    std::shared_ptr<host::ui::TableViewCell> cell(Selection &selection, int row)
    {
        return selection.tableView()->cellForRowAtIndexPath({0, row});
    }
    static std::string labelText(host::ui::TableViewCell &cell, int tag)
    {
        auto label = std::dynamic_pointer_cast<Label>(cell.contentView()->viewWithTag(tag));
        return label ? label->text() : std::string("<none>");
    }
    // Calls the table's selection handler directly, so no touch or hit test takes part, then lets
    // the resulting work settle before the caller looks.
    void choose(Selection &selection, int row)
    {
        selection.didSelectRowAtIndexPath(*selection.tableView(), {0, row});
        settle();
    }
    // Where the bar's 44-point band with the title starts.
    float barBandTop()
    {
        // The band is the lowest part of the bar. A bar 64 points high at y 0 gives 20, the room
        // above being the status bar's; one 44 points high at y 0 gives 0.
        const Rect &bar = stack->navigationBar().frame();
        return bar.y + bar.height - host::ui::NavigationBar::kBarHeight;
    }
    void setProfile(bool pad, bool statusBarHidden)
    {
        // Starts from the current profile so that the fields not named here keep their values. A
        // failed assertion leaves only this helper, while the calling test goes on.
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.idiom = pad ? host::DeviceIdiom::Pad : host::DeviceIdiom::Phone;
        profile.statusBarHidden = statusBarHidden;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
    }
};

TEST_F(PaymentSelectionTest, ListsTheFiveMethodsWithIconNameGreyDescriptionAndArrow)
{
    auto selection = selectionOnStack(orderedGoods("VK1"));
    EXPECT_EQ(selection->title(), "诺凡充值中心");
    // Both arrays are in row order, so the index is the row under test.
    const char *const names[] = {"支付宝", "支付宝 新版收银台", "银联卡", "财付通", "先玩后付"};
    const char *const describes[] = {"支持支付宝、信用卡、储蓄卡快捷支付", "推荐有支付宝账户的用户使用",
                                     "推荐信用卡、储蓄卡持卡人使用", "推荐有财付通账号的用户使用",
                                     "仅需手机号，轻松玩游戏"};
    ASSERT_EQ(selection->tableView()->numberOfRowsInSection(0), 5);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        auto row_cell = cell(*selection, row);
        ASSERT_TRUE(row_cell);
        EXPECT_EQ(labelText(*row_cell, Selection::kNameTag), names[row]);
        EXPECT_EQ(labelText(*row_cell, Selection::kDescribeTag), describes[row]);
        auto describe = std::dynamic_pointer_cast<Label>(row_cell->contentView()->viewWithTag(Selection::kDescribeTag));
        // Equal red and blue above 0.3 is taken as grey: neither tinted nor close to black.
        EXPECT_EQ(describe->textColor().r, describe->textColor().b);
        EXPECT_GT(describe->textColor().r, 0.3f);
        auto icon = std::dynamic_pointer_cast<host::ui::ImageView>(row_cell->contentView()->viewWithTag(Selection::kIconTag));
        ASSERT_TRUE(icon && icon->image());
        EXPECT_EQ(icon->frame().x, 10);
        EXPECT_EQ(icon->frame().width, 30);
        auto name = row_cell->contentView()->viewWithTag(Selection::kNameTag);
        // The icon runs from 10 to 40, so the name at 50 leaves a gap of 10 points; the arrow
        // stands 230 points further, at 280.
        EXPECT_EQ(name->frame().x, 50);
        auto arrow = row_cell->contentView()->viewWithTag(Selection::kArrowTag);
        ASSERT_TRUE(arrow);
        EXPECT_EQ(arrow->frame().x, 50 + 230);
        // A reused cell keeps one separator line.
        int separators = 0;
        for (const auto &part : row_cell->contentView()->subviews())
            separators += part->tag() == Selection::kSeparatorTag;
        EXPECT_EQ(separators, 1);
    }
    // Reloading makes the table fill its cells again. If the separator were added at each filling
    // without a check, a reused cell would now hold two.
    selection->tableView()->reloadData();
    settle();
    int separators = 0;
    for (const auto &part : cell(*selection, 0)->contentView()->subviews())
        separators += part->tag() == Selection::kSeparatorTag;
    EXPECT_EQ(separators, 1);
}

// The rows' messages shown now on the selection's view.
std::vector<std::string> toastsOn(host::ui::View &view)
{
    std::vector<std::string> out;
    // The list can also hold indicators that are no longer shown, so only the visible ones count
    // as messages.
    for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(view))
        if (indicator->isVisible())
            out.push_back(indicator->text());
    return out;
}

TEST_F(PaymentSelectionTest, EachChoiceSendsItsCodeAndOnlyAlipayOpensTheCashier)
{
    struct Case
    {
        int row;
        const char *event;
        bool pushesCashier;
    };
    // Alipay, row 0, comes last because it pushes the cashier and leaves three controllers on the
    // stack; the rows before it expect two.
    const Case cases[] = {{1, "PB01_MSY", false}, {2, "PB01_MYL", false}, {3, "PB01_MCF", false},
                          {4, "PB01_MMO", false}, {0, "PB01_MWY", true}};
    auto item = orderedGoods("VK7");
    auto selection = selectionOnStack(item);
    // The form must be served before the loop, since the cashier asks for it once it has been
    // opened.
    serveForm();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event);
        choose(*selection, c.row);
        const auto events = selectionEvents();
        ASSERT_FALSE(events.empty());
        // Earlier events stay in the list, the one for the appearance among them, so only the
        // newest is compared.
        EXPECT_EQ(events.back(), c.event);
        EXPECT_EQ(stack->viewControllers().size(), c.pushesCashier ? 3u : 2u);
        // A row that cannot pay here says so for two seconds rather than leaving the tap unanswered.
        if (!c.pushesCashier) {
            // Exactly one message is expected, which also fails if the one from the row before
            // were still showing.
            EXPECT_EQ(toastsOn(*selection->view()), std::vector<std::string>{Selection::kUnavailableMessage});
            // Half a second past the two the message lasts; the drain after it waits for the
            // removal to finish.
            step(2.5);
            EXPECT_TRUE(drainUntil([&] { return toastsOn(*selection->view()).empty(); }));
        }
    }
    auto cashier = std::dynamic_pointer_cast<TZMGZarPayViewController>(stack->viewControllers().back());
    ASSERT_TRUE(cashier);
    EXPECT_EQ(cashier->zarPaymentType(), 1);
    EXPECT_EQ(cashier->goodsInfo(), item);
    EXPECT_TRUE(drainUntil([&] { return formRequests() == 1; }));
}

TEST_F(PaymentSelectionTest, EveryAppearanceSendsOnePageText)
{
    auto selection = selectionOnStack(orderedGoods("VK2"));
    EXPECT_EQ(selectionEvents(), std::vector<std::string>{"PB01"});
    serveForm();
    choose(*selection, 0);
    finishAnimations();
    auto cashier = std::dynamic_pointer_cast<TZMGZarPayViewController>(stack->viewControllers().back());
    ASSERT_TRUE(cashier);
    // Waits for the cashier's page to finish loading before leaving it. The result is not checked,
    // as the page is not what is tested here.
    drainUntil([&] { return cashier->webView()->stringByEvaluatingJavaScript("document.title") == "收银台"; });
    stack->popViewController(true);
    finishAnimations();
    // The second "PB01" comes from returning to the selection, so the page text belongs to the
    // appearance and not to the creation of the screen.
    EXPECT_EQ(selectionEvents(), (std::vector<std::string>{"PB01", "PB01_MWY", "PB01"}));
}

TEST_F(PaymentSelectionTest, BackPopsOrRemovesTheStackByStyle)
{
    // A style that is empty and one that is not set both pop one level: the stack keeps its root
    // and stays on the host screen.
    for (const vesk::Text &style : {vesk::Text(std::string()), vesk::Text()}) {
        auto selection = selectionOnStack(orderedGoods("VK3"));
        selection->backStyle = style;
        selection->ToBack();
        finishAnimations();
        EXPECT_EQ(stack->viewControllers().size(), 1u);
        EXPECT_EQ(stack->parentViewController(), hostScreen.get());
        EXPECT_TRUE(stack->view()->superview());
    }

    // The channel's own stack for a direct payment: removed at once, without a slide.
    auto selection = Selection::create();
    selection->toBePaidGoodsInfo = orderedGoods("VK4");
    selection->backStyle = std::string("dismiss");
    auto own = hostStack(selection);
    std::weak_ptr<host::ui::NavigationController> weak = own;
    // Drops the test's own reference, so what remains is held by the host screen. The weak pointer
    // can then show that going back really let the stack go, with no animation run in between.
    own.reset();
    selection->ToBack();
    EXPECT_FALSE(weak.lock());
    EXPECT_EQ(hostScreen->childViewControllers().size(), 2u); // the two earlier stacks
}

TEST_F(PaymentSelectionTest, SinglePayClosesTheStackWhateverTheStyle)
{
    for (const vesk::Text &style : {vesk::Text(std::string()), vesk::Text(std::string("dismiss")), vesk::Text()}) {
        auto selection = selectionOnStack(orderedGoods("VK5"));
        selection->backStyle = style;
        std::weak_ptr<host::ui::NavigationController> weak = stack;
        // The view is held apart so that its superview can still be asked for after the stack is
        // gone.
        auto view = stack->view();
        // The fixture's references would keep the stack alive and the weak pointer valid, so they
        // are dropped before the notification is posted.
        stack.reset();
        store.reset();
        host::NotificationCenter::defaultCenter().postNotification("singelpay");
        EXPECT_FALSE(view->superview());
        EXPECT_FALSE(weak.lock());
        EXPECT_TRUE(hostScreen->childViewControllers().empty());
    }
}

TEST_F(PaymentSelectionTest, LandscapeTableHeightAndBarPlacement)
{
    struct Case
    {
        bool pad;
        bool statusBarHidden;
        int orientation;
        float tableHeight;
        float barY;
    };
    // A height of -1 means the table fills the view and -2 that it keeps the height it had; other
    // values are exact. Orientations 3 and 4 are landscape, 1 is portrait. Hiding the status bar
    // adds its 20 points to the table, 256 to 276, and moves the bar from 20 to 0.
    const Case cases[] = {
        {false, false, 3, 256, 20}, {false, true, 4, 276, 0}, {true, false, 3, -1, 20}, {false, false, 1, -2, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tableHeight);
        // The profile and the orientation are set before the selection is made, so its first
        // layout already uses them.
        setProfile(c.pad, c.statusBarHidden);
        host::ui::Screen::setStatusBarOrientation(c.orientation);
        auto selection = selectionOnStack(orderedGoods("VK6"));
        const Rect before = selection->tableView()->frame();
        selection->view()->setNeedsLayout();
        settle();
        const Rect table = selection->tableView()->frame();
        const Rect bounds = selection->view()->frame();
        if (c.tableHeight == -1)
            EXPECT_EQ(table.height, bounds.height); // a pad fills the view
        else if (c.tableHeight == -2)
            EXPECT_EQ(table.height, before.height); // portrait keeps its resizing
        else
            EXPECT_EQ(table.height, c.tableHeight);
        EXPECT_EQ(table.width, bounds.width);
        EXPECT_EQ(barBandTop(), c.barY);
        EXPECT_FALSE(stack->isNavigationBarHidden());
    }
    host::DeviceProfile profile = host::DeviceProfile::current();
    // Before iOS 7 the content did not reach under the status bar, so the band starts at 0 even
    // though the status bar is shown.
    profile.systemVersion = "6.1";
    profile.statusBarHidden = false;
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    selectionOnStack(orderedGoods("VK8"));
    EXPECT_EQ(barBandTop(), 0);
}

TEST_F(PaymentSelectionTest, HudOperationsDisableTheBackButtonAndShowOnTheScreen)
{
    auto selection = selectionOnStack(orderedGoods("VK9"));
    auto back = std::dynamic_pointer_cast<host::ui::Button>(selection->navigationItem().leftBarButtonItem()->customView());
    ASSERT_TRUE(back);
    // Back is disabled while loading shows, so the user cannot leave in the middle of an
    // operation; hiding the loading indicators must enable it again.
    selection->showLoadingAnimation();
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(host::ui::ProgressIndicator::allIndicators(*selection->view()).size(), 1u);
    selection->hideAllLoadingAnimation();
    EXPECT_TRUE(back->isEnabled());
    selection->showToastViewWithMessage("稍候", 2.0);
    finishAnimations();
    // Looks at the last indicator only, so one left over from the loading call does not matter.
    EXPECT_EQ(host::ui::ProgressIndicator::allIndicators(*selection->view()).back()->text(), "稍候");
}

TEST_F(PaymentSelectionTest, Golden)
{
    useScaleOne();
    OverlayFrame frame(320, 568);
    ASSERT_TRUE(frame.isReady());
    selectionOnStack(orderedGoods("VK10"));
    // The push has to end first, or the picture would catch the screen in mid-slide.
    finishAnimations();
    EXPECT_TRUE(testsupport::matchesGolden(frame.present(), "vesk/payment/selection.png", 24));
}

} // namespace
