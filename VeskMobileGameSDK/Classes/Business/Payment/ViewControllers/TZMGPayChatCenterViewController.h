// The charge centre "诺凡充值中心": pays an existing order with a phone prepaid card or a game prepaid
// card. Two rows open a fresh phone-card or game-card screen for the order; three notice lines sit
// under them, the last with the whole-yuan warning in red. An analytics text on every appearance
// ("PB02") and on every choice ("PB02_" and the row's code). Nothing in the SDK opens it: its opener
// sets the order and the back style and shows it in a navigation controller. Main thread.
#pragma once

#include "Common/VeskText.h"
#include "Core/TZMGBaseViewController.h"

#include "ui/ImageView.h"
#include "ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

class TZMGPayChatCenterViewController : public TZMGBaseViewController,
                                        public host::ui::TableViewDataSource,
                                        public host::ui::TableViewDelegate
{
public:
    static constexpr const char *kTitle = "诺凡充值中心";
    static constexpr const char *kPageCode = "PB02";
    static constexpr const char *kDismissStyle = "dismiss";
    static constexpr int kSeparatorTag = 2001;
    // The notice lines under the rows, by tag.
    static constexpr int kNoticeTitleTag = 3001;
    static constexpr int kNoticeLineTag = 3002;
    static constexpr int kNoticeMarkupTag = 3003;
    static constexpr const char *kNoticeMarkup =
        "<font color=\"darkGray\">2.充值金额须为<font color=\"red\">整元 <font color=\"darkGray\">，以免造成充值失败或卡内资金损失!";

    static std::shared_ptr<TZMGPayChatCenterViewController> create();

    // The row codes of the analytics texts, by row.
    static const char *actionCode(int row);

    // Set by the opener before the screen shows; handed on to the card screens.
    vesk::Text backStyle;
    vesk::Text orderNum;
    vesk::Text goodsPrice;
    vesk::Text goods_register_id;
    vesk::Text proId;
    // Held for the opener, not used here.
    vesk::Text goods_name;
    vesk::Text proCat;
    vesk::Text proDesc;
    std::shared_ptr<host::ui::ImageView> imgview;

    const std::vector<std::string> &catgry_arr() const { return m_catgry_arr; }
    const std::vector<std::string> &catgry_subarr() const { return m_catgry_subarr; }
    const std::shared_ptr<host::ui::TableView> &tableView() const { return m_tableView; }

    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void toback();
    void initTableView();

    int numberOfRowsInSection(host::ui::TableView &tableView, int section) override;
    std::shared_ptr<host::ui::TableViewCell> cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                                   const host::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(host::ui::TableView &tableView, const host::ui::IndexPath &indexPath) override;

protected:
    TZMGPayChatCenterViewController();
    void viewDidLoad() override;

private:
    std::vector<std::string> m_catgry_arr;
    std::vector<std::string> m_catgry_subarr;
    std::shared_ptr<host::ui::TableView> m_tableView;
};
