// The director, the application, the GL view and the touch dispatcher driven from Lua while the director
// steps frames on the headless surface.
#include "DirectorLuaTest.h"
#include "CoverageGroups.h"

#include <cstdlib>
#include <optional>

#include "defaults/UserDefaultsStore.h"
#include "platform/linux/CCEGLView.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;

namespace {

// Errors are cut at the first newline, so the expected strings need no traceback, and tostring
// lets the match work on an error value that is not a string. A call that succeeds gives "no
// error", so a missing refusal shows up in the records. tag() passes nil through, which lets a
// test record that no scene is running.
const char *kHelpers = R"(
-- The first line of the error a call raises.
function fails(f, ...) local ok, err = pcall(f, ...) return ok and "no error" or (tostring(err):match("^[^\n]*")) end
function tag(scene) return scene and scene:getTag() end
)";

class DirectorViewTest : public luatest::DirectorLuaTest
{
protected:
    void SetUp() override
    {
        DirectorLuaTest::SetUp();
        ASSERT_EQ(run(kHelpers), "");
    }
};

// Requests made between two frames change only what comes next; getRunningScene keeps its answer
// until a frame is stepped.
TEST_F(DirectorViewTest, ScenesChangeAtTheNextFrame)
{
    // The scenes are retained because each must outlast its time on the director's stack: scene 3
    // is popped and scene 2 is pushed twice. Running nil is accepted and leaves the director
    // without a scene.
    ASSERT_EQ(run(R"(
        director = CCDirector:sharedDirector()
        record(director:getRunningScene(), rawequal(director, CCDirector:sharedDirector()))
        director:runWithScene(nil)
        scenes = {}
        for i = 1, 3 do scenes[i] = CCScene:create(); scenes[i]:setTag(i); scenes[i]:retain() end
        director:runWithScene(scenes[1])
        record(tag(director:getRunningScene()))
    )"),
              "");
    frame();
    ASSERT_EQ(run("record(tag(director:getRunningScene())); director:pushScene(scenes[2]); "
                  "record(tag(director:getRunningScene()))"),
              "");
    frame();
    // Replacing swaps the top of the stack only: 1, 2 becomes 1, 3, so the pop that follows goes
    // back to scene 1.
    ASSERT_EQ(run("record(tag(director:getRunningScene())); director:replaceScene(scenes[3])"), "");
    frame();
    ASSERT_EQ(run("record(tag(director:getRunningScene())); director:popScene()"), "");
    frame();
    // Push and pop to root fall within one frame, and the next frame finds the root, scene 1,
    // running.
    ASSERT_EQ(run("record(tag(director:getRunningScene())); director:pushScene(scenes[2]); director:popToRootScene()"),
              "");
    frame();
    ASSERT_EQ(run("record(tag(director:getRunningScene())); for i = 1, 3 do scenes[i]:release() end"), "");
    // The second "nil" and the second "1" are read straight after runWithScene and pushScene,
    // before the frame that carries them out.
    EXPECT_EQ(records(), (std::vector<std::string>{"nil true", "nil", "1", "1", "2", "3", "1", "1"}));
}

// Some getters return a const reference that follows the view, others a value fixed at the time of
// the call. The type names in the records tell them apart, and so does reading them again after a
// resize.
TEST_F(DirectorViewTest, PointsSizesAndViews)
{
    // A const size can be read and passed as an argument, but not assigned to rect.size; the plain
    // copy can. The view port and scissor calls near the end take numbers too large for a float
    // and a NaN, and only have to return without an error.
    ASSERT_EQ(run(R"(
        local director = CCDirector:sharedDirector()
        record(fails(director.convertToGL, director, nil))
        local gl = director:convertToGL(CCPoint(10, 14))
        local ui = director:convertToUI(gl)
        record(tolua.type(gl), gl.x, gl.y, ui.y)
        view = director:getOpenGLView()
        record(tolua.type(view), rawequal(view, director:getOpenGLView()))
        frameSize, visible = view:getFrameSize(), view:getVisibleSize()
        record(tolua.type(frameSize), tolua.type(visible), frameSize.width, visible.width)
        view:setFrameSize(100, 50.5)
        record(frameSize.width, frameSize.height, visible.width)
        local rect = CCRect()
        record(fails(function() rect.size = frameSize end))
        rect.size = visible
        record(rect.size.width, CCSize(1, 1):equals(frameSize))
        view:setDesignResolutionSize(50, 25, kResolutionExactFit)
        local design, port = view:getDesignResolutionSize(), view:getViewPortRect()
        record(tolua.type(design), design.width, tolua.type(port), port.size.width, view:getScaleX(), view:getScaleY())
        view:setDesignResolutionSize(40, 25, kResolutionShowAll)
        record(design.width, port.size.width, view:getVisibleOrigin().x)
        view:setViewPortInPoints(0, 0, 1e300, -1e300); view:setScissorInPoints(0/0, 0, 4, 4)
        local win = director:getWinSize()
        record(tolua.type(win), win.width, director:getWinSizeInPixels().height, director:getVisibleSize().width,
               director:getVisibleOrigin().y)
    )"),
              "");
    // y 14 from the top of 64 is 50 from the bottom, and converting back gives 14. After the
    // resize to 100 by 50.5, exact fit on 50 by 25 scales by 2 and 2.02, the latter printed as the
    // nearest float. Show-all on 40 by 25 takes the smaller of 2.5 and 2.02, so the view port is
    // 40 * 2.02 = 80.8 wide, and `port` shows it without being fetched again.
    EXPECT_EQ(records(),
              (std::vector<std::string>{"error in function 'convertToGL'.", "CCPoint 10 50 14",
                                        "CCEGLViewProtocol true", "const CCSize CCSize 64 64", "100 50.5 64",
                                        "invalid type in variable assignment.", "64 false",
                                        "const CCSize 50 const CCRect 100 2 2.0199999809265", "40 80.800003051758 0",
                                        "CCSize 40 25 40 0"}));
}

TEST_F(DirectorViewTest, FlagsProjectionAndParts)
{
    // nil counts as false for a flag. The projection is an integer, so 2.9 is cut to 2 and not
    // rounded to 3. Projection and scale factor are set back within the chunk, so the calls after
    // them run with the usual values.
    ASSERT_EQ(run(R"(
        local d = CCDirector:sharedDirector()
        d:setDisplayStats(true); record(d:isDisplayStats()); d:setDisplayStats(nil); record(d:isDisplayStats())
        d:pause(); record(d:isPaused()); d:resume(); record(d:isPaused())
        record(d:getAnimationInterval() > 0, d:getTotalFrames() >= 0)
        d:setProjection(kCCDirectorProjection3D); record(d:getProjection(), d:getZEye() > 0)
        d:setProjection(2.9); record(d:getProjection())
        d:setProjection(kCCDirectorProjection2D)
        d:setContentScaleFactor(2); record(d:getContentScaleFactor()); d:setContentScaleFactor(1)
        record(tolua.type(d:getScheduler()), tolua.type(d:getActionManager()), tolua.type(d:getTouchDispatcher()))
        local node = CCNode:create()
        d:setNotificationNode(node); record(rawequal(d:getNotificationNode(), node))
        d:setNotificationNode(nil); record(d:getNotificationNode())
        d:setDepthTest(true); d:setDepthTest(false); d:purgeCachedData()
        record(CCEGLView:sharedOpenGLView())
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"true", "false", "true", "false", "true true", "1 true", "2",
                                                   "2", "CCScheduler CCActionManager CCTouchDispatcher", "true",
                                                   "nil", "nil"}));
}

// nil turns dispatching off like false. The handler returns true, which claims the touch and so
// lets it receive the end as well.
TEST_F(DirectorViewTest, DispatchEventsNilStopsTouches)
{
    ASSERT_EQ(run(R"(
        scene = CCScene:create()
        CCDirector:sharedDirector():runWithScene(scene)
        local layer = CCLayer:create()
        layer:registerScriptTouchHandler(function(e, x, y) record(e, x, y) return true end)
        layer:setTouchEnabled(true)
        scene:addChild(layer)
        dispatcher = CCDirector:sharedDirector():getTouchDispatcher()
        record(dispatcher:isDispatchEvents())
    )"),
              "");
    // The layer's scene becomes the running one in this frame; until then its layer gets no
    // touches.
    frame();
    touch("began", 1, 10, 14);
    touch("ended", 1, 10, 14);
    ASSERT_EQ(run("dispatcher:setDispatchEvents(nil); record(dispatcher:isDispatchEvents())"), "");
    // Both halves of touch 2 fall while dispatching is off, so neither is recorded. Touch 3 uses
    // another x, which keeps its records apart from those of touch 1.
    touch("began", 2, 10, 14);
    touch("ended", 2, 10, 14);
    ASSERT_EQ(run("dispatcher:setDispatchEvents(true)"), "");
    touch("began", 3, 20, 14);
    // The view's touch slots are process-wide: every touch ends.
    touch("ended", 3, 20, 14);
    EXPECT_EQ(records(), (std::vector<std::string>{"true", "began 10 50", "ended 10 50", "false", "began 20 50",
                                                   "ended 20 50"}));
}

// nil is the only touch delegate a script can pass, and the view calls its delegate for every touch.
TEST_F(DirectorViewTest, NilTouchDelegateIsRefused)
{
    // nil and 5 are refused with different messages: nil would pass as an object argument and has
    // a check of its own, while a number already fails the type check.
    ASSERT_EQ(run(R"(
        local view = CCDirector:sharedDirector():getOpenGLView()
        record(fails(view.setTouchDelegate, view, nil))
        record(fails(view.setTouchDelegate, view, 5))
    )"),
              "");
    // A touch after the refusals has to find a delegate still in place.
    touch("began", 1, 10, 14);
    touch("ended", 1, 10, 14);
    // The cast turns the dispatcher into its delegate base, so that pointers of the same type are
    // compared.
    EXPECT_EQ(director->getOpenGLView()->getTouchDelegate(), static_cast<EGLTouchDelegate *>(director->getTouchDispatcher()));
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "a touch delegate is required, nil refused in function 'setTouchDelegate'",
                             "error in function 'setTouchDelegate'."}));
}

// endToLua ends the director at the start of the next frame: what scripts held of it, its view, the file
// utilities and the settings raises the self error; fetching them again gives working new ones.
TEST_F(DirectorViewTest, EndToLuaPurgesAtTheNextFrame)
{
    // The last record is made after endToLua and still gets real answers, since the director lives
    // on until the next frame. `frameSize` is kept on purpose: it refers into the view and has to
    // become invalid together with it.
    ASSERT_EQ(run(R"(
        director = CCDirector:sharedDirector()
        view = director:getOpenGLView()
        frameSize = view:getFrameSize()
        files = CCFileUtils:sharedFileUtils()
        settings = CCUserDefault:sharedUserDefault()
        centre = CCNotificationCenter:sharedNotificationCenter()
        director:runWithScene(CCScene:create())
        director:endToLua()
        record(director:getWinSize().width, view:getScaleX(), frameSize.width)
    )"),
              "");
    frame();
    // The new director is a different object with neither a running scene nor a view. The new
    // settings object answers 0 for a key that was never set.
    ASSERT_EQ(run(R"(
        record(fails(director.getWinSize, director))
        record(fails(view.getScaleX, view))
        record(fails(function() return frameSize.width end))
        record(fails(files.getWritablePath, files))
        record(fails(settings.getBoolForKey, settings, "k"))
        record(fails(centre.postNotification, centre, "n"))
        local again = CCDirector:sharedDirector()
        record(rawequal(again, director), again:getRunningScene(), again:getOpenGLView())
        record(CCFileUtils:sharedFileUtils():getWritablePath() ~= "", CCUserDefault:sharedUserDefault():getIntegerForKey("k"))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"64 1 64", "invalid 'self' in function 'getWinSize'",
                                                   "invalid 'self' in function 'getScaleX'",
                                                   "invalid 'self' in accessing variable 'width'",
                                                   "invalid 'self' in function 'getWritablePath'",
                                                   "invalid 'self' in function 'getBoolForKey'",
                                                   "invalid 'self' in function 'postNotification'",
                                                   "false nil nil", "true 0"}));
    // The fixture's own director for the rest of the test.
    director = CCDirector::sharedDirector();
}

// The environment belongs to the whole process, so the locale variables a test changes are put
// back afterwards.
class ApplicationTest : public DirectorViewTest
{
protected:
    void SetUp() override
    {
        // Values are copied into strings, because the pointer from getenv may not survive later
        // changes to the environment. An unset variable is kept as nullopt, apart from one that is
        // set but empty.
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char *value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        // By the usual locale rules LC_ALL and LC_MESSAGES outrank LANG. With both gone, the LANG
        // that the test sets decides the language.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        DirectorViewTest::SetUp();
    }
    void TearDown() override
    {
        DirectorViewTest::TearDown();
        for (const auto &[name, value] : saved) {
            // A variable that was unset before is unset again; setting it to an empty string would
            // not be the same state.
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(ApplicationTest, LanguageFromTheEnvironmentAndPhonePlatform)
{
    // The fixture's fresh home has no "AppleLanguages" default.
    ASSERT_FALSE(host::UserDefaultsStore::standard().stringForKey("AppleLanguages").has_value());
    ASSERT_EQ(run("app = CCApplication:sharedApplication()"), "");
    setenv("LANG", "zh_CN.UTF-8", 1);
    // The language is worked out at each call: the same application object answers 1 for zh_CN
    // here and 0 once LANG is en_US. The platform reads 4, the value of kTargetIphone, although
    // the test runs on Linux.
    ASSERT_EQ(run("record(app:getCurrentLanguage(), app:getTargetPlatform(), kTargetIphone)"), "");
    setenv("LANG", "en_US.UTF-8", 1);
    ASSERT_EQ(run(R"(
        record(app:getCurrentLanguage(), rawequal(app, CCApplication:sharedApplication()))
        record(fails(app.delete, app))
        record(app:getTargetPlatform())
    )"),
              "");
    // The last "4" comes after the refused delete and shows that the application object still
    // works.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "1 4 4", "0 true",
                             "the application lives for the whole process, not destroyed in function 'delete'", "4"}));
}

TEST_F(DirectorViewTest, CoverageCallsEveryName)
{
    const std::vector<std::string> problems = coverageRun(luatest::coverageClasses("director_view"), "director_view");
    // The list is printed on failure, so the log names each problem.
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
