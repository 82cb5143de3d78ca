/*
 * Walks a node tree from the front and offers one wheel turn until a delegate takes it.
 * dispatchToRunningScene picks the root and hands on to dispatch, which checks the numbers once
 * before offer recurses with them unchanged. No state is kept between turns; nodes are only
 * retained while the walk needs them.
 */
#include "touch_dispatcher/CCScrollWheelDispatcher.h"

#include "CCDirector.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

#include <cmath>
#include <vector>

namespace tern2d {

namespace {

// Holds a node for the length of an offer: a scroll view's listener may take its screen away.
struct Retained
{
    explicit Retained(CCNode *node) : node(node) { node->retain(); }
    ~Retained() { node->release(); }
    Retained(const Retained &) = delete;
    Retained &operator=(const Retained &) = delete;
    CCNode *node;
};

bool offer(CCNode *node, const CCPoint &point, float notchesX, float notchesY, float step)
{
    if (!node->isVisible()) {
        return false;
    }
    Retained keep(node);
    CCScrollWheelDelegate *delegate = dynamic_cast<CCScrollWheelDelegate *>(node);
    if (delegate && !delegate->wheelContainsPoint(point)) {
        return false;
    }
    // Front to back, as drawn in reverse: children at z 0 and above, the node itself, those below 0.
    std::vector<CCNode *> front, back;
    // Nothing is sorted here, so the array order decides among siblings: children with z -1, 0, 2
    // in that order are offered the turn as 2, 0, the node itself, -1.
    if (CCArray *children = node->getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            CCNode *child = dynamic_cast<CCNode *>(children->objectAtIndex(i));
            if (child) {
                (child->getZOrder() < 0 ? back : front).push_back(child);
                // The vectors hold plain pointers, and a listener may remove siblings not yet
                // reached. The releases below run even when the turn is taken early.
                child->retain();
            }
        }
    }
    bool taken = false;
    for (auto it = front.rbegin(); !taken && it != front.rend(); ++it) {
        taken = offer(*it, point, notchesX, notchesY, step);
    }
    if (!taken && delegate) {
        taken = delegate->scrollWheel(point, notchesX, notchesY, step);
    }
    for (auto it = back.rbegin(); !taken && it != back.rend(); ++it) {
        taken = offer(*it, point, notchesX, notchesY, step);
    }
    for (CCNode *child : front) {
        child->release();
    }
    for (CCNode *child : back) {
        child->release();
    }
    return taken;
}

} // namespace

bool CCScrollWheelDispatcher::dispatch(CCNode *root, const CCPoint &worldPoint, float notchesX, float notchesY,
                                       float worldStep)
{
    // Written as !(worldStep > 0) so that NaN is refused along with zero and negative steps.
    if (!root || !std::isfinite(worldPoint.x) || !std::isfinite(worldPoint.y) || !std::isfinite(notchesX) ||
        !std::isfinite(notchesY) || !(worldStep > 0) || !std::isfinite(worldStep) ||
        (notchesX == 0 && notchesY == 0)) {
        return false;
    }
    return offer(root, worldPoint, notchesX, notchesY, worldStep);
}

bool CCScrollWheelDispatcher::dispatchToRunningScene(const CCPoint &worldPoint, float notchesX, float notchesY,
                                                     float worldStep)
{
    CCDirector *director = CCDirector::sharedDirector();
    CCTouchDispatcher *touches = director->getTouchDispatcher();
    if (touches && !touches->isDispatchEvents()) {
        return false;
    }
    return dispatch(director->getRunningScene(), worldPoint, notchesX, notchesY, worldStep);
}

float CCScrollWheelDispatcher::lengthInNode(CCNode *node, const CCPoint &worldPoint, float worldLength)
{
    const CCPoint a = node->convertToNodeSpace(worldPoint);
    // Measuring between two converted points cancels the node's position, and hypot keeps the
    // length right under rotation. In a node scaled by 2 overall, 10 world points give 5.
    const CCPoint b = node->convertToNodeSpace(CCPoint(worldPoint.x, worldPoint.y + worldLength));
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    return std::isfinite(length) ? length : 0.0f;
}

} // namespace tern2d
