// A scene trigger: the events that fire it, the conditions it tests and the actions it runs. Condition
// and action classes come from games; they register with the object factory under the class names
// that trigger lists use.
#pragma once

#include <vector>

#include <rapidjson/document.h>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCArray;

namespace extension {

class StudioLoader;
struct stExpStudioNode;

// The factory's creator for a condition returns an object its caller owns (not autoreleased). The
// defaults read nothing and hold nothing; a bare condition holds.
class BaseTriggerCondition : public CCObject
{
public:
    virtual ~BaseTriggerCondition();
    virtual bool init();
    virtual bool detect();
    virtual void serialize(const rapidjson::Value &value);
    virtual void serialize(StudioLoader *loader, stExpStudioNode *node);
    virtual void removeAll();

protected:
    BaseTriggerCondition();
};

// Like conditions, created owned by the caller; the defaults do nothing.
class BaseTriggerAction : public CCObject
{
public:
    virtual ~BaseTriggerAction();
    virtual bool init();
    virtual void done();
    virtual void serialize(const rapidjson::Value &value);
    virtual void serialize(StudioLoader *loader, stExpStudioNode *node);
    virtual void removeAll();

protected:
    BaseTriggerAction();
};

// Main thread only.
class TriggerObj : public CCObject
{
public:
    TriggerObj();
    virtual ~TriggerObj();

    static TriggerObj *create();

    virtual bool init();
    // True without conditions; otherwise whether any condition holds, asked in order up to the first
    // that does.
    virtual bool detect();
    virtual void done();
    virtual void removeAll();
    // Reads one trigger element: its id, conditions and actions (created by class name; names that are
    // unknown or of the wrong kind are skipped) and its event ids (negative ones are skipped).
    virtual void serialize(const rapidjson::Value &value);
    // The same from a trigger node of a binary scene, its children read by name. A condition or action
    // element without a data-item child hands its object a null node.
    virtual void serialize(StudioLoader *loader, stExpStudioNode *node);

    unsigned int getId() const { return _id; }
    std::vector<int> &getEvents() { return _vInt; }

    CCArray *getConditions() const { return _cons; }
    CCArray *getActions() const { return _acts; }

private:
    CCArray *_cons;
    CCArray *_acts;
    unsigned int _id;
    std::vector<int> _vInt;
};

} // namespace extension
} // namespace tern2d
