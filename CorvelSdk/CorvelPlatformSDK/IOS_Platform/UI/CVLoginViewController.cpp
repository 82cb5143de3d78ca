/*
 * Builds the login screen in code with two stacked faces, login and register, only one of them
 * visible at a time, and sends whichever form is filled in to the web API. Both buttons and the
 * password fields' return key end in submit(), which checks the input on the UI side, runs the
 * request in an async block and hands the outcome back to the UI: close and pass the reply on, or
 * show an alert. loadView() must run before viewDidLoad(), which uses the member views it fills.
 * The screen also shifts its root view up while a field is edited and puts it back when the
 * keyboard hides.
 */
#include "UI/CVLoginViewController.h"

#include "User/CVUserSession.h"
#include "common/utils/CVCommonUtils.h"
#include "common/utils/PlatformException.h"
#include "common/utils/RequestEndedException.h"
#include "device/DeviceProfile.h"
#include "operation/BusinessManager.h"
#include "operation/Corvel_Singleton.h"
#include "ui/AlertView.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"
#include "webApi/CVWebApi.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using host::ui::Button;
using host::ui::Color;
using host::ui::Label;
using host::ui::Rect;
using host::ui::TextField;
using host::ui::View;

const char *const CVLoginViewController::kPhoneLayout = "CVLoginViewController-iphone";
const char *const CVLoginViewController::kPadLayout = "CVLoginViewController-ipad";

namespace {

// Where a face's parts stand, in points of the screen (the tablet's is the form sheet).
struct Metrics
{
    float width, height;
    float sideMargin;
    float titleY;
    float fieldsY;
    // Height of one text row; the framed group is two rows high, so this also moves the buttons
    // below it.
    float rowHeight;
    float buttonGap;
    float titleSize, fieldSize;
    float cornerRadius;
};

// Width and height are zero because the phone's faces take the device's point size in loadView()
// instead.
constexpr Metrics kPhoneMetrics{0, 0, 20, 90, 150, 44, 20, 22, 16, 0};
constexpr Metrics kPadMetrics{540, 620, 60, 150, 220, 50, 28, 28, 18, 8};

const Color kLightGray{0.667f, 0.667f, 0.667f, 1};
const Color kButtonBlue{0.18f, 0.49f, 0.86f, 1};
const Color kTextGray{0.33f, 0.33f, 0.33f, 1};

// Handles to the parts that loadView() wires up or keeps in members. The heading is left out
// because nothing touches it after makeFace().
struct Face
{
    std::shared_ptr<View> view;
    std::shared_ptr<View> fields;
    std::shared_ptr<TextField> account;
    std::shared_ptr<TextField> password;
    std::shared_ptr<View> split;
    std::shared_ptr<Button> submit;
    std::shared_ptr<Button> other;
};

// One face: a title, the framed group of account and password with a split line, the submit button
// and the link to the other face.
Face makeFace(const Metrics &m, float width, float height, const std::string &title, const std::string &submit,
              const std::string &other)
{
    Face face;
    face.view = View::create(Rect{0, 0, width, height});
    face.view->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    // The margin comes off both sides: on the tablet 540 - 2 * 60 leaves 420 points.
    const float inner = width - 2 * m.sideMargin;

    std::shared_ptr<Label> heading = Label::create(title, Rect{m.sideMargin, m.titleY, inner, 36});
    heading->setFont(std::string(), m.titleSize);
    heading->setTextColor(kTextGray);
    heading->setAlignment(Label::Alignment::Center);
    face.view->addSubview(heading);

    face.fields = View::create(Rect{m.sideMargin, m.fieldsY, inner, 2 * m.rowHeight});
    face.fields->setBackgroundColor(Color::white());
    face.view->addSubview(face.fields);
    // Field frames are relative to the group, not to the face, so x = 8 with a width of inner - 16
    // leaves 8 points free at either side.
    face.account = TextField::create(Rect{8, 0, inner - 16, m.rowHeight});
    face.account->setPlaceholder("账号");
    face.account->setFont(std::string(), m.fieldSize);
    face.fields->addSubview(face.account);
    face.split = View::create(Rect{0, m.rowHeight, inner, 0.5f});
    face.split->setBackgroundColor(kLightGray);
    face.fields->addSubview(face.split);
    face.password = TextField::create(Rect{8, m.rowHeight, inner - 16, m.rowHeight});
    face.password->setPlaceholder("密码");
    face.password->setFont(std::string(), m.fieldSize);
    face.password->setSecureTextEntry(true);
    face.fields->addSubview(face.password);

    // Stacked from the group's bottom edge. Phone: 150 + 2 * 44 + 20 = 258 for the submit button,
    // then 258 + 44 + 12 = 314 for the link. Tablet: 220 + 100 + 28 = 348, then 404.
    const float buttonY = m.fieldsY + 2 * m.rowHeight + m.buttonGap;
    face.submit = Button::create(submit, Rect{m.sideMargin, buttonY, inner, 44});
    face.submit->setBackgroundColor(kButtonBlue);
    face.submit->setTitleColor(Color::white());
    face.submit->setTitleFont(m.fieldSize, true);
    face.view->addSubview(face.submit);
    face.other = Button::create(other, Rect{m.sideMargin, buttonY + 44 + 12, inner, 32});
    face.other->setTitleColor(kButtonBlue);
    face.other->setTitleFont(m.fieldSize - 2);
    face.view->addSubview(face.other);
    return face;
}

BusinessManager *business()
{
    return Corvel_Singleton<BusinessManager>::GetInstancePtr();
}

// An action that calls `act` on the login screen while it lives: its views may outlive it on the window.
std::function<void()> whileShown(const std::weak_ptr<host::ui::ViewController> &weak, void (CVLoginViewController::*act)())
{
    // lock() also keeps the screen alive for the length of the call, so an action that closes it
    // can finish. The static_cast holds only because the pointers passed in come from a
    // CVLoginViewController itself; another controller's pointer must not be given here.
    return [weak, act] {
        if (const auto self = weak.lock())
            (static_cast<CVLoginViewController *>(self.get())->*act)();
    };
}

} // namespace

std::shared_ptr<CVLoginViewController> CVLoginViewController::init()
{
    // The layout name picked here is what later decides sizes and corners. The shared_ptr is
    // needed too: loadView(), viewDidLoad() and submit() call shared_from_this(), which works only
    // on an object that a shared_ptr already owns.
    return std::shared_ptr<CVLoginViewController>(new CVLoginViewController(isIPAD() ? kPadLayout : kPhoneLayout));
}

CVLoginViewController::CVLoginViewController(const std::string &layout)
    : CVViewController(layout)
{
}

CVLoginViewController::~CVLoginViewController()
{
    // A negative token stands for no registered observer. The removal must stay, since the
    // observer holds a bare `this` and would otherwise be called on a destroyed screen.
    if (m_keyboardToken >= 0)
        host::ui::Keyboard::shared().removeObserver(m_keyboardToken);
}

std::shared_ptr<View> CVLoginViewController::loadView()
{
    // Follows the layout name rather than asking isIPAD() again, so the metrics match what init()
    // chose.
    const bool pad = nibName() == kPadLayout;
    const Metrics &m = pad ? kPadMetrics : kPhoneMetrics;
    const host::DeviceProfile device = host::DeviceProfile::current();
    const float w = pad ? m.width : device.pointWidth();
    const float h = pad ? m.height : device.pointHeight();

    std::shared_ptr<View> root = View::create(Rect{0, 0, w, h});
    // Both faces get the same metrics and size, so their submit buttons have equal frames;
    // textFieldShouldBeginEditing() relies on this when it measures only the login button.
    Face login = makeFace(m, w, h, "登录", "登录", "注册新账号");
    Face reg = makeFace(m, w, h, "注册", "注册", "已有账号，去登录");
    m_loginView = login.view;
    m_loginFieldsView = login.fields;
    m_loginAuthValueTF = login.account;
    m_loginpPasswordTF = login.password;
    m_loginSplitView = login.split;
    m_loginBtn = login.submit;
    m_registerView = reg.view;
    m_regFieldsView = reg.fields;
    m_regAuthValueTF = reg.account;
    m_regPasswordTF = reg.password;
    m_regBtn = reg.submit;
    // The login face shows first; goRegister() and goLogin() swap the two hidden flags from here
    // on.
    m_registerView->setHidden(true);
    root->addSubview(m_registerView);
    root->addSubview(m_loginView);

    // The handlers hold the screen weakly: its views may outlive it on the window.
    const std::weak_ptr<ViewController> weak = shared_from_this();
    m_loginBtn->setAction(whileShown(weak, &CVLoginViewController::doLogin));
    m_regBtn->setAction(whileShown(weak, &CVLoginViewController::doRegister));
    login.other->setAction(whileShown(weak, &CVLoginViewController::goRegister));
    reg.other->setAction(whileShown(weak, &CVLoginViewController::goLogin));
    for (TextField *field : {m_loginAuthValueTF.get(), m_loginpPasswordTF.get(), m_regAuthValueTF.get(),
                             m_regPasswordTF.get()}) {
        // The bool from textFieldShouldReturn() is dropped: this handler only moves the focus or
        // submits.
        field->setReturnHandler([weak](TextField &f) {
            if (const auto self = weak.lock())
                static_cast<CVLoginViewController *>(self.get())->textFieldShouldReturn(f);
        });
        field->setShouldBeginEditingHandler([weak](TextField &f) {
            const auto self = weak.lock();
            // Once the screen is gone this yields false, so a field left on the window refuses
            // editing.
            return self && static_cast<CVLoginViewController *>(self.get())->textFieldShouldBeginEditing(f);
        });
    }
    return root;
}

void CVLoginViewController::viewDidLoad()
{
    CVViewController::viewDidLoad();
    const bool pad = nibName() == kPadLayout;
    std::shared_ptr<View> root = view();
    root->setBackgroundColor(Color::clear());
    for (View *group : {m_loginFieldsView.get(), m_regFieldsView.get()}) {
        group->setBorder(0.5f, kLightGray);
        if (pad)
            group->setCornerRadius(8);
    }
    // The last account is offered again.
    const CVText account = CVUserSession::sharedInstance()->authValue();
    // Both a missing and an empty stored account leave the field as it is, with its placeholder.
    if (account && !account->empty())
        m_loginAuthValueTF->setText(*account);
    m_loginpPasswordTF->setSecureTextEntry(true);

    const std::function<void()> dismiss = whileShown(shared_from_this(), &CVLoginViewController::dismissKeyboard);
    root->addGestureRecognizer(host::ui::TapGestureRecognizer::create([dismiss](host::ui::TapGestureRecognizer &) { dismiss(); }));
    // The keyboard's own hide key does what the tap does.
    root->setKeyboardHideAction(dismiss);
    // Captures `this` directly, unlike the weak handlers above; the destructor's removeObserver()
    // is what makes that hold.
    m_keyboardToken = host::ui::Keyboard::shared().addObserver([this](const host::ui::KeyboardNotification &n) {
        switch (n.name) {
        case host::ui::KeyboardNotification::WillShow:
            keyboardWillShow(n);
            break;
        case host::ui::KeyboardNotification::DidShow:
            keyboardDidShow(n);
            break;
        case host::ui::KeyboardNotification::WillHide:
            keyboardWillHide(n);
            break;
        default:
            break;
        }
    });
}

void CVLoginViewController::doLogin()
{
    submit(*m_loginAuthValueTF, *m_loginpPasswordTF, false);
}

void CVLoginViewController::doRegister()
{
    submit(*m_regAuthValueTF, *m_regPasswordTF, true);
}

void CVLoginViewController::submit(TextField &accountField, TextField &passwordField, bool registering)
{
    // The texts are copied here because the async block below must not read the views.
    const std::string account = accountField.text();
    const std::string password = passwordField.text();
    // The keyboard goes down before the checks, so it is also gone when a tip about an empty field
    // appears.
    accountField.resignFirstResponder();
    passwordField.resignFirstResponder();
    if (account.empty()) {
        showTip("请输入账号");
        return;
    }
    if (password.empty()) {
        showTip("请输入密码");
        return;
    }
    // Comes after the empty checks, whose early returns would otherwise leave the progress tip up.
    showProgressTip(registering ? "注册中" : "登录中");
    // A strong reference on purpose: the request may outlast the screen's place on the window, and
    // the UI blocks still call into it.
    std::shared_ptr<CVLoginViewController> self =
        std::static_pointer_cast<CVLoginViewController>(shared_from_this());
    dispatchBlockAsync([self, account, password, registering] {
        try {
            const Json::Value reply = registering ? CVWebApi().registerWithAuthValue(account, password)
                                                  : CVWebApi().loginWithAuthValue(account, password);
            // Its result is not used, so only an exception from it can keep a reply from reaching
            // the success block; the handlers below then take over.
            BusinessManager::requireAccessToken(reply);
            // The reply is captured by value, as the block may run after this scope has ended.
            // Holding `self` as well keeps the screen alive through close() and the hand-over
            // after it.
            dispatchBlockOnUI([self, reply] {
                self->closeProgressTip();
                self->close();
                business()->DealLoginInfo(reply);
            });
        } catch (const RequestEndedException &) {
            // The window closed: nobody is left to be told.
        } catch (const std::exception &exception) {
            CVCommonUtils::LogException(exception);
            // A PlatformException carries its own text for the user in reason(); anything else
            // shows what(). The text is copied into a string because the exception does not
            // outlive the handler.
            const auto *platform = dynamic_cast<const PlatformException *>(&exception);
            const std::string reason = platform ? platform->reason() : std::string(exception.what());
            // The screen stays open and its fields keep their text, so the user can correct them
            // and submit again.
            dispatchBlockOnUI([self, reason] {
                self->closeProgressTip();
                host::ui::AlertView::create(std::nullopt, reason, std::string("确定"))->show();
            });
        }
    });
}

void CVLoginViewController::goLogin()
{
    // Set on the root, the parent of both faces, so that one flip covers the hiding of one and the
    // showing of the other.
    view()->addTransition(host::ui::Transition{"flip", "fromLeft", kFlipSeconds});
    m_registerView->setHidden(true);
    m_loginView->setHidden(false);
    m_regAuthValueTF->setText(std::string());
    m_regPasswordTF->setText(std::string());
}

void CVLoginViewController::goRegister()
{
    view()->addTransition(host::ui::Transition{"flip", "fromRight", kFlipSeconds});
    m_loginView->setHidden(true);
    m_registerView->setHidden(false);
    // Only the password is cleared; the login account stays for when the user comes back, whereas
    // goLogin() empties both register fields.
    m_loginpPasswordTF->setText(std::string());
}

void CVLoginViewController::close()
{
    dismissViewController(true);
}

void CVLoginViewController::dismissKeyboard()
{
    // Ends editing for the whole window, so it need not know which of the four fields has the
    // focus.
    host::ui::Window::main().endEditing(true);
}

bool CVLoginViewController::textFieldShouldBeginEditing(TextField &field)
{
    const host::DeviceProfile device = host::DeviceProfile::current();
    const float screenHeight = std::max(device.pointWidth(), device.pointHeight());
    // In portrait the submit button is what must stay above the keyboard, whichever field is
    // edited, so moving between fields gives the same offset.
    float y = m_loginBtn->frame().y;
    float h = m_loginBtn->frame().height;
    // In landscape the edited field itself is measured instead of the button.
    if (isLandscape()) {
        // The field's origin in the screen view's coordinates.
        const host::ui::Point origin{field.frame().x, field.frame().y};
        const host::ui::Point inWindow = field.superview() ? field.superview()->convertToWindow(origin) : origin;
        // Going through the window and back into the root's own coordinates makes the result
        // independent of a shift already applied to the root. The phone's password field gives 150
        // + 44 = 194.
        y = view()->convertFromWindow(inWindow).y;
        h = field.frame().height;
    }
    // Space above the keyboard less the bottom of the measured part, with 20 points to spare. The
    // phone's button needs 258 + 44 + 20 = 322; if 300 were free, the offset would be -22 and the
    // view would move up by 22.
    const int offset = static_cast<int>(screenHeight - host::ui::Keyboard::kPortraitHeight) -
                       static_cast<int>(std::fabs(y) + h + 20);
    if (offset < 0) {
        const Rect frame = view()->frame();
        view()->setFrame(Rect{0, static_cast<float>(offset), frame.width, frame.height});
    }
    // Kept for keyboardWillHide(), which treats only a negative value as a shift to undo.
    m_viewOffset = offset;
    return true;
}

bool CVLoginViewController::textFieldShouldReturn(TextField &field)
{
    // Return walks from account to password, and from password into the same submit path as that
    // face's button. Fields are told apart by address, so the handler must get the field object
    // itself.
    if (&field == m_loginAuthValueTF.get()) {
        m_loginpPasswordTF->becomeFirstResponder();
    } else if (&field == m_loginpPasswordTF.get()) {
        field.resignFirstResponder();
        doLogin();
    } else if (&field == m_regAuthValueTF.get()) {
        m_regPasswordTF->becomeFirstResponder();
    } else if (&field == m_regPasswordTF.get()) {
        field.resignFirstResponder();
        doRegister();
    }
    return true;
}

// Nothing to do here: the shift is made when a field begins editing.
void CVLoginViewController::keyboardWillShow(const host::ui::KeyboardNotification &)
{
}

void CVLoginViewController::keyboardDidShow(const host::ui::KeyboardNotification &notification)
{
    CVLogDebug("keyboard height: %d", static_cast<int>(notification.frameEnd.height));
}

void CVLoginViewController::keyboardWillHide(const host::ui::KeyboardNotification &)
{
    // Only the origin is reset, so a size changed in the meantime is kept. The offset itself
    // stays, and a repeated hide just sets the same origin again.
    if (m_viewOffset < 0) {
        const Rect frame = view()->frame();
        view()->setFrame(Rect{0, 0, frame.width, frame.height});
    }
}
