// The desktop's mouse wheel in the engine: a phone has none, so no node hears of it except the scroll
// views, which take it as the scrolling of their content. A turn goes to the front-most shown scroll view
// under the pointer in the running scene, at the moment it is handled.
#pragma once

#include "cocoa/CCGeometry.h"

namespace tern2d {

class CCNode;

// A node the wheel scrolls.
class CCScrollWheelDelegate
{
public:
    virtual ~CCScrollWheelDelegate() {}
    // Whether a turn over `worldPoint` (GL points) may be this node's: the point lies in the part of it
    // that shows, and it takes input now. When false nothing inside it is offered the turn either (what
    // lies outside its visible part is clipped away).
    virtual bool wheelContainsPoint(const CCPoint &worldPoint) = 0;
    // Scrolls the content by `notchesX` notches to the right and `notchesY` toward the person, one notch
    // being `worldStep` GL points, never past the content's ends. True when taken (also at an end); false
    // when the view cannot scroll that way at all, so that a scroll view around it may.
    virtual bool scrollWheel(const CCPoint &worldPoint, float notchesX, float notchesY, float worldStep) = 0;
};

class CCScrollWheelDispatcher
{
public:
    // Offers the turn to the wheel delegates of `root`'s shown subtree whose area holds `worldPoint`, the
    // one drawn last first (a nested scroll view before the one around it), until one takes it.
    static bool dispatch(CCNode *root, const CCPoint &worldPoint, float notchesX, float notchesY, float worldStep);
    // The running scene's, dropped while the touch dispatcher drops touches (a scene transition runs).
    static bool dispatchToRunningScene(const CCPoint &worldPoint, float notchesX, float notchesY, float worldStep);
    // How long `worldLength` GL points at `worldPoint` are in `node`'s own space (its and its ancestors'
    // scales), measured along y.
    static float lengthInNode(CCNode *node, const CCPoint &worldPoint, float worldLength);
};

} // namespace tern2d
