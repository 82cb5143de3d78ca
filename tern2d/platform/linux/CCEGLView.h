// The engine's GL view on Linux: the director draws into a host GL surface (a window or a pbuffer)
// through it, the surface's pointer reaches the engine as touches through it, and its place in the
// native view tree (EAGLView) is the keyboard client of the engine's own text fields.
#pragma once

#include "platform/CCEGLViewProtocol.h"
#include "ui/Keyboard.h"
#include "ui/TextInput.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <memory>
#include <optional>
#include <string>

namespace host {
class GLSurface;
struct PointerEvent;
struct WheelEvent;
}

namespace tern2d {

class CCEGLView;

// The GL view as a native view: it passes the touches that land on it to the engine, becomes first
// responder only when the engine asks for the keyboard, hands typed text to the IME dispatcher, and
// turns the keyboard notifications into design coordinates for the IME delegates. Main thread only.
class EAGLView : public host::ui::View, public host::ui::TextInput
{
public:
    // At most this many touches of one report reach the engine.
    static const int kMaxTouchesPerReport = 10;

    // `frame` in points; `contentScaleFactor` pixels per point.
    static std::shared_ptr<EAGLView> create(const host::ui::Rect &frame, float contentScaleFactor);
    ~EAGLView() override;

    bool isKindOfClass(const std::string &className) const override;

    // The engine-side view that touches and keyboard frames go through (not owned); null once it is gone.
    void setOwner(CCEGLView *owner) { m_owner = owner; }
    float contentScaleFactor() const { return m_contentScaleFactor; }
    // The frame the view rests at, away from the keyboard, in window points: the frame at creation, its
    // top edge where restAt puts it (where the picture shows). The view's frame is this moved by the
    // keyboard shift in force, however the view is placed.
    const host::ui::Rect &originalRect() const { return m_originalRect; }
    // Moves the resting frame's top edge to `y` window points, and the frame with it (a keyboard shift
    // in force stays), and tells the window that the surface shows `shownWidth` points of its width (a
    // narrower surface than at launch shows less of it), now and whenever the view comes onto a window.
    void restAt(float y, float shownWidth);
    float shownWidth() const { return m_shownWidth; }

    // Refuses until the engine asks for the keyboard (becomeFirstResponder); drops marked text.
    bool canBecomeFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    host::ui::TextInput *textInput() override { return this; }

    // To the IME dispatcher, dropping any marked text first.
    bool hasText() const override { return false; }
    void insertText(const std::string &text) override;
    void deleteBackward() override;
    // Composition text: kept until unmarkText commits it as inserted text, or until other input drops it.
    void setMarkedText(const std::optional<std::string> &text) { m_markedText = text; }
    void unmarkText();
    const std::optional<std::string> &markedText() const { return m_markedText; }
    // Where the text system places its caret while the keyboard is up; zero otherwise.
    const CCRect &caretRectForPosition() const { return m_caretRect; }

    // The keyboard notifications, in design points from where the view rests, to the IME dispatcher.
    void onUIKeyboardNotification(const host::ui::KeyboardNotification &notification);
    bool isKeyboardShown() const { return m_isKeyboardShown; }
    const std::optional<host::ui::KeyboardNotification> &keyboardShowNotification() const
    {
        return m_keyboardShowNotification;
    }
    void setKeyboardShowNotification(const std::optional<host::ui::KeyboardNotification> &notification)
    {
        m_keyboardShowNotification = notification;
    }

    // A touch while the keyboard is up: closes the edit box's native text field when it has the keyboard.
    void handleTouchesAfterKeyboardShow();
    // Moves the view up by `distance` design points from where it rests, as the status bar's orientation
    // has it, to keep an edited field above the keyboard; 0 or less moves it back. The view tree is not
    // animated yet, so the frame takes its end at once.
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    // Posts the kept will-show notification again (another edit box was tapped while the keyboard is up).
    void doAnimationWhenAnotherEditBeClicked();

    // While the keyboard is up a touch that begins only closes it, and the others are dropped; otherwise
    // up to kMaxTouchesPerReport touches reach the engine in pixels.
    void touchesBegan(const std::vector<host::ui::Touch> &touches) override;
    void touchesMoved(const std::vector<host::ui::Touch> &touches) override;
    void touchesEnded(const std::vector<host::ui::Touch> &touches) override;
    void touchesCancelled(const std::vector<host::ui::Touch> &touches) override;
    // The wheel over the game goes to the engine's scroll views (CCScrollWheelDispatcher), one notch
    // being kWheelNotch points on screen.
    bool scrollWheel(const host::ui::Point &location, float notchesX, float notchesY) override;

protected:
    EAGLView(const host::ui::Rect &frame, float contentScaleFactor);
    // Starts hearing the keyboard notifications once the view is in a window, and tells it how wide the
    // surface shows it.
    void didMoveToWindow() override;
    // The view stays over its picture: a frame asked for from outside (a window making it its root puts
    // it at the window's top) becomes the resting frame, with the keyboard shift in force.
    host::ui::Rect constrainFrame(const host::ui::Rect &frame) const override;

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    void report(Phase phase, const std::vector<host::ui::Touch> &touches);

    CCEGLView *m_owner = nullptr;
    float m_contentScaleFactor;
    bool m_isUseUITextField = true;
    std::optional<std::string> m_markedText;
    CCRect m_caretRect;
    host::ui::Rect m_originalRect;
    // The surface's width in points: the frame's at creation, then restAt's.
    float m_shownWidth;
    // The keyboard shift in force, from the resting frame.
    host::ui::Point m_shift{0, 0};
    std::optional<host::ui::KeyboardNotification> m_keyboardShowNotification;
    bool m_isKeyboardShown = false;
    int m_keyboardObserver = 0;
};

// Main thread only.
class CCEGLView : public CCEGLViewProtocol
{
public:
    // The platform touch id of the pointer: one finger, whatever button presses make it.
    static const int kPointerTouchId = host::ui::Window::kPointerTouchId;

    // A view over `surface` (not owned, must outlive the view); the frame and the design resolution
    // start as the surface's size in pixels. The view takes the surface's pointer, wheel and resize reports.
    explicit CCEGLView(host::GLSurface *surface);
    virtual ~CCEGLView();

    // The process-wide view over the shared surface, made on the first call once the host has set that
    // surface, its native view placed in the main window behind everything else; null without a surface
    // (no context could be made).
    static CCEGLView *sharedOpenGLView();
    // The host's surface behind sharedOpenGLView(); set before the first call, as the host opens its
    // window before the engine starts. Null forgets it.
    static void setSharedSurface(host::GLSurface *surface);

    // Stops the frame driver, takes the native view out of its window and destroys this view (the
    // director forgets it at once). Ending the shared view also forgets the shared surface.
    virtual void end();
    // True while the view has a surface.
    virtual bool isOpenGLReady();
    // Presents the frame.
    virtual void swapBuffers();
    // Opening makes the native view first responder, which brings up the keyboard; closing resigns it.
    virtual void setIMEKeyboardState(bool open);
    // The view's place in the native view tree (frame: the surface's size in points).
    const std::shared_ptr<EAGLView> &getEAGLView() const { return m_view; }

    // Makes the surface's context current for the frame; false without a surface or when that fails.
    bool makeCurrent();
    // Both scales become `contentScaleFactor`; the surface is laid out again at the run loop's next pass.
    // Returns true.
    virtual bool setContentScaleFactor(float contentScaleFactor);

    // Takes the surface's current size (logged as "tern2d: surface size: WxH"), rests the native view
    // where the picture shows, reports GL errors, and, when this is the director's view, draws one frame
    // at once so the new size shows before the next tick. The surface runs it after each resize. The frame
    // size stays the one taken at construction, so the picture keeps it at the surface's bottom edge.
    void layoutSubviews();
    // The surface's size in pixels at the last layout.
    int getSurfaceWidth() const { return m_surfaceWidth; }
    int getSurfaceHeight() const { return m_surfaceHeight; }

    // A turn of the wheel at `x`, `y` pixels of the native view, to the engine's scroll views; true when
    // one took it.
    bool handleWheel(float x, float y, float notchesX, float notchesY);

private:
    void handlePointer(const host::PointerEvent &event);
    void handleWheelEvent(const host::WheelEvent &event);

    host::GLSurface *m_pSurface;
    std::shared_ptr<EAGLView> m_view;
    int m_surfaceWidth;
    int m_surfaceHeight;
    // Expires with the view, so that a layout queued for later finds it gone.
    std::shared_ptr<char> m_alive;
};

} // namespace tern2d
