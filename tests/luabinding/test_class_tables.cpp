// Class tables as scripts use them: names found through the registered bases, static functions refusing a
// derived class table, and functions scripts add to a class.
#include "LuaTestFixture.h"

#include "base_nodes/CCNode.h"
#include "tolua/tolua_classtable.h"
#include "tolua/tolua_fast.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

using ClassTableTest = LuaTest;

TEST_F(ClassTableTest, BaseFunctionsAreReachedThroughDerivedClassTables)
{
    ASSERT_EQ(run(R"(
        record(type(CCLayer.addChild), type(CCMenuItem.getTag), type(CCScene.setTag), CCLayer.noSuchName)
        local layer, node = CCLayer:create(), CCNode:create()
        CCLayer.addChild(layer, node)
        record(layer:getChildrenCount(), rawequal(node:getParent(), layer))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"function function function nil", "1 true"}));
}

// A static function registered only on a base class refuses the derived class table it was reached from.
TEST_F(ClassTableTest, InheritedStaticFunctionRefusesTheDerivedClassTable)
{
    EXPECT_NE(run("CCMenuItem:create()")
                  .find("error in function 'create'.\n     argument #1 is 'class CCMenuItem'; 'CCNode' expected.\n"),
              std::string::npos);
    EXPECT_NE(run("CCControl:create()")
                  .find("error in function 'create'.\n     argument #1 is 'class CCControl'; 'CCLayerRGBA' expected.\n"),
              std::string::npos);
}

TEST_F(ClassTableTest, FunctionsAddedToAClassReachItsInstancesAndSubclasses)
{
    ASSERT_EQ(run(R"(
        function CCNode.kindName(self) return "node " .. tolua.type(self) end
        CCLayer.layerOnly = function(self) return "layer " .. tolua.type(self) end
        local node, layer, menu = CCNode:create(), CCLayer:create(), CCMenu:create()
        record(node:kindName(), layer:kindName(), menu:kindName())
        record(layer:layerOnly(), menu:layerOnly(), node.layerOnly, CCArray:create().kindName)
        record(rawget(CCNode, "kindName") ~= nil, CCMenu.layerOnly == CCLayer.layerOnly)
        -- Replacing a registered function changes it for every instance of the class and its subclasses.
        local getTag = CCNode.getTag
        CCNode.getTag = function(self) return getTag(self) + 100 end
        layer:setTag(5)
        record(layer:getTag())
        CCNode.getTag = getTag
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"node CCNode node CCLayer node CCMenu",
                                                   "layer CCLayer layer CCMenu nil nil", "true true", "105"}));
}

// A class a hand-written binding registers after the engine's package gets the same lookup once the fast
// lookup is installed again.
TEST_F(ClassTableTest, LaterClassesGetTheLookupToo)
{
    luatest::registerLateClass(L, "LateLayer", "CCLayer");
    luatest::registerLateClass(L, "LaterLayer", "LateLayer");
    tolua_fast_index_open(L);
    ASSERT_EQ(run(R"(
        LateLayer.extra = function() return "extra" end
        record(type(LaterLayer.addChild), LaterLayer.extra(), type(LaterLayer.setTouchEnabled))
    )"),
              "");
    EXPECT_EQ(records(), std::vector<std::string>{"function extra function"});
}

// A package opened after the engine's ends with the class-table handlers, as every generated one does:
// assignments to fields, of engine values and of the later classes' values, still reach the runtime.
TEST_F(ClassTableTest, APackageOpenedLaterKeepsFieldAssignment)
{
    luatest::registerLateClass(L, "LatePoint", "CCPoint");
    tolua_classtable_open(L);
    tolua_classtable_open(L);
    ASSERT_EQ(run(R"(
        local p = ccp(1, 2)
        p.x = 5
        local node = CCNode:create()
        node.extra = "peer"
        LatePoint.twice = function(self) return self.x * 2 end
        record(p.x, node.extra, LatePoint.twice(p))
    )"),
              "");
    EXPECT_EQ(records(), std::vector<std::string>{"5 peer 10"});
}

// The instances' method lookup stays the fast one.
TEST_F(ClassTableTest, InstancesKeepTheFastLookup)
{
    ASSERT_EQ(run("record(debug.getinfo(getmetatable(CCLayer:create()).__index, 'S').what)"), "");
    EXPECT_EQ(records(), std::vector<std::string>{"Lua"});
}

} // namespace
