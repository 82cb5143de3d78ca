/*
 * Keeps a tree of views and runs the walks over it: attaching and detaching, converting points,
 * finding the view under a touch, layout, display and resizing. A parent owns its subviews through
 * shared pointers, while each child holds a plain pointer back, so both sides must change
 * together. The window is found by climbing to the root, which is why leaving a window is
 * announced before the links change and arriving after. Handlers can alter the tree in the middle
 * of a walk, so walks that run them work on copies of the lists and hold the view alive. Label
 * adds text whose changes ask for a redraw.
 */
#include "ui/View.h"

#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace ui {

std::shared_ptr<View> View::create(const Rect &frame)
{
    return std::shared_ptr<View>(new View(frame));
}

View::View(const Rect &frame)
    : m_frame(frame)
{
}

// Recognisers and subviews may be owned elsewhere too and outlive this view, so their plain
// pointers back to it are cleared.
View::~View()
{
    for (const std::shared_ptr<TapGestureRecognizer> &recognizer : m_recognizers) {
        recognizer->m_view = nullptr;
    }
    if (m_rotationPeriod > 0) {
        setRepeatingRotation(0);
    }
    for (const std::shared_ptr<View> &child : m_subviews) {
        child->m_superview = nullptr;
    }
}

bool View::isKindOfClass(const std::string &className) const
{
    return className == "View";
}

bool View::addSubview(const std::shared_ptr<View> &view)
{
    return insertSubview(view, m_subviews.size());
}

bool View::insertSubview(const std::shared_ptr<View> &view, size_t index)
{
    // Putting a view into itself or into one of its own descendants would close a loop, and the
    // climbs to the root, as in window(), would then not end.
    if (!view || view.get() == this || isDescendantOf(view.get())) {
        return false;
    }
    // Erasing the view from its old parent's list may drop the last other reference to it.
    const std::shared_ptr<View> keep = view;
    Window *oldWindow = view->window();
    // Moved inside its window into another view: not an arrival, but it may come into sight or go out of it.
    const bool movesInside = view->m_superview != this && oldWindow && oldWindow == window();
    // Told before any link changes, while the old window can still be reached from the view.
    if (view->m_superview != this && oldWindow && oldWindow != window()) {
        oldWindow->subtreeWillLeave(*view);
    } else if (movesInside) {
        oldWindow->subtreeWillMove(*view, *this);
    }
    if (View *parent = view->m_superview) {
        auto &siblings = parent->m_subviews;
        auto it = std::find(siblings.begin(), siblings.end(), view);
        if (it != siblings.end()) {
            siblings.erase(it);
        }
    }
    view->m_superview = this;
    setNeedsDisplay();
    // The index counts places after the view has left its old position. Adding a view again to a
    // parent of three passes 3, but only two are left by now, so it is clamped to 2, the end.
    // Inserting a of [a, b, c] at 2 gives [b, c, a].
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
    // Also true when the new parent is in no window: nothing is told of an arrival then, but the
    // views still hear that their window changed.
    if (view->window() != oldWindow) {
        if (Window *now = view->window()) {
            now->subtreeDidArrive(*view);
        }
        view->notifyMovedToWindow();
    } else if (movesInside) {
        oldWindow->subtreeDidMove(*view);
    }
    didAddSubview(*view);
    return true;
}

void View::removeFromSuperview()
{
    View *parent = m_superview;
    if (!parent) {
        return;
    }
    // Kept until the end: erasing may release the last reference to this view.
    const std::shared_ptr<View> self = shared_from_this();
    Window *oldWindow = window();
    if (oldWindow) {
        // Must come before m_superview is cleared, since the window is told while this view still
        // belongs to its tree.
        oldWindow->subtreeWillLeave(*this);
    }
    m_superview = nullptr;
    setNeedsDisplay();
    auto &siblings = parent->m_subviews;
    auto it = std::find(siblings.begin(), siblings.end(), self);
    if (it != siblings.end()) {
        siblings.erase(it);
    }
    if (oldWindow) {
        // By now window() no longer leads to the old window, so didMoveToWindow sees the new
        // state. A view that was in no window hears nothing.
        notifyMovedToWindow();
    }
}

// Tells this view first and then its subviews, depth first. The copied list also keeps each child
// alive until its turn.
void View::notifyMovedToWindow()
{
    didMoveToWindow();
    // A copy: a view may change its subviews when it hears of the move.
    const std::vector<std::shared_ptr<View>> children = m_subviews;
    for (const std::shared_ptr<View> &child : children) {
        child->notifyMovedToWindow();
    }
}

// A view counts as its own descendant; insertSubview and endEditing rely on that.
bool View::isDescendantOf(const View *view) const
{
    for (const View *v = this; v; v = v->m_superview) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

// Climbs to the root and returns it if it is a Window, else null, as for a detached tree. A Window
// without a superview returns itself.
Window *View::window() const
{
    const View *root = this;
    while (root->m_superview) {
        root = root->m_superview;
    }
    return dynamic_cast<Window *>(const_cast<View *>(root));
}

Point View::convertFromSuperview(const Point &point) const
{
    Point p{point.x - m_frame.x, point.y - m_frame.y};
    const Transform &t = m_transform;
    if (t.isIdentity()) {
        return p;
    }
    // Inverse of: superview point = origin + centre + M (local - centre) + (tx, ty).
    const float cx = m_frame.width / 2;
    const float cy = m_frame.height / 2;
    const float det = t.a * t.d - t.b * t.c;
    if (det == 0) {
        // A transform that flattens the view: no point of the superview lies on it.
        return Point{std::nanf(""), std::nanf("")};
    }
    const float vx = p.x - cx - t.tx;
    const float vy = p.y - cy - t.ty;
    // Undoes the matrix about the centre. With frame (10, 20, 100, 50) and a quarter turn (a 0, b
    // 1, c -1, d 0), the superview's (70, 45) gives vx 10, vy 0 and det 1, hence the local point
    // (50, 15).
    return Point{cx + (t.d * vx - t.c * vy) / det, cy + (-t.b * vx + t.a * vy) / det};
}

// The inverse of convertFromSuperview: the transform acts about the centre and the frame's origin
// is added last. Doubling a view of 100 x 50 puts its local (0, 0) at (-50, -25) from that origin,
// so it grows equally on all sides.
Point View::convertToSuperview(const Point &point) const
{
    const Transform &t = m_transform;
    Point p = point;
    if (!t.isIdentity()) {
        const float cx = m_frame.width / 2;
        const float cy = m_frame.height / 2;
        const float vx = p.x - cx;
        const float vy = p.y - cy;
        p = Point{cx + t.a * vx + t.c * vy + t.tx, cy + t.b * vx + t.d * vy + t.ty};
    }
    return Point{p.x + m_frame.x, p.y + m_frame.y};
}

Point View::convertFromWindow(const Point &point) const
{
    // From the root's child down to this view; the root's own frame does not move its content.
    std::vector<const View *> chain;
    for (const View *v = this; v->m_superview; v = v->m_superview) {
        chain.push_back(v);
    }
    Point p = point;
    // The chain was gathered upwards, so it is read backwards: each step needs the point in the
    // coordinates of that view's superview.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        p = (*it)->convertFromSuperview(p);
    }
    return p;
}

// Climbs from this view and stops before the root, whose own frame is left out just as in
// convertFromWindow.
Point View::convertToWindow(const Point &point) const
{
    Point p = point;
    for (const View *v = this; v->m_superview; v = v->m_superview) {
        p = v->convertToSuperview(p);
    }
    return p;
}

bool View::pointInside(const Point &point) const
{
    // The left and top edges belong to the view, the right and bottom ones do not, so two views
    // side by side do not both claim the shared edge.
    return point.x >= 0 && point.y >= 0 && point.x < m_frame.width && point.y < m_frame.height;
}

// True when neither this view nor a descendant holds the keys afterwards; false only when the
// responder refuses and force is off.
bool View::endEditing(bool force)
{
    Window *w = window();
    View *responder = w ? w->firstResponder() : nullptr;
    if (!responder || !responder->isDescendantOf(this)) {
        return true;
    }
    // The return value alone is not enough, as resignFirstResponder can be overridden: the window
    // must also have let go of the responder.
    if (responder->resignFirstResponder() && w->firstResponder() != responder) {
        return true;
    }
    if (force) {
        w->forceResign(*responder);
        return true;
    }
    return false;
}

bool View::canPerformAction(const std::string &) const
{
    return false;
}

// Asks canPerformAction about each action, so a subclass shapes its menu by overriding that alone.
// The order offered is the order of this table.
std::vector<std::string> View::editMenuActions() const
{
    static const char *const kActions[] = {"cut:", "copy:", "paste:", "select:", "selectAll:"};
    std::vector<std::string> offered;
    for (const char *action : kActions) {
        if (canPerformAction(action)) {
            offered.push_back(action);
        }
    }
    return offered;
}

void View::setNeedsLayout()
{
    m_needsLayout = true;
    setNeedsDisplay();
}

void View::layoutIfNeeded()
{
    // Kept: a handler may drop the last other reference to this view.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    if (m_needsLayout) {
        // Cleared before the handler runs, so that a setNeedsLayout made during the layout stays
        // set for the next pass.
        m_needsLayout = false;
        if (m_willLayout) {
            // A copy, as the handler may replace m_willLayout while it is running.
            const std::function<void()> handler = m_willLayout;
            handler();
        }
        layoutSubviews();
    }
    // Copied after this view's own layout, so subviews added by it are laid out in the same pass,
    // from the parent down.
    const std::vector<std::shared_ptr<View>> children = m_subviews;
    for (const std::shared_ptr<View> &child : children) {
        child->layoutIfNeeded();
    }
}

std::shared_ptr<View> View::hitTest(const Point &point)
{
    // This ends the search for the whole subtree: a subview of a hidden or disabled view cannot be
    // hit, nor can the part of a subview that sticks out of its parent.
    if (m_hidden || !m_userInteractionEnabled || !pointInside(point)) {
        return nullptr;
    }
    // From the last subview to the first, so the later one wins where two overlap. If none is hit,
    // the view itself is.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        if (std::shared_ptr<View> hit = (*it)->hitTest((*it)->convertFromSuperview(point))) {
            return hit;
        }
    }
    return shared_from_this();
}

// Touches climb from the view hit until a view with recognisers takes them; views above that one
// hear nothing. With no recogniser up to the root, they are dropped.
void View::touchesBegan(const std::vector<Touch> &touches)
{
    if (!m_recognizers.empty()) {
        // The recognisers take the touches of their view; copies, as an action may change them.
        const std::vector<std::shared_ptr<TapGestureRecognizer>> recognizers = m_recognizers;
        const std::shared_ptr<View> keep = shared_from_this();
        for (const std::shared_ptr<TapGestureRecognizer> &recognizer : recognizers) {
            recognizer->touchesBegan(touches);
        }
        return;
    }
    if (m_superview) {
        m_superview->touchesBegan(touches);
    }
}

// The route is worked out anew on each call, so adding or removing recognisers between the phases
// of a touch changes who gets the later ones.
void View::touchesMoved(const std::vector<Touch> &touches)
{
    if (!m_recognizers.empty()) {
        // The recognisers take the touches of their view; copies, as an action may change them.
        const std::vector<std::shared_ptr<TapGestureRecognizer>> recognizers = m_recognizers;
        const std::shared_ptr<View> keep = shared_from_this();
        for (const std::shared_ptr<TapGestureRecognizer> &recognizer : recognizers) {
            recognizer->touchesMoved(touches);
        }
        return;
    }
    if (m_superview) {
        m_superview->touchesMoved(touches);
    }
}

void View::touchesEnded(const std::vector<Touch> &touches)
{
    if (!m_recognizers.empty()) {
        // The recognisers take the touches of their view; copies, as an action may change them.
        const std::vector<std::shared_ptr<TapGestureRecognizer>> recognizers = m_recognizers;
        // The action run by a recogniser may remove this view from the tree and drop its last
        // owner while the loop still runs.
        const std::shared_ptr<View> keep = shared_from_this();
        for (const std::shared_ptr<TapGestureRecognizer> &recognizer : recognizers) {
            recognizer->touchesEnded(touches);
        }
        return;
    }
    if (m_superview) {
        m_superview->touchesEnded(touches);
    }
}

void View::touchesCancelled(const std::vector<Touch> &touches)
{
    if (!m_recognizers.empty()) {
        // The recognisers take the touches of their view; copies, as an action may change them.
        const std::vector<std::shared_ptr<TapGestureRecognizer>> recognizers = m_recognizers;
        const std::shared_ptr<View> keep = shared_from_this();
        for (const std::shared_ptr<TapGestureRecognizer> &recognizer : recognizers) {
            recognizer->touchesCancelled(touches);
        }
        return;
    }
    if (m_superview) {
        m_superview->touchesCancelled(touches);
    }
}

// False means the wheel was not taken; a view that scrolls overrides this.
bool View::scrollWheel(const Point &, float, float)
{
    return false;
}

// Fails outside a window. A view that already has the keys succeeds at once, without asking
// canBecomeFirstResponder or the window again.
bool View::becomeFirstResponder()
{
    Window *w = window();
    if (!w) {
        return false;
    }
    if (w->firstResponder() == this) {
        return true;
    }
    return canBecomeFirstResponder() && w->makeFirstResponder(*this);
}

bool View::becomeFirstResponderFromClick()
{
    // The screen's handlers may drop the last other reference to this view.
    const std::shared_ptr<View> keep = shared_from_this();
    const bool hadTheKeys = isFirstResponder();
    // Asked twice, because a handler run by the change may have passed the keys on before it
    // returned.
    if (!becomeFirstResponder() || !isFirstResponder()) {
        return false;
    }
    // The screen's own move (a lift as the field began) has set its offsets already, animated: the box is
    // brought from where that move ends, which is what shows once things settle. Without a box a click
    // moves only what the screen moves.
    if (!hadTheKeys && shownWith()) {
        window()->scrollIntoSight(*this);
    }
    return true;
}

// Without a window there are no keys to give up, so this succeeds.
bool View::resignFirstResponder()
{
    Window *w = window();
    return !w || w->resignFirstResponder(*this);
}

bool View::isFirstResponder() const
{
    Window *w = window();
    return w && w->firstResponder() == this;
}

// Tests a view before its subviews, and later subviews before earlier ones, in hitTest's order. A
// hidden view is left out with everything below it.
template <class Match>
std::shared_ptr<View> View::findFirst(const Match &match)
{
    if (m_hidden) {
        return nullptr;
    }
    if (match(*this)) {
        return shared_from_this();
    }
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        if (std::shared_ptr<View> found = (*it)->findFirst(match)) {
            return found;
        }
    }
    return nullptr;
}

std::shared_ptr<View> View::findViewByText(const std::string &text)
{
    // Views without text all report an empty string, so an empty search matches none of them.
    return findFirst([&text](const View &v) { return v.text() == text && !text.empty(); });
}

std::shared_ptr<View> View::findViewWithTag(int tag)
{
    return findFirst([tag](const View &v) { return v.m_tag == tag; });
}

// Unlike findViewWithTag, this also looks into hidden views and goes from the first subview to the
// last, so where a tag is used twice the two can return different views.
std::shared_ptr<View> View::viewWithTag(int tag)
{
    if (m_tag == tag) {
        return shared_from_this();
    }
    for (const std::shared_ptr<View> &child : m_subviews) {
        if (std::shared_ptr<View> found = child->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

void View::drawRect(const Rect &) {}

void View::displayIfNeeded()
{
    // Kept: a builder may drop the last other reference to this view.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    // A hidden view keeps its pending pass, and so do its subviews, until a call finds it shown.
    if (m_hidden) {
        return;
    }
    // A view without area also keeps its pass for later, but its subviews are still visited below.
    if (m_needsDisplayPass && m_frame.width > 0 && m_frame.height > 0) {
        drawRect(Rect{0, 0, m_frame.width, m_frame.height});
        // Cleared after the builder: what it changes on this view belongs to this pass.
        m_needsDisplayPass = false;
    }
    const std::vector<std::shared_ptr<View>> children = m_subviews;
    for (const std::shared_ptr<View> &child : children) {
        child->displayIfNeeded();
    }
}

// To be called once the new frame is in place: autoresize takes the old size from here and reads
// the new one from the superview.
void View::resizeSubviews(float oldWidth, float oldHeight)
{
    const std::vector<std::shared_ptr<View>> children = m_subviews;
    for (const std::shared_ptr<View> &child : children) {
        child->autoresize(oldWidth, oldHeight);
    }
}

namespace {

// One axis of autoresizing: the superview grew by `delta`; the flexible parts share it in proportion
// to their lengths (negative lengths weigh nothing), evenly when those are all zero.
void shareDelta(float delta, float before, float size, float after, bool flexBefore, bool flexSize, bool flexAfter,
                float &newBefore, float &newSize)
{
    newBefore = before;
    newSize = size;
    const int count = int(flexBefore) + int(flexSize) + int(flexAfter);
    if (count == 0 || delta == 0) {
        return;
    }
    const float wb = flexBefore ? std::max(0.0f, before) : 0;
    const float ws = flexSize ? std::max(0.0f, size) : 0;
    const float wa = flexAfter ? std::max(0.0f, after) : 0;
    const float sum = wb + ws + wa;
    const auto part = [&](bool flexible, float weight) {
        if (!flexible) {
            return 0.0f;
        }
        // When a child fills its parent's 200 and only its margins are flexible, both weigh 0;
        // growth to 300 is then halved and moves the child to 50.
        return sum > 0 ? delta * weight / sum : delta / count;
    };
    newBefore = before + part(flexBefore, wb);
    // Shrinking stops at zero length, while the position may become negative. The far margin is
    // not returned, as it is whatever remains.
    newSize = std::max(0.0f, size + part(flexSize, ws));
}

} // namespace

void View::autoresize(float oldWidth, float oldHeight)
{
    if (!m_superview || m_autoresizingMask == 0) {
        return;
    }
    const Rect &parent = m_superview->m_frame;
    const int m = m_autoresizingMask;
    Rect f = m_frame;
    // The far margin is what the old width leaves. With x 20 and width 120 in 200, it is 60; if
    // the parent grows to 290 with width and right margin flexible, 90 is shared 120 to 60, so the
    // width becomes 180 and x stays. The lengths go in by value, so writing f.x and f.width does
    // not disturb the sums.
    shareDelta(parent.width - oldWidth, f.x, f.width, oldWidth - f.x - f.width, m & kFlexibleLeftMargin,
               m & kFlexibleWidth, m & kFlexibleRightMargin, f.x, f.width);
    shareDelta(parent.height - oldHeight, f.y, f.height, oldHeight - f.y - f.height, m & kFlexibleTopMargin,
               m & kFlexibleHeight, m & kFlexibleBottomMargin, f.y, f.height);
    if (f.x != m_frame.x || f.y != m_frame.y || f.width != m_frame.width || f.height != m_frame.height) {
        setFrame(f);
    }
}

std::shared_ptr<Label> Label::create(const std::string &text, const Rect &frame)
{
    return std::shared_ptr<Label>(new Label(text, frame));
}

void Label::setText(const std::string &text)
{
    // Setting the same text again neither redraws nor runs the handler, which also ends a handler
    // that sets the same text back.
    if (text != m_text) {
        m_text = text;
        setNeedsDisplay();
        if (m_onText) {
            // A copy, as the handler may replace m_onText while it is running.
            const auto handler = m_onText;
            handler(m_text);
        }
    }
}

void Label::setFont(const std::string &family, float size, bool bold)
{
    m_family = family;
    m_fontSize = size;
    m_bold = bold;
    setNeedsDisplay();
}

void Label::setTextColor(const Color &color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setAlignment(Alignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    m_lines = lines < 0 ? 0 : lines;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

Label::Label(const std::string &text, const Rect &frame)
    : View(frame)
    , m_text(text)
{
    // hitTest skips a label unless this is turned on later, so a touch on it goes to the view
    // behind.
    setUserInteractionEnabled(false);
}

bool Label::isKindOfClass(const std::string &className) const
{
    return className == "Label" || View::isKindOfClass(className);
}

} // namespace ui
} // namespace host
