// The start screen: the background (or splash) picture, an optional login button and the progress panel
// of resource preparation and patch download, with its turning spinner. Over the login background it
// says that a tap logs in, but only while a tap would: not while a login runs by itself (its indicator
// stands on the screen), nor during an update (DECISIONS D41). Laid out in code for the phone
// ("Login_Frame-iPhone") and the tablet ("Login_Frame-iPad"). Main thread, except SetNumber.
#pragma once

#include "UI/CVViewController.h"

#include "ui/Button.h"
#include "ui/ImageView.h"

#include <memory>
#include <string>

class Login_Frame : public CVViewController
{
public:
    // Layout names by idiom.
    static const char *const kPhoneLayout;
    static const char *const kPadLayout;
    // Where the screen's pictures lie, below the bundle's root.
    static const char *const kPictureFolder;
    // The background the login starts from, and what the screen says over it while it waits for a tap.
    static const char *const kLoginBackground;
    static const char *const kTapHint;
    // Seconds per half turn of the spinner.
    static constexpr double kHalfTurnSeconds = 0.3;

    // The screen of the device's idiom.
    static std::shared_ptr<Login_Frame> init();
    // The start screen made last (while it lives).
    static std::shared_ptr<Login_Frame> current();

    // The picture file of a background base name on this screen size: the base followed by "640.png",
    // "1136.png", "1024.png", "2048.png" or "320.png" by the screen's pixel size.
    static std::string backgroundFileName(const std::string &base);
    // The path of one of the screen's pictures in the bundle.
    static std::string picturePath(const std::string &fileName);
    // "42％".
    static std::string percentText(int percent);

    // Shows the background of that base name; a missing file keeps the picture shown.
    void ChangeBgFrame(const std::string &base);
    // Shows the login button when the configuration asks for a login by button.
    void enableLoginBtn();
    void disableLoginBtn();
    // The button and the tap anywhere: the current platform delegate logs in.
    void beginLogin();
    void bgViewClicked();
    // Sets the percentage text on the main thread and waits for it (at once on the main thread). Any
    // thread.
    void SetNumber(int percent);
    void realUpdate(const std::string &text);
    void ShowUnZipRes();
    void ShowDownLoad();
    void SetDownTips(const std::string &text);
    void ShowUpdateUnZip();
    void HideUpdateView();

    // Whether a tap on the screen starts a login now: the login background is up, the screen takes
    // touches, no update panel shows and no indicator stands on the screen or the window (a login that
    // runs by itself shows one). The tap hint is drawn only then.
    bool waitsForTap() const;
    // The layer switched the screen's touches: the hint is drawn again. Indicators and the screen's own
    // changes redraw it by themselves.
    void refreshTapHint();

    // The outlets.
    const std::shared_ptr<host::ui::ImageView> &bgImgView() const { return m_bgImgView; }
    const std::shared_ptr<host::ui::View> &updateView() const { return m_updateView; }
    const std::shared_ptr<host::ui::Label> &updateLabel() const { return m_updateLabel; }
    const std::shared_ptr<host::ui::ImageView> &updateImage() const { return m_updateImage; }
    const std::shared_ptr<host::ui::Label> &updateText1() const { return m_updateText1; }
    const std::shared_ptr<host::ui::Label> &updateText2() const { return m_updateText2; }
    const std::shared_ptr<host::ui::Button> &beginLoginBtn() const { return m_beginLoginBtn; }
    const std::shared_ptr<host::ui::Label> &tapHint() const { return m_tapHint; }
    // The picture file the background shows (empty before any).
    const std::string &backgroundFile() const { return m_backgroundFile; }

protected:
    explicit Login_Frame(const std::string &layout);
    std::shared_ptr<host::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    // The text element of "Text_Set" into a line (nothing when missing).
    static void setInfoText(host::ui::Label &label, int index);

    std::shared_ptr<host::ui::ImageView> m_bgImgView;
    std::shared_ptr<host::ui::View> m_updateView;
    std::shared_ptr<host::ui::Label> m_updateLabel;
    std::shared_ptr<host::ui::ImageView> m_updateImage;
    std::shared_ptr<host::ui::Label> m_updateText1;
    std::shared_ptr<host::ui::Label> m_updateText2;
    std::shared_ptr<host::ui::Button> m_beginLoginBtn;
    std::shared_ptr<host::ui::Label> m_tapHint;
    std::string m_backgroundFile;
    std::string m_backgroundBase;
};
