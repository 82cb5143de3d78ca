// A window over the status bar, one level above it, showing a line of text; it follows the status bar
// through rotations, fading out and in again around each change.
#pragma once

#include "ui/Window.h"

#include <memory>

namespace host {
struct Notification;
}

class StatusBarOverlay : public host::ui::Window
{
public:
    static constexpr const char *kText = "自定义的状态栏";

    // Built visible over the current status-bar frame, observing the status bar's frame changes.
    static std::shared_ptr<StatusBarOverlay> init();
    ~StatusBarOverlay() override;

    void initializeToDefaultState();
    // Transform and label frame by the status bar's orientation, then the window takes `frame`.
    void rotateStatusBarWithFrame(const host::ui::Rect &frame);
    // The same between a fade out and a fade in.
    void rotateStatusBarAnimatedWithFrame(const host::ui::Rect &frame);
    void willRotateScreenEvent(const host::Notification &notification);
    void setSubViewHFrame();
    void setSubViewVFrame();

    const std::shared_ptr<host::ui::View> &contentView() const { return m_contentView; }
    const std::shared_ptr<host::ui::Label> &textLabel() const { return m_textLabel; }

private:
    explicit StatusBarOverlay(const host::ui::Rect &frame);

    std::shared_ptr<host::ui::View> m_contentView;
    std::shared_ptr<host::ui::Label> m_textLabel;
    int m_observer = 0;
};
