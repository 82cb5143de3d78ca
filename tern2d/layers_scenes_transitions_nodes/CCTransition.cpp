/*
 * Implements the effects that lead from an out scene to an in scene. An onEnter here calls its
 * base version first, then sets the starting scale, position, anchor or visibility of the scenes,
 * builds actions and runs them. One of the action chains carries the finish callback, which ends
 * the transition, so a chain without it would leave the effect hanging. Direction variants replace
 * small hooks such as initScenes, action, actionWithSize and sceneOrder and reuse an inherited
 * onEnter.
 */
#include "layers_scenes_transitions_nodes/CCTransition.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "CCDirector.h"
#include "actions/CCActionCamera.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionGrid.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTiledGrid.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "misc_nodes/CCRenderTexture.h"
#include "platform/CCCommon.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {

namespace {

// Where this step stands in a chain decides when the transition ends, so it belongs after the last
// visible movement.
CCCallFunc *callFinish(CCTransitionScene *transition)
{
    return CCCallFunc::create(transition, callfunc_selector(CCTransitionScene::finish));
}

// Used at a moment when the swap cannot be noticed: under an opaque colour, behind split strips,
// or once the out picture has faded away.
CCCallFunc *callHideOutShowIn(CCTransitionScene *transition)
{
    return CCCallFunc::create(transition, callfunc_selector(CCTransitionScene::hideOutShowIn));
}

CCSize winSize()
{
    return CCDirector::sharedDirector()->getWinSize();
}

// The camera turns of the flip transitions: the in scene turns in from `inAngleZ` during the second
// half, the out scene away from 0 during the first, both by `deltaZ`.
struct FlipTurn
{
    // Angles are in degrees. Start plus delta brings the in scene's camera back to facing front:
    // 270 + 90 = 360, or 90 - 90 = 0.
    float inAngleZ;
    float deltaZ;
};

// Forward, the out scene turns from 0 to 90 and the in scene from 270 to 360; otherwise 0 to -90
// and 90 to 0. Both are edge-on at half time, so the change of scene is not seen.
FlipTurn flipTurn(bool turnsForward)
{
    return turnsForward ? FlipTurn{270.0f, 90.0f} : FlipTurn{90.0f, -90.0f};
}

// Both chains last the full duration, but the finish callback is in the in scene's chain, so that
// one has to be run.
struct FlipActions
{
    CCFiniteTimeAction *in;
    CCFiniteTimeAction *out;
};

// The flip: the in scene (hidden here, and shrunk to half size when zooming) is shown and turned in on
// its camera during the second half, after the out scene turned away (and shrank) during the first.
// `showTwice` repeats the show after the turn, as the angular zoom flip does.
FlipActions flipActions(CCTransitionScene *transition, CCScene *in, bool forward, float angleXIn, float angleXOut,
                        bool zoom, bool showTwice)
{
    const float half = transition->getDuration() / 2;
    const FlipTurn turn = flipTurn(forward);
    // Without this the in scene would be visible from the first frame, during the half in which it
    // is still waiting.
    in->setVisible(false);

    // The camera keeps a radius of 1 with no change, and the X angle stays constant; the Z angle
    // alone moves.
    CCActionInterval *inOrbit = CCOrbitCamera::create(half, 1, 0, turn.inAngleZ, turn.deltaZ, angleXIn, 0);
    CCActionInterval *outOrbit = CCOrbitCamera::create(half, 1, 0, 0, turn.deltaZ, angleXOut, 0);

    // The plain flip. For a duration of 2, the in scene waits 1, appears and turns for 1, while
    // the out scene turns for 1, hides and idles for 1.
    if (!zoom) {
        return FlipActions{
            CCSequence::create(CCDelayTime::create(half), CCShow::create(), inOrbit, callFinish(transition), nullptr),
            CCSequence::create(outOrbit, CCHide::create(), CCDelayTime::create(half), nullptr)};
    }
    // The in scene starts at the size the out scene shrinks to, so the two match at the moment
    // they change over.
    in->setScale(0.5f);
    // Inside the spawn the show fires as the turn begins, so the scene appears edge-on and at half
    // size.
    CCFiniteTimeAction *grow = CCSpawn::create(inOrbit, CCScaleTo::create(half, 1.0f), CCShow::create(), nullptr);
    CCFiniteTimeAction *inAction =
        showTwice
            ? CCSequence::create(CCDelayTime::create(half), grow, CCShow::create(), callFinish(transition), nullptr)
            : CCSequence::create(CCDelayTime::create(half), grow, callFinish(transition), nullptr);
    CCFiniteTimeAction *outAction =
        CCSequence::create(CCSpawn::create(outOrbit, CCScaleTo::create(half, 0.5f), nullptr), CCHide::create(),
                           CCDelayTime::create(half), nullptr);
    return FlipActions{inAction, outAction};
}

// A snapshot of `scene` in a window-sized render texture centred on the window, or null.
CCRenderTexture *snapshot(CCScene *scene, const CCSize &size)
{
    CCRenderTexture *texture =
        CCRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!texture) {
        return nullptr;
    }
    texture->getSprite()->setAnchorPoint(CCPoint(0.5f, 0.5f));
    texture->setPosition(CCPoint(size.width / 2, size.height / 2));
    texture->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // What visit draws between begin and end goes into the texture instead of the screen. The
    // result is a still: later changes in the scene do not reach it.
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
}

// The tile grid of the tile transitions: 12 rows and as many columns as keep the tiles about square.
// At least one column, so that a window far taller than wide still gets a grid.
CCSize tileGridSize()
{
    const CCSize s = winSize();
    // Columns are rounded down: a 480 by 320 window gives 12 * 480 / 320 = 18, a 320 by 480 one
    // gives 8. A 100 by 1300 window gives 0, which the max below lifts to 1. The height test
    // avoids a division by zero.
    const float columns = s.height > 0 ? static_cast<float>(static_cast<int>(12.0f * s.width / s.height)) : 0.0f;
    return CCSize(std::max(columns, 1.0f), 12.0f);
}

} // namespace

// --- RotoZoom ------------------------------------------------------------------------------------------------

CCTransitionRotoZoom *CCTransitionRotoZoom::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionRotoZoom>(t, scene);
}

void CCTransitionRotoZoom::onEnter()
{
    CCTransitionScene::onEnter();
    // This must equal the factor of the CCScaleBy below. The reversed action multiplies by 1 /
    // 0.001 = 1000, and 0.001 * 1000 brings the in scene to exactly full size.
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    // Centre anchors make both scenes shrink, grow and spin about the middle of the window.
    m_pInScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pOutScene->setAnchorPoint(CCPoint(0.5f, 0.5f));

    const float half = m_fDuration / 2;
    // The out scene shrinks while making two full turns (720 degrees), then idles for the second
    // half.
    CCActionInterval *rotozoom = CCSequence::create(
        CCSpawn::create(CCScaleBy::create(half, 0.001f), CCRotateBy::create(half, 720), nullptr),
        CCDelayTime::create(half), nullptr);
    runOnScene(m_pOutScene, rotozoom);
    // Reversing the sequence also reverses its order, so the in scene first waits out the half in
    // which the out scene leaves, then unwinds the turns while growing.
    runOnScene(m_pInScene, CCSequence::create(rotozoom->reverse(), callFinish(this), nullptr));
}

// --- JumpZoom ------------------------------------------------------------------------------------------------

CCTransitionJumpZoom *CCTransitionJumpZoom::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionJumpZoom>(t, scene);
}

void CCTransitionJumpZoom::onEnter()
{
    CCTransitionScene::onEnter();
    const CCSize s = winSize();
    m_pInScene->setScale(0.5f);
    // One window width to the right, the same distance the jump covers to the left, so the in
    // scene lands at x = 0.
    m_pInScene->setPosition(CCPoint(s.width, 0));
    m_pInScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pOutScene->setAnchorPoint(CCPoint(0.5f, 0.5f));

    // With a duration of 4, the out scene shrinks from 0 to 1 and jumps away from 1 to 2; the in
    // scene jumps in from 2 to 3 and grows from 3 to 4.
    const float quarter = m_fDuration / 4;
    // One jump serves both scenes: the out scene's use ends before the in scene's begins.
    CCActionInterval *jump = CCJumpBy::create(quarter, CCPoint(-s.width, 0), s.width / 4, 2);
    CCActionInterval *jumpZoomOut = CCSequence::create(CCScaleTo::create(quarter, 0.5f), jump, nullptr);
    CCActionInterval *jumpZoomIn = CCSequence::create(jump, CCScaleTo::create(quarter, 1.0f), nullptr);
    runOnScene(m_pOutScene, jumpZoomOut);
    runOnScene(m_pInScene,
               CCSequence::create(CCDelayTime::create(m_fDuration / 2), jumpZoomIn, callFinish(this), nullptr));
}

// --- MoveIn --------------------------------------------------------------------------------------------------

CCTransitionMoveInL *CCTransitionMoveInL::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionMoveInL>(t, scene);
}

void CCTransitionMoveInL::initScenes()
{
    // Starts the in scene one window width to the left, just out of view. The other directions
    // change this starting point and keep the rest.
    m_pInScene->setPosition(CCPoint(-winSize().width, 0));
}

CCActionInterval *CCTransitionMoveInL::action()
{
    // An absolute target, so the same action serves whichever side initScenes placed the scene on.
    return CCMoveTo::create(m_fDuration, CCPoint(0, 0));
}

CCActionInterval *CCTransitionMoveInL::easeActionWithAction(CCActionInterval *action)
{
    // Fast at first and slowing towards the end: with rate 2 the progress is the square root of
    // the time, so a quarter of the way through the scene has covered half the distance.
    return CCEaseOut::create(action, 2.0f);
}

void CCTransitionMoveInL::onEnter()
{
    CCTransitionScene::onEnter();
    // The starting position has to be set before the move begins, since the move runs from
    // wherever the scene is then. The out scene stays still and is covered.
    initScenes();
    runOnScene(m_pInScene, CCSequence::create(easeActionWithAction(action()), callFinish(this), nullptr));
}

CCTransitionMoveInR *CCTransitionMoveInR::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionMoveInR>(t, scene);
}

void CCTransitionMoveInR::initScenes()
{
    m_pInScene->setPosition(CCPoint(winSize().width, 0));
}

CCTransitionMoveInT *CCTransitionMoveInT::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionMoveInT>(t, scene);
}

void CCTransitionMoveInT::initScenes()
{
    // The y axis points up, so a positive height is above the window.
    m_pInScene->setPosition(CCPoint(0, winSize().height));
}

CCTransitionMoveInB *CCTransitionMoveInB::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionMoveInB>(t, scene);
}

void CCTransitionMoveInB::initScenes()
{
    m_pInScene->setPosition(CCPoint(0, -winSize().height));
}

// --- SlideIn -------------------------------------------------------------------------------------------------

// The scenes overlap by this much so that no seam shows between them.
static const float kSlideOverlap = 0.5f;

CCTransitionSlideInL *CCTransitionSlideInL::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionSlideInL>(t, scene);
}

void CCTransitionSlideInL::sceneOrder()
{
    // The in scene is drawn beneath, so the out scene wins in the strip where the two overlap.
    m_bIsInSceneOnTop = false;
}

void CCTransitionSlideInL::initScenes()
{
    // On a window 480 wide the scene starts at -479.5, and the move of +479.5 in action() brings
    // it to 0. The two distances must stay equal, or it would stop off place.
    m_pInScene->setPosition(CCPoint(-(winSize().width - kSlideOverlap), 0));
}

CCActionInterval *CCTransitionSlideInL::action()
{
    // A relative move, because both scenes use it from different starting points: the in scene
    // goes to 0 while the out scene leaves it.
    return CCMoveBy::create(m_fDuration, CCPoint(winSize().width - kSlideOverlap, 0));
}

CCActionInterval *CCTransitionSlideInL::easeActionWithAction(CCActionInterval *action)
{
    return CCEaseOut::create(action, 2.0f);
}

void CCTransitionSlideInL::onEnter()
{
    CCTransitionScene::onEnter();
    initScenes();
    // action() is called once per scene, as a running action is tied to a single target. Equal
    // length and easing keep the scenes edge to edge all the way.
    CCActionInterval *inAction = easeActionWithAction(action());
    // Both moves end together, so one finish callback is enough; it sits on the out scene here.
    CCActionInterval *outAction = CCSequence::create(easeActionWithAction(action()), callFinish(this), nullptr);
    runOnScene(m_pInScene, inAction);
    runOnScene(m_pOutScene, outAction);
}

CCTransitionSlideInR *CCTransitionSlideInR::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionSlideInR>(t, scene);
}

void CCTransitionSlideInR::sceneOrder()
{
    // From the right the in scene lies on top, the reverse of the slide from the left.
    m_bIsInSceneOnTop = true;
}

void CCTransitionSlideInR::initScenes()
{
    m_pInScene->setPosition(CCPoint(winSize().width - kSlideOverlap, 0));
}

CCActionInterval *CCTransitionSlideInR::action()
{
    // Undoes the offset set in initScenes: on a 480 wide window, 479.5 - 479.5 = 0.
    return CCMoveBy::create(m_fDuration, CCPoint(-(winSize().width - kSlideOverlap), 0));
}

CCTransitionSlideInT *CCTransitionSlideInT::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionSlideInT>(t, scene);
}

void CCTransitionSlideInT::sceneOrder()
{
    m_bIsInSceneOnTop = false;
}

void CCTransitionSlideInT::initScenes()
{
    // Starts above the window, with the bottom edge half a unit inside it; action() then moves
    // both scenes down by the same amount.
    m_pInScene->setPosition(CCPoint(0, winSize().height - kSlideOverlap));
}

CCActionInterval *CCTransitionSlideInT::action()
{
    return CCMoveBy::create(m_fDuration, CCPoint(0, -(winSize().height - kSlideOverlap)));
}

CCTransitionSlideInB *CCTransitionSlideInB::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionSlideInB>(t, scene);
}

void CCTransitionSlideInB::sceneOrder()
{
    m_bIsInSceneOnTop = true;
}

void CCTransitionSlideInB::initScenes()
{
    // Starts below the window; the upward move in action() has the same length, so the scene ends
    // at y = 0.
    m_pInScene->setPosition(CCPoint(0, -(winSize().height - kSlideOverlap)));
}

CCActionInterval *CCTransitionSlideInB::action()
{
    return CCMoveBy::create(m_fDuration, CCPoint(0, winSize().height - kSlideOverlap));
}

// --- ShrinkGrow ----------------------------------------------------------------------------------------------

CCTransitionShrinkGrow *CCTransitionShrinkGrow::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionShrinkGrow>(t, scene);
}

CCActionInterval *CCTransitionShrinkGrow::easeActionWithAction(CCActionInterval *action)
{
    return CCEaseOut::create(action, 2.0f);
}

void CCTransitionShrinkGrow::onEnter()
{
    CCTransitionScene::onEnter();
    // Nearly zero rather than zero, so the in scene starts as a speck and never has a scale of 0.
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    // The scenes grow and shrink about different points: on a 480 wide window, x = 320 for the in
    // scene and x = 160 for the out scene. Scenes ignore the anchor for positioning, so changing
    // it moves the pivot and not the scene. The float divisors matter, as 2 / 3 in integers is 0.
    m_pInScene->setAnchorPoint(CCPoint(2 / 3.0f, 0.5f));
    m_pOutScene->setAnchorPoint(CCPoint(1 / 3.0f, 0.5f));

    runOnScene(m_pInScene, easeActionWithAction(CCScaleTo::create(m_fDuration, 1.0f)));
    // Both scalings have the same length and easing, so the callback on the out scene also marks
    // the end of the in scene's growth.
    runOnScene(m_pOutScene, CCSequence::create(easeActionWithAction(CCScaleTo::create(m_fDuration, 0.01f)),
                                               callFinish(this), nullptr));
}

// --- Flips ---------------------------------------------------------------------------------------------------

CCTransitionFlipX *CCTransitionFlipX::create(float t, CCScene *scene, tOrientation o)
{
    return createInitialised<CCTransitionFlipX>(t, scene, o);
}

void CCTransitionFlipX::onEnter()
{
    CCTransitionSceneOriented::onEnter();
    // With X angles of 0 the camera swings sideways, so the scenes flip from side to side.
    // flipActions hides the in scene at once, before either chain runs.
    const FlipActions flip =
        flipActions(this, m_pInScene, m_eOrientation == kCCTransitionOrientationRightOver, 0, 0, false, false);
    runOnScene(m_pInScene, flip.in);
    runOnScene(m_pOutScene, flip.out);
}

CCTransitionFlipY *CCTransitionFlipY::create(float t, CCScene *scene, tOrientation o)
{
    return createInitialised<CCTransitionFlipY>(t, scene, o);
}

void CCTransitionFlipY::onEnter()
{
    CCTransitionSceneOriented::onEnter();
    // X angles of 90 make the camera swing up and down, so the flip is vertical; here the up-over
    // orientation is the forward one.
    const FlipActions flip =
        flipActions(this, m_pInScene, m_eOrientation == kCCTransitionOrientationUpOver, 90, 90, false, false);
    runOnScene(m_pInScene, flip.in);
    runOnScene(m_pOutScene, flip.out);
}

CCTransitionFlipAngular *CCTransitionFlipAngular::create(float t, CCScene *scene, tOrientation o)
{
    return createInitialised<CCTransitionFlipAngular>(t, scene, o);
}

void CCTransitionFlipAngular::onEnter()
{
    CCTransitionSceneOriented::onEnter();
    // Opposite X angles of -45 and 45 tilt the swing, so the two scenes turn along different
    // diagonals.
    const FlipActions flip =
        flipActions(this, m_pInScene, m_eOrientation == kCCTransitionOrientationRightOver, -45, 45, false, false);
    runOnScene(m_pInScene, flip.in);
    runOnScene(m_pOutScene, flip.out);
}

CCTransitionZoomFlipX *CCTransitionZoomFlipX::create(float t, CCScene *scene, tOrientation o)
{
    return createInitialised<CCTransitionZoomFlipX>(t, scene, o);
}

void CCTransitionZoomFlipX::onEnter()
{
    CCTransitionSceneOriented::onEnter();
    // The same sideways turn as the plain X flip, with zoom on: the scenes pass through half size
    // at the changeover.
    const FlipActions flip =
        flipActions(this, m_pInScene, m_eOrientation == kCCTransitionOrientationRightOver, 0, 0, true, false);
    runOnScene(m_pInScene, flip.in);
    runOnScene(m_pOutScene, flip.out);
}

CCTransitionZoomFlipY *CCTransitionZoomFlipY::create(float t, CCScene *scene, tOrientation o)
{
    return createInitialised<CCTransitionZoomFlipY>(t, scene, o);
}

void CCTransitionZoomFlipY::onEnter()
{
    CCTransitionSceneOriented::onEnter();
    // The vertical turn with zoom on; its angles match those of the plain Y flip.
    const FlipActions flip =
        flipActions(this, m_pInScene, m_eOrientation == kCCTransitionOrientationUpOver, 90, 90, true, false);
    runOnScene(m_pInScene, flip.in);
    runOnScene(m_pOutScene, flip.out);
}

CCTransitionZoomFlipAngular *CCTransitionZoomFlipAngular::create(float t, CCScene *scene, tOrientation o)
{
    return createInitialised<CCTransitionZoomFlipAngular>(t, scene, o);
}

void CCTransitionZoomFlipAngular::onEnter()
{
    CCTransitionSceneOriented::onEnter();
    // The diagonal turn with zoom, and the one flip that asks for the repeated show.
    const FlipActions flip =
        flipActions(this, m_pInScene, m_eOrientation == kCCTransitionOrientationRightOver, -45, 45, true, true);
    runOnScene(m_pInScene, flip.in);
    runOnScene(m_pOutScene, flip.out);
}

// --- Fade ----------------------------------------------------------------------------------------------------

CCTransitionFade::CCTransitionFade() : m_tColor{0, 0, 0, 0} {}

CCTransitionFade *CCTransitionFade::create(float duration, CCScene *scene, const ccColor3B &color)
{
    return createInitialised<CCTransitionFade>(duration, scene, color);
}

bool CCTransitionFade::initWithDuration(float t, CCScene *scene, const ccColor3B &color)
{
    if (!CCTransitionScene::initWithDuration(t, scene)) {
        return false;
    }
    // Alpha starts at 0, so the layer is invisible when added and the fade-in brings the colour up
    // from nothing.
    m_tColor = ccColor4B{color.r, color.g, color.b, 0};
    return true;
}

bool CCTransitionFade::initWithDuration(float t, CCScene *scene)
{
    // Without a colour the fade goes through black.
    return initWithDuration(t, scene, ccColor3B{0, 0, 0});
}

void CCTransitionFade::onEnter()
{
    CCTransitionScene::onEnter();
    CCLayerColor *layer = CCLayerColor::create(m_tColor);
    // The in scene stays hidden until the callback in the middle of the chain shows it.
    m_pInScene->setVisible(false);
    // The tag is how onExit finds the layer again to remove it.
    addChild(layer, 2, kSceneFade);

    const float half = m_fDuration / 2;
    // For a duration of 1, the colour covers the window by 0.5, the scenes are swapped behind it
    // while it is opaque, and it clears by 1.
    layer->runAction(CCSequence::create(CCFadeIn::create(half), callHideOutShowIn(this), CCFadeOut::create(half),
                                        callFinish(this), nullptr));
}

void CCTransitionFade::onExit()
{
    CCTransitionScene::onExit();
    // With cleanup: a fade taken off the stage mid-way must not leave its layer's actions behind.
    removeChildByTag(kSceneFade, true);
}

// --- CrossFade -----------------------------------------------------------------------------------------------

CCTransitionCrossFade *CCTransitionCrossFade::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionCrossFade>(t, scene);
}

void CCTransitionCrossFade::draw()
{
    // Only the pictures of the two scenes show.
}

void CCTransitionCrossFade::onEnter()
{
    CCTransitionScene::onEnter();
    const CCSize size = winSize();
    // Fully transparent: the layer is just a holder that lets onExit remove both pictures through
    // one tag.
    CCLayerColor *layer = CCLayerColor::create(ccColor4B{0, 0, 0, 0});

    CCRenderTexture *inTexture = snapshot(m_pInScene, size);
    // The second picture is not attempted when the first one failed, as a blend needs both.
    CCRenderTexture *outTexture = inTexture ? snapshot(m_pOutScene, size) : nullptr;
    if (!inTexture || !outTexture) {
        // Without both pictures there is nothing to blend: hand over at once rather than hold the stage
        // (and touches) for good.
        CCLog("CCTransitionCrossFade: no picture of the scenes; handing over at once");
        finish();
        return;
    }

    // The in picture is added to what lies beneath it, while the out picture above is mixed by its
    // alpha.
    ccBlendFunc add = {GL_ONE, GL_ONE};
    inTexture->getSprite()->setBlendFunc(add);
    ccBlendFunc over = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    outTexture->getSprite()->setBlendFunc(over);

    // The out picture is drawn over the in picture.
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);

    // The out picture alone changes: at opacity 255 it covers the in picture, and as it falls to 0
    // the in picture comes through. The real scenes are swapped after that, just before the
    // handover.
    outTexture->getSprite()->runAction(CCSequence::create(CCFadeTo::create(m_fDuration, 0), callHideOutShowIn(this),
                                                          callFinish(this), nullptr));
    addChild(layer, 2, kSceneFade);
}

void CCTransitionCrossFade::onExit()
{
    // With cleanup: a cross-fade taken off the stage mid-way must not leave its sprite's action behind.
    removeChildByTag(kSceneFade, true);
    CCTransitionScene::onExit();
}

// --- TurnOffTiles ---------------------------------------------------------------------------------------------

CCTransitionTurnOffTiles *CCTransitionTurnOffTiles::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionTurnOffTiles>(t, scene);
}

void CCTransitionTurnOffTiles::sceneOrder()
{
    // The in scene lies beneath, so each tile that is turned off in the out scene uncovers it.
    m_bIsInSceneOnTop = false;
}

CCActionInterval *CCTransitionTurnOffTiles::easeActionWithAction(CCActionInterval *action)
{
    // No easing: the tiles run at an even pace. The method remains a hook that onEnter goes
    // through.
    return action;
}

void CCTransitionTurnOffTiles::onEnter()
{
    CCTransitionScene::onEnter();
    // The effect works on the out scene alone; the in scene needs no action of its own.
    CCActionInterval *tiles = CCTurnOffTiles::create(m_fDuration, tileGridSize());
    runOnScene(m_pOutScene,
               CCSequence::create(easeActionWithAction(tiles), callFinish(this), CCStopGrid::create(), nullptr));
}

// --- SplitCols, SplitRows ------------------------------------------------------------------------------------

CCTransitionSplitCols *CCTransitionSplitCols::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionSplitCols>(t, scene);
}

CCActionInterval *CCTransitionSplitCols::action()
{
    // Half the duration, because onEnter plays the split forwards and then backwards: with a
    // duration of 2, 1 to part and 1 to close. The 3 is the number of columns.
    return CCSplitCols::create(m_fDuration / 2, 3);
}

CCActionInterval *CCTransitionSplitCols::easeActionWithAction(CCActionInterval *action)
{
    // Slow at both ends and quickest in the middle. At a quarter of the time a rate of 3 gives 0.5
    // * 0.5^3 = 0.0625 of the way, and at half time exactly half.
    return CCEaseInOut::create(action, 3.0f);
}

void CCTransitionSplitCols::onEnter()
{
    CCTransitionScene::onEnter();
    // Keeps the in scene out of the first half, in which the grid should show the out scene
    // parting.
    m_pInScene->setVisible(false);

    // The transition itself runs the split, so its grid holds both scenes: the out scene splits away,
    // the scenes swap while it is apart, and the in scene comes together.
    CCActionInterval *split = action();
    CCActionInterval *seq = CCSequence::create(split, callHideOutShowIn(this), split->reverse(), nullptr);
    // The easing wraps the whole sequence instead of the separate halves. Since it passes through
    // one half at half time, the swap still falls in the middle.
    runAction(CCSequence::create(easeActionWithAction(seq), callFinish(this), CCStopGrid::create(), nullptr));
}

CCTransitionSplitRows *CCTransitionSplitRows::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionSplitRows>(t, scene);
}

CCActionInterval *CCTransitionSplitRows::action()
{
    // Three rows in place of columns; the halved time is needed here too, for the same forward and
    // backward run.
    return CCSplitRows::create(m_fDuration / 2, 3);
}

// --- FadeTR, FadeBL, FadeUp, FadeDown ------------------------------------------------------------------------

CCTransitionFadeTR *CCTransitionFadeTR::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionFadeTR>(t, scene);
}

void CCTransitionFadeTR::sceneOrder()
{
    // Beneath the out scene, so that the in scene appears wherever tiles fade out.
    m_bIsInSceneOnTop = false;
}

CCActionInterval *CCTransitionFadeTR::actionWithSize(const CCSize &size)
{
    // The hook that sets the direction of the fade; the other tile fades replace it and keep this
    // class's onEnter.
    return CCFadeOutTRTiles::create(m_fDuration, size);
}

CCActionInterval *CCTransitionFadeTR::easeActionWithAction(CCActionInterval *action)
{
    // Returned as it came, so the tiles fade at an even pace.
    return action;
}

void CCTransitionFadeTR::onEnter()
{
    CCTransitionScene::onEnter();
    // The grid size is worked out on entering, from the window size at that moment. The tile
    // action takes the full duration, so finish comes after the last tile has gone.
    CCActionInterval *tiles = actionWithSize(tileGridSize());
    runOnScene(m_pOutScene,
               CCSequence::create(easeActionWithAction(tiles), callFinish(this), CCStopGrid::create(), nullptr));
}

CCTransitionFadeBL *CCTransitionFadeBL::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionFadeBL>(t, scene);
}

CCActionInterval *CCTransitionFadeBL::actionWithSize(const CCSize &size)
{
    // The same grid and time as the top right fade, running towards the bottom left.
    return CCFadeOutBLTiles::create(m_fDuration, size);
}

CCTransitionFadeUp *CCTransitionFadeUp::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionFadeUp>(t, scene);
}

CCActionInterval *CCTransitionFadeUp::actionWithSize(const CCSize &size)
{
    // Replaces the tile action with the upward one; timing and handover stay in onEnter.
    return CCFadeOutUpTiles::create(m_fDuration, size);
}

CCTransitionFadeDown *CCTransitionFadeDown::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionFadeDown>(t, scene);
}

CCActionInterval *CCTransitionFadeDown::actionWithSize(const CCSize &size)
{
    // The downward counterpart, given the same full duration so that the handover still follows
    // the last tile.
    return CCFadeOutDownTiles::create(m_fDuration, size);
}

} // namespace tern2d
