// The game manager's script API through the real Lua runtime: the published global, argument and self
// errors, the unsigned and opacity conversions, the overload chains, engine objects handed to Lua, nil
// texts, the game-server link and tables.
#include "GameScriptTest.h"

#include <cstdio>

#include "CCDirector.h"
#include "DataFileTestSupport.h"
#include "GUI/CCScrollView/CCScrollView.h"
#include "GameServerStandIn.h"
#include "actions/CCActionInterval.h"
#include "draw_nodes/CCDrawNode.h"
#include "label_nodes/CCLabelBMFont.h"
#include "platform/CCFileUtils.h"
#include "shaders/CCShaderCache.h"
#include "sprite_nodes/CCSprite.h"
#include "support/PlatformCallBackFake.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

using namespace tern2d;

namespace {

using GameManagerScriptTest = GameScriptTest;

// Drives the game manager from Lua chunks and checks the outcome on both sides: values that
// scripts pass to record(), and the state of nodes, shaders, the platform fake or a local game
// server. run() returns the error text, empty on success, so refused calls are checked by
// searching that text. Engine objects and values reach scripts as globals through setObject and
// setValue. Network texts and role name answers need a manager update(0) after the call, because
// they are handled in the frame. The manager and the engine's shared objects outlive a test, so
// some tests undo what they set there.
TEST_F(GameManagerScriptTest, TheGlobalIsTheInstanceCalledWithMethodSyntax)
{
    // Two failures are told apart. With no argument at all the type check refuses the call, giving
    // "error in function"; an explicit nil passes that check and is caught afterwards as an
    // invalid self. pcall keeps the chunk running so both messages can be recorded.
    ASSERT_EQ(run(R"(
        record(type(GameManager), tolua.type(GameManager), GameManager:isConnected())
        local ok, err = pcall(GameManager.isConnected)
        record(ok, err)
        ok, err = pcall(GameManager.isConnected, nil)
        record(ok, err)
        -- No entry is static: the class's own functions also want the instance.
        ok, err = pcall(GameManager.getTickTime)
        record(ok, err)
    )"),
              "");
    const std::vector<std::string> records = takeRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], "userdata GameManager false");
    EXPECT_NE(records[1].find("false"), std::string::npos);
    EXPECT_NE(records[1].find("error in function 'isConnected'."), std::string::npos) << records[1];
    EXPECT_NE(records[2].find("invalid 'self' in function 'isConnected'"), std::string::npos) << records[2];
    EXPECT_NE(records[3].find("error in function 'getTickTime'."), std::string::npos) << records[3];
}

TEST_F(GameManagerScriptTest, TheObjectViewIsACCObjectOfTheSameInstance)
{
    ASSERT_EQ(run(R"(
        local object = GameManager.__CCObject__
        record(tolua.type(object), object:retainCount())
        object:retain()
        record(GameManager.__CCObject__:retainCount())
        object:release()
        -- Reading the view leaves the global's own type alone.
        record(tolua.type(GameManager), GameManager:isConnected())
    )"),
              "");
    // Read after the script has ended. That it equals the count recorded before retain() shows the
    // retain and release balanced, and the second record is one higher because it was taken
    // between them.
    const unsigned count = gm.retainCount();
    const std::vector<std::string> records = takeRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], "CCObject " + std::to_string(count));
    EXPECT_EQ(records[1], std::to_string(count + 1));
    EXPECT_EQ(records[2], "GameManager false");
    EXPECT_EQ(gm.retainCount(), count);
}

TEST_F(GameManagerScriptTest, BitOperationsWorkOnUnsigned32BitValues)
{
    // Arguments lose their fraction and are held to 0 to 4294967295: -1 becomes 0, 4294967296
    // becomes 4294967295, and -1.9 xor 3 is 0 xor 3, which is 3. A shift by -1 likewise becomes a
    // shift by 0. The byte helpers split at 4 bits: 4660 is 0x1234, giving 0x4 and 0x123 (291),
    // and the high one keeps the sign, so -32 gives -2. 'AB' yields 0x00420041, with 'A' in the
    // low 16 bits.
    struct Case
    {
        // Completed to a method call by the "GameManager:" put in front of it.
        const char *expression;
        const char *value;
    } cases[] = {
        {"bitAnd(-1, 255)", "0"},
        {"bitOr(4294967296, 0)", "4294967295"},
        {"bitOr(2147483648, 0)", "2147483648"},
        {"bitXor(1.9, 0)", "1"},
        {"bitXor(-1.9, 3)", "3"},
        {"bitAnd(4294967295, 4294967295)", "4294967295"},
        {"bit_lshift(1, 31)", "2147483648"},
        {"bit_lshift(1, -1)", "1"},
        {"bit_rshift(4294967295, 28)", "15"},
        {"bit_rshift(-8, 1)", "0"},
        {"GetLowByteVal(4660)", "4"},
        {"GetHighByteVal(4660)", "291"},
        {"GetHighByteVal(-32)", "-2"},
        {"utf8_to_utf16('AB')", "4325441"},
        {"GetAsyncCount()", "0"},
        {"GetMemorySize()", "0"},
    };
    for (const Case &c : cases) {
        // '%.0f' prints the result as plain digits. It would round 1.9 to 2, so the expected "1"
        // for bitXor(1.9, 0) shows the fraction was dropped before formatting.
        ASSERT_EQ(run(std::string("record(string.format('%.0f', GameManager:") + c.expression + "))"), "")
            << c.expression;
        EXPECT_EQ(takeRecords(), std::vector<std::string>{c.value}) << c.expression;
    }
    // The clock moves, so a range is checked instead of a value; the upper bound is the largest
    // unsigned 32-bit number.
    ASSERT_EQ(run("local t = GameManager:getTickTime() record(t >= 1e9 and t <= 4294967295)"), "");
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"true"});
}

// The opacity is reduced to its low 8 bits, not clamped: 256 gives 0, -1 gives 255, and 4096 + 77
// gives 77. Reading the child as well proves that the call walks down the tree.
TEST_F(GameManagerScriptTest, NodeOpacityKeepsTheLow8BitsOnTheWholeTree)
{
    CCSprite *parent = CCSprite::create();
    CCSprite *child = CCSprite::create();
    parent->addChild(child);
    setObject("node", parent, "CCSprite");
    ASSERT_EQ(run("GameManager:setNodeOpacity(node, 256)"), "");
    EXPECT_EQ(parent->getOpacity(), 0);
    EXPECT_EQ(child->getOpacity(), 0);
    ASSERT_EQ(run("GameManager:setNodeOpacity(node, -1)"), "");
    EXPECT_EQ(parent->getOpacity(), 255);
    EXPECT_EQ(child->getOpacity(), 255);
    // The second call has a nil node and must change nothing, so the child still shows 77 and not
    // 3.
    ASSERT_EQ(run("GameManager:setNodeOpacity(node, 4096 + 77) GameManager:setNodeOpacity(nil, 3)"), "");
    EXPECT_EQ(child->getOpacity(), 77);
    ASSERT_EQ(run("GameManager:SetZorder(node, 7) GameManager:SetZorder(nil, 7)"), "");
    EXPECT_EQ(parent->getZOrder(), 7);
}

TEST_F(GameManagerScriptTest, GreyAndHalfShadersThroughTheChains)
{
    CCSprite *sprite = CCSprite::create();
    setObject("sprite", sprite, "CCSprite");
    // The sprite's usual program, kept to prove that switching an effect off restores it.
    CCGLProgram *normal = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);

    // The label variant refuses a sprite; the sprite variant takes it with the flag left out.
    ASSERT_EQ(run("GameManager:setGray(sprite)"), "");
    // Leaving the flag out means grey on; false has to be passed to switch it off.
    EXPECT_EQ(sprite->getShaderProgram(), gm.getGrayProgram());
    ASSERT_EQ(run("GameManager:setGray(sprite, false)"), "");
    EXPECT_EQ(sprite->getShaderProgram(), normal);
    // Nil runs the label variant, which ignores it.
    EXPECT_EQ(run("GameManager:setGray(nil) GameManager:setGray(nil, true)"), "");
    CCLabelBMFont *label = CCLabelBMFont::create();
    setObject("label", label, "CCLabelBMFont");
    ASSERT_EQ(run("GameManager:setGray(label)"), "");
    EXPECT_EQ(label->getShaderProgram(), gm.getGrayProgram());
    ASSERT_EQ(run("GameManager:setGray(label, false)"), "");
    EXPECT_EQ(label->getShaderProgram(), normal);

    // Unlike setGray, setHalfColor has no default for its flag, so a call without it is an error.
    const std::string missingFlag = run("GameManager:setHalfColor(sprite)");
    EXPECT_NE(missingFlag.find("error in function 'setHalfColor'."), std::string::npos) << missingFlag;
    ASSERT_EQ(run("GameManager:setHalfColor(sprite, true)"), "");
    EXPECT_EQ(sprite->getShaderProgram(), gm.getHalfProgram());
    ASSERT_EQ(run("GameManager:setHalfColor(sprite, false)"), "");
    EXPECT_EQ(sprite->getShaderProgram(), normal);

    // The manager is neither a label nor a sprite, so no variant in the chain takes it and the
    // error reaches the script.
    const std::string wrong = run("GameManager:setGray(GameManager)");
    EXPECT_NE(wrong.find("error in function 'setGray'."), std::string::npos) << wrong;
}

TEST_F(GameManagerScriptTest, TouchPriorityOfAScrollViewThroughTheSecondVariant)
{
    extension::CCScrollView *view = extension::CCScrollView::create(CCSize(50, 50));
    setObject("view", view, "CCScrollView");
    // The priority comes first and the view second in this variant. A nil view is accepted without
    // an error.
    ASSERT_EQ(run("GameManager:setTouchPriority(-7, view) GameManager:setTouchPriority(3, nil)"), "");
    CCTouchHandler *handler = CCDirector::sharedDirector()->getTouchDispatcher()->findHandler(view);
    // Must stay an ASSERT, since the handler is dereferenced next.
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPriority(), -7);
    // With the arguments swapped no variant fits, so the chain ends in an error.
    const std::string wrong = run("GameManager:setTouchPriority(view, 1)");
    EXPECT_NE(wrong.find("error in function 'setTouchPriority'."), std::string::npos) << wrong;
    // The dispatcher belongs to the shared director and lives on after this test, so the view is
    // taken out of it.
    CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(view);
}

// The node comes back through the tracked push: once the pool lets it go, the script's value is detached
// and using it is a Lua error, not a read of freed memory.
TEST_F(GameManagerScriptTest, ALineNodeIsTrackedSoADeadOneRaisesInvalidSelf)
{
    ccColor4F red = {1, 0, 0, 1};
    setValue("red", &red, "ccColor4F");
    // line is a global so that the later chunk can still reach the value after the node is gone.
    ASSERT_EQ(run(R"(
        line = GameManager:CreateLineNode(CCPoint(0, 0), CCPoint(10, 5), 2, red)
        record(tolua.type(line), line:getTag())
    )"),
              "");
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"CCNode -1"});
    // The script sees the type name CCNode although the object is a CCDrawNode. The stored pointer
    // is untyped, so it is first taken as a CCObject and then checked by dynamic_cast.
    lua_getglobal(L, "line");
    EXPECT_NE(dynamic_cast<CCDrawNode *>(static_cast<CCObject *>(tolua_tousertype(L, -1, nullptr))), nullptr);
    // Takes the value pushed by lua_getglobal off again, leaving the stack as it was.
    lua_pop(L, 1);

    frame(); // drains the pool: nothing else holds the node
    const std::string dead = run("line:getTag()");
    EXPECT_NE(dead.find("invalid 'self'"), std::string::npos) << dead;

    // Points and colour are required: nil is refused for either, and so is leaving the colour out.
    for (const char *call : {"GameManager:CreateLineNode(nil, CCPoint(1, 1), 1, red)",
                             "GameManager:CreateLineNode(CCPoint(1, 1), CCPoint(1, 1), 1, nil)",
                             "GameManager:CreateLineNode(CCPoint(1, 1), CCPoint(1, 1), 1)"}) {
        const std::string error = run(call);
        EXPECT_NE(error.find("error in function 'CreateLineNode'."), std::string::npos) << call << ": " << error;
    }
}

TEST_F(GameManagerScriptTest, EmptyListsMissingFilesAndNilTexts)
{
    // Valid indexes run from 0 to the count less one, so -1 and n both give nil. n is read first
    // because the product list may already hold records from other tests. With a nil key
    // getBoolForKey answers with the default it was given, and a nil table reads as empty text.
    ASSERT_EQ(run(R"(
        local n = GameManager:getProductNum()
        record(GameManager:getServerNum(), GameManager:getServer(0), GameManager:getServer(-1),
               GameManager:getProductAt(-1), GameManager:getProductAt(n))
        record(GameManager:loadFile("missing.csv"), GameManager:loadFile(nil), GameManager:isFileExist(nil),
               GameManager:isFileExist("missing.csv"))
        record(GameManager:getBoolForKey(nil, true), GameManager:getBoolForKey(nil, false),
               GameManager:utf8_to_utf16(nil), GameManager:getTableString(nil, 0, 0) == "")
        GameManager:deleteFile(nil)
        GameManager:PrintLog(nil)
        GameManager:PrintLog("text")
        GameManager:addImageAsync(nil)
    )"),
              "");
    EXPECT_EQ(takeRecords(), (std::vector<std::string>{"0 nil nil nil nil", "nil nil false false",
                                                        "true false 0 true"}));
    // The default value is required, so a call with just the key is an error.
    const std::string missingDefault = run("GameManager:getBoolForKey('key')");
    EXPECT_NE(missingDefault.find("error in function 'getBoolForKey'."), std::string::npos) << missingDefault;
}

TEST_F(GameManagerScriptTest, TablesLoadThroughTheSearchPathAndStayUntilDeleted)
{
    datafiletest::ScratchDir dir;
    ASSERT_TRUE(datafiletest::writeFile(dir.path("items.csv"), "id,name\n1,sword\n2,shield\n"));
    // Lets the script load the table by its bare name.
    CCFileUtils::sharedFileUtils()->setSearchPaths({dir.dir()});
    // Rows and columns count from 0 and the header is row 0, so the three lines give height 3 and
    // cell (2, 1) is "shield". A cell outside the table reads as empty text. t must not be used
    // after deleteFile.
    ASSERT_EQ(run(R"(
        local t = GameManager:loadFile("items.csv")
        record(tolua.type(t), GameManager:getTableWidth(t), GameManager:getTableHeight(t),
               GameManager:getTableString(t, 2, 1), GameManager:getTableString(t, 9, 9) == "",
               GameManager:isFileExist("items.csv"))
        GameManager:deleteFile(t)
    )"),
              "");
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"TableFile 2 3 shield true true"});
    // The search path is set on a shared object and names a scratch directory, so that object is
    // dropped to keep the path out of later tests.
    CCFileUtils::purgeFileUtils();
}

TEST_F(GameManagerScriptTest, TheLinkFromLuaAgainstTheStandIn)
{
    gameserver::GameServerStandIn server;
    ASSERT_TRUE(server.Start());
    // The port is known once Start has succeeded, so the script text is put together after it.
    const std::string setup = "GameManager:setServerData('127.0.0.1', " + std::to_string(server.Port()) + ")";
    // Before any message has come in, the time since the last one reads as the largest unsigned
    // 32-bit value, 4294967295. Both texts are sent while connected, and the nil one must leave no
    // trace at the server.
    ASSERT_EQ(run(setup + R"(
        record(GameManager:connectServer(), GameManager:isConnected(),
               string.format('%.0f', GameManager:getPrevMsgTime()), GameManager:getLocalIP())
        GameManager:sendMsg(nil)
        GameManager:sendMsg("hello")
    )"),
              "");
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"true true 4294967295 127.0.0.1"});
    gm.update(0); // the link writes in the frame
    // The server receives on its own time, so the test waits for one message before it looks at
    // the list.
    ASSERT_TRUE(server.WaitForReceived(1));
    EXPECT_EQ(server.Received(), std::vector<std::string>{"hello"}) << "nil sends nothing";

    // A nil host keeps the stored one; the port is still stored.
    ASSERT_EQ(run("GameManager:disConnect() GameManager:setServerData(nil, 9) record(GameManager:isConnected(), "
                  "GameManager:getLocalIP() == '')"),
              "");
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"false true"});
    // The script passed nil as host and 9 as port, so the old address stays beside the new port.
    EXPECT_EQ(gm.getHost(), "127.0.0.1");
    EXPECT_EQ(gm.getPort(), 9);
}

TEST_F(GameManagerScriptTest, ANilRoleNameIsCheckedAsTheEmptyName)
{
    // The manager answers by calling the global Lua function RoleNameCheckResult, which has to
    // exist before the answer arrives. The brackets make an empty name visible in the record.
    ASSERT_EQ(run("function RoleNameCheckResult(name, result) record('[' .. name .. ']', result) end "
                  "GameManager:checkRoleName(nil)"),
              "");
    EXPECT_TRUE(takeRecords().empty()) << "the answer waits for the next frame";
    // Delivers the waiting answer, which calls the Lua function.
    gm.update(0);
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"[] 1"});
}

} // namespace

namespace {

TEST_F(GameManagerScriptTest, PlatformOperationsReachThePlatformLayerWithTheirArguments)
{
    testsupport::PlatformCallBackFake fake;
    fake.setText("getGameSource", "src-7");
    fake.setText("getResPath", "/res/");
    // getMacAddress is checked for its type alone, and it adds no entry to the fake's log.
    ASSERT_EQ(run(R"(
        GameManager:onPromoteCode(12)
        GameManager:onBuyToys("toy")
        GameManager:onBuyToys(nil)
        GameManager:onPay("p.6")
        GameManager:onOpenMemberCenter()
        GameManager:showAnnounce(1, 2, 300, 400, true, false, 7, 2)
        GameManager:closeWebView()
        GameManager:onExit()
        record(GameManager:getGameSource(), GameManager:getResPath(), type(GameManager:getMacAddress()))
    )"),
              "");
    EXPECT_EQ(takeRecords(), std::vector<std::string>{"src-7 /res/ string"});
    // Checks call order and argument order together. A nil text reaches the platform as an empty
    // one, hence "onBuyToys()".
    EXPECT_EQ(fake.log(), (std::vector<std::string>{"onPromoteCode(12)", "onBuyToys(toy)", "onBuyToys()",
                                                    "onPay(p.6)", "onOpenMemberCenter()",
                                                    "showAnnounce(1,2,300,400,true,false,7,2)", "closeWebView()",
                                                    "onExit()", "getGameSource()", "getResPath()"}));
}

TEST_F(GameManagerScriptTest, ActionsResourcesAndResendsFromLua)
{
    CCNode *node = CCNode::create();
    CCAction *move = CCMoveBy::create(1, CCPoint(10, 0));
    node->runAction(move);
    setObject("move", move, "CCAction");
    // A nil action is ignored. The real one ends up without a target, which means it was stopped
    // and not merely held.
    ASSERT_EQ(run("GameManager:actionPause(move) GameManager:actionPause(nil)"), "");
    EXPECT_EQ(move->getTarget(), nullptr) << "stopped";
    node->stopAllActions(); // the manager still holds the stopped action

    // Without a link a text waits, and a resend keeps it.
    ASSERT_EQ(run("GameManager:sendMsg('later') GameManager:ReSendDisconnectMsg() GameManager:UnLoadAllSam() "
                  "GameManager:removeAllBattleRes() GameManager:addImageAsync('missing.png')"),
              "");
    // One entry shows that the resend without a link neither lost the text nor queued it twice.
    EXPECT_EQ(gm.getPendingSends(), std::vector<std::string>{"later"});
    gameserver::GameServerStandIn sink;
    ASSERT_TRUE(sink.Start());
    gm.setServerData("127.0.0.1", sink.Port());
    // The link must be up before the resend. The resend then empties the waiting list, and the
    // update below writes the text out.
    ASSERT_EQ(run("GameManager:connectServer() GameManager:ReSendDisconnectMsg()"), "");
    EXPECT_TRUE(gm.getPendingSends().empty());
    gm.update(0);
    ASSERT_TRUE(sink.WaitForReceived(1));
    // Exactly one copy arrives, although a resend was asked for twice.
    EXPECT_EQ(sink.Received(), std::vector<std::string>{"later"});
}

} // namespace
