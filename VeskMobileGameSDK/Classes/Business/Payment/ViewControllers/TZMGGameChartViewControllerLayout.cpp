// The game-card screen's element tree, its bottom sheet and the layout pass that follows the view's size.
#include "Business/Payment/ViewControllers/TZMGGameChartViewController.h"

#include "Business/Register/TZMGEmailRegisterVIew.h"
#include "Common/TZMGResources.h"
#include "CustomUI/TZMGLook.h"

#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"

#include <initializer_list>

using host::ui::Color;
using host::ui::Rect;
using host::ui::View;

namespace {

constexpr float kMargin = 8;
constexpr float kButtonHeight = 40;
constexpr float kPanelHeight = 100;
constexpr float kFieldHeight = 50;
constexpr float kFieldInset = 15;
constexpr float kTipHeight = 20;
constexpr float kDescriptionHeight = 45;
// The row whose description is longest sits a little lower.
constexpr int kLongDescriptionRow = 3;
constexpr float kLongDescriptionDrop = 6;
// The platform's keyboard and correction traits.
constexpr int kKeyboardNumbersAndPunctuation = 2;
constexpr int kKeyboardNumberPad = 4;
constexpr int kAutocorrectionNo = 1;

std::shared_ptr<host::ui::FormattedTextField> cardField(host::ui::GroupedPattern::Characters characters,
                                                        const std::string &placeholder, int keyboard)
{
    host::ui::GroupedPattern pattern;
    pattern.characters = characters;
    auto field = host::ui::FormattedTextField::create(pattern);
    field->setPlaceholder(placeholder);
    field->setKeyboardType(keyboard);
    field->setFont(std::string(), 14);
    return field;
}

} // namespace

void TZMGGameChartViewController::initPageSubviews()
{
    const Rect bounds{0, 0, view()->frame().width, view()->frame().height};
    auto tapped = [weak = std::weak_ptr<ViewController>(weak_from_this())](host::ui::TapGestureRecognizer &) {
        if (auto self = std::static_pointer_cast<TZMGGameChartViewController>(weak.lock()))
            self->backgroundViewTapped();
    };

    m_scrollView = host::ui::ScrollView::create(bounds);
    m_scrollView->setBackgroundColor(vesk::rgb255(238, 238, 238));
    m_scrollView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    view()->addSubview(m_scrollView);

    m_backgroundView = TZMGEmailRegisterVIew::initWithFrame(bounds);
    m_backgroundView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    m_backgroundView->setDelegate(view());
    m_backgroundView->addGestureRecognizer(host::ui::TapGestureRecognizer::create(tapped));
    m_scrollView->addSubview(m_backgroundView);

    m_chooseBtn = host::ui::Button::create(kTypePlaceholder);
    m_chooseBtn->setBackgroundColor(Color::white());
    m_chooseBtn->setTitleColor(Color::black());
    m_chooseBtn->setTitleFont(14);
    m_chooseBtn->setContentHorizontalAlignment(host::ui::Button::ContentAlignment::Left);
    m_chooseBtn->setTitleEdgeInsets(host::ui::EdgeInsets{0, 15, 0, 0});
    m_chooseBtn->setAction(bound(&TZMGGameChartViewController::questionTypeButtonClicked));
    m_scrollView->addSubview(m_chooseBtn);
    auto arrow = host::ui::ImageView::create();
    arrow->setImage(vesk::imageNamedFromTZMGBundle("callcenter_downArrow.png"));
    arrow->setTag(1);
    arrow->setUserInteractionEnabled(false);
    arrow->setAutoresizingMask(View::kFlexibleLeftMargin);
    m_chooseBtn->addSubview(arrow);

    auto panel = host::ui::ImageView::create();
    if (auto picture = vesk::imageNamedFromTZMGBundle("razevuvi_phonegame_img.png"))
        panel->setImage(picture->resizableImage(25, 100, 25, 111));
    m_panel = panel;
    m_scrollView->addSubview(m_panel);

    m_cardNuber = cardField(host::ui::GroupedPattern::Characters::LettersAndDigits, "卡号", kKeyboardNumbersAndPunctuation);
    m_cardNuber->setAutocorrectionType(kAutocorrectionNo);
    m_scrollView->addSubview(m_cardNuber);
    m_paasWord = cardField(host::ui::GroupedPattern::Characters::Digits, "密码", kKeyboardNumberPad);
    m_scrollView->addSubview(m_paasWord);

    m_paymentBtn = host::ui::Button::create("支付");
    m_paymentBtn->setBackgroundColor(vesk::pressedPurple());
    m_paymentBtn->setTitleColor(Color::white());
    m_paymentBtn->setAction(bound(&TZMGGameChartViewController::pay));
    m_scrollView->addSubview(m_paymentBtn);

    m_tipLabel = host::ui::Label::create(std::string());
    m_tipLabel->setFont(std::string(), 14);
    m_tipLabel->setTextColor(vesk::rgb255(10, 10, 10));
    m_scrollView->addSubview(m_tipLabel);
    m_descriptionLabel = host::ui::Label::create(std::string());
    m_descriptionLabel->setFont(std::string(), 11);
    m_descriptionLabel->setTextColor(vesk::rgb255(129, 129, 129));
    m_descriptionLabel->setNumberOfLines(3);
    m_scrollView->addSubview(m_descriptionLabel);

    for (const std::shared_ptr<View> &control : std::initializer_list<std::shared_ptr<View>>{
             m_chooseBtn, m_panel, m_cardNuber, m_paasWord, m_paymentBtn, m_tipLabel, m_descriptionLabel})
        control->setAutoresizingMask(View::kFlexibleWidth);

    m_dimView = View::create(Rect{0, 0, kDimSide, kDimSide});
    m_dimView->setBackgroundColor(Color::black());
    m_dimView->setAlpha(0);
    m_dimView->setUserInteractionEnabled(false);
    m_dimView->addGestureRecognizer(host::ui::TapGestureRecognizer::create(tapped));
    view()->addSubview(m_dimView);
}

void TZMGGameChartViewController::initSheet()
{
    const float width = view()->frame().width;
    m_sheet = View::create(Rect{0, view()->frame().height, width, kSheetHeight});
    m_sheet->setClipsToBounds(true);
    // Between layout passes (a rotation) the sheet keeps to the bottom edge, open or closed.
    m_sheet->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleTopMargin);

    auto pickerBack = View::create(Rect{0, kSheetBarHeight, width, kSheetPickerHeight});
    pickerBack->setBackgroundColor(Color::white());
    pickerBack->setBorder(1, Color{0.5f, 0.5f, 0.5f, 1});
    pickerBack->setTag(2);
    pickerBack->setAutoresizingMask(View::kFlexibleWidth);
    m_sheet->addSubview(pickerBack);
    // The wheel keeps its standard height: centred on the picker's area, the sheet cuts off the rest.
    m_questionsPickerView = host::ui::PickerView::create(
        Rect{0, kSheetBarHeight + (kSheetPickerHeight - host::ui::PickerView::kStandardHeight) / 2, width, 0});
    auto self = std::static_pointer_cast<TZMGGameChartViewController>(shared_from_this());
    m_questionsPickerView->setDataSource(std::static_pointer_cast<host::ui::PickerViewDataSource>(self));
    m_questionsPickerView->setDelegate(std::static_pointer_cast<host::ui::PickerViewDelegate>(self));
    m_questionsPickerView->setShowsSelectionIndicator(true);
    m_questionsPickerView->setAutoresizingMask(View::kFlexibleWidth);
    m_questionsPickerView->reloadAllComponents();
    m_questionsPickerView->selectRow(0, false);
    m_sheet->addSubview(m_questionsPickerView);

    auto bar = View::create(Rect{0, 0, width, kSheetBarHeight});
    bar->setBackgroundColor(vesk::rgb255(102, 102, 102));
    bar->setTag(3);
    bar->setAutoresizingMask(View::kFlexibleWidth);
    m_sheetCancel = host::ui::Button::create("取消", Rect{5, 5, 50, 34});
    m_sheetCancel->setTitleColor(Color::white());
    m_sheetCancel->setAction(bound(&TZMGGameChartViewController::confirmButtonClicked1));
    bar->addSubview(m_sheetCancel);
    m_sheetConfirm = host::ui::Button::create("完成", Rect{width - 55, 5, 50, 34});
    m_sheetConfirm->setTitleColor(Color::white());
    m_sheetConfirm->setAutoresizingMask(View::kFlexibleLeftMargin);
    m_sheetConfirm->setAction(bound(&TZMGGameChartViewController::confirmButtonClicked));
    bar->addSubview(m_sheetConfirm);
    m_sheet->addSubview(bar);
    view()->addSubview(m_sheet);
}

void TZMGGameChartViewController::placeSheet()
{
    const float width = view()->frame().width;
    const float height = view()->frame().height;
    m_sheet->setFrame(Rect{0, m_sheetOpen ? height - kSheetHeight : height, width, kSheetHeight});
}

void TZMGGameChartViewController::viewWillLayoutSubviews()
{
    TZMGBaseViewController::viewWillLayoutSubviews();
    if (!m_scrollView)
        return;
    const float width = view()->frame().width;
    const float height = view()->frame().height;
    const float inner = width - 2 * kMargin;
    m_scrollView->setFrame(Rect{0, 0, width, height});
    m_backgroundView->setFrame(Rect{0, 0, width, height});

    float y = kMargin;
    m_chooseBtn->setFrame(Rect{kMargin, y, inner, kButtonHeight});
    if (auto arrow = m_chooseBtn->viewWithTag(1))
        arrow->setFrame(Rect{inner - 25, (kButtonHeight - 10) / 2, 15, 10});
    y += kButtonHeight + kMargin;
    m_panel->setFrame(Rect{kMargin, y, inner, kPanelHeight});
    m_cardNuber->setFrame(Rect{kMargin + kFieldInset, y, inner - 2 * kFieldInset, kFieldHeight});
    m_paasWord->setFrame(Rect{kMargin + kFieldInset, y + kFieldHeight, inner - 2 * kFieldInset, kFieldHeight});
    y += kPanelHeight + kMargin;
    m_paymentBtn->setFrame(Rect{kMargin, y, inner, kButtonHeight});
    y += kButtonHeight + kMargin;
    m_tipLabel->setFrame(Rect{kMargin, y, inner, kTipHeight});
    y += kTipHeight + (m_confirmedRow == kLongDescriptionRow ? kLongDescriptionDrop : 0);
    m_descriptionLabel->setFrame(Rect{kMargin, y, inner, kDescriptionHeight});
    m_scrollView->setContentSize(host::ui::Point{width, std::max(height, y + kDescriptionHeight + kMargin)});

    // The sheet keeps its open or closed place for the new size; its parts follow its width.
    placeSheet();
}
