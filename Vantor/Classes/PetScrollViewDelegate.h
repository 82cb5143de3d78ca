// Lays out the pet carousel: each item is scaled, faded, raised and ordered by its distance from the
// middle of the view, and the item that comes to rest in the middle is reported to the scripts.
#pragma once

#include "GUI/CCScrollView/CCScrollView.h"
#include "base_nodes/CCNode.h"

namespace tern2d {
class CCArray;
}

// A node as well as a scroll delegate, so that it can be kept alive as a child of a scene node.
// Main thread only.
class PetScrollViewDelegate : public tern2d::extension::CCScrollViewDelegate, public tern2d::CCNode
{
public:
    PetScrollViewDelegate();
    virtual ~PetScrollViewDelegate();

    static PetScrollViewDelegate *create();
    virtual bool init() override;

    // Takes the children of the view's container as the items, sorted by tag (stable).
    void setScrollViewChildren(tern2d::extension::CCScrollView *view);

    // The layout at the view's current offset; at rest, a change of the middle item calls the script
    // function UpdateSelectPet.
    virtual void scrollViewDidScroll(tern2d::extension::CCScrollView *view) override;
    virtual void scrollViewDidZoom(tern2d::extension::CCScrollView *) override {}

    // The content offset x at which the item weighing most at offset x rests in the middle; 0 without items.
    float getOffset(float x);

    // 0-based index of the item last reported as resting in the middle.
    int getCurrentIndex() const { return m_nCurrentIdx; }
    int getItemWidth() const { return m_nItemWidth; }
    tern2d::CCArray *getItems() { return m_pItems; }

private:
    // The scale weight of item j at content offset x: 0 outside the window, else up to the peak scale.
    // `inside` tells whether the item lies within the window.
    float weightAt(int j, float x, bool *inside = nullptr) const;
    // Index of the heaviest item at offset x (the lower index on a tie), -1 without items.
    int heaviestAt(float x) const;
    float windowWidth() const { return static_cast<float>(m_nItemWidth * m_nVisibleCount); }

    // The view starts on item 0 and counts it as already reported: a view that comes to rest on the
    // first item tells the scripts nothing, they start with it selected.
    int m_nCurrentIdx;
    tern2d::CCArray *m_pItems; // retained
    int m_nItemWidth;
    int m_nVisibleCount;
    float m_fPeakScale;
    float m_fSpread;
    float m_fLift;
    float m_fBaseY;
};
