// The concrete scene transitions: each places the outgoing and the incoming scene in its onEnter and
// animates them (or itself) with actions whose last step calls finish(). Durations are fractions of
// the transition's duration; sizes are the director's window size at onEnter. Main thread only.
#pragma once

#include "include/ccTypes.h"
#include "layers_scenes_transitions_nodes/CCTransitionScene.h"

namespace tern2d {

class CCActionInterval;
class CCCallFunc;
class CCFiniteTimeAction;

// Tag of the colour layer of Fade and the snapshot layer of CrossFade.
const int kSceneFade = static_cast<int>(0xFADEFADEu);

// Transitions whose main action can be eased.
class CCTransitionEaseScene
{
public:
    virtual ~CCTransitionEaseScene() {}
    // The action to run: `action` wrapped in an easing action, or `action` itself.
    virtual CCActionInterval *easeActionWithAction(CCActionInterval *action) = 0;
};

// Out scene shrinks and spins away, then the in scene spins and grows back.
class CCTransitionRotoZoom : public CCTransitionScene
{
public:
    static CCTransitionRotoZoom *create(float t, CCScene *scene);
    virtual void onEnter();
};

// Out scene shrinks and jumps off to the left; the in scene jumps in from the right and grows.
class CCTransitionJumpZoom : public CCTransitionScene
{
public:
    static CCTransitionJumpZoom *create(float t, CCScene *scene);
    virtual void onEnter();
};

// The in scene moves in from the left over the out scene, which stays where it is.
class CCTransitionMoveInL : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    static CCTransitionMoveInL *create(float t, CCScene *scene);
    // Places the in scene off-screen.
    virtual void initScenes();
    // The move of the in scene to (0, 0).
    virtual CCActionInterval *action();
    virtual CCActionInterval *easeActionWithAction(CCActionInterval *action);
    virtual void onEnter();
};

class CCTransitionMoveInR : public CCTransitionMoveInL
{
public:
    static CCTransitionMoveInR *create(float t, CCScene *scene);
    virtual void initScenes();
};

class CCTransitionMoveInT : public CCTransitionMoveInL
{
public:
    static CCTransitionMoveInT *create(float t, CCScene *scene);
    virtual void initScenes();
};

class CCTransitionMoveInB : public CCTransitionMoveInL
{
public:
    static CCTransitionMoveInB *create(float t, CCScene *scene);
    virtual void initScenes();
};

// Both scenes slide together; the in scene comes in from the left, drawn under the out scene. The
// scenes overlap by half a point so that no seam shows between them.
class CCTransitionSlideInL : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    static CCTransitionSlideInL *create(float t, CCScene *scene);
    virtual void sceneOrder();
    virtual void initScenes();
    // A new move for one scene: called once per scene.
    virtual CCActionInterval *action();
    virtual CCActionInterval *easeActionWithAction(CCActionInterval *action);
    virtual void onEnter();
};

class CCTransitionSlideInR : public CCTransitionSlideInL
{
public:
    static CCTransitionSlideInR *create(float t, CCScene *scene);
    virtual void sceneOrder();
    virtual void initScenes();
    virtual CCActionInterval *action();
};

class CCTransitionSlideInT : public CCTransitionSlideInL
{
public:
    static CCTransitionSlideInT *create(float t, CCScene *scene);
    virtual void sceneOrder();
    virtual void initScenes();
    virtual CCActionInterval *action();
};

class CCTransitionSlideInB : public CCTransitionSlideInL
{
public:
    static CCTransitionSlideInB *create(float t, CCScene *scene);
    virtual void sceneOrder();
    virtual void initScenes();
    virtual CCActionInterval *action();
};

// The out scene shrinks towards its left third while the in scene grows from its right third.
class CCTransitionShrinkGrow : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    static CCTransitionShrinkGrow *create(float t, CCScene *scene);
    virtual CCActionInterval *easeActionWithAction(CCActionInterval *action);
    virtual void onEnter();
};

// Flips: the out scene turns away on its camera for the first half, the in scene turns in for the
// second. The orientation picks the direction of the turn. A refused scene gives null.
class CCTransitionFlipX : public CCTransitionSceneOriented
{
public:
    static CCTransitionFlipX *create(float t, CCScene *scene, tOrientation o);
    virtual void onEnter();
};

class CCTransitionFlipY : public CCTransitionSceneOriented
{
public:
    static CCTransitionFlipY *create(float t, CCScene *scene, tOrientation o);
    virtual void onEnter();
};

class CCTransitionFlipAngular : public CCTransitionSceneOriented
{
public:
    static CCTransitionFlipAngular *create(float t, CCScene *scene, tOrientation o);
    virtual void onEnter();
};

// Flips that also zoom the turning scene out to half size and back.
class CCTransitionZoomFlipX : public CCTransitionSceneOriented
{
public:
    static CCTransitionZoomFlipX *create(float t, CCScene *scene, tOrientation o);
    virtual void onEnter();
};

class CCTransitionZoomFlipY : public CCTransitionSceneOriented
{
public:
    static CCTransitionZoomFlipY *create(float t, CCScene *scene, tOrientation o);
    virtual void onEnter();
};

class CCTransitionZoomFlipAngular : public CCTransitionSceneOriented
{
public:
    static CCTransitionZoomFlipAngular *create(float t, CCScene *scene, tOrientation o);
    virtual void onEnter();
};

// Fades to a colour over the first half and from it over the second, swapping the scenes while the
// colour covers everything. A refused scene gives null.
class CCTransitionFade : public CCTransitionScene
{
public:
    CCTransitionFade();

    static CCTransitionFade *create(float duration, CCScene *scene, const ccColor3B &color);
    virtual bool initWithDuration(float t, CCScene *scene, const ccColor3B &color);
    // Through black.
    virtual bool initWithDuration(float t, CCScene *scene);

    virtual void onEnter();
    virtual void onExit();

    // The colour of the layer; its alpha is 0 and the layer's opacity does the fading.
    const ccColor4B &getColor() const { return m_tColor; }

protected:
    ccColor4B m_tColor;
};

// Blends a still picture of the out scene into a still picture of the in scene, both taken when it
// starts. When a picture cannot be taken it hands over at once.
class CCTransitionCrossFade : public CCTransitionScene
{
public:
    static CCTransitionCrossFade *create(float t, CCScene *scene);
    // Only the pictures show: the live scenes are not drawn.
    virtual void draw();
    virtual void onEnter();
    virtual void onExit();
};

// The out scene disappears tile by tile, in random order, uncovering the in scene.
class CCTransitionTurnOffTiles : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    static CCTransitionTurnOffTiles *create(float t, CCScene *scene);
    virtual void sceneOrder();
    virtual CCActionInterval *easeActionWithAction(CCActionInterval *action);
    virtual void onEnter();
};

// The picture splits into three columns that slide away and come back showing the in scene.
class CCTransitionSplitCols : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    static CCTransitionSplitCols *create(float t, CCScene *scene);
    // The split of half the duration.
    virtual CCActionInterval *action();
    virtual CCActionInterval *easeActionWithAction(CCActionInterval *action);
    virtual void onEnter();
};

// As SplitCols, with rows.
class CCTransitionSplitRows : public CCTransitionSplitCols
{
public:
    static CCTransitionSplitRows *create(float t, CCScene *scene);
    virtual CCActionInterval *action();
};

// The out scene's tiles fade out from the bottom-left corner towards the top-right one.
class CCTransitionFadeTR : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    static CCTransitionFadeTR *create(float t, CCScene *scene);
    virtual void sceneOrder();
    // The tile fade over the whole duration on a grid of `size` tiles.
    virtual CCActionInterval *actionWithSize(const CCSize &size);
    virtual CCActionInterval *easeActionWithAction(CCActionInterval *action);
    virtual void onEnter();
};

class CCTransitionFadeBL : public CCTransitionFadeTR
{
public:
    static CCTransitionFadeBL *create(float t, CCScene *scene);
    virtual CCActionInterval *actionWithSize(const CCSize &size);
};

class CCTransitionFadeUp : public CCTransitionFadeTR
{
public:
    static CCTransitionFadeUp *create(float t, CCScene *scene);
    virtual CCActionInterval *actionWithSize(const CCSize &size);
};

class CCTransitionFadeDown : public CCTransitionFadeTR
{
public:
    static CCTransitionFadeDown *create(float t, CCScene *scene);
    virtual CCActionInterval *actionWithSize(const CCSize &size);
};

} // namespace tern2d
