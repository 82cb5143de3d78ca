/*
 * Shows a static notice with two texts and one bar button. The address is put into the first text
 * while the view loads, so emailString must be set before that and later changes to it do not
 * show. The bar button pops the navigation stack to its root.
 */
#include "Business/Register/ViewControllers/TZMGEmailRegisterSuccessViewController.h"

#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "CustomUI/TZMGLook.h"

#include "Tzlib/Tzlib.h"
#include "ui/NavigationController.h"

using namespace host::ui;

std::shared_ptr<TZMGEmailRegisterSuccessViewController> TZMGEmailRegisterSuccessViewController::create()
{
    // The constructor is protected, so std::make_shared could not call it.
    return std::shared_ptr<TZMGEmailRegisterSuccessViewController>(new TZMGEmailRegisterSuccessViewController());
}

void TZMGEmailRegisterSuccessViewController::viewWillAppear(bool animated)
{
    Tzlib::onEvent(TZMGGlobleChannelFunction::curDate() + TZMGGlobleChannelFunction::tabStr() + "PA02");
    TZMGBaseViewController::viewWillAppear(animated);
}

void TZMGEmailRegisterSuccessViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    setTitle("邮箱激活");
    // The item's target is a token of its own, so the screen does not keep itself through its bar.
    std::weak_ptr<ViewController> weak = weak_from_this();
    addRightBarItemWithTitle("登录", std::make_shared<int>(0), [weak](const vesk::Object &, const vesk::Object &) {
        if (auto self = std::static_pointer_cast<TZMGEmailRegisterSuccessViewController>(weak.lock()))
            self->rightTapped();
    });
    // The labels start at 21 and are 40 narrower than the view: at a width of 320 they are 280
    // wide and end at 301. The second one ends at 102 + 34 = 136, inside the container's 160.
    const float width = view()->frame().width;
    std::shared_ptr<View> container = View::create(Rect{0, 0, width, 160});
    container->setBackgroundColor(Color::white());
    container->setAutoresizingMask(View::kFlexibleWidth);
    view()->addSubview(container);
    auto label = [&](const std::string &text, const Rect &frame) {
        std::shared_ptr<Label> made = Label::create(text, frame);
        made->setBackgroundColor(Color::clear());
        // Zero lines means no limit, so a long address wraps instead of being cut off.
        made->setNumberOfLines(0);
        made->setTextColor(vesk::rgb255(35, 24, 21));
        made->setFont(std::string(), 12);
        made->setAutoresizingMask(View::kFlexibleWidth);
        container->addSubview(made);
    };
    label(std::string("我们已向您的邮箱,") + vesk::textOrNull(emailString) +
              ",发送一条含有激活链接的邮件，请您登录邮箱点击链接完成邮箱激活。",
          Rect{21, 20, width - 40, 60});
    label("如果5分钟内未收到邮件，检查注册邮箱是否正确，或检查邮箱的垃圾箱。", Rect{21, 102, width - 40, 34});
}

void TZMGEmailRegisterSuccessViewController::rightTapped()
{
    // Outside a navigation stack the button does nothing.
    if (NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
}
