/*
 * Loads one animation and drives its nodes as a group. Loading creates the nodes, lets each bind
 * its widget and then hands it the unit time, which builds its action. play resets and poses the
 * nodes, starts them and schedules simulationActionUpdate, which polls them and either calls play
 * again or clears the playing flag. Both play and the loop depend on stop to clear what ran
 * before.
 */
#include "Studio/Action/CCActionObject.h"

#include <cstring>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "Studio/Action/BinaryText.h"
#include "Studio/Action/CCActionNode.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "cocoa/CCArray.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace extension {

namespace {

ActionNode *nodeAt(CCArray *nodes, unsigned int i) { return static_cast<ActionNode *>(nodes->objectAtIndex(i)); }

} // namespace

// The 0.1 unit time remains in force for a binary animation that has no "unittime" member.
ActionObject::ActionObject()
    : m_ActionNodeList(new CCArray()), m_bLoop(false), m_bPause(false), m_bPlaying(false), m_fUnitTime(0.1f),
      m_CurrentTime(0), m_pScheduler(CCDirector::sharedDirector()->getScheduler())
{
    m_ActionNodeList->init();
    CC_SAFE_RETAIN(m_pScheduler);
}

ActionObject::~ActionObject()
{
    m_ActionNodeList->removeAllObjects();
    m_ActionNodeList->release();
    CC_SAFE_RELEASE(m_pScheduler);
}

void ActionObject::setName(const char *name) { m_name = name ? name : ""; }

// On a looping animation that is playing, the rebuild leaves the nodes without a sequence. They
// then count as done, so the next check restarts the animation in the new timing.
void ActionObject::setUnitTime(float unitTime)
{
    m_fUnitTime = unitTime;
    for (unsigned int i = 0; i < m_ActionNodeList->count(); ++i)
        nodeAt(m_ActionNodeList, i)->setUnitTime(m_fUnitTime);
}

void ActionObject::initWithDictionary(const rapidjson::Value &dic, CCObject *root)
{
    DictionaryHelper *json = DictionaryHelper::shareHelper();
    // A choice: an animation without a name is called "".
    setName(json->getStringValue_json(dic, "name"));
    setLoop(json->getBooleanValue_json(dic, "loop"));
    // An absent unit time is 0, not the constructor's 0.1: every step is then instant.
    setUnitTime(json->getFloatValue_json(dic, "unittime"));
    const int count = json->getArrayCount_json(dic, "actionnodelist");
    for (int i = 0; i < count; ++i) {
        ActionNode *node = new ActionNode();
        node->initWithDictionary(json->getDictionaryFromArray_json(dic, "actionnodelist", i), root);
        // Has to follow the node's init: only then are its frames and widget there for the spawn
        // to be built from.
        node->setUnitTime(m_fUnitTime);
        m_ActionNodeList->addObject(node);
        node->release();
    }
}

void ActionObject::initWithBinary(StudioLoader *loader, stExpStudioNode *node, CCObject *root)
{
    stExpStudioNode *nodeList = nullptr;
    stExpStudioNode *members = node ? node->GetChildArray(loader) : nullptr;
    const int memberCount = members ? node->GetChildNum() : 0;
    for (int i = 0; i < memberCount; ++i) {
        const char *name = members[i].GetName(loader);
        const char *text = members[i].GetValue(loader);
        if (std::strcmp(name, "name") == 0)
            setName(text);
        else if (std::strcmp(name, "loop") == 0)
            setLoop(binaryTextToInt(text) == 1);
        else if (std::strcmp(name, "unittime") == 0)
            setUnitTime(binaryTextToFloat(text));
        else if (std::strcmp(name, "actionnodelist") == 0)
            nodeList = &members[i];
    }
    // Read after the member loop, so the nodes get the final unit time wherever "unittime" stands
    // among the members.
    stExpStudioNode *entries = nodeList ? nodeList->GetChildArray(loader) : nullptr;
    const int entryCount = entries ? nodeList->GetChildNum() : 0;
    for (int i = 0; i < entryCount; ++i) {
        ActionNode *actionNode = new ActionNode();
        actionNode->initWithBinary(loader, &entries[i], root);
        actionNode->setUnitTime(m_fUnitTime);
        m_ActionNodeList->addObject(actionNode);
        actionNode->release();
    }
}

// The spawn is built here from what the node holds now, so its frames and widget should be in
// place before the call.
void ActionObject::addActionNode(ActionNode *node)
{
    if (!node)
        return;
    m_ActionNodeList->addObject(node);
    node->setUnitTime(m_fUnitTime);
}

void ActionObject::removeActionNode(ActionNode *node)
{
    if (!node)
        return;
    m_ActionNodeList->removeObject(node);
}

// The order matters: stop ends old sequences that would otherwise move the widgets off the start
// pose, and the pose is set before the new sequences run. The playing flag is set last because
// stop clears it.
void ActionObject::play()
{
    stop();
    updateToFrameByTime(0);
    for (unsigned int i = 0; i < m_ActionNodeList->count(); ++i)
        nodeAt(m_ActionNodeList, i)->playAction();
    if (m_pScheduler) {
        SEL_SCHEDULE check = schedule_selector(ActionObject::simulationActionUpdate);
        if (m_bLoop)
            m_pScheduler->scheduleSelector(check, this, 0.0f, kCCRepeatForever, 0.0f, false);
        else
            m_pScheduler->scheduleSelector(check, this, 0.0f, false);
    }
    // A choice: the flag scripts read follows play, stop and a once-animation's end.
    m_bPlaying = true;
}

void ActionObject::pause() { m_bPause = true; }

void ActionObject::stop()
{
    for (unsigned int i = 0; i < m_ActionNodeList->count(); ++i)
        nodeAt(m_ActionNodeList, i)->stopAction();
    if (m_pScheduler)
        m_pScheduler->unscheduleSelector(schedule_selector(ActionObject::simulationActionUpdate), this);
    m_bPause = false;
    m_bPlaying = false;
}

// Playback doesn't advance m_CurrentTime; play sets it to 0 through this method and it stays there
// until set again. Running sequences aren't stopped here.
void ActionObject::updateToFrameByTime(float time)
{
    m_CurrentTime = time;
    for (unsigned int i = 0; i < m_ActionNodeList->count(); ++i)
        nodeAt(m_ActionNodeList, i)->updateActionToTimeLine(time);
}

void ActionObject::simulationActionUpdate(float dt)
{
    (void)dt;
    // The slowest node decides: with nodes of 1.0 and 2.5 seconds, a loop restarts once the second
    // is done. The restart goes through play, so the widgets jump back to their pose at time 0.
    for (unsigned int i = 0; i < m_ActionNodeList->count(); ++i)
        if (!nodeAt(m_ActionNodeList, i)->isActionDoneOnce())
            return;
    if (m_bLoop)
        play();
    else
        m_bPlaying = false;
}

} // namespace extension
} // namespace tern2d
