// The armature classes driven from Lua through the real bindings: argument checks and their messages,
// overload chains, number conversions, result pushes, object identity and the script-made objects' rules.
#include "LuaTestFixture.h"

#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;
using namespace tern2d::extension;
using luatest::LuaTest;

namespace {

// Adds the globals exportPath and moverPath, from which the scripts load their export files, and
// empties the shared armature store after each test, so that data loaded by one test is not found
// by the next.
class ArmatureBindingTest : public LuaTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first because run and the globals set below need its Lua state.
        LuaTest::SetUp();
        ASSERT_EQ(run(luatest::kCallHelpers), "");
        const std::string path = std::string(VANTOR_FIXTURES_DIR) + "/armature/v01.ExportJson";
        lua_pushstring(L, path.c_str());
        lua_setglobal(L, "exportPath");
        const std::string mover = std::string(VANTOR_FIXTURES_DIR) + "/armature/anim/mover.ExportJson";
        lua_pushstring(L, mover.c_str());
        lua_setglobal(L, "moverPath");
    }
    void TearDown() override
    {
        // The pool is popped before the store and the Lua state go away, so that autoreleased
        // armatures and bones are released while both still exist.
        CCPoolManager::sharedPoolManager()->pop();
        CCArmatureDataManager::purge();
        LuaTest::TearDown();
    }
    // Runs `code` and answers its records.
    std::vector<std::string> lines(const std::string &code)
    {
        // Clearing first means the answer holds the records of this script alone. A script that
        // fails part way is reported by the non-fatal check, and the records it made before the
        // error are still returned for comparison.
        records().clear();
        const std::string error = run(code);
        EXPECT_EQ(error, "");
        return records();
    }
};

TEST_F(ArmatureBindingTest, ArgumentChecksRaiseTheirMessages)
{
    // Argument numbers count self as #1. A call without self therefore fails at #1, and the
    // surplus 1 given to getTween fails at #2, where the binding expects the argument list to end.
    // The last record shows that neither a script-made animation nor one taken from an armature
    // offers retain or release to scripts.
    EXPECT_EQ(lines(R"(
        record(err(CCArmature.create))
        local bone = CCBone:create("b")
        record(err(bone.getTween, bone, 1))
        local armature = CCArmature:create()
        record(err(armature.setBlendFunc, armature, nil))
        record(type(CCArmatureAnimation:new_local().retain), type(armature:getAnimation().release))
    )"),
              (std::vector<std::string>{
                  "error in function 'create'.\n     argument #1 is '[no object]'; 'CCArmature' expected.\n",
                  "error in function 'getTween'.\n     argument #2 is 'number'; '[no object]' expected.\n",
                  "error in function 'setBlendFunc'.\n     argument #2 is 'nil'; 'value' expected.\n",
                  "nil nil"}));
}

TEST_F(ArmatureBindingTest, DeadObjectsRaiseTheSelfError)
{
    // The script owns the armature from new, so its release destroys it at once, and the
    // armature's hold on the bone goes with it. The bone came from create, which leaves it to the
    // pool. Reading the blend protocol once while the armature lives makes the later read a test
    // of a member that had worked before.
    EXPECT_EQ(lines(R"(
        armature = CCArmature:new()
        armature:init()
        bone = CCBone:create("hand")
        armature:addBone(bone, "")
        local protocol = armature.__CCBlendProtocol__
        armature:release()
    )"), std::vector<std::string>{});
    // The bone dies with the frame's pool.
    CCPoolManager::sharedPoolManager()->pop();
    // A new pool replaces the popped one, so that the next script has a pool for autoreleased
    // objects and TearDown has one to pop.
    CCPoolManager::sharedPoolManager()->push();
    EXPECT_EQ(lines(R"(
        record(err(bone.getName, bone))
        record(err(function() return armature.__CCBlendProtocol__ end))
    )"),
              (std::vector<std::string>{"invalid 'self' in function 'getName'",
                                        "invalid 'self' in accessing variable '__CCBlendProtocol__'"}));
}

TEST_F(ArmatureBindingTest, OverloadChainsPickTheFirstEntryWhoseChecksPass)
{
    // An armature named "12", to show that a number passes the one-string overload as its text.
    CCArmatureDataManager *store = CCArmatureDataManager::sharedArmatureDataManager();
    // Objects made by new start with one reference, the test's own. The store, or the animation
    // data in the case of the movement, takes its own reference when the object is added, and the
    // release that follows gives up the test's, so the store alone decides how long they live.
    CCArmatureData *twelve = new CCArmatureData();
    twelve->init();
    twelve->name = "12";
    store->addArmatureData("12", twelve);
    twelve->release();
    // The animation data is stored under the armature's name "12" and has a movement named "1", so
    // that the number 1 passed to play has a movement to match as text.
    CCAnimationData *twelveMoves = new CCAnimationData();
    twelveMoves->name = "12";
    CCMovementData *one = new CCMovementData();
    one->name = "1";
    twelveMoves->addMovement(one);
    one->release();
    store->addAnimationData("12", twelveMoves);
    twelveMoves->release();
    ASSERT_EQ(run("CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfo(exportPath)"), "");
    // play(1, 2, 3, 4) takes the number 1 as the movement name "1". Armature v01 stays on "walk",
    // while armature 12 has a movement of that name and switches to it. When no overload fits, the
    // message comes from the last one tried: play with "walk" and a table complains that #2 should
    // be a number, although "walk" suits the string overload, and addArmatureFileInfo with two
    // strings complains about #3 because the one-string form is tried last.
    EXPECT_EQ(lines(R"(
        record(CCArmature:create("v01"):getName(), CCArmature:create(12):getName())
        local armature = CCArmature:create("v01")
        local animation = armature:getAnimation()
        animation:play("walk")
        record(animation:getCurrentMovementID())
        animation:play(1, 2, 3, 4)
        record(animation:getCurrentMovementID())
        local twelve = CCArmature:create(12):getAnimation()
        twelve:play(1, 2, 3, 4)
        record(twelve:getCurrentMovementID())
        record(err(animation.play, animation, "walk", {}))
        record(err(animation.play, animation, {}, 1, 2, 3))
        local manager = CCArmatureDataManager:sharedArmatureDataManager()
        record(err(manager.addArmatureFileInfo, manager, "a", "b"))
        local display = CCDisplayManager:create(CCBone:create("b"))
        record(display:containPoint(1, 2), display:containPoint(CCPoint(1, 2)))
        record(err(display.containPoint, display, nil))
    )"),
              (std::vector<std::string>{
                  "v01 12", "walk", "walk", "1",
                  "error in function 'play'.\n     argument #2 is 'string'; 'number' expected.\n",
                  "error in function 'play'.\n     argument #2 is 'table'; 'number' expected.\n",
                  "error in function 'addArmatureFileInfo'.\n     argument #3 is 'string'; '[no object]' expected.\n",
                  "false false",
                  "error in function 'containPoint'.\n     argument #2 is 'nil'; 'value' expected.\n"}));
}

TEST_F(ArmatureBindingTest, NumbersConvertByTheBindingRules)
{
    // Opacity is cut to eight bits: 300 - 256 gives 44, and -1 gives 255. The z order is a signed
    // int: 2^40 stops at the largest int, 2147483647, and fractions are dropped towards zero, so
    // -2.9 gives -2 rather than -3.
    EXPECT_EQ(lines(R"(
        local bone = CCBone:create("b")
        bone:setOpacity(300) record(bone:getOpacity())
        bone:setOpacity(-1) record(bone:getOpacity())
        bone:setZOrder(2^40) record(bone:getZOrder())
        bone:setZOrder(-2.9) record(bone:getZOrder())
        bone:setZOrder(2.9) record(bone:getZOrder())
    )"),
              (std::vector<std::string>{"44", "255", "2147483647", "-2", "2"}));
}

TEST_F(ArmatureBindingTest, ResultsKeepIdentityAndCopiesAreCopies)
{
    ASSERT_EQ(run("CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfo(exportPath)"), "");
    // boundingBox answers a copy, so widening it to 999 leaves the armature alone. getSkinData
    // answers a view instead: live is fetched before setSkinData and still reads red 7 afterwards,
    // because the setter writes into the skin's own data. create of CCBaseData is bound as a
    // method of an instance: made:create() gives a second object, while calling it on the class
    // table fails at #1.
    EXPECT_EQ(lines(R"(
        local armature = CCArmature:create("v01")
        record(rawequal(armature:getBone("arm"), armature:getBone("arm")), armature:getBone("none"))
        local box = armature:boundingBox()
        box.size.width = 999
        record(armature:boundingBox().size.width ~= 999)
        local skin = CCSkin:create()
        local live = skin:getSkinData()
        local data = CCBaseData:new()
        local color = ccColor4B() color.r = 7
        data:setColor(color)
        skin:setSkinData(data)
        record(tolua.cast(live, "CCBaseData"):getColor().r)
        data:release()
        local made = CCBaseData:new_local()
        local other = made:create()
        record(tolua.type(other), rawequal(made, other))
        record(err(CCBaseData.create, CCBaseData))
        record(tolua.type(armature:getArmatureData()), tolua.type(armature:getAnimation():getAnimationData()))
    )"),
              (std::vector<std::string>{"true nil", "true", "7", "CCBaseData false",
                                        "error in function 'create'.\n     argument #1 is 'class CCBaseData'; 'CCBaseData' expected.\n",
                                        "CCArmatureData CCAnimationData"}));
}

} // namespace

namespace {

// Nil where an operation needs an object: factories give nil, operations do nothing.
TEST_F(ArmatureBindingTest, NilForARequiredObjectIsRefusedQuietly)
{
    // Index -1 means that no display is current, and adding nil leaves it so. The init calls
    // answer false where the factories answer nil. The setters near the end differ from the
    // refused operations: they accept nil, and their getters then answer nil.
    EXPECT_EQ(lines(R"(
        local armature = CCArmature:create()
        local bone = CCBone:create("b")
        armature:addBone(nil, "")
        armature:changeBoneParent(nil, "")
        armature:removeBone(nil, true)
        bone:addChildBone(nil)
        bone:addDisplay(nil, 0)
        record(bone:getParentBone(), bone:getDisplayManager():getCurrentDisplayIndex())
        record(CCTween:create(nil), CCDisplayManager:create(nil))
        record(CCTween:new_local():init(nil), CCDisplayManager:new_local():init(nil))
        local display = CCDisplayManager:create(bone)
        display:addDisplay(nil, 0)
        record(display:getCurrentDisplayIndex())
        armature:setParentBone(nil) armature:setBatchNode(nil) bone:setArmature(nil) bone:setChildArmature(nil)
        record(armature:getParentBone(), armature:getBatchNode(), bone:getChildArmature())
    )"),
              (std::vector<std::string>{"nil -1", "nil nil", "false false", "-1", "nil nil nil"}));
}

// Objects from new (constructor only) answer empty results and ignore operations instead of reaching
// containers they do not have yet.
TEST_F(ArmatureBindingTest, ConstructedOnlyObjectsAreSafe)
{
    // The calls that record nothing are part of the test too, since a Lua error in one of them
    // would end the script and fail lines. In "0  nil" the two spaces surround an empty movement
    // ID, which is a string and not nil.
    EXPECT_EQ(lines(R"(
        local armature = CCArmature:new_local()
        record(armature:getBone("x"), armature:getBoneDic(), armature:getBoneAtPoint(0, 0), armature:getAnimation())
        armature:addBone(CCBone:create("b"), "")
        armature:update(0.1)
        armature:updateOffsetPoint()
        local bone = CCBone:new_local()
        -- 3: the display type of no display
        record(bone:getTween(), bone:getDisplayManager(), bone:getDisplayRenderNode(), bone:getDisplayRenderNodeType())
        bone:addDisplay(CCNode:create(), 0)
        bone:changeDisplayWithIndex(0, true)
        bone:removeDisplay(0)
        bone:update(0.1)
        bone:addChildBone(CCBone:create("c"))
        bone:removeFromParent(true)
        local animation = CCArmatureAnimation:new_local()
        animation:play("walk")
        animation:playWithIndex(0)
        animation:gotoAndPlay(1)
        animation:update(0.1)
        record(animation:getMovementCount(), animation:getCurrentMovementID(), animation:getAnimationData())
        local tween = CCTween:new_local()
        tween:gotoAndPlay(1)
        tween:gotoAndPause(1)
        tween:play(nil, 1, 1, 1, 0)
        local display = CCDisplayManager:new_local()
        display:addDisplay(CCNode:create(), 0)
        display:changeDisplayWithIndex(0, true)
        display:removeDisplay(0)
        display:setVisible(false)
        record(display:getDecorativeDisplayList(), display:getDisplayRenderNode(), display:containPoint(0, 0),
               display:getContentSize().width)
        local batch = CCBatchNode:new_local()
        batch:addChild(CCNode:create())
        record(batch:getTexureAtlasWithTexture(nil))
    )"),
              (std::vector<std::string>{"nil nil nil nil", "nil nil nil 3", "0  nil", "nil nil false 0", "nil"}));
}

} // namespace

namespace {

// Scripts own a reference of what they make with new_local: a node that holds the armature keeps it alive
// through a collection, and delete refuses to destroy what the node still holds.
TEST_F(ArmatureBindingTest, LocalArmatureHeldByANodeSurvivesCollectionAndRefusesDelete)
{
    // Clearing the local and collecting twice drops the script's own reference, so the node's
    // reference is all that keeps the armature. It is then reached again through the children
    // array and cast back to its class. The name "new_armature" is the one that init without a
    // name gives it.
    EXPECT_EQ(lines(R"(
        holder = CCNode:create()
        holder:retain()
        local armature = CCArmature:new_local()
        armature:init()
        holder:addChild(armature)
        armature = nil
        collectgarbage() collectgarbage()
        local kept = tolua.cast(holder:getChildren():objectAtIndex(0), "CCArmature")
        record(kept:getName())
        record(err(kept.delete, kept))
    )"),
              (std::vector<std::string>{"new_armature",
                                        "object still held elsewhere, not destroyed in function 'delete'"}));
    // Gives back the retain taken above, so that the holder and the armature in it can go with the
    // pool.
    ASSERT_EQ(run("holder:release() holder = nil"), "");
}

// The whole road from a script: load an export, create its armature, play a movement, step frames and read
// where the bones went, against the same armature read natively.
TEST_F(ArmatureBindingTest, ScriptPlaysAMovementAndReadsBonePositions)
{
    // The transforms are copies, so before keeps the starting pose while the three steps of 1/60
    // second move the bone. The globals rootX and rootY carry the last pose to the native check,
    // and retain keeps the armature alive until the test releases it.
    EXPECT_EQ(lines(R"(
        CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfo(moverPath)
        played = CCArmature:create("mover")
        played:retain()
        local animation = played:getAnimation()
        animation:play("walk")
        local before = played:getBone("hip"):nodeToArmatureTransform()
        for i = 1, 3 do played:update(1 / 60) end
        local after = played:getBone("hip"):nodeToArmatureTransform()
        record(animation:getCurrentMovementID(), before.tx ~= after.tx or before.ty ~= after.ty)
        rootX, rootY = after.tx, after.ty
    )"),
              (std::vector<std::string>{"walk true"}));
    lua_getglobal(L, "played");
    // The pointer stays valid after the value is popped, because the global and the script's
    // retain still hold the armature.
    auto *armature = static_cast<CCArmature *>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(armature, nullptr);
    const CCAffineTransform native = armature->getBone("hip")->nodeToArmatureTransform();
    // The script's numbers arrive as text and are parsed as doubles, so they are narrowed to float
    // and compared with a tolerance of a few units in the last place.
    EXPECT_FLOAT_EQ(static_cast<float>(std::stod(global("rootX"))), native.tx);
    EXPECT_FLOAT_EQ(static_cast<float>(std::stod(global("rootY"))), native.ty);
    // Balances the script's retain. The native pointer must not be used after this.
    ASSERT_EQ(run("played:release() played = nil"), "");
}

} // namespace

namespace {

TEST_F(ArmatureBindingTest, CoverageCallsEveryName)
{
    // Coverage reaches just the classes named here, so a newly bound armature class has to be
    // added by hand. The run answers its problems as text, and a failure prints the whole list.
    const std::vector<std::string> problems =
        coverageRun({"CCArmature", "CCArmatureAnimation", "CCSkin", "CCBone", "CCArmatureDataManager", "CCBatchNode",
                     "CCTween", "CCBaseData", "CCDisplayManager"},
                    "armature");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
