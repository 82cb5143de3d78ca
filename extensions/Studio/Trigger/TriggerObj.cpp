/*
 * Builds triggers from scene data and runs them. Either serialize overload, one for JSON and one
 * for binary nodes, reads the id and event ids and turns class names into condition and action
 * objects through the object factory. These land in two retained arrays, which detect and done
 * then walk in stored order. The arrays exist only after init succeeds, so triggers are made
 * through create before anything is read into them. Reading appends to what is already there,
 * while removeAll empties both arrays.
 */
#include "Studio/Trigger/TriggerObj.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Studio/Json/StudioLoader.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "cocoa/CCArray.h"

namespace tern2d {
namespace extension {

BaseTriggerCondition::BaseTriggerCondition() {}
BaseTriggerCondition::~BaseTriggerCondition() {}
bool BaseTriggerCondition::init()
{
    return true;
}
// TriggerObj::detect stops at the first condition that answers true, so a subclass that leaves
// this default in place makes its whole trigger pass.
bool BaseTriggerCondition::detect()
{
    return true;
}
void BaseTriggerCondition::serialize(const rapidjson::Value &) {}
void BaseTriggerCondition::serialize(StudioLoader *, stExpStudioNode *) {}
void BaseTriggerCondition::removeAll() {}

BaseTriggerAction::BaseTriggerAction() {}
BaseTriggerAction::~BaseTriggerAction() {}
bool BaseTriggerAction::init()
{
    return true;
}
void BaseTriggerAction::done() {}
void BaseTriggerAction::serialize(const rapidjson::Value &) {}
void BaseTriggerAction::serialize(StudioLoader *, stExpStudioNode *) {}
void BaseTriggerAction::removeAll() {}

namespace {

// Creates `className` through the factory and answers it as a T, the caller then holding the one
// reference the creator gave. Anything else the factory makes is let go: released when the reference is
// ours, left to its pool when the class's creator autoreleased it.
template <class T> T *createOwned(const std::string &className)
{
    CCObject *object = ObjectFactory::getInstance()->createObject(className);
    if (object == nullptr) {
        return nullptr;
    }
    // The class name comes from scene data and may name an action inside a condition list or the
    // reverse, so the type is tested at run time.
    if (T *typed = dynamic_cast<T *>(object)) {
        return typed;
    }
    if (!object->isAutoreleasePending()) {
        object->release();
    }
    return nullptr;
}

// The first argument must already be known to be a JSON object, since FindMember requires one. The
// result points into the document and is valid only as long as that is.
const rapidjson::Value *arrayMember(const rapidjson::Value &object, const char *key)
{
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

// Gives 0 for a missing or non-numeric member. Fractions are cut toward zero, so 3.7 reads as 3.
int intMember(const rapidjson::Value &object, const char *key)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsNumber()) {
        return 0;
    }
    if (it->value.IsInt()) {
        return it->value.GetInt();
    }
    // Converting an out-of-range double to int is undefined, so such values become 0: 3000000000
    // fits no int, fails the upper bound and reads as 0.
    double d = it->value.GetDouble();
    return d > -2147483648.0 && d < 2147483648.0 ? static_cast<int>(d) : 0;
}

const char *classNameOf(const rapidjson::Value &element)
{
    if (!element.IsObject()) {
        return nullptr;
    }
    auto it = element.FindMember("classname");
    return it != element.MemberEnd() && it->value.IsString() ? it->value.GetString() : nullptr;
}

} // namespace

// UINT_MAX marks a trigger whose id has not been read.
TriggerObj::TriggerObj()
    : _cons(nullptr)
    , _acts(nullptr)
    , _id(UINT_MAX)
{
}

TriggerObj::~TriggerObj()
{
    if (_cons) {
        _cons->release();
    }
    if (_acts) {
        _acts->release();
    }
}

TriggerObj *TriggerObj::create()
{
    TriggerObj *trigger = new TriggerObj();
    if (trigger->init()) {
        trigger->autorelease();
        return trigger;
    }
    // init has nulled both array pointers by now, so the destructor releases nothing.
    delete trigger;
    return nullptr;
}

bool TriggerObj::init()
{
    _cons = CCArray::create();
    _acts = CCArray::create();
    if (_cons == nullptr || _acts == nullptr) {
        // Neither array has been retained yet. Clearing both pointers keeps the destructor from
        // releasing a reference this object doesn't own.
        _cons = _acts = nullptr;
        return false;
    }
    // create hands back autoreleased arrays; without these retains they would die with the current
    // pool.
    _cons->retain();
    _acts->retain();
    return true;
}

bool TriggerObj::detect()
{
    if (_cons == nullptr || _cons->count() == 0) {
        return true;
    }
    for (unsigned int i = 0; i < _cons->count(); ++i) {
        BaseTriggerCondition *condition = static_cast<BaseTriggerCondition *>(_cons->objectAtIndex(i));
        if (condition->detect()) {
            return true;
        }
    }
    return false;
}

void TriggerObj::done()
{
    if (_acts == nullptr) {
        return;
    }
    for (unsigned int i = 0; i < _acts->count(); ++i) {
        static_cast<BaseTriggerAction *>(_acts->objectAtIndex(i))->done();
    }
}

// Each element's own removeAll must run before its array is emptied, because emptying drops the
// array's reference and may destroy the element. The id and the event list stay as they were.
void TriggerObj::removeAll()
{
    if (_cons) {
        for (unsigned int i = 0; i < _cons->count(); ++i) {
            static_cast<BaseTriggerCondition *>(_cons->objectAtIndex(i))->removeAll();
        }
        _cons->removeAllObjects();
    }
    if (_acts) {
        for (unsigned int i = 0; i < _acts->count(); ++i) {
            static_cast<BaseTriggerAction *>(_acts->objectAtIndex(i))->removeAll();
        }
        _acts->removeAllObjects();
    }
}

void TriggerObj::serialize(const rapidjson::Value &value)
{
    if (!value.IsObject()) {
        return;
    }
    // A missing id reads as 0 here, and a negative one wraps: -1 becomes 4294967295.
    _id = static_cast<unsigned int>(intMember(value, "id"));
    if (const rapidjson::Value *conditions = arrayMember(value, "conditions")) {
        for (const rapidjson::Value &element : conditions->GetArray()) {
            const char *className = classNameOf(element);
            BaseTriggerCondition *condition = className ? createOwned<BaseTriggerCondition>(className) : nullptr;
            if (condition) {
                // The element is read before init, so init can work with the loaded values.
                // autorelease then gives up the creator's reference, leaving the array's own to
                // keep the condition alive.
                condition->serialize(element);
                condition->init();
                condition->autorelease();
                _cons->addObject(condition);
            }
        }
    }
    if (const rapidjson::Value *actions = arrayMember(value, "actions")) {
        for (const rapidjson::Value &element : actions->GetArray()) {
            const char *className = classNameOf(element);
            BaseTriggerAction *action = className ? createOwned<BaseTriggerAction>(className) : nullptr;
            if (action) {
                action->serialize(element);
                action->init();
                action->autorelease();
                _acts->addObject(action);
            }
        }
    }
    if (const rapidjson::Value *events = arrayMember(value, "events")) {
        for (const rapidjson::Value &element : events->GetArray()) {
            // An element that is no object, or has no numeric id, counts as event 0 and passes the
            // check below.
            int event = element.IsObject() ? intMember(element, "id") : 0;
            if (event >= 0) {
                _vInt.push_back(event);
            }
        }
    }
}

void TriggerObj::serialize(StudioLoader *loader, stExpStudioNode *node)
{
    if (loader == nullptr || node == nullptr) {
        return;
    }
    const int count = node->GetChildNum();
    stExpStudioNode *children = node->GetChildArray(loader);
    // Children are matched by name, so their order doesn't matter. Without an "id" child, _id
    // keeps its earlier value, unlike the JSON reader, which sets 0.
    for (int i = 0; children && i < count; ++i) {
        stExpStudioNode *child = children + i;
        const std::string name = child->GetName(loader);
        const int elementCount = child->GetChildNum();
        stExpStudioNode *elements = child->GetChildArray(loader);
        if (name == "id") {
            _id = static_cast<unsigned int>(std::atoi(child->GetValue(loader)));
        } else if (name == "conditions" || name == "actions") {
            const bool conditions = name == "conditions";
            for (int j = 0; elements && j < elementCount; ++j) {
                stExpStudioNode *element = elements + j;
                // Child 0 names the class, child 1 holds its data items.
                const int memberCount = element->GetChildNum();
                stExpStudioNode *members = element->GetChildArray(loader);
                // An element without a class name child is skipped, and the rest of the list is
                // still read.
                if (members == nullptr || memberCount < 1) {
                    continue;
                }
                const std::string className = members[0].GetValue(loader);
                stExpStudioNode *items = memberCount > 1 ? members + 1 : nullptr;
                if (conditions) {
                    if (BaseTriggerCondition *condition = createOwned<BaseTriggerCondition>(className)) {
                        condition->serialize(loader, items);
                        condition->init();
                        condition->autorelease();
                        _cons->addObject(condition);
                    }
                } else if (BaseTriggerAction *action = createOwned<BaseTriggerAction>(className)) {
                    action->serialize(loader, items);
                    action->init();
                    action->autorelease();
                    _acts->addObject(action);
                }
            }
        } else if (name == "events") {
            for (int j = 0; elements && j < elementCount; ++j) {
                stExpStudioNode *element = elements + j;
                stExpStudioNode *members = element->GetChildArray(loader);
                if (members == nullptr || element->GetChildNum() < 1) {
                    continue;
                }
                // The event id is the value of the element's first child, whatever that child is
                // called. atoi gives 0 for text that doesn't start with a number, so "7" files
                // event 7, "x" files event 0 and "-3" is dropped.
                int event = std::atoi(members[0].GetValue(loader));
                if (event >= 0) {
                    _vInt.push_back(event);
                }
            }
        }
    }
}

} // namespace extension
} // namespace tern2d
