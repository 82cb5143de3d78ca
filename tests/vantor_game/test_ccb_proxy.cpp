// The editor-file proxy through its script API on the real Lua runtime: documents with the game's own node
// classes, members by name, one selector handler for every callback, handlers on buttons, edit boxes, keys
// and timelines (detached from what they serve before they are dropped), node copies, the touch helper, the
// asset copy and the constants.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCNodeLoader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "CCDirector.h"
#include "CCMultiColorLabelTTF.h"
#include "CCScrollMenu.h"
#include "CCSoundMenuItemImage.h"
#include "FanSprite.h"
#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "GUI/CCEditBox/CCEditBox.h"
#include "GameNodeSceneTest.h"
#include "LuaProxy/tolua/CCBProxy.h"
#include "LuaProxy/tolua/LuaEventHandler.h"
#include "LuaProxy/tolua/luaopen_LuaProxy.h"
#include "ProxyDocuments.h"
#include "cocoa/CCAutoreleasePool.h"
#include "fs/AppPaths.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "label_nodes/CCLabelBMFont.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSprite.h"
#include "tern2d_support/CCLuaEngine.h"
#include "tolua/tolua_fix.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// The edit box has no loader of the editor's own; the tests give documents one.
class EditBoxLoader : public CCNodeLoader
{
protected:
    // Parent and reader are ignored: the box gets a fixed size of 100 by 30 and an empty scale-9
    // sprite as its background.
    CCNode *createCCNode(CCNode *, CCBReader *) override
    {
        return CCEditBox::create(CCSize(100, 30), CCScale9Sprite::create());
    }
};

// The reference that new gives is handed to the autorelease pool, so the loader outlives the
// pool's next drain through the reference of the library it is registered with.
CCNodeLoader *editBoxLoader()
{
    CCNodeLoader *loader = new EditBoxLoader();
    loader->autorelease();
    return loader;
}

// Script side of the recorder: rec joins its arguments into one line of text and appends it to the
// global calls. It counts with select('#', ...) so that nil arguments are kept, which makes
// rec('', nil) the line " nil". The extra parentheses around select cut its results to one value.
// Objects are written as their tolua type, so the expected lines hold no addresses.
const char *kRecorder = R"(
calls = {}
function describe(v)
    if type(v) == 'userdata' then
        if getmetatable(v) == nil then return 'light' end
        return tolua.type(v)
    end
    return tostring(v)
end
function rec(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[#parts + 1] = describe((select(i, ...))) end
    calls[#calls + 1] = table.concat(parts, ' ')
end
)";

// Gives a test its own scratch directory, loader library and Lua engine. Scripts run through lua
// and value, the handlers they install report through rec, and calls() hands the recorded lines
// back and empties the list. Native objects the test goes on using pass through keep or give,
// which take a reference that TearDown returns.
class CCBProxyTest : public gamenodetest::GameNodeSceneTest
{
protected:
    // The order matters: the paths are set before anything looks up a file, the edit box loader is
    // registered before a document is read, and the engine is installed before its Lua state is
    // fetched and the proxy API opened in it.
    void SetUp() override
    {
        GameNodeSceneTest::SetUp();
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/ccbproxy-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        host::AppPaths::set(scratch + "/bundle", scratch + "/home");
        CCFileUtils::sharedFileUtils()->setSearchPaths({scratch + "/bundle"});
        // The shared library is dropped first so that loaders an earlier test registered are gone;
        // the next call makes a new one, and the counts the tests compare start from a known
        // state.
        CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary();
        CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary()->registerCCNodeLoader("CCEditBox", editBoxLoader());
        CCScriptEngineManager::sharedManager()->setScriptEngine(CCLuaEngine::defaultEngine());
        stack = CCLuaEngine::defaultEngine()->getLuaStack();
        L = stack->getLuaState();
        // Starting from an empty stack is what lets TearDown demand a depth of 0.
        lua_settop(L, 0);
        // The open function leaves one result on the stack, which the next line discards.
        ASSERT_EQ(luaopen_LuaProxy(L), 1);
        lua_settop(L, 0);
        lua(kRecorder);
    }
    // Undoes SetUp roughly in reverse. The references are released and a frame is run while the
    // engine still exists, because dying handlers hold Lua functions; the shared library, file
    // utilities and paths are reset afterwards so the next test inherits nothing from this one.
    void TearDown() override
    {
        // A helper that pushed a value without popping it shows up here.
        EXPECT_EQ(lua_gettop(L), 0);
        for (CCObject *object : kept) {
            object->release();
        }
        kept.clear();
        frame(); // lets autoreleased proxies and handlers go while the engine is still there
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary();
        CCFileUtils::purgeFileUtils();
        host::AppPaths::set("", "");
        std::string command = "rm -rf '" + scratch + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        GameNodeSceneTest::TearDown();
    }

    // Runs `code`; "" when it ran, else the error.
    std::string run(const std::string &code)
    {
        // luaL_dostring returns nonzero on a syntax or runtime error and leaves the error on top
        // of the stack. lua_tostring gives null for an error that is neither string nor number,
        // hence the "?". The stack is then cleared completely, so a caller must not have values of
        // its own on it.
        std::string error;
        if (luaL_dostring(L, code.c_str()) != 0) {
            error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        }
        lua_settop(L, 0);
        return error;
    }
    // The assertion leaves only this helper when it fails: the failure is recorded and the test
    // body carries on.
    void lua(const std::string &code) { ASSERT_EQ(run(code), ""); }
    // The result travels through the global __value as text, so nil reads "nil" and a boolean
    // "true" or "false". tostring raises an error when it is given no argument at all, so a call
    // compared with "nil" must really return nil and not just nothing.
    std::string value(const std::string &expression)
    {
        lua("__value = tostring(" + expression + ")");
        lua_getglobal(L, "__value");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    // The recorded calls, emptied for the next step.
    std::vector<std::string> calls()
    {
        // Reads the entries from 1 up to the first nil. The nil and the table are both popped
        // before lua() runs, since run() clears the whole stack.
        std::vector<std::string> lines;
        lua_getglobal(L, "calls");
        for (int i = 1;; ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            lines.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        lua("calls = {}");
        return lines;
    }
    // The global `name` as a native object, kept alive for the test.
    template <class T>
    T *keep(const char *name)
    {
        // tolua_tousertype yields the null default for a nil global, and the dynamic_cast yields
        // null for an object of another class; in both cases nothing is retained and null is
        // returned. Each successful call takes one reference and adds one entry to kept, so
        // keeping the same global twice stays balanced.
        lua_getglobal(L, name);
        T *object = dynamic_cast<T *>(static_cast<CCObject *>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
        if (object) {
            object->retain();
            kept.push_back(object);
        }
        return object;
    }
    // `object` as the global `name` (pushed as `type`), kept alive for the test.
    template <class T>
    T *give(const char *name, T *object, const char *type)
    {
        // The type argument is the name the script sees and may be a base of the object's real
        // class: a CCSoundMenuItemImage is given as "CCMenuItemImage", for example.
        object->retain();
        kept.push_back(object);
        stack->pushCCObject(object, type);
        lua_setglobal(L, name);
        return object;
    }
    void writeFile(const std::string &relative, const std::vector<uint8_t> &bytes)
    {
        // An output stream does not create directories, so the parents of the file are made first.
        const std::string path = scratch + "/bundle/" + relative;
        host::makeDirectories(path.substr(0, path.rfind('/')));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }
    // Reads ui/main into the globals proxy (kept) and root (kept).
    CCBProxy *loadMain()
    {
        // The file is written with its extension and asked for without it; a later read spells the
        // extension out and finds the same document.
        writeFile("ui/main.ccbi", proxytest::mainDocument());
        lua("proxy = CCBProxy:create(); root = proxy:readCCBFromFile('ui/main')");
        CCBProxy *proxy = keep<CCBProxy>("proxy");
        keep<CCNode>("root");
        return proxy;
    }

    // The stack and its Lua state belong to the engine and are only borrowed here; they must not
    // be used once TearDown has removed it.
    CCLuaStack *stack = nullptr;
    lua_State *L = nullptr;
    // Root of everything a test writes: bundle holds the readable assets and home the writable
    // files. TearDown deletes the whole tree.
    std::string scratch;
    // One entry for each reference taken, so the same object may be listed more than once.
    std::vector<CCObject *> kept;
};

// Follows one document from reading to callbacks: which classes the records become, how members
// are found by name and by object, what the single handler receives, and what a second read
// replaces.
TEST_F(CCBProxyTest, ADocumentOfTheGamesClassesReachesOneSelectorHandler)
{
    CCNodeLoaderLibrary *library = CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary();
    // Taken after SetUp registered the edit box loader, so that loader is not part of the three
    // the first read adds.
    const size_t before = library->size();
    CCBProxy *proxy = loadMain();
    ASSERT_NE(proxy, nullptr);
    // The root record is a CCLayer, yet the script receives it under the base type CCNode.
    EXPECT_EQ(value("tolua.type(root)"), "CCNode");
    EXPECT_EQ(library->size(), before + 3);
    CCNodeLoader *menuLoader = library->getCCNodeLoader("CCScrollMenu");
    ASSERT_NE(menuLoader, nullptr);

    // Members by name, as the classes the loaders made.
    EXPECT_NE(dynamic_cast<CCScrollMenu *>(proxy->getNode("menu")), nullptr);
    EXPECT_NE(dynamic_cast<CCMultiColorLabelTTF *>(proxy->getNode("label")), nullptr);
    EXPECT_NE(dynamic_cast<CCEditBox *>(proxy->getNode("edit")), nullptr);
    CCSoundMenuItemImage *second = dynamic_cast<CCSoundMenuItemImage *>(proxy->getNode("twin"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mSoundId, 7) << "the later of two members with one name wins";
    CCMenu *menu = static_cast<CCMenu *>(proxy->getNode("menu"));
    ASSERT_EQ(menu->getChildrenCount(), 2u);
    CCSoundMenuItemImage *first = static_cast<CCSoundMenuItemImage *>(menu->getChildren()->objectAtIndex(0));
    // The first twin is still in the menu but has lost its name to the second, so looking up its
    // name gives an empty string. The same happens for nil, without an error.
    give("first", first, "CCMenuItemImage");
    EXPECT_EQ(value("proxy:getMemberName(first)"), "");
    EXPECT_EQ(value("proxy:getMemberName(proxy:getNode('btnB'))"), "btnB");
    EXPECT_EQ(value("proxy:getMemberName(nil)"), "");
    EXPECT_EQ(value("tolua.type(proxy:getNodeWithType('btnA', 'CCControlButton'))"), "CCControlButton");
    // The class argument is a test on the real object: a multi-colour label passes as a CCSprite
    // because its label base is one, while a menu fails as a CCLabelTTF and gives nil. A class
    // name that is not known skips the test and returns the node as a CCNode.
    EXPECT_EQ(value("proxy:getNodeWithType('label', 'CCSprite') == nil"), "false");
    EXPECT_EQ(value("proxy:getNodeWithType('menu', 'CCLabelTTF')"), "nil") << "a failed class test";
    EXPECT_EQ(value("tolua.type(proxy:getNodeWithType('menu', 'Whatever'))"), "CCNode");
    EXPECT_EQ(value("proxy:getNode('absent')"), "nil");
    // Asking twice gives the identical userdata, so scripts may compare nodes directly or use them
    // as table keys.
    EXPECT_EQ(value("rawequal(proxy:getNode('btnA'), proxy:getNode('btnA'))"), "true");
    // The animation manager is reached through the root's user object; the timeline test depends
    // on that too.
    EXPECT_EQ(value("tolua.type(tolua.cast(root:getUserObject(), 'CCBAnimationManager'))"), "CCBAnimationManager");
    EXPECT_NE(dynamic_cast<CCBAnimationManager *>(static_cast<CCNode *>(keep<CCNode>("root"))->getUserObject()),
              nullptr);

    // Every callback of the document reaches the selector handler with its own sender.
    lua(R"(
        proxy:handleSelector(function(sender, event) rec(proxy:getMemberName(sender), event) end)
        selector = proxy:getSelectorHandler()
    )");
    EXPECT_EQ(value("tolua.type(selector)"), "LuaEventHandler");
    for (const char *name : {"btnA", "btnB", "btnC"}) {
        static_cast<CCControlButton *>(proxy->getNode(name))->sendActionsForControlEvents(CCControlEventTouchUpInside);
    }
    first->activate();
    second->activate();
    // Control buttons pass their event as a number, here 32 for touch up inside. Menu items pass
    // no event, so the second field is nil, and the nameless first twin leaves an empty text
    // before the space.
    EXPECT_EQ(calls(), (std::vector<std::string>{"btnA 32", "btnB 32", "btnC 32", " nil", "twin nil"}));

    // A second read: a new tree, the same loaders.
    lua("again = proxy:readCCBFromFile('ui/main.ccbi')");
    CCNode *again = keep<CCNode>("again");
    ASSERT_NE(again, nullptr);
    // The global root still refers to the first tree, as the second read was stored under another
    // name.
    EXPECT_NE(again, keep<CCNode>("root"));
    EXPECT_EQ(library->size(), before + 3);
    // The same loader pointer and an unchanged count show that the read did not register its
    // loaders again.
    EXPECT_EQ(library->getCCNodeLoader("CCScrollMenu"), menuLoader);
    // A read that finds no file returns nil and leaves the members of the last good read in place:
    // twin is still found below.
    EXPECT_EQ(value("proxy:readCCBFromFile('ui/absent')"), "nil");
    // The new tree's members replaced the first tree's.
    CCMenuItem *latest = static_cast<CCMenuItem *>(proxy->getNode("twin"));
    EXPECT_NE(latest, second);

    // handleSelector(0) silences the document's callbacks; setSelectorHandler puts a handler back.
    lua("proxy:handleSelector(0)");
    // The proxy has let go of the handler, but the script global selector still holds it, which is
    // why it can be put back.
    EXPECT_EQ(value("proxy:getSelectorHandler()"), "nil");
    static_cast<CCControlButton *>(proxy->getNode("btnA"))->sendActionsForControlEvents(CCControlEventTouchUpInside);
    latest->activate();
    EXPECT_TRUE(calls().empty());
    lua("proxy:setSelectorHandler(selector)");
    latest->activate();
    EXPECT_EQ(calls(), (std::vector<std::string>{"twin nil"}));
    lua("proxy:setSelectorHandler(nil); selector = nil");
}

// Covers the handlers that serve a single object or device: buttons filtered by event mask, keys
// in order of registration, a timeline whose handler removes itself while running, and menu items
// that take the function directly.
TEST_F(CCBProxyTest, ButtonKeypadAndTimelineHandlers)
{
    CCBProxy *proxy = loadMain();
    CCNode *root = keep<CCNode>("root");
    CCControlButton *tap = give("tap", CCControlButton::create(), "CCControlButton");
    CCControlButton *press = give("press", CCControlButton::create(), "CCControlButton");
    lua(R"(
        proxy:handleButtonEvent(tap, function(b, e) rec('tap', b, e) end, 0)
        proxy:handleButtonEvent(press, function(b, e) rec('press', b, e) end, 3)
    )");
    // Sends the nine single-bit events 1, 2, 4 up to 256 to both buttons. A mask of 0 stands for
    // touch up inside, so tap answers only 32; a mask of 3 is 1 | 2, so press answers those two.
    for (CCControlButton *button : {tap, press}) {
        for (unsigned int event = 1; event <= 256; event <<= 1) {
            button->sendActionsForControlEvents(event);
        }
    }
    EXPECT_EQ(calls(), (std::vector<std::string>{"tap CCControlButton 32", "press CCControlButton 1",
                                                 "press CCControlButton 2"}));

    // Keys: 0 for back, 1 for menu, until the handler made for the same function is taken out.
    lua("keys = function(k) rec('key', k) end; other = function(k) rec('other', k) end");
    lua("proxy:handleKeypad(keys); proxy:handleKeypad(other)");
    CCKeypadDispatcher *keypad = director->getKeypadDispatcher();
    keypad->dispatchKeypadMSG(kTypeBackClicked);
    keypad->dispatchKeypadMSG(kTypeMenuClicked);
    EXPECT_EQ(calls(), (std::vector<std::string>{"key 0", "other 0", "key 1", "other 1"}));
    // Counted after both key handlers were added, so removing one has to lower the number by
    // exactly one.
    const unsigned int handlers = proxy->getHandlers()->count();
    lua("proxy:removeKeypadHandler(keys)");
    EXPECT_EQ(proxy->getHandlers()->count(), handlers - 1);
    // The removed handler gets a frame to go away before the next key is sent.
    frame();
    keypad->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(calls(), (std::vector<std::string>{"other 0"}));
    lua("proxy:removeKeypadHandler(function() end)"); // made for no handler: nothing
    EXPECT_EQ(proxy->getHandlers()->count(), handlers - 1);

    // The timeline's completion names the sequence and hands over the handler, which can drop itself.
    scene->addChild(root);
    lua(R"(
        manager = tolua.cast(root:getUserObject(), 'CCBAnimationManager')
        proxy:handleAnimationComplate(manager, function(m, name, h)
            rec('done', m, name, h)
            proxy:removeHandler(h)
        end)
    )");
    const unsigned int withTimeline = proxy->getHandlers()->count();
    CCBAnimationManager *manager = static_cast<CCBAnimationManager *>(root->getUserObject());
    // Sequence 0 is the document's "idle" of 0.5 s, started with no blend time. The root was put
    // into the running scene first because a node's actions stay paused while it is outside one.
    manager->runAnimationsForSequenceIdTweenDuration(0, 0);
    // These frames have to cover the whole 0.5 s, or the completion would not have been reported
    // yet.
    frames(40);
    EXPECT_EQ(calls(), (std::vector<std::string>{"done CCBAnimationManager idle LuaEventHandler"}));
    // The handler removed itself from inside its own callback, so the list is one shorter and the
    // completion was recorded once.
    EXPECT_EQ(proxy->getHandlers()->count(), withTimeline - 1);
    // The last key frame of the timeline is (20, 30), so x comes to rest at 20.
    EXPECT_FLOAT_EQ(root->getPositionX(), 20);

    // Menu items take the function as their own tap handler: (tag, item), also with a nil proxy.
    CCMenuItem *item = give("item", CCMenuItem::create(), "CCMenuItem");
    item->setTag(5);
    lua("CCBProxy.handleMenuEvent(nil, item, function(tag, i) rec('item', tag, i) end)");
    item->activate();
    // The function receives the item's tag before the item itself, the reverse of the sender-first
    // order used for buttons.
    EXPECT_EQ(calls(), (std::vector<std::string>{"item 5 CCMenuItem"}));
    lua("manager = nil");
}

// Checks the three ways a handler is dropped: by its function, by releaseMembers, and by the end
// of the proxy. In each case the served button or edit box outlives the handler and must not call
// it again, so the test holds its own references to them.
TEST_F(CCBProxyTest, DroppedHandlersAreDetachedFromWhatTheyServed)
{
    CCBProxy *proxy = loadMain();
    // Kept alive past releaseMembers, which takes them out of the tree.
    CCControlButton *button = give("button", static_cast<CCControlButton *>(proxy->getNode("btnA")), "CCControlButton");
    CCEditBox *box = give("box", static_cast<CCEditBox *>(proxy->getNode("edit")), "CCEditBox");
    CCControlButton *spare = give("spare", CCControlButton::create(), "CCControlButton");
    CCEditBox *spareBox = give("spareBox", CCEditBox::create(CCSize(10, 10), CCScale9Sprite::create()), "CCEditBox");
    // f serves the button and box from the document, g the two spares, so dropping f must leave
    // the spares working. The edit box can be fetched as a CCControlButton because that is one of
    // its base classes.
    lua(R"(
        f = function(...) rec('f', ...) end
        g = function(...) rec('g', ...) end
        proxy:handleButtonEvent(proxy:getNode('btnA'), f, 0)
        proxy:handleButtonEvent(spare, g, 0)
        proxy:handleEditEvent(proxy:getNodeWithType('edit', 'CCControlButton'), f)
        proxy:handleEditEvent(spareBox, g)
    )");
    EXPECT_NE(box->getDelegate(), nullptr);

    // removeFunction(f) drops both handlers made for f, after taking them off the button and the box.
    lua("proxy:removeFunction(f)");
    EXPECT_EQ(box->getDelegate(), nullptr);
    EXPECT_NE(spareBox->getDelegate(), nullptr);
    frame(); // the dropped handlers die here
    button->sendActionsForControlEvents(CCControlEventTouchUpInside);
    spare->sendActionsForControlEvents(CCControlEventTouchUpInside);
    // Both buttons were fired, but only the spare still has a handler.
    EXPECT_EQ(calls(), (std::vector<std::string>{"g CCControlButton 32"}));

    // releaseMembers: members leave their parents, the remaining handlers are detached and dropped.
    lua("proxy:releaseMembers()");
    EXPECT_EQ(button->getParent(), nullptr);
    EXPECT_EQ(spareBox->getDelegate(), nullptr);
    EXPECT_EQ(value("proxy:getNode('btnA')"), "nil");
    frame();
    spare->sendActionsForControlEvents(CCControlEventTouchUpInside);
    EXPECT_TRUE(calls().empty());

    // The proxy's own end detaches what it still holds.
    lua("proxy:handleButtonEvent(spare, g, 0); proxy:handleEditEvent(spareBox, g)");
    // The script's reference goes first. loadMain kept the proxy once, so that one entry is taken
    // out of kept before the release below; otherwise TearDown would release the proxy a second
    // time.
    lua("proxy = nil");
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (*it == proxy) {
            kept.erase(it);
            break;
        }
    }
    proxy->release();
    frame();
    EXPECT_EQ(spareBox->getDelegate(), nullptr);
    // The spare button is still alive and gets an event after the proxy has gone; the silence
    // shows its target was taken off it.
    spare->sendActionsForControlEvents(CCControlEventTouchUpInside);
    EXPECT_TRUE(calls().empty());
}

// Copies are checked against values set just before: a copied child must be a different object
// with equal properties, in the same place in the child order. The later cases cover what a
// particular class adds, and duplicate, which writes into an existing node.
TEST_F(CCBProxyTest, CopiesKeepChildOrderFontsAndFanPoints)
{
    CCSprite *sprite = CCSprite::create();
    CCSprite *a = CCSprite::create();
    a->setTag(1);
    a->setPosition(CCPoint(3, 4));
    CCSprite *b = CCSprite::create();
    b->setTag(2);
    sprite->addChild(a);
    sprite->addChild(b);
    sprite->setOpacity(100);
    give("sprite", sprite, "CCSprite");
    lua("copy = CCBProxy:copyNode(sprite)");
    CCSprite *copy = keep<CCSprite>("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, sprite);
    EXPECT_EQ(copy->getOpacity(), 100);
    ASSERT_EQ(copy->getChildrenCount(), 2u);
    CCNode *copyA = static_cast<CCNode *>(copy->getChildren()->objectAtIndex(0));
    EXPECT_EQ(copyA->getTag(), 1);
    EXPECT_NE(copyA, a);
    EXPECT_TRUE(copyA->getPosition().equals(CCPoint(3, 4)));
    EXPECT_EQ(static_cast<CCNode *>(copy->getChildren()->objectAtIndex(1))->getTag(), 2);

    const std::string font = std::string(VANTOR_FIXTURES_DIR) + "/ccb/tiny.fnt";
    CCLabelBMFont *label = CCLabelBMFont::create("AB", font.c_str());
    ASSERT_NE(label, nullptr);
    give("bm", label, "CCLabelBMFont");
    lua("bmCopy = CCBProxy:copyNode(bm)");
    CCLabelBMFont *labelCopy = keep<CCLabelBMFont>("bmCopy");
    ASSERT_NE(labelCopy, nullptr);
    EXPECT_STREQ(labelCopy->getFntFile(), label->getFntFile());
    // The font file is carried over but the text "AB" is not: the copy starts empty.
    EXPECT_STREQ(labelCopy->getString(), "");

    CCFanSprite *fan = CCFanSprite::create();
    const CCPoint points[] = {CCPoint(0.5f, 0.5f), CCPoint(0.5f, 1), CCPoint(1, 1)};
    for (const CCPoint &p : points) {
        fan->AddFanPoint(&p);
    }
    // The fan is given to the script as a plain CCSprite, yet its copy is a CCFanSprite with its
    // three points. The copy follows the object's real class and not its script type; the sound
    // item below relies on the same rule.
    give("fan", fan, "CCSprite");
    lua("fanCopy = CCBProxy:copyNode(fan)");
    CCFanSprite *fanCopy = keep<CCFanSprite>("fanCopy");
    ASSERT_NE(fanCopy, nullptr);
    ASSERT_EQ(fanCopy->getFanPoints().size(), 3u);
    EXPECT_TRUE(fanCopy->getFanPoints()[2].equals(CCPoint(1, 1)));

    // A sound item keeps its sound id and no children; a colour layer its colour and size.
    CCSoundMenuItemImage *item = CCSoundMenuItemImage::create();
    item->mSoundId = 9;
    item->addChild(CCNode::create());
    give("item", item, "CCMenuItemImage");
    CCLayerColor *layer = CCLayerColor::create(ccc4(10, 20, 30, 40), 50, 60);
    give("layer", layer, "CCLayerColor");
    lua("itemCopy = CCBProxy:copyNode(item); layerCopy = CCBProxy:copyNode(layer); none = CCBProxy:copyNode(nil)");
    CCSoundMenuItemImage *itemCopy = keep<CCSoundMenuItemImage>("itemCopy");
    ASSERT_NE(itemCopy, nullptr);
    EXPECT_EQ(itemCopy->mSoundId, 9);
    CCLayerColor *layerCopy = keep<CCLayerColor>("layerCopy");
    ASSERT_NE(layerCopy, nullptr);
    // Of ccc4(10, 20, 30, 40) the green part is 20, and the fourth value, alpha, becomes the
    // layer's opacity of 40.
    EXPECT_EQ(layerCopy->getColor().g, 20);
    EXPECT_EQ(layerCopy->getOpacity(), 40);
    EXPECT_TRUE(layerCopy->getContentSize().equals(CCSize(50, 60)));
    EXPECT_EQ(value("none"), "nil");

    // duplicate by class name: a class that one node fails does nothing.
    CCSprite *target = give("target", CCSprite::create(), "CCSprite");
    // Returns the target, now with the sprite's opacity of 100.
    EXPECT_EQ(value("CCBProxy:duplicate(target, sprite, 'CCSprite')"), "CCSprite");
    EXPECT_EQ(target->getOpacity(), 100);
    lua("CCBProxy:duplicate(target, layer, 'CCSprite')");
    // The layer is no CCSprite, so the call copies nothing: the opacity stays 100 and does not
    // become the layer's 40.
    EXPECT_EQ(target->getOpacity(), 100);
}

TEST_F(CCBProxyTest, TouchedChildAndDeliveredChildren)
{
    CCLayer *layer = give("layer", CCLayer::create(), "CCLayer");
    CCNode *early = CCNode::create();
    early->setContentSize(CCSize(10, 20)); // its box ends at (10, 20), edge included
    early->setTag(1);
    CCNode *late = CCNode::create();
    late->setContentSize(CCSize(30, 30));
    late->setTag(2);
    layer->addChild(early);
    layer->addChild(late);
    // The fractions are cut off before the test: (10.9, 20.2) becomes (10, 20), the last point
    // inside the first box. Rounding would give 11 and miss it. Both boxes contain the point, and
    // the child added earlier wins.
    EXPECT_EQ(value("touchedNodesChild(layer, 10.9, 20.2):getTag()"), "1");
    EXPECT_EQ(value("touchedNodesChild(layer, 25, 25):getTag()"), "2");
    // 31 lies past the right edge of the larger box at 30, so no child is hit.
    EXPECT_EQ(value("touchedNodesChild(layer, 31, 5)"), "nil");
    EXPECT_EQ(value("touchedNodesChild(nil, 1, 1)"), "nil");
    EXPECT_EQ(value("touchedNodesChild(layer, 1, 1, 'CCSprite')"), "nil") << "the child is no sprite";
    EXPECT_NE(run("touchedNodesChild(layer, 1, 1, {})").find("error in function 'touchedNodesChild'."),
              std::string::npos);

    CCNode *to = give("to", CCNode::create(), "CCNode");
    CCNode *third = CCNode::create();
    third->setTag(3);
    layer->addChild(third);
    // Called with a dot and nil for the proxy: no instance is needed, and the receiving node comes
    // back as the result.
    EXPECT_EQ(value("rawequal(CCBProxy.deliverChildren(nil, layer, to), to)"), "true");
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    ASSERT_EQ(to->getChildrenCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The children arrive in their old order, tags 1, 2 and 3, and the source is left empty.
        EXPECT_EQ(static_cast<CCNode *>(to->getChildren()->objectAtIndex(i))->getTag(), i + 1);
    }
}

// The source is looked up among the bundle's assets and the destination is relative to the
// documents directory. An accepted copy returns the full path written; a refused one returns nil
// and must leave the existing files as they were.
TEST_F(CCBProxyTest, AssetCopiesStayInsideTheWritablePathAndReplaceWhole)
{
    writeFile("a/b.db", {'d', 'a', 't', 'a'});
    const std::string documents = host::AppPaths::documentsDir();
    // An empty destination reuses the source's relative path, and the directory a is created under
    // documents on the way.
    EXPECT_EQ(value("copyAssetFileToData('a/b.db', '')"), documents + "a/b.db");
    std::ifstream in(documents + "a/b.db");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "data");

    writeFile("c.db", {'n', 'e', 'w'});
    // "new" is one byte shorter than the "data" it replaces, so writing over the old file without
    // truncating it would leave "newa".
    EXPECT_EQ(value("copyAssetFileToData('c.db', 'a/b.db')"), documents + "a/b.db");
    std::ifstream again(documents + "a/b.db");
    std::stringstream replaced;
    replaced << again.rdbuf();
    EXPECT_EQ(replaced.str(), "new");

    struct stat info;
    // In order: a source that does not exist, an absolute destination, one that climbs out at
    // once, one that climbs out after entering a directory, a directory as the source, and a
    // destination that would need the file a/b.db to be a directory.
    const char *refused[] = {"copyAssetFileToData('missing.db', '')", "copyAssetFileToData('a/b.db', '/tmp/x.db')",
                             "copyAssetFileToData('a/b.db', '../x.db')", "copyAssetFileToData('a/b.db', 'a/../../x.db')",
                             "copyAssetFileToData('a', '')", "copyAssetFileToData('c.db', 'a/b.db/inner')"};
    for (const char *code : refused) {
        EXPECT_EQ(value(code), "nil") << code;
    }
    // A refused copy must not leave an empty destination behind.
    EXPECT_NE(stat((documents + "missing.db").c_str(), &info), 0);
    EXPECT_NE(stat((host::AppPaths::homeDir() + "x.db").c_str(), &info), 0);
    std::ifstream kept(documents + "a/b.db");
    std::stringstream unchanged;
    unchanged << kept.rdbuf();
    EXPECT_EQ(unchanged.str(), "new");
    // The second argument may be empty but not left out.
    EXPECT_NE(run("copyAssetFileToData('a/b.db')").find("error in function 'copyAssetFileToData'."),
              std::string::npos);
}

TEST_F(CCBProxyTest, ArgumentErrorsNameTheFunctionAndConstantsAreThere)
{
    lua("proxy = CCBProxy:create()");
    keep<CCBProxy>("proxy");
    // Pairs a faulty call with the text its error has to contain. It is searched for as a part,
    // because Lua adds the position and the binding adds details.
    struct Case
    {
        const char *code;
        const char *error;
    };
    const Case bad[] = {
        {"proxy:getNode(proxy)", "error in function 'CCBProxy.getNode'."},
        {"proxy:readCCBFromFile()", "error in function 'CCBProxy.readCCBFromFile'."},
        {"proxy:handleButtonEvent(proxy, function() end, 0)", "error in function 'CCBProxy.handleButtonEvent'."},
        {"proxy:handleKeypad('f')", "error in function 'CCBProxy.handleKeypad'."},
        {"proxy:removeFunction(1)", "error in function 'CCBProxy.removeFunction'."},
        {"proxy:setSelectorHandler(proxy)", "error in function 'CCBProxy.setSelectorHandler'."},
        {"CCBProxy.getNode(CCNode:create(), 'x')", "error in function 'CCBProxy.getNode'."},
    };
    for (const Case &c : bad) {
        const std::string error = run(c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
    // A nil proxy does nothing and returns nil.
    EXPECT_EQ(value("CCBProxy.handleKeypad(nil, function() end)"), "nil");
    // The dot call lets nil stand in for the proxy; with a colon Lua itself would fail before
    // reaching the function.
    EXPECT_EQ(value("CCBProxy.getNode(nil, 'x')"), "nil");
    // releaseMembers returns its own proxy, so calls can be chained.
    EXPECT_EQ(value("rawequal(proxy:releaseMembers(), proxy)"), "true");

    EXPECT_EQ(value("CC_PLATFORM_UNKNOW"), "0");
    EXPECT_EQ(value("CC_TARGET_PLATFORM == CC_PLATFORM_IOS"), "true");
    // One sum covers five constants: an undefined one would be nil and stop the addition with an
    // error. The platform line below works the same way.
    EXPECT_EQ(value("GL_CLAMP_TO_EDGE + GL_TEXTURE + GL_LINEAR + GL_NEAREST + GL_REPEAT"),
              std::to_string(33071 + 5890 + 9729 + 9728 + 10497));
    EXPECT_EQ(value("CC_PLATFORM_ANDROID + CC_PLATFORM_WIN32 + CC_PLATFORM_MAC + CC_PLATFORM_LINUX"), "18");
}

// The label sits two levels down and the particle system one, so both are reached only by a
// recursive walk from the tree node.
TEST_F(CCBProxyTest, LabelsAndParticlesAreAdjustedAcrossTheTree)
{
    CCNode *tree = give("tree", CCNode::create(), "CCNode");
    CCLabelTTF *label = CCLabelTTF::create("hi", "Helvetica", 10);
    label->setDimensions(CCSize(40, 20));
    CCNode *holder = CCNode::create();
    holder->addChild(label);
    tree->addChild(holder);
    CCParticleSystemQuad *particles = CCParticleSystemQuad::create();
    tree->addChild(particles);
    lua("proxy = CCBProxy:create()");
    keep<CCBProxy>("proxy");

    lua("proxy:fixLabel(tree, 2, false)");
    EXPECT_EQ(label->getFontSize(), 10) << "not recursive: the tree's own node only";
    lua("proxy:fixLabel(tree, 2, true, 'Sans')");
    // With a factor of 2 the font grows from 10 to 20 and the box from 40 by 20 to 80 by 40, while
    // the scale falls to 0.5. The label keeps its size on screen and is drawn with finer glyphs.
    EXPECT_EQ(label->getFontSize(), 20);
    EXPECT_FLOAT_EQ(label->getScale(), 0.5f);
    EXPECT_TRUE(label->getDimensions().equals(CCSize(80, 40)));
    EXPECT_STREQ(label->getFontName(), "Sans");

    const std::string out = gamenodetest::stdoutOf([&] { ASSERT_EQ(run("proxy:fixParticle(tree, 3, 4, true)"), ""); });
    char expected[64];
    // The log line prints addresses cut to 32 bits, so the expected text makes the same cast.
    snprintf(expected, sizeof expected, "ccbproxy fixPar %x %x\n",
             static_cast<unsigned int>(reinterpret_cast<uintptr_t>(particles)),
             static_cast<unsigned int>(reinterpret_cast<uintptr_t>(particles->getTexture())));
    EXPECT_EQ(out, expected);
    EXPECT_FLOAT_EQ(particles->getDuration(), 3);
    EXPECT_FLOAT_EQ(particles->getLife(), 4);
    EXPECT_TRUE(particles->isAutoRemoveOnFinish());

    lua("proxy:handleSelector(function(p) rec('particles', p) end)");
    lua("proxy:fixParticleWithHandler(tree, proxy:getSelectorHandler(), 1)");
    lua("proxy:fixParticleWithHandler(tree, nil, true)");
    // One line is recorded: the first call runs the handler for the one particle system, passed as
    // a CCObject, and the call with a nil handler runs nothing.
    EXPECT_EQ(calls(), (std::vector<std::string>{"particles CCObject"}));
}

} // namespace
