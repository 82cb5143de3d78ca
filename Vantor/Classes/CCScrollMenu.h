// A menu placed inside a scroll view: touches that start outside the view's visible area pass it by, and a
// touch during which the view was dragged releases the pressed item instead of activating it.
#pragma once

#include "menu_nodes/CCMenu.h"

namespace tern2d {
namespace extension {
class CCScrollView;
}
} // namespace tern2d

// The nearest ancestor of `node` that is a scroll view, or null.
tern2d::extension::CCScrollView *getParentScrollView(tern2d::CCNode *node);

// Main thread only. The scroll view must be offered touches before the menu (a lower touch priority than
// the menu's) so that its drag state is known when the menu looks at it.
class CCScrollMenu : public tern2d::CCMenu
{
public:
    // An empty menu, autoreleased; null on failure.
    static CCScrollMenu *create();

    virtual bool ccTouchBegan(tern2d::CCTouch *touch, tern2d::CCEvent *event) override;
    virtual void ccTouchMoved(tern2d::CCTouch *touch, tern2d::CCEvent *event) override;
    virtual void ccTouchEnded(tern2d::CCTouch *touch, tern2d::CCEvent *event) override;

protected:
    // Found again at each touch; not retained.
    tern2d::extension::CCScrollView *m_pScrollView = nullptr;
    // Set once the scroll view reports a drag during the current touch.
    bool m_bMoved = false;
};
