// The game-card screen's fields, its tip and description labels and where they sit.
#include "Business/Payment/ViewControllers/TZMGGameChartViewController.h"

#include "Business/Register/TZMGEmailRegisterVIew.h"
#include "CustomUI/TZMGLook.h"

#include <initializer_list>

using host::ui::Rect;
using host::ui::View;

namespace {

constexpr float kMargin = 8;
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

// Restricts which characters a field takes and leaves the rest of the pattern at its defaults.
host::ui::GroupedPattern ungrouped(host::ui::GroupedPattern::Characters characters)
{
    host::ui::GroupedPattern pattern;
    pattern.characters = characters;
    return pattern;
}

} // namespace

void TZMGGameChartViewController::initFields()
{
    // Letters must be accepted because some card numbers start with them, such as "CSC5" in the
    // description of row 3. A number pad could not type those.
    m_cardNuber = cardField(ungrouped(host::ui::GroupedPattern::Characters::LettersAndDigits), "卡号",
                            kKeyboardNumbersAndPunctuation);
    m_cardNuber->setAutocorrectionType(kAutocorrectionNo);
    // Every description in the card table asks for a password of digits, so the plain number pad
    // is enough here.
    m_paasWord = cardField(ungrouped(host::ui::GroupedPattern::Characters::Digits), "密码", kKeyboardNumberPad);
}

void TZMGGameChartViewController::initScreenSubviews()
{
    // Both labels start empty and get their texts in rowConfirmed(), once a card type is chosen.
    m_tipLabel = host::ui::Label::create(std::string());
    m_tipLabel->setFont(std::string(), 14);
    m_tipLabel->setTextColor(vesk::rgb255(10, 10, 10));
    m_scrollView->contentView()->addSubview(m_tipLabel);
    m_descriptionLabel = host::ui::Label::create(std::string());
    m_descriptionLabel->setFont(std::string(), 11);
    m_descriptionLabel->setTextColor(vesk::rgb255(129, 129, 129));
    m_descriptionLabel->setNumberOfLines(3);
    m_scrollView->contentView()->addSubview(m_descriptionLabel);

    // This screen follows size changes between layout passes too.
    m_scrollView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    m_formBackground->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    // The arrow takes no touches, so a tap on it still reaches the button beneath. Its flexible
    // left margin keeps it at the right edge when the button widens.
    if (auto arrow = m_chooseBtn->viewWithTag(1)) {
        arrow->setUserInteractionEnabled(false);
        arrow->setAutoresizingMask(View::kFlexibleLeftMargin);
    }
    // All seven controls are dereferenced without a check, so the form and initFields() must have
    // been built before this method runs.
    for (const std::shared_ptr<View> &control : std::initializer_list<std::shared_ptr<View>>{
             m_chooseBtn, m_panel, m_cardNuber, m_paasWord, m_paymentBtn, m_tipLabel, m_descriptionLabel})
        control->setAutoresizingMask(View::kFlexibleWidth);
}

TZMGCardChargeViewController::FormMetrics TZMGGameChartViewController::formMetrics() const
{
    // The last value is 2·8 + 2·15 = 46, the outer margin and the field inset on both sides.
    return FormMetrics{40, 25, 15, 10, kFieldInset, 2 * kMargin + 2 * kFieldInset};
}

float TZMGGameChartViewController::layoutBelowForm(float top)
{
    // With top = 300 the tip covers 300 to 320 and the description 320 to 365, which is returned
    // as the bottom. For row 3 the description covers 326 to 371.
    const float inner = view()->frame().width - 2 * kMargin;
    m_tipLabel->setFrame(Rect{kMargin, top, inner, kTipHeight});
    const float y = top + kTipHeight + (m_confirmedRow == kLongDescriptionRow ? kLongDescriptionDrop : 0);
    m_descriptionLabel->setFrame(Rect{kMargin, y, inner, kDescriptionHeight});
    return y + kDescriptionHeight;
}
