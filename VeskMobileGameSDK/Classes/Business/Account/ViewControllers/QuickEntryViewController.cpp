/*
 * Lays out two labels and a button in viewDidLoad() and turns a press of the button into a login
 * request. The button's action and the retry alert both enter known(), which shows a loading
 * animation and sends the encrypted password with a lower-cased account name. The answer then
 * takes one of three ways: success goes to answered(), which completes the login and dismisses the
 * screen, a network failure raises the retry alert, and another error shows the server's message
 * as a toast. The callbacks work on this screen's view, so known() keeps the screen alive until
 * the answer has been handled.
 */
#include "Business/Account/ViewControllers/QuickEntryViewController.h"

#include "Business/Account/AccountLogin.h"
#include "Business/Account/Services/TZMGAccountService.h"
#include "Business/Account/ViewControllers/WebScreenErrors.h"
#include "Common/TZMGDesUtil.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGScalarText.h"
#include "Common/TZMGUserDefaultConfig.h"
#include "Common/ToastUtils.h"
#include "Core/LoginVerifyRecord.h"
#include "Core/TZMGGameInfo.h"
#include "CustomUI/TZButton.h"

#include "device/DeviceIdentifier.h"
#include "device/DeviceProfile.h"
#include "ui/ImageView.h"

#include <cctype>

using namespace host::ui;

namespace {

constexpr double kToastSeconds = 2.0;

Color purple()
{
    return vesk::rgb255(136, 69, 157);
}

// Assigned names are ASCII; letters outside A-Z pass unchanged.
std::string lowerCase(std::string text)
{
    // Works on single bytes, so multi-byte UTF-8 characters stay whole: none of their bytes falls
    // within A-Z. "Ab9" becomes "ab9".
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Both account lines take their style from here; only the width follows the parent, the left edge
// and the height stay as given.
std::shared_ptr<Label> accountLabel(const std::string &text, const Rect &frame)
{
    std::shared_ptr<Label> label = Label::create(text, frame);
    label->setTextColor(purple());
    label->setFont(std::string(), 15);
    label->setBackgroundColor(Color::clear());
    label->setAutoresizingMask(View::kFlexibleWidth);
    return label;
}

} // namespace

std::shared_ptr<QuickEntryViewController> QuickEntryViewController::init()
{
    // The constructor is protected, which std::make_shared cannot reach, so the object is made
    // with new inside the class.
    return std::shared_ptr<QuickEntryViewController>(new QuickEntryViewController());
}

// The frames are worked out once from the width at load time; the autoresizing masks carry later
// width changes.
void QuickEntryViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    setTitle("友情提示");
    View &root = *view();
    root.setBackgroundColor(vesk::lightGrey());
    const float W = root.frame().width;

    const bool pad = host::DeviceProfile::current().idiom == host::DeviceIdiom::Pad;
    std::shared_ptr<Label> notice = Label::create("系统已为您自动分配帐号,请您妥善保管", Rect{8, 14, pad ? 355.0f : 255.0f, 18});
    notice->setTextColor(vesk::rgb255(35, 24, 21));
    notice->setBackgroundColor(vesk::lightGrey());
    notice->setFont(std::string(), 11);
    notice->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleWidth | View::kFlexibleRightMargin);
    root.addSubview(notice);

    std::shared_ptr<ImageView> box = ImageView::create(Rect{8, 40, W - 16, 98});
    // Caps of half the picture's size let it stretch from its middle: one 40 points wide gets a
    // left cap of 20. Without the picture the box still shows its border.
    if (std::shared_ptr<Image> image = vesk::imageNamedFromTZMGBundle("login_entry_bac.png"))
        box->setImage(image->stretchableImage(static_cast<int>(image->pointWidth() / 2), static_cast<int>(image->pointHeight() / 2)));
    box->setBorder(1, vesk::rgb255(215, 211, 211));
    box->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleWidth | View::kFlexibleRightMargin);
    root.addSubview(box);

    root.addSubview(accountLabel(loginStr, Rect{54, 40, W - 61, 48}));
    // Written when the screen loads, before a login has succeeded, and in the case it was given.
    // The login screen reads the same key to fill its account field.
    TZMGUserDefaultConfig::setKey("name", loginStr);
    root.addSubview(accountLabel(passwordStr, Rect{54, 88, W - 61, 48}));

    // The account line spans y 40 to 88 and the password line starts at 88, so this one-point line
    // falls on their boundary. It is added after them and so drawn above them.
    std::shared_ptr<View> separator = View::create(Rect{8, 88, W - 16, 1});
    separator->setBackgroundColor(vesk::lightGrey());
    separator->setAutoresizingMask(View::kFlexibleWidth);
    root.addSubview(separator);

    std::shared_ptr<TZButton> enter = TZButton::initWithFrame(Rect{8, 169, W - 16, 48});
    enter->TzbuttonStyle();
    enter->setBackgroundColor(purple());
    // setBorder() takes width and colour together; passing the current width back changes the
    // colour alone, so TzbuttonStyle() has to come first.
    enter->setBorder(enter->borderWidth(), purple());
    enter->setBackgroundImage(enter->buttonImageFromColor(vesk::rgb255(152, 82, 174)), Button::State::Highlighted);
    enter->setTitleFont(15);
    enter->setTitle("进入游戏");
    enter->setAutoresizingMask(View::kFlexibleWidth);
    // The screen owns its view and the view owns the button, so a strong pointer in the action
    // would close a cycle and the screen would not be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    enter->addAction([weak] {
        if (auto screen = std::static_pointer_cast<QuickEntryViewController>(weak.lock()))
            screen->known();
    });
    root.addSubview(enter);
}

void QuickEntryViewController::known()
{
    // One lower-cased copy serves both the request and the completed login; loginStr itself keeps
    // its case for the label.
    const std::string userName = lowerCase(loginStr);
    ToastUtils::showLoadingAnimationForView(view().get(), "加载中...");
    // The block keeps the screen until it has run.
    const auto self = std::static_pointer_cast<QuickEntryViewController>(shared_from_this());
    TZMGAccountService::clientInstance()->requestLoginInfoWithDeviceID(
        host::DeviceIdentifier::value(), TZMGDesUtil::DESEncrypt(passwordStr), std::string(), userName,
        [self, userName](const std::shared_ptr<TZMGLoginResultModel> &model, const std::optional<TZMGTransportError> &) {
            // Comes before the outcome is looked at, so the loading animation is gone whichever
            // way the answer goes.
            ToastUtils::hideAllLoadingAnimationForView(self->view().get());
            if (model && !model->hasErrorCode()) {
                self->answered(userName, *model);
                return;
            }
            // A missing model counts as a network failure. The test stands before the toast below,
            // which reads the model and needs one to exist.
            if (!model || model->isNetworkError()) {
                vesk::showLoginRetryAlert(self, kRetryAlertTag);
                return;
            }
            // An answer without a usable message gives an empty toast text instead of reading an
            // empty optional.
            ToastUtils::showToastViewWithMessage(vesk::scalarText(model->client_message()).value_or(std::string()),
                                                 self->view().get(), kToastSeconds);
        });
}

// The toast is put on this screen's view and the login is completed while the screen is still up;
// dismissal comes last.
void QuickEntryViewController::answered(const std::string &userName, const TZMGLoginResultModel &model)
{
    ToastUtils::showToastViewWithMessage("登录成功", view().get(), kToastSeconds);
    vesk::completeAccountLogin(model, userName);
    vesk::dismissScreen(*this);
}

// In the retry alert, button 1 sends the request again and another button just closes the alert.
// Alerts with other tags go to the base class, so a new alert here needs a tag of its own.
void QuickEntryViewController::alertViewClickedButtonAtIndex(AlertView &alert, int buttonIndex)
{
    if (alert.tag() == kRetryAlertTag) {
        if (buttonIndex == 1)
            known();
        return;
    }
    TZMGBaseViewController::alertViewClickedButtonAtIndex(alert, buttonIndex);
}

void QuickEntryViewController::leftTapped()
{
    // A screen that is not in a navigation stack gets null here and the tap does nothing.
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

Json::Value QuickEntryViewController::packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid,
                                                               int loginType)
{
    // Reads nothing from a screen, which is why it can be static: the arguments and the standard
    // variant are all it passes on.
    return vesk::buildLoginVerifyRecord(vesk::standardRecordVariant(), token, uid, loginType);
}
