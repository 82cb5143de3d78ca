/*
 * Draws up to three goods of one store row into the content view and turns a tap on a picture into
 * a delegate call. drawRect works from the records, row and arrCount, so the owner sets these
 * before the display pass. The tag of each button encodes row and column and travels through
 * imageBtn to the delegate. The static text and view builders need only a goods record and, for
 * views, a frame, so they work without a cell.
 */
#include "Business/Payment/Subviews/TZMGGoodsListCell.h"

#include "Common/TZMGResources.h"
#include "Common/TZMGScalarText.h"
#include "CustomUI/TZMGLook.h"

#include "device/DeviceProfile.h"
#include "log/LogLevel.h"
#include "ui/Button.h"
#include "ui/ImageLoader.h"

using host::ui::Rect;
using host::ui::View;

namespace {

bool isPad()
{
    return host::DeviceProfile::current().idiom == host::DeviceIdiom::Pad;
}

std::string textOf(const Json::Value &value)
{
    const vesk::Text text = vesk::scalarText(value);
    return text ? *text : std::string();
}

} // namespace

TZMGGoodsListCell::TZMGGoodsListCell(const std::string &reuseIdentifier) : host::ui::TableViewCell(reuseIdentifier)
{
    setBackgroundColor(host::ui::Color::clear());
    contentView()->setBackgroundColor(host::ui::Color::clear());
}

// The constructor is protected, which rules out make_shared. The cell must be owned by a
// shared_ptr, because drawRect calls shared_from_this.
std::shared_ptr<TZMGGoodsListCell> TZMGGoodsListCell::initWithStyle(const std::string &reuseIdentifier)
{
    return std::shared_ptr<TZMGGoodsListCell>(new TZMGGoodsListCell(reuseIdentifier));
}

bool TZMGGoodsListCell::isKindOfClass(const std::string &className) const
{
    return className == "TZMGGoodsListCell" || host::ui::TableViewCell::isKindOfClass(className);
}

// The delegate is held weakly and locked for the length of the call; once it is gone, a tap does
// nothing.
void TZMGGoodsListCell::imageBtn(View &button)
{
    if (auto target = delegate.lock())
        target->btnClick(button.tag());
}

std::string TZMGGoodsListCell::priceText(const TZMGGoodsInfoModel &goods)
{
    // The type is checked before asString, so a name that is not a JSON string simply takes the
    // price branch.
    const Json::Value &name = goods.goods_name();
    if (name.isString() && name.asString() == kFreeAmountGoodsName)
        return textOf(goods.goods_describe());
    return "￥" + goods.price().wholeYuanText();
}

std::string TZMGGoodsListCell::nameText(const TZMGGoodsInfoModel &goods)
{
    return textOf(goods.goods_name());
}

std::shared_ptr<host::ui::ImageView> TZMGGoodsListCell::goodsPicture(const TZMGGoodsInfoModel &goods,
                                                                     const Rect &frame)
{
    auto picture = host::ui::ImageView::create(frame);
    // drawRect places the tap button inside this view, so the picture has to let touches through
    // to its children.
    picture->setUserInteractionEnabled(true);
    const Json::Value &icon = goods.goods_icon();
    host::ui::ImageLoader::setImageWithURL(picture, icon.isString() ? icon.asString() : std::string(),
                                           vesk::imageNamedFromTZMGBundle(kPlaceholder));
    return picture;
}

std::shared_ptr<TZMGWZMarqueeView> TZMGGoodsListCell::nameLine(const TZMGGoodsInfoModel &goods, const Rect &frame)
{
    auto line = TZMGWZMarqueeView::initWithFrame(frame);
    // The styling goes to the label inside the marquee, not to the marquee view itself.
    const auto &label = line->lable();
    label->setTextColor(host::ui::Color::white());
    label->setBackgroundColor(host::ui::Color::clear());
    label->setFont(std::string(), 15);
    label->setText(nameText(goods));
    return line;
}

std::shared_ptr<TZMGWZMarqueeView> TZMGGoodsListCell::priceLine(const TZMGGoodsInfoModel &goods, const Rect &frame)
{
    auto line = TZMGWZMarqueeView::initWithFrame(frame);
    const auto &label = line->lable();
    label->setTextColor(vesk::rgb255(246, 220, 54));
    label->setBackgroundColor(host::ui::Color::clear());
    label->setFont(std::string(), 16, true);
    label->setText(priceText(goods));
    return line;
}

void TZMGGoodsListCell::drawRect(const Rect &rect)
{
    host::ui::TableViewCell::drawRect(rect);
    const bool pad = isPad();
    const float screenWidth = host::DeviceProfile::current().pointWidth();
    // The order is 3, 1, 2: modelData3 fills the leftmost column.
    const std::shared_ptr<TZMGGoodsInfoModel> columns[3] = {modelData3, modelData1, modelData2};
    for (int c = 0; c < 3; ++c) {
        // Stops after the last goods of the list. With arrCount 7, row 2 draws column 0 (2 * 3 + 0
        // + 1 = 7) and breaks at column 1 (8 > 7).
        if (row * 3 + c + 1 > arrCount)
            break;
        const std::shared_ptr<TZMGGoodsInfoModel> &goods = columns[c];
        // The store sets every record the count promises; a cell used otherwise shows nothing there.
        if (!goods)
            continue;
        // On a pad three pictures of 158.4 with gaps of 50 take 575.2 points (535.2 + 40) and are
        // centred: a 768-point screen gives a left margin of 96.4. On a phone the margin is fixed
        // at 20 and the step of 98 leaves gaps of 10.
        const Rect pictureFrame = pad ? Rect{(screenWidth - 535.2f - 40) / 2 + 208.4f * c, 0, 158.4f, 198}
                                      : Rect{20.0f + 98 * c, 0, 88, 110};
        auto picture = goodsPicture(*goods, pictureFrame);
        contentView()->addSubview(picture);

        auto strip = host::ui::ImageView::create(pad ? Rect{pictureFrame.x, 198, 158.4f, 117}
                                                     : Rect{pictureFrame.x, 110, 88, 65});
        strip->setImage(vesk::imageNamedFromTZMGBundle(kStripPicture));
        strip->setUserInteractionEnabled(true);
        contentView()->addSubview(strip);

        auto button = host::ui::Button::create(std::string(), Rect{0, 0, pictureFrame.width, pictureFrame.height});
        // Row 1, column 2 gives 20002. A receiver gets the row back as tag / 10000 - 1 and the
        // column as tag % 10000.
        const int tag = (row + 1) * 10000 + c;
        button->setTag(tag);
        // The action belongs to the button itself, so a shared_ptr to the button in it would form
        // a cycle; the weak cell pointer avoids the same through the view tree.
        View *raw = button.get();
        std::weak_ptr<View> weakSelf = shared_from_this();
        button->setAction([weakSelf, raw] {
            if (auto self = std::static_pointer_cast<TZMGGoodsListCell>(weakSelf.lock()))
                self->imageBtn(*raw);
        });
        picture->addSubview(button);
        host::debugLog("%d", tag);

        const float width = pictureFrame.width;
        const Rect nameFrame = pad ? Rect{0, 4, width, 40} : Rect{0, 0, width, 30};
        const int nameTag = (row + 1) * 20000 + c;
        if (auto old = viewWithTag(nameTag))
            old->removeFromSuperview();
        auto name = nameLine(*goods, nameFrame);
        name->setTag(nameTag);
        strip->addSubview(name);
        if (c == 0)
            host::debugLog("%s", nameText(*goods).c_str());

        const int priceTag = (row + 1) * 30000 + c;
        if (auto old = viewWithTag(priceTag))
            old->removeFromSuperview();
        // The price starts 17 points above the bottom of the name's frame: at 4 + 40 - 17 = 27 on
        // a pad and at 30 - 17 = 13 on a phone.
        auto price = priceLine(*goods, Rect{0, nameFrame.y + nameFrame.height - 17, width, pad ? 72.0f : 40.0f});
        price->setTag(priceTag);
        strip->addSubview(price);
    }
}
