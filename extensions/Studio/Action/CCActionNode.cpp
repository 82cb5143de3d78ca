/*
 * Turns key frames read from a UI file into engine actions for one widget. Loading fills one list
 * per frame type and binds the widget by action tag, but builds no action yet. setUnitTime or
 * refreshActionProperty then makes a sequence per list and joins them in m_pSpawn, which
 * playAction wraps in a fresh sequence and runs. Posing goes another way, from the frame lists
 * through updateActionToTimeLine and easingToFrame. A table shared by the nodes maps widgets to
 * nodes, so that a dying widget makes its nodes drop their pointer and actions.
 */
#include "Studio/Action/CCActionNode.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "Studio/Action/BinaryText.h"
#include "Studio/Action/CCActionFrame.h"
#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/GUI/System/UIHelper.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace extension {

// Which nodes are bound to which widget, so that a dying widget can unbind them before its pointer
// dangles: the nodes hold their widget unretained, and a closed screen's animations may outlive it.
struct ActionNodeBindings
{
    static std::unordered_multimap<ui::Widget *, ActionNode *> &all()
    {
        // Never destroyed: widgets and nodes may still die during the process's own exit.
        static auto *bindings = new std::unordered_multimap<ui::Widget *, ActionNode *>();
        return *bindings;
    }

    // A widget may have several entries, one for each node bound to it, as when two animations
    // move the same button. A node has at most one, because bindWidget unbinds first.
    static void add(ui::Widget *widget, ActionNode *node)
    {
        ui::Widget::addDestroyObserver(&widgetDestroyed);
        all().emplace(widget, node);
    }

    static void remove(ui::Widget *widget, ActionNode *node)
    {
        auto range = all().equal_range(widget);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == node) {
                all().erase(it);
                return;
            }
    }

    // Here the widget serves only as a key. The nodes are copied out first because unbind erases
    // their entries, which would invalidate the iterators of a loop over the table itself.
    static void widgetDestroyed(ui::Widget *widget)
    {
        auto range = all().equal_range(widget);
        std::vector<ActionNode *> bound;
        for (auto it = range.first; it != range.second; ++it)
            bound.push_back(it->second);
        for (ActionNode *node : bound)
            node->unbind();
    }
};

namespace {

DictionaryHelper *json() { return DictionaryHelper::shareHelper(); }

// Keeps the low eight bits instead of clamping: 255 stays 255, 256 becomes 0 and -1 becomes 255.
GLubyte lowByte(int value) { return static_cast<GLubyte>(value & 0xff); }

// The children of a binary node as an array walk; none for a node without children.
struct Children
{
    Children(StudioLoader *loader, stExpStudioNode *node)
        : first(node ? node->GetChildArray(loader) : nullptr), count(first ? node->GetChildNum() : 0)
    {
    }
    // Members are initialised in the order of declaration, so `first` must stay ahead of `count`,
    // whose initialiser reads it.
    stExpStudioNode *first;
    int count;
};

// Seconds from frame `from` to frame `to`; never negative, so unsorted frames or a negative unit time
// give instant steps.
float stepDuration(int from, int to, float unitTime)
{
    // Widening to double before subtracting keeps far-apart indices from overflowing int. Frames
    // 10 to 25 at 0.1 give 1.5 seconds; 25 to 10 gives -1.5, which becomes 0.
    const double seconds = (static_cast<double>(to) - static_cast<double>(from)) * unitTime;
    return seconds > 0 ? static_cast<float>(seconds) : 0.0f;
}

ActionFrame *frameAt(CCArray *frames, unsigned int i) { return static_cast<ActionFrame *>(frames->objectAtIndex(i)); }

} // namespace

ActionNode::ActionNode()
    : m_fUnitTime(0.1f), m_nActionTag(0), m_pBindObject(nullptr), m_pSpawn(nullptr), m_pSequence(nullptr),
      m_pDroppedSequence(nullptr),
      m_frameArray(new CCArray())
{
    m_frameArray->init();
    // One list per type, placed at the index of that type, so getFrames has a list, perhaps empty,
    // for each valid type and the loops over types need no null check.
    for (int i = 0; i < kKeyframeMax; ++i)
        m_frameArray->addObject(CCArray::create());
}

ActionNode::~ActionNode()
{
    // Without this the table would keep a freed node, and the widget's later destruction would
    // call unbind on it.
    if (m_pBindObject)
        ActionNodeBindings::remove(static_cast<ui::Widget *>(m_pBindObject), this);
    CC_SAFE_RELEASE(m_pSequence);
    CC_SAFE_RELEASE(m_pDroppedSequence);
    CC_SAFE_RELEASE(m_pSpawn);
    m_frameArray->release();
}

// Expects a non-null widget. Binding the same widget again keeps the actions; a different one goes
// through unbind, which drops them, so the spawn must be rebuilt before playAction does anything.
void ActionNode::bindWidget(ui::Widget *widget)
{
    if (widget == m_pBindObject)
        return;
    unbind();
    m_pBindObject = widget;
    ActionNodeBindings::add(widget, this);
}

void ActionNode::unbind()
{
    if (!m_pBindObject)
        return;
    // Comes before the pointer is cleared, since the widget is the key of the entry.
    ActionNodeBindings::remove(static_cast<ui::Widget *>(m_pBindObject), this);
    m_pBindObject = nullptr;
    // Their targets are the widget that is going: nothing may start or stop them again.
    CC_SAFE_RELEASE_NULL(m_pSequence);
    CC_SAFE_RELEASE_NULL(m_pDroppedSequence);
    CC_SAFE_RELEASE_NULL(m_pSpawn);
}

CCArray *ActionNode::getFrames(int frameType)
{
    if (frameType < 0 || frameType >= kKeyframeMax)
        return nullptr;
    return static_cast<CCArray *>(m_frameArray->objectAtIndex(frameType));
}

// Appends without sorting, while the rest of the class takes list order as time order. The spawn
// isn't rebuilt here, so a new frame is played only after the next refreshActionProperty, though
// updateActionToTimeLine sees it at once.
void ActionNode::addFrame(ActionFrame *frame)
{
    if (!frame)
        return;
    if (CCArray *frames = getFrames(frame->getFrameType()))
        frames->addObject(frame);
}

// Each property found in an entry becomes a frame of its own with the entry's index and easing:
// "positionx" plus "opacity" yields a move frame and a fade frame. Grouped values hang on their
// first key, so "positiony" without "positionx" makes no frame.
void ActionNode::initWithDictionary(const rapidjson::Value &dic, CCObject *root)
{
    m_nActionTag = json()->getIntValue_json(dic, "ActionTag");
    const int frameCount = json()->getArrayCount_json(dic, "actionframelist");
    for (int i = 0; i < frameCount; ++i) {
        const rapidjson::Value &entry = json()->getDictionaryFromArray_json(dic, "actionframelist", i);
        const int frameIndex = json()->getIntValue_json(entry, "frameid");
        const int easingType = json()->getIntValue_json(entry, "tweenType");
        std::vector<float> parameters;
        const int parameterCount = json()->getArrayCount_json(entry, "tweenParameter");
        for (int j = 0; j < parameterCount; ++j)
            parameters.push_back(json()->getFloatValueFromArray_json(entry, "tweenParameter", j));

        auto add = [&](ActionFrame *frame) {
            frame->setFrameIndex(frameIndex);
            frame->setEasingType(easingType);
            frame->setEasingParameter(parameters);
            addFrame(frame);
            // The list has retained the frame by now, so this drops the creation reference; a
            // frame that addFrame ignored is freed here.
            frame->release();
        };
        if (json()->checkObjectExist_json(entry, "positionx")) {
            ActionMoveFrame *frame = new ActionMoveFrame();
            frame->setPosition(CCPoint(json()->getFloatValue_json(entry, "positionx"),
                                       json()->getFloatValue_json(entry, "positiony")));
            add(frame);
        }
        if (json()->checkObjectExist_json(entry, "scalex")) {
            ActionScaleFrame *frame = new ActionScaleFrame();
            frame->setScaleX(json()->getFloatValue_json(entry, "scalex"));
            frame->setScaleY(json()->getFloatValue_json(entry, "scaley"));
            add(frame);
        }
        if (json()->checkObjectExist_json(entry, "rotation")) {
            ActionRotationFrame *frame = new ActionRotationFrame();
            frame->setRotation(json()->getFloatValue_json(entry, "rotation"));
            add(frame);
        }
        if (json()->checkObjectExist_json(entry, "opacity")) {
            ActionFadeFrame *frame = new ActionFadeFrame();
            frame->setOpacity(json()->getIntValue_json(entry, "opacity"));
            add(frame);
        }
        if (json()->checkObjectExist_json(entry, "colorr")) {
            ActionTintFrame *frame = new ActionTintFrame();
            frame->setColor(ccc3(lowByte(json()->getIntValue_json(entry, "colorr")),
                                 lowByte(json()->getIntValue_json(entry, "colorg")),
                                 lowByte(json()->getIntValue_json(entry, "colorb"))));
            add(frame);
        }
    }
    // Comes after the tag is read, because the search uses it. Binding alone leaves m_pSpawn as it
    // was, null for a new node, until setUnitTime runs.
    initActionNodeFromRoot(root);
}

void ActionNode::initWithBinary(StudioLoader *loader, stExpStudioNode *node, CCObject *root)
{
    stExpStudioNode *frameList = nullptr;
    const Children members(loader, node);
    for (int i = 0; i < members.count; ++i) {
        stExpStudioNode *member = &members.first[i];
        const char *name = member->GetName(loader);
        if (std::strcmp(name, "ActionTag") == 0)
            m_nActionTag = binaryTextToInt(member->GetValue(loader));
        else if (std::strcmp(name, "actionframelist") == 0)
            frameList = member;
    }

    // The editor stores each entry's keys in a fixed order and the frames are made as their last key is
    // met; frame index, easing, x and scale x carry over from the entry before when an entry omits them.
    int frameIndex = 0;
    int easingType = 0;
    float x = 0;
    float scaleX = 0;
    std::vector<float> parameters;
    const Children entries(loader, frameList);
    for (int e = 0; e < entries.count; ++e) {
        // Unlike the carried values, the parameters and the two colour parts start afresh in each
        // entry, so an entry holding only "colorr" gets 255 for green and blue.
        parameters.clear();
        int green = 255;
        int blue = 255;
        auto add = [&](ActionFrame *frame) {
            frame->setFrameIndex(frameIndex);
            frame->setEasingType(easingType);
            frame->setEasingParameter(parameters);
            addFrame(frame);
            frame->release();
        };
        const Children keys(loader, &entries.first[e]);
        for (int k = 0; k < keys.count; ++k) {
            stExpStudioNode *key = &keys.first[k];
            const char *name = key->GetName(loader);
            const char *text = key->GetValue(loader);
            // `add` reads index, easing and parameters at the moment a frame is made, so these
            // keys affect only the property keys that follow them.
            if (std::strcmp(name, "frameid") == 0) {
                frameIndex = binaryTextToInt(text);
            } else if (std::strcmp(name, "tweenType") == 0) {
                easingType = binaryTextToInt(text);
            } else if (std::strcmp(name, "tweenParameter") == 0) {
                parameters.clear();
                const Children values(loader, key);
                for (int v = 0; v < values.count; ++v)
                    parameters.push_back(binaryTextToFloat(values.first[v].GetValue(loader)));
            } else if (std::strcmp(name, "positionx") == 0) {
                x = binaryTextToFloat(text);
            } else if (std::strcmp(name, "positiony") == 0) {
                // `x` is the latest "positionx" met: after an entry with 10 and 20, an entry with
                // only "positiony" 30 gives (10, 30).
                ActionMoveFrame *frame = new ActionMoveFrame();
                frame->setPosition(CCPoint(x, binaryTextToFloat(text)));
                add(frame);
            } else if (std::strcmp(name, "scalex") == 0) {
                scaleX = binaryTextToFloat(text);
            } else if (std::strcmp(name, "scaley") == 0) {
                ActionScaleFrame *frame = new ActionScaleFrame();
                frame->setScaleX(scaleX);
                frame->setScaleY(binaryTextToFloat(text));
                add(frame);
            } else if (std::strcmp(name, "rotation") == 0) {
                ActionRotationFrame *frame = new ActionRotationFrame();
                frame->setRotation(binaryTextToFloat(text));
                add(frame);
            } else if (std::strcmp(name, "opacity") == 0) {
                ActionFadeFrame *frame = new ActionFadeFrame();
                frame->setOpacity(binaryTextToInt(text));
                add(frame);
            } else if (std::strcmp(name, "colorb") == 0) {
                blue = binaryTextToInt(text);
            } else if (std::strcmp(name, "colorg") == 0) {
                green = binaryTextToInt(text);
            } else if (std::strcmp(name, "colorr") == 0) {
                // Red makes the frame, so blue and green count only if they were met before it in
                // the entry.
                ActionTintFrame *frame = new ActionTintFrame();
                frame->setColor(ccc3(lowByte(binaryTextToInt(text)), lowByte(green), lowByte(blue)));
                add(frame);
            }
        }
    }
    initActionNodeFromRoot(root);
}

void ActionNode::initActionNodeFromRoot(CCObject *root)
{
    ui::Widget *rootWidget = dynamic_cast<ui::Widget *>(root);
    if (!rootWidget)
        return;
    if (ui::Widget *widget = ui::UIHelper::seekActionWidgetByActionTag(rootWidget, m_nActionTag))
        bindWidget(widget);
}

// Rebuilds even when the value is unchanged; ActionObject relies on this to get the first spawn
// built after loading.
void ActionNode::setUnitTime(float unitTime)
{
    m_fUnitTime = unitTime;
    refreshActionProperty();
}

CCSpawn *ActionNode::refreshActionProperty()
{
    if (!m_pBindObject)
        return nullptr;
    CCArray *spawnList = CCArray::create();
    for (int type = 0; type < kKeyframeMax; ++type) {
        CCArray *frames = getFrames(type);
        if (frames->count() == 0)
            continue;
        // Frames at 0, 10 and 25 with unit time 0.1 give steps of 0, 1.0 and 1.5 seconds.
        CCArray *steps = CCArray::create();
        for (unsigned int i = 0; i < frames->count(); ++i) {
            ActionFrame *frame = frameAt(frames, i);
            CCActionInterval *step = nullptr;
            if (i == 0) {
                step = frame->getAction(0);
            } else {
                ActionFrame *previous = frameAt(frames, i - 1);
                step = frame->getAction(stepDuration(previous->getFrameIndex(), frame->getFrameIndex(), m_fUnitTime),
                                        previous);
            }
            if (step)
                steps->addObject(step);
        }
        if (CCSequence *sequence = CCSequence::create(steps))
            spawnList->addObject(sequence);
    }
    // A sequence still running goes on (a once-animation finishes in its old timing), but the node
    // keeps hold of it, so that the next play or stop ends it instead of letting two sequences fight
    // over the widget.
    if (m_pSequence) {
        CC_SAFE_RELEASE(m_pDroppedSequence);
        // Takes over m_pSequence's reference, hence no retain. A second rebuild in a row finds
        // m_pSequence null and skips this block, so the running sequence isn't lost.
        m_pDroppedSequence = m_pSequence;
        m_pSequence = nullptr;
    }
    CC_SAFE_RELEASE_NULL(m_pSpawn);
    // The engine logs a refusal for an empty list; a node without frames is ordinary.
    m_pSpawn = spawnList->count() ? CCSpawn::create(spawnList) : nullptr;
    CC_SAFE_RETAIN(m_pSpawn);
    return m_pSpawn;
}

void ActionNode::playAction()
{
    if (!m_pBindObject || !m_pSpawn)
        return;
    // The spawn is shared by every sequence made of it: one still running would step it twice a frame.
    stopAction();
    CC_SAFE_RELEASE_NULL(m_pSequence);
    // The sequence is new for each play, while the spawn inside it is reused until the next
    // rebuild.
    m_pSequence = CCSequence::create(m_pSpawn, nullptr);
    CC_SAFE_RETAIN(m_pSequence);
    runAction();
}

void ActionNode::runAction()
{
    CCNode *node = getActionNode();
    if (node && m_pSequence)
        node->runAction(m_pSequence);
}

// m_pSequence stays set, so runAction can start it again and isActionDoneOnce still asks it. The
// dropped sequence is released, as nothing uses it once stopped.
void ActionNode::stopAction()
{
    CCNode *node = getActionNode();
    if (!node)
        return;
    if (m_pSequence)
        node->stopAction(m_pSequence);
    if (m_pDroppedSequence) {
        node->stopAction(m_pDroppedSequence);
        CC_SAFE_RELEASE_NULL(m_pDroppedSequence);
    }
}

// Null after unbind, which is what makes runAction, stopAction and easingToFrame do nothing for a
// node without a widget.
CCNode *ActionNode::getActionNode() { return dynamic_cast<CCNode *>(m_pBindObject); }

// A node without a widget or frames never gets a sequence, so it has to count as done, or it would
// keep a looping animation from restarting.
bool ActionNode::isActionDoneOnce() { return !m_pSequence || m_pSequence->isDone(); }

int ActionNode::getFirstFrameIndex()
{
    int first = 99999;
    bool any = false;
    for (int type = 0; type < kKeyframeMax; ++type) {
        CCArray *frames = getFrames(type);
        if (frames->count() == 0)
            continue;
        any = true;
        // Only the head of each list is looked at: lists starting at 3 and 7 give 3, but a list
        // holding 8 and then 2 counts as 8.
        const int index = frameAt(frames, 0)->getFrameIndex();
        if (index < first)
            first = index;
    }
    return any ? first : 0;
}

int ActionNode::getLastFrameIndex()
{
    int last = -1;
    bool any = false;
    for (int type = 0; type < kKeyframeMax; ++type) {
        CCArray *frames = getFrames(type);
        if (frames->count() == 0)
            continue;
        any = true;
        const int index = frameAt(frames, frames->count() - 1)->getFrameIndex();
        if (index > last)
            last = index;
    }
    return any ? last : 0;
}

// Each list is searched for its first frame at or after `time` and posed on its own. A time before
// the first frame gets that frame's pose; a list that ends before `time` applies nothing, so the
// widget keeps what it has for that property.
bool ActionNode::updateActionToTimeLine(float time)
{
    for (int type = 0; type < kKeyframeMax; ++type) {
        CCArray *frames = getFrames(type);
        for (unsigned int i = 0; i < frames->count(); ++i) {
            ActionFrame *frame = frameAt(frames, i);
            const float frameTime = frame->getFrameIndex() * m_fUnitTime;
            if (frameTime == time) {
                easingToFrame(1, 1, nullptr, frame);
                break;
            }
            if (frameTime < time)
                continue;
            if (i == 0) {
                easingToFrame(1, 1, nullptr, frame);
                break;
            }
            ActionFrame *previous = frameAt(frames, i - 1);
            const float span = stepDuration(previous->getFrameIndex(), frame->getFrameIndex(), m_fUnitTime);
            // Poses the previous frame in full first, so that an action which starts from the
            // widget's present state has the right start. With frames at 0 and 10, unit time 0.1
            // and time 0.25, the span is 1.0 and the next call applies the later frame at progress
            // 0.25.
            easingToFrame(span, 1, nullptr, previous);
            if (span > 0)
                easingToFrame(span, (time - previous->getFrameIndex() * m_fUnitTime) / span, previous, frame);
            else
                easingToFrame(1, 1, previous, frame);
            break;
        }
    }
    // A choice: the flag no caller reads says the poses were applied.
    return true;
}

void ActionNode::easingToFrame(float duration, float progress, ActionFrame *previous, ActionFrame *frame)
{
    CCNode *node = getActionNode();
    if (!frame || !node)
        return;
    CCActionInterval *action = frame->getAction(duration, previous);
    if (!action)
        return;
    // Started and updated by hand instead of through runAction, so the action takes no further
    // steps after this call. Progress 1 gives the frame's end pose.
    action->startWithTarget(node);
    action->update(progress);
}

} // namespace extension
} // namespace tern2d
