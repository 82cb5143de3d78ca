/*
 * Draws the account login screen, checks the input, sends the login request and keeps the list of
 * remembered accounts. viewDidLoad() builds the views once, and viewWillLayoutSubviews() gives
 * them their frames for the device and orientation. Login() runs validation, then the request; its
 * answer leads to answered(), to a toast, or to an alert whose retry enters Login() again. The
 * account list keeps no rows of its own: counting, showing, choosing and deleting each read
 * RememberedAccounts anew and map rows to entries in reverse. Handlers hold the screen weakly,
 * except the pending request, which keeps it alive.
 */
#include "Business/Account/ViewControllers/TZMGLoginViewController.h"

#include "Business/Account/AccountLogin.h"
#include "Business/Account/Services/TZMGAccountService.h"
#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Business/Account/ViewControllers/WebScreenErrors.h"
#include "Business/AllChannel/SdkEventText.h"
#include "Business/Register/RegistrationInput.h"
#include "Business/Register/ViewControllers/TZMGRegisterViewController.h"
#include "Common/RememberedAccounts.h"
#include "Common/TZMGDesUtil.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGScalarText.h"
#include "Common/TZMGUserDefaultConfig.h"
#include "Common/ToastUtils.h"
#include "Core/LoginVerifyRecord.h"
#include "Core/TZMGGameInfo.h"
#include "CustomUI/MailSuggestions.h"
#include "CustomUI/TZMGViewFactories.h"

#include "Tzlib/Tzlib.h"
#include "device/DeviceIdentifier.h"
#include "device/DeviceProfile.h"
#include "dispatch/NotificationCenter.h"
#include "ui/AlertView.h"
#include "ui/Screen.h"
#include "ui/UrlOpener.h"

#include <algorithm>

using namespace host::ui;

namespace {

constexpr double kToastSeconds = 2.0;
// The page code that goes into both the appearance event and the action events of this screen.
const char *const kPage = "PA01";

bool isPad()
{
    return host::DeviceProfile::current().idiom == host::DeviceIdiom::Pad;
}

bool portraitOrientation()
{
    // 1 is portrait and 2 portrait upside down; other values, unknown ones included, get the
    // landscape layout.
    const int orientation = Screen::statusBarOrientation();
    return orientation == 1 || orientation == 2;
}

std::shared_ptr<Image> bundleImage(const char *name)
{
    return vesk::imageNamedFromTZMGBundle(name);
}

// The screen's own view: a touch that reaches it (no control took it) closes the account list.
class LoginRootView : public View
{
public:
    // The frame is only a starting size; layout later works with the width the view has by then.
    explicit LoginRootView(std::function<void()> touched) : View(Rect{0, 0, 320, 480}), m_touched(std::move(touched)) {}
    void touchesBegan(const std::vector<Touch> &touches) override
    {
        View::touchesBegan(touches);
        if (m_touched)
            m_touched();
    }

private:
    std::function<void()> m_touched;
};

// An 18 x 18 white square holding an 18 x 18 image.
std::shared_ptr<View> iconView(const char *image)
{
    std::shared_ptr<View> square = View::create(Rect{0, 0, 18, 18});
    square->setBackgroundColor(Color::white());
    std::shared_ptr<ImageView> picture = ImageView::create(Rect{0, 0, 18, 18});
    picture->setImage(bundleImage(image));
    square->addSubview(picture);
    return square;
}

} // namespace

std::shared_ptr<TZMGLoginViewController> TZMGLoginViewController::init()
{
    return std::shared_ptr<TZMGLoginViewController>(new TZMGLoginViewController());
}

TZMGLoginViewController::TZMGLoginViewController() = default;

TZMGLoginViewController::~TZMGLoginViewController()
{
    // The handlers hold weak pointers, so the registrations do not keep the screen alive and this
    // destructor can run. It ends both by the ids taken in viewDidLoad().
    host::NotificationCenter::defaultCenter().removeObserver(m_enterGameObserver);
    host::NotificationCenter::defaultCenter().removeObserver(m_weiboObserver);
}

// ---- Building ----

std::shared_ptr<View> TZMGLoginViewController::loadView()
{
    // The screen owns this view, so the callback must not own the screen in return.
    std::weak_ptr<ViewController> weak = weak_from_this();
    return std::make_shared<LoginRootView>([weak] {
        if (auto screen = std::static_pointer_cast<TZMGLoginViewController>(weak.lock()))
            screen->touchesBegan();
    });
}

void TZMGLoginViewController::viewDidLoad()
{
    // The base's view, bar and layout set-up do not apply: this screen draws all of itself.
    ViewController::viewDidLoad();
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Turns the weak pointer into a typed strong one, or null once the screen has gone. Each
    // handler tests the result and holds it for the length of its call.
    const auto self = [weak] { return std::static_pointer_cast<TZMGLoginViewController>(weak.lock()); };
    host::NotificationCenter &centre = host::NotificationCenter::defaultCenter();
    // This notification takes the same way out as the close button, while "weibodidlogin" below
    // only dismisses the screen.
    m_enterGameObserver = centre.addObserver("enterGame", [self] {
        if (auto screen = self())
            screen->ToGame();
    });
    m_weiboObserver = centre.addObserver("weibodidlogin", [self] {
        if (auto screen = self())
            screen->weiboDidLogin();
    });
    // Creates txtLogin and the other controls, so it must come before the line that fills the
    // account field.
    build();
    // The key holds the account of the last successful login here, or the one the quick entry
    // screen last showed. With nothing stored the field starts empty.
    txtLogin->setText(TZMGUserDefaultConfig::getTextForKey("name").value_or(std::string()));
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    QQFlag = info->isQQOn();
    WeiboFlag = info->isSinaWeiboOn();
    suggestArray = vesk::commonMailDomains();
}

void TZMGLoginViewController::build()
{
    View &root = *view();
    root.setBackgroundColor(vesk::rgb255(136, 69, 157));
    std::weak_ptr<ViewController> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<TZMGLoginViewController>(weak.lock()); };
    // Makes a button action from a member function. The action locks the weak pointer at each tap
    // and does nothing once the screen is gone, so the buttons do not own the screen.
    const auto on = [self](void (TZMGLoginViewController::*method)()) {
        return [self, method] {
            if (auto screen = self())
                ((*screen).*method)();
        };
    };

    // Most views start without a frame because layOut() sets it. The local pointer keeps the view
    // alive until the root owns it; the member is weak and is assigned afterwards.
    std::shared_ptr<ImageView> panel = ImageView::create();
    panel->setCornerRadius(6);
    panel->setClipsToBounds(true);
    // The forgotten-password button is a subview of this panel, so its taps arrive only if the
    // panel accepts touches.
    panel->setUserInteractionEnabled(true);
    panel->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    root.addSubview(panel);
    backgroundImgView = panel;

    std::shared_ptr<ImageView> logo = ImageView::create();
    root.addSubview(logo);
    tzlogoImgView = logo;

    std::shared_ptr<Label> title = TZMGLabelFactory::boldLabelWithFontSize(14, Rect());
    title->setText("诺凡通行证登录游戏");
    title->setBackgroundColor(Color::clear());
    root.addSubview(title);
    tzlogoLabel = title;

    std::shared_ptr<View> user = iconView("account_textfield_person.png");
    root.addSubview(user);
    userImgView = user;

    // Gives both fields the same font, Return key and handlers; the handlers tell them apart by
    // address. Once the screen has gone, edits and the start of editing are allowed unchecked.
    const auto wire = [self](TextField &field) {
        field.setFont(std::string(), 12);
        field.setReturnKeyType(9); // Done
        field.setShouldChangeHandler([self](TextField &f, size_t location, size_t length, const std::string &text) {
            auto screen = self();
            return !screen || screen->textFieldShouldChange(f, location, length, text);
        });
        field.setShouldBeginEditingHandler([self](TextField &f) {
            auto screen = self();
            return !screen || screen->textFieldShouldBeginEditing(f);
        });
        field.setReturnHandler([self](TextField &f) {
            if (auto screen = self())
                screen->textFieldShouldReturn(f);
        });
    };
    txtLogin = TextField::create();
    txtLogin->setPlaceholder("手机号 / 邮箱 / 个性帐号");
    txtLogin->setKeyboardType(7); // e-mail address
    txtLogin->setAutocapitalizationType(0);
    txtLogin->setAutocorrectionType(1); // no
    wire(*txtLogin);
    root.addSubview(txtLogin);

    chooseCountBtn = TZMGButtonFactory::customButton();
    // The down arrow stands for a closed list and matches the hidden table made below; after that
    // setListShown() changes both together.
    chooseCountBtn->setImage(bundleImage("callcenter_downArrow.png"));
    chooseCountBtn->addAction(on(&TZMGLoginViewController::showAcountList));
    root.addSubview(chooseCountBtn);

    std::shared_ptr<View> lock = iconView("account_textfield_lock.png");
    root.addSubview(lock);
    lockImgView = lock;

    txtPassword = TextField::create();
    txtPassword->setPlaceholder("密码");
    txtPassword->setSecureTextEntry(true);
    wire(*txtPassword);
    root.addSubview(txtPassword);

    // Made at their portrait size: the highlight image takes the button's size.
    std::shared_ptr<TZButton> login = TZButton::initWithFrame(Rect{0, 0, 255, 32});
    login->TzbuttonStyle();
    login->setBackgroundColor(vesk::rgb255(132, 101, 203));
    login->setBorder(login->borderWidth(), vesk::rgb255(132, 101, 203));
    login->setBackgroundImage(login->buttonImageFromColor(vesk::rgb255(117, 92, 174)), Button::State::Highlighted);
    login->setTitle("登录");
    login->setTitleColor(Color::white());
    login->setTitleFont(15);
    login->addAction(on(&TZMGLoginViewController::Login));
    root.addSubview(login);
    loginButton = login;

    std::shared_ptr<TZButton> quick = TZButton::initWithFrame(Rect{0, 0, 255, 32});
    quick->TzbuttonStyle();
    quick->setBackgroundColor(Color::clear());
    quick->setBorder(quick->borderWidth(), vesk::rgb255(136, 69, 157));
    quick->setTitle("一秒注册");
    quick->setTitleColor(vesk::rgb255(136, 69, 157));
    quick->setTitleFont(15);
    quick->addAction(on(&TZMGLoginViewController::quickEntry));
    root.addSubview(quick);
    quickEntryButton = quick;

    std::shared_ptr<Button> forget = TZMGButtonFactory::customButton();
    forget->setBackgroundImage(bundleImage("login_forget_password.png"));
    forget->setBackgroundImage(bundleImage("login_forget_password.png"), Button::State::Highlighted);
    forget->setTitle("忘记密码?");
    forget->setTitleColor(vesk::rgb255(128, 128, 128));
    forget->setTitleFont(11);
    forget->addAction(on(&TZMGLoginViewController::getBackPass));
    // Added to the panel, not to the root, so its frame in layOut() counts from the panel's
    // corner.
    panel->addSubview(forget);
    forgetButton = forget;

    // Only a first position, from the width at build time; placeListAndClose() sets it again at
    // each layout.
    std::shared_ptr<Button> close = TZMGButtonFactory::customButton(Rect{root.frame().width - 32, 10, 32, 32});
    close->setBackgroundImage(bundleImage("login_close_img.png"));
    close->setBackgroundImage(bundleImage("login_close_img.png"), Button::State::Highlighted);
    close->addAction(on(&TZMGLoginViewController::ToGame));
    root.addSubview(close);
    toGameButton = close;

    // The table is held strongly by the screen and made only once. Coming last among the subviews,
    // it lies over the fields and buttons when it opens.
    if (!tableview) {
        tableview = TableView::create();
        tableview->setRowHeight(kListRowHeight);
        tableview->setCornerRadius(6);
        tableview->setClipsToBounds(true);
        tableview->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
        const auto me = std::static_pointer_cast<TZMGLoginViewController>(shared_from_this());
        tableview->setDataSource(me);
        tableview->setDelegate(me);
        tableview->setHidden(true);
        root.addSubview(tableview);
    }

    m_backgroundTap = TapGestureRecognizer::create([self](TapGestureRecognizer &) {
        if (auto screen = self())
            screen->BackgroundTap();
    });
    root.addGestureRecognizer(m_backgroundTap);
    // The keyboard's own hide key does what the background tap does.
    root.setKeyboardHideAction([self] {
        if (auto screen = self())
            screen->BackgroundTap();
    });
}

// ---- Appearance and layout ----

void TZMGLoginViewController::viewWillAppear(bool animated)
{
    // Needed at each appearance, not just at load: viewWillDisappear() shows the bar again for the
    // screen that follows, such as the registration screen pushed by quickEntry().
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    Tzlib::onEvent(vesk::pageEventText(kPage));
    TZMGBaseViewController::viewWillAppear(animated);
}

void TZMGLoginViewController::viewDidAppear(bool animated)
{
    TZMGBaseViewController::viewDidAppear(animated);
    // Rows come from stored accounts, so this picks up changes made while another screen was in
    // front.
    if (tableview)
        tableview->reloadData();
}

void TZMGLoginViewController::viewWillDisappear(bool animated)
{
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false);
    TZMGBaseViewController::viewWillDisappear(animated);
}

void TZMGLoginViewController::viewWillLayoutSubviews()
{
    // Layout can be asked for before build() has made the controls, and placeListAndClose() uses
    // the field and the table without a check of its own.
    if (!txtLogin)
        return;
    // Must run first: the list is placed from the account field's new frame.
    layOut();
    placeListAndClose();
}

void TZMGLoginViewController::layOut()
{
    // The members are weak, so each view is locked before use. If a single one is missing, no
    // frame changes at all, rather than half of them.
    auto panel = backgroundImgView.lock();
    auto logo = tzlogoImgView.lock();
    auto title = tzlogoLabel.lock();
    auto user = userImgView.lock(), lock = lockImgView.lock();
    auto login = loginButton.lock(), quick = quickEntryButton.lock();
    auto forget = forgetButton.lock();
    if (!panel || !logo || !title || !user || !lock || !login || !quick || !forget)
        return;
    const bool pad = isPad();
    if (pad || portraitOrientation()) {
        const float A = pad ? 105 : 0, I = pad ? 105 : 5, F = pad ? 105 : 15, Y = pad ? 50 : 0;
        panel->setImage(bundleImage("account_textfield_background.png"));
        logo->setImage(bundleImage("account_login_logo.png"));
        title->setFont(std::string(), 14, true);
        title->setTextColor(vesk::rgb255(224, 208, 229));
        panel->setFrame(Rect{A + 16, Y + 96, 288, 217});
        logo->setFrame(Rect{A + 20, Y + 33, 110, 46});
        title->setFrame(Rect{A + 140, Y + 56, 160, 26});
        user->setFrame(Rect{I + 41, Y + 125, 18, 18});
        txtLogin->setFrame(Rect{F + 67, Y + 111, 169, 48});
        // Read after the field has its new frame, since the arrow button hangs on its right edge:
        // 82 + 169 - 10 = 241 on a phone, and 172 + 169 - 10 + 15 = 346 on a pad.
        const Rect &field = txtLogin->frame();
        chooseCountBtn->setFrame(Rect{field.x + field.width - 10 + (pad ? 15 : 0), field.y, 44, field.height});
        lock->setFrame(Rect{I + 41, Y + 170, 18, 18});
        txtPassword->setFrame(Rect{F + 67, Y + 159, 151, 40});
        login->setFrame(Rect{A + 32, Y + 214, 255, 32});
        quick->setFrame(Rect{A + 32, Y + 256, 255, 32});
        // Relative to the panel, whose frame must already be set: 288 - 73 = 215.
        forget->setFrame(Rect{panel->frame().width - 73, 73, 52, 20});
        return;
    }
    const host::DeviceProfile &device = host::DeviceProfile::current();
    // At two pixels to a point this screen is 568 points wide on its side, 88 more than 480, and L
    // moves the main parts by half of that, 44. The icons and fields move by 49 and 59. Other
    // devices use no shift.
    const bool tall = device.pixelWidth == 640 && device.pixelHeight == 1136;
    const float L = tall ? 44 : 0, Li = tall ? 49 : 0, Lf = tall ? 59 : 0;
    panel->setImage(bundleImage("account_textfield_background_v.png"));
    logo->setImage(bundleImage("account_login_tzlogo_v.png"));
    title->setFont(std::string(), 10, true);
    title->setTextColor(vesk::rgb255(186, 186, 188));
    panel->setFrame(Rect{L + 38, 47, 401, 220});
    logo->setFrame(Rect{L + 55, 69, 96, 40});
    title->setFrame(Rect{L + 52, 114, 160, 26});
    user->setFrame(Rect{Li + 177, 77, 18, 18});
    txtLogin->setFrame(Rect{Lf + 203, 63, 174, 48});
    const Rect &field = txtLogin->frame();
    // The field ends at 203 + 174 = 377 without a shift, so the button starts at 362; with the
    // shift of 59 it starts at 421.
    chooseCountBtn->setFrame(Rect{field.x + field.width - 15, field.y, 44, field.height});
    lock->setFrame(Rect{Li + 177, 125, 18, 18});
    txtPassword->setFrame(Rect{Lf + 203, 114, 151, 40});
    login->setFrame(Rect{L + 167, 179, 256, 32});
    quick->setFrame(Rect{L + 167, 221, 256, 32});
    // Inside the 401-point panel this gives x = 326.
    forget->setFrame(Rect{panel->frame().width - 75, 75, 52, 20});
}

void TZMGLoginViewController::placeListAndClose()
{
    // The list hangs from the lower edge of the account field. On a phone in portrait the field
    // (82, 111, 169, 48) gives a list at x 32, y 159 and 255 wide, the same left edge and width as
    // the login button.
    const Rect &F = txtLogin->frame();
    const float m = isPad() ? 15 : 0;
    if (portraitOrientation()) {
        tableview->setFrame(Rect{F.x - 50 + m, F.y + F.height, F.width + 86, 192});
    } else {
        // The field sits at x 203 on a 480-point device, so 35 puts the list at 168. On the tall
        // one it sits at 262, and 50 puts the list at 212. Both are one point right of the login
        // button.
        const bool short480 = host::DeviceProfile::current().pointHeight() == 480;
        tableview->setFrame(Rect{F.x - (short480 ? 35 : 50) + m, F.y + F.height, F.width + 81, 192});
    }
    // Uses the view's present width, so the button stays in the right corner after a rotation: at
    // 320 points wide, x is 288.
    if (auto close = toGameButton.lock())
        close->setFrame(Rect{view()->frame().width - 32, 10, 32, 32});
}

// ---- Input ----

bool TZMGLoginViewController::textFieldShouldChange(TextField &field, size_t location, size_t length,
                                                    const std::string &replacement)
{
    // A lone newline, as the Return key sends, is no text to measure and skips the limits.
    if (replacement == "\n")
        return true;
    const std::optional<std::string> text = TextField::replacedText(field.text(), location, length, replacement);
    if (!text)
        return true; // the field refuses a range that splits a character itself
    if (&field == txtLogin.get()) {
        // Holds the whole proposed text, taken before any cut to the limit.
        stringText = *text;
        // Length is counted in UTF-16 units, so an emoji outside the basic plane counts as two. An
        // over-long paste is not refused: its beginning is kept.
        if (TextField::utf16Length(*text) > kAccountLimit) {
            // Cut where the caret may stand, so no flag, accent or joined emoji is split.
            field.setText(TextField::prefixOfUnits(*text, kAccountLimit));
            return false;
        }
        return true;
    }
    if (&field == txtPassword.get()) {
        matchString(replacement);
        if (TextField::utf16Length(*text) > kPasswordLimit) {
            // As for the account, the cut text is set here and false is returned; returning true
            // would let the field apply the original edit on top of it.
            field.setText(TextField::prefixOfUnits(*text, kPasswordLimit));
            return false;
        }
    }
    return true;
}

// Replaces matchedStrings at each call, and empties it when there are no domains, so matches from
// an earlier call do not linger.
void TZMGLoginViewController::matchString(const std::string &text)
{
    // The domain list is set when the view loads; before that there is nothing to complete.
    if (suggestArray.empty()) {
        matchedStrings.clear();
        return;
    }
    matchedStrings = vesk::matchMailSuggestions(text, suggestArray);
    if (tableview)
        tableview->reloadData();
}

bool TZMGLoginViewController::IsContains(const std::string &text)
{
    return vesk::registration::IsContains(text);
}

// Starting to type an account closes the list. The table is also added again, which moves it above
// its siblings, so it is not covered when the arrow next opens it. The password field leaves the
// list as it is.
bool TZMGLoginViewController::textFieldShouldBeginEditing(TextField &field)
{
    activeTextField = std::static_pointer_cast<TextField>(field.shared_from_this());
    if (&field == txtLogin.get()) {
        setListShown(false);
        view()->addSubview(tableview); // to the front
    }
    return true;
}

// Return only puts the keyboard away; it does not start the login.
bool TZMGLoginViewController::textFieldShouldReturn(TextField &field)
{
    field.resignFirstResponder();
    return true;
}

void TZMGLoginViewController::BackgroundTap()
{
    // Both fields are asked, since either may hold the keyboard; the one without it has nothing to
    // give up.
    txtLogin->resignFirstResponder();
    txtPassword->resignFirstResponder();
}

// ---- Validation ----

bool TZMGLoginViewController::checkPassword(const std::string &text)
{
    // Login uses the registration's own check, so a change to that rule reaches both screens.
    return vesk::registration::checkPassword(text);
}

bool TZMGLoginViewController::isNumText(const std::string &text)
{
    // ASCII digits only: "123" passes and "12a" does not. An empty text passes too, because there
    // is no character to fail, so callers that need a digit must test for empty.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Returns the message of the first rule broken, or nullopt when the input may be sent. The order
// decides what the player sees: an empty account is reported before a bad password, and "a b" is
// reported as too short (3 units) before its space is noticed. The upper length is not tested
// here; textFieldShouldChange() cuts the password while it is typed.
std::optional<std::string> TZMGLoginViewController::validationMessage(const std::string &user, const std::string &password)
{
    if (user.empty())
        return std::string("请输入有效的帐号");
    if (password.empty())
        return std::string("请输入有效的密码");
    if (TextField::utf16Length(password) < 4)
        return std::string("输入4～16位密码");
    if (!checkPassword(password))
        return std::string("密码不能含有空格、逗号、单双引号");
    return std::nullopt;
}

// Returns true when the request may go out. A failure is shown as a toast here, so the caller only
// has to stop.
bool TZMGLoginViewController::validateWithUser(const std::string &user, const std::string &password)
{
    const std::optional<std::string> message = validationMessage(user, password);
    if (!message)
        return true;
    toast(*message);
    // Every failure but the account's also empties the password field.
    if (!user.empty())
        txtPassword->setText(std::string());
    return false;
}

// ---- Login ----

void TZMGLoginViewController::toast(const std::string &message)
{
    ToastUtils::showToastViewWithMessage(message, view().get(), kToastSeconds);
}

void TZMGLoginViewController::pageAction(const char *code)
{
    Tzlib::onEvent(vesk::pageActionText(kPage, code));
}

// The login button and the retry alert both enter here. The two events are recorded before
// validation, so an attempt with unusable input is counted as well.
void TZMGLoginViewController::Login()
{
    Tzlib::onEvent(vesk::flowEventText("110021", "使用用户名、密码发起登录请求"));
    pageAction("MDL");
    // Read afresh at each call, so a retry sends what the fields hold at that moment, not the text
    // of the failed attempt.
    const std::string account = txtLogin->text(), password = txtPassword->text();
    if (!validateWithUser(account, password))
        return;
    // Starts only after validation: an early return above would leave an animation that no answer
    // takes away.
    ToastUtils::showLoadingAnimationForView(view().get(), "正在登录,请稍候...");
    // The block keeps the screen until it has run.
    const auto self = std::static_pointer_cast<TZMGLoginViewController>(shared_from_this());
    // The password goes through DESEncrypt() before it is passed on. The account goes as typed;
    // unlike the quick entry screen, this one does not lower its case.
    TZMGAccountService::clientInstance()->requestLoginInfoWithDeviceID(
        host::DeviceIdentifier::value(), TZMGDesUtil::DESEncrypt(password), std::string(), account,
        [self](const std::shared_ptr<TZMGLoginResultModel> &model, const std::optional<TZMGTransportError> &) {
            // Recorded for each answer, failures included, and thus before the outcome is
            // examined.
            Tzlib::onEvent(vesk::flowEventText("120021", "收到登录请求响应"));
            ToastUtils::hideAllLoadingAnimationForView(self->view().get());
            // No model at all is treated as the network failure it stands for.
            if (!model || model->isNetworkError()) {
                // The alert carries the tag that alertViewClickedButtonAtIndex() looks for, which
                // is how its button leads back to Login().
                vesk::showLoginRetryAlert(self, kRetryAlertTag);
                return;
            }
            // Reached only with a model that is no network failure, so trying again is not
            // offered; the player sees the server's message, or an empty toast if there is none.
            if (model->hasErrorCode()) {
                self->toast(vesk::scalarText(model->client_message()).value_or(std::string()));
                return;
            }
            // The fields as they are now, as when the answer is read.
            self->answered(self->txtLogin->text(), *model);
        });
}

// Runs only for a model without an error code. The account joins the remembered list and becomes
// the text the field starts with next time, then the login is completed; dismissal comes last,
// while the pending callback still holds the screen.
void TZMGLoginViewController::answered(const std::string &account, const TZMGLoginResultModel &model)
{
    toast("登录成功");
    vesk::RememberedAccounts::remember(account);
    // The password is not kept on the device: nothing reads it, and plain text must not sit in the
    // defaults file.
    TZMGUserDefaultConfig::setKey("name", account);
    vesk::completeAccountLogin(model, account);
    vesk::dismissScreen(*this);
}

void TZMGLoginViewController::alertViewClickedButtonAtIndex(AlertView &alert, int buttonIndex)
{
    // Only button 1 of the retry alert acts. Login() then checks the fields again, so a retry
    // after emptying one of them ends in a toast and sends nothing.
    if (alert.tag() == kRetryAlertTag && buttonIndex == 1)
        Login();
}

Json::Value TZMGLoginViewController::packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid,
                                                              int loginType)
{
    // Depends on no field of this screen, only on the arguments and the standard variant.
    return vesk::buildLoginVerifyRecord(vesk::standardRecordVariant(), token, uid, loginType);
}

// ---- Ways out ----

void TZMGLoginViewController::ToGame()
{
    // The close button and the "enterGame" notification both come here. The close block is
    // optional; when set, it is called with false before the screen is dismissed.
    pageAction("MGB");
    if (m_closeBlock)
        m_closeBlock(false);
    vesk::dismissScreen(*this);
}

void TZMGLoginViewController::weiboDidLogin()
{
    // Leaves without calling the close block or recording an action, unlike ToGame().
    vesk::dismissScreen(*this);
}

void TZMGLoginViewController::QQEntry()
{
    // The QQ authorisation object is never set up on this screen: only the action is recorded.
    pageAction("MQQ");
}

void TZMGLoginViewController::quickEntry()
{
    // The click and both events are recorded before the push, so they count even if there is no
    // navigation controller to open the registration screen.
    Tzlib::registerClick();
    Tzlib::onEvent(vesk::flowEventText("110031", "发起注册请求"));
    pageAction("MKS");
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(TZMGRegisterViewController::create(), true);
}

void TZMGLoginViewController::getBackPass()
{
    pageAction("MWJ");
    // The path is joined on as it stands, so the slash before it has to come from memberSite().
    UrlOpener::openURL(vesk::WebScreenAddresses::memberSite() + "common/codeAdmin.do");
}

// ---- The remembered-account list ----

void TZMGLoginViewController::setListShown(bool shown)
{
    // After build() all changes of the list's visibility go through here, which keeps the arrow in
    // step with the table. Hiding the table directly would leave the wrong arrow.
    tableview->setHidden(!shown);
    chooseCountBtn->setImage(bundleImage(shown ? "callcenter_upArrow.png" : "callcenter_downArrow.png"));
}

void TZMGLoginViewController::showAcountList()
{
    // A toggle: a hidden list is passed true and opens, an open one closes.
    setListShown(tableview->isHidden());
}

void TZMGLoginViewController::touchesBegan()
{
    // Called by the root view for touches that no control took. The table is missing until build()
    // has run, hence the test.
    if (tableview)
        setListShown(false);
}

int TZMGLoginViewController::numberOfRowsInSection(TableView &, int)
{
    // Counted from storage at each request. A change to the stored list must therefore be followed
    // by reloadData(), or the table and the list disagree.
    return static_cast<int>(vesk::RememberedAccounts::stored().size());
}

std::shared_ptr<TableViewCell> TZMGLoginViewController::cellForRowAtIndexPath(TableView &tableView,
                                                                             const IndexPath &indexPath)
{
    std::shared_ptr<TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = TableViewCell::create("Cell");
    // A reused cell loses its old delete button, so each row shows exactly one.
    const std::vector<std::shared_ptr<View>> parts = cell->contentView()->subviews();
    // Walks a copy of the subview list, so removing a button does not disturb the loop.
    for (const std::shared_ptr<View> &part : parts) {
        if (part->isKindOfClass("Button"))
            part->removeFromSuperview();
    }
    const std::vector<std::string> accounts = vesk::RememberedAccounts::stored();
    const int count = static_cast<int>(accounts.size());
    // Rows run backwards through the stored list: with three accounts, row 0 shows accounts[2] and
    // row 2 shows accounts[0]. A row outside the list reads nothing and leaves the label's text
    // alone.
    if (indexPath.row >= 0 && indexPath.row < count)
        cell->textLabel().setText(accounts[count - 1 - indexPath.row]);
    cell->textLabel().setFont(std::string(), 12);
    cell->imageView().setImage(bundleImage("account_textfield_person.png"));

    const Rect &content = cell->contentView()->frame();
    // Sits at the right edge at full height, x 211 in a content view 255 wide; the flexible left
    // margin keeps it there when the cell's width changes.
    std::shared_ptr<Button> remove = TZMGButtonFactory::customButton(Rect{content.width - 44, 0, 44, content.height});
    remove->setImage(bundleImage("login_delete.png"));
    // The tag is the only link from the button to its row; deleteUserAcount() takes the base off
    // again, so both must use the same one.
    remove->setTag(indexPath.row + kDeleteButtonTagBase);
    remove->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleHeight);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The button owns its action, so a strong pointer to the button inside that action would keep
    // it alive for good.
    std::weak_ptr<Button> weakButton = remove;
    remove->addAction([weak, weakButton] {
        auto screen = std::static_pointer_cast<TZMGLoginViewController>(weak.lock());
        if (auto button = weakButton.lock(); screen && button)
            screen->deleteUserAcount(*button);
    });
    cell->contentView()->addSubview(remove);
    cell->setNeedsLayout();
    return cell;
}

void TZMGLoginViewController::didSelectRowAtIndexPath(TableView &, const IndexPath &indexPath)
{
    const std::vector<std::string> accounts = vesk::RememberedAccounts::stored();
    const int count = static_cast<int>(accounts.size());
    // The list may have become shorter since the row was drawn; a row without an entry changes
    // nothing and leaves the list open.
    if (indexPath.row < 0 || indexPath.row >= count)
        return;
    // Uses the same reversed index as the cell, so the tapped text is the one filled in. The
    // password field is not touched.
    txtLogin->setText(accounts[count - 1 - indexPath.row]);
    setListShown(false);
}

void TZMGLoginViewController::deleteUserAcount(Button &button)
{
    std::vector<std::string> accounts = vesk::RememberedAccounts::stored();
    const long count = static_cast<long>(accounts.size());
    // Undoes the tag and the reversed order in one step: with three accounts, row 0 gives 3 - 0 -
    // 1 = 2, the last entry, which is the one row 0 shows.
    const long index = count - (button.tag() - kDeleteButtonTagBase) - 1;
    // A tag left over from a longer list names no entry now: nothing is removed.
    if (count == 0 || index < 0 || index >= count)
        return;
    // Erases from a local copy, so store() has to follow for the deletion to last, and before
    // reloadData(), which reads the stored list again. The reload also gives the remaining rows
    // tags that fit their new positions.
    accounts.erase(accounts.begin() + index);
    vesk::RememberedAccounts::store(accounts);
    tableview->reloadData();
    // Deleting the last account closes the list and turns the arrow down, so no empty table stays
    // over the fields.
    if (accounts.empty())
        setListShown(false);
}
