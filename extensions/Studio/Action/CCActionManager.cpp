/*
 * Keeps one CCArray of ActionObject per UI file in a dictionary keyed by bare file name. The JSON
 * and binary load paths both turn the entries of an "actionlist" into ActionObjects bound under
 * `root`, then store the finished array in one step. Lookup uses the key exactly as given, so it
 * takes "menu.json" and not a path. Timing and looping are left to ActionObject.
 */
#include "Studio/Action/CCActionManager.h"

#include <cstring>
#include <string>

#include "Studio/Action/CCActionObject.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"

namespace tern2d {
namespace extension {

namespace {

// Null until the first shareManager and again after purge, so a pointer kept across a purge
// dangles.
ActionManager *s_sharedManager = nullptr;

// Files are registered without their directories: a/b/menu.json is "menu.json".
std::string registryKey(const char *fileName)
{
    // A std::string can't be built from null, so a null name becomes the key "", which a path
    // ending in "/" gets as well.
    const std::string name = fileName ? fileName : "";
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

ActionManager::ActionManager() : m_pActionDic(new CCDictionary()) {}

ActionManager::~ActionManager()
{
    m_pActionDic->removeAllObjects();
    m_pActionDic->release();
}

ActionManager *ActionManager::shareManager()
{
    if (!s_sharedManager)
        s_sharedManager = new ActionManager();
    return s_sharedManager;
}

void ActionManager::purge()
{
    delete s_sharedManager;
    // Without this, shareManager would go on handing out the deleted object.
    s_sharedManager = nullptr;
}

void ActionManager::initWithDictionary(const char *jsonName, const rapidjson::Value &dic, CCObject *root)
{
    DictionaryHelper *json = DictionaryHelper::shareHelper();
    CCArray *actions = CCArray::create();
    const int count = json->getArrayCount_json(dic, "actionlist");
    for (int i = 0; i < count; ++i) {
        ActionObject *action = new ActionObject();
        action->initWithDictionary(json->getDictionaryFromArray_json(dic, "actionlist", i), root);
        actions->addObject(action);
        action->release();
    }
    // Stored even when the list is empty, so loading a file again without animations also drops
    // the ones it had before.
    m_pActionDic->setObject(actions, registryKey(jsonName));
}

void ActionManager::initWithBinary(const char *file, CCObject *root, StudioLoader *loader, stExpStudioNode *node)
{
    CCArray *actions = CCArray::create();
    stExpStudioNode *members = node ? node->GetChildArray(loader) : nullptr;
    const int memberCount = members ? node->GetChildNum() : 0;
    stExpStudioNode *list = nullptr;
    // The search ends at the first "actionlist" child; a null node or one without that child
    // leaves no entries, and an empty array is registered.
    for (int i = 0; i < memberCount && !list; ++i)
        if (std::strcmp(members[i].GetName(loader), "actionlist") == 0)
            list = &members[i];
    stExpStudioNode *entries = list ? list->GetChildArray(loader) : nullptr;
    const int entryCount = entries ? list->GetChildNum() : 0;
    for (int i = 0; i < entryCount; ++i) {
        ActionObject *action = new ActionObject();
        action->initWithBinary(loader, &entries[i], root);
        actions->addObject(action);
        action->release();
    }
    m_pActionDic->setObject(actions, registryKey(file));
}

ActionObject *ActionManager::getActionByName(const char *jsonName, const char *actionName)
{
    if (!jsonName || !actionName)
        return nullptr;
    CCArray *actions = dynamic_cast<CCArray *>(m_pActionDic->objectForKey(std::string(jsonName)));
    if (!actions)
        return nullptr;
    for (unsigned int i = 0; i < actions->count(); ++i) {
        ActionObject *action = static_cast<ActionObject *>(actions->objectAtIndex(i));
        if (std::strcmp(action->getName(), actionName) == 0)
            return action;
    }
    return nullptr;
}

ActionObject *ActionManager::playActionByName(const char *jsonName, const char *actionName)
{
    ActionObject *action = getActionByName(jsonName, actionName);
    if (action)
        action->play();
    return action;
}

void ActionManager::releaseActions() { m_pActionDic->removeAllObjects(); }

} // namespace extension
} // namespace tern2d
