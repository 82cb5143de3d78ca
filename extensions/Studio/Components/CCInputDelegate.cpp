/*
 * Keeps a component's touch, accelerometer and keypad registrations in step with three flags. Each
 * enabling setter returns early when its flag already has the wanted value, so a repeated call
 * does not register the delegate twice. The touch mode and priority are read only at the moment
 * touch is switched on, which is why changing them later needs an off-and-on cycle. The event
 * handlers are neutral defaults for a subclass to override.
 */
#include "Studio/Components/CCInputDelegate.h"

#include "CCDirector.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "platform/linux/CCAccelerometer.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace tern2d {
namespace extension {

CCInputDelegate::CCInputDelegate()
    : m_bTouchEnabled(false)
    , m_bAccelerometerEnabled(false)
    , m_bKeypadEnabled(false)
    , m_nTouchPriority(0)
    , m_eTouchMode(kCCTouchesAllAtOnce)
{
}

CCInputDelegate::~CCInputDelegate()
{
    // Dispatchers keep plain pointers to delegates; leave none behind.
    CCDirector *director = CCDirector::sharedDirector();
    if (m_bTouchEnabled) {
        director->getTouchDispatcher()->removeDelegate(this);
    }
    if (m_bKeypadEnabled) {
        director->getKeypadDispatcher()->removeDelegate(this);
    }
    // The accelerometer has a single delegate slot, so the pointer is compared instead of the
    // flag: another object may have taken the slot since.
    CCAccelerometer *accelerometer = director->getAccelerometer();
    if (accelerometer && accelerometer->getDelegate() == this) {
        accelerometer->setDelegate(nullptr);
    }
}

bool CCInputDelegate::ccTouchBegan(CCTouch *, CCEvent *)
{
    // Claims the touch in one-by-one mode. As the registration swallows touches, a subclass that
    // wants to let some through must override this and return false.
    return true;
}

void CCInputDelegate::ccTouchMoved(CCTouch *, CCEvent *) {}
void CCInputDelegate::ccTouchEnded(CCTouch *, CCEvent *) {}
void CCInputDelegate::ccTouchCancelled(CCTouch *, CCEvent *) {}
void CCInputDelegate::ccTouchesBegan(CCSet *, CCEvent *) {}
void CCInputDelegate::ccTouchesMoved(CCSet *, CCEvent *) {}
void CCInputDelegate::ccTouchesEnded(CCSet *, CCEvent *) {}
void CCInputDelegate::ccTouchesCancelled(CCSet *, CCEvent *) {}
void CCInputDelegate::keyBackClicked() {}
void CCInputDelegate::keyMenuClicked() {}
void CCInputDelegate::didAccelerate(CCAcceleration *) {}

bool CCInputDelegate::isTouchEnabled()
{
    return m_bTouchEnabled;
}

void CCInputDelegate::setTouchEnabled(bool value)
{
    if (m_bTouchEnabled == value) {
        return;
    }
    m_bTouchEnabled = value;
    CCTouchDispatcher *dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    if (value) {
        if (m_eTouchMode == kCCTouchesOneByOne) {
            dispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
        } else {
            dispatcher->addStandardDelegate(this, 0);
        }
    } else {
        dispatcher->removeDelegate(this);
    }
}

bool CCInputDelegate::isAccelerometerEnabled()
{
    return m_bAccelerometerEnabled;
}

void CCInputDelegate::setAccelerometerEnabled(bool value)
{
    if (m_bAccelerometerEnabled == value) {
        return;
    }
    m_bAccelerometerEnabled = value;
    CCDirector::sharedDirector()->getAccelerometer()->setDelegate(value ? this : nullptr);
}

bool CCInputDelegate::isKeypadEnabled()
{
    return m_bKeypadEnabled;
}

void CCInputDelegate::setKeypadEnabled(bool value)
{
    if (m_bKeypadEnabled == value) {
        return;
    }
    m_bKeypadEnabled = value;
    CCKeypadDispatcher *dispatcher = CCDirector::sharedDirector()->getKeypadDispatcher();
    if (value) {
        dispatcher->addDelegate(this);
    } else {
        dispatcher->removeDelegate(this);
    }
}

void CCInputDelegate::setTouchMode(ccTouchesMode mode)
{
    if (m_eTouchMode == mode) {
        return;
    }
    m_eTouchMode = mode;
    if (m_bTouchEnabled) {
        // Switching off first is needed: with the flag still true, setTouchEnabled(true) would
        // return at once and the old registration would stay.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCInputDelegate::getTouchMode()
{
    return m_eTouchMode;
}

void CCInputDelegate::setTouchPriority(int priority)
{
    if (m_nTouchPriority == priority) {
        return;
    }
    m_nTouchPriority = priority;
    // In one-by-one mode a change from 0 to -1 adds the delegate again at -1; in all-at-once mode
    // it is added again at 0.
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCInputDelegate::getTouchPriority()
{
    return m_nTouchPriority;
}

} // namespace extension
} // namespace tern2d
