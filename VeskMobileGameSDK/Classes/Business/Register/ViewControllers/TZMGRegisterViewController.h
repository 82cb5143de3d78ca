// The registration screen: the tabs "用户名" (a name the server proposes, or one the player chooses, and
// a password, registered and logged in at once) and "手机" (the phone registration view), their scrolling
// area and layout in both orientations, the link to the user agreement, and the way out to the game
// ("enterGame"). Main thread.
#pragma once

#include "Business/Register/TZMGEmailRegisterVIew.h"
#include "Business/Register/Views/TZMGIphoneRegisterView.h"
#include "Business/Register/noCopyTextField.h"
#include "Common/VeskText.h"
#include "Core/TZMGBaseViewController.h"

#include "ui/ScrollView.h"
#include "ui/SegmentedControl.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"

#include <json/value.h>

class TZMGBaseModel;

class TZMGRegisterViewController : public TZMGBaseViewController, public TZMGRegisterDelegate
{
public:
    static constexpr int kRetryAlertTag = 1;

    static std::shared_ptr<TZMGRegisterViewController> create();
    ~TZMGRegisterViewController() override;

    std::shared_ptr<host::ui::SegmentedControl> segmentedControl;
    std::shared_ptr<host::ui::ScrollView> scrollView;
    std::shared_ptr<TZMGEmailRegisterVIew> emailRegisterView;
    std::shared_ptr<TZMGIphoneRegisterView> phoneRegisterView;
    std::shared_ptr<host::ui::TextField> emailTextField;
    std::shared_ptr<noCopyTextField> passwordTextField;
    std::shared_ptr<host::ui::TapGestureRecognizer> singleTapGR;

    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void segmentAction();
    void popSelf();
    void gotoTZProtocol();
    // Posts "enterGame"; also what a "closeModalWindow" notification turns into.
    void closeModalWindow();
    void zhucechenggong();

    // The phone view's host.
    void gotoProtocolViewController() override { gotoTZProtocol(); }
    void changeBigScrollViewContentSize() override;
    void changeSmallScrollViewContentSize() override;
    void backLoginViewController() override;

    // Text-field delegate of the user-name form.
    void textFieldDidBeginEditing(host::ui::TextField &field);
    void textFieldDidEndEditing(host::ui::TextField &field);
    bool textFieldShouldChange(host::ui::TextField &field, size_t location, size_t length,
                               const std::string &replacement);

    // The user-name flow.
    void reqestAcount();
    void registInfoRequest1();
    bool validateWithUser(const std::string &user, const std::string &password);
    static bool checkSimplePassword(const std::string &password);
    static bool checkPassword(const std::string &password);
    static bool IsContains(const std::string &text);
    static Json::Value packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid, int loginType);
    void alertViewClickedButtonAtIndex(host::ui::AlertView &alert, int buttonIndex) override;

    // Kept on the screen though nothing calls them.
    void setUpForDismissKeyboard();
    void inittap();
    void removeTap();
    void tapAnywhereToDismissKeyboard();
    static bool gestureRecognizerShouldReceiveTouch(const std::string &touchedViewClassName);
    void rightTapped();

protected:
    TZMGRegisterViewController();
    void viewDidLoad() override;

private:
    void initView();
    void pageAction(const char *code);
    void toast(const std::string &message);
    bool portrait() const;
    void setContentHeight(float height);
    void registered(const TZMGBaseModel &model, const vesk::Text &token, const vesk::Text &uid,
                    const std::string &name);
    void refused(const TZMGBaseModel &model);

    // While a field of either form is edited it stands above the keyboard, with "进入游戏" under the
    // password where there is room; the forms go back to their top when the keyboard goes.
    void keepEditedFieldAboveKeyboard(const void *field);
    // While the keyboard is up for a field of the forms, the wheel ends with the shown form's "进入游戏"
    // above it, whatever content size is set.
    void endWheelAboveKeyboard();

    int m_closeObserver = 0;
    int m_keyboardObserver = 0;
    int m_editingObserver = 0;
    int m_keyboardHideObserver = 0;
};
