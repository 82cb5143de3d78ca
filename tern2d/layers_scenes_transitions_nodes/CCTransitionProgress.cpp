/*
 * Swaps scenes by drawing one of them into a render texture and running a progress timer over that
 * picture. The base onEnter drives it: setupTransition() picks the scene and the percentages, the
 * scene is drawn, and progressTimerNodeWithRenderTexture() supplies the node whose action ends in
 * finish(). The concrete wipes differ mainly in the Wipe values they hand to wipeNode(); InOut
 * also pictures the incoming scene and counts upwards.
 */
#include "layers_scenes_transitions_nodes/CCTransitionProgress.h"

#include "CCDirector.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionProgressTimer.h"
#include "misc_nodes/CCProgressTimer.h"
#include "misc_nodes/CCRenderTexture.h"
#include "platform/CCCommon.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {

namespace {

struct Wipe
{
    CCProgressTimerType type;
    bool reverse;         // radial only
    CCPoint midpoint;      // bar only
    CCPoint barChangeRate; // bar only
    // Has to equal the m_fFrom that setupTransition() sets, or the picture jumps when the progress
    // action starts.
    float startPercentage;
};

// The timer over the picture, centred on the window. The render texture's image is upside down, so
// the sprite is flipped.
CCProgressTimer *wipeNode(CCRenderTexture *texture, const Wipe &wipe)
{
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    CCProgressTimer *node = CCProgressTimer::create(texture->getSprite());
    node->getSprite()->setFlipY(true);
    node->setType(wipe.type);
    if (wipe.type == kCCProgressTimerTypeRadial) {
        node->setReverseProgress(wipe.reverse);
    } else {
        node->setMidpoint(wipe.midpoint);
        node->setBarChangeRate(wipe.barChangeRate);
    }
    node->setPercentage(wipe.startPercentage);
    node->setPosition(CCPoint(s.width / 2, s.height / 2));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    return node;
}

} // namespace

// --- CCTransitionProgress ------------------------------------------------------------------------------------

CCTransitionProgress::CCTransitionProgress() : m_fTo(0.0f), m_fFrom(0.0f), m_pSceneToBeModified(nullptr) {}

CCTransitionProgress *CCTransitionProgress::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionProgress>(t, scene);
}

void CCTransitionProgress::sceneOrder()
{
    m_bIsInSceneOnTop = false;
}

// An override has to set all three values, because onEnter reads them right after this call.
void CCTransitionProgress::setupTransition()
{
    m_pSceneToBeModified = m_pOutScene;
    m_fTo = 0;
    m_fFrom = 100;
}

CCProgressTimer *CCTransitionProgress::progressTimerNodeWithRenderTexture(CCRenderTexture *)
{
    return nullptr;
}

void CCTransitionProgress::onEnter()
{
    // Enters the incoming scene first, so that a picture of it, as InOut takes, shows it already
    // entered.
    CCTransitionScene::onEnter();
    setupTransition();

    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    CCRenderTexture *texture = CCRenderTexture::create(static_cast<int>(s.width), static_cast<int>(s.height));
    if (!texture) {
        // Nothing to wipe: hand over at once rather than hold the stage (and touches) for good.
        CCLog("CCTransitionProgress: no picture of the scene; handing over at once");
        // Can be called from inside onEnter because finish() only schedules the swap for a later
        // tick.
        finish();
        return;
    }
    texture->getSprite()->setAnchorPoint(CCPoint(0.5f, 0.5f));
    texture->setPosition(CCPoint(s.width / 2, s.height / 2));
    texture->setAnchorPoint(CCPoint(0.5f, 0.5f));

    // Opaque black under the picture.
    texture->clear(0, 0, 0, 1);
    texture->begin();
    // Drawn between begin() and end(), the scene lands in the texture and not on the screen. This
    // has to come before hideOutShowIn(), since visiting a hidden scene draws nothing.
    m_pSceneToBeModified->visit();
    texture->end();

    // Only the picture of the out scene remains.
    if (m_pSceneToBeModified == m_pOutScene) {
        hideOutShowIn();
    }

    CCProgressTimer *node = progressTimerNodeWithRenderTexture(texture);
    if (!node) {
        CCLog("CCTransitionProgress: no wipe for this transition; handing over at once");
        finish();
        return;
    }
    // The percentage changes linearly: with a duration of 2 seconds and 100 to 0, it is 50 after 1
    // second.
    node->runAction(CCSequence::create(CCProgressFromTo::create(m_fDuration, m_fFrom, m_fTo),
                                       CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)),
                                       nullptr));
    // Over both scenes.
    addChild(node, 2, kCCSceneRadial);
}

void CCTransitionProgress::onExit()
{
    // The wipe's action runs on this node without the tag that the base cleanup() looks for.
    // Removing the node with cleanup is what stops it, and its pending finish() call, when the
    // transition is replaced midway.
    removeChildByTag(kCCSceneRadial, true);
    CCTransitionScene::onExit();
}

// --- The wipes -----------------------------------------------------------------------------------------------

CCTransitionProgressRadialCCW *CCTransitionProgressRadialCCW::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionProgressRadialCCW>(t, scene);
}

CCProgressTimer *CCTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(CCRenderTexture *texture)
{
    // The unreversed timer fills clockwise, so a falling percentage pulls the edge back
    // counter-clockwise: at 75 the gap lies between 9 and 12 o'clock. The two points are unused
    // for a radial wipe.
    return wipeNode(texture, Wipe{kCCProgressTimerTypeRadial, false, CCPointZero, CCPointZero, 100});
}

CCTransitionProgressRadialCW *CCTransitionProgressRadialCW::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionProgressRadialCW>(t, scene);
}

CCProgressTimer *CCTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(CCRenderTexture *texture)
{
    return wipeNode(texture, Wipe{kCCProgressTimerTypeRadial, true, CCPointZero, CCPointZero, 100});
}

CCTransitionProgressHorizontal *CCTransitionProgressHorizontal::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionProgressHorizontal>(t, scene);
}

CCProgressTimer *CCTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(CCRenderTexture *texture)
{
    // The rate of 1 in x and 0 in y changes the width alone, and the midpoint pins the right edge:
    // at 50 the right half is left at full height.
    return wipeNode(texture, Wipe{kCCProgressTimerTypeBar, false, CCPoint(1, 0), CCPoint(1, 0), 100});
}

CCTransitionProgressVertical *CCTransitionProgressVertical::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionProgressVertical>(t, scene);
}

CCProgressTimer *CCTransitionProgressVertical::progressTimerNodeWithRenderTexture(CCRenderTexture *texture)
{
    return wipeNode(texture, Wipe{kCCProgressTimerTypeBar, false, CCPoint(0, 0), CCPoint(0, 1), 100});
}

CCTransitionProgressInOut *CCTransitionProgressInOut::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionProgressInOut>(t, scene);
}

void CCTransitionProgressInOut::sceneOrder()
{
    // The live incoming scene stays underneath; what reveals it is its picture growing above both.
    m_bIsInSceneOnTop = false;
}

void CCTransitionProgressInOut::setupTransition()
{
    m_pSceneToBeModified = m_pInScene;
    m_fTo = 100;
    m_fFrom = 0;
}

CCProgressTimer *CCTransitionProgressInOut::progressTimerNodeWithRenderTexture(CCRenderTexture *texture)
{
    // Both axes change at once about the centre: at 50 the picture has half the width and half the
    // height, a quarter of the area.
    return wipeNode(texture, Wipe{kCCProgressTimerTypeBar, false, CCPoint(0.5f, 0.5f), CCPoint(1, 1), 0});
}

CCTransitionProgressOutIn *CCTransitionProgressOutIn::create(float t, CCScene *scene)
{
    return createInitialised<CCTransitionProgressOutIn>(t, scene);
}

CCProgressTimer *CCTransitionProgressOutIn::progressTimerNodeWithRenderTexture(CCRenderTexture *texture)
{
    // The same centred shape as InOut, but starting full, to match the inherited 100 to 0 run.
    return wipeNode(texture, Wipe{kCCProgressTimerTypeBar, false, CCPoint(0.5f, 0.5f), CCPoint(1, 1), 100});
}

} // namespace tern2d
