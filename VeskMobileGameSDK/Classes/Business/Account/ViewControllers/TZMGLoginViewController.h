// The account login screen: account name and password, validation, the login request and its answer
// (remembered account, the host's verification record, the stored session), the retry alert, the
// remembered-account drop-down under the account field, the way to the registration screen, the
// password-recovery page and the close button. It builds its whole view itself, in a portrait and a
// landscape layout. Main thread.
#pragma once

#include "Core/TZMGBaseViewController.h"

#include "Common/VeskText.h"
#include "CustomUI/TZButton.h"

#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"

#include <json/value.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TZMGLoginViewController : public TZMGBaseViewController,
                                public host::ui::TableViewDataSource,
                                public host::ui::TableViewDelegate
{
public:
    static constexpr int kRetryAlertTag = 2;
    static constexpr int kDeleteButtonTagBase = 4000;
    static constexpr size_t kAccountLimit = 49;
    static constexpr size_t kPasswordLimit = 16;
    static constexpr float kListRowHeight = 48;

    static std::shared_ptr<TZMGLoginViewController> init();
    ~TZMGLoginViewController() override;

    // Run with NO by ToGame; replaces an earlier block.
    void setAblock(std::function<void(bool)> block) { m_closeBlock = std::move(block); }
    bool prefersStatusBarHidden() const override { return true; }

    std::shared_ptr<host::ui::TextField> txtLogin;
    std::shared_ptr<host::ui::TextField> txtPassword;
    std::shared_ptr<host::ui::Button> chooseCountBtn;
    std::shared_ptr<host::ui::TableView> tableview;
    std::weak_ptr<host::ui::ImageView> backgroundImgView;
    std::weak_ptr<host::ui::ImageView> tzlogoImgView;
    std::weak_ptr<host::ui::Label> tzlogoLabel;
    std::weak_ptr<host::ui::View> userImgView;
    std::weak_ptr<host::ui::View> lockImgView;
    std::weak_ptr<TZButton> loginButton;
    std::weak_ptr<TZButton> quickEntryButton;
    std::weak_ptr<host::ui::Button> forgetButton;
    std::weak_ptr<host::ui::Button> toGameButton;
    char QQFlag = 0;
    char WeiboFlag = 0;

    // Mail-domain completion state: kept up to date by the input rules, shown by no view.
    std::vector<std::string> suggestArray;
    std::vector<std::string> matchedStrings;
    std::string stringText;
    std::weak_ptr<host::ui::TextField> activeTextField;
    void matchString(const std::string &text);
    static bool IsContains(const std::string &text);

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void Login();
    void quickEntry();
    void getBackPass();
    void ToGame();
    void BackgroundTap();
    void QQEntry();
    void weiboDidLogin();

    bool validateWithUser(const std::string &user, const std::string &password);
    // The first failing rule's message; nil when the texts may be sent. The account is neither trimmed
    // nor tested beyond being empty.
    static std::optional<std::string> validationMessage(const std::string &user, const std::string &password);
    static bool checkPassword(const std::string &text);
    static bool isNumText(const std::string &text);
    static Json::Value packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid, int loginType);
    void alertViewClickedButtonAtIndex(host::ui::AlertView &alert, int buttonIndex) override;

    // Text-field delegate.
    bool textFieldShouldChange(host::ui::TextField &field, size_t location, size_t length,
                               const std::string &replacement);
    bool textFieldShouldBeginEditing(host::ui::TextField &field);
    bool textFieldShouldReturn(host::ui::TextField &field);

    // The remembered-account list.
    void showAcountList();
    void deleteUserAcount(host::ui::Button &button);
    // A touch that no control took: closes the list.
    void touchesBegan();
    int numberOfSectionsInTableView(host::ui::TableView &) override { return 1; }
    int numberOfRowsInSection(host::ui::TableView &tableView, int section) override;
    std::shared_ptr<host::ui::TableViewCell> cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                                   const host::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(host::ui::TableView &tableView, const host::ui::IndexPath &indexPath) override;

protected:
    TZMGLoginViewController();
    std::shared_ptr<host::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    void build();
    void layOut();
    void placeListAndClose();
    void setListShown(bool shown);
    void pageAction(const char *code);
    void toast(const std::string &message);
    void answered(const std::string &account, const class TZMGLoginResultModel &model);

    std::function<void(bool)> m_closeBlock;
    std::shared_ptr<host::ui::TapGestureRecognizer> m_backgroundTap;
    int m_enterGameObserver = 0;
    int m_weiboObserver = 0;
};
