// The store: opened over the game by the SDK's payment entry, it lists the gateway's goods (a grid of
// three a row in portrait, a strip in landscape), checks the network when a goods item is tapped and
// hands the item to the channel dispatcher with itself as the adapter's HUD delegate, opens the top-up
// records and closes back to the game. "REFRESHORDERLIST" asks the list again (from any thread: the
// request runs on the main thread) until a list comes back empty or fails; "payCloseGoodsPage" closes the
// store whatever its list. Main thread.
#pragma once

#include "Business/Account/ViewControllers/ErrorView.h"
#include "Business/Account/ViewControllers/TZMGTheGameHugView.h"
#include "Business/AllChannel/TZMGHUDProtocol.h"
#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Services/TZMGGoodsInfoService.h"
#include "Business/Payment/Services/TZMGPurchaseVerifyService.h"
#include "Business/Payment/Subviews/TZMGGoodsListCell.h"
#include "Core/TZMGBaseViewController.h"

#include "dispatch/NotificationCenter.h"

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"

#include <functional>
#include <memory>
#include <vector>

class TZMGGoodsListViewController : public TZMGBaseViewController,
                                    public host::ui::TableViewDataSource,
                                    public host::ui::TableViewDelegate,
                                    public ErrorViewRefreshDelegate,
                                    public btnClickDelegate,
                                    public refreshNetDelegate,
                                    public TZMGHUDProtocol
{
public:
    static constexpr const char *kCellIdentifier = "goodsInfoListCell";
    static constexpr const char *kRefreshNotification = "REFRESHORDERLIST";
    static constexpr const char *kCloseNotification = "payCloseGoodsPage";
    static constexpr const char *kNoNetworkMessage = "网络出问题了，请稍后试试吧";
    static constexpr const char *kPaidMessage = "支付成功";
    static constexpr int kDimmingTag = 1001;
    static constexpr int kErrorViewTag = 10010;
    static constexpr int kEmptyViewTag = 10011;
    static constexpr int kStripTagBase = 2000;
    static constexpr double kMessageSeconds = 2.0;
    static constexpr double kCloseTransitionSeconds = 0.6;
    static constexpr double kRemovalDelaySeconds = 1.0;

    static std::shared_ptr<TZMGGoodsListViewController> create();
    ~TZMGGoodsListViewController() override;

    // The store as the root of a navigation controller whose bar is hidden, as the payment entry puts it
    // into the game's view: the controller's view is a container over the game (vesk::navigationOverGame),
    // which keeps from the game every touch and wheel turn while the store or a page pushed on it is up
    // (DECISIONS D50), and stands where the window shows the game's view (DECISIONS D9).
    static std::shared_ptr<host::ui::NavigationController>
    navigationOverGame(const std::shared_ptr<TZMGGoodsListViewController> &store);
    // For tests, a store without the payment entry's host controller, backdrop and fade: navigationOverGame,
    // that controller's view put straight into `hostView`, and the controller held here until the close
    // path lets it go.
    static std::shared_ptr<host::ui::NavigationController>
    showOverGame(const std::shared_ptr<TZMGGoodsListViewController> &store, host::ui::View &hostView);
    // Navigation controllers shown that way and not yet let go.
    static size_t hostedCount();
    // Lets go of a navigation controller shown that way (closed by a screen on its stack); others are
    // ignored.
    static void releaseHosted(const host::ui::NavigationController *navigation);

    // The close callback, called with false when the store closes.
    void setAblock(std::function<void(bool)> block);

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool) override {}
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews();
    void didReceiveMemoryWarning();

    void testNet();
    void requestGoodsList();
    void refresh() override;
    void refreshCurrentView() override;

    int numberOfRowsInSection(host::ui::TableView &tableView, int section) override;
    std::shared_ptr<host::ui::TableViewCell> cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                                   const host::ui::IndexPath &indexPath) override;

    void btnClick(int32_t tag) override;
    void HbtnClick(host::ui::View &button);
    void alertViewClickedButtonAtIndex(host::ui::AlertView &alert, int buttonIndex) override;
    void chargeRecordClicked();
    // The close (× of either set, and "payCloseGoodsPage"): takes the store's overlay and the indicators off
    // the window, stops hearing both notifications and asking for the goods (a 刷新 on an overlay laid by a
    // later answer only takes the overlay away), hides the stack's view; a second later animations()
    // takes that view from its superview and the stack from its parent screen, so the store goes once
    // nothing else holds it (DECISIONS D52).
    void back();
    void closeCurPage() { back(); }
    void animations();
    void callCenter();
    void enableLRItem();
    void initTableView();
    void initScroview();

    // HUD operations for the channel adapters.
    void showLoadingAnimation() override;
    void hideAllLoadingAnimation() override;
    void showToastViewWithMessage(const std::string &message, double interval) override;
    void showNetworkErrorAlertViewWithDelegate(const std::function<void()> &retry) override;
    void addBlackViewToUp() override;
    void cleanBlackView() override;

    // The store's own payment paths, which no entry of the SDK starts.
    // Type 1 buys through the in-app store; any other type creates a server order under a new client
    // order number (kept in the goods' `order_id`), then type 2 opens the payment selection and type 3
    // payment91WithGoodsInfo. A refused or failed order shows its message for 2 seconds and goes no
    // further.
    void requestPaymentByType(int32_t type, const std::shared_ptr<TZMGGoodsInfoModel> &goods);
    // Buys the goods through the in-app store and verifies the receipt with the gateway. The receipt is
    // kept in the pending-payment journal until the gateway verifies or refuses it, and the store's
    // transaction is finished only then; "重试" and the next SDK start send a kept receipt again.
    void paymentAppStoreWithGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &goods);
    // Type 3's payment: no such payment is offered, so the order stays as it is.
    void payment91WithGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &goods);
    // Verifies the order of the goods record posted as the notification's object (a TZMGGoodsInfoModel
    // passed as its TZMGBaseModel pointer; anything else must not be posted). Without an object: nothing.
    void verifyOrderNotification(const host::Notification &notification);

    // State, for tests and the screen's owner.
    const std::shared_ptr<host::ui::Button> &backBtn() const { return m_backBtn; }
    const std::shared_ptr<host::ui::Button> &backBtnH() const { return m_backBtnH; }
    const std::shared_ptr<host::ui::Button> &chartBtn() const { return m_chartBtn; }
    const std::shared_ptr<host::ui::Button> &chartBtnH() const { return m_chartBtnH; }
    const std::shared_ptr<host::ui::ImageView> &headImageView() const { return m_headImageView; }
    const std::shared_ptr<host::ui::ImageView> &headImageViewH() const { return m_headImageViewH; }
    const std::shared_ptr<host::ui::ScrollView> &adScroview() const { return m_adScroview; }
    const std::shared_ptr<host::ui::ImageView> &imageBackRoundView() const { return m_imageBackRoundView; }
    const std::shared_ptr<host::ui::TableView> &tableView() const { return m_tableView; }
    // Null before the first answer and after a failed one.
    const std::shared_ptr<std::vector<std::shared_ptr<TZMGGoodsInfoModel>>> &goodsList() const { return m_goodsList; }
    const std::shared_ptr<TZMGGoodsInfoModel> &curModel() const { return m_curModel; }
    const std::shared_ptr<host::ui::View> &blackView() const { return m_blackView; }
    const std::shared_ptr<TZMGTheGameHugView> &hug() const { return m_hug; }
    bool observesRefresh() const { return m_refreshObserver != 0; }
    bool observesClose() const { return m_closeObserver != 0; }

protected:
    TZMGGoodsListViewController() = default;
    void viewDidLoad() override;

private:
    void goodsAnswered(const TZMGModelResult &result);
    // The payment selection for a goods item whose server order exists, pushed on the store's stack.
    void pushPaymentSelection(const std::shared_ptr<TZMGGoodsInfoModel> &goods);
    // The verification's answer for an in-app purchase; `store` is null once the store has closed.
    static void receiptAnswered(TZMGGoodsListViewController *store, const std::shared_ptr<TZMGGoodsInfoModel> &goods,
                                const std::string &product, const TZMGVerifyParamsModel &params,
                                TZMGVerifyVerdict verdict, const TZMGVerifyResultModel &result);
    // An empty or failed list is asked no more, but the game may still close the store by program, since
    // the store holds the game's view until it goes (DECISIONS D52).
    void stopRefreshing();
    void stopObserving();
    // The goods at a tapped index: the network check, the event unless it is the last item, the
    // dispatcher and the "nomalpay" mark.
    void tapGoods(long index);
    bool networkReachable();
    void setFourButtonsEnabled(bool enabled);
    // The portrait header, close and top-up record keep the frames they were built with, moved left (and
    // narrowed, what is wider than the view) only where the store's view is narrower than that: the window
    // shows less of the game's view than at launch (DECISIONS D9).
    void fitPortraitHeader(float width);
    // A button showing the game's picture, else the SDK's, that sends `action` to the store.
    std::shared_ptr<host::ui::Button> pictureButton(const char *replaceable, const char *fallback,
                                                    const host::ui::Rect &frame,
                                                    void (TZMGGoodsListViewController::*action)());

    std::shared_ptr<host::ui::Button> m_backBtn, m_backBtnH, m_chartBtn, m_chartBtnH;
    std::shared_ptr<host::ui::ImageView> m_headImageView, m_headImageViewH;
    // The portrait header's, close's and top-up record's frames as built.
    host::ui::Rect m_builtHead, m_builtBack, m_builtChart;
    std::shared_ptr<host::ui::ScrollView> m_adScroview;
    std::shared_ptr<host::ui::ImageView> m_imageBackRoundView;
    std::shared_ptr<host::ui::TableView> m_tableView;
    std::shared_ptr<std::vector<std::shared_ptr<TZMGGoodsInfoModel>>> m_goodsList;
    std::shared_ptr<TZMGGoodsInfoService> m_networkStatusObserver;
    std::shared_ptr<host::ui::View> m_blackView;
    std::shared_ptr<TZMGGoodsInfoModel> m_curModel;
    std::shared_ptr<TZMGTheGameHugView> m_hug;
    std::function<void(bool)> m_block;
    int m_refreshObserver = 0;
    int m_closeObserver = 0;
    // Set by back(): from then on the store sends no goods request.
    bool m_closed = false;
};
