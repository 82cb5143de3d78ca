/*
 * Builds the common body of a payment result screen and leaves the notice texts, their places and
 * the exit to the subclass. viewDidLoad makes the panel and then calls addNoticeLines, whose
 * labels enter the panel through addNoticeLabel with a provisional frame. Each later layout pass
 * asks noticeFrame for the real one, finding the labels by tag. verifyOrder and beginLeaving are
 * there for the subclass to call.
 */
#include "Business/Payment/ViewControllers/TZMGPayResultViewController.h"

#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Common/TZMGScalarText.h"
#include "CustomUI/TZMGLook.h"

#include "ui/Button.h"
#include "ui/NavigationController.h"

using host::ui::Color;
using host::ui::Rect;
using host::ui::View;

void TZMGPayResultViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    setTitle(kTitle);
    const std::shared_ptr<View> root = view();
    root->setBackgroundColor(vesk::rgb255(238, 238, 238));
    navigationItem().setHidesBackButton(true);

    const float width = root->frame().width;
    m_whiteView = View::create(Rect{8, 8, width - 16, kPanelHeight});
    m_whiteView->setBackgroundColor(Color::white());
    m_whiteView->setAutoresizingMask(View::kFlexibleWidth);
    root->addSubview(m_whiteView);

    // The text is read once, here: statesLabel has to be set before the view loads, and an absent
    // one gives an empty line.
    auto status = host::ui::Label::create(statesLabel.value_or(std::string()),
                                          Rect{0, 5, m_whiteView->frame().width, 50});
    status->setBackgroundColor(Color::clear());
    status->setAlignment(host::ui::Label::Alignment::Center);
    status->setFont(std::string(), 17);
    status->setTextColor(Color{1, 0, 0, 1});
    status->setAutoresizingMask(View::kFlexibleWidth);
    m_whiteView->addSubview(status);

    // The panel has to exist by now, since addNoticeLabel measures it and adds to it.
    addNoticeLines();

    auto button = host::ui::Button::create(kButtonTitle, Rect{8, kPanelHeight + 16, width - 16, 40});
    // A custom button's title is white unless set otherwise.
    button->setTitleColor(Color::white());
    button->setBackgroundColor(vesk::rgb255(136, 69, 157));
    button->setTag(kButtonTag);
    // The view tree holds the button and its action, so a strong reference here would keep the
    // screen alive in a cycle.
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    button->setAction([weak] {
        if (auto self = std::static_pointer_cast<TZMGPayResultViewController>(weak.lock()))
            self->TooBack();
    });
    root->addSubview(button);
}

std::shared_ptr<host::ui::Label> TZMGPayResultViewController::addNoticeLabel(std::shared_ptr<host::ui::Label> label,
                                                                              int tag)
{
    label->setFrame(Rect{20, 0, m_whiteView->frame().width - 40, 66});
    label->setBackgroundColor(Color::clear());
    label->setNumberOfLines(2);
    label->setTag(tag);
    m_whiteView->addSubview(label);
    return label;
}

void TZMGPayResultViewController::viewWillLayoutSubviews()
{
    // A layout pass that comes before viewDidLoad has made the panel has nothing to place.
    if (!m_whiteView)
        return;
    const float panelWidth = m_whiteView->frame().width;
    for (int tag : {kFirstNoticeTag, kSecondNoticeTag, kPhoneCardFailureTag}) {
        Rect frame;
        if (auto line = m_whiteView->viewWithTag(tag))
            if (noticeFrame(tag, panelWidth, &frame))
                line->setFrame(frame);
    }
    if (auto button = view()->viewWithTag(kButtonTag)) {
        // Measured from the panel's bottom edge: 8 + 150 + 8 puts the button at y 166, the same
        // place viewDidLoad gave it.
        const Rect &panel = m_whiteView->frame();
        button->setFrame(Rect{8, panel.y + panel.height + 8, view()->frame().width - 16, 40});
    }
}

void TZMGPayResultViewController::verifyOrder() const
{
    // Locked once, so the record cannot go away between the reads below.
    const std::shared_ptr<TZMGGoodsInfoModel> goods = goodsInfo();
    vesk::Text registerId, orderId, name;
    TZMGAmount price;
    if (goods) {
        registerId = vesk::scalarText(goods->goods_register_id());
        orderId = vesk::scalarText(goods->order_id());
        name = vesk::scalarText(goods->goods_name());
        price = goods->price();
    }
    // The verifier outlives this screen: its request and retry hold it.
    std::make_shared<TZMGOrderVerifyManager>()->verifyOrderWithGoodsRegisterID(registerId, orderId, price, name);
}

bool TZMGPayResultViewController::beginLeaving()
{
    if (m_leaving)
        return false;
    // Nothing sets this back, so one screen object can leave only once.
    m_leaving = true;
    return true;
}
