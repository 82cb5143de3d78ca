/*
 * Loads a scene's triggers from JSON or from binary nodes and finds them again by event or by id.
 * When a script engine is set, both forms are handed to it as the same compact JSON array and no
 * trigger objects are made here; binary nodes are first rebuilt as a JSON document for that.
 * Otherwise each element fills a new trigger object, which is then filed under its events and its
 * id. The same shared object also owns the movement dispatchers kept per armature.
 */
#include "Studio/Trigger/TriggerMng.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Studio/Json/StudioLoader.h"
#include "Studio/Trigger/CompactJsonWriter.h"
#include "Studio/Trigger/TriggerObj.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "script_support/CCScriptSupport.h"

namespace tern2d {
namespace extension {

TriggerMng *TriggerMng::_sharedTriggerMng = nullptr;

namespace {

const int kTriggerListChild = 13;
const int kStringType = 5;
const int kNumberType = 6;

// A null answer is what sends both parse overloads down the path that builds trigger objects.
CCScriptEngineProtocol *scriptEngine()
{
    return CCScriptEngineManager::sharedManager()->getScriptEngine();
}

// Number texts become integers when they are one as a float, else the float itself.
void addNumber(rapidjson::Value &object, const char *text, rapidjson::Document::AllocatorType &allocator)
{
    // The integer is rounded to float before the comparison, so both sides lose the same
    // precision. "3.0" gives 3 against 3.0 and is stored as the integer 3; "0.5" gives 0 against
    // 0.5 and is stored as 0.5; "16777217" still compares equal and keeps its exact integer value.
    const int n = std::atoi(text);
    const float f = static_cast<float>(std::atof(text));
    if (std::fabs(static_cast<double>(static_cast<float>(n) - f)) < 1e-7) {
        object.AddMember("value", n, allocator);
    } else {
        object.AddMember("value", static_cast<double>(f), allocator);
    }
}

rapidjson::Value dataItems(StudioLoader *loader, stExpStudioNode *list, rapidjson::Document::AllocatorType &allocator)
{
    rapidjson::Value items(rapidjson::kArrayType);
    const int count = list->GetChildNum();
    stExpStudioNode *elements = list->GetChildArray(loader);
    for (int i = 0; elements && i < count; ++i) {
        rapidjson::Value item(rapidjson::kObjectType);
        const int memberCount = elements[i].GetChildNum();
        stExpStudioNode *members = elements[i].GetChildArray(loader);
        for (int j = 0; members && j < memberCount; ++j) {
            stExpStudioNode *member = members + j;
            const char *value = member->GetValue(loader);
            if (std::strcmp(member->GetName(loader), "key") == 0) {
                // The text is copied into the document's allocator, so the document does not
                // depend on the loader's memory. The literal key is only referenced, which is fine
                // because literals live for the whole run.
                item.AddMember("key", rapidjson::Value(value, allocator), allocator);
                continue;
            }
            // Any member not named "key" is taken as the value, whatever its name; the node type
            // decides between number and text, and other types add nothing.
            const int type = member->GetType(loader);
            if (type == kNumberType) {
                addNumber(item, value, allocator);
            } else if (type == kStringType) {
                item.AddMember("value", rapidjson::Value(value, allocator), allocator);
            }
        }
        // PushBack moves the item out and leaves it null, which is why each round builds a new
        // one.
        items.PushBack(item, allocator);
    }
    return items;
}

// The "conditions" or "actions" array: each element's "classname" and "dataitems" children.
rapidjson::Value classList(StudioLoader *loader, stExpStudioNode *list, rapidjson::Document::AllocatorType &allocator)
{
    rapidjson::Value array(rapidjson::kArrayType);
    const int count = list->GetChildNum();
    stExpStudioNode *elements = list->GetChildArray(loader);
    for (int i = 0; elements && i < count; ++i) {
        rapidjson::Value object(rapidjson::kObjectType);
        const int memberCount = elements[i].GetChildNum();
        stExpStudioNode *members = elements[i].GetChildArray(loader);
        for (int j = 0; members && j < memberCount; ++j) {
            stExpStudioNode *member = members + j;
            const char *name = member->GetName(loader);
            if (std::strcmp(name, "classname") == 0) {
                object.AddMember("classname", rapidjson::Value(member->GetValue(loader), allocator), allocator);
            } else if (std::strcmp(name, "dataitems") == 0) {
                object.AddMember("dataitems", dataItems(loader, member, allocator), allocator);
            }
        }
        array.PushBack(object, allocator);
    }
    return array;
}

rapidjson::Value eventList(StudioLoader *loader, stExpStudioNode *list, rapidjson::Document::AllocatorType &allocator)
{
    rapidjson::Value array(rapidjson::kArrayType);
    const int count = list->GetChildNum();
    stExpStudioNode *elements = list->GetChildArray(loader);
    for (int i = 0; elements && i < count; ++i) {
        stExpStudioNode *first = elements[i].GetChildArray(loader);
        // Only the first child is looked at, and it must be named "id"; other elements are skipped
        // and leave no gap in the array. A first child "id" with value "5" becomes {"id":5}.
        if (first == nullptr || elements[i].GetChildNum() < 1 || std::strcmp(first->GetName(loader), "id") != 0) {
            continue;
        }
        rapidjson::Value event(rapidjson::kObjectType);
        event.AddMember("id", std::atoi(first->GetValue(loader)), allocator);
        array.PushBack(event, allocator);
    }
    return array;
}

} // namespace

// The event table stays null until the first add, so the methods that read it test for that; the
// id table and the dispatcher map exist from the start.
TriggerMng::TriggerMng()
    : _eventTriggers(nullptr)
    , _triggerObjs(new CCDictionary())
    , _movementDispatches(new std::map<CCArmature *, ArmatureMovementDispatcher *>())
{
}

// The order matters: removeAll walks the event table, so it runs before that table is released,
// and the dispatchers are deleted through the map before the map itself goes.
TriggerMng::~TriggerMng()
{
    removeAll();
    if (_eventTriggers) {
        _eventTriggers->release();
    }
    _triggerObjs->release();
    removeAllArmatureMovementCallBack();
    delete _movementDispatches;
}

TriggerMng *TriggerMng::getInstance()
{
    if (_sharedTriggerMng == nullptr) {
        _sharedTriggerMng = new TriggerMng();
    }
    return _sharedTriggerMng;
}

// Pointers from an earlier getInstance dangle after this. Calling it with no instance does
// nothing, and the next getInstance starts with empty tables.
void TriggerMng::destroyInstance()
{
    delete _sharedTriggerMng;
    _sharedTriggerMng = nullptr;
}

// Call this only after serialize, since the events and the id are read from the trigger. A trigger
// without events is still filed under its id, so getTriggerObj can find it.
void TriggerMng::file(TriggerObj *trigger)
{
    for (int event : trigger->getEvents()) {
        add(static_cast<unsigned int>(event), trigger);
    }
    _triggerObjs->setObject(trigger, static_cast<long>(trigger->getId()));
}

void TriggerMng::parse(const rapidjson::Value &root)
{
    if (!root.IsObject()) {
        return;
    }
    auto list = root.FindMember("Triggers");
    if (list == root.MemberEnd() || !list->value.IsArray() || list->value.Empty()) {
        return;
    }
    if (CCScriptEngineProtocol *engine = scriptEngine()) {
        // The engine gets the bare array without the "Triggers" wrapper, the same shape buildJson
        // produces for binary scenes.
        engine->parseConfig(kConfigTypeTriggers, writeCompactJson(list->value));
        return;
    }
    for (const rapidjson::Value &element : list->value.GetArray()) {
        TriggerObj *trigger = TriggerObj::create();
        if (trigger == nullptr) {
            continue;
        }
        trigger->serialize(element);
        file(trigger);
    }
}

// Binary scenes have the list at a fixed position among the root's children rather than under a
// name that is searched for. With 13 children the index would be one past the end, so null is
// returned; 14 is the smallest count accepted.
stExpStudioNode *TriggerMng::triggerList(StudioLoader *loader, stExpStudioNode *rootChildren, int rootChildCount)
{
    if (loader == nullptr || rootChildren == nullptr || rootChildCount <= kTriggerListChild) {
        return nullptr;
    }
    return rootChildren + kTriggerListChild;
}

void TriggerMng::parse(StudioLoader *loader, stExpStudioNode *rootChildren, int rootChildCount)
{
    stExpStudioNode *list = triggerList(loader, rootChildren, rootChildCount);
    if (list == nullptr) {
        return;
    }
    const int count = list->GetChildNum();
    stExpStudioNode *elements = list->GetChildArray(loader);
    // Checked before the engine is asked for, so an empty list never reaches the scripts, just as
    // in the JSON overload.
    if (count <= 0 || elements == nullptr) {
        return;
    }
    if (CCScriptEngineProtocol *engine = scriptEngine()) {
        rapidjson::Document doc;
        buildJson(doc, loader, rootChildren, rootChildCount);
        engine->parseConfig(kConfigTypeTriggers, writeCompactJson(doc));
        return;
    }
    for (int i = 0; i < count; ++i) {
        TriggerObj *trigger = TriggerObj::create();
        if (trigger == nullptr) {
            continue;
        }
        trigger->serialize(loader, elements + i);
        file(trigger);
    }
}

void TriggerMng::buildJson(rapidjson::Document &doc, StudioLoader *loader, stExpStudioNode *rootChildren,
                           int rootChildCount)
{
    // Set before the list is looked up, so a missing list still leaves a valid empty array in the
    // document.
    doc.SetArray();
    rapidjson::Document::AllocatorType &allocator = doc.GetAllocator();
    stExpStudioNode *list = triggerList(loader, rootChildren, rootChildCount);
    if (list == nullptr) {
        return;
    }
    const int count = list->GetChildNum();
    stExpStudioNode *triggers = list->GetChildArray(loader);
    for (int i = 0; triggers && i < count; ++i) {
        rapidjson::Value trigger(rapidjson::kObjectType);
        const int memberCount = triggers[i].GetChildNum();
        stExpStudioNode *members = triggers[i].GetChildArray(loader);
        for (int j = 0; members && j < memberCount; ++j) {
            stExpStudioNode *member = members + j;
            const char *name = member->GetName(loader);
            if (std::strcmp(name, "actions") == 0) {
                trigger.AddMember("actions", classList(loader, member, allocator), allocator);
            } else if (std::strcmp(name, "conditions") == 0) {
                trigger.AddMember("conditions", classList(loader, member, allocator), allocator);
            } else if (std::strcmp(name, "events") == 0) {
                trigger.AddMember("events", eventList(loader, member, allocator), allocator);
            } else if (std::strcmp(name, "id") == 0) {
                trigger.AddMember("id", std::atoi(member->GetValue(loader)), allocator);
            }
        }
        doc.PushBack(trigger, allocator);
    }
}

// A trigger that names the same event twice is filed once. The array enters the table only
// together with a trigger, so a null trigger leaves no empty entry behind; the result is true in
// every case.
bool TriggerMng::add(unsigned int event, TriggerObj *trigger)
{
    if (_eventTriggers == nullptr) {
        _eventTriggers = new CCDictionary();
    }
    const long key = static_cast<long>(event);
    CCArray *triggers = dynamic_cast<CCArray *>(_eventTriggers->objectForKey(key));
    if (triggers == nullptr) {
        triggers = CCArray::create();
    }
    if (trigger && !triggers->containsObject(trigger)) {
        triggers->addObject(trigger);
        _eventTriggers->setObject(triggers, key);
    }
    return true;
}

// A trigger filed under several events has its own removeAll called once for each, so that call
// must bear repetition. The loop also relies on CCDICT_FOREACH allowing the current element to be
// removed. The table itself stays, emptied, ready for further adds.
void TriggerMng::removeAll()
{
    if (_eventTriggers == nullptr) {
        return;
    }
    CCDICT_FOREACH(_eventTriggers, element)
    {
        if (CCArray *triggers = dynamic_cast<CCArray *>(element->getObject())) {
            for (unsigned int i = 0; i < triggers->count(); ++i) {
                if (TriggerObj *trigger = dynamic_cast<TriggerObj *>(triggers->objectAtIndex(i))) {
                    trigger->removeAll();
                }
            }
        }
        // The table holds the array's only reference of ours: dropping the entry releases it.
        _eventTriggers->removeObjectForElememt(element);
    }
}

void TriggerMng::removeArmatureAllMovementCallBack(CCArmature *armature)
{
    if (armature == nullptr) {
        return;
    }
    auto it = _movementDispatches->find(armature);
    if (it == _movementDispatches->end()) {
        return;
    }
    // The map holds plain pointers, so erasing the entry alone would leak the dispatcher.
    delete it->second;
    _movementDispatches->erase(it);
}

void TriggerMng::removeAllArmatureMovementCallBack()
{
    for (auto &entry : *_movementDispatches) {
        delete entry.second;
    }
    _movementDispatches->clear();
}

// Answers the array of triggers filed under the event, or null if there is none. The table keeps
// its reference, so a caller that holds on to the array past a removeAll must retain it.
CCObject *TriggerMng::getTriggersForEvent(unsigned int event)
{
    return _eventTriggers ? _eventTriggers->objectForKey(static_cast<long>(event)) : nullptr;
}

// An unknown id gives null, since the cast passes a null lookup through.
TriggerObj *TriggerMng::getTriggerObj(unsigned int id)
{
    return dynamic_cast<TriggerObj *>(_triggerObjs->objectForKey(static_cast<long>(id)));
}

} // namespace extension
} // namespace tern2d
