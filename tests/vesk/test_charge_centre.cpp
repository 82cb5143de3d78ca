// The charge centre: its two rows and reused cells, its notice with the red whole-yuan warning, the page
// text on every appearance, the fresh card screen each choice pushes with the order and the wheel that
// scrolls that screen's form, how it leaves by back style, where its bar sits, and its looks.
#include "CardChargeTest.h"
#include "OverlayFrame.h"

#include "Business/Payment/Subviews/TZMGPayChartCell.h"
#include "Business/Payment/ViewControllers/TZMGGameChartViewController.h"
#include "CustomUI/TZMGCustomLabel.h"

#include "gl/GLSurface.h"

namespace {

using Centre = TZMGPayChatCenterViewController;
using host::ui::Rect;

// These tests drive the charge centre inside a navigation stack and check what a user would see or
// reach from it. centreOnStack gives a laid-out centre; a test then reads its table and notice
// labels, or selects a row and inspects the controller that lands on top of the stack. The stack
// is shared state: a pushed card screen stays on it until the test pops it, so a second choice
// from the same centre comes after a pop. Selecting, popping and going back run animations, which
// have to finish before the stack is read.
class ChargeCentreTest : public CardChargeTest
{
protected:
    // Gives null when the table's cell is of another class, so callers assert the result before
    // reading through it. The section is fixed at 0, the one section the screen's rows are read
    // from here.
    std::shared_ptr<TZMGPayChartCell> cell(Centre &centre, int row)
    {
        return std::dynamic_pointer_cast<TZMGPayChartCell>(centre.tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Counts the root itself and then its whole subtree, however deep. A cell that added its
    // separator again on reuse would give 2 here, where a plain lookup by tag would still find one
    // view and pass.
    static int countTagged(host::ui::View &root, int tag)
    {
        int count = root.tag() == tag;
        for (const auto &child : root.subviews())
            count += countTagged(*child, tag);
        return count;
    }
    // Calls the table's selection handler directly instead of sending a tap, then lets the push
    // finish, so that the back of the stack is the chosen screen when the caller looks.
    void choose(Centre &centre, int row)
    {
        centre.didSelectRowAtIndexPath(*centre.tableView(), {0, row});
        finishAnimations();
    }
    // Starts from the current profile and changes two fields, so the other settings the fixture
    // made stay in force. It has to run before the centre is built for the case under test.
    void setStatusBar(const char *version, bool hidden)
    {
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.systemVersion = version;
        profile.statusBarHidden = hidden;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
    }
};

TEST_F(ChargeCentreTest, TwoRowsWithTitleSubtitlePictureAndOneSeparatorAndArrowAfterReuse)
{
    auto centre = centreOnStack();
    EXPECT_EQ(centre->title(), "诺凡充值中心");
    ASSERT_EQ(centre->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(centre->tableView()->isScrollEnabled());
    struct Row
    {
        const char *title;
        const char *subtitle;
    };
    const Row rows[] = {{"手机充值卡", "支持移动、联通、电信的手机充值卡"},
                        {"游戏卡", "支持诺凡、骏网、网易、盛大、完美、征途一卡通"}};
    // The second pass reads the same rows after reloadData, when the table may hand back used
    // cells. Texts, picture and the counts of tagged views must come out the same as in the first
    // pass.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << " row " << row);
            auto row_cell = cell(*centre, row);
            ASSERT_TRUE(row_cell);
            EXPECT_EQ(row_cell->reuseIdentifier(), "goodsInfoListCell");
            EXPECT_EQ(row_cell->textLabel()->text(), rows[row].title);
            EXPECT_EQ(row_cell->textLabel()->fontSize(), 15);
            EXPECT_EQ(row_cell->detailTextLabel()->text(), rows[row].subtitle);
            EXPECT_EQ(row_cell->detailTextLabel()->fontSize(), 10);
            // The float divisor matters: 129 / 255.0f is about 0.506, while 129 / 255 in integers
            // would be 0.
            EXPECT_EQ(row_cell->detailTextLabel()->textColor().r, 129 / 255.0f);
            ASSERT_TRUE(row_cell->imageView()->image());
            // Row 0 is blue in the fixture pictures, row 1 orange.
            EXPECT_EQ(row_cell->imageView()->image()->pointWidth(), 30);
            settle();
            EXPECT_EQ(countTagged(*row_cell, Centre::kSeparatorTag), 1);
            EXPECT_EQ(countTagged(*row_cell, TZMGPayChartCell::kArrowTag), 1);
            ASSERT_TRUE(row_cell->imgview());
            const Rect arrow = row_cell->imgview()->frame();
            // The arrow is 16 wide and starts 32 before the right edge, which leaves a 16-point
            // margin. In a content view 320 wide it covers 288 to 304.
            EXPECT_EQ(arrow.x, row_cell->contentView()->frame().width - 32);
            EXPECT_EQ(arrow.y, 14);
            EXPECT_EQ(arrow.width, 16);
        }
        centre->tableView()->reloadData();
        settle();
    }
}

TEST_F(ChargeCentreTest, NoticeLinesSitUnderTheRowsWithTheMarkupInThreeRuns)
{
    auto centre = centreOnStack();
    auto &table = *centre->tableView();
    // The labels are looked up by tag under the table, so they belong to the table's own view tree
    // and not to the screen's view beside it.
    auto title = std::dynamic_pointer_cast<host::ui::Label>(table.viewWithTag(Centre::kNoticeTitleTag));
    auto line = std::dynamic_pointer_cast<host::ui::Label>(table.viewWithTag(Centre::kNoticeLineTag));
    auto marked = std::dynamic_pointer_cast<TZMGCustomLabel>(table.viewWithTag(Centre::kNoticeMarkupTag));
    ASSERT_TRUE(title && line && marked);
    EXPECT_EQ(title->text(), "温馨提示:");
    EXPECT_EQ(title->fontSize(), 15);
    EXPECT_EQ(line->text(), "1.本充值只支持手机充值卡、游戏卡");
    EXPECT_EQ(line->fontSize(), 11);
    // The tops are 30 apart while the labels are 44 high, so neighbouring frames overlap by 14
    // points: the first covers 110 to 154 and the second starts at 140.
    const float tops[] = {110, 140, 170};
    int i = 0;
    // The braced list needs a single element type, hence the explicit conversion of the custom
    // label to a Label pointer.
    for (const auto &label : {title, line, std::shared_ptr<host::ui::Label>(marked)}) {
        EXPECT_EQ(label->frame().x, 18);
        EXPECT_EQ(label->frame().y, tops[i++]);
        EXPECT_EQ(label->frame().height, 44);
    }
    ASSERT_TRUE(marked->attString());
    const auto &runs = *marked->attString();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "2.充值金额须为");
    EXPECT_EQ(runs[1].text, "整元 ");
    EXPECT_EQ(runs[2].text, "，以免造成充值失败或卡内资金损失!");
    EXPECT_EQ(runs[1].style.r, 1);
    EXPECT_EQ(runs[1].style.g, 0);
    for (const auto *grey : {&runs[0], &runs[2]}) {
        // One third has no exact binary form, and the style may hold it in another precision than
        // this double, so the grey is compared with a small tolerance.
        EXPECT_NEAR(grey->style.r, 1 / 3.0, 1e-6);
        EXPECT_EQ(grey->style.family, "Arial");
        EXPECT_EQ(grey->style.size, 11);
    }
}

TEST_F(ChargeCentreTest, EveryAppearanceSendsThePageTextAndEachChoicePushesAFreshScreenWithTheOrder)
{
    auto centre = centreOnStack();
    choose(*centre, 1);
    auto first = std::dynamic_pointer_cast<TZMGGameChartViewController>(stack->viewControllers().back());
    ASSERT_TRUE(first);
    stack->popViewController(true);
    finishAnimations();
    choose(*centre, 1);
    auto second = std::dynamic_pointer_cast<TZMGGameChartViewController>(stack->viewControllers().back());
    ASSERT_TRUE(second);
    // Both pointers are still held here, so the first screen is alive and its address cannot have
    // been reused. Different pointers therefore prove that a new screen was made.
    EXPECT_NE(first, second);
    // The same four facts must reach both screens, which shows that a choice copies the order on
    // and does not use it up.
    for (const auto &game : {first, second}) {
        EXPECT_EQ(game->orderNum, vesk::Text("VK-900"));
        EXPECT_EQ(game->goodsPrice, vesk::Text("30.00"));
        EXPECT_EQ(game->proId, vesk::Text("元宝"));
        EXPECT_EQ(game->goods_reginer_id, vesk::Text("com.vesk.d300"));
    }
    stack->popViewController(true);
    finishAnimations();

    choose(*centre, 0);
    auto phone = std::dynamic_pointer_cast<TZMGPhoneChartViewController>(stack->viewControllers().back());
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->orderNum, vesk::Text("VK-900"));
    EXPECT_EQ(phone->goods_reginer_id, vesk::Text("com.vesk.d300"));
    // The centre appears three times, once when first shown and once after each pop, and each time
    // logs PB02. The choices log between them: row 1 gives PB02_MYX twice, then row 0 gives
    // PB02_MSJ, six texts in this order.
    EXPECT_EQ(pageEvents("PB02"),
              (std::vector<std::string>{"PB02", "PB02_MYX", "PB02", "PB02_MYX", "PB02", "PB02_MSJ"}));
}

// Turned to landscape, where each card screen's form is taller than the screen, the wheel over the form
// moves all of it by the scroll view's offset; the layout's frames and content size stay as they are.
TEST_F(ChargeCentreTest, TheWheelScrollsEachCardScreensFormWithItsFramesKept)
{
    using host::ui::View;
    const struct
    {
        const char *name;
        int row;
        // The height of the top button, which the rest of the form hangs from. The pay button's
        // top is this plus 124: 173 on the phone card, 164 on the game card.
        float chooseHeight;
        // The lowest element and the content's height.
        std::function<std::shared_ptr<View>(TZMGCardChargeViewController &)> lowest;
        // Phone card: 221 + 200 + 8 = 429. Game card: 212 + 20 + 45 + 8 = 285. Both start 8 below
        // the pay button's bottom, for example 49 + 124 + 40 + 8 = 221.
        float contentHeight;
    } cases[] = {
        {"phone card", 0, 49,
         [](TZMGCardChargeViewController &card) -> std::shared_ptr<View> {
             return static_cast<TZMGPhoneChartViewController &>(card).noticeGroup(0).back();
         },
         221 + 10 * 20 + 8},
        {"game card", 1, 40,
         [](TZMGCardChargeViewController &card) -> std::shared_ptr<View> {
             return static_cast<TZMGGameChartViewController &>(card).descriptionLabel();
         },
         212 + 20 + 45 + 8},
    };
    // Window coordinates take in the scroll offset, while a view's frame does not. Comparing the
    // two tells a scrolled form from one that was laid out again elsewhere.
    const auto windowTop = [](const View &view) { return view.convertToWindow(host::ui::Point{0, 0}).y; };
    const auto expectFrame = [](const View &view, const Rect &expected) {
        const Rect &frame = view.frame();
        EXPECT_TRUE(frame.x == expected.x && frame.y == expected.y && frame.width == expected.width &&
                    frame.height == expected.height)
            << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
    };
    // Aims at a point 100 from the view's left edge and halfway down it, so the window has to find
    // the scroll view from the element under the pointer. The result says whether the turn was
    // handled.
    const auto wheel = [](const View &over, float notches) {
        host::WheelEvent turn;
        const host::ui::Point centre = over.convertToWindow(host::ui::Point{100, over.frame().height / 2});
        turn.x = centre.x;
        turn.y = centre.y;
        turn.notchesY = notches;
        return host::ui::Window::main().sendWheel(turn, 1);
    };
    auto centre = centreOnStack();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        choose(*centre, c.row);
        auto card = std::dynamic_pointer_cast<TZMGCardChargeViewController>(stack->viewControllers().back());
        ASSERT_TRUE(card);
        // Turned: the stack and the screen lay out for the new size.
        stack->view()->setFrame(Rect{0, 0, 568, 320});
        // The stack goes first because its pass gives the card screen its new size; the card's own
        // pass then places the form for that size.
        stack->view()->setNeedsLayout();
        settle();
        card->view()->setNeedsLayout();
        settle();
        host::ui::ScrollView &scroll = *card->scrollView();
        const float height = card->view()->frame().height;
        // If the form fitted, there would be no distance to scroll and the checks on movement
        // below would mean nothing, so the case stops here.
        ASSERT_LT(height, c.contentHeight) << "the form fits: nothing to scroll";
        const std::vector<std::shared_ptr<View>> shown = {card->chooseBtn(), card->cardNuber(), card->paasWord(),
                                                          card->paymentBtn(), c.lowest(*card)};
        const auto expectLayout = [&] {
            expectFrame(*card->chooseBtn(), Rect{8, 8, 552, c.chooseHeight});
            expectFrame(*card->paymentBtn(), Rect{8, c.chooseHeight + 124, 552, 40});
            EXPECT_EQ(scroll.contentSize().x, 568);
            EXPECT_EQ(scroll.contentSize().y, c.contentHeight);
        };
        expectLayout();
        // Tops before the wheel turns, in the order of shown. Index 3 is the pay button, which the
        // check after the turn back relies on.
        std::vector<float> tops;
        for (const auto &view : shown)
            tops.push_back(windowTop(*view));

        ASSERT_TRUE(wheel(*card->paymentBtn(), 1));
        const float offset = scroll.contentOffset().y;
        // One notch moves the form by kWheelNotch, or by what is left to scroll if that is less.
        // In a view 256 high the game card could move at most 285 - 256 = 29.
        EXPECT_EQ(offset, std::min(View::kWheelNotch, c.contentHeight - height));
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(windowTop(*shown[i]), tops[i] - offset) << "element " << i << " did not move with the form";
        // Any layout the scrolling asked for runs now, and the frames and content size must
        // survive it.
        settle();
        expectLayout();

        ASSERT_TRUE(wheel(*card->paymentBtn(), -1));
        EXPECT_EQ(scroll.contentOffset().y, 0);
        EXPECT_EQ(windowTop(*card->paymentBtn()), tops[3]);

        // Portrait size is restored before the pop, so the next case chooses its row from the
        // centre in the same state as the first.
        stack->view()->setFrame(Rect{0, 0, 320, 568});
        stack->view()->setNeedsLayout();
        stack->popViewController(false);
        settle();
    }
}

TEST_F(ChargeCentreTest, UnsetOrderFactsReachTheCardScreenUnset)
{
    // Built by hand because centreOnStack is what supplies the order that the other tests find on
    // the card screens.
    auto centre = TZMGPayChatCenterViewController::create();
    store = host::ui::ViewController::create();
    stack = hostStack(store);
    stack->pushViewController(centre, false);
    settle();
    choose(*centre, 0);
    auto phone = std::dynamic_pointer_cast<TZMGPhoneChartViewController>(stack->viewControllers().back());
    ASSERT_TRUE(phone);
    // A Text is an optional, so this tells unset from empty: an empty string would count as set
    // and fail here.
    EXPECT_FALSE(phone->orderNum);
    EXPECT_FALSE(phone->goods_reginer_id);
}

TEST_F(ChargeCentreTest, BackDismissesForDismissAndPopsOtherwise)
{
    // Unset, empty and capitalised "Dismiss" all pop, so the style is matched exactly, case
    // included. The pop leaves the screen below the centre as the one controller on the stack.
    for (const vesk::Text &style : {vesk::Text(), vesk::Text(std::string()), vesk::Text(std::string("Dismiss"))}) {
        auto centre = centreOnStack(style);
        centre->toback();
        finishAnimations();
        EXPECT_EQ(stack->viewControllers().size(), 1u);
    }

    // Presented in a navigation controller of its own over the window's root.
    auto centre = TZMGPayChatCenterViewController::create();
    centre->backStyle = std::string("dismiss");
    auto own = host::ui::NavigationController::create(centre);
    ASSERT_TRUE(hostScreen->presentViewController(own, false));
    settle();
    centre->toback();
    finishAnimations();
    // This is the telling check: a mere pop would leave the navigation controller presented.
    EXPECT_FALSE(hostScreen->presentedViewController());
    EXPECT_EQ(own->viewControllers().size(), 1u) << "dismissed whole, not popped";
}

TEST_F(ChargeCentreTest, TheBarStartsBelowAShownStatusBarFromSystemSeven)
{
    struct Case
    {
        const char *version;
        bool hidden;
        float top;
    };
    // The 20 points need both conditions. Version 7.0 with a hidden bar gives 0, and 6.1 with a
    // shown bar gives 0 as well.
    const Case cases[] = {{"7.0", false, 20}, {"7.0", true, 0}, {"6.1", false, 0}, {"8.1", false, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " hidden " << c.hidden);
        setStatusBar(c.version, c.hidden);
        auto centre = centreOnStack();
        centre->viewWillLayoutSubviews();
        const Rect bar = stack->navigationBar().frame();
        // Measured from the bar's bottom edge, so it holds whether the frame starts below the
        // status bar or reaches up behind it. With a bar height of 44, a frame at y 20 and 44 high
        // and one at y 0 and 64 high both give 20.
        EXPECT_EQ(bar.y + bar.height - host::ui::NavigationBar::kBarHeight, c.top);
        EXPECT_EQ(bar.width, centre->view()->frame().width);
    }
}

TEST_F(ChargeCentreTest, GoldenWithTheWholeYuanWarningInRed)
{
    // At scale 1 a point is a pixel, so the label's origin in the window can index the image
    // directly further down.
    useScaleOne();
    OverlayFrame frame(320, 568);
    ASSERT_TRUE(frame.isReady());
    auto centre = centreOnStack();
    finishAnimations();
    const host::RgbaImage image = frame.present();
    EXPECT_TRUE(testsupport::matchesGolden(image, "vesk/payment/charge_centre.png", 24));

    // Red pixels lie on the third line's row, between dark grey ones before and after.
    auto marked = centre->tableView()->viewWithTag(Centre::kNoticeMarkupTag);
    const host::ui::Point origin = marked->convertToWindow(host::ui::Point{0, 0});
    int firstRed = -1, lastRed = -1, greyBefore = 0, greyAfter = 0;
    // Columns run in the outer loop, so pixels are met from left to right and the first and last
    // red x bound the red run. Grey pixels met before any red count as the text ahead of it, later
    // ones as the text behind.
    for (int x = static_cast<int>(origin.x); x < origin.x + 300 && x < 320; ++x)
        for (int y = static_cast<int>(origin.y); y < origin.y + 16; ++y) {
            const auto p = OverlayFrame::pixel(image, x, y);
            // The thresholds leave room for blended glyph edges. A white pixel is neither red nor
            // grey, because its first channel is above 140 and the other two are above 80.
            const bool red = p[0] > 180 && p[1] < 80 && p[2] < 80;
            const bool grey = p[0] < 140 && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12;
            if (red) {
                firstRed = firstRed < 0 ? x : firstRed;
                lastRed = x;
            } else if (grey) {
                (firstRed < 0 ? greyBefore : greyAfter) += 1;
            }
        }
    // The leading run holds six Chinese characters of about 11 points, some 66, so 55 is a
    // cautious lower bound. With no red at all firstRed stays -1 and this fails.
    EXPECT_GT(firstRed, origin.x + 11 * 5) << "after \"2.充值金额须为\"";
    // More than 11 pixels of red is wider than one character, so the colour covers more than the
    // first of the two.
    EXPECT_GT(lastRed - firstRed, 11);
    EXPECT_GT(greyBefore, 20);
    EXPECT_GT(greyAfter, 20);
}

} // namespace
