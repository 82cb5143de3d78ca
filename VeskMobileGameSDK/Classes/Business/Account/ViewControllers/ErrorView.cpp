/*
 * Builds its parts lazily: the constructor only colours the background, and each display pass
 * creates whatever is missing and places everything again. The parts form a column, each placed
 * from the bottom edge of the one above, so their order in the pass matters. A tap on the button
 * runs back through this view to the weakly held delegate.
 */
#include "Business/Account/ViewControllers/ErrorView.h"
#include "Business/Account/ViewControllers/TZMGBanner.h"

#include "Common/TZMGResources.h"
#include "CustomUI/TZButton.h"
#include "CustomUI/TZMGLook.h"

#include "ui/ImageView.h"

#include <algorithm>

using host::ui::Color;
using host::ui::Label;
using host::ui::Rect;
using host::ui::View;

namespace {

const Color kTextGrey = vesk::rgb255(176, 176, 176);

std::shared_ptr<Label> noticeLabel(const std::string &text, float fontSize, int tag)
{
    auto label = Label::create(text);
    label->setFont(std::string(), fontSize);
    label->setTextColor(kTextGrey);
    label->setBackgroundColor(vesk::lightGrey());
    label->setAlignment(Label::Alignment::Center);
    label->setTag(tag);
    label->setAutoresizingMask(View::kFlexibleWidth);
    return label;
}

// The lower edge in the parent's coordinates, valid only once the view's frame has been set in the
// current pass.
float bottom(const View &view)
{
    return view.frame().y + view.frame().height;
}

} // namespace

std::shared_ptr<ErrorView> ErrorView::initWithFrame(const Rect &frame)
{
    // The constructor is protected, so std::make_shared could not reach it.
    return std::shared_ptr<ErrorView>(new ErrorView(frame));
}

ErrorView::ErrorView(const Rect &frame)
    : View(frame)
{
    setBackgroundColor(vesk::lightGrey());
}

bool ErrorView::isKindOfClass(const std::string &className) const
{
    return className == "ErrorView" || View::isKindOfClass(className);
}

void ErrorView::refreshButtonClicked()
{
    // The locked reference keeps the delegate alive until its refresh returns.
    if (std::shared_ptr<ErrorViewRefreshDelegate> delegate = m_delegate.lock()) {
        delegate->refreshCurrentView();
    }
}

void ErrorView::drawRect(const Rect &rect)
{
    const float W = std::max(0.0f, rect.width);
    const float H = std::max(0.0f, rect.height);
    // Only the size of `rect` counts: the panel moves to its parent's origin, whatever position it
    // was created with.
    setFrame(Rect{0, 0, W, H});
    setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);

    // Finding parts by tag keeps repeated passes from adding duplicates. No other view inside the
    // panel may use these tags, or it would be taken for the part.
    std::shared_ptr<View> image = viewWithTag(kImageTag);
    if (!image) {
        auto picture = host::ui::ImageView::create();
        // A missing picture leaves the place empty.
        picture->setImage(vesk::imageNamedFromTZMGBundle("register_error_404.png"));
        picture->setTag(kImageTag);
        picture->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleBottomMargin);
        addSubview(picture);
        image = picture;
    }
    // For 320 by 480 this gives x = (320 - 71) / 2 = 124.5 and y = 105.6, so the picture ends at
    // 159.6 and the title starts at 169.6.
    image->setFrame(Rect{(W - 71) / 2, 0.22f * H, 71, 54});

    std::shared_ptr<View> title = viewWithTag(kTitleTag);
    if (!title) {
        title = noticeLabel("出错了！", 15, kTitleTag);
        addSubview(title);
    }
    // A width of 320 leaves 156 for the title; below 164 it shrinks to zero instead of going
    // negative.
    title->setFrame(Rect{83, bottom(*image) + 10, std::max(0.0f, W - 164), 25});

    std::shared_ptr<View> hint = viewWithTag(kHintTag);
    if (!hint) {
        hint = noticeLabel("请检查您的网络连接是否正常", 11, kHintTag);
        addSubview(hint);
    }
    hint->setFrame(Rect{32, bottom(*title) + 5, std::max(0.0f, W - 64), 25});

    // The cast yields null for a missing view and for one that is not a TZButton; either way a new
    // button is made.
    std::shared_ptr<TZButton> button = std::dynamic_pointer_cast<TZButton>(viewWithTag(kButtonTag));
    if (!button) {
        button = TZButton::initWithFrame(Rect());
        button->setTitle("刷新");
        button->setTitleFont(15);
        button->TzbuttonStyle();
        button->setBackgroundColor(Color::white());
        button->setBorder(1, vesk::pressedPurple());
        button->setTitleColor(vesk::pressedPurple(), host::ui::Button::State::Normal);
        button->setTitleColor(Color::white(), host::ui::Button::State::Highlighted);
        button->setTag(kButtonTag);
        button->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin);
        // shared_from_this needs an existing shared owner, so this wiring could not be done in the
        // constructor.
        vesk::callOnTap(*button, std::static_pointer_cast<ErrorView>(shared_from_this()),
                        &ErrorView::refreshButtonClicked);
        addSubview(button);
    }
    // Must come before the highlight image is made, since that takes the button's size. At 320 by
    // 480 the button lands at y = 229.6, 108 wide.
    button->setFrame(Rect{102, bottom(*hint) + 5, std::max(0.0f, W - 212), 32});
    // Made in the button's size, which a first pass at no size does not have yet.
    if (!button->backgroundImage(host::ui::Button::State::Highlighted)) {
        button->setBackgroundImage(button->buttonImageFromColor(vesk::rgb255(156, 103, 173)),
                                   host::ui::Button::State::Highlighted);
    }
}
