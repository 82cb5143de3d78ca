/*
 * Connects a node to touches, accelerometer samples and the back and menu keys, and hands those
 * events to the script engine for scripted layers. The enabling setters record a flag and act on
 * it at once only while the layer runs; onEnter registers whatever is flagged, and onExit
 * withdraws it but leaves the flags for the next entry. Retained script entries steer touch
 * registration and key forwarding. The second class keeps a real colour and opacity beside the
 * displayed ones, which it derives from the parent and passes to its children when cascading is
 * on.
 */
#include "layers_scenes_transitions_nodes/CCLayer.h"

#include "CCDirector.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCArray.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "platform/linux/CCAccelerometer.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace tern2d {

namespace {

CCScriptEngineProtocol *scriptEngine()
{
    // Looked up for each event and not cached, so a change of engine is seen at the next event.
    // Callers must allow for null.
    return CCScriptEngineManager::sharedManager()->getScriptEngine();
}

} // namespace

// --- CCLayer ---------------------------------------------------------------------------------------------------

CCLayer::CCLayer()
    : m_bTouchEnabled(false)
    , m_bAccelerometerEnabled(false)
    , m_bKeypadEnabled(false)
    , m_pScriptTouchHandlerEntry(nullptr)
    , m_pScriptKeypadHandlerEntry(nullptr)
    , m_pScriptAccelerateHandlerEntry(nullptr)
    , m_nTouchPriority(0)
    , m_eTouchMode(kCCTouchesAllAtOnce)
{
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCLayer::~CCLayer()
{
    // Normally already let go in onExit; never leave the device half pointing at a dead layer.
    AccelerometerDispatcher *accelerometer = AccelerometerDispatcher::sharedAccelerometerDispatcher();
    if (accelerometer->getDelegate() == this) {
        accelerometer->addDelegate(nullptr);
    }
    // These release the entries retained by the register methods. Virtual calls in a destructor
    // stop at this class, so a subclass override of unregisterScriptTouchHandler does not run
    // here.
    unregisterScriptTouchHandler();
    unregisterScriptKeypadHandler();
    unregisterScriptAccelerateHandler();
}

CCLayer *CCLayer::create()
{
    CCLayer *layer = new CCLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // A layer that failed init has not reached the autorelease pool, so deleting it here is its
    // only release.
    delete layer;
    return nullptr;
}

bool CCLayer::init()
{
    CCDirector *director = CCDirector::sharedDirector();
    if (!director) {
        return false;
    }
    // Virtual: in a colour layer this already runs its override, which moves the drawn corners to
    // the window size before the requested size is set.
    setContentSize(director->getWinSize());
    // The flags are cleared directly, without touching any dispatcher, so switch inputs on after
    // init: a touch or accelerometer wish recorded earlier is lost. Touch mode, touch priority and
    // script entries keep their values.
    m_bTouchEnabled = false;
    m_bAccelerometerEnabled = false;
    return true;
}

bool CCLayer::forwardsToScript() const
{
    // The script type is tested first, so a layer made without scripting never looks up the
    // engine. The callbacks rely on a true result when they use the engine without a null check of
    // their own.
    return m_eScriptType != kScriptTypeNone && scriptEngine() != nullptr;
}

// --- Touches -----------------------------------------------------------------------------------------------------

void CCLayer::registerWithTouchDispatcher()
{
    CCTouchDispatcher *dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    // A script entry wins over the layer's own settings: while one is set, setTouchMode and
    // setTouchPriority still store their values, but these do not affect how the layer registers.
    if (m_pScriptTouchHandlerEntry) {
        if (m_pScriptTouchHandlerEntry->isMultiTouches()) {
            // Standard delegates always register at 0, whatever the entry's priority.
            dispatcher->addStandardDelegate(this, 0);
        } else {
            dispatcher->addTargetedDelegate(this, m_pScriptTouchHandlerEntry->getPriority(),
                                            m_pScriptTouchHandlerEntry->isSwallowsTouches());
        }
    } else if (m_eTouchMode == kCCTouchesOneByOne) {
        dispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
    } else {
        dispatcher->addStandardDelegate(this, 0);
    }
}

void CCLayer::registerScriptTouchHandler(int handler, bool isMultiTouches, int priority, bool swallowsTouches)
{
    // Release the old entry first; overwriting the pointer would leak the reference held on it.
    unregisterScriptTouchHandler();
    m_pScriptTouchHandlerEntry = CCTouchScriptHandlerEntry::create(handler, isMultiTouches, priority, swallowsTouches);
    // The reference taken here is the layer's own and keeps the entry alive until
    // unregisterScriptTouchHandler gives it back.
    m_pScriptTouchHandlerEntry->retain();
}

void CCLayer::unregisterScriptTouchHandler()
{
    // Skips null and clears the pointer after releasing, so a repeated call, such as an explicit
    // one followed by the destructor's, does not release twice.
    CC_SAFE_RELEASE_NULL(m_pScriptTouchHandlerEntry);
}

bool CCLayer::isTouchEnabled()
{
    return m_bTouchEnabled;
}

void CCLayer::setTouchEnabled(bool enabled)
{
    if (m_bTouchEnabled == enabled) {
        return;
    }
    // Store the flag before the running test: on a layer that is not running this is all that
    // happens, and onEnter reads it later.
    m_bTouchEnabled = enabled;
    if (!m_bRunning) {
        return;
    }
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    }
}

void CCLayer::setTouchMode(ccTouchesMode mode)
{
    if (mode != kCCTouchesAllAtOnce && mode != kCCTouchesOneByOne) {
        CCLog("CCLayer::setTouchMode: unknown touch mode %d ignored", static_cast<int>(mode));
        return;
    }
    if (m_eTouchMode == mode) {
        return;
    }
    m_eTouchMode = mode;
    if (m_bTouchEnabled) {
        // setTouchEnabled returns early on an unchanged value, so calling it with true alone would
        // do nothing. Going off and on removes the old registration and makes a new one from the
        // mode stored above; on a layer that is not running, the two calls merely flip the flag
        // and restore it.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCLayer::getTouchMode()
{
    return m_eTouchMode;
}

void CCLayer::setTouchPriority(int priority)
{
    if (m_nTouchPriority == priority) {
        return;
    }
    m_nTouchPriority = priority;
    // Only a targeted registration without a script entry uses this value. In all-at-once mode
    // setTouchPriority(5) removes the layer and adds it again, still at priority 0.
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCLayer::getTouchPriority()
{
    return m_nTouchPriority;
}

bool CCLayer::ccTouchBegan(CCTouch *touch, CCEvent *)
{
    // Tested apart from forwardsToScript because the two negative cases differ: a layer without
    // scripting claims the touch, while a scripted layer with no engine installed returns false
    // and leaves it unclaimed.
    if (m_eScriptType == kScriptTypeNone) {
        return true;
    }
    CCScriptEngineProtocol *engine = scriptEngine();
    return engine && engine->executeLayerTouchEvent(this, kCCScriptTouchBegan, touch) != 0;
}

void CCLayer::ccTouchMoved(CCTouch *touch, CCEvent *)
{
    if (forwardsToScript()) {
        scriptEngine()->executeLayerTouchEvent(this, kCCScriptTouchMoved, touch);
    }
}

void CCLayer::ccTouchEnded(CCTouch *touch, CCEvent *)
{
    if (forwardsToScript()) {
        scriptEngine()->executeLayerTouchEvent(this, kCCScriptTouchEnded, touch);
    }
}

void CCLayer::ccTouchCancelled(CCTouch *touch, CCEvent *)
{
    if (forwardsToScript()) {
        scriptEngine()->executeLayerTouchEvent(this, kCCScriptTouchCancelled, touch);
    }
}

void CCLayer::ccTouchesBegan(CCSet *touches, CCEvent *)
{
    if (forwardsToScript()) {
        // Touch sets use the same event codes as single touches; the separate engine method tells
        // the two apart.
        scriptEngine()->executeLayerTouchesEvent(this, kCCScriptTouchBegan, touches);
    }
}

void CCLayer::ccTouchesMoved(CCSet *touches, CCEvent *)
{
    if (forwardsToScript()) {
        scriptEngine()->executeLayerTouchesEvent(this, kCCScriptTouchMoved, touches);
    }
}

void CCLayer::ccTouchesEnded(CCSet *touches, CCEvent *)
{
    if (forwardsToScript()) {
        scriptEngine()->executeLayerTouchesEvent(this, kCCScriptTouchEnded, touches);
    }
}

void CCLayer::ccTouchesCancelled(CCSet *touches, CCEvent *)
{
    if (forwardsToScript()) {
        scriptEngine()->executeLayerTouchesEvent(this, kCCScriptTouchCancelled, touches);
    }
}

// --- Accelerometer -------------------------------------------------------------------------------------------

void CCLayer::didAccelerate(CCAcceleration *acceleration)
{
    // The script type decides here, not the accelerate entry: samples reach the engine even when
    // no accelerate handler is registered.
    if (forwardsToScript()) {
        scriptEngine()->executeAccelerometerEvent(this, acceleration);
    }
}

bool CCLayer::isAccelerometerEnabled()
{
    return m_bAccelerometerEnabled;
}

void CCLayer::releaseAccelerometer()
{
    // The accelerometer has one delegate: another layer may have taken it since this one did, and
    // switching this one off must not cut that layer off.
    CCAccelerometer *accelerometer = CCDirector::sharedDirector()->getAccelerometer();
    if (accelerometer->getDelegate() == this) {
        accelerometer->setDelegate(nullptr);
    }
}

void CCLayer::setAccelerometerEnabled(bool enabled)
{
    if (m_bAccelerometerEnabled == enabled) {
        return;
    }
    m_bAccelerometerEnabled = enabled;
    if (!m_bRunning) {
        return;
    }
    if (enabled) {
        // Takes the single delegate slot from whichever layer holds it.
        CCDirector::sharedDirector()->getAccelerometer()->setDelegate(this);
    } else {
        releaseAccelerometer();
    }
}

void CCLayer::setAccelerometerInterval(double interval)
{
    // A dropped interval is not remembered. Set it after the layer has entered with the
    // accelerometer on, and again if it must hold after a later entry.
    if (m_bAccelerometerEnabled && m_bRunning) {
        CCDirector::sharedDirector()->getAccelerometer()->setAccelerometerInterval(static_cast<float>(interval));
    }
}

// --- Keys ----------------------------------------------------------------------------------------------------

bool CCLayer::isKeypadEnabled()
{
    return m_bKeypadEnabled;
}

void CCLayer::setKeypadEnabled(bool enabled)
{
    if (m_bKeypadEnabled == enabled) {
        return;
    }
    m_bKeypadEnabled = enabled;
    if (!m_bRunning) {
        return;
    }
    CCKeypadDispatcher *dispatcher = CCDirector::sharedDirector()->getKeypadDispatcher();
    if (enabled) {
        dispatcher->addDelegate(this);
    } else {
        dispatcher->removeDelegate(this);
    }
}

void CCLayer::keyBackClicked()
{
    // A JavaScript layer gets the back key even without a keypad entry; other script types need
    // one. The menu key below needs the entry in every case.
    if (m_pScriptKeypadHandlerEntry || m_eScriptType == kScriptTypeJavascript) {
        if (CCScriptEngineProtocol *engine = scriptEngine()) {
            engine->executeLayerKeypadEvent(this, kTypeBackClicked);
        }
    }
}

void CCLayer::keyMenuClicked()
{
    if (m_pScriptKeypadHandlerEntry) {
        if (CCScriptEngineProtocol *engine = scriptEngine()) {
            engine->executeLayerKeypadEvent(this, kTypeMenuClicked);
        }
    }
}

// --- Script handlers -----------------------------------------------------------------------------------------

void CCLayer::registerScriptKeypadHandler(int handler)
{
    // As with touches, the old entry goes first and the new one is retained. Registering a handler
    // does not switch the keypad on; setKeypadEnabled does that.
    unregisterScriptKeypadHandler();
    m_pScriptKeypadHandlerEntry = CCScriptHandlerEntry::create(handler);
    m_pScriptKeypadHandlerEntry->retain();
}

void CCLayer::unregisterScriptKeypadHandler()
{
    CC_SAFE_RELEASE_NULL(m_pScriptKeypadHandlerEntry);
}

void CCLayer::registerScriptAccelerateHandler(int handler)
{
    unregisterScriptAccelerateHandler();
    m_pScriptAccelerateHandlerEntry = CCScriptHandlerEntry::create(handler);
    m_pScriptAccelerateHandlerEntry->retain();
}

void CCLayer::unregisterScriptAccelerateHandler()
{
    CC_SAFE_RELEASE_NULL(m_pScriptAccelerateHandlerEntry);
}

// --- Life cycle ----------------------------------------------------------------------------------------------

void CCLayer::onEnter()
{
    CCDirector *director = CCDirector::sharedDirector();
    // Registers directly: setTouchEnabled(true) would return early because the flag is already
    // set.
    if (m_bTouchEnabled) {
        registerWithTouchDispatcher();
    }
    CCNode::onEnter();
    if (m_bAccelerometerEnabled) {
        director->getAccelerometer()->setDelegate(this);
    }
    if (m_bKeypadEnabled) {
        director->getKeypadDispatcher()->addDelegate(this);
    }
}

void CCLayer::onExit()
{
    CCDirector *director = CCDirector::sharedDirector();
    // The flags stay set, so a layer that enters again gets the same inputs back without further
    // calls.
    if (m_bTouchEnabled) {
        director->getTouchDispatcher()->removeDelegate(this);
    }
    if (m_bAccelerometerEnabled) {
        releaseAccelerometer();
    }
    if (m_bKeypadEnabled) {
        director->getKeypadDispatcher()->removeDelegate(this);
    }
    CCNode::onExit();
}

void CCLayer::onEnterTransitionDidFinish()
{
    // Claims the delegate again, since another layer may have taken it between onEnter and the end
    // of the transition.
    if (m_bAccelerometerEnabled) {
        CCDirector::sharedDirector()->getAccelerometer()->setDelegate(this);
    }
    CCNode::onEnterTransitionDidFinish();
}

// --- CCLayerRGBA ---------------------------------------------------------------------------------------------

CCLayerRGBA::CCLayerRGBA()
    : m_cDisplayedOpacity(255)
    , m_cRealOpacity(255)
    , m_tDisplayedColor(ccWHITE)
    , m_tRealColor(ccWHITE)
    , m_bCascadeOpacityEnabled(false)
    , m_bCascadeColorEnabled(false)
{
}

CCLayerRGBA::~CCLayerRGBA() {}

using namespace rgba_cascade;

CCLayerRGBA *CCLayerRGBA::create()
{
    CCLayerRGBA *layer = new CCLayerRGBA();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CCLayerRGBA::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    m_cDisplayedOpacity = m_cRealOpacity = 255;
    m_tDisplayedColor = m_tRealColor = ccWHITE;
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    return true;
}

GLubyte CCLayerRGBA::getOpacity()
{
    return m_cRealOpacity;
}

GLubyte CCLayerRGBA::getDisplayedOpacity()
{
    return m_cDisplayedOpacity;
}

void CCLayerRGBA::setOpacity(GLubyte opacity)
{
    // Without cascading this is the whole effect, and the displayed value ignores the parent. With
    // cascading the next step replaces it: opacity 128 under a parent at 128 displays as 128 x 128
    // / 255 = 64.
    m_cDisplayedOpacity = m_cRealOpacity = opacity;
    if (m_bCascadeOpacityEnabled) {
        updateDisplayedOpacity(parentOpacity(m_pParent));
    }
}

void CCLayerRGBA::updateDisplayedOpacity(GLubyte parentOpacity)
{
    // Scales from the real value, not the last displayed one, so repeated updates do not compound:
    // real 200 shows 100 under a parent at 128 and returns to 200 under 255. The layer's own flag
    // does not gate this step, only the passing on to children.
    m_cDisplayedOpacity = scaleChannel(parentOpacity, m_cRealOpacity);
    if (m_bCascadeOpacityEnabled) {
        passOpacityTo(m_pChildren, m_cDisplayedOpacity);
    }
}

bool CCLayerRGBA::isCascadeOpacityEnabled()
{
    return m_bCascadeOpacityEnabled;
}

void CCLayerRGBA::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    m_bCascadeOpacityEnabled = cascadeOpacityEnabled;
}

const ccColor3B &CCLayerRGBA::getColor()
{
    return m_tRealColor;
}

const ccColor3B &CCLayerRGBA::getDisplayedColor()
{
    return m_tDisplayedColor;
}

void CCLayerRGBA::setColor(const ccColor3B &color)
{
    m_tDisplayedColor = m_tRealColor = color;
    if (m_bCascadeColorEnabled) {
        updateDisplayedColor(parentColor(m_pParent));
    }
}

void CCLayerRGBA::updateDisplayedColor(const ccColor3B &parentColor)
{
    // Each channel scales on its own: real (200, 100, 50) under parent (128, 255, 0) displays
    // (100, 100, 0). The parameter hides the parentColor helper that setColor calls.
    m_tDisplayedColor.r = scaleChannel(parentColor.r, m_tRealColor.r);
    m_tDisplayedColor.g = scaleChannel(parentColor.g, m_tRealColor.g);
    m_tDisplayedColor.b = scaleChannel(parentColor.b, m_tRealColor.b);
    if (m_bCascadeColorEnabled) {
        passColorTo(m_pChildren, m_tDisplayedColor);
    }
}

bool CCLayerRGBA::isCascadeColorEnabled()
{
    return m_bCascadeColorEnabled;
}

void CCLayerRGBA::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    m_bCascadeColorEnabled = cascadeColorEnabled;
}

void CCLayerRGBA::setOpacityModifyRGB(bool) {}

bool CCLayerRGBA::isOpacityModifyRGB()
{
    return false;
}

} // namespace tern2d
