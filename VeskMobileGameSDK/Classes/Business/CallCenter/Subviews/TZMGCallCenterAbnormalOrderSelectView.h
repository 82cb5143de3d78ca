// The panel on which a player picks the recent order that went wrong: time, amount and status of each
// order in a list with pull-down reload and pull-up paging, or a notice that no payment is abnormal.
// The picker holds no orders and makes no request: its delegate loads the pages and answers every
// load with reloadAbnormalView, its data source hands over the orders loaded so far. It ends with a
// choice or a cancel and removes itself 0.3 s later; its client makes a new one for the next pick.
// Main thread.
#pragma once

#include "Business/Payment/Models/TZMGOrderInfoModel.h"

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/RefreshView.h"
#include "ui/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

using TZMGOrderInfoList = std::vector<std::shared_ptr<TZMGOrderInfoModel>>;

// Every operation does nothing unless the client overrides it: an operation the client lacks is
// skipped.
class TZMGCallCenterAbnormalOrderViewDelegate
{
public:
    virtual ~TZMGCallCenterAbnormalOrderViewDelegate() = default;
    // The order at `index` of the data source's array was picked.
    virtual void didSelectRowAtIndex(int index) { (void)index; }
    // 0 the panel's background was tapped, 1 a close button was pressed.
    virtual void userCancelSelectionActionWithType(int type) { (void)type; }
    // 0 from the first page (first show and pull-down), 1 the next page (pull-up).
    virtual void loadDataWithType(int type) { (void)type; }
};

class TZMGCallCenterAbnormalOrderViewDataSource
{
public:
    virtual ~TZMGCallCenterAbnormalOrderViewDataSource() = default;
    // The orders loaded so far, first page first; nullopt: the client lacks the operation.
    virtual std::optional<TZMGOrderInfoList> getAbnormalOrderViewOrderArray() { return std::nullopt; }
};

class TZMGCallCenterAbnormalOrderSelectView : public host::ui::View,
                                              public host::ui::TableViewDataSource,
                                              public host::ui::TableViewDelegate
{
public:
    static constexpr const char *kCellIdentifier = "abnormalOrderCell";
    static constexpr const char *kReopenNotification = "OPENSCROVIEW";
    static constexpr const char *kNoAbnormalText = "您的游戏支付没有异常!";
    static constexpr int kRowButtonTag = 100000;
    static constexpr int kNoDataImageTag = 101001;
    static constexpr int kNoDataTextTag = 101002;
    static constexpr int kNoDataCloseTag = 101003;
    // The tag the feedback screen gives the picker to find it again.
    static constexpr int kPickerTag = 100101;
    static constexpr float kRowHeight = 40;
    static constexpr double kFadeSeconds = 0.3;

    static std::shared_ptr<TZMGCallCenterAbnormalOrderSelectView> initWithFrame(const host::ui::Rect &frame);
    ~TZMGCallCenterAbnormalOrderSelectView() override;
    bool isKindOfClass(const std::string &className) const override;

    // Builds the panel in `host` and asks the delegate for the first page.
    void showInView(const std::shared_ptr<host::ui::View> &host);
    // A load has finished: the refreshing ends and the orders (or the no-data view) show.
    void reloadAbnormalView();
    // Fades out over 0.3 s, then leaves its superview.
    void hideView();
    void hideViewWithCancelType(int type);
    void closeButtonClicked(const std::shared_ptr<host::ui::View> &sender);
    // Cancel type 0. Nothing in the picker sends it: a tap beside the panel leaves it open, so that a
    // stray touch does not throw away a page the player has scrolled to.
    void viewDidTapped(const std::shared_ptr<host::ui::View> &sender);
    void cellClicked(const std::shared_ptr<host::ui::View> &sender);
    void setErrorViewHidden(bool hidden);
    std::shared_ptr<host::ui::View> setupTableViewHeaderViewWithFrame(const host::ui::Rect &frame);
    static std::string getOrderStatusDisplayNameWithStatusCode(int code);
    void addHeader();
    void addFooter();

    int numberOfRowsInSection(host::ui::TableView &tableView, int section) override;
    std::shared_ptr<host::ui::TableViewCell> cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                                   const host::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(host::ui::TableView &tableView, const host::ui::IndexPath &indexPath) override;

    std::weak_ptr<TZMGCallCenterAbnormalOrderViewDelegate> delegate;
    std::weak_ptr<TZMGCallCenterAbnormalOrderViewDataSource> dataSource;

    const TZMGOrderInfoList &abnormalOrderArray() const { return m_orders; }
    const std::shared_ptr<host::ui::View> &CblackFrame() const { return m_blackFrame; }
    const std::shared_ptr<host::ui::Label> &CchoseOrderLabel() const { return m_titleLabel; }
    const std::shared_ptr<host::ui::Button> &CcloseButton() const { return m_closeButton; }
    const std::shared_ptr<host::ui::View> &contentContainerView() const { return m_container; }
    const std::shared_ptr<host::ui::View> &tableViewHearder() const { return m_columnHeader; }
    const std::shared_ptr<host::ui::View> &grayLineView() const { return m_grayLine; }
    const std::shared_ptr<host::ui::TableView> &tableView() const { return m_tableView; }
    std::shared_ptr<host::ui::View> CimageView() const;
    std::shared_ptr<host::ui::View> CreportLabel() const;
    std::shared_ptr<host::ui::View> CCcloseBtn() const;
    host::ui::RefreshView *refresh() const { return m_refresh; }
    const std::shared_ptr<host::ui::RefreshHeaderView> &header() const { return m_header; }
    const std::shared_ptr<host::ui::RefreshFooterView> &footer() const { return m_footer; }

protected:
    explicit TZMGCallCenterAbnormalOrderSelectView(const host::ui::Rect &frame);

private:
    std::shared_ptr<TZMGCallCenterAbnormalOrderSelectView> self();
    void startLoad(host::ui::RefreshView &view, int type);
    void choose(int index);
    std::shared_ptr<host::ui::View> noDataPart(int tag) const;

    TZMGOrderInfoList m_orders;
    std::shared_ptr<host::ui::View> m_blackFrame;
    std::shared_ptr<host::ui::Label> m_titleLabel;
    std::shared_ptr<host::ui::Button> m_closeButton;
    std::shared_ptr<host::ui::View> m_container;
    std::shared_ptr<host::ui::View> m_columnHeader;
    std::shared_ptr<host::ui::View> m_grayLine;
    std::shared_ptr<host::ui::TableView> m_tableView;
    std::shared_ptr<host::ui::RefreshHeaderView> m_header;
    std::shared_ptr<host::ui::RefreshFooterView> m_footer;
    host::ui::RefreshView *m_refresh = nullptr;
};
