// The interval actions that change how a node looks: blinking, fading, tinting, and showing the
// frames of an animation (CCAnimate).
#include "actions/CCActionInterval.h"

#include <algorithm>
#include <cmath>

#include "actions/ActionFactory.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "include/CCProtocols.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"

namespace tern2d {

namespace {

// A colour channel or opacity: truncated toward zero, low 8 bits kept.
GLubyte channel(float value) { return static_cast<GLubyte>(static_cast<int>(value)); }

// The protocol sits beside CCNode in a node's class, so it takes a dynamic_cast to reach it. A
// node without it yields null, and the fades and tints then leave that node alone instead of
// failing.
CCRGBAProtocol *rgbaOf(CCNode *node) { return node ? dynamic_cast<CCRGBAProtocol *>(node) : nullptr; }

} // namespace

// ---- CCBlink

CCBlink::CCBlink() : m_nTimes(0), m_bOriginalState(false) {}

CCBlink *CCBlink::create(float duration, unsigned int times)
{
    CCBlink *ret = new CCBlink();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, times));
}

bool CCBlink::initWithDuration(float duration, unsigned int times)
{
    CCActionInterval::initWithDuration(duration);
    m_nTimes = times;
    return true;
}

CCObject *CCBlink::copyWithZone(CCZone *zone)
{
    CCBlink *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_nTimes);
    return copy;
}

// Visibility is saved at each start rather than in initWithDuration, so a blink that is run again
// returns the node to the state it had just before that run.
void CCBlink::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (target)
        m_bOriginalState = target->isVisible();
}

void CCBlink::stop()
{
    // A composite may stop its inner actions more than once.
    if (m_pTarget)
        m_pTarget->setVisible(m_bOriginalState);
    // Comes after the restore, which still needs m_pTarget.
    CCActionInterval::stop();
}

// Each blink is one slice of the run, hidden in its first half and shown in its second. With times
// 2 the slice is 0.5: t = 0.3 is past 0.25, so the node shows, while t = 0.6 leaves m = 0.1 and it
// hides. Once the action is done nothing is changed here, and stop has the last word on
// visibility.
void CCBlink::update(float t)
{
    if (!m_pTarget || isDone())
        return;
    // With times 0 the slice is infinite and the node stays hidden until stop restores it.
    float slice = 1.0f / m_nTimes;
    float m = fmodf(t, slice);
    m_pTarget->setVisible(m > slice / 2);
}

CCActionInterval *CCBlink::reverse() { return CCBlink::create(m_fDuration, m_nTimes); }

// ---- CCFadeIn

CCFadeIn *CCFadeIn::create(float d)
{
    CCFadeIn *ret = new CCFadeIn();
    return autoreleasedOrNull(ret, ret->initWithDuration(d));
}

// A fade in has no settings beyond its duration, so the base copy is enough and no second init is
// needed.
CCObject *CCFadeIn::copyWithZone(CCZone *zone) { return copyWithBase<CCActionInterval>(this, zone); }

// Opacity follows t alone and ignores what the node had before: the first update at t = 0 makes it
// fully transparent, and t = 0.5 gives 127.5, stored as 127.
void CCFadeIn::update(float t)
{
    if (CCRGBAProtocol *rgba = rgbaOf(m_pTarget))
        rgba->setOpacity(channel(t * 255));
}

CCActionInterval *CCFadeIn::reverse() { return CCFadeOut::create(m_fDuration); }

// ---- CCFadeOut

CCFadeOut *CCFadeOut::create(float d)
{
    CCFadeOut *ret = new CCFadeOut();
    return autoreleasedOrNull(ret, ret->initWithDuration(d));
}

CCObject *CCFadeOut::copyWithZone(CCZone *zone) { return copyWithBase<CCActionInterval>(this, zone); }

// The mirror of CCFadeIn, starting from full opacity whatever the node had: t = 0.25 gives 191.25,
// stored as 191.
void CCFadeOut::update(float t)
{
    if (CCRGBAProtocol *rgba = rgbaOf(m_pTarget))
        rgba->setOpacity(channel((1 - t) * 255));
}

CCActionInterval *CCFadeOut::reverse() { return CCFadeIn::create(m_fDuration); }

// ---- CCFadeTo

CCFadeTo::CCFadeTo() : m_toOpacity(0), m_fromOpacity(0) {}

CCFadeTo *CCFadeTo::create(float duration, GLubyte opacity)
{
    CCFadeTo *ret = new CCFadeTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, opacity));
}

bool CCFadeTo::initWithDuration(float duration, GLubyte opacity)
{
    CCActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

// Only the duration and the goal are handed to the copy. Its starting opacity is read from the
// node when the copy itself is started.
CCObject *CCFadeTo::copyWithZone(CCZone *zone)
{
    CCFadeTo *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_toOpacity);
    return copy;
}

// The start value must be taken here, before the first update, because every later step is
// computed from it and not from the node's current opacity. Rounding therefore does not build up
// from frame to frame.
void CCFadeTo::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol *rgba = rgbaOf(target))
        m_fromOpacity = rgba->getOpacity();
}

// The difference is computed as int, so fading down works although both ends are unsigned bytes:
// from 200 to 100 at t = 0.25 gives 200 - 25 = 175.
void CCFadeTo::update(float t)
{
    if (CCRGBAProtocol *rgba = rgbaOf(m_pTarget))
        rgba->setOpacity(channel(m_fromOpacity + (m_toOpacity - m_fromOpacity) * t));
}

// ---- CCTintTo

CCTintTo *CCTintTo::create(float duration, GLubyte red, GLubyte green, GLubyte blue)
{
    CCTintTo *ret = new CCTintTo();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, red, green, blue));
}

bool CCTintTo::initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue)
{
    CCActionInterval::initWithDuration(duration);
    m_to = ccc3(red, green, blue);
    return true;
}

CCObject *CCTintTo::copyWithZone(CCZone *zone)
{
    CCTintTo *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_to.r, m_to.g, m_to.b);
    return copy;
}

// Takes the colour at the start as the fixed base for update. A target without the colour protocol
// leaves m_from as it was, which does no harm because update skips such a target too.
void CCTintTo::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol *rgba = rgbaOf(target))
        m_from = rgba->getColor();
}

// The three channels move independently along straight lines and arrive together at t = 1, where
// each equals its m_to value exactly.
void CCTintTo::update(float t)
{
    if (CCRGBAProtocol *rgba = rgbaOf(m_pTarget))
        rgba->setColor(ccc3(channel(m_from.r + (m_to.r - m_from.r) * t), channel(m_from.g + (m_to.g - m_from.g) * t),
                            channel(m_from.b + (m_to.b - m_from.b) * t)));
}

// ---- CCTintBy

CCTintBy::CCTintBy() : m_deltaR(0), m_deltaG(0), m_deltaB(0), m_fromR(0), m_fromG(0), m_fromB(0) {}

CCTintBy *CCTintBy::create(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue)
{
    CCTintBy *ret = new CCTintBy();
    return autoreleasedOrNull(ret, ret->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue));
}

// The deltas are signed shorts, unlike the byte goals of CCTintTo, so a channel can be lowered as
// well as raised.
bool CCTintBy::initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue)
{
    CCActionInterval::initWithDuration(duration);
    m_deltaR = deltaRed;
    m_deltaG = deltaGreen;
    m_deltaB = deltaBlue;
    return true;
}

CCObject *CCTintBy::copyWithZone(CCZone *zone)
{
    CCTintBy *copy = copyWithBase<CCActionInterval>(this, zone);
    copy->initWithDuration(m_fDuration, m_deltaR, m_deltaG, m_deltaB);
    return copy;
}

// The base colour is read anew at each start, which makes repeated runs add up: a red delta of -40
// takes 100 to 60, and a second run takes 60 to 20.
void CCTintBy::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol *rgba = rgbaOf(target)) {
        const ccColor3B &color = rgba->getColor();
        m_fromR = color.r;
        m_fromG = color.g;
        m_fromB = color.b;
    }
}

// Works from the colour saved at the start, not the current one; otherwise the delta would be
// added again on every frame. From red 100 with delta -40, t = 0.5 gives 80.
void CCTintBy::update(float t)
{
    if (CCRGBAProtocol *rgba = rgbaOf(m_pTarget))
        rgba->setColor(ccc3(channel(m_fromR + m_deltaR * t), channel(m_fromG + m_deltaG * t),
                            channel(m_fromB + m_deltaB * t)));
}

CCActionInterval *CCTintBy::reverse()
{
    return CCTintBy::create(m_fDuration, static_cast<GLshort>(-m_deltaR), static_cast<GLshort>(-m_deltaG),
                            static_cast<GLshort>(-m_deltaB));
}

// ---- CCAnimate

CCAnimate::CCAnimate() : m_pAnimation(nullptr), m_nNextFrame(0), m_pOrigFrame(nullptr), m_uExecutedLoops(0) {}

// m_pOrigFrame can still be held here, since stop puts the frame back on the sprite without
// releasing it.
CCAnimate::~CCAnimate()
{
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pOrigFrame);
}

CCAnimate *CCAnimate::create(CCAnimation *animation)
{
    CCAnimate *ret = new CCAnimate();
    return autoreleasedOrNull(ret, ret->initWithAnimation(animation));
}

// Fixes the total duration and the moment each frame is due, as a fraction of one pass. For a pass
// of 2 seconds and frames of 1, 2 and 1 units, a unit lasts 0.5 seconds and the split times are 0,
// 0.25 and 0.75. A null animation is refused before any field is touched.
bool CCAnimate::initWithAnimation(CCAnimation *animation)
{
    if (!animation) {
        CCLog("CCAnimate::initWithAnimation: no animation, refused");
        return false;
    }
    const float singleDuration = animation->getDuration();
    CCActionInterval::initWithDuration(singleDuration * animation->getLoops());

    m_nNextFrame = 0;
    setAnimation(animation);
    // A repeated init must not keep the frame saved by an earlier run.
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    m_uExecutedLoops = 0;

    const float totalUnits = animation->getTotalDelayUnits();
    const float unit = singleDuration / totalUnits;
    float accumulated = 0.0f;
    m_splitTimes.clear();
    if (CCArray *frames = animation->getFrames()) {
        m_splitTimes.reserve(frames->count());
        for (CCObject *object : *frames) {
            float split = accumulated * unit / singleDuration;
            // A delay of 0 (or frames of 0 units) leaves 0 / 0 above: the frames then share the pass by
            // their units, or all start at once, instead of never being shown.
            if (!std::isfinite(split))
                split = totalUnits > 0.0f ? accumulated / totalUnits : 0.0f;
            // Infinite units can still give infinity / infinity, so this keeps every stored split
            // finite.
            if (!std::isfinite(split))
                split = 0.0f;
            // Stored before the frame's own units are added, so a split marks the frame's start.
            // An entry that is not a CCAnimationFrame gets a split too, which keeps the indices in
            // step with the frames array.
            m_splitTimes.push_back(split);
            if (CCAnimationFrame *frame = dynamic_cast<CCAnimationFrame *>(object))
                accumulated += frame->getDelayUnits();
        }
    }
    return true;
}

// Swaps the animation only. The duration and split times stay those of the last initWithAnimation,
// which is the call to use when they must match the new animation.
void CCAnimate::setAnimation(CCAnimation *animation)
{
    if (animation != m_pAnimation)
        replaceRetained(m_pAnimation, animation);
}

CCObject *CCAnimate::copyWithZone(CCZone *zone)
{
    // The copy gets its own copy of the animation and computes its own split times from it.
    // Without an animation it stays empty, and its update does nothing.
    CCAnimate *copy = copyWithBase<CCActionInterval>(this, zone);
    if (m_pAnimation)
        copy->initWithAnimation(autoreleasedCopy(m_pAnimation));
    return copy;
}

void CCAnimate::startWithTarget(CCNode *target)
{
    CCActionInterval::startWithTarget(target);
    // Drops the frame kept from a previous run before a new one may be saved.
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);

    CCSprite *sprite = dynamic_cast<CCSprite *>(target);
    if (target && !sprite)
        CCLog("CCAnimate: the target is not a sprite, its frames are left alone");
    if (sprite && m_pAnimation && m_pAnimation->getRestoreOriginalFrame()) {
        m_pOrigFrame = sprite->displayFrame();
        CC_SAFE_RETAIN(m_pOrigFrame);
    }
    // Both counters belong together: a run restarted with only one reset would skip frames or miss
    // the rewind at the start of a pass.
    m_nNextFrame = 0;
    m_uExecutedLoops = 0;
}

// The original frame goes back on the sprite while m_pTarget is still set, so this must precede
// the base stop.
void CCAnimate::stop()
{
    if (m_pAnimation && m_pAnimation->getRestoreOriginalFrame() && m_pOrigFrame) {
        if (CCSprite *sprite = dynamic_cast<CCSprite *>(m_pTarget))
            sprite->setDisplayFrame(m_pOrigFrame);
    }
    CCActionInterval::stop();
}

// Turns the time of the whole run into a time within one pass, then shows the frames that have
// come due. With 2 loops, t = 0.6 becomes 1.2: pass 1 begins, the frame index rewinds to 0, and
// the remaining 0.2 selects the first frame when the splits are 0, 0.25 and 0.75.
void CCAnimate::update(float t)
{
    CCSprite *sprite = dynamic_cast<CCSprite *>(m_pTarget);
    if (!sprite || !m_pAnimation)
        return;

    // At t = 1 the time stays 1, so the last pass ends on its last frame.
    if (t < 1.0f) {
        t *= m_pAnimation->getLoops();
        // An eased time may leave [0, 1]; the pass number is kept within what it can count.
        const unsigned int loopNumber =
            t <= 0.0f ? 0u : (t >= 4294967040.0f ? 4294967040u : static_cast<unsigned int>(t));
        if (loopNumber > m_uExecutedLoops) {
            m_nNextFrame = 0;
            ++m_uExecutedLoops;
        }
        // fmodf keeps the sign, so an eased time below 0 stays negative, and the first split of 0
        // then holds back all frames.
        t = fmodf(t, 1.0f);
    }

    CCArray *frames = m_pAnimation->getFrames();
    if (!frames)
        return;
    // The animation's frames may have been replaced since the split times were taken.
    const unsigned int count = std::min(frames->count(), static_cast<unsigned int>(m_splitTimes.size()));
    // Resumes after the last frame handled, so a frame already on show is not set again. After a
    // long step several frames can be due; they are set in order and the latest one remains.
    for (unsigned int i = static_cast<unsigned int>(m_nNextFrame); i < count; ++i) {
        if (m_splitTimes[i] > t)
            break;
        if (CCAnimationFrame *frame = dynamic_cast<CCAnimationFrame *>(frames->objectAtIndex(i)))
            sprite->setDisplayFrame(frame->getSpriteFrame());
        m_nNextFrame = static_cast<int>(i) + 1;
    }
}

// Builds a new animation from copies of the frames in backward order, leaving this action's own
// animation unchanged. Returns null when there is no animation to reverse.
CCActionInterval *CCAnimate::reverse()
{
    if (!m_pAnimation)
        return nullptr;
    CCArray *frames = m_pAnimation->getFrames();
    CCArray *reversed = CCArray::createWithCapacity(frames ? frames->count() : 0);
    // Counts from count down to 1 and reads i - 1, because an unsigned index can never drop below
    // 0 to end the loop.
    for (unsigned int i = frames ? frames->count() : 0; i > 0; --i) {
        CCAnimationFrame *frame = dynamic_cast<CCAnimationFrame *>(frames->objectAtIndex(i - 1));
        if (!frame)
            break;
        reversed->addObject(autoreleasedCopy(frame));
    }
    CCAnimation *animation =
        CCAnimation::create(reversed, m_pAnimation->getDelayPerUnit(), m_pAnimation->getLoops());
    animation->setRestoreOriginalFrame(m_pAnimation->getRestoreOriginalFrame());
    return CCAnimate::create(animation);
}

} // namespace tern2d
