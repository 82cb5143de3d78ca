// The shared registry of UI animations: the UI readers hand it the "animation" part of every UI file
// they load, and scripts play an animation by the file's bare name and the animation's name. Main thread
// only.
#pragma once

#include <rapidjson/document.h>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCDictionary;

namespace extension {

class ActionObject;
class StudioLoader;
struct stExpStudioNode;

class ActionManager : public CCObject
{
public:
    ActionManager();
    virtual ~ActionManager();

    // Made on first use.
    static ActionManager *shareManager();
    // Destroys the shared manager whatever its reference count; the next shareManager makes an empty one.
    static void purge();

    // Registers the file's animations under its name after the last "/", replacing any list registered
    // under that name before.
    void initWithDictionary(const char *jsonName, const rapidjson::Value &dic, CCObject *root);
    void initWithBinary(const char *file, CCObject *root, StudioLoader *loader, stExpStudioNode *node);

    // The first animation called `actionName` in the list registered under `jsonName`, looked up exactly
    // as passed (so a bare file name); null when either is unknown.
    ActionObject *getActionByName(const char *jsonName, const char *actionName);
    // The same, played; null when not found.
    ActionObject *playActionByName(const char *jsonName, const char *actionName);
    // Empties the registry; a playing object lives on until it is stopped.
    void releaseActions();

private:
    CCDictionary *m_pActionDic; // retained; bare file name -> CCArray of ActionObject
};

} // namespace extension
} // namespace tern2d
