// The pet carousel: a scroll view whose items shrink and fade with their distance from the middle,
// that glides to the nearest item when a fling ends, and that can play a sound once per drag.
#pragma once

#include <string>

#include "GUI/CCScrollView/CCScrollView.h"

class PetScrollViewDelegate;

// Sets the opacity of the node when it is a CCNodeRGBA, then of every descendant, in child order.
// Nothing for a null node.
void setNodeOpacity(tern2d::CCNode *node, unsigned char opacity);

// Main thread only.
class PetScrollView : public tern2d::extension::CCScrollView
{
public:
    PetScrollView();
    // Releases the delegate it holds.
    virtual ~PetScrollView();

    // Autoreleased, with its layout delegate; null when initialisation fails.
    static PetScrollView *create();

    // A null path is ignored; an empty one plays nothing.
    void setSoundPath(const char *path);
    // The path last set, "" before any (named as the scripts know it).
    const char *GetSoudPath() const { return m_strSoundPath.c_str(); }

    // Where the current touch began, in OpenGL coordinates.
    tern2d::CCPoint getTouchBeganPoint() const { return m_tTouchBeganPoint; }
    // Takes the container's children as the items and lays them out at once.
    void setScrollViewChildren();
    // 1-based index of the item resting in the middle.
    int getShowIdx();
    // Jumps (no animation) so that item i (0-based) is in the middle.
    void scrollToIdx(int i);
    // Adds the delegate node as a child of `parent`; null is ignored.
    void setDelegateParent(tern2d::CCNode *parent);

    PetScrollViewDelegate *getPetDelegate() { return m_pPetDelegate; }
    // The fling speed, in points per frame; zero when the view is at rest or held.
    tern2d::CCPoint getScrollDistance() const { return m_tScrollDistance; }
    bool isSoundPlayed() const { return m_bSoundPlayed; }

    virtual bool ccTouchBegan(tern2d::CCTouch *touch, tern2d::CCEvent *event) override;
    virtual void ccTouchMoved(tern2d::CCTouch *touch, tern2d::CCEvent *event) override;
    virtual void ccTouchEnded(tern2d::CCTouch *touch, tern2d::CCEvent *event) override;
    // The desktop's wheel turns the carousel by whole items: each turn (toward the person or to the right)
    // brings the next pet to rest in the middle, the other way the previous one, never past the first or
    // the last; the pet resting there is reported as after a fling.
    virtual bool scrollWheel(const tern2d::CCPoint &worldPoint, float notchesX, float notchesY,
                             float worldStep) override;

protected:
    // Per-frame fling step after a drag; when it stops, glides to the nearest item.
    void decelerateToItem(float dt);

private:
    std::string m_strSoundPath;
    tern2d::CCPoint m_tTouchBeganPoint;
    bool m_bSoundPlayed;
    // Retained: the scripts may attach it to a parent late or never, and the view must not outlive it.
    PetScrollViewDelegate *m_pPetDelegate;
};
