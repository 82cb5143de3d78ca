// The phone-card screen's digit fields, its notice groups and where they sit.
#include "Business/Payment/ViewControllers/TZMGPhoneChartViewController.h"

#include "CustomUI/TZMGLook.h"

#include <algorithm>

using host::ui::Color;
using host::ui::Rect;

namespace {

constexpr float kFieldLeft = 44;
constexpr float kFieldNarrowing = 60;
constexpr float kNoticeLeft = 18;
constexpr float kNoticeLineStep = 20;
// The platform's number keypad.
constexpr int kKeyboardNumberPad = 4;

// Digits in groups of four.
host::ui::GroupedPattern digitGroups(size_t groups)
{
    host::ui::GroupedPattern pattern;
    pattern.characters = host::ui::GroupedPattern::Characters::Digits;
    pattern.groupSize = 4;
    pattern.groupCount = groups;
    return pattern;
}

} // namespace

void TZMGPhoneChartViewController::initFields()
{
    // A number of up to 20 digits; a password of up to 24 typed, cut to 21 after each edit.
    m_cardNuber = cardField(digitGroups(5), "卡号", kKeyboardNumberPad);
    // Six groups admit 24 digits, three more than the cap, because whole groups cannot express 21;
    // the change handler trims the rest.
    m_paasWord = cardField(digitGroups(6), "密码", kKeyboardNumberPad);
    // Weak, because the screen holds the field and the field holds this handler; a strong pointer
    // would keep both alive for good.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_paasWord->setChangeHandler([weak](host::ui::TextField &field) {
        if (auto self = std::static_pointer_cast<TZMGPhoneChartViewController>(weak.lock()))
            self->limitTextlength(field);
    });
}

void TZMGPhoneChartViewController::initScreenSubviews()
{
    m_chooseBtn->setTag(kChooseButtonTag);
    for (int row = 0; row < kOperatorCount; ++row) {
        // Only the first line of each group gets the heading's larger, darker style.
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
            // Every group starts hidden and appears once showNoticeGroup is given its row. The
            // labels are appended, so a second run of this method would double them.
            label->setHidden(true);
            m_noticeGroups[row].push_back(label);
            m_scrollView->contentView()->addSubview(label);
        }
    }
}

TZMGCardChargeViewController::FormMetrics TZMGPhoneChartViewController::formMetrics() const
{
    return FormMetrics{49, 28, 13, 8, kFieldLeft, kFieldNarrowing};
}

// All groups start at the same top, since at most one is visible. The tallest one sets the
// returned bottom, hidden or not, so the height does not change with the operator. With top at
// 300, the first group's ten lines end at 500 and the three-line groups at 360, so 500 is
// returned.
float TZMGPhoneChartViewController::layoutBelowForm(float top)
{
    const float width = view()->frame().width;
    float bottom = top;
    for (const auto &group : m_noticeGroups) {
        float line = top;
        for (const auto &label : group) {
            label->setFrame(Rect{kNoticeLeft, line, width - 2 * kNoticeLeft, kNoticeLineStep});
            line += kNoticeLineStep;
        }
        bottom = std::max(bottom, line);
    }
    return bottom;
}
