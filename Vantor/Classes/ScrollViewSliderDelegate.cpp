/*
 * Maps a scroll view's offset and content height to the height and position of a scroll bar thumb,
 * looking up both sprites on each scroll and leaving the bar as it is when either is missing.
 */
#include "ScrollViewSliderDelegate.h"

#include <algorithm>

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "support/CCPointExtension.h"

using namespace tern2d;
using namespace tern2d::extension;

ScrollViewSliderDelegate::ScrollViewSliderDelegate() : m_slider(nullptr) {}

ScrollViewSliderDelegate *ScrollViewSliderDelegate::create()
{
    ScrollViewSliderDelegate *delegate = new ScrollViewSliderDelegate();
    if (delegate->init()) {
        delegate->autorelease();
        return delegate;
    }
    delete delegate;
    return nullptr;
}

void ScrollViewSliderDelegate::SetSliderNode(CCNode *node)
{
    if (node == nullptr) {
        return;
    }
    m_slider = node;
    // The child reference keeps the delegate alive after its autorelease.
    node->addChild(this);
}

void ScrollViewSliderDelegate::scrollViewDidScroll(CCScrollView *view)
{
    if (view == nullptr || m_slider == nullptr) {
        return;
    }
    const CCSize viewSize = view->getViewSize();
    const CCSize contentSize = view->getContentSize();
    const CCPoint offset = view->getContentOffset();
    CCScale9Sprite *track = dynamic_cast<CCScale9Sprite *>(m_slider->getChildByTag(kTrackTag));
    CCScale9Sprite *thumb = dynamic_cast<CCScale9Sprite *>(m_slider->getChildByTag(kThumbTag));
    if (track == nullptr || thumb == nullptr) {
        return;
    }
    const float trackHeight = track->getContentSize().height;
    // Content of no height: the thumb fills the track at rest instead of dividing by zero.
    if (!(contentSize.height > 0)) {
        thumb->setContentSize(CCSize(thumb->getContentSize().width, trackHeight));
        thumb->setPosition(ccp(offset.x, 0));
        return;
    }
    // Content shorter than the view is capped at a full-length thumb, which leaves no room to
    // move.
    const float thumbHeight = trackHeight * std::min(1.0f, viewSize.height / contentSize.height);
    thumb->setContentSize(CCSize(thumb->getContentSize().width, thumbHeight));
    const float half = (trackHeight - thumbHeight) / 2;
    // Track 200, view 300 and content 600 give a thumb of 100 and half = 50: offset 0 yields -50,
    // offset -150 yields 1.5, and offset -300 yields 53, which the clamp below cuts to 50.
    float y = -(half + (trackHeight + 6) * offset.y / contentSize.height);
    y = std::max(-half, std::min(half, y));
    thumb->setPosition(ccp(offset.x, y));
}
