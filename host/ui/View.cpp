#include "ui/View.h"

#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

#include <algorithm>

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
    if (!view || view.get() == this || isDescendantOf(view.get())) {
        return false;
    }
    const std::shared_ptr<View> keep = view;
    Window *oldWindow = view->window();
    if (view->m_superview != this && oldWindow && oldWindow != window()) {
        oldWindow->subtreeWillLeave(*view);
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
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
    if (view->window() != oldWindow) {
        view->notifyMovedToWindow();
    }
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
        notifyMovedToWindow();
    }
}

void View::notifyMovedToWindow()
{
    didMoveToWindow();
    // A copy: a view may change its subviews when it hears of the move.
    const std::vector<std::shared_ptr<View>> children = m_subviews;
    for (const std::shared_ptr<View> &child : children) {
        child->notifyMovedToWindow();
    }
}

bool View::isDescendantOf(const View *view) const
{
    for (const View *v = this; v; v = v->m_superview) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

Window *View::window() const
{
    const View *root = this;
    while (root->m_superview) {
        root = root->m_superview;
    }
    return dynamic_cast<Window *>(const_cast<View *>(root));
}

Point View::convertFromWindow(const Point &point) const
{
    Point p = point;
    for (const View *v = this; v->m_superview; v = v->m_superview) {
        p.x -= v->m_frame.x;
        p.y -= v->m_frame.y;
    }
    return p;
}

Point View::convertToWindow(const Point &point) const
{
    Point p = point;
    for (const View *v = this; v->m_superview; v = v->m_superview) {
        p.x += v->m_frame.x;
        p.y += v->m_frame.y;
    }
    return p;
}

bool View::pointInside(const Point &point) const
{
    return point.x >= 0 && point.y >= 0 && point.x < m_frame.width && point.y < m_frame.height;
}

bool View::endEditing(bool force)
{
    Window *w = window();
    View *responder = w ? w->firstResponder() : nullptr;
    if (!responder || !responder->isDescendantOf(this)) {
        return true;
    }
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
        m_needsLayout = false;
        if (m_willLayout) {
            const std::function<void()> handler = m_willLayout;
            handler();
        }
        layoutSubviews();
    }
    const std::vector<std::shared_ptr<View>> children = m_subviews;
    for (const std::shared_ptr<View> &child : children) {
        child->layoutIfNeeded();
    }
}

std::shared_ptr<View> View::hitTest(const Point &point)
{
    if (m_hidden || !m_userInteractionEnabled || !pointInside(point)) {
        return nullptr;
    }
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        const Rect &f = (*it)->m_frame;
        if (std::shared_ptr<View> hit = (*it)->hitTest(Point{point.x - f.x, point.y - f.y})) {
            return hit;
        }
    }
    return shared_from_this();
}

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
    return findFirst([&text](const View &v) { return v.text() == text && !text.empty(); });
}

std::shared_ptr<View> View::findViewWithTag(int tag)
{
    return findFirst([tag](const View &v) { return v.m_tag == tag; });
}

std::shared_ptr<Label> Label::create(const std::string &text, const Rect &frame)
{
    return std::shared_ptr<Label>(new Label(text, frame));
}

void Label::setText(const std::string &text)
{
    if (text != m_text) {
        m_text = text;
        setNeedsDisplay();
        if (m_onText) {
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

Label::Label(const std::string &text, const Rect &frame)
    : View(frame)
    , m_text(text)
{
    setUserInteractionEnabled(false);
}

bool Label::isKindOfClass(const std::string &className) const
{
    return className == "Label" || View::isKindOfClass(className);
}

} // namespace ui
} // namespace host
