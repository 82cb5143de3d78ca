/*
 * Keeps a text window turned and sized with the status bar. The factory builds the window,
 * registers for the frame-change notification and then lays the window out for the current
 * orientation. A later notification passes its new frame to the animated path, which fades the
 * window out, applies transform and frames, and fades it in again. The frame comes from the
 * notification, but the orientation is read from the screen when the layout is applied.
 */
#include "CustomUI/StatusBarOverlay.h"

#include "dispatch/NotificationCenter.h"
#include "ui/Screen.h"

#include <any>
#include <cmath>
#include <cstdio>

using host::ui::Rect;

namespace {

const host::ui::Color kOrange{1.0f, 0.5f, 0.0f, 1.0f};
const host::ui::Color kCyan{0.0f, 1.0f, 1.0f, 1.0f};
const host::ui::Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};

} // namespace

std::shared_ptr<StatusBarOverlay> StatusBarOverlay::init()
{
    std::shared_ptr<StatusBarOverlay> overlay(new StatusBarOverlay(host::ui::Screen::statusBarFrame()));
    // The observer captures a weak pointer, so the registration does not keep the overlay alive
    // and the destructor can run and remove it.
    std::weak_ptr<host::ui::View> weak = overlay;
    overlay->m_observer = host::NotificationCenter::defaultCenter().addObserver(
        host::UIApplicationWillChangeStatusBarFrameNotification, nullptr, [weak](const host::Notification &note) {
            if (auto self = std::static_pointer_cast<StatusBarOverlay>(weak.lock()))
                self->willRotateScreenEvent(note);
        });
    overlay->initializeToDefaultState();
    return overlay;
}

StatusBarOverlay::StatusBarOverlay(const Rect &frame) : host::ui::Window(frame)
{
    setWindowLevel(kLevelStatusBar + 1);
    setBackgroundColor(kOrange);
    setHidden(false);

    m_contentView = host::ui::View::create(Rect{0, 0, frame.width, frame.height});
    m_contentView->setAutoresizingMask(kFlexibleWidth);
    m_contentView->setBackgroundColor(kCyan);
    addSubview(m_contentView);

    // Inset by 30 points on both sides: a frame 320 wide gives a label 260 wide.
    m_textLabel = host::ui::Label::create(kText, Rect{30, 0, frame.width - 60, frame.height});
    m_textLabel->setBackgroundColor(kBlue);
    m_textLabel->setTextColor(host::ui::Color::black());
    m_textLabel->setFont(std::string(), 12);
    m_textLabel->setAlignment(host::ui::Label::Alignment::Center);
    m_contentView->addSubview(m_textLabel);
}

StatusBarOverlay::~StatusBarOverlay()
{
    host::NotificationCenter::defaultCenter().removeObserver(m_observer);
}

void StatusBarOverlay::initializeToDefaultState()
{
    rotateStatusBarWithFrame(host::ui::Screen::statusBarFrame());
}

void StatusBarOverlay::rotateStatusBarWithFrame(const Rect &frame)
{
    // An orientation outside 1 to 4 leaves the transform and the label as they were, but the
    // window and its content view still take the new frame below.
    switch (host::ui::Screen::statusBarOrientation()) {
    case 1: // portrait
        setTransform(host::ui::Transform());
        setSubViewVFrame();
        break;
    case 2: // portrait upside down
        setTransform(host::ui::Transform::rotation(static_cast<float>(M_PI)));
        setSubViewVFrame();
        break;
    case 4: // landscape left
        setTransform(host::ui::Transform::rotation(static_cast<float>(-M_PI / 2)));
        setSubViewHFrame();
        break;
    case 3: // landscape right
        setTransform(host::ui::Transform::rotation(static_cast<float>(M_PI / 2)));
        setSubViewHFrame();
        break;
    default:
        break;
    }
    setFrame(frame);
    m_contentView->setFrame(Rect{0, 0, frame.width, frame.height});
}

void StatusBarOverlay::rotateStatusBarAnimatedWithFrame(const Rect &frame)
{
    const double duration = host::ui::Screen::kStatusBarOrientationAnimationDuration;
    std::weak_ptr<host::ui::View> weak = weak_from_this();
    View::animate(duration, [this] { setAlpha(0); },
                  [weak, frame, duration](bool) {
                      // The overlay may be gone by the time the fade out ends; then nothing is
                      // left to lay out or fade in.
                      auto self = std::static_pointer_cast<StatusBarOverlay>(weak.lock());
                      if (!self)
                          return;
                      // Applied while alpha is 0, so the jump to the new transform and frame is
                      // not seen. Each fade takes the full duration, so the whole change lasts
                      // twice that.
                      self->rotateStatusBarWithFrame(frame);
                      View::animate(duration, [&self] { self->setAlpha(1); });
                  });
}

void StatusBarOverlay::willRotateScreenEvent(const host::Notification &notification)
{
    const auto found = notification.userInfo.find(host::UIApplicationStatusBarFrameUserInfoKey);
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // a wrong type is handled like a missing key.
    const Rect *frame = found == notification.userInfo.end() ? nullptr : std::any_cast<Rect>(&found->second);
    if (!frame) {
        std::fprintf(stderr, "vesk: status bar overlay: frame change without a frame ignored\n");
        return;
    }
    rotateStatusBarAnimatedWithFrame(*frame);
}

void StatusBarOverlay::setSubViewHFrame()
{
    // A fixed width replaces the one the constructor derived from the frame.
    m_textLabel->setFrame(Rect{30, 0, 964, 20});
}

void StatusBarOverlay::setSubViewVFrame()
{
    m_textLabel->setFrame(Rect{30, 0, 688, 20});
}
