// One row of the store's grid: up to three goods, each a picture fetched by address (the placeholder
// "goods_noalmal.png" until it arrives), a strip under it with the name and the price, and an invisible
// button over the picture that reports its tag, (row + 1)·10000 + column, to the delegate. The columns
// are built by the display pass from the records, the row and the list's count set by the store; the
// name and price labels of a column carry tags of their own and replace those of an earlier pass.
// Main thread.
#pragma once

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "CustomUI/TZMGWZMarqueeView.h"

#include "ui/ImageView.h"
#include "ui/TableView.h"

#include <memory>
#include <string>

class btnClickDelegate
{
public:
    virtual ~btnClickDelegate() = default;
    virtual void btnClick(int32_t tag) = 0;
};

class TZMGGoodsListCell : public host::ui::TableViewCell
{
public:
    static constexpr const char *kPlaceholder = "goods_noalmal.png";
    static constexpr const char *kStripPicture = "goodslist_down.png";
    // The goods whose price line shows its description.
    static constexpr const char *kFreeAmountGoodsName = "随心购";

    static std::shared_ptr<TZMGGoodsListCell> initWithStyle(const std::string &reuseIdentifier);
    bool isKindOfClass(const std::string &className) const override;

    // Columns 0, 1 and 2 in that order.
    std::shared_ptr<TZMGGoodsInfoModel> modelData3;
    std::shared_ptr<TZMGGoodsInfoModel> modelData1;
    std::shared_ptr<TZMGGoodsInfoModel> modelData2;
    int cellCount = 0;
    int row = 0;
    int arrCount = 0;
    std::weak_ptr<btnClickDelegate> delegate;

    // Keeps nothing; only asks for a display pass.
    void setModelData(const std::shared_ptr<void> &) { setNeedsDisplay(); }
    void imageBtn(host::ui::View &button);

    // The goods item's look, shared with the store's landscape strip.
    // "￥" and the whole yuan of the price (half to even), or the description for "随心购".
    static std::string priceText(const TZMGGoodsInfoModel &goods);
    static std::string nameText(const TZMGGoodsInfoModel &goods);
    // The picture view showing the placeholder, its picture asked from the goods' address.
    static std::shared_ptr<host::ui::ImageView> goodsPicture(const TZMGGoodsInfoModel &goods,
                                                             const host::ui::Rect &frame);
    static std::shared_ptr<TZMGWZMarqueeView> nameLine(const TZMGGoodsInfoModel &goods, const host::ui::Rect &frame);
    static std::shared_ptr<TZMGWZMarqueeView> priceLine(const TZMGGoodsInfoModel &goods, const host::ui::Rect &frame);

    void drawRect(const host::ui::Rect &rect) override;

protected:
    explicit TZMGGoodsListCell(const std::string &reuseIdentifier);
};
