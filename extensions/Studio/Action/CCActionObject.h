// One named animation of a UI file: its action nodes (one per animated widget), its unit time, whether it
// loops, and the per-frame check that restarts a looping animation once every node is done. Main thread
// only.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCArray;
class CCScheduler;

namespace extension {

class ActionNode;
class StudioLoader;
struct stExpStudioNode;

class ActionObject : public CCObject
{
public:
    // Takes (and retains) the director's scheduler.
    ActionObject();
    virtual ~ActionObject();

    // Copies the text; null reads as "".
    void setName(const char *name);
    const char *getName() const { return m_name.c_str(); }
    void setLoop(bool loop) { m_bLoop = loop; }
    bool getLoop() const { return m_bLoop; }
    // Stores it and hands it to every node, which rebuilds each node's action and drops its sequence.
    void setUnitTime(float unitTime);
    float getUnitTime() const { return m_fUnitTime; }
    // The field only; posing the widgets is updateToFrameByTime.
    void setCurrentTime(float time) { m_CurrentTime = time; }
    float getCurrentTime() const { return m_CurrentTime; }
    // A choice: true from play until stop, or until a once-animation's every node is done.
    bool isPlaying() const { return m_bPlaying; }

    // One object of the "actionlist" array; each node binds to its widget under `root`.
    void initWithDictionary(const rapidjson::Value &dic, CCObject *root);
    // One "actionlist" child of the binary form.
    void initWithBinary(StudioLoader *loader, stExpStudioNode *node, CCObject *root);

    // Appends (retained) and gives it the unit time; null is ignored.
    void addActionNode(ActionNode *node);
    // Null is ignored.
    void removeActionNode(ActionNode *node);
    CCArray *getActionNodeList() const { return m_ActionNodeList; }

    // Stops, poses every widget at time 0, plays every node and schedules the per-frame check.
    void play();
    // Sets a flag that nothing reads; the nodes go on running.
    void pause();
    // Stops every node and unschedules the check.
    void stop();
    // Sets the current time and poses every node's widget at it.
    void updateToFrameByTime(float time);
    // The per-frame check: when every node is done, a looping object plays again from time 0.
    void simulationActionUpdate(float dt);

private:
    CCArray *m_ActionNodeList; // retained
    std::string m_name;
    bool m_bLoop;
    bool m_bPause;
    bool m_bPlaying;
    float m_fUnitTime;
    float m_CurrentTime;
    CCScheduler *m_pScheduler; // retained
};

} // namespace extension
} // namespace tern2d
