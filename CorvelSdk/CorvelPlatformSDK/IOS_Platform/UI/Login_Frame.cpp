/*
 * Builds the start screen in code, with a background picture, a tap hint, a progress panel and a
 * login button, and follows the start-up through it. Callers switch the panel between unpacking
 * and downloading and feed it percentages; a tap on the button or the background goes out to the
 * delegate's login. Updates of the panel, button and background call view() first, because
 * loadView creates those controls. The layout name picked in init later selects the sizes, and the
 * base name of the background shown helps decide whether the hint is drawn.
 */
#include "UI/Login_Frame.h"

#include "common/utils/CVCommonData.h"
#include "common/utils/CVLog.h"
#include "common/utils/Path_Help.h"
#include "device/DeviceProfile.h"
#include "dispatch/MainQueue.h"
#include "operation/CorvelDelegate.h"
#include "operation/Platform_Manager.h"
#include "platform/linux/CCInfoPlist.h"
#include "ui/ProgressIndicator.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>

using host::ui::Button;
using host::ui::Color;
using host::ui::ImageView;
using host::ui::Label;
using host::ui::Rect;
using host::ui::View;

const char *const Login_Frame::kPhoneLayout = "Login_Frame-iPhone";
const char *const Login_Frame::kPadLayout = "Login_Frame-iPad";
const char *const Login_Frame::kPictureFolder = "res/images/login/";
// Besides naming the picture, this is the base that waitsForTap compares with: under another
// background, such as the splash, the hint stays undrawn.
const char *const Login_Frame::kLoginBackground = "Login_Bg";
const char *const Login_Frame::kTapHint = "点击屏幕登录";

namespace {

// Weak, so this global access does not prolong the screen's life: current() gives null before the
// first init and after the screen is released. A second init replaces the first screen here.
std::weak_ptr<Login_Frame> &currentScreen()
{
    static std::weak_ptr<Login_Frame> screen;
    return screen;
}

// False for a missing path and for a directory alike, so callers can treat a picture as optional.
bool isRegularFile(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The sizes of one layout, in points; the panel sits near the bottom, the button below the centre. The
// tap hint stands where a login screen's group of fields covers it (a phone's at 150 to 238 points, 92 to
// 180 while lifted for the keyboard; a tablet's form sheet at 422 to 522), as the sample's pictures leave
// room for it.
struct Metrics
{
    float panelHeight;
    float panelBottomMargin;
    float spinnerSide;
    float labelWidth;
    float lineHeight;
    float fontSize;
    float buttonWidth;
    float buttonHeight;
    // The hint is 1.6 font sizes high around this middle. On the phone that is 28.8 points, from
    // 150.6 to 179.4, inside both the resting and the lifted field group; on the tablet 43.2
    // points, from 450.4 to 493.6. A change of either value must keep the hint within those
    // ranges.
    float hintMiddleY;
    float hintFontSize;
};

constexpr Metrics kPhoneMetrics{90, 20, 24, 80, 20, 14, 160, 44, 165, 18};
constexpr Metrics kPadMetrics{144, 48, 40, 128, 32, 22, 256, 70, 472, 27};

const Color kHintColour{70 / 255.0f, 80 / 255.0f, 120 / 255.0f, 1.0f};

// The tap hint: drawn only while the screen waits for a tap, so that it is never seen beside a login that
// runs by itself. Whatever changes the answer changes the tree too (an indicator comes or goes, the
// background or the panel changes), or asks for the redraw (refreshTapHint).
class TapHint : public Label
{
public:
    TapHint(const Rect &frame, std::function<bool()> waitsForTap)
        : Label(Login_Frame::kTapHint, frame), m_waitsForTap(std::move(waitsForTap))
    {
    }

protected:
    // The question is put at each draw and the answer is not stored, so a change shows only after
    // something causes a redraw. An empty function counts as not waiting.
    void draw(cairo_t *cr, float width, float height) override
    {
        if (m_waitsForTap && m_waitsForTap())
            Label::draw(cr, width, height);
    }

private:
    std::function<bool()> m_waitsForTap;
};

std::shared_ptr<Label> lineLabel(const Rect &frame, float fontSize)
{
    std::shared_ptr<Label> label = Label::create(std::string(), frame);
    label->setFont(std::string(), fontSize);
    label->setTextColor(Color::white());
    label->setAlignment(Label::Alignment::Center);
    label->setAutoresizingMask(View::kFlexibleWidth);
    return label;
}

} // namespace

std::shared_ptr<Login_Frame> Login_Frame::init()
{
    // The layout is a name, not a file to load: loadView compares it with kPadLayout to choose the
    // metrics.
    std::shared_ptr<Login_Frame> screen(new Login_Frame(isIPAD() ? kPadLayout : kPhoneLayout));
    currentScreen() = screen;
    return screen;
}

std::shared_ptr<Login_Frame> Login_Frame::current()
{
    return currentScreen().lock();
}

Login_Frame::Login_Frame(const std::string &layout)
    : CVViewController(layout)
{
}

// Matches the exact pixel size; anything unlisted falls back to the 320 picture. Tablet sizes
// match in both orientations, phone sizes only upright. With the base "Login_Bg", 768 by 1024
// gives "Login_Bg1024.png", while 750 by 1334 gives "Login_Bg320.png".
std::string Login_Frame::backgroundFileName(const std::string &base)
{
    const host::DeviceProfile device = host::DeviceProfile::current();
    const int w = device.pixelWidth;
    const int h = device.pixelHeight;
    const char *suffix = "320.png";
    if (w == 640 && h == 960)
        suffix = "640.png";
    else if (w == 640 && h == 1136)
        suffix = "1136.png";
    else if ((w == 1024 && h == 768) || (w == 768 && h == 1024))
        suffix = "1024.png";
    else if ((w == 2048 && h == 1536) || (w == 1536 && h == 2048))
        suffix = "2048.png";
    return base + suffix;
}

std::string Login_Frame::picturePath(const std::string &fileName)
{
    return Path_Help::GetAppPath(std::string(kPictureFolder) + fileName);
}

std::string Login_Frame::percentText(int percent)
{
    char text[32];
    // The sign is the full-width one, which printf takes as plain text, so it needs no doubling.
    // The longest int takes 11 characters, well within the buffer.
    std::snprintf(text, sizeof text, "%d％", percent);
    return text;
}

std::shared_ptr<View> Login_Frame::loadView()
{
    const Metrics &m = nibName() == kPadLayout ? kPadMetrics : kPhoneMetrics;
    const host::DeviceProfile device = host::DeviceProfile::current();
    const float w = device.pointWidth();
    const float h = device.pointHeight();

    std::shared_ptr<View> root = View::create(Rect{0, 0, w, h});
    root->setBackgroundColor(Color::black());
    m_bgImgView = ImageView::create(Rect{0, 0, w, h});
    m_bgImgView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    root->addSubview(m_bgImgView);

    // The hint belongs to this screen's view tree, so its question holds the screen weakly to
    // avoid a cycle; with the screen gone the answer is no.
    std::weak_ptr<ViewController> weakScreen = shared_from_this();
    const float hintHeight = m.hintFontSize * 1.6f;
    m_tapHint = std::make_shared<TapHint>(Rect{0, m.hintMiddleY - hintHeight / 2, w, hintHeight}, [weakScreen] {
        const std::shared_ptr<ViewController> screen = weakScreen.lock();
        return screen && static_cast<const Login_Frame *>(screen.get())->waitsForTap();
    });
    m_tapHint->setFont(std::string(), m.hintFontSize);
    m_tapHint->setTextColor(kHintColour);
    m_tapHint->setAlignment(Label::Alignment::Center);
    m_tapHint->setAutoresizingMask(View::kFlexibleWidth);
    root->addSubview(m_tapHint);

    // Placed up from the bottom edge: at a height of 480 the phone's panel starts at 480 - 20 - 90
    // = 370. It stays hidden until ShowUnZipRes or ShowDownLoad.
    m_updateView = View::create(Rect{0, h - m.panelBottomMargin - m.panelHeight, w, m.panelHeight});
    m_updateView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleTopMargin);
    m_updateView->setUserInteractionEnabled(false);
    m_updateView->setHidden(true);
    // The spinner and the percentage centred side by side on the first row, the two lines below.
    const float rowWidth = m.spinnerSide + 8 + m.labelWidth;
    // On a phone 320 points wide the row takes 24 + 8 + 80 = 112, so the spinner starts at 104 and
    // the percentage at 136.
    const float rowX = (w - rowWidth) / 2;
    m_updateImage = ImageView::create(Rect{rowX, 4, m.spinnerSide, m.spinnerSide});
    if (isRegularFile(picturePath("Login_Loading.png")))
        m_updateImage->setImagePath(picturePath("Login_Loading.png"));
    m_updateImage->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleRightMargin);
    m_updateView->addSubview(m_updateImage);
    m_updateLabel = lineLabel(Rect{rowX + m.spinnerSide + 8, 4, m.labelWidth, m.spinnerSide}, m.fontSize);
    m_updateLabel->setAlignment(Label::Alignment::Left);
    m_updateLabel->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleRightMargin);
    m_updateView->addSubview(m_updateLabel);
    // The two lines must fit the panel below the spinner: on the phone they span 34 to 54 and 58
    // to 78 of 90 points, on the tablet 50 to 82 and 86 to 118 of 144.
    const float lineY = 4 + m.spinnerSide + 6;
    m_updateText1 = lineLabel(Rect{16, lineY, w - 32, m.lineHeight}, m.fontSize);
    m_updateView->addSubview(m_updateText1);
    m_updateText2 = lineLabel(Rect{16, lineY + m.lineHeight + 4, w - 32, m.lineHeight}, m.fontSize);
    m_updateView->addSubview(m_updateText2);
    root->addSubview(m_updateView);

    m_beginLoginBtn = Button::create("登录", Rect{(w - m.buttonWidth) / 2, h * 0.62f, m.buttonWidth, m.buttonHeight});
    m_beginLoginBtn->setTitleFont(m.fontSize + 4, true);
    m_beginLoginBtn->setTitleColor(Color::white());
    if (isRegularFile(picturePath("Login_Btn.png"))) {
        // A file that exists may still fail to decode; the button then keeps its plain look with
        // the title.
        if (std::shared_ptr<host::ui::Image> picture = host::ui::Image::fromPngFile(picturePath("Login_Btn.png")))
            m_beginLoginBtn->setBackgroundImage(picture);
    }
    m_beginLoginBtn->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleRightMargin |
                                         View::kFlexibleTopMargin | View::kFlexibleBottomMargin);
    m_beginLoginBtn->setHidden(true);
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    m_beginLoginBtn->setAction([weakSelf] {
        if (std::shared_ptr<ViewController> self = weakSelf.lock())
            static_cast<Login_Frame *>(self.get())->beginLogin();
    });
    root->addSubview(m_beginLoginBtn);
    return root;
}

void Login_Frame::viewDidLoad()
{
    m_updateView->setBackgroundColor(Color::clear());
    const host::DeviceProfile device = host::DeviceProfile::current();
    float w = device.pointWidth();
    float h = device.pointHeight();
    // The device's sizes are taken as upright, so a landscape status bar swaps them: 320 by 480
    // becomes 480 by 320.
    if (isLandscape())
        std::swap(w, h);
    view()->setFrame(Rect{0, 0, w, h});
    m_bgImgView->setFrame(Rect{0, 0, w, h});

    // Only the key's presence counts here, not its value.
    if (tern2d::CCInfoPlist::hasKey("Show Corvel Splash"))
        ChangeBgFrame("Corvel_Splash");

    // A tap anywhere on the start screen starts a login. The screen may outlive neither the window nor
    // its recogniser, so the action holds it weakly.
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    view()->addGestureRecognizer(host::ui::TapGestureRecognizer::create([weakSelf](host::ui::TapGestureRecognizer &) {
        if (std::shared_ptr<ViewController> self = weakSelf.lock())
            static_cast<Login_Frame *>(self.get())->bgViewClicked();
    }));

    // Started once and left running, also while the panel is hidden, so the Show methods need not
    // start it.
    m_updateImage->setRepeatingRotation(2 * kHalfTurnSeconds);
}

// Swaps the background for the variant that fits the device. If the file is missing or cannot be
// loaded, the old picture and both recorded names stay, so waitsForTap keeps judging by what is
// really on screen.
void Login_Frame::ChangeBgFrame(const std::string &base)
{
    const std::string fileName = backgroundFileName(base);
    const std::string path = picturePath(fileName);
    if (!isRegularFile(path))
        return;
    // Called for its effect: it makes sure loadView has run, without which m_bgImgView would still
    // be null.
    view();
    // Which picture the start screen shows (the splash, then the background) is a start-up fact of the
    // log: the splash stands for two seconds only.
    if (m_bgImgView->setImagePath(path)) {
        m_backgroundFile = fileName;
        m_backgroundBase = base;
        CVLog("start screen: %s", fileName.c_str());
    }
}

void Login_Frame::enableLoginBtn()
{
    // With the setting off this leaves the button as it is; it does not hide one already shown.
    if (CVCommonData::sharedInstance()->btnLoginAfterInit()) {
        view();
        m_beginLoginBtn->setHidden(false);
    }
}

void Login_Frame::disableLoginBtn()
{
    view();
    m_beginLoginBtn->setHidden(true);
}

void Login_Frame::beginLogin()
{
    CorvelDelegate::GetNowDelegate()->login();
}

// Makes the same call as the button. It does not consult waitsForTap, which governs only the
// drawing of the hint.
void Login_Frame::bgViewClicked()
{
    CorvelDelegate::GetNowDelegate()->login();
}

// May be called from a worker thread: the text is formatted there, and the label is touched only
// inside the main thread's task. A caller off the main thread blocks until that task has run, so
// it must not hold anything the main thread is waiting for.
void Login_Frame::SetNumber(int percent)
{
    const std::string text = percentText(percent);
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    // On the main thread the text is set at once, so the caller never waits on itself.
    host::MainQueue::shared().runSync([weakSelf, text] {
        if (std::shared_ptr<ViewController> self = weakSelf.lock())
            static_cast<Login_Frame *>(self.get())->realUpdate(text);
    });
}

void Login_Frame::realUpdate(const std::string &text)
{
    view();
    m_updateLabel->setText(text);
}

void Login_Frame::setInfoText(Label &label, int index)
{
    // An index without a text clears the line, so no wording from an earlier phase is left
    // standing.
    const CVText text = Platform_Manager::sharePlatformManager()->GetInfoTextByIndex(index);
    label.setText(text ? *text : std::string());
}

void Login_Frame::ShowUnZipRes()
{
    view();
    m_updateView->setHidden(false);
    setInfoText(*m_updateText1, 0);
    setInfoText(*m_updateText2, 1);
    // ShowDownLoad hides this line, so it has to be brought back here when unpacking follows a
    // download.
    m_updateText2->setHidden(false);
    m_updateLabel->setText(percentText(0));
}

void Login_Frame::ShowDownLoad()
{
    view();
    m_updateView->setHidden(false);
    setInfoText(*m_updateText1, 2);
    // Hidden until SetDownTips supplies a text, otherwise the second unpacking line could still
    // show under the download's.
    m_updateText2->setHidden(true);
    m_updateLabel->setText(percentText(0));
}

void Login_Frame::SetDownTips(const std::string &text)
{
    view();
    m_updateText2->setText(text);
    m_updateText2->setHidden(false);
}

// Changes the first line and restarts at zero, but neither unhides the panel nor touches the
// second line. It therefore relies on ShowDownLoad having opened the panel, and a tip set during
// the download stays visible.
void Login_Frame::ShowUpdateUnZip()
{
    view();
    setInfoText(*m_updateText1, 3);
    m_updateLabel->setText(percentText(0));
}

void Login_Frame::HideUpdateView()
{
    view();
    m_updateView->setHidden(true);
}

// True only when the login background is up, the root accepts touches, the panel is hidden and no
// indicator is found in this view or the main window. Before loadView there is no hint and the
// answer is false; it does not call view(), so asking never builds the screen.
bool Login_Frame::waitsForTap() const
{
    View *root = m_tapHint ? m_tapHint->superview() : nullptr;
    if (!root || m_backgroundBase != kLoginBackground || !root->isUserInteractionEnabled() ||
        !m_updateView->isHidden())
        return false;
    return host::ui::ProgressIndicator::allIndicators(*root).empty() &&
           host::ui::ProgressIndicator::allIndicators(host::ui::Window::main()).empty();
}

// For changes that do not redraw the tree by themselves, such as the root's touch setting. Before
// the view is built there is nothing to redraw.
void Login_Frame::refreshTapHint()
{
    if (m_tapHint)
        m_tapHint->setNeedsDisplay();
}
