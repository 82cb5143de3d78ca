// The payment-method selection ("诺凡充值中心") for one goods item whose server order exists: five
// method rows, an analytics text on every appearance ("PB01") and on every choice of a method that has
// a code, and the web cashier for "支付宝". The back button pops the screen, or removes the whole
// navigation controller when the opener made one for it ("dismiss"); "singelpay" always removes the
// navigation controller the screen is in. Main thread.
#pragma once

#include "Business/AllChannel/TZMGHUDProtocol.h"
#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Models/TZMGMDOInfoModel.h"
#include "Business/Payment/Models/TZMGPaymentSelectionModel.h"
#include "Common/VeskText.h"
#include "Core/TZMGBaseViewController.h"

#include "ui/MessageComposeViewController.h"
#include "ui/TableView.h"

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

class TZMGPaymentSelectionViewController : public TZMGBaseViewController,
                                           public host::ui::TableViewDataSource,
                                           public host::ui::TableViewDelegate,
                                           public host::ui::MessageComposeViewControllerDelegate,
                                           public TZMGHUDProtocol
{
public:
    static constexpr const char *kCellIdentifier = "paymentSelectionCell";
    static constexpr const char *kSinglePayNotification = "singelpay";
    static constexpr const char *kDismissStyle = "dismiss";
    static constexpr const char *kPageCode = "PB01";
    // Told for a row whose payment cannot be made on this platform, instead of leaving the tap unanswered.
    static constexpr const char *kUnavailableMessage = "本平台暂不支持此支付方式";
    static constexpr double kUnavailableSeconds = 2.0;
    static constexpr float kRowHeight = 50;
    // The table's landscape height on a phone, with the status bar shown and hidden.
    static constexpr float kPhoneLandscapeTableHeight = 256;
    static constexpr float kPhoneLandscapeTableHeightNoStatusBar = 276;
    enum Tag
    {
        kIconTag = 10001,
        kNameTag = 10002,
        kArrowTag = 10003,
        kDescribeTag = 10005,
        kSeparatorTag = 2001,
    };

    static std::shared_ptr<TZMGPaymentSelectionViewController> create();
    ~TZMGPaymentSelectionViewController() override;

    // The analytics code of a payment type's choice; empty for a type without one.
    static std::string analyticsCodeForType(int type);

    // Set by the opener before the screen loads.
    vesk::Text backStyle;
    std::shared_ptr<TZMGGoodsInfoModel> toBePaidGoodsInfo;

    const std::shared_ptr<host::ui::TableView> &tableView() const { return m_tableView; }
    const std::vector<std::shared_ptr<TZMGPaymentSelectionModel>> &dataArray() const { return m_dataArray; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void ToBack();
    void singelPayRemoveSelf();
    void initTableView();
    void initTableViewData();

    int numberOfRowsInSection(host::ui::TableView &tableView, int section) override;
    std::shared_ptr<host::ui::TableViewCell> cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                                   const host::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(host::ui::TableView &tableView, const host::ui::IndexPath &indexPath) override;

    // Types 4 and 6 to 9 have no payment on this platform: the screen says so (kUnavailableMessage).
    void payOrderWithAlipayType(int type);
    // The new cashier of the payment company: not offered by this SDK, so its row stays inert.
    void payOrderWithSimplestCashier() {}
    // Paying by text message: checks that the device can text, asks the gateway for the order's message
    // and number, and opens the message composer with them.
    void showSMSPicker();
    void displaySMSComposerSheet(const TZMGMDOInfoModel &content);
    void messageComposeViewController(host::ui::MessageComposeViewController &controller,
                                      host::ui::MessageComposeResult result) override;

    void showLoadingAnimation() override;
    void hideAllLoadingAnimation() override;
    void showToastViewWithMessage(const std::string &message, double interval) override;

    static std::string generateTradeNO();
    static std::string jsonStringFromDictionary(const Json::Value &dictionary);
    void changeScene(int) {}

protected:
    TZMGPaymentSelectionViewController() = default;
    void viewDidLoad() override;

private:
    void setBackButtonEnabled(bool enabled);
    // Takes the navigation controller the screen is in off the screen and away from its parent.
    void removeNavigationController();
    void smsContentAnswered(const TZMGMDOInfoModel &result);

    std::shared_ptr<host::ui::TableView> m_tableView;
    std::vector<std::shared_ptr<TZMGPaymentSelectionModel>> m_dataArray;
    int m_singlePayObserver = 0;
};
