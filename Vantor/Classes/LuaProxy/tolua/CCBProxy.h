// The owner scripts read first-editor documents through: it keeps the named member nodes, routes every
// menu and control callback of the documents to one script handler, attaches script handlers to buttons,
// edit boxes, timelines and the back and menu keys, and copies and adjusts node trees. Main thread only.
#pragma once

#include <vector>

#include "CCBReader/CCBMemberVariableAssigner.h"
#include "CCBReader/CCBScriptOwnerProtocol.h"
#include "CCBReader/CCBSelectorResolver.h"
#include "CCBReader/CCNodeLoaderListener.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"

extern "C" {
#include "lua.h"
}

namespace tern2d {
class CCArray;
class CCString;
class CCDictionary;
class CCLabelBMFont;
class CCLabelTTF;
class CCMenu;
class CCMenuItemImage;
class CCParticleSystem;
class CCSprite;
namespace extension {
class CCBAnimationManager;
class CCControlButton;
class CCEditBox;
class CCScale9Sprite;
class CCScrollView;
} // namespace extension
} // namespace tern2d

class CCFanSprite;
class LuaEventHandler;

class CCBProxy : public tern2d::CCLayer,
                 public tern2d::extension::CCBScriptOwnerProtocol,
                 public tern2d::extension::CCBSelectorResolver,
                 public tern2d::extension::CCBMemberVariableAssigner
{
public:
    // Autoreleased, initialised as a layer; null when that fails.
    static CCBProxy *create();
    // Drops every handler only after detaching it from the controls and edit boxes it serves.
    virtual ~CCBProxy();

    void initProxy(lua_State *L) { m_luaState = L; }
    lua_State *getLuaState() const { return m_luaState; }

    // ---- Loading
    // Registers the game's loaders, reads `file` (".ccbi" appended when missing) with this proxy as owner and
    // sets the document's animation manager as the root's user object. Null when the file cannot be read.
    // `scale` is not used.
    tern2d::CCNode *readCCBFromFile(const char *file, float scale = 1.0f);

    // ---- Editor callbacks
    tern2d::SEL_MenuHandler onResolveCCBCCMenuItemSelector(tern2d::CCObject *target, const char *name) override;
    virtual tern2d::SEL_MenuHandler onResolveCCBCCMenuItemSelector(tern2d::CCObject *target, tern2d::CCString *name);
    tern2d::extension::SEL_CCControlHandler onResolveCCBCCControlSelector(tern2d::CCObject *target,
                                                                          const char *name) override;
    virtual tern2d::extension::SEL_CCControlHandler onResolveCCBCCControlSelector(tern2d::CCObject *target,
                                                                                  tern2d::CCString *name);
    bool onAssignCCBMemberVariable(tern2d::CCObject *target, const char *name, tern2d::CCNode *node) override;
    virtual bool onAssignCCBMemberVariable(tern2d::CCObject *target, tern2d::CCString *name, tern2d::CCNode *node);
    virtual void onNodeLoaded(tern2d::CCNode *node, tern2d::extension::CCNodeLoader *loader);
    // A new proxy, neither initialised nor autoreleased; nothing calls it.
    tern2d::extension::CCBSelectorResolver *createNew() override;

    void menuItemCallback(tern2d::CCObject *sender);
    void controlCallback(tern2d::CCObject *sender, unsigned int controlEvent);

    // ---- Members
    tern2d::CCObject *getNode(const char *name);
    // The name of the first member (in insertion order) that is `object`; "" when none.
    const char *getMemberName(tern2d::CCObject *object);
    // Removes the member nodes from their parents, then drops the members and the handler list.
    void releaseMembers();
    // Pushes `object` as `typeName` after a run-time test of that class (unknown names: CCNode); nil when the
    // test fails or the object is null. Always pushes one value.
    static void nodeToTypeForLua(lua_State *L, tern2d::CCObject *object, const char *typeName);

    // ---- Handlers
    LuaEventHandler *getHandler(int id);
    LuaEventHandler *addHandler(int id, bool multiTouches);
    tern2d::CCArray *getHandlers() { return m_handlers; }
    void handleEvent(tern2d::extension::CCControlButton *button, int id, bool multiTouches, unsigned int events);
    void handleEvent(tern2d::extension::CCEditBox *editBox, int id);
    void handleEvent(tern2d::extension::CCBAnimationManager *manager, int id);
    void handleKeypad(int id);
    void removeHandler(LuaEventHandler *handler);
    // The handler of `id`, taken out of the list; it is alive only as long as something else holds it.
    LuaEventHandler *removeFunction(int id);
    LuaEventHandler *removeKeypadHandler(int id);
    void setSelectorHandler(LuaEventHandler *handler);
    LuaEventHandler *getSelectorHandler() { return m_selectorHandler; }
    LuaEventHandler *handleSelector(int id);

    // ---- Node tools
    static tern2d::CCNode *copyNode(tern2d::CCNode *node);
    static void duplicate(tern2d::CCNode *to, tern2d::CCNode *from);
    static void duplicate(tern2d::CCSprite *to, tern2d::CCSprite *from);
    static void duplicate(tern2d::CCLabelTTF *to, tern2d::CCLabelTTF *from);
    static void duplicate(tern2d::CCLabelBMFont *to, tern2d::CCLabelBMFont *from);
    static void duplicate(CCFanSprite *to, CCFanSprite *from);
    static void duplicate(tern2d::extension::CCScale9Sprite *to, tern2d::extension::CCScale9Sprite *from);
    static void duplicate(tern2d::CCMenu *to, tern2d::CCMenu *from);
    static void duplicate(tern2d::extension::CCScrollView *to, tern2d::extension::CCScrollView *from);
    static void duplicate(tern2d::CCMenuItemImage *to, tern2d::CCMenuItemImage *from);
    static void duplicate(tern2d::CCParticleSystem *to, tern2d::CCParticleSystem *from);

    void fixLabel(tern2d::CCNode *node, float scale, bool recursive, const char *fontName);
    void fixParticle(tern2d::CCNode *node, float duration, float life, bool recursive);
    void fixParticleWithHandler(tern2d::CCNode *node, LuaEventHandler *handler, bool recursive);

protected:
    CCBProxy();

private:
    // Takes the handler's control targets (all nine events) off the controls it serves and clears it as the
    // delegate of edit boxes it still is the delegate of; forgets what it served.
    void detach(LuaEventHandler *handler);

    struct Served
    {
        LuaEventHandler *handler;    // not retained
        tern2d::CCObject *object;    // retained: a control or an edit box
    };

    lua_State *m_luaState = nullptr;
    tern2d::CCDictionary *m_members = nullptr;
    tern2d::CCArray *m_handlers = nullptr;
    LuaEventHandler *m_selectorHandler = nullptr;
    std::vector<Served> m_served;
};
