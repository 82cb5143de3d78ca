// The phone tab of the registration screen: a mobile number, an SMS code (with a 59-second countdown on
// its button) and a password; "进入游戏" registers the number, logs the new account in at once,
// remembers it and hands the login verification record to the game's account delegate 3 s later. The
// content is built on the first display pass. Main thread, except the countdown's counting.
#pragma once

#include "Common/VeskText.h"
#include "CustomUI/TZButton.h"

#include "ui/AlertView.h"
#include "ui/TextField.h"

#include <json/value.h>

#include <memory>
#include <string>

class TZMGBaseModel;

// The host of the view (the registration screen). Every operation may be left out.
class TZMGRegisterDelegate
{
public:
    virtual ~TZMGRegisterDelegate() = default;
    virtual void gotoProtocolViewController() {}
    virtual void changeBigScrollViewContentSize() {}
    virtual void changeSmallScrollViewContentSize() {}
    virtual void backLoginViewController() {}
};

class TZMGIphoneRegisterView : public host::ui::View
{
public:
    // Typing limits, in UTF-16 code units.
    static constexpr size_t kNumberLimit = 11;
    static constexpr size_t kCodeLimit = 6;
    static constexpr size_t kPasswordLimit = 16;
    // Tags of the retry alerts: the code request, the registration, and the login after it (which
    // retries the login alone, never a second registration).
    static constexpr int kCodeAlertTag = 1;
    static constexpr int kRegisterAlertTag = 2;
    static constexpr int kLoginAlertTag = 3;
    // The channel login key the view's record of login type 6 sends (configuration of this build).
    static constexpr const char *kChannelLoginKey = "3f9a6c1e5b7d20484c8e1a9f6b2d7e05";

    static std::shared_ptr<TZMGIphoneRegisterView> init();
    static std::shared_ptr<TZMGIphoneRegisterView> initWithFrame(const host::ui::Rect &frame);
    bool isKindOfClass(const std::string &className) const override;

    // Held weakly.
    std::weak_ptr<TZMGRegisterDelegate> delegate;
    // Made by the first display pass.
    std::shared_ptr<host::ui::TextField> iphoneTextField;
    std::shared_ptr<host::ui::TextField> testTextField;
    std::shared_ptr<host::ui::TextField> passwordTextField;
    std::shared_ptr<TZButton> VerifyButton;

    void drawRect(const host::ui::Rect &rect) override;

    void getVerifyResult();
    void startTime();
    void buttonChanged();
    void registInfoRequest();
    void reGisterSuccese() {}

    // Refusals show their message for 2 s, empty the password field and answer false.
    bool validateWithIphone();
    bool validateWithUser(const std::string &number, const std::string &password, const std::string &code);
    static bool isNumText(const std::string &text);
    static bool IsContains(const std::string &text);
    static bool checkPassword(const std::string &text);
    // False for a simple password (all units equal, or a rising or falling run by one).
    static bool checkSimplePassword(const std::string &text);
    // The refusal message of the registration's validation; "" when everything passes.
    static std::string validationMessage(const std::string &number, const std::string &password,
                                         const std::string &code);

    // The typing rules; `location` and `length` in UTF-16 units. A cut keeps whole characters as the keys
    // go (TextField::prefixOfUnits).
    bool textFieldShouldChange(host::ui::TextField &field, size_t location, size_t length,
                               const std::string &replacement);
    void textFieldDidBeginEditing(host::ui::TextField &field);
    void textFieldDidEndEditing(host::ui::TextField &field);
    void BackgroundTap();
    void alertViewClickedButtonAtIndex(int tag, int buttonIndex);
    void gotoProtocol();
    void backLogin();

    // The view's own verification record for login types 0 to 6 ({} for any other type); the view asks
    // only for type 0.
    static Json::Value packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid, int loginType);

protected:
    explicit TZMGIphoneRegisterView(const host::ui::Rect &frame);

private:
    enum class Stage { Code, Register, Login };
    std::shared_ptr<TZMGIphoneRegisterView> self();
    void pageAction(const char *code);
    void toast(const std::string &message);
    void refuse(const std::string &message);
    void showFailure(const TZMGBaseModel &model, Stage stage);
    void registrationSucceeded();
    void sendLogin();
    void loginAnswered(const TZMGBaseModel &model, const vesk::Text &token, const vesk::Text &uid);
    std::shared_ptr<host::ui::TextField> makeField(host::ui::View &box, float y, const std::string &placeholder);

    // What the login after a registration sends, kept for its retry.
    std::string m_loginNumber;
    std::string m_loginPassword;
};
