/*
 * Turns keyframe timelines into actions and runs them on the nodes of one document. Starting a
 * timeline stops the actions on the root and on each registered node, applies first keyframe
 * values, queues the segments between keyframes and puts properties the timeline does not touch
 * back to their base values. The root then carries a delayed completion call and the callback and
 * sound tracks; the completion informs the delegate and starts a chained timeline. Timelines and
 * base values are stored by node address, so they must be registered before a start and moved or
 * forgotten before their node dies.
 */
#include "CCBReader/CCBAnimationManager.h"

#include <cstdint>
#include <cstring>
#include <set>

#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "include/CCProtocols.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "CCBReader/CCBActions.h"
#include "CCBReader/CCBReader.h"
#include "CCBReader/CCBRelativePositioning.h"
#include "CCBReader/CCBSelectorResolver.h"
#include "CCBReader/CCBValue.h"

namespace tern2d {
namespace extension {

namespace {

// The address serves as an integer dictionary key, and runAnimationsForSequenceIdTweenDuration
// casts it back to a node pointer, so an entry must not outlive its node.
long nodeKey(CCNode *node)
{
    return static_cast<long>(reinterpret_cast<intptr_t>(node));
}

// The two floats of a position, scale or skew value.
bool pairOf(CCObject *value, float &x, float &y)
{
    // x and y are written only on success. Extra elements are ignored, so a base value with its
    // type in third place passes as well as a plain pair.
    CCArray *array = dynamic_cast<CCArray *>(value);
    if (!array || array->count() < 2)
        return false;
    CCBValue *vx = dynamic_cast<CCBValue *>(array->objectAtIndex(0));
    CCBValue *vy = dynamic_cast<CCBValue *>(array->objectAtIndex(1));
    if (!vx || !vy)
        return false;
    x = vx->getFloatValue();
    y = vy->getFloatValue();
    return true;
}

CCString *stringAt(CCArray *array, unsigned int index)
{
    return array && index < array->count() ? dynamic_cast<CCString *>(array->objectAtIndex(index)) : nullptr;
}

void logMisfit(const char *propertyName)
{
    CCLog("CCBReader: Keyframe value does not fit property: %s", propertyName);
}

} // namespace

CCBAnimationManager::CCBAnimationManager()
{
    init();
}

CCBAnimationManager::~CCBAnimationManager()
{
    // Goes through the setter so that a retained delegate gets its release. The setter's cast
    // inspects the old delegate, so one that is not an engine object must still exist here or have
    // been cleared earlier.
    setDelegate(nullptr);
    rootNode = nullptr;
    CCObject *owned[] = {sequences, nodeSequences, baseValues, documentOutletNames, documentCallbackNames,
                         documentCallbackControlEvents, keyframeCallbacks, keyframeCallFuncs};
    for (CCObject *object : owned)
        CC_SAFE_RELEASE(object);
}

bool CCBAnimationManager::init()
{
    if (sequences)
        return true;
    sequences = new CCArray();
    nodeSequences = new CCDictionary();
    baseValues = new CCDictionary();
    documentOutletNames = new CCArray();
    documentCallbackNames = new CCArray();
    documentCallbackControlEvents = new CCArray();
    keyframeCallbacks = new CCArray();
    keyframeCallFuncs = new CCDictionary();
    return true;
}

CCBSequence *CCBAnimationManager::getSequence(int id)
{
    for (unsigned int i = 0; i < sequences->count(); ++i) {
        CCBSequence *seq = static_cast<CCBSequence *>(sequences->objectAtIndex(i));
        if (seq->getSequenceId() == id)
            return seq;
    }
    return nullptr;
}

CCSize CCBAnimationManager::getContainerSize(CCNode *node)
{
    // Callers in this class pass the parent, so a node without a parent is laid out against the
    // root container size.
    return node ? node->getContentSize() : rootContainerSize;
}

void CCBAnimationManager::setDelegate(CCBAnimationManagerDelegate *newDelegate)
{
    // Retaining the new delegate before releasing the old one keeps the object alive when the same
    // delegate is set again.
    if (CCObject *object = dynamic_cast<CCObject *>(newDelegate))
        object->retain();
    if (CCObject *old = dynamic_cast<CCObject *>(delegate))
        old->release();
    delegate = newDelegate;
}

void CCBAnimationManager::setRootNode(CCNode *node)
{
    if (node == rootNode)
        return;
    // The lists need both pointers, so they are updated before rootNode is overwritten. The old
    // root must still be alive, as its entries may be retained here.
    documentOutletNodes.rootChanged(rootNode, node);
    documentCallbackNodes.rootChanged(rootNode, node);
    rootNode = node;
}

CCBAnimationManager::DocumentNodeList::~DocumentNodeList()
{
    clear();
}

void CCBAnimationManager::DocumentNodeList::add(CCNode *node, CCNode *root)
{
    // A node listed twice gets two entries and, unless it is the root, two references. The flag
    // beside each entry records whether that entry owes a release.
    const bool hold = node != root;
    if (hold)
        node->retain();
    nodes.push_back(node);
    retained.push_back(hold);
}

void CCBAnimationManager::DocumentNodeList::rootChanged(CCNode *oldRoot, CCNode *newRoot)
{
    // The old root is an ordinary node from now on, so its entries take a reference in this pass;
    // the next pass takes the reference away from the new root's entries. A null root matches
    // nothing, because the manager's add methods refuse null nodes.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!retained[i] && nodes[i] == oldRoot) {
            nodes[i]->retain();
            retained[i] = true;
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (retained[i] && nodes[i] == newRoot) {
            retained[i] = false;
            // Deferred: the node may be about to be held elsewhere, as a new root normally is.
            nodes[i]->autorelease();
        }
    }
}

void CCBAnimationManager::DocumentNodeList::clear()
{
    // The members are emptied before the releases: a release may destroy a node, and code reached
    // from its destructor must not find that node still listed.
    std::vector<CCNode *> old;
    std::vector<bool> held;
    old.swap(nodes);
    held.swap(retained);
    for (size_t i = 0; i < old.size(); ++i) {
        if (held[i])
            old[i]->release();
    }
}

CCArray *CCBAnimationManager::DocumentNodeList::snapshot() const
{
    CCArray *array = CCArray::createWithCapacity(static_cast<unsigned int>(nodes.size()));
    for (CCNode *node : nodes)
        array->addObject(node);
    return array;
}

void CCBAnimationManager::addDocumentOutletName(const std::string &name)
{
    documentOutletNames->addObject(CCString::create(name));
}

void CCBAnimationManager::addDocumentOutletNode(CCNode *node)
{
    if (node)
        documentOutletNodes.add(node, rootNode);
}

void CCBAnimationManager::addDocumentCallbackName(const std::string &name)
{
    documentCallbackNames->addObject(CCString::create(name));
}

void CCBAnimationManager::addDocumentCallbackNode(CCNode *node)
{
    if (node)
        documentCallbackNodes.add(node, rootNode);
}

void CCBAnimationManager::addDocumentCallbackControlEvents(unsigned int controlEvents)
{
    documentCallbackControlEvents->addObject(CCInteger::create(static_cast<int>(controlEvents)));
}

void CCBAnimationManager::addNode(CCNode *node, CCDictionary *seqs)
{
    if (node && seqs)
        nodeSequences->setObject(seqs, nodeKey(node));
}

void CCBAnimationManager::setBaseValue(CCObject *value, CCNode *node, const char *propertyName)
{
    if (!value || !node || !propertyName)
        return;
    // Values are stored in two levels, by node key and then by property name. The inner dictionary
    // is made with the node's first value, and a repeated property overwrites the older one.
    CCDictionary *props = static_cast<CCDictionary *>(baseValues->objectForKey(nodeKey(node)));
    if (!props) {
        props = CCDictionary::create();
        baseValues->setObject(props, nodeKey(node));
    }
    props->setObject(value, propertyName);
}

CCObject *CCBAnimationManager::getBaseValue(CCNode *node, const char *propertyName)
{
    CCDictionary *props = static_cast<CCDictionary *>(baseValues->objectForKey(nodeKey(node)));
    return props ? props->objectForKey(propertyName) : nullptr;
}

void CCBAnimationManager::moveAnimationsFromNode(CCNode *fromNode, CCNode *toNode)
{
    // Storing under the new key before removing the old one keeps the entry referenced throughout.
    // The two nodes must differ, or the removal would take the entry just stored. Anything toNode
    // already had is replaced, not merged.
    if (CCObject *base = baseValues->objectForKey(nodeKey(fromNode))) {
        baseValues->setObject(base, nodeKey(toNode));
        baseValues->removeObjectForKey(nodeKey(fromNode));
    }
    if (CCObject *seqs = nodeSequences->objectForKey(nodeKey(fromNode))) {
        nodeSequences->setObject(seqs, nodeKey(toNode));
        nodeSequences->removeObjectForKey(nodeKey(fromNode));
    }
}

void CCBAnimationManager::forgetNodes()
{
    documentOutletNodes.clear();
    documentCallbackNodes.clear();
    rootNode = nullptr;
    nodeSequences->removeAllObjects();
    baseValues->removeAllObjects();
}

bool CCBAnimationManager::baseValueType(CCNode *node, const char *propertyName, int &type)
{
    // Keyframes carry x and y but no type, so the type comes from the base value: for [50, 20, 1]
    // it is 1. On failure type stays unset, and callers must give up the change.
    CCArray *base = dynamic_cast<CCArray *>(getBaseValue(node, propertyName));
    CCBValue *typeValue = base && base->count() >= 3 ? dynamic_cast<CCBValue *>(base->objectAtIndex(2)) : nullptr;
    if (!typeValue) {
        CCLog("CCBReader: No base value for property: %s", propertyName);
        return false;
    }
    type = typeValue->getIntValue();
    return true;
}

CCActionInterval *CCBAnimationManager::getAction(CCBKeyframe *from, CCBKeyframe *to, const char *propertyName,
                                                 CCNode *node)
{
    if (!to || !node || !propertyName)
        return nullptr;
    // Without a from keyframe the segment starts at time 0 and lasts as long as the time of to,
    // which is how setAnimatedProperty asks for a tween. Keyframes at 0.5 and 1.25 give 0.75
    // seconds.
    float duration = to->getTime() - (from ? from->getTime() : 0);
    // Keyframes out of order (or not numbers at all) in a damaged document would give negative or NaN
    // durations; such a segment jumps instead.
    if (!(duration > 0))
        duration = 0;
    CCObject *value = to->getValue();
    const std::string name = propertyName;

    // Only the destination angle is needed, because the rotation actions read the starting angle
    // from the node when they start.
    if (name == "rotation" || name == "rotationX" || name == "rotationY") {
        CCBValue *angle = dynamic_cast<CCBValue *>(value);
        if (!angle) {
            logMisfit(propertyName);
            return nullptr;
        }
        if (name == "rotation")
            return CCBRotateTo::create(duration, angle->getFloatValue());
        if (name == "rotationX")
            return CCBRotateXTo::create(duration, angle->getFloatValue());
        return CCBRotateYTo::create(duration, angle->getFloatValue());
    }
    if (name == "opacity") {
        CCBValue *opacity = dynamic_cast<CCBValue *>(value);
        if (!opacity || !dynamic_cast<CCRGBAProtocol *>(node)) {
            logMisfit(propertyName);
            return nullptr;
        }
        return CCFadeTo::create(duration, opacity->getByteValue());
    }
    if (name == "color") {
        ccColor3BWapper *color = dynamic_cast<ccColor3BWapper *>(value);
        if (!color || !dynamic_cast<CCRGBAProtocol *>(node)) {
            logMisfit(propertyName);
            return nullptr;
        }
        const ccColor3B c = color->getColor();
        return CCTintTo::create(duration, c.r, c.g, c.b);
    }
    if (name == "visible") {
        CCBValue *visible = dynamic_cast<CCBValue *>(value);
        if (!visible) {
            logMisfit(propertyName);
            return nullptr;
        }
        // A switch has no values in between, so the delay fills the segment and the change comes
        // at its end: from 1.0 to 1.5 the node waits 0.5 seconds, then switches. The CCSequence
        // this makes is also what getEaseAction recognises a switch by.
        CCFiniteTimeAction *change = visible->getBoolValue() ? static_cast<CCFiniteTimeAction *>(CCShow::create())
                                                             : static_cast<CCFiniteTimeAction *>(CCHide::create());
        return CCSequence::createWithTwoActions(CCDelayTime::create(duration), change);
    }
    if (name == "displayFrame") {
        CCSpriteFrame *frame = dynamic_cast<CCSpriteFrame *>(value);
        if (!frame || !dynamic_cast<CCSprite *>(node)) {
            logMisfit(propertyName);
            return nullptr;
        }
        return CCSequence::createWithTwoActions(CCDelayTime::create(duration), CCBSetSpriteFrame::create(frame));
    }
    if (name == "position") {
        float x, y;
        int type;
        if (!pairOf(value, x, y)) {
            logMisfit(propertyName);
            return nullptr;
        }
        if (!baseValueType(node, propertyName, type))
            return nullptr;
        // The destination is worked out now from the parent's current size, so resizing the parent
        // while the action runs does not shift it.
        const CCSize container = getContainerSize(node->getParent());
        return CCMoveTo::create(duration, getAbsolutePosition(CCPoint(x, y), type, container, propertyName));
    }
    if (name == "scale") {
        float x, y;
        int type;
        if (!pairOf(value, x, y)) {
            logMisfit(propertyName);
            return nullptr;
        }
        if (!baseValueType(node, propertyName, type))
            return nullptr;
        // CCScaleTo knows nothing of scale types, so the resolution factor is multiplied in
        // beforehand. With a resolution scale of 2, a stored 1.5 becomes 3.0; values of other
        // types pass unchanged.
        if (type == kCCBScaleTypeMultiplyResolution) {
            x *= CCBReader::getResolutionScale();
            y *= CCBReader::getResolutionScale();
        }
        return CCScaleTo::create(duration, x, y);
    }
    if (name == "skew") {
        float x, y;
        if (!pairOf(value, x, y)) {
            logMisfit(propertyName);
            return nullptr;
        }
        return CCSkewTo::create(duration, x, y);
    }
    CCLog("CCBReader: Failed to create animation for property: %s", propertyName);
    return nullptr;
}

CCActionInterval *CCBAnimationManager::getEaseAction(CCActionInterval *action, int easingType, float easingOpt)
{
    if (!action)
        return nullptr;
    // Visibility and display-frame changes are switches: never eased.
    if (dynamic_cast<CCSequence *>(action))
        return action;
    // Types 2 to 4 take easingOpt as a rate and 5 to 7 as a period; the other types ignore it.
    // Type 1 is linear and needs no wrapper.
    switch (easingType) {
    case 0:
        return CCBEaseInstant::create(action);
    case 1:
        return action;
    case 2:
        return CCEaseIn::create(action, easingOpt);
    case 3:
        return CCEaseOut::create(action, easingOpt);
    case 4:
        return CCEaseInOut::create(action, easingOpt);
    case 5:
        return CCEaseElasticIn::create(action, easingOpt);
    case 6:
        return CCEaseElasticOut::create(action, easingOpt);
    case 7:
        return CCEaseElasticInOut::create(action, easingOpt);
    case 8:
        return CCEaseBounceIn::create(action);
    case 9:
        return CCEaseBounceOut::create(action);
    case 10:
        return CCEaseBounceInOut::create(action);
    case 11:
        return CCEaseBackIn::create(action);
    case 12:
        return CCEaseBackOut::create(action);
    case 13:
        return CCEaseBackInOut::create(action);
    default:
        // The plain action is still returned, so the property reaches its value on time, only
        // without easing.
        CCLog("CCBReader: Unkown easing type %d", easingType);
        return action;
    }
}

void CCBAnimationManager::setAnimatedProperty(const char *propertyName, CCNode *node, CCObject *value,
                                              float tweenDuration)
{
    if (!node || !propertyName || !value)
        return;
    if (tweenDuration > 0) {
        // getAction works on keyframes, so a temporary one carries the value, with the tween
        // length as its time. A tween of 0.3 gives an action of 0.3 seconds, and a visibility or
        // display-frame change comes at the end of it.
        CCBKeyframe *keyframe = new CCBKeyframe();
        keyframe->autorelease();
        keyframe->setValue(value);
        keyframe->setTime(tweenDuration);
        keyframe->setEasingType(1);
        if (CCActionInterval *tween = getAction(nullptr, keyframe, propertyName, node))
            node->runAction(tween);
        return;
    }

    const std::string name = propertyName;
    if (name == "position") {
        float x, y;
        int type;
        if (!pairOf(value, x, y)) {
            logMisfit(propertyName);
            return;
        }
        if (!baseValueType(node, propertyName, type))
            return;
        const CCSize container = getContainerSize(node->getParent());
        node->setPosition(getAbsolutePosition(CCPoint(x, y), type, container, propertyName));
    } else if (name == "scale") {
        float x, y;
        int type;
        if (!pairOf(value, x, y)) {
            logMisfit(propertyName);
            return;
        }
        if (!baseValueType(node, propertyName, type))
            return;
        setRelativeScale(node, x, y, type, propertyName);
    } else if (name == "skew") {
        float x, y;
        if (!pairOf(value, x, y)) {
            logMisfit(propertyName);
            return;
        }
        node->setSkewX(x);
        node->setSkewY(y);
    } else if (name == "rotation" || name == "rotationX" || name == "rotationY" || name == "opacity" ||
               name == "visible") {
        CCBValue *box = dynamic_cast<CCBValue *>(value);
        CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(node);
        // A missing CCRGBAProtocol matters only for opacity; rotation and visibility work on any
        // node.
        if (!box || (name == "opacity" && !rgba)) {
            logMisfit(propertyName);
            return;
        }
        if (name == "rotation")
            node->setRotation(box->getFloatValue());
        else if (name == "rotationX")
            node->setRotationX(box->getFloatValue());
        else if (name == "rotationY")
            node->setRotationY(box->getFloatValue());
        else if (name == "opacity")
            rgba->setOpacity(box->getByteValue());
        else
            node->setVisible(box->getBoolValue());
    } else if (name == "color") {
        ccColor3BWapper *color = dynamic_cast<ccColor3BWapper *>(value);
        CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(node);
        if (!color || !rgba) {
            logMisfit(propertyName);
            return;
        }
        rgba->setColor(color->getColor());
    } else if (name == "displayFrame") {
        CCSpriteFrame *frame = dynamic_cast<CCSpriteFrame *>(value);
        CCSprite *sprite = dynamic_cast<CCSprite *>(node);
        if (!frame || !sprite) {
            logMisfit(propertyName);
            return;
        }
        sprite->setDisplayFrame(frame);
    } else {
        CCLog("unsupported property name is %s", propertyName);
    }
}

void CCBAnimationManager::setFirstFrame(CCNode *node, CCBSequenceProperty *seqProp, float tweenDuration)
{
    CCArray *keyframes = seqProp->getKeyframes();
    // This is applied when the timeline starts, not at the first keyframe's own time: a property
    // whose first keyframe is at 0.5 heads for that value from the start. Without keyframes the
    // base value is used, and if that is missing too, setAnimatedProperty ignores the null.
    if (keyframes->count() == 0) {
        setAnimatedProperty(seqProp->getName(), node, getBaseValue(node, seqProp->getName()), tweenDuration);
    } else {
        CCBKeyframe *first = static_cast<CCBKeyframe *>(keyframes->objectAtIndex(0));
        setAnimatedProperty(seqProp->getName(), node, first->getValue(), tweenDuration);
    }
}

void CCBAnimationManager::runAction(CCNode *node, CCBSequenceProperty *seqProp, float tweenDuration)
{
    CCArray *keyframes = seqProp->getKeyframes();
    const unsigned int count = keyframes->count();
    // Fewer than two keyframes leave no segment to play, and setFirstFrame takes care of the
    // single value or the base value.
    if (count < 2)
        return;

    CCArray *actions = CCArray::create();
    CCBKeyframe *first = static_cast<CCBKeyframe *>(keyframes->objectAtIndex(0));
    // The lead covers the tween to the first value and the wait for the first keyframe. Keyframes
    // at 0.5, 1.0 and 2.0 with a tween of 0.25 give a delay of 0.75, then segments of 0.5 and 1.0,
    // ending at 2.25.
    const float lead = first->getTime() + tweenDuration;
    if (lead > 0)
        actions->addObject(CCDelayTime::create(lead));

    for (unsigned int i = 0; i + 1 < count; ++i) {
        CCBKeyframe *from = static_cast<CCBKeyframe *>(keyframes->objectAtIndex(i));
        CCBKeyframe *to = static_cast<CCBKeyframe *>(keyframes->objectAtIndex(i + 1));
        if (CCActionInterval *action = getAction(from, to, seqProp->getName(), node)) {
            // The keyframe a segment leaves decides its easing, so the last keyframe's easing has
            // no effect.
            if (CCActionInterval *eased = getEaseAction(action, from->getEasingType(), from->getEasingOpt()))
                actions->addObject(eased);
        }
    }
    if (actions->count() > 0)
        node->runAction(CCSequence::create(actions));
}

void CCBAnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration)
{
    // This check and the root check come before anything is stopped, so a failed start leaves the
    // running timeline playing.
    CCBSequence *seq = getSequence(sequenceId);
    if (!seq) {
        CCLog("CCBAnimationManager: no timeline with id %d", sequenceId);
        return;
    }
    if (!rootNode) {
        CCLog("CCBAnimationManager: no root node to run timeline %d on", sequenceId);
        return;
    }
    // The previous timeline's completion call, callbacks and sounds run on the root, so this
    // cancels them: an interrupted timeline neither reports completion nor starts its chained one.
    rootNode->stopAllActions();

    CCDICT_FOREACH(nodeSequences, element)
    {
        CCNode *node = reinterpret_cast<CCNode *>(static_cast<intptr_t>(element->getIntKey()));
        node->stopAllActions();

        std::set<std::string> animated;
        CCDictionary *seqs = static_cast<CCDictionary *>(element->getObject());
        if (CCDictionary *props = dynamic_cast<CCDictionary *>(seqs->objectForKey(sequenceId))) {
            CCDICT_FOREACH(props, propElement)
            {
                CCBSequenceProperty *seqProp = static_cast<CCBSequenceProperty *>(propElement->getObject());
                animated.insert(seqProp->getName());
                // A tween and the keyframe sequence are added to the node together and run side by
                // side; the lead delay in runAction holds the keyframes back until the tween is
                // over.
                setFirstFrame(node, seqProp, tweenDuration);
                runAction(node, seqProp, tweenDuration);
            }
        }

        // Properties that other timelines change go back to the document's values.
        if (CCDictionary *base = dynamic_cast<CCDictionary *>(baseValues->objectForKey(element->getIntKey()))) {
            CCDICT_FOREACH(base, baseElement)
            {
                // If an earlier timeline faded the opacity and this one only moves the node,
                // opacity returns to its base value here, gradually when there is a tween.
                if (animated.count(baseElement->getStrKey()) == 0 && baseElement->getObject())
                    setAnimatedProperty(baseElement->getStrKey().c_str(), node, baseElement->getObject(),
                                        tweenDuration);
            }
        }
    }

    // This has to follow the loop: the root may itself be a registered node, and stopping its
    // actions there would cancel the completion. A duration of 2 with a tween of 0.25 completes
    // after 2.25 seconds, in step with the shifted keyframes.
    CCFiniteTimeAction *completion = CCSequence::createWithTwoActions(
        CCDelayTime::create(seq->getDuration() + tweenDuration),
        CCCallFunc::create(this, callfunc_selector(CCBAnimationManager::sequenceCompleted)));
    rootNode->runAction(completion);

    if (seq->getCallbackChannel()) {
        if (CCFiniteTimeAction *action = actionForCallbackChannel(seq->getCallbackChannel()))
            rootNode->runAction(action);
    }
    if (seq->getSoundChannel()) {
        if (CCFiniteTimeAction *action = actionForSoundChannel(seq->getSoundChannel()))
            rootNode->runAction(action);
    }
    // Not retained: the sequences array has to keep the sequence while it runs.
    runningSequence = seq;
}

void CCBAnimationManager::sequenceCompleted()
{
    if (!runningSequence)
        return;
    // Name and chained id are copied and the running pointer is cleared before the delegate is
    // called, because the delegate may start another timeline from inside the callback.
    const std::string name = runningSequence->getName();
    const int chainedId = runningSequence->getChainedSequenceId();
    runningSequence = nullptr;

    if (delegate)
        delegate->completedAnimationSequenceNamed(name.c_str());
    // An id of -1 means nothing is chained. The chained timeline starts after the delegate
    // returns, so it replaces one the delegate has just started.
    if (chainedId != -1)
        runAnimationsForSequenceIdTweenDuration(chainedId, 0);
}

// A sequence that waits out the gaps between a channel's keyframes and runs what `actionFor` makes of each
// keyframe's value (null: nothing for that keyframe); null when the channel yields no action.
template <typename MakeAction>
static CCFiniteTimeAction *sequenceForChannel(CCBSequenceProperty *channel, MakeAction actionFor)
{
    if (!channel)
        return nullptr;
    float lastTime = 0;
    CCArray *actions = CCArray::create();
    CCArray *keyframes = channel->getKeyframes();
    for (unsigned int i = 0; i < keyframes->count(); ++i) {
        CCBKeyframe *keyframe = static_cast<CCBKeyframe *>(keyframes->objectAtIndex(i));
        // Keyframe times are absolute but delays are relative: 0.5, 0.5 and 2.0 give a delay of
        // 0.5, none, then 1.5. lastTime moves on even when a keyframe yields no action, which
        // keeps later ones on schedule.
        const float sinceLast = keyframe->getTime() - lastTime;
        lastTime = keyframe->getTime();
        if (sinceLast > 0)
            actions->addObject(CCDelayTime::create(sinceLast));
        if (CCObject *action = actionFor(dynamic_cast<CCArray *>(keyframe->getValue())))
            actions->addObject(action);
    }
    return actions->count() > 0 ? CCSequence::create(actions) : nullptr;
}

CCFiniteTimeAction *CCBAnimationManager::actionForCallbackChannel(CCBSequenceProperty *channel)
{
    return sequenceForChannel(channel, [this](CCArray *value) -> CCObject * {
        CCString *name = stringAt(value, 0);
        CCString *typeText = stringAt(value, 1);
        if (!name || !typeText)
            return nullptr;
        const int type = typeText->intValue();

        if (jsControlled) {
            // Script callbacks are found by target type and name, so type 1 with the name "jump"
            // has the key "1:jump". The registered action is copied because an action object
            // carries the state of one run, and the same callback may sit on several keyframes.
            CCString *key = CCString::createWithFormat("%d:%s", type, name->getCString());
            CCObject *callFunc = keyframeCallFuncs->objectForKey(key->getCString());
            CCObject *copy = callFunc ? callFunc->copy() : nullptr;
            return copy ? copy->autorelease() : nullptr;
        }

        // Type 1 calls the root and type 2 the owner; any other type drops the keyframe. Target
        // and selector are fixed when the timeline starts, so an owner set during play takes
        // effect at the next start.
        CCObject *target = type == 1 ? static_cast<CCObject *>(rootNode) : type == 2 ? owner : nullptr;
        if (!target || name->length() == 0)
            return nullptr;
        CCBSelectorResolver *resolver = dynamic_cast<CCBSelectorResolver *>(target);
        SEL_CallFuncN selector = resolver ? resolver->onResolveCCBCCCallFuncSelector(target, name->getCString()) : nullptr;
        return selector ? CCCallFuncN::create(target, selector) : nullptr;
    });
}

CCFiniteTimeAction *CCBAnimationManager::actionForSoundChannel(CCBSequenceProperty *channel)
{
    return sequenceForChannel(channel, [](CCArray *value) -> CCObject * {
        CCString *file = stringAt(value, 0);
        CCString *pitch = stringAt(value, 1);
        CCString *pan = stringAt(value, 2);
        CCString *gain = stringAt(value, 3);
        // All four entries must be strings, the numbers included, which are parsed from text
        // below. If one is missing, this sound is dropped while the others keep their times.
        if (!file || !pitch || !pan || !gain)
            return nullptr;
        return CCBSoundEffect::actionWithSoundFile(file->getCString(), pitch->floatValue(), pan->floatValue(),
                                                   gain->floatValue());
    });
}

} // namespace extension
} // namespace tern2d
