// The top-up records: the signed-in player's orders as a timeline grouped by day, newest day first. A
// pull-down reloads the first page (every appearance does one), a pull-up loads the next page of ten;
// the bar's right button calls the customer-service hotline. No records show the empty-state notice, an
// unreachable gateway the network-error view with "刷新". Opened by the store (pushed, `nomalEnter`
// "nomal") or by the SDK's top-up history entry (presented in a navigation controller of its own,
// `backStyle` "dismiss", `nomalEnter` "unnomal"). Main thread.
#pragma once

#include "Business/Account/ViewControllers/ErrorView.h"
#include "Business/Payment/Models/TZMGGroupOrderInfoModel.h"
#include "Business/Payment/Services/TZMGOrderInfoService.h"
#include "Business/Payment/Subviews/TZMGNoOrderListView.h"
#include "Core/TZMGBaseViewController.h"

#include "ui/RefreshView.h"
#include "ui/TableView.h"

#include <cstdint>
#include <memory>

class TZMGOrderListViewController : public TZMGBaseViewController,
                                    public host::ui::TableViewDataSource,
                                    public host::ui::TableViewDelegate,
                                    public ErrorViewRefreshDelegate
{
public:
    static constexpr const char *kCellIdentifier = "orderInfoListCell";
    static constexpr int32_t kPageSize = 10;
    static constexpr int kErrorViewTag = 10010;
    static constexpr int kEmptyViewTag = 10011;
    static constexpr float kRowHeight = 100;
    static constexpr float kHeaderHeight = 32;
    // Seconds the phone button stays deaf after a tap.
    static constexpr double kPhoneGuardSeconds = 2.0;
    static constexpr const char *kNoMoreOrders = "没有更多订单了!";
    static constexpr const char *kCannotCall = "当前设备不支持拨打电话功能！";

    static std::shared_ptr<TZMGOrderListViewController> create();
    ~TZMGOrderListViewController() override;

    // "dismiss", "removeparent", or anything else (popped).
    vesk::Text backStyle;
    // "nomal" from the store, "unnomal" from the SDK's entry; only the bar's position reads it.
    vesk::Text nomalEnter;
    // "91" places the bar as "nomal" does.
    vesk::Text is91;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void toBack();
    void makePhoneCall();
    void delaytime() { m_clickFlag = false; }
    void initTableView();
    void addHeader();
    void addFooter();
    void requestOrderList();
    // "刷新" of the network-error view: that view goes and the same page is asked again.
    void refreshCurrentView() override;

    // The table's data: one section per day, one row per record.
    int numberOfSectionsInTableView(host::ui::TableView &tableView) override;
    int numberOfRowsInSection(host::ui::TableView &tableView, int section) override;
    std::shared_ptr<host::ui::TableViewCell> cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                                   const host::ui::IndexPath &indexPath) override;
    std::shared_ptr<host::ui::View> viewForHeaderInSection(host::ui::TableView &tableView, int section) override;
    // A fresh day header for every call.
    std::shared_ptr<host::ui::View> setupTableViewHeaderViewWithSection(int section);

    // Grouping and merging of the record pages (see TZMGGroupOrderInfoModel.h).
    static TZMGOrderGroups getGroupDataArrayFrom(const std::vector<std::shared_ptr<TZMGOrderInfoModel>> &records);
    void mergeNewArrayWithLocalGroupedArray(const TZMGOrderGroups &newGroups);

    // State, for the screen's owner and tests.
    const std::shared_ptr<host::ui::TableView> &tableView() const { return m_tableView; }
    int32_t paging() const { return m_paging; }
    int32_t refreshCount() const { return m_refreshCount; }
    const TZMGOrderGroups &groupedArray() const { return m_groupedArray; }
    const std::shared_ptr<host::ui::RefreshHeaderView> &header() const { return m_header; }
    const std::shared_ptr<host::ui::RefreshFooterView> &footer() const { return m_footer; }
    host::ui::RefreshView *refresh() const { return m_refresh; }
    const std::shared_ptr<host::ui::Label> &orderline() const { return m_orderline; }
    // The version label inside the pull-down view; null until the 10th pull-down.
    const std::shared_ptr<host::ui::Label> &versionLabel() const { return m_versionLabel; }
    // The notices this screen put over its view, while they are there.
    const std::shared_ptr<ErrorView> &errorView() const { return m_errorView; }
    const std::shared_ptr<TZMGNoOrderListView> &emptyView() const { return m_emptyView; }
    bool clickFlag() const { return m_clickFlag; }

protected:
    TZMGOrderListViewController() = default;
    void viewDidLoad() override;

private:
    void headerBeganRefreshing(host::ui::RefreshView &view);
    void footerBeganRefreshing(host::ui::RefreshView &view);
    // True when the pull on `view` must be ignored: the other pull view's request still runs.
    bool otherPullRunning(const host::ui::RefreshView &view) const;
    void requestCompleted(const TZMGModelResult &result);
    void showRecords(const TZMGModelResult &result);
    void showFailure(const TZMGBaseModel &error);
    void showEmptyState();
    void removeEmptyState();

    std::shared_ptr<host::ui::TableView> m_tableView;
    int32_t m_paging = 1;
    TZMGOrderGroups m_groupedArray;
    host::ui::RefreshView *m_refresh = nullptr;
    int32_t m_refreshCount = 0;
    std::shared_ptr<TZMGOrderInfoService> m_service;
    std::shared_ptr<host::ui::Label> m_orderline;
    std::shared_ptr<host::ui::RefreshHeaderView> m_header;
    std::shared_ptr<host::ui::RefreshFooterView> m_footer;
    std::shared_ptr<host::ui::Label> m_versionLabel;
    std::shared_ptr<ErrorView> m_errorView;
    std::shared_ptr<TZMGNoOrderListView> m_emptyView;
    bool m_clickFlag = false;
    // Counts the requests sent; an outcome of any but the latest is dropped.
    uint64_t m_requestSerial = 0;
};
