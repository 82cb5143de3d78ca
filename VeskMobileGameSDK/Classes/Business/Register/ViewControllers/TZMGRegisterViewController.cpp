/*
 * Runs the registration screen: a segmented control switches between a user-name form built here
 * and a phone form supplied by its own class, both inside one scroll view. Loading the view builds
 * both forms and then asks the server for a proposed account name. Submitting checks the input,
 * sends it, and leads either to registered, which stores the account and schedules entering the
 * game and the login record, or to refused, which offers a retry or shows a message. Closures that
 * outlive a call hold the screen weakly, and the scrolling height is reset on each change of tab,
 * layout or editing.
 */
#include "Business/Register/ViewControllers/TZMGRegisterViewController.h"

#include "Business/Account/LoginHandOver.h"
#include "Business/Account/ViewControllers/TZMGProtoclViewController.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Business/Register/RegisterFormParts.h"
#include "Business/Register/RegistrationInput.h"
#include "Business/Register/TZMGRegisterService.h"
#include "Common/RememberedAccounts.h"
#include "Common/TZMGDesUtil.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGScalarText.h"
#include "Common/TZMGUserDefaultConfig.h"
#include "Common/ToastUtils.h"
#include "Core/LoginVerifyRecord.h"
#include "Core/TZMGGameInfo.h"
#include "CustomUI/FormAboveKeyboard.h"
#include "CustomUI/TZButton.h"

#include "Tzlib/Tzlib.h"
#include "device/DeviceIdentifier.h"
#include "device/DeviceProfile.h"
#include "dispatch/MainQueue.h"
#include "dispatch/NotificationCenter.h"
#include "ui/AlertView.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <cstdlib>

using namespace host::ui;

namespace {

constexpr double kToastSeconds = 2.0;
// As long as the toast, so the success message has had its time when the game is entered.
constexpr double kEnterGameDelay = 2.0;
// One second after kEnterGameDelay, so the login record follows the request to enter the game.
constexpr double kRecordDelay = 3.0;

Color purple()
{
    return vesk::rgb255(136, 69, 157);
}

// Every indicator and toast of the screen goes to the application's window.
View *appWindow()
{
    return &Window::main();
}

bool isPad()
{
    return host::DeviceProfile::current().idiom == host::DeviceIdiom::Pad;
}

// The error code's numeric value, given as a number or as a text; 0 for anything else.
long long numericCode(const Json::Value &code)
{
    if (code.isIntegral())
        return code.asLargestInt();
    // Text is read up to its first non-digit: "30001" gives 30001, "12ab" gives 12 and "abc" gives
    // 0.
    if (code.isString())
        return std::strtoll(code.asCString(), nullptr, 10);
    return 0;
}

} // namespace

std::shared_ptr<TZMGRegisterViewController> TZMGRegisterViewController::create()
{
    return std::shared_ptr<TZMGRegisterViewController>(new TZMGRegisterViewController());
}

TZMGRegisterViewController::TZMGRegisterViewController() = default;

TZMGRegisterViewController::~TZMGRegisterViewController()
{
    // The observers hold the screen only weakly, so they never keep it from getting here; removing
    // them stops the shared centres from collecting entries for screens that are gone.
    host::NotificationCenter::defaultCenter().removeObserver(m_closeObserver);
    host::NotificationCenter::defaultCenter().removeObserver(m_editingObserver);
    if (m_keyboardObserver)
        Keyboard::shared().removeObserver(m_keyboardObserver);
    if (m_keyboardHideObserver)
        Keyboard::shared().removeObserver(m_keyboardHideObserver);
}

// ---- Building ----

void TZMGRegisterViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    // The notification centre and the keyboard outlive the screen and keep these closures. A
    // strong reference in them would keep the screen alive, and its destructor, which removes
    // them, would never run.
    std::weak_ptr<ViewController> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<TZMGRegisterViewController>(weak.lock()); };
    // An outside "closeModalWindow" notification takes the same way as a finished registration:
    // closeModalWindow posts "enterGame".
    m_closeObserver = host::NotificationCenter::defaultCenter().addObserver("closeModalWindow", [self] {
        if (auto screen = self())
            screen->closeModalWindow();
    });
    // The written screen only enlarges its scrolling area for the keyboard; the fields are moved above it
    // here (DECISIONS D46).
    m_editingObserver = host::NotificationCenter::defaultCenter().addObserver(
        host::UITextFieldTextDidBeginEditingNotification, nullptr, [self](const host::Notification &note) {
            if (auto screen = self())
                screen->keepEditedFieldAboveKeyboard(note.object);
        });
    m_keyboardHideObserver = Keyboard::shared().addObserver([self](const KeyboardNotification &note) {
        auto screen = self();
        if (screen && screen->scrollView && note.name == KeyboardNotification::WillHide)
            vesk::settleFormBelowKeyboard(*screen->scrollView);
    });

    setTitle("注册");
    view()->setBackgroundColor(vesk::lightGrey());
    const vesk::Object target = shared_from_this();
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), target,
                                                 [](const vesk::Object &screen, const vesk::Object &) {
                                                     static_cast<TZMGRegisterViewController *>(screen.get())->popSelf();
                                                 }),
                         0);

    const float width = isPad() ? 520 : 301;
    segmentedControl = SegmentedControl::create({"用户名", "手机"}, Rect{10, 8, width, 29});
    segmentedControl->setControlStyle(2);
    segmentedControl->setMomentary(false);
    segmentedControl->setSelectedSegmentIndex(0);
    segmentedControl->setTintColor(purple());
    // On a pad the two halves are equal by construction; elsewhere the control follows the view's width.
    if (!isPad())
        segmentedControl->setAutoresizingMask(View::kFlexibleWidth);
    segmentedControl->setValueChangedAction([self] {
        if (auto screen = self())
            screen->segmentAction();
    });
    // Below system version 7.0 the outline is drawn by hand. Clipping goes with the corner radius,
    // since the square segments would otherwise cover the rounded corners.
    if (host::DeviceProfile::current().systemVersionNumber() < 7.0) {
        segmentedControl->setBorder(1, vesk::rgb255(135, 72, 155));
        segmentedControl->setCornerRadius(4);
        segmentedControl->setClipsToBounds(true);
    }
    view()->addSubview(segmentedControl);

    const Rect &bounds = view()->frame();
    // The segmented control ends at 8 + 29 = 37, so the scroll view starts below it at 44. The
    // content is 88 taller than the visible part: for a view 480 high, 436 are visible and the
    // content is 524, which lets the form scroll even without a keyboard.
    scrollView = ScrollView::create(Rect{0, 44, bounds.width, bounds.height - 44});
    scrollView->setContentSize(Point{bounds.width, bounds.height + 44});
    scrollView->setBackgroundColor(vesk::lightGrey());
    scrollView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);

    phoneRegisterView = TZMGIphoneRegisterView::init();
    phoneRegisterView->delegate = std::static_pointer_cast<TZMGRegisterViewController>(shared_from_this());
    phoneRegisterView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    // Into the scrolled content, so that the offset (the wheel's, the keyboard's) moves the forms.
    scrollView->contentView()->addSubview(phoneRegisterView);
    // Matches the selected segment 0; segmentAction shows this form when segment 1 is chosen.
    phoneRegisterView->setHidden(true);
    view()->addSubview(scrollView);

    // Needs scrollView, because it adds the user-name form to the scrolled content.
    initView();
    // Comes last because the answer is written into emailTextField, which initView has just
    // created.
    reqestAcount();
}

void TZMGRegisterViewController::initView()
{
    const Rect bounds{0, 0, view()->frame().width, view()->frame().height};
    if (!emailRegisterView) {
        emailRegisterView = TZMGEmailRegisterVIew::initWithFrame(bounds);
        // The delegate is the screen's whole view, not the form, so a touch that ends on the
        // form's empty area ends editing in any field of the screen.
        emailRegisterView->setDelegate(view());
    }
    emailRegisterView->setBackgroundColor(vesk::lightGrey());
    emailRegisterView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    scrollView->contentView()->addSubview(emailRegisterView);
    const float W = emailRegisterView->frame().width;

    // The box is 100 high and holds two rows of 46: the name from 4 to 50 and the password from 52
    // to 98.
    std::shared_ptr<ImageView> box = ImageView::create(Rect{8, 28, W - 16, 100});
    // The image stretches only at its middle, so its corners keep their shape at any width. If the
    // bundle has no such image, the box still shows its border.
    if (std::shared_ptr<Image> image = vesk::imageNamedFromTZMGBundle("new_reziner_email.png"))
        box->setImage(image->stretchableImage(static_cast<int>(image->pointWidth() / 2), static_cast<int>(image->pointHeight() / 2)));
    // Both text fields are children of this image view, so it has to accept touches for them to be
    // reachable.
    box->setUserInteractionEnabled(true);
    box->setBorder(1, vesk::rgb255(215, 211, 211));
    box->setAutoresizingMask(View::kFlexibleWidth);
    emailRegisterView->addSubview(box);

    std::weak_ptr<ViewController> weak = weak_from_this();
    // Gives both fields the same handlers and look. The handlers receive the field as an argument,
    // and the methods they call compare its address to tell name from password.
    const auto wire = [weak](TextField &field) {
        const auto self = [weak] { return std::static_pointer_cast<TZMGRegisterViewController>(weak.lock()); };
        field.setShouldChangeHandler([self](TextField &f, size_t location, size_t length, const std::string &text) {
            auto screen = self();
            // With the screen gone there is no limit left to apply, and the change is accepted.
            return !screen || screen->textFieldShouldChange(f, location, length, text);
        });
        // The begin and end steps run from the "should" handlers, thus before the change of focus
        // is complete. They return true in every case, so focus is never refused.
        field.setShouldBeginEditingHandler([self](TextField &f) {
            if (auto screen = self())
                screen->textFieldDidBeginEditing(f);
            return true;
        });
        field.setShouldEndEditingHandler([self](TextField &f) {
            if (auto screen = self())
                screen->textFieldDidEndEditing(f);
            return true;
        });
        // The return key only gives up the keyboard; it neither moves to the next field nor
        // submits.
        field.setReturnHandler([](TextField &f) { f.resignFirstResponder(); });
        field.setBackgroundColor(Color::clear());
        field.setReturnKeyType(9); // Done
        field.setAutocapitalizationType(0);
        field.setFont(std::string(), 12);
        field.setAutoresizingMask(View::kFlexibleWidth);
    };
    emailTextField = TextField::create(Rect{55, 4, W - 100, 46});
    wire(*emailTextField);
    emailTextField->setKeyboardType(7); // e-mail address
    emailTextField->setAutocorrectionType(1); // no
    emailTextField->setPlaceholder("5-16位数字、字母组合");
    box->addSubview(emailTextField);

    passwordTextField = noCopyTextField::initWithFrame(Rect{55, 52, W - 100, 46});
    wire(*passwordTextField);
    passwordTextField->setPlaceholder("4~16位密码(除空格、逗号、单双引号)");
    passwordTextField->setSecureTextEntry(true);
    box->addSubview(passwordTextField);

    vesk::addRegisterHint(*emailRegisterView, "系统已经自动分配账号 为了方便记忆 可以自行设置", Rect{8, 8, 300, 16});
    vesk::addRegisterHint(*emailRegisterView, "注册表示您同意", Rect{8, 141, 88, 16});
    // Both buttons catch the screen weakly: the screen owns the form, the form owns the buttons,
    // and a strong reference back would close the circle.
    emailRegisterView->addSubview(vesk::makeAgreementLink(Rect{84, 141, 104, 16}, [weak] {
        if (auto screen = std::static_pointer_cast<TZMGRegisterViewController>(weak.lock()))
            screen->gotoTZProtocol();
    }));
    emailRegisterView->addSubview(vesk::makeEnterGameButton(Rect{8, 173, W - 17, 40}, [weak] {
        if (auto screen = std::static_pointer_cast<TZMGRegisterViewController>(weak.lock()))
            screen->registInfoRequest1();
    }));
}

// ---- Appearance and layout ----

void TZMGRegisterViewController::viewWillAppear(bool animated)
{
    TZMGBaseViewController::viewWillAppear(animated);
    // Calling view() builds it if necessary, which runs viewDidLoad and creates the field used
    // next.
    view(); // the first appearance may come before the view is built
    if (emailTextField)
        emailTextField->setText(TZMGUserDefaultConfig::getTextForKey("inputValue").value_or(std::string()));
    Tzlib::onEvent(TZMGGlobleChannelFunction::curDate() + TZMGGlobleChannelFunction::tabStr() + "PA02");
}

bool TZMGRegisterViewController::portrait() const
{
    // Values 1 and 2 count as portrait; every other value gets the landscape sizes throughout this
    // class.
    const int orientation = Screen::statusBarOrientation();
    return orientation == 1 || orientation == 2;
}

void TZMGRegisterViewController::setContentHeight(float height)
{
    if (!scrollView)
        return;
    // Setting the size replaces the whole content height, so the adjustment for a visible keyboard
    // has to be repeated right after it.
    scrollView->setContentSize(Point{view()->frame().width, height});
    endWheelAboveKeyboard();
}

void TZMGRegisterViewController::viewWillLayoutSubviews()
{
    TZMGBaseViewController::viewWillLayoutSubviews();
    // Layout may be asked for before viewDidLoad has made the scroll view. This check stands for
    // both forms too, since they are created in the same pass.
    if (!scrollView)
        return;
    const Rect bounds{0, 0, view()->frame().width, view()->frame().height};
    if (portrait()) {
        // Layout sets its own height over the one chosen by a tab or a field: a portrait view 480
        // high gets 530, a landscape view 320 high gets 420.
        setContentHeight(bounds.height + 50);
        emailRegisterView->setFrame(bounds);
        phoneRegisterView->setFrame(bounds);
    } else {
        setContentHeight(bounds.height + 100);
        emailRegisterView->setFrame(bounds);
        // In landscape, off the pad, the phone form has a fixed size instead of the view's: 440
        // high, and 568 wide on a 640 by 1136 pixel screen or 480 wide on any other. It can be
        // taller than the view, and scrolling reaches the rest.
        const host::DeviceProfile &device = host::DeviceProfile::current();
        if (isPad())
            phoneRegisterView->setFrame(bounds);
        else if (device.pixelWidth == 640 && device.pixelHeight == 1136)
            phoneRegisterView->setFrame(Rect{0, 0, 568, 440});
        else
            phoneRegisterView->setFrame(Rect{0, 0, 480, 440});
        phoneRegisterView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    }
    if (isPad()) {
        // On a pad the bar is fitted to the width of this view; its height is left alone.
        if (NavigationController *navigation = navigationController()) {
            NavigationBar &bar = navigation->navigationBar();
            bar.setFrame(Rect{0, 0, bounds.width, bar.frame().height});
        }
    }
}

// ---- Tabs and ways out ----

void TZMGRegisterViewController::pageAction(const char *code)
{
    // The suffix tells the actions apart: "MSJ" and "MYH" for the two tabs, "MZH" for starting to
    // edit the name, "MZC" for submitting.
    Tzlib::onEvent(TZMGGlobleChannelFunction::curDate() + TZMGGlobleChannelFunction::tabStr() + "PA02_" + code);
}

void TZMGRegisterViewController::segmentAction()
{
    // The height is read once for both branches. An index other than 0 or 1, such as no selection,
    // changes nothing.
    const float height = view()->frame().height;
    if (segmentedControl->selectedSegmentIndex() == 1) {
        pageAction("MSJ");
        emailRegisterView->setHidden(true);
        phoneRegisterView->setHidden(false);
        scrollView->contentView()->addSubview(phoneRegisterView); // to the front
        // Editing must end before the height is set. Leaving a user-name field runs
        // textFieldDidEndEditing, which in landscape sets 280; the call below then has the last
        // word with 385.
        appWindow()->endEditing(true);
        setContentHeight(portrait() ? height + 44 : 385);
    } else if (segmentedControl->selectedSegmentIndex() == 0) {
        pageAction("MYH");
        emailRegisterView->setHidden(false);
        phoneRegisterView->setHidden(true);
        appWindow()->endEditing(true);
        setContentHeight(portrait() ? height + 44 : 280);
        // Adding a view that is already a child brings it to the front, as in the other branch.
        scrollView->contentView()->addSubview(emailRegisterView);
    }
}

void TZMGRegisterViewController::popSelf()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void TZMGRegisterViewController::rightTapped()
{
    popSelf();
}

void TZMGRegisterViewController::gotoTZProtocol()
{
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(TZMGProtoclViewController::create(), true);
}

void TZMGRegisterViewController::closeModalWindow()
{
    // Does not remove the screen itself; it only announces "enterGame" and leaves the rest to
    // whoever observes that name.
    host::NotificationCenter::defaultCenter().postNotification("enterGame");
}

void TZMGRegisterViewController::zhucechenggong()
{
    closeModalWindow();
}

void TZMGRegisterViewController::changeBigScrollViewContentSize()
{
    // Fixed heights that do not depend on the view, unlike the smaller setting below.
    setContentHeight(portrait() ? 600 : 525);
}

void TZMGRegisterViewController::changeSmallScrollViewContentSize()
{
    // The same heights segmentAction sets for the phone tab, so this returns the form to its state
    // after the switch.
    setContentHeight(portrait() ? view()->frame().height + 44 : 385);
}

void TZMGRegisterViewController::endWheelAboveKeyboard()
{
    // Applies only while a field inside this scroll view is being edited and the keyboard is up;
    // otherwise the plain content height stands.
    View *field = Window::main().firstResponder();
    if (!scrollView || !field || !field->isDescendantOf(scrollView.get()) || !Keyboard::shared().isVisible())
        return;
    View *form = phoneRegisterView && !phoneRegisterView->isHidden() ? static_cast<View *>(phoneRegisterView.get())
                                                                     : emailRegisterView.get();
    // The button is found by its title, so the text here must equal the one given in
    // makeEnterGameButton. With a different title the search finds nothing and the adjustment is
    // silently left out.
    if (const std::shared_ptr<View> enter = form ? form->findViewByText("进入游戏") : nullptr)
        vesk::endWheelAboveKeyboard(*scrollView, *enter, Keyboard::shared().shownFrame().y);
}

void TZMGRegisterViewController::keepEditedFieldAboveKeyboard(const void *object)
{
    View *field = Window::main().firstResponder();
    // The notification comes for any text field in the application. Only the one that is the
    // current first responder and lies in this scroll view is moved.
    if (!scrollView || !field || field != object || !field->isDescendantOf(scrollView.get()) ||
        !Keyboard::shared().isVisible())
        return;
    // The scrolling range is settled first, so that the move below works with the range that fits
    // the keyboard.
    endWheelAboveKeyboard();
    // The password of either form is the last field before "进入游戏", which is shown with it.
    View *form = nullptr;
    // For a name field the form stays null, so no button is passed and only the field itself is
    // kept visible.
    if (phoneRegisterView && field == phoneRegisterView->passwordTextField.get())
        form = phoneRegisterView.get();
    else if (field == passwordTextField.get())
        form = emailRegisterView.get();
    const std::shared_ptr<View> enter = form ? form->findViewByText("进入游戏") : nullptr;
    vesk::keepFieldAboveKeyboard(*scrollView, *field, enter.get(), Keyboard::shared().shownFrame().y);
}

void TZMGRegisterViewController::backLoginViewController()
{
    if (NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
}

// ---- The user-name form's fields ----

void TZMGRegisterViewController::textFieldDidBeginEditing(TextField &field)
{
    // In landscape the content is 360 high during editing and 280 afterwards, which gives 80 more
    // to scroll while the keyboard covers part of the form.
    setContentHeight(portrait() ? view()->frame().height + 44 : 360);
    if (&field == emailTextField.get())
        pageAction("MZH");
}

void TZMGRegisterViewController::textFieldDidEndEditing(TextField &field)
{
    setContentHeight(portrait() ? view()->frame().height + 44 : 280);
    // Only the name is checked here; the password waits for validateWithUser. "ab中" fails because
    // 中 takes three UTF-8 bytes, while "abé" passes because é takes two.
    if (&field != emailTextField.get() || vesk::registration::isValidUserName(field.text()))
        return;
    field.setText(std::string());
    // Indicators in the window are taken away first, so the toast appears alone.
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
    toast("请输入有效的用户名");
    // Called from the field's own end of editing: the resignation under way completes it.
}

bool TZMGRegisterViewController::textFieldShouldChange(TextField &field, size_t location, size_t length,
                                                       const std::string &replacement)
{
    if (&field != emailTextField.get() && &field != passwordTextField.get())
        return true;
    // When a cut text comes back, it is put into the field here and false stops the field from
    // applying the change a second time. With 15 letters in the field, pasting "xyz" at the end
    // would make 18, so the field gets the first 16 and keeps only the "x".
    if (std::optional<std::string> cut = vesk::registration::limitedText(field.text(), location, length, replacement)) {
        field.setText(*cut);
        return false;
    }
    return true;
}

// ---- The user-name flow ----

void TZMGRegisterViewController::toast(const std::string &message)
{
    ToastUtils::showToastViewWithMessage(message, appWindow(), kToastSeconds);
}

void TZMGRegisterViewController::reqestAcount()
{
    // The indicator belongs to the window, not to the screen, so the answer has to hide it even
    // when the screen has gone.
    ToastUtils::showLoadingAnimationForView(appWindow(), "请稍候");
    std::weak_ptr<ViewController> weak = weak_from_this();
    TZMGRegisterService::clientInstance()->requestVerifyWithAccountdeviceID(
        host::DeviceIdentifier::value(),
        [weak](const std::shared_ptr<TZMGIphoneVerifyModel> &model, const std::optional<TZMGTransportError> &) {
            ToastUtils::hideAllLoadingAnimationForView(appWindow());
            auto screen = std::static_pointer_cast<TZMGRegisterViewController>(weak.lock());
            // Success is judged by the error code alone. The transport error is ignored because a
            // failed request also brings a model that carries a code.
            if (model && !model->hasErrorCode()) {
                const vesk::Text name = vesk::scalarText(model->cn());
                // An answer without a name leaves the field and the stored proposal as they were.
                if (!name)
                    return;
                // Stored without asking whether the screen still exists, so the next registration
                // screen can show the name in viewWillAppear.
                TZMGUserDefaultConfig::setKey("inputValue", *name);
                if (screen && screen->emailTextField)
                    screen->emailTextField->setText(*name);
                return;
            }
            ToastUtils::showToastViewWithMessage("网络出问题了，稍后再试试吧！", appWindow(), kToastSeconds);
            // Only the field is emptied; the stored proposal remains.
            if (screen && screen->emailTextField)
                screen->emailTextField->setText(std::string());
        });
}

bool TZMGRegisterViewController::validateWithUser(const std::string &user, const std::string &password)
{
    const std::optional<vesk::registration::ValidationFailure> failure = vesk::registration::validate(user, password);
    if (!failure)
        return true;
    // The first failing rule decides the message, and the password is emptied whichever field was
    // wrong. With the name "abcd", 4 units long, the toast asks for 5 to 16 and the password must
    // be typed again.
    toast(failure->message);
    passwordTextField->setText(std::string());
    if (failure->resignsFields) {
        emailTextField->resignFirstResponder();
        passwordTextField->resignFirstResponder();
    }
    return false;
}

bool TZMGRegisterViewController::checkSimplePassword(const std::string &password)
{
    return vesk::registration::checkSimplePassword(password);
}

bool TZMGRegisterViewController::checkPassword(const std::string &password)
{
    return vesk::registration::checkPassword(password);
}

bool TZMGRegisterViewController::IsContains(const std::string &text)
{
    return vesk::registration::IsContains(text);
}

void TZMGRegisterViewController::registInfoRequest1()
{
    // Fields give up focus before their texts are read, because leaving the name field may empty
    // it. A name such as "玩家abc" is cleared by textFieldDidEndEditing, so validation then sees an
    // empty name and asks for one.
    emailTextField->resignFirstResponder();
    passwordTextField->resignFirstResponder();
    pageAction("MZC");
    const std::string deviceID = host::DeviceIdentifier::value();
    // A copy, used for the check, the request and the answer alike.
    const std::string name = emailTextField->text();
    // Validation has already shown its toast when it returns false, so nothing is sent and no
    // indicator is started.
    if (!validateWithUser(name, passwordTextField->text()))
        return;
    ToastUtils::showLoadingAnimationForView(appWindow(), "正在注册，请稍候");
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The name remembered on success is the one sent, whatever the field holds by the time it answers.
    TZMGRegisterService::clientInstance()->requestEmailInfoRegistWithAccount(
        name, TZMGDesUtil::DESEncrypt(passwordTextField->text()), deviceID,
        [weak, name](const std::shared_ptr<TZMGIphoneVerifyModel> &model, const std::optional<TZMGTransportError> &) {
            ToastUtils::hideAllLoadingAnimationForView(appWindow());
            auto screen = std::static_pointer_cast<TZMGRegisterViewController>(weak.lock());
            // If the screen was closed in the meantime, the answer is dropped: no name is
            // remembered, no session is set and no record is delivered.
            if (!screen)
                return;
            const TZMGBaseModel &answer = model ? static_cast<const TZMGBaseModel &>(*model)
                                                : *TZMGBaseModel::errorOfJsonStructure();
            if (answer.hasErrorCode())
                screen->refused(answer);
            else
                screen->registered(answer, vesk::scalarText(model->token()), vesk::scalarText(model->uid()), name);
        });
}

void TZMGRegisterViewController::registered(const TZMGBaseModel &, const vesk::Text &token, const vesk::Text &uid,
                                            const std::string &name)
{
    // The steps from here run on a timeline: toast and stored name at once, "enterGame" after 2
    // seconds, the login record after 3.
    toast("恭喜您，注册成功");
    TZMGUserDefaultConfig::setKey("name", name);
    vesk::RememberedAccounts::remember(name);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Entering the game depends on the screen still being there; the record further down does not.
    host::MainQueue::shared().postAfter(kEnterGameDelay, [weak] {
        if (auto screen = std::static_pointer_cast<TZMGRegisterViewController>(weak.lock()))
            screen->zhucechenggong();
    });
    Tzlib::onRegister();
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    // Without an account delegate the method ends here: no hand-over is opened, and token, uid and
    // account are not set in TZMGGameInfo.
    std::shared_ptr<TZMGUserAccountDelegate> host = info->delegate();
    if (!host)
        return;
    // Delivered on the main thread, as every other login path delivers its record; the account
    // delegate current at that moment receives it.
    const Json::Value record = packageJsonDataWithToken(token, uid, 0);
    // Opens the hand-over that the delayed task closes. The task captures the finished record and
    // not the screen, so the hand-over is closed and the record delivered even if the screen is
    // destroyed within the 3 seconds.
    vesk::beginLoginHandOver();
    host::MainQueue::shared().postAfter(kRecordDelay, [record] {
        // Closed before the delegate is called and outside the check for one, so it also ends when
        // the delegate has been removed.
        vesk::endLoginHandOver();
        if (std::shared_ptr<TZMGUserAccountDelegate> receiver = TZMGGameInfo::sharedInstance()->delegate())
            receiver->userLoginSuccessWithVerifyData(record);
    });
    // The session values are set at once, so they are already in place when the delegate receives
    // the record.
    info->setToken(token);
    info->setUid(uid);
    info->setUserAccount(name);
    // The same login type as in the record above; the two have to agree.
    info->setLoginType(0);
}

void TZMGRegisterViewController::refused(const TZMGBaseModel &model)
{
    // A network error gets a retry dialog, while an answer from the server gets a toast. Neither
    // path empties the fields, so a retry can send the same input again.
    if (model.isNetworkError()) {
        std::shared_ptr<AlertView> alert =
            AlertView::create(std::nullopt, std::string("网络出问题了，请稍候再试"), std::string("取消"), {"重试"});
        // The tag lets alertViewClickedButtonAtIndex tell this dialog from those handled by the
        // base class.
        alert->setTag(kRetryAlertTag);
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The alert owns its dismiss handler, so a strong reference to the alert inside it would
        // keep the alert alive for good.
        std::weak_ptr<AlertView> weakAlert = alert;
        alert->setDismissHandler([weak, weakAlert](int index) {
            auto screen = std::static_pointer_cast<TZMGRegisterViewController>(weak.lock());
            if (auto shown = weakAlert.lock(); screen && shown)
                screen->alertViewClickedButtonAtIndex(*shown, index);
        });
        alert->show();
        return;
    }
    // These two codes get a fixed text; for the others the server's client message is shown, or an
    // empty text when there is none.
    const long long code = numericCode(model.error_code());
    if (code == 30001 || code == 22016)
        toast("请输入用户名");
    else
        toast(vesk::scalarText(model.client_message()).value_or(std::string()));
}

void TZMGRegisterViewController::alertViewClickedButtonAtIndex(AlertView &alert, int buttonIndex)
{
    if (alert.tag() == kRetryAlertTag) {
        // Index 1 is the retry button, and any other index just closes the dialog. The retry runs
        // the whole submission again, reading and checking the fields as they are now.
        if (buttonIndex == 1)
            registInfoRequest1();
        return;
    }
    TZMGBaseViewController::alertViewClickedButtonAtIndex(alert, buttonIndex);
}

Json::Value TZMGRegisterViewController::packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid,
                                                                 int loginType)
{
    return vesk::buildLoginVerifyRecord(vesk::standardRecordVariant(), token, uid, loginType);
}

// ---- Kept, unwired ----

void TZMGRegisterViewController::setUpForDismissKeyboard()
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::shared_ptr<TapGestureRecognizer> tap = TapGestureRecognizer::create([weak](TapGestureRecognizer &) {
        if (auto screen = std::static_pointer_cast<TZMGRegisterViewController>(weak.lock()))
            screen->tapAnywhereToDismissKeyboard();
    });
    // Replaces an earlier observer, so repeated calls leave one registered and the destructor has
    // a single handle to remove.
    if (m_keyboardObserver)
        Keyboard::shared().removeObserver(m_keyboardObserver);
    m_keyboardObserver = Keyboard::shared().addObserver([weak, tap](const KeyboardNotification &note) {
        auto screen = std::static_pointer_cast<TZMGRegisterViewController>(weak.lock());
        // The recogniser is attached when the keyboard first shows; once it has a view, later
        // notifications skip it. The observer's closure keeps it alive until then.
        if (screen && note.name == KeyboardNotification::WillShow && tap->view() == nullptr)
            screen->view()->addGestureRecognizer(tap);
    });
}

void TZMGRegisterViewController::inittap()
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    singleTapGR = TapGestureRecognizer::create([weak](TapGestureRecognizer &) {
        if (auto screen = std::static_pointer_cast<TZMGRegisterViewController>(weak.lock()))
            screen->tapAnywhereToDismissKeyboard();
    });
    if (emailRegisterView)
        emailRegisterView->addGestureRecognizer(singleTapGR);
}

void TZMGRegisterViewController::removeTap()
{
    // The recognizer stays on the view but no longer acts.
    if (singleTapGR)
        singleTapGR->setEnabled(false);
}

void TZMGRegisterViewController::tapAnywhereToDismissKeyboard()
{
    if (emailTextField)
        emailTextField->resignFirstResponder();
    if (passwordTextField)
        passwordTextField->resignFirstResponder();
    view()->endEditing(true);
}

bool TZMGRegisterViewController::gestureRecognizerShouldReceiveTouch(const std::string &touchedViewClassName)
{
    // False for touches on the content of a table cell, so that the recogniser leaves them to the
    // row.
    return touchedViewClassName != "UITableViewCellContentView";
}
