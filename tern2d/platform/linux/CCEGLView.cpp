#include "platform/linux/CCEGLView.h"

#include "CCDirector.h"
#include "dispatch/MainQueue.h"
#include "gl/GLSurface.h"
#include "platform/CCCommon.h"
#include "platform/linux/CCDirectorCaller.h"
#include "text_input_node/CCIMEDispatcher.h"
#include "touch_dispatcher/CCScrollWheelDispatcher.h"
#include "ui/Font.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <algorithm>

namespace tern2d {

namespace {

host::GLSurface *s_sharedSurface = nullptr;
CCEGLView *s_sharedView = nullptr;

CCRect toCCRect(const host::ui::Rect &r)
{
    return CCRect(r.x, r.y, r.width, r.height);
}

void scaleRect(CCRect &r, float sx, float sy)
{
    r.origin.x *= sx;
    r.origin.y *= sy;
    r.size.width *= sx;
    r.size.height *= sy;
}

// A keyboard frame (y downward, in the screen's coordinates) as the status bar's orientation places it,
// y upward. `height` becomes the width for the landscape orientations.
void orientRect(CCRect &r, int orientation, float width, float &height)
{
    switch (orientation) {
    case 1: // portrait
        r.origin.y = height - r.origin.y - r.size.height;
        break;
    case 2: // portrait upside down
        r.origin.x = width - (r.origin.x + r.size.width);
        break;
    case 3: // landscape right
        std::swap(r.origin.x, r.origin.y);
        std::swap(r.size.width, r.size.height);
        height = width;
        break;
    case 4: { // landscape left
        std::swap(r.size.width, r.size.height);
        const float oldX = r.origin.x;
        const float oldWidth = r.size.height; // the width before the swap
        r.origin.x = r.origin.y;
        r.origin.y = width - oldX - oldWidth;
        height = width;
        break;
    }
    default:
        break;
    }
}

} // namespace

// ---- EAGLView --------------------------------------------------------------------------------------------

std::shared_ptr<EAGLView> EAGLView::create(const host::ui::Rect &frame, float contentScaleFactor)
{
    return std::shared_ptr<EAGLView>(new EAGLView(frame, contentScaleFactor));
}

EAGLView::EAGLView(const host::ui::Rect &frame, float contentScaleFactor)
    : View(frame)
    , m_contentScaleFactor(contentScaleFactor)
    , m_originalRect(frame)
    , m_shownWidth(frame.width)
{
}

EAGLView::~EAGLView()
{
    if (m_keyboardObserver) {
        host::ui::Keyboard::shared().removeObserver(m_keyboardObserver);
    }
}

bool EAGLView::isKindOfClass(const std::string &className) const
{
    return className == "EAGLView" || View::isKindOfClass(className);
}

void EAGLView::didMoveToWindow()
{
    if (!window()) {
        return;
    }
    window()->setShownWidth(m_shownWidth, *this);
    if (m_keyboardObserver) {
        return;
    }
    std::weak_ptr<View> weak = shared_from_this();
    m_keyboardObserver = host::ui::Keyboard::shared().addObserver([weak](const host::ui::KeyboardNotification &n) {
        if (std::shared_ptr<View> view = weak.lock()) {
            static_cast<EAGLView *>(view.get())->onUIKeyboardNotification(n);
        }
    });
}

bool EAGLView::canBecomeFirstResponder()
{
    m_markedText.reset();
    return !m_isUseUITextField;
}

bool EAGLView::becomeFirstResponder()
{
    m_isUseUITextField = false;
    return View::becomeFirstResponder();
}

bool EAGLView::resignFirstResponder()
{
    m_isUseUITextField = true;
    return View::resignFirstResponder();
}

void EAGLView::insertText(const std::string &text)
{
    m_markedText.reset();
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), static_cast<int>(text.size()));
}

void EAGLView::deleteBackward()
{
    m_markedText.reset();
    CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void EAGLView::unmarkText()
{
    if (!m_markedText) {
        return;
    }
    const std::string text = *m_markedText;
    m_markedText.reset();
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), static_cast<int>(text.size()));
}

void EAGLView::restAt(float y, float shownWidth)
{
    // The width first: a view that keeps to what the window shows, placed again as the frame moves, finds
    // both.
    m_shownWidth = shownWidth;
    if (host::ui::Window *shownIn = window()) {
        shownIn->setShownWidth(shownWidth, *this);
    }
    m_originalRect.y = y;
    setFrame(m_originalRect);
}

host::ui::Rect EAGLView::constrainFrame(const host::ui::Rect &frame) const
{
    (void)frame;
    return host::ui::Rect{m_originalRect.x + m_shift.x, m_originalRect.y + m_shift.y, m_originalRect.width,
                          m_originalRect.height};
}

void EAGLView::onUIKeyboardNotification(const host::ui::KeyboardNotification &notification)
{
    CCRect begin = toCCRect(notification.frameBegin);
    CCRect end = toCCRect(notification.frameEnd);
    // The keyboard's frames are the window's; the picture lies where the view rests.
    begin.origin.x -= m_originalRect.x;
    begin.origin.y -= m_originalRect.y;
    end.origin.x -= m_originalRect.x;
    end.origin.y -= m_originalRect.y;
    const float width = frame().width;
    float height = frame().height;

    const int orientation = host::ui::Screen::statusBarOrientation();
    float ignored = height;
    orientRect(begin, orientation, width, ignored);
    orientRect(end, orientation, width, height);

    if (m_contentScaleFactor == 2.0f) {
        scaleRect(begin, 2.0f, 2.0f);
        scaleRect(end, 2.0f, 2.0f);
    }
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (m_owner) {
        // With the canvas cut at the bottom and top, the part below the viewport belongs to the keyboard.
        const float viewportY = m_owner->getViewPortRect().origin.y;
        if (viewportY < 0) {
            begin.origin.y += viewportY;
            begin.size.height -= viewportY;
            end.size.height -= viewportY;
        }
        scaleX = m_owner->getScaleX();
        scaleY = m_owner->getScaleY();
    }
    scaleRect(begin, 1.0f / scaleX, 1.0f / scaleY);
    scaleRect(end, 1.0f / scaleX, 1.0f / scaleY);

    CCIMEKeyboardNotificationInfo info;
    info.begin = begin;
    info.end = end;
    info.duration = notification.animationDuration;

    CCIMEDispatcher *dispatcher = CCIMEDispatcher::sharedDispatcher();
    switch (notification.name) {
    case host::ui::KeyboardNotification::WillShow:
        setKeyboardShowNotification(notification);
        dispatcher->dispatchKeyboardWillShow(info);
        break;
    case host::ui::KeyboardNotification::DidShow:
        dispatcher->dispatchKeyboardDidShow(info);
        m_caretRect = CCRect(end.origin.x,
                             height - (end.origin.y + end.size.height + host::ui::Font::smallSystemFontSize()),
                             end.size.width, 0);
        m_isKeyboardShown = true;
        break;
    case host::ui::KeyboardNotification::WillHide:
        dispatcher->dispatchKeyboardWillHide(info);
        break;
    case host::ui::KeyboardNotification::DidHide:
        m_caretRect = CCRect(0, 0, 0, 0);
        dispatcher->dispatchKeyboardDidHide(info);
        m_isKeyboardShown = false;
        break;
    }
}

void EAGLView::handleTouchesAfterKeyboardShow()
{
    // A copy: resigning may change the subviews.
    const std::vector<std::shared_ptr<View>> children = subviews();
    for (const std::shared_ptr<View> &child : children) {
        if (child->isKindOfClass("CustomUITextField") && child->isFirstResponder()) {
            child->resignFirstResponder();
            return;
        }
    }
}

void EAGLView::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance)
{
    (void)duration; // nothing animates the tree yet: the frame takes its end at once
    float d = std::max(distance, 0.0f) * (m_owner ? m_owner->getScaleY() : 1.0f);
    if (m_contentScaleFactor == 2.0f) {
        d /= 2.0f;
    }
    host::ui::Point shift{0, 0};
    switch (host::ui::Screen::statusBarOrientation()) {
    case 1:
        shift.y = -d;
        break;
    case 2:
        shift.y = d;
        break;
    case 3:
        shift.x = d;
        break;
    case 4:
        shift.x = -d;
        break;
    default:
        return;
    }
    m_shift = shift;
    setFrame(m_originalRect);
}

void EAGLView::doAnimationWhenAnotherEditBeClicked()
{
    if (m_keyboardShowNotification) {
        const host::ui::KeyboardNotification kept = *m_keyboardShowNotification;
        host::ui::Keyboard::shared().post(kept);
    }
}

void EAGLView::touchesBegan(const std::vector<host::ui::Touch> &touches)
{
    if (m_isKeyboardShown) {
        handleTouchesAfterKeyboardShow();
        return;
    }
    report(Phase::Began, touches);
}

void EAGLView::touchesMoved(const std::vector<host::ui::Touch> &touches)
{
    if (!m_isKeyboardShown) {
        report(Phase::Moved, touches);
    }
}

void EAGLView::touchesEnded(const std::vector<host::ui::Touch> &touches)
{
    if (!m_isKeyboardShown) {
        report(Phase::Ended, touches);
    }
}

void EAGLView::touchesCancelled(const std::vector<host::ui::Touch> &touches)
{
    if (!m_isKeyboardShown) {
        report(Phase::Cancelled, touches);
    }
}

bool EAGLView::scrollWheel(const host::ui::Point &location, float notchesX, float notchesY)
{
    if (!m_owner) {
        return false;
    }
    const host::ui::Point p = convertFromWindow(location);
    return m_owner->handleWheel(p.x * m_contentScaleFactor, p.y * m_contentScaleFactor, notchesX, notchesY);
}

void EAGLView::report(Phase phase, const std::vector<host::ui::Touch> &touches)
{
    if (!m_owner || touches.empty()) {
        return;
    }
    int ids[kMaxTouchesPerReport];
    float xs[kMaxTouchesPerReport];
    float ys[kMaxTouchesPerReport];
    const int count = static_cast<int>(std::min<size_t>(touches.size(), kMaxTouchesPerReport));
    for (int i = 0; i < count; ++i) {
        const host::ui::Point p = convertFromWindow(touches[static_cast<size_t>(i)].location);
        ids[i] = touches[static_cast<size_t>(i)].id;
        xs[i] = p.x * m_contentScaleFactor;
        ys[i] = p.y * m_contentScaleFactor;
    }
    switch (phase) {
    case Phase::Began:
        m_owner->handleTouchesBegin(count, ids, xs, ys);
        break;
    case Phase::Moved:
        m_owner->handleTouchesMove(count, ids, xs, ys);
        break;
    case Phase::Ended:
        m_owner->handleTouchesEnd(count, ids, xs, ys);
        break;
    case Phase::Cancelled:
        m_owner->handleTouchesCancel(count, ids, xs, ys);
        break;
    }
}

// ---- CCEGLView -------------------------------------------------------------------------------------------

CCEGLView::CCEGLView(host::GLSurface *surface)
    : m_pSurface(surface)
    , m_surfaceWidth(0)
    , m_surfaceHeight(0)
    , m_alive(std::make_shared<char>())
{
    const float scale = host::ui::Screen::mainScale();
    if (m_pSurface) {
        m_surfaceWidth = m_pSurface->width();
        m_surfaceHeight = m_pSurface->height();
    }
    m_view = EAGLView::create(host::ui::Rect{0, 0, m_surfaceWidth / scale, m_surfaceHeight / scale}, scale);
    m_view->setOwner(this);
    if (!m_pSurface) {
        return;
    }
    setFrameSize(static_cast<float>(m_surfaceWidth), static_cast<float>(m_surfaceHeight));
    m_pSurface->setPointerHandler([this](const host::PointerEvent &event) { handlePointer(event); });
    m_pSurface->setWheelHandler([this](const host::WheelEvent &event) { handleWheelEvent(event); });
    m_pSurface->setResizeHandler([this](int, int) { layoutSubviews(); });
    host::logGLErrors("CCEGLView::CCEGLView", 1);
}

CCEGLView::~CCEGLView()
{
    // The native view may outlive this one in someone's hands; it no longer reaches it.
    m_view->setOwner(nullptr);
    m_view->removeFromSuperview();
    if (m_pSurface) {
        m_pSurface->setPointerHandler(nullptr);
        m_pSurface->setWheelHandler(nullptr);
        m_pSurface->setResizeHandler(nullptr);
    }
    if (s_sharedView == this) {
        s_sharedView = nullptr;
    }
}

CCEGLView *CCEGLView::sharedOpenGLView()
{
    if (!s_sharedView && s_sharedSurface) {
        s_sharedView = new CCEGLView(s_sharedSurface);
        // The app's content view: native screens are presented over it.
        host::ui::Window::main().insertSubview(s_sharedView->m_view, 0);
    }
    return s_sharedView;
}

void CCEGLView::setSharedSurface(host::GLSurface *surface)
{
    s_sharedSurface = surface;
}

void CCEGLView::end()
{
    CCDirectorCaller::destroy();
    if (s_sharedView == this) {
        s_sharedSurface = nullptr;
    }
    if (m_pSurface) {
        m_pSurface->setPointerHandler(nullptr);
        m_pSurface->setWheelHandler(nullptr);
        m_pSurface->setResizeHandler(nullptr);
        m_pSurface = nullptr;
    }
    m_view->removeFromSuperview();
    delete this;
}

bool CCEGLView::isOpenGLReady()
{
    return m_pSurface != nullptr;
}

void CCEGLView::swapBuffers()
{
    if (m_pSurface) {
        m_pSurface->swapBuffers();
    }
}

void CCEGLView::setIMEKeyboardState(bool open)
{
    if (open) {
        m_view->becomeFirstResponder();
    } else {
        m_view->resignFirstResponder();
    }
}

bool CCEGLView::makeCurrent()
{
    return m_pSurface && m_pSurface->makeCurrent();
}

bool CCEGLView::setContentScaleFactor(float contentScaleFactor)
{
    m_fScaleX = m_fScaleY = contentScaleFactor;
    // A layout asked for now happens at the run loop's next pass, as a view's layout does.
    std::weak_ptr<char> alive = m_alive;
    host::MainQueue::shared().post([this, alive] {
        if (!alive.expired()) {
            layoutSubviews();
        }
    });
    return true;
}

void CCEGLView::layoutSubviews()
{
    if (!m_pSurface) {
        return;
    }
    m_surfaceWidth = m_pSurface->width();
    m_surfaceHeight = m_pSurface->height();
    CCLog("tern2d: surface size: %dx%d", m_surfaceWidth, m_surfaceHeight);
    // GL draws the picture up from the surface's bottom edge at the frame's size, which stays the launch
    // size: on a taller surface the picture lies lower, on a shorter one its top is cut off. The native
    // view goes with it, so a touch reaches what is drawn under it and the engine's native text fields
    // stay over their place in the picture. The native screens keep the window's top-left place; taking
    // the picture up to them instead would mean moving every viewport the engine and the game set
    // (DECISIONS D9).
    const float scale = m_view->contentScaleFactor();
    m_view->restAt((static_cast<float>(m_surfaceHeight) - getFrameSize().height) / scale,
                   static_cast<float>(m_surfaceWidth) / scale);
    host::logGLErrors("CCEGLView::layoutSubviews", 1);

    CCDirector *director = CCDirector::sharedDirector();
    if (director->getOpenGLView() == this) {
        makeCurrent();
        director->drawScene();
    }
}

void CCEGLView::handlePointer(const host::PointerEvent &event)
{
    // The surface spans the window: its pixels over the screen scale are window points. In a window the
    // touch goes to whatever view it lands on (a native screen over the game takes it).
    const float scale = m_view->contentScaleFactor();
    if (host::ui::Window *window = m_view->window()) {
        window->sendPointer(event, scale);
        return;
    }
    // A view in no window takes the touch itself, the surface standing for its superview.
    const host::ui::Point location = m_view->convertFromSuperview(host::ui::Point{event.x / scale, event.y / scale});
    const std::vector<host::ui::Touch> touches{host::ui::Touch{kPointerTouchId, location}};
    switch (event.phase) {
    case host::PointerEvent::Began:
        m_view->touchesBegan(touches);
        break;
    case host::PointerEvent::Moved:
        m_view->touchesMoved(touches);
        break;
    case host::PointerEvent::Ended:
        m_view->touchesEnded(touches);
        break;
    case host::PointerEvent::Cancelled:
        m_view->touchesCancelled(touches);
        break;
    }
}

void CCEGLView::handleWheelEvent(const host::WheelEvent &event)
{
    // As the pointer: in a window the wheel goes to whatever view is under it (a native screen over the
    // game takes it); a view in no window takes it itself.
    const float scale = m_view->contentScaleFactor();
    if (host::ui::Window *window = m_view->window()) {
        window->sendWheel(event, scale);
        return;
    }
    const host::ui::Point p = m_view->convertFromSuperview(host::ui::Point{event.x / scale, event.y / scale});
    handleWheel(p.x * scale, p.y * scale, event.notchesX, event.notchesY);
}

bool CCEGLView::handleWheel(float x, float y, float notchesX, float notchesY)
{
    CCDirector *director = CCDirector::sharedDirector();
    if (director->getOpenGLView() != this || !(m_fScaleY > 0)) {
        return false;
    }
    const CCPoint world = director->convertToGL(CCPoint(mapX(x), mapY(y)));
    // A notch is the same distance on screen as in the native views: points to pixels to GL points.
    const float step = host::ui::View::kWheelNotch * m_view->contentScaleFactor() / m_fScaleY;
    return CCScrollWheelDispatcher::dispatchToRunningScene(world, notchesX, notchesY, step);
}

} // namespace tern2d
