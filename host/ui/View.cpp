#include "ui/View.h"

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
    for (const std::shared_ptr<View> &child : m_subviews) {
        child->m_superview = nullptr;
    }
}

bool View::addSubview(const std::shared_ptr<View> &view)
{
    if (!view || view.get() == this || isDescendantOf(view.get())) {
        return false;
    }
    const std::shared_ptr<View> keep = view;
    view->removeFromSuperview();
    view->m_superview = this;
    m_subviews.push_back(view);
    return true;
}

void View::removeFromSuperview()
{
    View *parent = m_superview;
    if (!parent) {
        return;
    }
    m_superview = nullptr;
    auto &siblings = parent->m_subviews;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::shared_ptr<View> &v) { return v.get() == this; });
    if (it != siblings.end()) {
        // Moved out first: erasing may destroy this view.
        std::shared_ptr<View> self = std::move(*it);
        siblings.erase(it);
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

} // namespace ui
} // namespace host
