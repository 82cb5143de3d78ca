// The backdrop that lets touches through, the field without paste or selection, and the container that
// closes its owner's keyboard.
#include "VeskScreenTest.h"

#include "Business/Register/TZMGBackRaundView.h"
#include "Business/Register/TZMGEmailRegisterVIew.h"
#include "Business/Register/noCopyTextField.h"

#include "ui/Button.h"
#include "ui/Keyboard.h"

using host::ui::Button;
using host::ui::Rect;
using host::ui::Window;

namespace {

using SmallViewTest = VeskScreenTest;

// Judges the views by what a user would notice. The backdrop and the container go into the main
// window and get real hit tests and taps, while the field is only asked for its edit menu. Button
// actions count which taps arrive. The container is tapped twice at the same point, without and
// then with a delegate, so the delegate is the only difference between the keyboard staying and
// closing.
TEST_F(SmallViewTest, TouchesPassThroughTheBackdropToWhatIsBehind)
{
    int behind = 0;
    int inside = 0;
    auto under = Button::create("支付", Rect{20, 20, 100, 40});
    under->setAction([&behind] { ++behind; });
    Window::main().addSubview(under);
    auto backdrop = TZMGBackRaundView::initWithFrame(Rect{0, 0, 320, 568});
    // The colour is half opaque, so touches do not pass merely because the backdrop is clear.
    backdrop->setBackgroundColor(host::ui::Color{0, 0, 0, 0.5f});
    backdrop->setTag(1001);
    auto onTop = Button::create("关闭", Rect{200, 200, 80, 40});
    onTop->setAction([&inside] { ++inside; });
    backdrop->addSubview(onTop);
    Window::main().addSubview(backdrop);

    EXPECT_TRUE(Window::main().tap(*under));
    EXPECT_EQ(behind, 1);
    // This point is the middle of the top button, 200 + 40 by 200 + 20. The backdrop lets touches
    // through for its subviews as well as itself, so not even that button is hit.
    const auto hit = Window::main().hitTest(host::ui::Point{240, 220});
    EXPECT_NE(hit, onTop);
    EXPECT_NE(hit, backdrop);
    Window::main().tapAt(host::ui::Point{240, 220});
    EXPECT_EQ(inside, 0);
}

TEST_F(SmallViewTest, NoCopyFieldOffersNoPasteOrSelection)
{
    auto field = noCopyTextField::initWithFrame(Rect{0, 0, 200, 30});
    field->setText("secret1");
    EXPECT_EQ(field->editMenuActions(), (std::vector<std::string>{"cut:", "copy:"}));
    // Secure entry takes away cut and copy too, and since paste and selection were already missing
    // the menu is left empty.
    field->setSecureTextEntry(true);
    EXPECT_TRUE(field->editMenuActions().empty());
    // The plain field offers them all.
    auto plain = host::ui::TextField::create(Rect{0, 0, 200, 30});
    plain->setText("x");
    EXPECT_EQ(plain->editMenuActions(), (std::vector<std::string>{"cut:", "copy:", "paste:", "select:", "selectAll:"}));
}

TEST_F(SmallViewTest, ATouchEndingOnTheContainerClosesItsOwnersKeyboard)
{
    auto owner = host::ui::View::create(Rect{0, 0, 320, 568});
    Window::main().addSubview(owner);
    auto container = TZMGEmailRegisterVIew::initWithFrame(Rect{0, 0, 320, 568});
    owner->addSubview(container);
    auto field = host::ui::TextField::create(Rect{20, 20, 200, 30});
    container->addSubview(field);
    // Refusing to end editing does not keep the keyboard: the container forces it.
    field->setShouldEndEditingHandler([](host::ui::TextField &) { return false; });

    // No delegate: nothing happens.
    ASSERT_TRUE(field->becomeFirstResponder());
    testing::internal::CaptureStderr();
    // Above the keyboard, which takes the touches over the lower part of the window.
    EXPECT_TRUE(Window::main().tapAt(host::ui::Point{300, 300}));
    const std::string log = testing::internal::GetCapturedStderr();
    // The log proves that the touch reached the container. Without it, a tap that missed would
    // also leave the keyboard up and the check would pass wrongly.
    EXPECT_NE(log.find("touchesEnded("), std::string::npos) << log;
    EXPECT_NE(log.find("): end"), std::string::npos) << log;
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(host::ui::Keyboard::shared().isVisible());

    // The owner is an ancestor of the field, so ending editing on it reaches the field inside the
    // container.
    container->setDelegate(owner);
    EXPECT_TRUE(Window::main().tapAt(host::ui::Point{300, 300}));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(host::ui::Keyboard::shared().isVisible());

    // The delegate is not retained.
    std::weak_ptr<host::ui::View> weakOwner = owner;
    // The window and the superview hold strong references, so both links must be cut before
    // reset() can release the last one. The container itself lives on through its local pointer.
    container->removeFromSuperview();
    owner->removeFromSuperview();
    owner.reset();
    EXPECT_TRUE(weakOwner.expired());
    EXPECT_FALSE(container->delegate());
}

} // namespace
