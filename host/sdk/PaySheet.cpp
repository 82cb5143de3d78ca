/*
 * Builds the payment sheet, a dimmed view over the whole window with a panel of labels and two
 * buttons, and turns a tap on either button into a single answer. create makes the parts without
 * frames, show sizes them and puts the sheet on the window, and answer takes it off before calling
 * the handler. Being visible means having a superview, and both show and answer test that first.
 */
#include "sdk/PaySheet.h"

#include "ui/Window.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

namespace host {

namespace {

// The sheet's metrics in points, as the phone's sheets have them.
const float kMargin = 8.0f;
const float kTitleHeight = 36.0f;
const float kProductHeight = 30.0f;
const float kPriceHeight = 52.0f;
const float kRowHeight = 44.0f;

const ui::Color kPanel{0.97f, 0.97f, 0.97f, 1};
const ui::Color kGray{0.45f, 0.45f, 0.48f, 1};
const ui::Color kInk{0.1f, 0.1f, 0.12f, 1};
const ui::Color kBlue{0.18f, 0.49f, 0.86f, 1};

std::shared_ptr<ui::Label> centredLabel(const std::string &text, float size, bool bold, const ui::Color &colour)
{
    std::shared_ptr<ui::Label> label = ui::Label::create(text);
    label->setFont(std::string(), size, bold);
    label->setTextColor(colour);
    label->setAlignment(ui::Label::Alignment::Center);
    return label;
}

} // namespace

PaySheet::PaySheet()
    : View(ui::Rect())
{
    setBackgroundColor(ui::Color{0, 0, 0, 0.4f});
}

std::shared_ptr<PaySheet> PaySheet::create(const std::string &productName, int64_t priceFen,
                                           std::function<void(bool paid)> onAnswer)
{
    return create(kTitle, productName, priceText(priceFen), std::move(onAnswer));
}

std::shared_ptr<PaySheet> PaySheet::create(const std::string &title, const std::string &productName,
                                           const std::string &price, std::function<void(bool paid)> onAnswer)
{
    // The constructor is private, so std::make_shared could not call it. The sheet needs a shared
    // owner before it is shown, because show and answer use shared_from_this.
    std::shared_ptr<PaySheet> sheet(new PaySheet());
    sheet->m_onAnswer = std::move(onAnswer);
    sheet->m_panel = View::create();
    sheet->m_panel->setBackgroundColor(kPanel);
    sheet->m_panel->setCornerRadius(6.0f);
    sheet->addSubview(sheet->m_panel);

    sheet->m_title = centredLabel(title, 14.0f, false, kGray);
    sheet->m_product = centredLabel(productName, 18.0f, false, kInk);
    sheet->m_price = centredLabel(price, 30.0f, true, kInk);
    sheet->m_pay = ui::Button::create("Pay " + price);
    sheet->m_pay->setBackgroundColor(kBlue);
    sheet->m_pay->setTitleColor(ui::Color::white());
    sheet->m_pay->setTitleFont(18.0f, true);
    sheet->m_pay->setCornerRadius(4.0f);
    sheet->m_cancel = ui::Button::create(kCancelTitle);
    sheet->m_cancel->setBackgroundColor(ui::Color::white());
    sheet->m_cancel->setTitleColor(kBlue);
    sheet->m_cancel->setTitleFont(18.0f);
    sheet->m_cancel->setCornerRadius(4.0f);
    // The element type is spelled out because labels and buttons are different pointer types, from
    // which a plain braced list could not be deduced.
    for (const std::shared_ptr<View> &part : std::initializer_list<std::shared_ptr<View>>{
             sheet->m_title, sheet->m_product, sheet->m_price, sheet->m_pay, sheet->m_cancel})
        sheet->m_panel->addSubview(part);

    // The sheet lives on the window while it is up; its buttons hold it only weakly.
    std::weak_ptr<PaySheet> weak = sheet;
    // A strong capture would close a cycle from sheet to button to action and back, and the sheet
    // would never be freed.
    sheet->m_pay->setAction([weak] {
        if (std::shared_ptr<PaySheet> s = weak.lock())
            s->answer(true);
    });
    sheet->m_cancel->setAction([weak] {
        if (std::shared_ptr<PaySheet> s = weak.lock())
            s->answer(false);
    });
    return sheet;
}

bool PaySheet::isKindOfClass(const std::string &className) const
{
    return className == "PaySheet" || View::isKindOfClass(className);
}

// 600 fen gives "¥6.00" and -5 gives "-¥0.05": the sign is written apart from the magnitude, since
// the whole part alone would lose it when it is 0.
std::string PaySheet::priceText(int64_t fen)
{
    const bool negative = fen < 0;
    // The magnitude as unsigned, so the lowest value has one too.
    const uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(fen) : static_cast<uint64_t>(fen);
    char text[48];
    std::snprintf(text, sizeof text, "%s¥%" PRIu64 ".%02u", negative ? "-" : "", magnitude / 100,
                  static_cast<unsigned>(magnitude % 100));
    return text;
}

// Stacks the rows downwards inside the panel, then uses the height reached to set the panel near
// the bottom edge. The rows end at y = 238, so in a window of 320 by 568 the panel is 304 wide and
// 238 high, starts at y = 322 and leaves 8 points below it.
void PaySheet::layOut()
{
    const float width = frame().width - 2 * kMargin;
    const float inner = width - 2 * kMargin;
    float y = kMargin;
    m_title->setFrame(ui::Rect{kMargin, y, inner, kTitleHeight});
    y += kTitleHeight;
    m_product->setFrame(ui::Rect{kMargin, y, inner, kProductHeight});
    y += kProductHeight;
    m_price->setFrame(ui::Rect{kMargin, y, inner, kPriceHeight});
    y += kPriceHeight + kMargin;
    m_pay->setFrame(ui::Rect{kMargin, y, inner, kRowHeight});
    y += kRowHeight + kMargin;
    m_cancel->setFrame(ui::Rect{kMargin, y, inner, kRowHeight});
    y += kRowHeight + kMargin;
    m_panel->setFrame(ui::Rect{kMargin, frame().height - y - kMargin, width, y});
}

bool PaySheet::show()
{
    if (isVisible())
        return false;
    ui::Window &window = ui::Window::main();
    const ui::Rect &bounds = window.frame();
    // Must come before layOut, which takes its widths and the panel's position from the sheet's
    // own frame.
    setFrame(ui::Rect{0, 0, bounds.width, bounds.height});
    layOut();
    return window.addSubview(shared_from_this());
}

void PaySheet::answer(bool paid)
{
    if (!isVisible())
        return;
    // The window may hold the last lasting reference, so leaving it could destroy the sheet while
    // this method still needs m_onAnswer.
    const std::shared_ptr<View> keep = shared_from_this();
    removeFromSuperview();
    // Answered once: a second tap on a sheet on its way out finds no handler.
    std::function<void(bool)> onAnswer = std::move(m_onAnswer);
    // A moved-from std::function has no specified content, so it is emptied explicitly. The
    // handler runs last, from a local, and may therefore show another sheet or release this one.
    m_onAnswer = nullptr;
    if (onAnswer)
        onAnswer(paid);
}

} // namespace host
