/*
 * Decides on each touch whether a menu inside a scroll view should react. The start of a touch
 * looks up the enclosing view and tests its bounds, moves record whether the view was dragged, and
 * the end turns into a cancel if it was.
 */
#include "CCScrollMenu.h"

#include "GUI/CCScrollView/CCScrollView.h"
#include "touch_dispatcher/CCTouch.h"

using namespace tern2d;
using tern2d::extension::CCScrollView;

CCScrollView *getParentScrollView(CCNode *node)
{
    for (CCNode *ancestor = node ? node->getParent() : nullptr; ancestor; ancestor = ancestor->getParent()) {
        if (CCScrollView *view = dynamic_cast<CCScrollView *>(ancestor)) {
            return view;
        }
    }
    return nullptr;
}

CCScrollMenu *CCScrollMenu::create()
{
    CCScrollMenu *menu = new CCScrollMenu();
    if (!menu->initWithArray(nullptr)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool CCScrollMenu::ccTouchBegan(CCTouch *touch, CCEvent *event)
{
    if (getParent()) {
        m_pScrollView = getParentScrollView(this);
        if (m_pScrollView && touch) {
            // The touch is converted to the view's own space, so the visible area starts at (0, 0)
            // however the content is scrolled.
            const CCPoint local = m_pScrollView->convertToNodeSpace(touch->getLocation());
            const CCSize visible = m_pScrollView->boundingBox().size;
            if (!CCRect(0, 0, visible.width, visible.height).containsPoint(local)) {
                return false;
            }
        }
    }
    // Cleared for each accepted touch, or an earlier drag would cancel this tap.
    m_bMoved = false;
    return CCMenu::ccTouchBegan(touch, event);
}

void CCScrollMenu::ccTouchMoved(CCTouch *touch, CCEvent *event)
{
    // Once set, the flag stays set until the next accepted touch, whatever the view reports later.
    if (!m_bMoved && m_pScrollView) {
        m_bMoved = m_pScrollView->isTouchMoved();
    }
    CCMenu::ccTouchMoved(touch, event);
}

void CCScrollMenu::ccTouchEnded(CCTouch *touch, CCEvent *event)
{
    if (m_bMoved) {
        CCMenu::ccTouchCancelled(touch, event);
    } else {
        CCMenu::ccTouchEnded(touch, event);
    }
}
