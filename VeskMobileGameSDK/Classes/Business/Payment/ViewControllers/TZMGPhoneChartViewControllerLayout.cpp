// The phone-card screen's element tree, its notice groups, its operator sheet and the layout pass that
// follows the view's size.
#include "Business/Payment/ViewControllers/TZMGPhoneChartViewController.h"

#include "Business/Register/TZMGEmailRegisterVIew.h"
#include "Common/TZMGResources.h"
#include "CustomUI/TZMGLook.h"

#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"

using host::ui::Color;
using host::ui::Rect;
using host::ui::View;

namespace {

constexpr float kMargin = 8;
constexpr float kChooseHeight = 49;
constexpr float kPanelHeight = 100;
constexpr float kFieldHeight = 50;
constexpr float kFieldLeft = 44;
constexpr float kFieldNarrowing = 60;
constexpr float kPayHeight = 40;
constexpr float kNoticeLeft = 18;
constexpr float kNoticeLineStep = 20;
constexpr int kArrowTag = 1;
// The platform's number keypad.
constexpr int kKeyboardNumberPad = 4;

std::shared_ptr<host::ui::FormattedTextField> digitField(size_t groups, const std::string &placeholder)
{
    host::ui::GroupedPattern pattern;
    pattern.characters = host::ui::GroupedPattern::Characters::Digits;
    pattern.groupSize = 4;
    pattern.groupCount = groups;
    auto field = host::ui::FormattedTextField::create(pattern);
    field->setPlaceholder(placeholder);
    field->setKeyboardType(kKeyboardNumberPad);
    field->setFont(std::string(), 14);
    return field;
}

} // namespace

void TZMGPhoneChartViewController::initPageSubviews()
{
    const Rect bounds{0, 0, view()->frame().width, view()->frame().height};
    auto tapped = [weak = std::weak_ptr<ViewController>(weak_from_this())](host::ui::TapGestureRecognizer &) {
        if (auto self = std::static_pointer_cast<TZMGPhoneChartViewController>(weak.lock()))
            self->backgroundViewTapped();
    };

    m_scrollView = host::ui::ScrollView::create(bounds);
    m_scrollView->setBackgroundColor(vesk::rgb255(238, 238, 238));
    view()->addSubview(m_scrollView);

    m_formBackground = TZMGEmailRegisterVIew::initWithFrame(bounds);
    m_formBackground->setDelegate(view());
    m_formBackground->addGestureRecognizer(host::ui::TapGestureRecognizer::create(tapped));
    m_scrollView->addSubview(m_formBackground);

    m_chooseBtn = host::ui::Button::create(kOperatorPlaceholder);
    m_chooseBtn->setTag(kChooseButtonTag);
    m_chooseBtn->setBackgroundColor(Color::white());
    m_chooseBtn->setTitleColor(Color::black());
    m_chooseBtn->setTitleFont(14);
    m_chooseBtn->setContentHorizontalAlignment(host::ui::Button::ContentAlignment::Left);
    m_chooseBtn->setTitleEdgeInsets(host::ui::EdgeInsets{0, 15, 0, 0});
    m_chooseBtn->setAction(bound(&TZMGPhoneChartViewController::questionTypeButtonClicked));
    m_scrollView->addSubview(m_chooseBtn);
    auto arrow = host::ui::ImageView::create();
    arrow->setImage(vesk::imageNamedFromTZMGBundle("callcenter_downArrow.png"));
    arrow->setTag(kArrowTag);
    m_chooseBtn->addSubview(arrow);

    auto panel = host::ui::ImageView::create();
    if (auto picture = vesk::imageNamedFromTZMGBundle("razevuvi_phonegame_img.png"))
        panel->setImage(picture->resizableImage(25, 100, 25, 111));
    m_imgView = panel;
    m_scrollView->addSubview(m_imgView);

    // A number of up to 20 digits; a password of up to 24 typed, cut to 21 after each edit.
    m_cardNuber = digitField(5, "卡号");
    m_scrollView->addSubview(m_cardNuber);
    m_paasWord = digitField(6, "密码");
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_paasWord->setChangeHandler([weak](host::ui::TextField &field) {
        if (auto self = std::static_pointer_cast<TZMGPhoneChartViewController>(weak.lock()))
            self->limitTextlength(field);
    });
    m_scrollView->addSubview(m_paasWord);

    m_paymentBtn = host::ui::Button::create("支付");
    m_paymentBtn->setBackgroundColor(vesk::pressedPurple());
    m_paymentBtn->setTitleColor(Color::white());
    m_paymentBtn->setAction(bound(&TZMGPhoneChartViewController::pay));
    m_scrollView->addSubview(m_paymentBtn);
}

void TZMGPhoneChartViewController::initNoticeGroups()
{
    for (int row = 0; row < kOperatorCount; ++row) {
        bool heading = true;
        for (const std::string &text : noticeLines(row)) {
            auto label = host::ui::Label::create(text);
            label->setBackgroundColor(Color::clear());
            if (heading) {
                label->setFont(std::string(), 14);
                label->setTextColor(vesk::rgb255(10, 10, 10));
            } else {
                label->setFont(std::string(), 11);
                label->setTextColor(vesk::rgb255(129, 129, 129));
            }
            heading = false;
            label->setHidden(true);
            m_noticeGroups[row].push_back(label);
            m_scrollView->addSubview(label);
        }
    }
}

void TZMGPhoneChartViewController::initSheet()
{
    auto self = std::static_pointer_cast<TZMGPhoneChartViewController>(shared_from_this());
    m_sheet = std::make_unique<TZMGCardPickerSheet>(
        *view(), std::static_pointer_cast<host::ui::PickerViewDataSource>(self),
        std::static_pointer_cast<host::ui::PickerViewDelegate>(self),
        TZMGCardPickerSheet::Actions{bound(&TZMGPhoneChartViewController::confirmButtonClicked),
                                     bound(&TZMGPhoneChartViewController::confirmButtonClicked1),
                                     bound(&TZMGPhoneChartViewController::backgroundViewTapped)});
}

void TZMGPhoneChartViewController::viewWillLayoutSubviews()
{
    TZMGBaseViewController::viewWillLayoutSubviews();
    if (!m_scrollView)
        return;
    const float width = view()->frame().width;
    const float height = view()->frame().height;
    const float inner = width - 2 * kMargin;
    m_scrollView->setFrame(Rect{0, 0, width, height});
    m_formBackground->setFrame(Rect{0, 0, width, height});

    float y = kMargin;
    m_chooseBtn->setFrame(Rect{kMargin, y, inner, kChooseHeight});
    if (auto arrow = m_chooseBtn->viewWithTag(kArrowTag))
        arrow->setFrame(Rect{inner - 28, (kChooseHeight - 8) / 2, 13, 8});
    y += kChooseHeight + kMargin;
    m_imgView->setFrame(Rect{kMargin, y, inner, kPanelHeight});
    m_cardNuber->setFrame(Rect{kMargin + kFieldLeft, y, width - kFieldNarrowing, kFieldHeight});
    m_paasWord->setFrame(Rect{kMargin + kFieldLeft, y + kFieldHeight, width - kFieldNarrowing, kFieldHeight});
    y += kPanelHeight + kMargin;
    m_paymentBtn->setFrame(Rect{kMargin, y, inner, kPayHeight});
    y += kPayHeight + kMargin;
    float bottom = y;
    for (const auto &group : m_noticeGroups) {
        float line = y;
        for (const auto &label : group) {
            label->setFrame(Rect{kNoticeLeft, line, width - 2 * kNoticeLeft, kNoticeLineStep});
            line += kNoticeLineStep;
        }
        bottom = std::max(bottom, line);
    }
    m_scrollView->setContentSize(host::ui::Point{width, std::max(height, bottom + kMargin)});

    // The sheet keeps its open or closed place for the new size.
    m_sheet->layout();
}
