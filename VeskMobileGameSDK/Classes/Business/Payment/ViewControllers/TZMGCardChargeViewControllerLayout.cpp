// The card screens' shared elements, their bottom sheet and the layout pass for them.
#include "Business/Payment/ViewControllers/TZMGCardChargeViewController.h"

#include "Business/Register/TZMGEmailRegisterVIew.h"
#include "Common/TZMGResources.h"
#include "CustomUI/TZMGLook.h"

#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"

#include <algorithm>

using host::ui::Color;
using host::ui::Rect;
using host::ui::View;

namespace {

constexpr float kMargin = 8;
// Twice kFieldHeight: the card number and the password fill the panel's upper and lower halves, so
// the two heights have to change together.
constexpr float kPanelHeight = 100;
constexpr float kFieldHeight = 50;
constexpr float kPayHeight = 40;
// The arrow has no member of its own; the layout pass finds it among the choose button's subviews
// by this tag.
constexpr int kArrowTag = 1;

} // namespace

std::shared_ptr<host::ui::FormattedTextField> TZMGCardChargeViewController::cardField(
    const host::ui::GroupedPattern &pattern, const std::string &placeholder, int keyboard)
{
    auto field = host::ui::FormattedTextField::create(pattern);
    field->setPlaceholder(placeholder);
    field->setKeyboardType(keyboard);
    field->setFont(std::string(), 14);
    return field;
}

// Makes the shared elements in stacking order, the background first, so that the later ones lie
// over it and receive their own taps. Except for the scroll view and the background, nothing
// shared gets a frame here; viewWillLayoutSubviews places them all.
void TZMGCardChargeViewController::initPageSubviews()
{
    const Rect bounds{0, 0, view()->frame().width, view()->frame().height};
    // Held weakly because the screen owns the view tree, and with it the recognizer that keeps
    // this closure. A strong reference would close a circle and the screen would never be freed.
    auto tapped = [weak = std::weak_ptr<ViewController>(weak_from_this())](host::ui::TapGestureRecognizer &) {
        if (auto self = std::static_pointer_cast<TZMGCardChargeViewController>(weak.lock()))
            self->backgroundViewTapped();
    };

    m_scrollView = host::ui::ScrollView::create(bounds);
    m_scrollView->setBackgroundColor(vesk::rgb255(238, 238, 238));
    view()->addSubview(m_scrollView);
    // Everything below goes into the scrolled content, so that the offset (the wheel's, a drag's) moves it.
    const std::shared_ptr<View> &content = m_scrollView->contentView();

    m_formBackground = TZMGEmailRegisterVIew::initWithFrame(bounds);
    m_formBackground->setDelegate(view());
    m_formBackground->addGestureRecognizer(host::ui::TapGestureRecognizer::create(tapped));
    // The keyboard's own hide key does what the form's background tap does.
    view()->setKeyboardHideAction([weak = std::weak_ptr<ViewController>(weak_from_this())] {
        if (auto self = std::static_pointer_cast<TZMGCardChargeViewController>(weak.lock()))
            self->backgroundViewTapped();
    });
    content->addSubview(m_formBackground);

    m_chooseBtn = host::ui::Button::create(m_placeholder);
    m_chooseBtn->setBackgroundColor(Color::white());
    m_chooseBtn->setTitleColor(Color::black());
    m_chooseBtn->setTitleFont(14);
    m_chooseBtn->setContentHorizontalAlignment(host::ui::Button::ContentAlignment::Left);
    m_chooseBtn->setTitleEdgeInsets(host::ui::EdgeInsets{0, 15, 0, 0});
    m_chooseBtn->setAction(bound(&TZMGCardChargeViewController::questionTypeButtonClicked));
    content->addSubview(m_chooseBtn);
    auto arrow = host::ui::ImageView::create();
    arrow->setImage(vesk::imageNamedFromTZMGBundle("callcenter_downArrow.png"));
    arrow->setTag(kArrowTag);
    m_chooseBtn->addSubview(arrow);

    auto panel = host::ui::ImageView::create();
    // A missing picture leaves the panel blank, but it is still added, because the layout pass
    // sets its frame without a null test.
    if (auto picture = vesk::imageNamedFromTZMGBundle("razevuvi_phonegame_img.png"))
        panel->setImage(picture->resizableImage(25, 100, 25, 111));
    m_panel = panel;
    content->addSubview(m_panel);

    // The override must set both m_cardNuber and m_paasWord, since they are added right after it
    // and later framed unchecked. They go in after the panel so that they show on top of it.
    initFields();
    content->addSubview(m_cardNuber);
    content->addSubview(m_paasWord);

    m_paymentBtn = host::ui::Button::create("支付");
    m_paymentBtn->setBackgroundColor(vesk::pressedPurple());
    m_paymentBtn->setTitleColor(Color::white());
    m_paymentBtn->setAction(bound(&TZMGCardChargeViewController::pay));
    content->addSubview(m_paymentBtn);

    // Runs last, so the screen's override can refer to any shared element above. The sheet is the
    // exception: initSheet makes it only after this method has returned.
    initScreenSubviews();
}

void TZMGCardChargeViewController::initSheet()
{
    // The cast down to this class is needed first: the two picker interfaces are bases of this
    // class, not of ViewController, so the pointer from shared_from_this() cannot be turned into
    // them directly. The button actions go through bound(), which holds the screen weakly.
    auto self = std::static_pointer_cast<TZMGCardChargeViewController>(shared_from_this());
    m_sheet = std::make_unique<TZMGCardPickerSheet>(
        *view(), std::static_pointer_cast<host::ui::PickerViewDataSource>(self),
        std::static_pointer_cast<host::ui::PickerViewDelegate>(self),
        TZMGCardPickerSheet::Actions{bound(&TZMGCardChargeViewController::confirmButtonClicked),
                                     bound(&TZMGCardChargeViewController::confirmButtonClicked1),
                                     bound(&TZMGCardChargeViewController::backgroundViewTapped)});
}

void TZMGCardChargeViewController::viewWillLayoutSubviews()
{
    TZMGBaseViewController::viewWillLayoutSubviews();
    // The scroll view is the first element made, so while it is null a layout pass has nothing to
    // place.
    if (!m_scrollView)
        return;
    const FormMetrics metrics = formMetrics();
    const float width = view()->frame().width;
    const float height = view()->frame().height;
    const float inner = width - 2 * kMargin;
    m_scrollView->setFrame(Rect{0, 0, width, height});
    m_formBackground->setFrame(Rect{0, 0, width, height});

    // From here y is the top of the next element, and each step adds a height and one margin. With
    // a choose button 50 high, the button takes 8 to 58, the panel 66 to 166 and the pay button
    // 174 to 214, and layoutBelowForm starts at 222.
    float y = kMargin;
    m_chooseBtn->setFrame(Rect{kMargin, y, inner, metrics.chooseHeight});
    // The frame is in the button's own coordinates, so kMargin is not added. In a view 320 wide
    // inner is 304; an inset of 30 puts the arrow at x 274, and a 10 point arrow in a 50 point
    // button sits at y 20.
    if (auto arrow = m_chooseBtn->viewWithTag(kArrowTag))
        arrow->setFrame(Rect{inner - metrics.arrowInset, (metrics.chooseHeight - metrics.arrowHeight) / 2,
                             metrics.arrowWidth, metrics.arrowHeight});
    y += metrics.chooseHeight + kMargin;
    m_panel->setFrame(Rect{kMargin, y, inner, kPanelHeight});
    // Taken from the view's width, not the panel's: a view of 320 with a narrowing of 100 gives
    // fields 220 wide.
    const float fieldWidth = width - metrics.fieldNarrowing;
    m_cardNuber->setFrame(Rect{kMargin + metrics.fieldLeft, y, fieldWidth, kFieldHeight});
    m_paasWord->setFrame(Rect{kMargin + metrics.fieldLeft, y + kFieldHeight, fieldWidth, kFieldHeight});
    y += kPanelHeight + kMargin;
    m_paymentBtn->setFrame(Rect{kMargin, y, inner, kPayHeight});
    y += kPayHeight + kMargin;
    const float bottom = layoutBelowForm(y);
    // The content is at least as high as the view, so a short form still fills the screen. If the
    // screen's own part ends at 500 in a view 480 high, the content is 508 and scrolls by 28.
    m_scrollView->setContentSize(host::ui::Point{width, std::max(height, bottom + kMargin)});

    // The sheet keeps its open or closed place for the new size; its parts follow its width.
    m_sheet->layout();
}
