/*
 * Builds and runs the phone registration form, from the typed number to a logged-in account. The
 * form is created on the first draw, so its fields and button are null before that. A press passes
 * through local validation to a service request, and the answer either moves to the next step or
 * goes to one failure routine that knows the stage. A successful registration logs in at once with
 * the same number and password, stores the session and tells the game's delegate. The code and
 * registration requests keep the view alive until they are answered, while the login holds it
 * weakly. The resend countdown ticks on a worker and posts its button changes to the main queue.
 */
#include "Business/Register/Views/TZMGIphoneRegisterView.h"

#include "Business/Account/LoginHandOver.h"
#include "Business/Account/Services/TZMGAccountService.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Business/Register/TZMGRegisterService.h"
#include "Business/Register/RegisterFormParts.h"
#include "Common/RememberedAccounts.h"
#include "Common/TZMGDesUtil.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGScalarText.h"
#include "Common/ToastUtils.h"
#include "Core/LoginVerifyRecord.h"
#include "Core/TZMGGameInfo.h"
#include "CustomUI/TZMGLook.h"

#include "Tzlib/Tzlib.h"
#include "defaults/UserDefaultsStore.h"
#include "device/DeviceIdentifier.h"
#include "dispatch/GlobalTimerSource.h"
#include "dispatch/MainQueue.h"
#include "dispatch/NotificationCenter.h"
#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

#include <cstdio>

using namespace host::ui;

namespace {

constexpr double kToastSeconds = 2.0;
const char *const kNetworkAlertMessage = "网络出问题了，请稍候再试";

Color pageGrey() { return vesk::rgb255(240, 240, 240); }
Color frameGrey() { return vesk::rgb255(215, 211, 211); }
Color purple() { return vesk::rgb255(136, 69, 157); }
Color midGrey() { return vesk::rgb255(118, 118, 118); }

// Where the form's spinner and messages show: over the window, as the user-name tab's do. The form's
// middle lies behind the keyboard panel while a field is edited, and the window's indicators stand in
// front of the panel (DECISIONS D46).
View *messageView()
{
    // The spinner is shown and hidden through this same view, so both calls must keep using it or
    // a spinner could stay on screen.
    return &Window::main();
}

// UTF-16 units of the UTF-8 text; a byte that starts no valid sequence is one unit of its own.
std::u16string utf16Units(const std::string &text)
{
    std::u16string units;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length, and 0 marks a byte that cannot lead. For
        // example E6 89 8B has E6 >> 4 == 14, so three bytes; 0x06, then 0x189, then 0x624B is the
        // resulting code.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        uint32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        // A sequence cut off by the end of the text is ruled out here, which also keeps the loop
        // below from reading past the end.
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Only the offending byte is consumed, so decoding picks up again at the very next one:
        // the bytes E6 41 give U+FFFD followed by 'A'.
        if (!valid) {
            units += static_cast<char16_t>(0xFFFD);
            ++i;
            continue;
        }
        // Codes above the 16-bit range become a surrogate pair. U+1F600 less 0x10000 is 0xF600,
        // whose upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (code >> 10));
            units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
        i += length;
    }
    return units;
}

// The bytes and UTF-16 units of the character at byte `at`; a byte that starts no valid sequence is a
// character of one byte and one unit.
void characterAt(const std::string &text, size_t at, size_t &bytes, size_t &units)
{
    const unsigned char c = static_cast<unsigned char>(text[at]);
    bytes = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A two- or three-byte sequence has to decode to a single unit. A broken one yields more,
    // because its first byte already becomes a unit of its own, and it is then stepped over one
    // byte at a time.
    if (bytes > 1 && (at + bytes > text.size() || utf16Units(text.substr(at, bytes)).size() != (bytes == 4 ? 2u : 1u)))
        bytes = 1;
    units = bytes == 4 ? 2 : 1;
}

// The byte offset of the character that starts at UTF-16 unit `unit`; npos past the end or inside a
// character.
size_t byteOffsetOfUnit(const std::string &text, size_t unit)
{
    // Walks whole characters until enough units are used. In "a😀b" unit 1 is byte 1 and unit 3 is
    // byte 5, while unit 2 falls inside the emoji: the count jumps from 1 to 3 and npos is
    // returned. A unit equal to the full length gives the text's size, so appending works.
    size_t at = 0, used = 0;
    while (used < unit && at < text.size()) {
        size_t bytes = 0, units = 0;
        characterAt(text, at, bytes, units);
        at += bytes;
        used += units;
    }
    return used == unit ? at : std::string::npos;
}

vesk::Text textOf(const Json::Value &value)
{
    return vesk::scalarText(value);
}

// The error code's numeric value, whether the answer gave a number or a text; 0 for anything else.
long long numericCode(const Json::Value &code)
{
    if (code.isIntegral())
        return code.asLargestInt();
    // Any fraction is dropped by the cast.
    if (code.isDouble())
        return static_cast<long long>(code.asDouble());
    if (code.isString()) {
        const std::string text = code.asString();
        char *end = nullptr;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        // When no digits were read, end still points at the start and the result is 0. Trailing
        // characters are ignored, so "22016 x" reads as 22016.
        return end && end != text.c_str() ? value : 0;
    }
    return 0;
}

// This view's own copy of the record builder: the standard layouts without the SDK version, system and
// channel members, except that types 0 and 2 take their app id from the QQ app id, type 5 keeps the line
// breaks of the token's Base64 text and type 6 sends this build's channel login key.
const vesk::RecordVariant &phoneRecordVariant()
{
    // Built on the first call and shared afterwards; callers get a reference to the one static
    // table.
    static const vesk::RecordVariant variant = [] {
        using S = vesk::RecordSource;
        vesk::RecordVariant v = vesk::withoutCommonTail(vesk::standardRecordVariant());
        v[0].push_back({"appid", S::QQAppId, ""});
        // Members are picked by their source, not by their name, so each keeps the key it has in
        // the standard layout and only the origin of its value changes.
        for (auto &entry : v) {
            for (vesk::RecordMember &m : entry.second) {
                if (m.source == S::SinaWeiboAppKey)
                    m.source = S::QQAppId;
                else if (m.source == S::TokenBase64)
                    m.source = S::TokenBase64Lines;
                else if (m.source == S::ThirdPartyLoginId)
                    m = {m.name, S::Literal, TZMGIphoneRegisterView::kChannelLoginKey};
            }
        }
        return v;
    }();
    return variant;
}

} // namespace

std::shared_ptr<TZMGIphoneRegisterView> TZMGIphoneRegisterView::init()
{
    return initWithFrame(Rect());
}

std::shared_ptr<TZMGIphoneRegisterView> TZMGIphoneRegisterView::initWithFrame(const Rect &frame)
{
    return std::shared_ptr<TZMGIphoneRegisterView>(new TZMGIphoneRegisterView(frame));
}

TZMGIphoneRegisterView::TZMGIphoneRegisterView(const Rect &frame)
    : View(frame)
{
    setBackgroundColor(pageGrey());
}

// Answers by class name: this class's own first, then whatever the base view recognises.
bool TZMGIphoneRegisterView::isKindOfClass(const std::string &className) const
{
    return className == "TZMGIphoneRegisterView" || View::isKindOfClass(className);
}

// Works only once a shared_ptr owns the view, so it must not be called from the constructor.
std::shared_ptr<TZMGIphoneRegisterView> TZMGIphoneRegisterView::self()
{
    return std::static_pointer_cast<TZMGIphoneRegisterView>(shared_from_this());
}

// ---- Content ----

std::shared_ptr<TextField> TZMGIphoneRegisterView::makeField(View &box, float y, const std::string &placeholder)
{
    // The boxes are made 16 narrower than the view, so this gives back the view's width. With a
    // view of 320 the box is 304 and the field 265 wide, running from 37, just right of the icon
    // holder, to 302.
    const float w = box.frame().width + 16;
    std::shared_ptr<TextField> field = TextField::create(Rect{37, y, w - 55, 46});
    field->setBackgroundColor(Color::white());
    field->setPlaceholder(placeholder);
    field->setFont(std::string(), 12);
    field->setReturnKeyType(9); // Done
    field->setAutoresizingMask(View::kFlexibleWidth);
    // The view owns the fields and the fields own these handlers, so a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<View> weak = shared_from_this();
    field->setShouldChangeHandler([weak](TextField &f, size_t location, size_t length, const std::string &text) {
        auto view = std::static_pointer_cast<TZMGIphoneRegisterView>(weak.lock());
        // Once the view is gone there is nothing left to check against, and the edit is let
        // through.
        return !view || view->textFieldShouldChange(f, location, length, text);
    });
    // The begin and end notices hang on the "should" hooks, so the host hears of the change before
    // the field makes it. Both return true and so never block it.
    field->setShouldBeginEditingHandler([weak](TextField &f) {
        if (auto view = std::static_pointer_cast<TZMGIphoneRegisterView>(weak.lock()))
            view->textFieldDidBeginEditing(f);
        return true;
    });
    field->setShouldEndEditingHandler([weak](TextField &f) {
        if (auto view = std::static_pointer_cast<TZMGIphoneRegisterView>(weak.lock()))
            view->textFieldDidEndEditing(f);
        return true;
    });
    field->setReturnHandler([](TextField &f) { f.resignFirstResponder(); });
    box.addSubview(field);
    return field;
}

// Takes the width from the rect it is given and lays the form out at fixed heights. The
// flexible-width masks let the boxes, fields and code button follow later width changes.
void TZMGIphoneRegisterView::drawRect(const Rect &rect)
{
    // Built once: the view is never asked to draw again by the SDK.
    if (iphoneTextField)
        return;
    const float W = rect.width;
    setBackgroundColor(Color::white());
    auto iconHolder = [](View &box, float y, const char *image) {
        std::shared_ptr<View> holder = View::create(Rect{1, y, 35, 46});
        holder->setBackgroundColor(Color::white());
        std::shared_ptr<ImageView> icon = ImageView::create(Rect{10, 13, 18, 18});
        icon->setImage(vesk::imageNamedFromTZMGBundle(image));
        holder->addSubview(icon);
        box.addSubview(holder);
    };
    auto inputBox = [&](float y, float height) {
        std::shared_ptr<ImageView> box = ImageView::create(Rect{8, y, W - 16, height});
        box->setImage(vesk::imageNamedFromTZMGBundle("register_textfield_background.png"));
        // The text fields are subviews of this image view, so it has to accept touches for them to
        // be reached.
        box->setUserInteractionEnabled(true);
        box->setAutoresizingMask(View::kFlexibleWidth);
        box->setBorder(1, frameGrey());
        addSubview(box);
        return box;
    };
    auto hint = [&](const std::string &text, const Rect &frame) { vesk::addRegisterHint(*this, text, frame); };

    std::shared_ptr<ImageView> numberBox = inputBox(8, 48);
    iphoneTextField = makeField(*numberBox, 1, "手机号");
    iphoneTextField->setKeyboardType(5); // phone pad
    iconHolder(*numberBox, 1, "register_iphone_photo.png");
    hint("为了安全我们会向您的手机号发送短信验证码", Rect{8, 75, 230, 16});

    VerifyButton = TZButton::initWithFrame(Rect{8, 108, W - 17, 40});
    VerifyButton->TzbuttonStyle();
    VerifyButton->setBackgroundColor(pageGrey());
    VerifyButton->setBorder(1, purple());
    VerifyButton->setClipsToBounds(true);
    VerifyButton->setBackgroundImage(VerifyButton->buttonImageFromColor(purple()), Button::State::Highlighted);
    VerifyButton->setTitleColor(midGrey(), Button::State::Highlighted);
    VerifyButton->setTitleColor(purple(), Button::State::Normal);
    VerifyButton->setTitle("获取验证码");
    VerifyButton->setTitleFont(15);
    VerifyButton->setAutoresizingMask(View::kFlexibleWidth);
    // One weak reference serves the button, link, tap and keyboard handlers below, which the view
    // itself ends up holding.
    std::weak_ptr<View> weak = shared_from_this();
    VerifyButton->addAction([weak] {
        if (auto view = std::static_pointer_cast<TZMGIphoneRegisterView>(weak.lock()))
            view->getVerifyResult();
    });
    addSubview(VerifyButton);

    // Two rows share this box of 96: the code field covers 1 to 47, the dividing line sits at 48,
    // and the password field covers 49 to 95.
    std::shared_ptr<ImageView> codeBox = inputBox(164, 96);
    testTextField = makeField(*codeBox, 1, "验证码");
    testTextField->setKeyboardType(7); // e-mail address
    iconHolder(*codeBox, 1, "register_iphone_verify.png");
    passwordTextField = makeField(*codeBox, 49, "4~16位密码(除空格、逗号、单双引号)");
    passwordTextField->setKeyboardType(7);
    passwordTextField->setSecureTextEntry(true);
    iconHolder(*codeBox, 49, "account_textfield_lock.png");
    std::shared_ptr<View> line = View::create(Rect{0, 48, W - 16, 1});
    line->setBackgroundColor(frameGrey());
    line->setAutoresizingMask(View::kFlexibleWidth);
    codeBox->addSubview(line);

    hint("注册表示您同意", Rect{8, 284, 78, 16});
    addSubview(vesk::makeAgreementLink(Rect{84, 284, 100, 16}, [weak] {
        if (auto view = std::static_pointer_cast<TZMGIphoneRegisterView>(weak.lock()))
            view->gotoProtocol();
    }));
    addSubview(vesk::makeEnterGameButton(Rect{8, 320, W - 17, 40}, [weak] {
        if (auto view = std::static_pointer_cast<TZMGIphoneRegisterView>(weak.lock()))
            view->registInfoRequest();
    }));

    addGestureRecognizer(TapGestureRecognizer::create([weak](TapGestureRecognizer &) {
        if (auto view = std::static_pointer_cast<TZMGIphoneRegisterView>(weak.lock()))
            view->BackgroundTap();
    }));
    // The keyboard's own hide key does what the background tap does.
    setKeyboardHideAction([weak] {
        if (auto view = std::static_pointer_cast<TZMGIphoneRegisterView>(weak.lock()))
            view->BackgroundTap();
    });
}

// ---- Typing and validation ----

bool TZMGIphoneRegisterView::textFieldShouldChange(TextField &field, size_t location, size_t length,
                                                   const std::string &replacement)
{
    // A lone line break is passed on without the length checks.
    if (replacement == "\n")
        return true;
    const std::string &old = field.text();
    // The range arrives in UTF-16 units while the text is held as UTF-8 bytes. In "密码1" location 2
    // is byte 6, so using the units directly would cut a character apart.
    const size_t start = byteOffsetOfUnit(old, location);
    const size_t end = byteOffsetOfUnit(old, location + length);
    if (start == std::string::npos || end == std::string::npos || end < start)
        return true; // the field refuses a range that splits a character itself
    // The would-be text is a separate copy, made before any setText below can alter the string
    // that `old` refers to.
    const std::string text = old.substr(0, start) + replacement + old.substr(end);
    const size_t units = utf16Units(text).size();
    // An edit that is too long is shortened rather than rejected, so a long paste keeps its
    // beginning. Returning false matters, because the cut text is already set and the field must
    // not apply the edit on top of it.
    if (&field == iphoneTextField.get() && units > kNumberLimit) {
        field.setText(TextField::prefixOfUnits(text, kNumberLimit));
        return false;
    }
    if (&field == passwordTextField.get() && units > kPasswordLimit) {
        field.setText(TextField::prefixOfUnits(text, kPasswordLimit));
        return false;
    }
    if (&field == testTextField.get()) {
        if (units < kCodeLimit + 1)
            return true;
        field.setText(TextField::prefixOfUnits(text, kCodeLimit));
        return false;
    }
    return true;
}

// Accepts ASCII digits only, so full-width digits fail. An empty text passes, which is why the
// callers test for emptiness themselves.
bool TZMGIphoneRegisterView::isNumText(const std::string &text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool TZMGIphoneRegisterView::IsContains(const std::string &text)
{
    return text.find('@') != std::string::npos;
}

bool TZMGIphoneRegisterView::checkPassword(const std::string &text)
{
    // An empty password fails. Comparing single units is enough, since each refused character is
    // one unit and none of them can equal half of a surrogate pair.
    const std::u16string units = utf16Units(text);
    if (units.empty())
        return false;
    for (char16_t u : units) {
        switch (u) {
        // Straight and curly quotes, single and double, the space, and both the ASCII and the
        // full-width comma.
        case 0x27: case 0x22: case 0x201C: case 0x201D: case 0x2018: case 0x2019: case 0x20: case 0x2C: case 0xFF0C:
            return false;
        default:
            break;
        }
    }
    return true;
}

// Returns true when the password is acceptable. "1111", "1234" and "dcba" are refused because
// every step is equal, one up or one down, while "1235" passes as its last step breaks the run.
// Texts of zero or one unit are refused too, since the loop never clears a flag.
bool TZMGIphoneRegisterView::checkSimplePassword(const std::string &text)
{
    const std::u16string u = utf16Units(text);
    bool same = true, rising = true, falling = true;
    for (size_t i = 0; i + 1 < u.size(); ++i) {
        same = same && u[i + 1] == u[i];
        rising = rising && u[i + 1] == static_cast<char16_t>(u[i] + 1);
        falling = falling && u[i + 1] == static_cast<char16_t>(u[i] - 1);
    }
    return !(same || rising || falling);
}

// Returns the message for the first rule that fails, or an empty string when all pass. The order
// decides what the player reads: four spaces are reported as too simple, not as containing spaces.
// The upper password length is not tested here; the typing handler cuts the text at
// kPasswordLimit.
std::string TZMGIphoneRegisterView::validationMessage(const std::string &number, const std::string &password,
                                                      const std::string &code)
{
    if (number.empty() || utf16Units(number).size() != kNumberLimit || !isNumText(number))
        return "请输入有效的手机号";
    if (code.empty() || utf16Units(code).size() != kCodeLimit)
        return "请输入有效的验证码";
    if (password.empty())
        return "请输入有效的密码";
    if (utf16Units(password).size() < 4)
        return "请输入4～16位密码";
    if (password == number)
        return "密码不能与手机号相同";
    if (!checkSimplePassword(password))
        return "您的密码过于简单，请重新输入";
    if (!checkPassword(password))
        return "密码不能含有空格、逗号、单双引号";
    return std::string();
}

void TZMGIphoneRegisterView::refuse(const std::string &message)
{
    toast(message);
    // Only the password is emptied; the number and the code stay for the player to correct.
    if (passwordTextField)
        passwordTextField->setText(std::string());
}

// The check for asking for a code, where only the number matters. A field that does not exist yet
// counts as empty and is refused, and a refusal also clears the password.
bool TZMGIphoneRegisterView::validateWithIphone()
{
    const std::string number = iphoneTextField ? iphoneTextField->text() : std::string();
    if (number.empty() || utf16Units(number).size() != kNumberLimit || !isNumText(number)) {
        refuse("请输入有效的手机号");
        return false;
    }
    return true;
}

bool TZMGIphoneRegisterView::validateWithUser(const std::string &number, const std::string &password,
                                              const std::string &code)
{
    // The message is worked out before refuse() clears the password field, whose text the
    // arguments may refer to.
    const std::string message = validationMessage(number, password, code);
    if (message.empty())
        return true;
    refuse(message);
    return false;
}

// ---- Requests ----

void TZMGIphoneRegisterView::pageAction(const char *code)
{
    // The event is the current date, the separator and the page's action name, such as "PA02_MYZ"
    // for the code button.
    Tzlib::onEvent(TZMGGlobleChannelFunction::curDate() + TZMGGlobleChannelFunction::tabStr() + "PA02_" + code);
}

void TZMGIphoneRegisterView::toast(const std::string &message)
{
    ToastUtils::showToastViewWithMessage(message, messageView(), kToastSeconds);
}

void TZMGIphoneRegisterView::getVerifyResult()
{
    pageAction("MYZ");
    if (!iphoneTextField || !validateWithIphone())
        return;
    // Shown only after validation, so a refused number leaves no spinner behind.
    ToastUtils::showLoadingAnimationForView(messageView());
    // The strong reference keeps the view, and with it the button changed in the answer, alive
    // until the request is answered.
    std::shared_ptr<TZMGIphoneRegisterView> keep = self();
    TZMGRegisterService::clientInstance()->requestCellphoneInfoVerifyWithAccount(
        iphoneTextField->text(),
        [keep](const std::shared_ptr<TZMGIphoneVerifyModel> &model, const std::optional<TZMGTransportError> &) {
            if (model && !model->hasErrorCode()) {
                const Color waitBorder = vesk::rgb255(189, 189, 189), waitBackground = vesk::rgb255(220, 219, 219);
                keep->VerifyButton->setBorder(1, waitBorder);
                keep->VerifyButton->setBackgroundColor(waitBackground);
                keep->VerifyButton->setTitleColor(midGrey(), Button::State::Normal);
                keep->startTime();
                ToastUtils::hideAllLoadingAnimationForView(messageView());
                keep->toast("请稍候");
                // Disabled here directly, because the countdown's own disabling arrives only later
                // through the main queue.
                keep->VerifyButton->setUserInteractionEnabled(false);
            } else {
                // An answer without a model is handled as a malformed one. The transport error
                // argument is not looked at; the model alone says what went wrong.
                keep->showFailure(model ? *model : *TZMGBaseModel::errorOfJsonStructure(), Stage::Code);
            }
        });
}

void TZMGIphoneRegisterView::startTime()
{
    // The counter belongs to the handler; the view travels in a box so that its last reference is let go
    // on the main thread, never on the timer's worker.
    auto counter = std::make_shared<int>(59);
    auto box = std::make_shared<std::shared_ptr<TZMGIphoneRegisterView>>(self());
    auto timer = host::GlobalTimerSource::create(0, 1.0, [counter, box](host::GlobalTimerSource &source) {
        // The counter starts at 59, so 59 ticks show 59 down to 01, and the next one finds 0,
        // stops the timer and restores the button.
        if (*counter > 0) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%.2d", *counter % 60);
            const std::string title = std::string("重新获取验证码(") + digits + ")";
            // Widgets are touched only on the main queue, so the tick prepares the title here and
            // posts the change.
            std::shared_ptr<TZMGIphoneRegisterView> view = *box;
            host::MainQueue::shared().post([view, title] {
                view->VerifyButton->setTitle(title);
                view->VerifyButton->setUserInteractionEnabled(false);
            });
            --*counter;
            return;
        }
        // Cancelled before the restore is posted, so that no further countdown title follows it.
        source.cancel();
        std::shared_ptr<TZMGIphoneRegisterView> view = std::move(*box);
        host::MainQueue::shared().post([view] {
            view->buttonChanged();
            view->VerifyButton->setTitle("获取验证码");
            view->VerifyButton->setUserInteractionEnabled(true);
        });
    });
    timer->resume();
}

// Undoes the waiting colours and border set when a code was sent. The title is not touched here;
// the countdown's end sets it separately.
void TZMGIphoneRegisterView::buttonChanged()
{
    VerifyButton->setUserInteractionEnabled(true);
    VerifyButton->setTitleColor(purple(), Button::State::Normal);
    VerifyButton->setBackgroundColor(Color::white());
    VerifyButton->setBorder(1, purple());
}

void TZMGIphoneRegisterView::registInfoRequest()
{
    pageAction("MZC");
    // Testing the number field stands for all three, as they are created together in drawRect.
    if (!iphoneTextField ||
        !validateWithUser(iphoneTextField->text(), passwordTextField->text(), testTextField->text()))
        return;
    ToastUtils::showLoadingAnimationForView(messageView());
    std::shared_ptr<TZMGIphoneRegisterView> keep = self();
    // The password is encrypted before it is handed to the service; the number and the code go as
    // typed.
    TZMGRegisterService::clientInstance()->requestCellphoneInfoRegistWithAccount(
        iphoneTextField->text(), TZMGDesUtil::DESEncrypt(passwordTextField->text()), testTextField->text(),
        [keep](const std::shared_ptr<TZMGIphoneVerifyModel> &model, const std::optional<TZMGTransportError> &) {
            if (model && !model->hasErrorCode())
                keep->registrationSucceeded();
            else
                keep->showFailure(model ? *model : *TZMGBaseModel::errorOfJsonStructure(), Stage::Register);
        });
}

void TZMGIphoneRegisterView::registrationSucceeded()
{
    ToastUtils::hideAllLoadingAnimationForView(messageView());
    toast("恭喜您，注册成功");
    const std::string number = iphoneTextField->text();
    host::UserDefaultsStore::standard().setString("name", number);
    vesk::RememberedAccounts::remember(number);
    TZMGGameInfo::sharedInstance()->setUserAccount(number);
    // Kept in members so that a retry after a network failure repeats only the login and does not
    // register the number a second time.
    m_loginNumber = number;
    m_loginPassword = TZMGDesUtil::DESEncrypt(passwordTextField->text());
    sendLogin();
}

void TZMGIphoneRegisterView::sendLogin()
{
    ToastUtils::showLoadingAnimationForView(messageView());
    // Held weakly, unlike in the two earlier requests, so a form closed during the login can be
    // freed; the handler then only clears the spinner.
    std::weak_ptr<View> weak = shared_from_this();
    TZMGAccountService::clientInstance()->requestLoginInfoWithDeviceID(
        host::DeviceIdentifier::value(), m_loginPassword, std::string(), m_loginNumber,
        [weak](const std::shared_ptr<TZMGLoginResultModel> &model, const std::optional<TZMGTransportError> &) {
            auto view = std::static_pointer_cast<TZMGIphoneRegisterView>(weak.lock());
            if (!view) {
                // The form went while it logged in: its spinner over the window goes too.
                ToastUtils::hideAllLoadingAnimationForView(messageView());
                return;
            }
            if (!model) {
                view->showFailure(*TZMGBaseModel::errorOfJsonStructure(), Stage::Login);
                return;
            }
            view->loginAnswered(*model, textOf(model->token()), textOf(model->uid()));
        });
}

void TZMGIphoneRegisterView::loginAnswered(const TZMGBaseModel &model, const vesk::Text &token, const vesk::Text &uid)
{
    if (model.hasErrorCode()) {
        showFailure(model, Stage::Login);
        return;
    }
    // The earlier spinner goes before the success message, and the remaining steps run in a fixed
    // order: timed calls are queued, the session is stored, and the closing notice comes last.
    ToastUtils::hideAllLoadingAnimationForView(messageView());
    toast("登录成功");
    std::weak_ptr<View> weak = shared_from_this();
    // The delay equals the time the success message stays up.
    host::MainQueue::shared().postAfter(2.0, [weak] {
        if (auto view = std::static_pointer_cast<TZMGIphoneRegisterView>(weak.lock()))
            view->reGisterSuccese();
    });
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    if (std::shared_ptr<TZMGUserAccountDelegate> host = info->delegate()) {
        // The record is built now and captured by value, so what the delegate receives three
        // seconds later does not depend on the form still existing.
        const Json::Value record = packageJsonDataWithToken(token, uid, 0);
        std::weak_ptr<TZMGUserAccountDelegate> weakHost = host;
        // Paired with endLoginHandOver in the delayed call, which runs before the delegate is
        // looked up. The pair is therefore closed even when the delegate has gone in the meantime.
        vesk::beginLoginHandOver();
        host::MainQueue::shared().postAfter(3.0, [weakHost, record] {
            vesk::endLoginHandOver();
            if (auto receiver = weakHost.lock())
                receiver->userLoginSuccessWithVerifyData(record);
        });
    }
    info->setToken(token);
    info->setUid(uid);
    info->setLoginType(0);
    // Posted after the token, uid and login type are stored, so an observer reacting to it finds
    // them in place.
    host::NotificationCenter::defaultCenter().postNotification("closeModalWindow");
}

// The common end of a failed stage. A network error offers a retry, a refused login returns to the
// login screen, and other refusals leave the player on the form with a message.
void TZMGIphoneRegisterView::showFailure(const TZMGBaseModel &model, Stage stage)
{
    ToastUtils::hideAllLoadingAnimationForView(messageView());
    if (model.isNetworkError()) {
        // The tag carries the failed stage through the alert, so that the retry knows which
        // request to repeat.
        const int tag = stage == Stage::Code ? kCodeAlertTag : stage == Stage::Register ? kRegisterAlertTag : kLoginAlertTag;
        std::shared_ptr<AlertView> alert =
            AlertView::create(std::nullopt, std::string(kNetworkAlertMessage), std::string("取消"), {"重试"});
        alert->setTag(tag);
        std::weak_ptr<View> weak = shared_from_this();
        alert->setDismissHandler([weak, tag](int index) {
            if (auto view = std::static_pointer_cast<TZMGIphoneRegisterView>(weak.lock()))
                view->alertViewClickedButtonAtIndex(tag, index);
        });
        alert->show();
        return;
    }
    // A missing message becomes an empty text.
    const std::string message = textOf(model.client_message()).value_or(std::string());
    // By this stage the account is already registered, so staying on the form would be of no use;
    // the player is sent to the login screen.
    if (stage == Stage::Login) {
        toast(message);
        backLogin();
        return;
    }
    // Two codes get the same wording as the local checks; for the others the server's own message
    // is shown.
    const long long code = numericCode(model.error_code());
    if (code == 30001)
        toast("请输入有效的验证码");
    else if (code == 22016)
        toast("请输入有效的手机号");
    else
        toast(message);
}

void TZMGIphoneRegisterView::alertViewClickedButtonAtIndex(int tag, int buttonIndex)
{
    // Index 1 is the retry button; cancelling, or any other index, does nothing.
    if (buttonIndex != 1)
        return;
    // The first two retries validate the fields again and log the page action again, while the
    // login retry reuses the number and encrypted password kept earlier.
    if (tag == kCodeAlertTag)
        getVerifyResult();
    else if (tag == kRegisterAlertTag)
        registInfoRequest();
    else if (tag == kLoginAlertTag)
        sendLogin();
}

// ---- Delegate calls ----

void TZMGIphoneRegisterView::textFieldDidBeginEditing(TextField &field)
{
    // Only the code and password fields ask the host for the larger scrolling area; the number
    // field sits at the top of the form.
    auto host = delegate.lock();
    if (host && (&field == testTextField.get() || &field == passwordTextField.get()))
        host->changeBigScrollViewContentSize();
}

void TZMGIphoneRegisterView::textFieldDidEndEditing(TextField &field)
{
    auto host = delegate.lock();
    if (!host)
        return;
    // Leaving the code field asks for the large size again, so moving on to the password does not
    // shrink the area in between. Only leaving the password field shrinks it.
    if (&field == passwordTextField.get())
        host->changeSmallScrollViewContentSize();
    else if (&field == testTextField.get())
        host->changeBigScrollViewContentSize();
}

// Drops the focus from whichever field has it. The null test covers a call made before the form is
// drawn.
void TZMGIphoneRegisterView::BackgroundTap()
{
    for (const auto &field : {iphoneTextField, testTextField, passwordTextField}) {
        if (field)
            field->resignFirstResponder();
    }
}

void TZMGIphoneRegisterView::gotoProtocol()
{
    if (auto host = delegate.lock())
        host->gotoProtocolViewController();
}

// The delegate is held weakly, so with no host left the request is silently dropped.
void TZMGIphoneRegisterView::backLogin()
{
    if (auto host = delegate.lock())
        host->backLoginViewController();
}

// The login type selects the layout within this view's own variant; the login after a registration
// passes 0.
Json::Value TZMGIphoneRegisterView::packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid,
                                                             int loginType)
{
    return vesk::buildLoginVerifyRecord(phoneRecordVariant(), token, uid, loginType);
}
