// Holds a view for the length of a call that sends events.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {
namespace ui {

// A listener may take the view out of its tree, dropping the last reference while the view's own call
// is still running: the view then lives until that call returns.
class ViewKeepAlive
{
public:
    explicit ViewKeepAlive(CCObject *view) : m_pView(view) { m_pView->retain(); }
    ~ViewKeepAlive() { m_pView->release(); }
    ViewKeepAlive(const ViewKeepAlive &) = delete;
    ViewKeepAlive &operator=(const ViewKeepAlive &) = delete;

private:
    CCObject *m_pView;
};

} // namespace ui
} // namespace tern2d
