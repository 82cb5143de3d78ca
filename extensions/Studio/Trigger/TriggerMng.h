// Receives the trigger lists of editor scenes: hands them to the scripts as JSON text when a script
// engine is installed, else files trigger objects by event and by id.
#pragma once

#include <map>

#include <rapidjson/document.h>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCDictionary;

namespace extension {

class CCArmature;
class StudioLoader;
class TriggerObj;
struct stExpStudioNode;

// Kept per armature for movement callbacks; nothing in the system creates one, so the manager only
// ever deletes them.
class ArmatureMovementDispatcher : public CCObject
{
public:
    virtual ~ArmatureMovementDispatcher() {}
};

// Main thread only.
class TriggerMng
{
public:
    TriggerMng();
    virtual ~TriggerMng();

    static TriggerMng *getInstance();
    static void destroyInstance();

    // The "Triggers" array of a JSON scene's root object.
    void parse(const rapidjson::Value &root);
    // The trigger list of a binary scene: child 13 of the root's children, `rootChildren` being the first
    // of `rootChildCount`. The count is ours: a damaged scene with fewer children has no trigger list.
    void parse(StudioLoader *loader, stExpStudioNode *rootChildren, int rootChildCount);
    // The binary trigger list as a JSON array in `doc`, members in their stored order.
    void buildJson(rapidjson::Document &doc, StudioLoader *loader, stExpStudioNode *rootChildren,
                   int rootChildCount);

    // Files the trigger under the event, at most once per event. Always true.
    bool add(unsigned int event, TriggerObj *trigger);
    // Empties the event table (each trigger's conditions and actions let go); the id table stays.
    void removeAll();
    void removeArmatureAllMovementCallBack(CCArmature *armature);
    void removeAllArmatureMovementCallBack();

    // The triggers filed under `event` (a CCArray), or null.
    CCObject *getTriggersForEvent(unsigned int event);
    // The trigger read last with that id, or null.
    TriggerObj *getTriggerObj(unsigned int id);

private:
    void file(TriggerObj *trigger);
    static stExpStudioNode *triggerList(StudioLoader *loader, stExpStudioNode *rootChildren, int rootChildCount);

    static TriggerMng *_sharedTriggerMng;
    CCDictionary *_eventTriggers;
    CCDictionary *_triggerObjs;
    std::map<CCArmature *, ArmatureMovementDispatcher *> *_movementDispatches;
};

} // namespace extension
} // namespace tern2d
