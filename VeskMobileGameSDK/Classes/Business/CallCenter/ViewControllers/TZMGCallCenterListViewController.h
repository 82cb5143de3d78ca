// The feedback query: the signed-in player's work orders, unanswered ones under "未答复" and answered
// ones under "已答复", newest first, one section per day. A pull-down (and every segment switch) loads
// page 1 of ten, a pull-up the next page; a row's details button opens or closes its answer. No work
// orders show the segment's empty-state notice, an unreachable gateway the network-error view with
// "刷新", any other failure the server's message as a toast. The bar's right button calls the hotline.
// Pushed by the feedback screen; its back item pops it. Main thread.
#pragma once

#include "Business/Account/ViewControllers/ErrorView.h"
#include "Business/CallCenter/Models/TZMGGroupWorkOrderModel.h"
#include "Business/CallCenter/Subviews/TZMGCallcenterOtherListCell.h"
#include "Core/TZMGBaseService.h"
#include "Core/TZMGBaseViewController.h"

#include "ui/ImageView.h"
#include "ui/RefreshView.h"
#include "ui/SegmentedControl.h"
#include "ui/TableView.h"

#include <cstdint>
#include <memory>
#include <optional>

class TZMGCallCenterListViewController : public TZMGBaseViewController,
                                         public host::ui::TableViewDataSource,
                                         public host::ui::TableViewDelegate,
                                         public TextDelegate,
                                         public ErrorViewRefreshDelegate
{
public:
    static constexpr const char *kCellIdentifier = "callcenterOtherListCell";
    static constexpr int32_t kPageSize = 10;
    static constexpr int kErrorViewTag = 10010;
    static constexpr float kHeaderHeight = 32;
    static constexpr const char *kTitleKey = TZMGCallcenterOtherListCell::kTitleKey;
    static constexpr const char *kEmptyText0 = "您没有给客服MM提过反馈哦";
    static constexpr const char *kEmptyText1 = "您提交的反馈信息还没有答复,请耐心等待";
    static constexpr const char *kCannotCall = "当前设备不支持拨打电话功能！";
    static constexpr const char *kLoadingText = "正在刷新，请稍候";

    static std::shared_ptr<TZMGCallCenterListViewController> create();
    ~TZMGCallCenterListViewController() override;

    void viewWillAppear(bool animated) override;
    // The layout table, on every layout pass (the first one also starts the first load).
    void viewWillLayoutSubviews() override;

    void popself();
    void toConmunicationNo();
    void segmentAction();
    void initTableView();
    void initPageStaff();
    void addHeader();
    void addFooter();
    void requestWorkOrderList();
    // "刷新" of the network-error view: that view goes and the same page is asked again.
    void refreshCurrentView() override;

    // Grouping and merging of the pages (see Common/DayGroups.h).
    static TZMGWorkOrderGroups getGroupDataArrayFrom(const std::vector<std::shared_ptr<TZMGWorkOrderModel>> &orders);
    void mergeNewArrayWithLocalGroupedArray(const TZMGWorkOrderGroups &newGroups);

    // The table's data: one section per day, one row per work order.
    int numberOfSectionsInTableView(host::ui::TableView &tableView) override;
    int numberOfRowsInSection(host::ui::TableView &tableView, int section) override;
    std::shared_ptr<host::ui::TableViewCell> cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                                   const host::ui::IndexPath &indexPath) override;
    std::shared_ptr<host::ui::View> viewForHeaderInSection(host::ui::TableView &tableView, int section) override;
    float heightForRowAtIndexPath(host::ui::TableView &tableView, const host::ui::IndexPath &indexPath) override;
    // A fresh day header for every call.
    std::shared_ptr<host::ui::View> setupTableViewHeaderViewWithSection(int section);
    // The details button of the cell at `indexPath` was tapped: the row opens (the button not selected)
    // or closes, and is drawn again.
    void clicBtn(const std::shared_ptr<host::ui::Button> &button,
                 const std::optional<host::ui::IndexPath> &indexPath) override;

    // The height of a work order's row on a view `viewWidth` wide under `systemVersion`: the question
    // (entry 0) and, from two entries on, the answer (entry 1) measured in Arial 12 within the view's
    // width less 152.
    static float rowHeightForWorkOrder(const TZMGWorkOrderModel &order, float viewWidth, double systemVersion);

    // State, for tests.
    const std::shared_ptr<host::ui::TableView> &tableView() const { return m_tableView; }
    const TZMGWorkOrderGroups &groupedArray() const { return m_groupedArray; }
    int32_t pageNo() const { return m_pageNo; }
    int32_t pageSize() const { return m_pageSize; }
    const std::optional<host::ui::IndexPath> &flagIndexpath() const { return m_flagIndexpath; }
    const std::shared_ptr<host::ui::SegmentedControl> &segmentedControl() const { return m_segment; }
    const std::shared_ptr<host::ui::View> &segmentBar() const { return m_segmentBar; }
    const std::shared_ptr<host::ui::View> &orderline() const { return m_orderline; }
    const std::shared_ptr<host::ui::RefreshHeaderView> &header() const { return m_header; }
    const std::shared_ptr<host::ui::RefreshFooterView> &footer() const { return m_footer; }
    host::ui::RefreshView *refresh() const { return m_refresh; }
    // The empty-state image and text of segment 0 or 1 while they are on the table.
    std::shared_ptr<host::ui::View> emptyImage(int segment) const;
    std::shared_ptr<host::ui::View> emptyText(int segment) const;
    std::shared_ptr<ErrorView> errorView() const { return m_errorView.lock(); }

protected:
    TZMGCallCenterListViewController() = default;
    void viewDidLoad() override;

private:
    // What a reply needs to know of its request: the segment and the list generation it was asked for,
    // and the pull view that started it.
    struct Asked
    {
        int segment = 0;
        uint64_t generation = 0;
        host::ui::RefreshView *refresh = nullptr;
    };

    int selectedSegment() const;
    void attachPullView(host::ui::RefreshView &view,
                        void (TZMGCallCenterListViewController::*began)(host::ui::RefreshView &));
    void headerBeganRefreshing(host::ui::RefreshView &view);
    void footerBeganRefreshing(host::ui::RefreshView &view);
    void replyArrived(const Asked &asked, const TZMGModelResult &result);
    void showWorkOrders(const TZMGModelResult &result);
    void showFailure(const TZMGBaseModel &error);
    void showEmptyState(int segment);
    void removeEmptyState(int segment);
    void placeEmptyState(int segment);

    std::shared_ptr<host::ui::TableView> m_tableView;
    std::shared_ptr<host::ui::View> m_orderline;
    std::shared_ptr<host::ui::View> m_segmentBar;
    std::shared_ptr<host::ui::SegmentedControl> m_segment;
    std::shared_ptr<host::ui::RefreshHeaderView> m_header;
    std::shared_ptr<host::ui::RefreshFooterView> m_footer;
    host::ui::RefreshView *m_refresh = nullptr;
    TZMGWorkOrderGroups m_groupedArray;
    int32_t m_pageNo = 1;
    int32_t m_pageSize = kPageSize;
    std::optional<host::ui::IndexPath> m_flagIndexpath;
    // Held by the table only: removing one from the table ends it.
    std::weak_ptr<host::ui::ImageView> m_emptyImage[2];
    std::weak_ptr<host::ui::Label> m_emptyText[2];
    std::weak_ptr<ErrorView> m_errorView;
    std::weak_ptr<host::ui::ImageView> m_lastRibbon;
    std::weak_ptr<TZMGCallcenterOtherListCell> m_lastCell;
    // Bumped by every pull-down (and segment switch): a reply of an older list only ends its pull view.
    uint64_t m_generation = 0;
    // addHeader ran before the screen was on screen: the first layout pass starts the load.
    bool m_firstLoadPending = false;
};
