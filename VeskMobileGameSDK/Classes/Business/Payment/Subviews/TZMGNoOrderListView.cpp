/*
 * Shows a picture with one line of text under it, both placed from the size of the drawn area.
 * drawRect makes each part on the first pass, finds it again by its tag on later ones, and then
 * sets both frames anew. The picture must be placed first, since the text's position is taken from
 * its frame.
 */
#include "Business/Payment/Subviews/TZMGNoOrderListView.h"

#include "Common/TZMGResources.h"
#include "CustomUI/TZMGLook.h"

#include "ui/ImageView.h"

#include <algorithm>

using host::ui::Label;
using host::ui::Rect;
using host::ui::View;

std::shared_ptr<TZMGNoOrderListView> TZMGNoOrderListView::initWithFrame(const Rect &frame)
{
    return std::shared_ptr<TZMGNoOrderListView>(new TZMGNoOrderListView(frame));
}

TZMGNoOrderListView::TZMGNoOrderListView(const Rect &frame)
    : View(frame)
{
    setBackgroundColor(vesk::lightGrey());
}

bool TZMGNoOrderListView::isKindOfClass(const std::string &className) const
{
    return className == "TZMGNoOrderListView" || View::isKindOfClass(className);
}

void TZMGNoOrderListView::drawRect(const Rect &rect)
{
    const float W = std::max(0.0f, rect.width);
    const float H = std::max(0.0f, rect.height);
    // The view moves to its parent's origin here, so the origin given to initWithFrame does not
    // survive the first pass.
    setFrame(Rect{0, 0, W, H});
    setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);

    std::shared_ptr<View> picture = viewWithTag(kPictureTag);
    if (!picture) {
        auto imageView = host::ui::ImageView::create();
        // At the picture's own size; a missing picture leaves an empty view of no size.
        if (auto image = vesk::imageNamedFromTZMGBundle("payment_orderlist_no.png")) {
            imageView->setImage(image);
            imageView->setFrame(Rect{0, 0, image->pointWidth(), image->pointHeight()});
        }
        imageView->setTag(kPictureTag);
        imageView->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin);
        addSubview(imageView);
        picture = imageView;
    }
    const float w = picture->frame().width;
    const float h = picture->frame().height;
    // In a 320 by 480 area a 100 by 80 picture lands at x = 110, y = 153.6, and the text at 153.6
    // + 80 + 15 = 248.6.
    picture->setFrame(Rect{(W - w) / 2, 0.32f * H, w, h});

    std::shared_ptr<View> text = viewWithTag(kTextTag);
    if (!text) {
        auto label = Label::create(m_isOrNotOrder ? "您还没有充值记录" : "暂无商品列表");
        label->setAlignment(Label::Alignment::Center);
        label->setTextColor(vesk::rgb255(176, 176, 176));
        label->setBackgroundColor(vesk::lightGrey());
        label->setFont(std::string(), 12);
        label->setTag(kTextTag);
        label->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin);
        addSubview(label);
        text = label;
    }
    text->setFrame(Rect{0, picture->frame().y + h + 15, W, 25});
}
