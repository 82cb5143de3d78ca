// Scene components, the editor readers and the UI action player driven from Lua through the real bindings:
// the audio component's keyword name and overloads, attribute defaults, render and controller components,
// scene and UI files loaded by script, UI animations played by name, and the shared readers and manager,
// which scripts end only with purge.
#include "SceneLuaTest.h"

#include "Studio/Action/CCActionManager.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/SceneReader.h"
#include "platform/CCFileUtils.h"

using namespace tern2d;
using namespace tern2d::extension;
using luatest::SceneLuaTest;

namespace {

// The macro must reach the compiler as something a std::string can be built from. Holding it as a
// std::string lets the paths below be joined with +.
const std::string kFixtures = VANTOR_FIXTURES_DIR;

// Gives each script the fixture paths as globals and ends the shared readers and the action
// manager afterwards, since these outlive a test and would carry stored sizes, actions and scenes
// into the next one.
class ComponentReaderBindingTest : public SceneLuaTest
{
protected:
    void SetUp() override
    {
        SceneLuaTest::SetUp();
        CCFileUtils::sharedFileUtils()->addSearchPath((kFixtures + "/").c_str());
        // Scripts take full paths from these globals. The audio test also compares getFile() with
        // beep, so the component must return the path exactly as it was given.
        setGlobalString("beep", kFixtures + "/luabinding/components/beep.wav");
        setGlobalString("shopFile", kFixtures + "/luabinding/components/shop.json");
        setGlobalString("sceneFile", kFixtures + "/scene/scene.json");
    }
    void TearDown() override
    {
        GUIReader::purge();
        ActionManager::purge();
        // Purge is a method of the scene reader, so an instance is needed. Asking for the existing
        // one avoids creating a reader just to end it; the pointer is null when a test never used
        // one. The scene test leaves a live reader behind, which ends here.
        if (SceneReader::existingSharedReader()) {
            SceneReader::existingSharedReader()->purge();
        }
        SceneLuaTest::TearDown();
    }
};

TEST_F(ComponentReaderBindingTest, AudioComponentReachesItsKeywordNameAndOverloads)
{
    // Since end is a Lua keyword, audio:end() would not parse; the method is looked up by string
    // and handed its self explicitly. It puts the effects volume back from 0.25 to 1, yet the
    // component still plays afterwards. Called without a file, playBackgroundMusic and playEffect
    // use the one given to setFile. Argument numbers in the errors count self as #1, so the 1
    // passed after beep is #3. Effect ids are positive and rise with each call, and stopping the
    // unknown id -1 does nothing visible.
    EXPECT_EQ(lines(R"(
        local audio = CCComAudio:create()
        record(err(function() return CCComAudio() end))
        audio:setEffectsVolume(0.25)
        record(audio:getEffectsVolume())
        audio["end"](audio)
        record(audio:getEffectsVolume())
        audio:playBackgroundMusic(beep)
        record(audio:isBackgroundMusicPlaying())
        audio:stopBackgroundMusic()
        audio:setFile(beep) audio:setLoop(true)
        audio:playBackgroundMusic()
        record(audio:isBackgroundMusicPlaying(), audio:getFile() == beep, audio:isLoop())
        audio:stopBackgroundMusic(true)
        record(audio:isBackgroundMusicPlaying(), err(audio.playBackgroundMusic, audio, beep, 1))
        local a, b, c = audio:playEffect(beep, false), audio:playEffect(beep), audio:playEffect()
        record(type(a), type(b), type(c), a > 0 and b > a and c > b)
        audio:stopEffect(-1)
        audio:pauseEffect(a) audio:resumeEffect(a) audio:stopEffect(b)
        record(audio:isEnabled(), err(audio.stopEffect, audio, "x"))
        audio:stopAllEffects()
        audio["end"](audio)
    )"),
              (std::vector<std::string>{
                  "Attempt to call a non-callable object.", "0.25", "1", "true", "true true true",
                  "false error in function 'playBackgroundMusic'.\n     argument #3 is 'number'; 'boolean' expected.\n",
                  "number number number true",
                  "true error in function 'stopEffect'.\n     argument #2 is 'string'; 'number' expected.\n"}));
}

TEST_F(ComponentReaderBindingTest, AttributeRenderAndControllerComponents)
{
    // Attributes that were never set read as 0, 0, false and nil instead of raising. In the
    // errors, '[no object]' stands for no argument at all, so getInt refuses the surplus 7. The
    // render component returns the very userdata it was given, and a nil node comes back as nil.
    // The controller is a global because the next chunk needs it after this one's locals are gone.
    // Its delegate face can be read but not assigned.
    EXPECT_EQ(lines(R"(
        local attributes = CCComAttribute:create()
        record(attributes:getInt("none"), attributes:getFloat("none"), attributes:getBool("none"),
               attributes:getCString("none"))
        attributes:setInt("i", 3) attributes:setFloat("f", 1.5) attributes:setBool("b", true)
        attributes:setCString("s", "text")
        record(attributes:getInt("i"), attributes:getFloat("f"), attributes:getBool("b"), attributes:getCString("s"),
               err(attributes.getInt, attributes, "i", 7))
        local node = CCNode:create()
        local render = CCComRender:create(node, "view")
        record(rawequal(render:getNode(), node), tolua.type(render), CCComRender:create(nil, "view"):getNode())
        local other = CCSprite:create()
        render:setNode(other)
        record(rawequal(render:getNode(), other), tolua.type(render:getNode()))
        controller = CCComController:create()
        record(tolua.type(controller), tolua.type(controller.__CCInputDelegate__), controller:isEnabled())
        controller:setEnabled(false)
        record(controller:isEnabled(), err(function() controller.__CCInputDelegate__ = 1 end) ~= "no error")
    )"),
              (std::vector<std::string>{
                  "0 0 false nil",
                  "3 1.5 true text error in function 'getInt'.\n     argument #3 is 'number'; '[no object]' expected.\n",
                  "true CCComRender nil", "true CCSprite", "CCComController CCInputDelegate true", "false true"}));
    // Nothing but the autorelease pool holds the controller, so it dies with this frame while the
    // script's global still names it.
    nextFrame();
    // The access is wrapped in a function so that it runs inside err; written as a plain argument,
    // it would raise before err was called. A field read reports "accessing variable" where a
    // method call reports "in function".
    EXPECT_EQ(lines("record(err(function() return controller.__CCInputDelegate__ end))"),
              (std::vector<std::string>{"invalid 'self' in accessing variable '__CCInputDelegate__'"}));
}

TEST_F(ComponentReaderBindingTest, SceneFilesLoadAndTheSharedSceneReaderEndsOnlyByPurge)
{
    // Each shape is taken before the next load, because getNodeByTag asks the reader and not the
    // root passed in. The default attachment matches ATTACH_EMPTY_NODE and differs from
    // ATTACH_RENDER_NODE. A missing scene file still yields a node. Delete is refused on the
    // shared reader but works on one made with new. Calling purge on a private reader ends the
    // shared one: the old handle turns invalid, and the next accessor returns an object that is
    // not the private one either.
    EXPECT_EQ(lines(R"(
        local reader = SceneReader:sharedSceneReader()
        record(tolua.type(reader), SceneReader:sceneReaderVersion())
        local function shape(root)
            local hero = reader:getNodeByTag(10)
            return tolua.type(root) .. " " .. root:getChildrenCount() .. " " .. tolua.type(hero) .. " " ..
                   hero:getChildrenCount()
        end
        local plain = shape(reader:createNodeWithSceneFile(sceneFile))
        local empty = shape(reader:createNodeWithSceneFile(sceneFile, ATTACH_EMPTY_NODE))
        local render = shape(reader:createNodeWithSceneFile(sceneFile, ATTACH_RENDER_NODE))
        record(plain == empty, plain ~= render, reader:getNodeByTag(999),
               reader:createNodeWithSceneFile("none.json") ~= nil)
        record(err(reader.delete, reader))
        local own = SceneReader:new()
        own:delete()
        record(err(own.getNodeByTag, own, 1))
        local dropped = SceneReader:new_local()
        dropped = nil
        collectgarbage() collectgarbage()
        local other = SceneReader:new_local()
        other:purge()
        record(err(reader.getNodeByTag, reader, 10), rawequal(SceneReader:sharedSceneReader(), other))
        local again = SceneReader:sharedSceneReader()
        again:purge()
        record(err(again.getNodeByTag, again, 10))
        record(SceneReader:sharedSceneReader():createNodeWithSceneFile(sceneFile):getChildrenCount())
    )"),
              (std::vector<std::string>{
                  "SceneReader 1.2.0.0", "true true nil true",
                  "the shared scene reader is ended by purge, not destroyed in function 'delete'",
                  "invalid 'self' in function 'getNodeByTag'", "invalid 'self' in function 'getNodeByTag' false",
                  "invalid 'self' in function 'getNodeByTag'", "4"}));
}

TEST_F(ComponentReaderBindingTest, UiFilesLoadAndTheirAnimationsPlayByName)
{
    // The root is added to the scene so that it outlives this chunk, and buy is global so that a
    // later chunk can read it. A missing file gives nil here, unlike the scene reader, which
    // returns a node. Writing width = 1 changes just the returned size, as the second lookup still
    // reads 64. Actions are filed under the bare name "shop.json" although the file was loaded by
    // its full path, and an unknown action name gives nil.
    EXPECT_EQ(lines(R"(
        local reader = GUIReader:shareReader()
        local root = reader:widgetFromJsonFile(shopFile)
        scene:addChild(root)
        buy = UIHelper:seekWidgetByName(root, "buy")
        record(tolua.type(root), buy:getPositionX(), reader:getVersionInteger("1.2.0.0"),
               reader:getFilePath() ~= "", reader:widgetFromJsonFile("none.json"))
        local design = reader:getFileDesignSize(shopFile)
        design.width = 1
        record(reader:getFileDesignSize(shopFile).width, tolua.type(design))
        reader:storeFileDesignSize("other.json", CCSize(5, 6))
        record(reader:getFileDesignSize("other.json").height, err(reader.storeFileDesignSize, reader, "x", nil))
        local manager = ActionManager:shareManager()
        local action = manager:getActionByName("shop.json", "in")
        record(tolua.type(action), action:getName(), action:isPlaying(), manager:getActionByName("shop.json", "out"))
        record(rawequal(manager:playActionByName("shop.json", "in"), action), action:isPlaying())
    )"),
              (std::vector<std::string>{"Widget 0 1200 true nil", "64 const CCSize",
                                        "6 error in function 'storeFileDesignSize'.\n     argument #3 is 'nil'; 'value' expected.\n",
                                        "ActionObject in false nil", "true true"}));
    // The action advances with the frames, so playing it is not enough. Eight steps of 0.1 add up
    // to 0.8, by which time the button must have moved from 0 to its end position of 40.
    for (int i = 0; i < 8; ++i) {
        frame(0.1);
    }
    EXPECT_EQ(lines("record(buy:getPositionX())"), (std::vector<std::string>{"40"}));
}

// The shared manager and reader are held by their shared pointers: delete is refused, purge ends them, the
// next accessor makes a new one and files still load.
TEST_F(ComponentReaderBindingTest, SharedReaderAndManagerEndOnlyByPurge)
{
    // The old handles stay in locals, so the calls after purge go through stale userdata and must
    // raise the self error. The new handles must differ from them too. Loading the file with the
    // new reader registers its action with the new manager, which shows that the two still work
    // together. A GUIReader from new_local can be deleted because no shared pointer holds it. The
    // final collection records nothing; it just has to finish without an error.
    EXPECT_EQ(lines(R"(
        local manager, reader = ActionManager:shareManager(), GUIReader:shareReader()
        record(err(manager.delete, manager))
        record(err(reader.delete, reader))
        ActionManager:purge() GUIReader:purge()
        record(err(manager.releaseActions, manager), err(reader.getFilePath, reader))
        local newManager, newReader = ActionManager:shareManager(), GUIReader:shareReader()
        record(rawequal(newManager, manager), rawequal(newReader, reader))
        newReader:widgetFromJsonFile(shopFile)
        record(tolua.type(newManager:getActionByName("shop.json", "in")))
        local own = GUIReader:new_local()
        own:delete()
        local mine = ActionManager:new_local()
        mine = nil
        collectgarbage() collectgarbage()
    )"),
              (std::vector<std::string>{"object still held elsewhere, not destroyed in function 'delete'",
                                        "object still held elsewhere, not destroyed in function 'delete'",
                                        "invalid 'self' in function 'releaseActions' invalid 'self' in function 'getFilePath'",
                                        "false false", "ActionObject"}));
}

TEST_F(ComponentReaderBindingTest, ActionObjectsRefuseDictionariesAndIgnoreNilNodes)
{
    // A nil node is accepted and ignored, while a CCNode is refused by type. The dictionary
    // argument has no value a script could pass here: nil fails because a value is required, and a
    // table or a CCSize fails on type. In the first two calls the second parameter is nil as well,
    // but the error names #2, the first argument after self.
    EXPECT_EQ(lines(R"(
        local action = ActionObject:new_local()
        action:setName("a") action:setLoop(true) action:setUnitTime(0.5) action:setCurrentTime(2)
        record(action:getName(), action:getLoop(), action:getUnitTime(), action:getCurrentTime())
        action:addActionNode(nil) action:removeActionNode(nil)
        action:play() action:updateToFrameByTime(1) action:simulationActionUpdate(0.1)
        record(action:isPlaying())
        action:stop()
        record(err(action.initWithDictionary, action, nil, nil))
        record(err(action.initWithDictionary, action, {}, nil))
        record(err(action.initWithDictionary, action, CCSize(1, 1), CCNode:create()))
        record(err(action.addActionNode, action, CCNode:create()))
    )"),
              (std::vector<std::string>{
                  "a true 0.5 2", "true",
                  "error in function 'initWithDictionary'.\n     argument #2 is 'nil'; 'value' expected.\n",
                  "error in function 'initWithDictionary'.\n     argument #2 is 'table'; 'const rapidjson::Value' expected.\n",
                  "error in function 'initWithDictionary'.\n     argument #2 is 'CCSize'; 'const rapidjson::Value' expected.\n",
                  "error in function 'addActionNode'.\n     argument #2 is 'CCNode'; 'ActionNode' expected.\n"}));
}

TEST_F(ComponentReaderBindingTest, CoverageCallsEveryName)
{
    // coverageRun returns a list of problems, and an empty list is a pass. It is given class
    // names, so a newly bound component class has to be added here to be included.
    const std::vector<std::string> problems =
        coverageRun({"CCComController", "CCComAudio", "CCComAttribute", "CCComRender", "ActionManager", "SceneReader",
                     "GUIReader", "ActionObject"},
                    "components");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
