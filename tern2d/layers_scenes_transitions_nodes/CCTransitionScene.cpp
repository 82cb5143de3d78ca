#include "layers_scenes_transitions_nodes/CCTransitionScene.h"

#include "CCCamera.h"
#include "CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace tern2d {

CCTransitionScene::CCTransitionScene()
    : m_pInScene(nullptr)
    , m_pOutScene(nullptr)
    , m_fDuration(0.0f)
    , m_bIsInSceneOnTop(false)
    , m_bIsSendCleanupToScene(false)
{
}

CCTransitionScene::~CCTransitionScene()
{
    CC_SAFE_RELEASE(m_pInScene);
    CC_SAFE_RELEASE(m_pOutScene);
}

CCTransitionScene *CCTransitionScene::create(float duration, CCScene *scene)
{
    CCTransitionScene *transition = new CCTransitionScene();
    if (transition->initWithDuration(duration, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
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
    m_pInScene->onEnterTransitionDidFinish();
}

void CCTransitionScene::cleanup()
{
    CCScene::cleanup();
    if (m_bIsSendCleanupToScene) {
        m_pOutScene->cleanup();
    }
}

void CCTransitionScene::finish()
{
    m_pInScene->setVisible(true);
    m_pInScene->setPosition(0, 0);
    m_pInScene->setScale(1.0f);
    m_pInScene->setRotation(0.0f);
    m_pInScene->getCamera()->restore();

    m_pOutScene->setVisible(false);
    m_pOutScene->setPosition(0, 0);
    m_pOutScene->setScale(1.0f);
    m_pOutScene->setRotation(0.0f);
    m_pOutScene->getCamera()->restore();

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
    director->replaceScene(m_pInScene);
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
    // A refused scene gives null here too: a transition without its scenes would crash when it runs.
    CCTransitionSceneOriented *transition = new CCTransitionSceneOriented();
    if (transition->initWithDuration(duration, scene, orientation)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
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
