// Sizes and moves the thumb of a vertical scroll bar as its scroll view scrolls. A node as well as a scroll
// delegate, so that its slider node keeps it alive as a child. Main thread only.
#pragma once

#include "GUI/CCScrollView/CCScrollView.h"
#include "base_nodes/CCNode.h"

class ScrollViewSliderDelegate : public tern2d::extension::CCScrollViewDelegate, public tern2d::CCNode
{
public:
    enum { kTrackTag = 1, kThumbTag = 2 };

    ScrollViewSliderDelegate();

    // Autoreleased, without slider node.
    static ScrollViewSliderDelegate *create();

    // The node whose children tagged kTrackTag and kThumbTag (nine-slice sprites) form the scroll bar; the
    // delegate becomes its child. Null is ignored.
    void SetSliderNode(tern2d::CCNode *node);
    tern2d::CCNode *getSliderNode() const { return m_slider; }

    virtual void scrollViewDidScroll(tern2d::extension::CCScrollView *view) override;
    virtual void scrollViewDidZoom(tern2d::extension::CCScrollView *) override {}

private:
    tern2d::CCNode *m_slider; // not retained: it owns this delegate
};
