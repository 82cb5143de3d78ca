// A full-window layer of menu items: tracks one touch, highlights the item under it, activates the item the
// touch ends on, and lays its items out in a column, a row or a grid.
#pragma once

#include <cstdarg>

#include "layers_scenes_transitions_nodes/CCLayer.h"

namespace tern2d {

class CCArray;
class CCMenuItem;

enum {
    // Menus are offered touches before ordinary layers (priority 0).
    kCCMenuHandlerPriority = -128,
};

enum tCCMenuState {
    kCCMenuStateWaiting = 0,
    kCCMenuStateTrackingTouch = 1,
};

// Registers as a one-by-one touch delegate at kCCMenuHandlerPriority that swallows the touches it claims.
// The menu's origin is the window's centre: layouts place items relative to it. Main thread only.
class CCMenu : public CCLayerRGBA
{
public:
    CCMenu();

    // An empty menu.
    static CCMenu *create();
    // The items up to a terminating null, in argument order.
    static CCMenu *create(CCMenuItem *item, ...);
    static CCMenu *createWithItem(CCMenuItem *item);
    static CCMenu *createWithItems(CCMenuItem *firstItem, va_list args);
    // Null when the layer cannot be made (no director); a null array gives an empty menu.
    static CCMenu *createWithArray(CCArray *items);

    virtual bool init() override;
    // Each item becomes a child with its index as z order.
    bool initWithArray(CCArray *items);

    // Any node may be added; only menu items take touches.
    virtual void addChild(CCNode *child) override;
    virtual void addChild(CCNode *child, int zOrder) override;
    virtual void addChild(CCNode *child, int zOrder, int tag) override;
    // Removing the selected item forgets it (it is not told unselected).
    using CCLayerRGBA::removeChild;
    virtual void removeChild(CCNode *child, bool cleanup) override;
    virtual void removeAllChildrenWithCleanup(bool cleanup) override;

    // Sums of the children's scaled sizes with `padding` between them, centred on the origin.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // `rows` holds CCInteger counts of items per row from the top; the window width spreads the columns.
    // A null or empty list, or a count of 0 or less, skips the layout (logged); children beyond the
    // counts keep their positions.
    void alignItemsInColumnsWithArray(CCArray *rows);
    // `columns` holds CCInteger counts of items per column from the left; the same refusals.
    void alignItemsInRowsWithArray(CCArray *columns);

    // Changes the priority of the existing registration only; ignored while the menu is not registered.
    void setHandlerPriority(int newPriority);

    virtual void registerWithTouchDispatcher() override;
    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;

    // Unselects the item being tracked before the layer leaves.
    virtual void onExit() override;

    // A menu does not premultiply: ignored, and false.
    virtual void setOpacityModifyRGB(bool value) override;
    virtual bool isOpacityModifyRGB() override;

    virtual bool isEnabled();
    virtual void setEnabled(bool value);

protected:
    // The first enabled, visible item (in children order) whose box holds the touch, or null.
    CCMenuItem *itemForTouch(CCTouch *touch);

    bool m_bEnabled;
    tCCMenuState m_eState;
    CCMenuItem *m_pSelectedItem; // not retained; a child while set
};

} // namespace tern2d
