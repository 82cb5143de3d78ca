// The network-error view and the empty-state view: parts made on the first display pass and only
// placed afterwards, "刷新" reaching a live delegate only, the empty-state text chosen once, and
// missing pictures or empty sizes handled without harm.
#include "NoticeViewTest.h"

#include "Business/Account/ViewControllers/ErrorView.h"
#include "Business/Payment/Subviews/TZMGNoOrderListView.h"

#include "CustomUI/TZButton.h"
#include "CustomUI/TZMGLook.h"

#include "ui/Button.h"
#include "ui/Compositor.h"
#include "ui/ImageView.h"

using host::ui::Rect;
using host::ui::View;
using host::ui::Window;

namespace {

// Puts two full-screen notices on the main window without a screen controller around them. The
// show helpers create a view, tag it and run one display pass, after which the tests look parts up
// by tag and compare frames, texts and colours. Refresh is followed from a tapped button through
// the view to small delegates, one counting its calls and one overriding nothing. Some checks call
// drawRect directly with odd sizes, because the rect handed in, not the view's frame, decides
// where the parts go.
class CountingRefresh : public ErrorViewRefreshDelegate
{
public:
    explicit CountingRefresh(int &calls) : m_calls(calls) {}
    void refreshCurrentView() override { ++m_calls; }

private:
    // Refers to the test's own counter, so the count can still be read after the delegate is
    // destroyed; the counter must outlive the delegate.
    int &m_calls;
};

// A screen that declares itself a delegate but leaves the operation out.
class SilentScreen : public ErrorViewRefreshDelegate
{
};

// Walks the whole subtree and counts the view itself too. viewWithTag returns a single view and so
// could not reveal a part made twice.
size_t countWithTag(const View &view, int tag)
{
    size_t n = view.tag() == tag ? 1 : 0;
    for (const auto &child : view.subviews()) {
        n += countWithTag(*child, tag);
    }
    return n;
}

std::shared_ptr<ErrorView> showErrorView(const Rect &frame)
{
    auto view = ErrorView::initWithFrame(frame);
    view->setTag(10010);
    Window::main().addSubview(view);
    Window::main().displayIfNeeded();
    return view;
}

using ErrorViewTest = NoticeViewTest;

TEST_F(ErrorViewTest, PartsAreMadeOnceAndFollowTheDrawnSize)
{
    writePicture("register_error_404.png", 71, 54, {230, 120, 60});
    auto view = showErrorView(Rect{0, 0, 320, 480});
    // Relies on the four tags being consecutive, 60000 to 60003. One hit per tag together with a
    // total of four direct subviews also rules out untagged extras.
    for (int tag = ErrorView::kImageTag; tag <= ErrorView::kButtonTag; ++tag) {
        EXPECT_EQ(countWithTag(*view, tag), 1u) << tag;
    }
    EXPECT_EQ(view->subviews().size(), 4u);
    // From the 320 x 480 size: the picture is centred at (320 - 71) / 2 = 124.5 and starts at 0.22
    // of the height, 105.6. The title follows 10 below it, 105.6 + 54 + 10 = 169.6, and each later
    // part 5 below the one before, 169.6 + 25 + 5 = 199.6.
    expectFrame(*view->viewWithTag(60000), Rect{124.5f, 105.6f, 71, 54});
    expectFrame(*view->viewWithTag(60001), Rect{83, 169.6f, 156, 25});
    expectFrame(*view->viewWithTag(60002), Rect{32, 199.6f, 256, 25});
    expectFrame(*view->viewWithTag(60003), Rect{102, 229.6f, 108, 32});
    EXPECT_TRUE(std::static_pointer_cast<host::ui::ImageView>(view->viewWithTag(60000))->image());
    EXPECT_EQ(view->autoresizingMask(), View::kFlexibleWidth | View::kFlexibleHeight);

    auto title = std::static_pointer_cast<host::ui::Label>(view->viewWithTag(60001));
    EXPECT_EQ(title->text(), "出错了！");
    EXPECT_EQ(title->fontSize(), 15);
    EXPECT_EQ(title->textColor().r, vesk::rgb255(176, 176, 176).r);
    EXPECT_EQ(title->backgroundColor().g, vesk::lightGrey().g);
    EXPECT_EQ(title->alignment(), host::ui::Label::Alignment::Center);
    auto hint = std::static_pointer_cast<host::ui::Label>(view->viewWithTag(60002));
    EXPECT_EQ(hint->text(), "请检查您的网络连接是否正常");
    EXPECT_EQ(hint->fontSize(), 11);
    auto button = std::dynamic_pointer_cast<TZButton>(view->viewWithTag(60003));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->title(), "刷新");
    EXPECT_EQ(button->titleFontSize(), 15);
    EXPECT_EQ(button->borderWidth(), 1);
    EXPECT_EQ(button->borderColor().b, vesk::pressedPurple().b);
    EXPECT_EQ(button->titleColor(host::ui::Button::State::Normal).r, vesk::pressedPurple().r);
    EXPECT_EQ(button->titleColor(host::ui::Button::State::Highlighted).r, 1.0f);
    auto pressed = button->backgroundImage(host::ui::Button::State::Highlighted);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->pixels().pixels[0], 156);

    // Turned to 480 x 320, the owner asks for a new pass: the same four parts move.
    const auto image = view->viewWithTag(60000);
    view->setFrame(Rect{0, 0, 480, 320});
    view->setNeedsDisplay();
    Window::main().displayIfNeeded();
    EXPECT_EQ(view->subviews().size(), 4u);
    EXPECT_EQ(view->viewWithTag(60000), image);
    // 0.22 of the new height 320 gives 70.4, and the rest follows as before. The widths keep fixed
    // margins, 480 - 164 = 316, 480 - 64 = 416 and 480 - 212 = 268, while the picture keeps its
    // own 71 x 54.
    expectFrame(*image, Rect{204.5f, 70.4f, 71, 54});
    expectFrame(*view->viewWithTag(60001), Rect{83, 134.4f, 316, 25});
    expectFrame(*view->viewWithTag(60002), Rect{32, 164.4f, 416, 25});
    expectFrame(*view->viewWithTag(60003), Rect{102, 194.4f, 268, 32});
}

TEST_F(ErrorViewTest, RefreshReachesOnlyALiveDelegateAndTheViewStays)
{
    auto view = showErrorView(Rect{0, 0, 320, 480});
    const auto button = view->viewWithTag(ErrorView::kButtonTag);
    ASSERT_TRUE(button);

    // No delegate, or one that leaves the operation out: nothing happens.
    EXPECT_TRUE(Window::main().tap(*button));
    auto silent = std::make_shared<SilentScreen>();
    view->setDelegate(silent);
    // SilentScreen inherits the base class's version of the operation. The tap still counts as
    // delivered, since the button took it; only the forwarding has no effect.
    EXPECT_TRUE(Window::main().tap(*button));
    EXPECT_EQ(view->superview(), &Window::main());

    int calls = 0;
    auto screen = std::make_shared<CountingRefresh>(calls);
    view->setDelegate(screen);
    EXPECT_TRUE(Window::main().tap(*button));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(view->superview(), &Window::main()) << "the view never removes itself";

    // Held weakly: a screen that has gone is not called.
    screen.reset();
    // screen was the only strong owner, so the view's own reference must not have kept the object
    // alive.
    EXPECT_FALSE(view->delegate());
    EXPECT_TRUE(Window::main().tap(*button));
    EXPECT_EQ(calls, 1);
}

TEST_F(ErrorViewTest, AMissingPictureOrAnEmptySizeDoesNoHarm)
{
    // The fixture bundle has no "register_error_404.png".
    auto view = showErrorView(Rect{0, 0, 320, 480});
    auto image = std::static_pointer_cast<host::ui::ImageView>(view->viewWithTag(ErrorView::kImageTag));
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->image());
    expectFrame(*image, Rect{124.5f, 105.6f, 71, 54});

    // No size, a negative size, and one too small for the fixed margins: 100 - 164 would make the
    // title -64 wide, so widths have to stop at 0.
    for (const Rect &rect : {Rect{0, 0, 0, 0}, Rect{0, 0, -50, -20}, Rect{0, 0, 100, 60}}) {
        view->drawRect(rect);
        EXPECT_GE(view->frame().width, 0);
        for (const auto &part : view->subviews()) {
            EXPECT_GE(part->frame().width, 0);
            EXPECT_GE(part->frame().height, 0);
        }
    }
    EXPECT_EQ(view->subviews().size(), 4u);
    host::ui::Compositor::renderTree(Window::main(), 32, 48, 0.1f);

    // A view first drawn at no size gets its parts, and its pressed image once it has a size.
    auto empty = ErrorView::initWithFrame(Rect());
    empty->drawRect(Rect{0, 0, 0, 0});
    auto button = std::static_pointer_cast<TZButton>(empty->viewWithTag(ErrorView::kButtonTag));
    // A button without an area gets no pressed picture, so making it must be tried again on a
    // later pass and not just when the button is created.
    EXPECT_FALSE(button->backgroundImage(host::ui::Button::State::Highlighted));
    empty->drawRect(Rect{0, 0, 320, 480});
    EXPECT_TRUE(button->backgroundImage(host::ui::Button::State::Highlighted));
}

using EmptyStateTest = NoticeViewTest;

std::shared_ptr<TZMGNoOrderListView> showEmptyState(bool records, const Rect &frame = Rect{0, 0, 320, 480})
{
    auto view = TZMGNoOrderListView::initWithFrame(frame);
    // Has to come before the display pass, because the first pass fixes the text and a later
    // change of mode no longer alters it.
    view->setIsOrNotOrder(records);
    view->setTag(10011);
    view->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    Window::main().addSubview(view);
    Window::main().displayIfNeeded();
    return view;
}

std::string noticeText(View &view)
{
    return view.viewWithTag(TZMGNoOrderListView::kTextTag)->text();
}

TEST_F(EmptyStateTest, PictureInTheUpperThirdAndTheTextChosenOnce)
{
    writePicture("payment_orderlist_no.png", 60, 50, {120, 160, 200});
    auto goods = showEmptyState(false);
    const auto picture = goods->viewWithTag(TZMGNoOrderListView::kPictureTag);
    const auto label = goods->viewWithTag(TZMGNoOrderListView::kTextTag);
    // Centred at (320 - 60) / 2 = 130 and placed at 0.32 of the height, 480 x 0.32 = 153.6. The
    // text starts 15 below the picture, 153.6 + 50 + 15 = 218.6, and spans the full width.
    expectFrame(*picture, Rect{130, 153.6f, 60, 50});
    expectFrame(*label, Rect{0, 218.6f, 320, 25});
    EXPECT_EQ(noticeText(*goods), "暂无商品列表");
    auto text = std::static_pointer_cast<host::ui::Label>(label);
    EXPECT_EQ(text->fontSize(), 12);
    EXPECT_EQ(text->textColor().g, vesk::rgb255(176, 176, 176).g);
    EXPECT_EQ(picture->autoresizingMask(), View::kFlexibleLeftMargin | View::kFlexibleRightMargin);

    // A later mode and a new size: the same two parts move, the text stays.
    goods->setIsOrNotOrder(true);
    goods->setFrame(Rect{0, 0, 480, 320});
    goods->setNeedsDisplay();
    Window::main().displayIfNeeded();
    EXPECT_EQ(goods->subviews().size(), 2u);
    EXPECT_EQ(goods->viewWithTag(TZMGNoOrderListView::kPictureTag), picture);
    expectFrame(*picture, Rect{210, 102.4f, 60, 50});
    expectFrame(*label, Rect{0, 167.4f, 480, 25});
    EXPECT_EQ(noticeText(*goods), "暂无商品列表");

    auto records = showEmptyState(true);
    EXPECT_EQ(noticeText(*records), "您还没有充值记录");
}

TEST_F(EmptyStateTest, AMissingPictureLeavesAnEmptyPlaceAtTheSamePoint)
{
    auto view = showEmptyState(false);
    auto picture = std::static_pointer_cast<host::ui::ImageView>(view->viewWithTag(TZMGNoOrderListView::kPictureTag));
    EXPECT_FALSE(picture->image());
    // With no picture the size is 0 x 0, so centring gives 320 / 2 = 160 and the text moves up to
    // 153.6 + 0 + 15 = 168.6.
    expectFrame(*picture, Rect{160, 153.6f, 0, 0});
    expectFrame(*view->viewWithTag(TZMGNoOrderListView::kTextTag), Rect{0, 168.6f, 320, 25});
    view->drawRect(Rect{0, 0, -10, 0});
    // The label takes the drawn width, here -10, and is held at 0.
    EXPECT_EQ(view->viewWithTag(TZMGNoOrderListView::kTextTag)->frame().width, 0);
}

} // namespace
