// Engine objects seen from Lua: one tracked userdata per live object, detached when the object dies, and
// the argument checks and number conversions of the generated bindings.
#include "LuaTestFixture.h"

#include <new>

#include "base_nodes/CCNode.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "tolua/tolua_root.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

// Pushes engine objects into Lua as userdata, runs short snippets against them and compares what
// the snippets recorded with the registry's bookkeeping. The binding keeps two tables keyed by
// refid, one for the pointer and one for the type, and a root table keyed by address; the two
// helpers read these and leave the stack balanced. Userdata travel from C++ to the snippets as Lua
// globals, and records() grows over successive runs until it is cleared. The lifetime tests end an
// object at a known point and then check that its userdata no longer reaches it.
class ObjectIdentityTest : public LuaTest
{
protected:
    // registry[table][key] through tostring ("nil" when absent).
    std::string registryEntry(const char *table, int key)
    {
        // The text is copied into a std::string before the pop, because lua_tostring's pointer is
        // only good while the value stays on the stack. Values that are neither nil nor text, such
        // as a userdata, read as "set".
        lua_getfield(L, LUA_REGISTRYINDEX, table);
        lua_rawgeti(L, -1, key);
        const std::string text = lua_isnil(L, -1) ? "nil" : lua_isstring(L, -1) ? lua_tostring(L, -1) : "set";
        lua_pop(L, 2);
        return text;
    }
    bool isRooted(void *ptr)
    {
        // The key is the bare address and is never dereferenced, so this may be asked about an
        // object that is already gone.
        lua_getfield(L, LUA_REGISTRYINDEX, TOLUA_VALUE_ROOT);
        lua_pushlightuserdata(L, ptr);
        lua_rawget(L, -2);
        const bool rooted = !lua_isnil(L, -1);
        lua_pop(L, 2);
        return rooted;
    }
};

TEST_F(ObjectIdentityTest, AnObjectPushedTwiceIsOneUserdataKeepingItsFirstRecordedType)
{
    CCScene *scene = CCScene::create();
    EXPECT_EQ(scene->scriptObjectId, 0);
    stack->pushCCObject(scene, "CCNode");
    lua_setglobal(L, "asNode");
    stack->pushCCObject(scene, "CCScene");
    lua_setglobal(L, "asScene");
    stack->pushCCObject(scene, "CCObject"); // a base class never loses the more specific type
    lua_setglobal(L, "asObject");

    EXPECT_EQ(scene->scriptObjectId, static_cast<int>(scene->objectId));
    // The registry keeps the type of the first push, CCNode, while the userdata itself has moved
    // on to CCScene, which is what tolua.type reports below.
    EXPECT_EQ(registryEntry(TOLUA_REFID_TYPE_MAPPING, scene->scriptObjectId), "CCNode");
    EXPECT_EQ(registryEntry(TOLUA_REFID_PTR_MAPPING, scene->scriptObjectId), "set");
    EXPECT_TRUE(isRooted(scene));
    EXPECT_EQ(run("record(rawequal(asNode, asScene), rawequal(asScene, asObject), tolua.type(asObject))"), "");
    EXPECT_EQ(records(), std::vector<std::string>{"true true CCScene"});
}

TEST_F(ObjectIdentityTest, ObjectResultsOfBindingsAreTracked)
{
    ASSERT_EQ(run("parent = CCNode:create(); child = CCNode:create(); parent:addChild(child, 0, 9)\n"
                  "found = parent:getChildByTag(9)\n"
                  "record(rawequal(found, child), tolua.type(found), parent:getChildrenCount())"),
              "");
    EXPECT_EQ(records(), std::vector<std::string>{"true CCNode 1"});
    lua_getglobal(L, "found");
    CCNode *child = static_cast<CCNode *>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(registryEntry(TOLUA_REFID_TYPE_MAPPING, child->scriptObjectId), "CCNode");
}

TEST_F(ObjectIdentityTest, ADestroyedObjectsUserdataIsDetached)
{
    // Made with new, so the test holds the one reference and the release below destroys the node
    // at that exact line.
    CCNode *node = new CCNode();
    node->init();
    stack->pushCCObject(node, "CCNode");
    lua_setglobal(L, "held");
    ASSERT_EQ(run("held.extra = 'peer value'; held:setTag(5); record(held.extra, held:getTag())"), "");
    // The id and the address are saved now, since the node cannot be read after its release.
    const int refid = node->scriptObjectId;
    void *address = node;

    node->release();
    EXPECT_EQ(registryEntry(TOLUA_REFID_PTR_MAPPING, refid), "nil");
    EXPECT_EQ(registryEntry(TOLUA_REFID_TYPE_MAPPING, refid), "nil");
    EXPECT_FALSE(isRooted(address));
    // The values set from Lua go with the object: held.extra was 'peer value' before the release
    // and is nil here, without an error.
    EXPECT_EQ(run("ok, message = pcall(function() return held:getTag() end)\n"
                  "record(ok, message, tolua.isnull(held), held.extra)\n"
                  "other = CCNode:create(); other:addChild(held)"), // an argument that died reads as null
              "");
    ASSERT_EQ(records().size(), 2u);
    EXPECT_EQ(records()[1], "false invalid 'self' in function 'getTag' true nil");
}

TEST_F(ObjectIdentityTest, ANewObjectAtTheAddressOfADeadOneGetsAFreshUserdata)
{
    // Building both nodes in one aligned buffer forces the address to repeat, which the heap would
    // not guarantee. The nodes are ended by explicit destructor calls, because this memory must
    // not be freed.
    alignas(CCNode) unsigned char storage[sizeof(CCNode)];
    CCNode *first = new (storage) CCNode();
    first->init();
    first->setTag(1);
    stack->pushCCObject(first, "CCNode");
    lua_setglobal(L, "old");
    first->~CCNode();

    CCNode *second = new (storage) CCNode();
    second->init();
    second->setTag(2);
    ASSERT_EQ(static_cast<void *>(second), static_cast<void *>(first));
    stack->pushCCObject(second, "CCNode");
    lua_setglobal(L, "new");
    EXPECT_EQ(run("record(rawequal(old, new), tolua.isnull(old), new:getTag())"), "");
    EXPECT_EQ(records(), std::vector<std::string>{"false true 2"});
    second->~CCNode();
    EXPECT_EQ(run("record(pcall(new.getTag, new))"), "");
    EXPECT_EQ(records().back(), "false invalid 'self' in function 'getTag'");
}

// Argument numbers count self as #1, so the 'x' after the child in addChild is #3.
// CCNode.create('x') uses a dot, which puts the string in the place of the class, hence #1.
// Numbers going into an int lose their fraction towards zero (-3.9 gives -3) and stop at the limit
// (1e12 gives 2147483647); a negative order of arrival becomes 0.
TEST_F(ObjectIdentityTest, ArgumentChecksAndNumberConversionsFollowTheFrame)
{
    struct Case
    {
        const char *code;
        const char *expected; // the recorded value, or the error text
    } cases[] = {
        {"n:addChild(CCNode:create(), 'x')",
         "error in function 'addChild'.\n     argument #3 is 'string'; '[no object]' expected.\n"},
        {"n:addChild(CCNode:create(), 1, 2, 3)",
         "error in function 'addChild'.\n     argument #3 is 'number'; '[no object]' expected.\n"},
        {"n:registerScriptHandler(nil)",
         "error in function 'registerScriptHandler'.\n     argument #2 is 'nil'; 'value' expected.\n"},
        {"n:registerScriptHandler(5)",
         "error in function 'registerScriptHandler'.\n     argument #2 is 'number'; '[not function]' expected.\n"},
        {"CCNode.create('x')", "error in function 'create'.\n     argument #1 is 'string'; 'CCNode' expected.\n"},
        {"n:setTag('12'); record(n:getTag())", "12"},
        {"n:setTag(3.9); record(n:getTag())", "3"},
        {"n:setTag(-3.9); record(n:getTag())", "-3"},
        {"n:setTag(1e12); record(n:getTag())", "2147483647"},
        {"n:setOrderOfArrival(-5); record(n:getOrderOfArrival())", "0"},
        {"n:setPosition(CCPoint(1.5, 2)); record(n:getPosition())", "1.5 2"},
        {"n:setPosition(3, 4); record(n:getPositionX(), n:getPositionY())", "3 4"},
        {"record(n:getAnchorPoint().x, tolua.type(n:getAnchorPoint()))", "0 CCPoint"},
        {"n.getTag = function() return 'peer' end; record(n:getTag())", "peer"},
    };
    for (const Case &c : cases) {
        records().clear();
        // A new node for each case keeps a tag or an overridden getTag from reaching the next one.
        ASSERT_EQ(run("n = CCNode:create()"), "");
        const std::string error = run(c.code);
        if (error.empty()) {
            EXPECT_EQ(records(), std::vector<std::string>{c.expected}) << c.code;
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << "\n" << error;
        }
    }
}

} // namespace
