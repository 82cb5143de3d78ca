// The login and registration screen of the developer's own accounts, presented over the start screen
// when no usable token is cached. Two faces, login and registration, flip on one screen; a success
// closes it and hands the server's reply to the business manager. Laid out in code for the phone
// ("CVLoginViewController-iphone") and the tablet ("CVLoginViewController-ipad"). Main thread.
#pragma once

#include "UI/CVViewController.h"

#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/TextField.h"

#include <memory>
#include <string>

class CVLoginViewController : public CVViewController
{
public:
    static const char *const kPhoneLayout;
    static const char *const kPadLayout;
    // Seconds a face flip takes.
    static constexpr double kFlipSeconds = 0.5;

    // The screen of the device's idiom.
    static std::shared_ptr<CVLoginViewController> init();
    ~CVLoginViewController() override;

    void doLogin();
    void doRegister();
    void goLogin();
    void goRegister();
    void close();
    void dismissKeyboard();
    bool textFieldShouldBeginEditing(host::ui::TextField &field);
    bool textFieldShouldReturn(host::ui::TextField &field);
    void keyboardWillShow(const host::ui::KeyboardNotification &notification);
    void keyboardDidShow(const host::ui::KeyboardNotification &notification);
    void keyboardWillHide(const host::ui::KeyboardNotification &notification);

    // The outlets.
    const std::shared_ptr<host::ui::View> &registerView() const { return m_registerView; }
    const std::shared_ptr<host::ui::View> &loginView() const { return m_loginView; }
    const std::shared_ptr<host::ui::View> &loginFieldsView() const { return m_loginFieldsView; }
    const std::shared_ptr<host::ui::View> &regFieldsView() const { return m_regFieldsView; }
    const std::shared_ptr<host::ui::TextField> &loginAuthValueTF() const { return m_loginAuthValueTF; }
    const std::shared_ptr<host::ui::TextField> &loginpPasswordTF() const { return m_loginpPasswordTF; }
    const std::shared_ptr<host::ui::TextField> &regAuthValueTF() const { return m_regAuthValueTF; }
    const std::shared_ptr<host::ui::TextField> &regPasswordTF() const { return m_regPasswordTF; }
    const std::shared_ptr<host::ui::View> &loginSplitView() const { return m_loginSplitView; }
    const std::shared_ptr<host::ui::Button> &loginBtn() const { return m_loginBtn; }
    const std::shared_ptr<host::ui::Button> &regBtn() const { return m_regBtn; }
    int viewOffset() const { return m_viewOffset; }

protected:
    explicit CVLoginViewController(const std::string &layout);
    std::shared_ptr<host::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    // The face's request on the background queue, then the success or the alert on the main thread.
    void submit(host::ui::TextField &account, host::ui::TextField &password, bool registering);

    std::shared_ptr<host::ui::View> m_registerView, m_loginView, m_loginFieldsView, m_regFieldsView, m_loginSplitView;
    std::shared_ptr<host::ui::TextField> m_loginAuthValueTF, m_loginpPasswordTF, m_regAuthValueTF, m_regPasswordTF;
    std::shared_ptr<host::ui::Button> m_loginBtn, m_regBtn;
    int m_viewOffset = 0;
    int m_keyboardToken = -1;
};
