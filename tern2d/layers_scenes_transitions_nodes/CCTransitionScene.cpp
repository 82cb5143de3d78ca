#include "layers_scenes_transitions_nodes/CCTransitionScene.h"

#include "CCCamera.h"
#include "CCDirector.h"
#include "actions/CCAction.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace tern2d {

namespace {

// Marks the actions a transition runs on its scenes.
const int kTransitionActionTag = 0x7EA5;

void putAtRest(CCScene *scene)
{
    scene->setPosition(0, 0);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->getCamera()->restore();
}

void stopTransitionActions(CCScene *scene)
{
    while (scene->getActionByTag(kTransitionActionTag)) {
        scene->stopActionByTag(kTransitionActionTag);
    }
}

} // namespace

CCTransitionScene::CCTransitionScene()
    : m_pInScene(nullptr)
    , m_pOutScene(nullptr)
    , m_fDuration(0.0f)
    , m_bIsInSceneOnTop(false)
    , m_bIsSendCleanupToScene(false)
    , m_bHandedOver(false)
{
}

CCTransitionScene::~CCTransitionScene()
{
    CC_SAFE_RELEASE(m_pInScene);
    CC_SAFE_RELEASE(m_pOutScene);
}

CCTransitionScene *CCTransitionScene::create(float duration, CCScene *scene)
{
    return createInitialised<CCTransitionScene>(duration, scene);
}

bool CCTransitionScene::initWithDuration(float duration, CCScene *scene)
{
    CCDirector *director = CCDirector::sharedDirector();
    if (!scene || scene == director->getRunningScene()) {
        CCLog("CCTransitionScene: the incoming scene is null or already running");
        return false;
    }
    if (!CCScene::init()) {
        return false;
    }
    m_fDuration = duration;

    CC_SAFE_RELEASE(m_pInScene);
    m_pInScene = scene;
    m_pInScene->retain();

    CC_SAFE_RELEASE(m_pOutScene);
    m_pOutScene = director->getRunningScene();
    if (!m_pOutScene) {
        m_pOutScene = CCScene::create();
    }
    m_pOutScene->retain();

    sceneOrder();
    return true;
}

void CCTransitionScene::sceneOrder()
{
    m_bIsInSceneOnTop = true;
}

void CCTransitionScene::draw()
{
    CCScene::draw();
    if (m_bIsInSceneOnTop) {
        m_pOutScene->visit();
        m_pInScene->visit();
    } else {
        m_pInScene->visit();
        m_pOutScene->visit();
    }
}

void CCTransitionScene::onEnter()
{
    CCScene::onEnter();
    // Neither scene takes touches while the two are on stage.
    CCDirector::sharedDirector()->getTouchDispatcher()->setDispatchEvents(false);
    m_pOutScene->onExitTransitionDidStart();
    m_pInScene->onEnter();
}

void CCTransitionScene::onExit()
{
    CCScene::onExit();
    CCDirector::sharedDirector()->getTouchDispatcher()->setDispatchEvents(true);
    m_pOutScene->onExit();
    if (m_bHandedOver || CCDirector::sharedDirector()->getNextScene() == m_pInScene) {
        m_pInScene->onEnterTransitionDidFinish();
    } else {
        // Replaced before the hand-over: the in-scene never shows, so it leaves the stage with this
        // transition instead of staying entered with its schedules and touch handlers live.
        m_pInScene->onExit();
    }
}

void CCTransitionScene::cleanup()
{
    CCScene::cleanup();
    if (!m_bHandedOver) {
        // Replaced, popped or purged mid-way: the animation would otherwise go on running on scenes that
        // no longer show (and keep this transition alive through its finish call), and a scene that shows
        // again would come back moved, turned or hidden.
        stopTransitionActions(m_pInScene);
        stopTransitionActions(m_pOutScene);
        putAtRest(m_pInScene);
        putAtRest(m_pOutScene);
        m_pInScene->setVisible(true);
        m_pOutScene->setVisible(true);
    }
    if (m_bIsSendCleanupToScene) {
        m_pOutScene->cleanup();
    }
}

void CCTransitionScene::runOnScene(CCNode *node, CCAction *action)
{
    action->setTag(kTransitionActionTag);
    node->runAction(action);
}

void CCTransitionScene::finish()
{
    m_pInScene->setVisible(true);
    putAtRest(m_pInScene);
    m_pOutScene->setVisible(false);
    putAtRest(m_pOutScene);

    // Not inside the action that called finish: the hand-over waits for the next tick.
    schedule(schedule_selector(CCTransitionScene::setNewScene), 0);
}

void CCTransitionScene::hideOutShowIn()
{
    m_pInScene->setVisible(true);
    m_pOutScene->setVisible(false);
}

void CCTransitionScene::setNewScene(float)
{
    unschedule(schedule_selector(CCTransitionScene::setNewScene));
    CCDirector *director = CCDirector::sharedDirector();
    m_bIsSendCleanupToScene = director->isSendCleanupToScene();
    // A transition that another transition replaced before it finished still animates as that one's
    // outgoing scene; handing over now would tear the newer transition down mid-way.
    if (director->getRunningScene() != this) {
        return;
    }
    director->replaceScene(m_pInScene);
    m_bHandedOver = true;
    m_pOutScene->setVisible(true);
}

// --- CCTransitionSceneOriented -------------------------------------------------------------------------------

CCTransitionSceneOriented::CCTransitionSceneOriented()
    : m_eOrientation(kCCTransitionOrientationLeftOver)
{
}

CCTransitionSceneOriented::~CCTransitionSceneOriented() {}

CCTransitionSceneOriented *CCTransitionSceneOriented::create(float duration, CCScene *scene,
                                                             tOrientation orientation)
{
    return createInitialised<CCTransitionSceneOriented>(duration, scene, orientation);
}

bool CCTransitionSceneOriented::initWithDuration(float duration, CCScene *scene, tOrientation orientation)
{
    if (!CCTransitionScene::initWithDuration(duration, scene)) {
        return false;
    }
    m_eOrientation = orientation;
    return true;
}

} // namespace tern2d
