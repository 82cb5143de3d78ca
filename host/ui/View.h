// The retained view tree of the native screens: views with frames and subviews, found from tests by
// their text or tag. Drawing comes later; for now the tree holds what would be shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace host {
namespace ui {

// In points, relative to the superview's top-left corner (y grows downward).
struct Rect
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// Main thread only. A superview retains its subviews; a view knows its superview without retaining it.
class View : public std::enable_shared_from_this<View>
{
public:
    static std::shared_ptr<View> create(const Rect &frame = Rect());
    virtual ~View();

    const Rect &frame() const { return m_frame; }
    void setFrame(const Rect &frame) { m_frame = frame; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    // Puts `view` in front of the other subviews, taking it from its old superview. Refused (false) for
    // null, for this view itself and for an ancestor of this view, which would make a cycle.
    bool addSubview(const std::shared_ptr<View> &view);
    // Takes the view out of its superview, which may release the last reference to it.
    void removeFromSuperview();
    View *superview() const { return m_superview; }
    // Back to front.
    const std::vector<std::shared_ptr<View>> &subviews() const { return m_subviews; }
    bool isDescendantOf(const View *view) const;

    // The text the view shows (a label's text, a button's title); empty for a plain view.
    virtual std::string text() const { return std::string(); }

    // The first visible view of this subtree, this view included, whose text is `text` or whose tag is
    // `tag`; subviews are searched front to back, depth first. Null when there is none.
    std::shared_ptr<View> findViewByText(const std::string &text);
    std::shared_ptr<View> findViewWithTag(int tag);

protected:
    explicit View(const Rect &frame);

private:
    template <class Match>
    std::shared_ptr<View> findFirst(const Match &match);

    Rect m_frame;
    int m_tag = 0;
    bool m_hidden = false;
    View *m_superview = nullptr;
    std::vector<std::shared_ptr<View>> m_subviews;
};

// A view that shows one text.
class Label : public View
{
public:
    static std::shared_ptr<Label> create(const std::string &text, const Rect &frame = Rect());
    std::string text() const override { return m_text; }
    void setText(const std::string &text) { m_text = text; }

protected:
    Label(const std::string &text, const Rect &frame) : View(frame), m_text(text) {}

private:
    std::string m_text;
};

} // namespace ui
} // namespace host
