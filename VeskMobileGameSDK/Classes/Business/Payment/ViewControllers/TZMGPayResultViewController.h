// What the two payment result screens share: the title "诺凡充值中心" over a light grey view with no
// back button, a white panel at the top holding the red status line, the notice lines each screen adds
// to the panel, and the purple "返回游戏" button under the panel, which is the only way out. Each pass
// of layout stretches the panel with the view and places the notice lines and the button again.
// Main thread.
#pragma once

#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Common/VeskText.h"
#include "Core/TZMGBaseViewController.h"

#include "ui/View.h"

#include <memory>
#include <string>

class TZMGPayResultViewController : public TZMGBaseViewController
{
public:
    static constexpr int kButtonTag = 1000;
    static constexpr int kFirstNoticeTag = 1001;
    static constexpr int kSecondNoticeTag = 1002;
    static constexpr int kPhoneCardFailureTag = 1003;
    static constexpr float kPanelHeight = 150;
    static constexpr const char *kTitle = "诺凡充值中心";
    static constexpr const char *kButtonTitle = "返回游戏";

    // The goods record of the paid order, not owned: absent once nothing else holds it.
    void setGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &goods) { m_goodsInfo = goods; }
    std::shared_ptr<TZMGGoodsInfoModel> goodsInfo() const { return m_goodsInfo.lock(); }
    vesk::Text statesLabel;

    const std::shared_ptr<host::ui::View> &whiteView() const { return m_whiteView; }

    void viewWillLayoutSubviews() override;
    // The button's action.
    virtual void TooBack() = 0;

protected:
    TZMGPayResultViewController() = default;
    void viewDidLoad() override;
    // The screen's notice lines, added to the panel.
    virtual void addNoticeLines() = 0;
    // Where the layout pass puts the notice line of `tag`; false for a tag the screen does not place.
    virtual bool noticeFrame(int tag, float panelWidth, host::ui::Rect *frame) const = 0;

    // A notice line at x 20 of the panel, as wide as the panel less 40, 66 high, at most two lines.
    std::shared_ptr<host::ui::Label> addNoticeLabel(std::shared_ptr<host::ui::Label> label, int tag);
    // Asks for the verification of the goods record's order (with nothing for a record that has gone).
    void verifyOrder() const;
    // True the first time only: a second tap on the button while the screen leaves does nothing.
    bool beginLeaving();

    std::shared_ptr<host::ui::View> m_whiteView;

private:
    std::weak_ptr<TZMGGoodsInfoModel> m_goodsInfo;
    bool m_leaving = false;
};
