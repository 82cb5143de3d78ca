// The retained view tree of the native screens: views with frames and subviews, hit-testing and touch
// delivery, the first responder, and lookup by text or tag for tests. Drawing comes later; for now the
// tree holds what would be shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace host {
namespace ui {

struct Point
{
    float x = 0;
    float y = 0;
};

// In points, relative to the superview's top-left corner (y grows downward).
struct Rect
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// One finger on the screen. The location is in window points (the root view's coordinates).
struct Touch
{
    int id = 0;
    Point location;
};

class TextInput;
class Window;

// Main thread only. A superview retains its subviews; a view knows its superview without retaining it.
class View : public std::enable_shared_from_this<View>
{
public:
    static std::shared_ptr<View> create(const Rect &frame = Rect());
    virtual ~View();

    // Class identity by name, for callers that look a class up by its name instead of its type: true for
    // this class's name and the names of its base classes ("View" here).
    virtual bool isKindOfClass(const std::string &className) const;

    const Rect &frame() const { return m_frame; }
    void setFrame(const Rect &frame) { m_frame = frame; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    // A view that ignores touches lets them through to what is behind it (labels do).
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }

    // Puts `view` in front of the other subviews, taking it from its old superview. Refused (false) for
    // null, for this view itself and for an ancestor of this view, which would make a cycle.
    bool addSubview(const std::shared_ptr<View> &view);
    // The same at `index` in the back-to-front order (0 is behind every other subview; past the end is
    // in front).
    bool insertSubview(const std::shared_ptr<View> &view, size_t index);
    // Takes the view out of its superview, which may release the last reference to it. A first
    // responder inside the removed subtree resigns first.
    void removeFromSuperview();
    View *superview() const { return m_superview; }
    // Back to front.
    const std::vector<std::shared_ptr<View>> &subviews() const { return m_subviews; }
    bool isDescendantOf(const View *view) const;
    // The window at the root of this view's tree; null while the tree hangs in no window.
    Window *window() const;

    // Between window points (the root's coordinates) and this view's own (origin at its top-left).
    Point convertFromWindow(const Point &point) const;
    Point convertToWindow(const Point &point) const;
    // `point` in this view's coordinates.
    bool pointInside(const Point &point) const;
    // The front-most, deepest visible view of this subtree that takes touches and contains `point` (in
    // this view's coordinates); null when there is none.
    std::shared_ptr<View> hitTest(const Point &point);

    // Touches that began on this view (hit-testing chose it). A view that does not handle them passes
    // them to its superview, as the next responder.
    virtual void touchesBegan(const std::vector<Touch> &touches);
    virtual void touchesMoved(const std::vector<Touch> &touches);
    virtual void touchesEnded(const std::vector<Touch> &touches);
    virtual void touchesCancelled(const std::vector<Touch> &touches);

    // The first responder of a window receives the keyboard's typing when it has a text input. Only a
    // view in a window can become first responder; the previous one resigns first, and a refusal to
    // resign keeps it. The keyboard shows while the first responder takes text (see Keyboard).
    virtual bool canBecomeFirstResponder() { return false; }
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() { return true; }
    // True when this view is no longer the first responder afterwards.
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // What the keyboard types into while this view is first responder; null for views that take no text.
    virtual TextInput *textInput() { return nullptr; }

    // The text the view shows (a label's text, a button's title); empty for a plain view.
    virtual std::string text() const { return std::string(); }

    // The first visible view of this subtree, this view included, whose text is `text` or whose tag is
    // `tag`; subviews are searched front to back, depth first. Null when there is none.
    std::shared_ptr<View> findViewByText(const std::string &text);
    std::shared_ptr<View> findViewWithTag(int tag);

protected:
    explicit View(const Rect &frame);

    // The view joined a window or left one (window() tells which); called for every view of a subtree
    // that moves, parents before children.
    virtual void didMoveToWindow() {}

private:
    template <class Match>
    std::shared_ptr<View> findFirst(const Match &match);
    void notifyMovedToWindow();

    Rect m_frame;
    int m_tag = 0;
    bool m_hidden = false;
    bool m_userInteractionEnabled = true;
    View *m_superview = nullptr;
    std::vector<std::shared_ptr<View>> m_subviews;
};

// A view that shows one text. It takes no touches.
class Label : public View
{
public:
    static std::shared_ptr<Label> create(const std::string &text, const Rect &frame = Rect());
    bool isKindOfClass(const std::string &className) const override;
    std::string text() const override { return m_text; }
    void setText(const std::string &text) { m_text = text; }

protected:
    Label(const std::string &text, const Rect &frame);

private:
    std::string m_text;
};

} // namespace ui
} // namespace host
