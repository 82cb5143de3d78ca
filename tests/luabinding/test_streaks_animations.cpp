// Motion streaks, animation frames, animations and the animation cache driven from Lua on stepped frames:
// the create variants and their fallbacks, views and copies, unsigned loops, script-owned copies and frames,
// and the cache's file and dictionary readers.
#include "StreakLabelFixture.h"

#include <fstream>

#include "misc_nodes/CCMotionStreak.h"

using namespace tern2d;
using luatest::StreakLabelTest;

namespace {

TEST_F(StreakLabelTest, ThreeFrameAnimationShowsItsSecondFrameAfterAHundredAndFiftyMilliseconds)
{
    // The frame made by new is released by hand once the array holds it, while the other two are
    // left to the collector. Three frames of one unit at 0.1 seconds give the duration of 0.3. The
    // sprite starts on "shared", the last of the three, so seeing "f2_rotated" later proves that
    // the action set the first frame.
    ASSERT_EQ(run(R"(
        local cache = CCSpriteFrameCache:sharedSpriteFrameCache()
        cache:addSpriteFramesWithFile("format2.plist")
        names = {"f2_rotated", "f2_upright", "shared"}
        local frames = CCArray:create()
        for i, name in ipairs(names) do
            -- new, new_local and the class call all make frames the script owns.
            local frame = i == 1 and CCAnimationFrame:new() or (i == 2 and CCAnimationFrame:new_local() or CCAnimationFrame())
            record(frame:initWithSpriteFrame(cache:spriteFrameByName(name), 1, nil), frame:retainCount())
            frames:addObject(frame)
            if i == 1 then frame:release() end
        end
        local animation = CCAnimation:create(frames, 0.1, 1)
        record(n(animation:getDuration()), animation:getTotalDelayUnits(), animation:getLoops(),
               rawequal(animation:getFrames():objectAtIndex(1), frames:objectAtIndex(1)))
        sprite = CCSprite:createWithSpriteFrameName("shared")
        scene:addChild(sprite)
        sprite:runAction(CCAnimate:create(animation))
        function showing()
            for _, name in ipairs(names) do
                if sprite:isFrameDisplayed(cache:spriteFrameByName(name)) then return name end
            end
            return "none"
        end
    )"),
              "");
    frame(0); // the action's first step
    run("record(showing())");
    // Three steps of 0.05 bring the action to 0.15 seconds, inside the second frame's span from
    // 0.1 to 0.2.
    run_for(0.15, 0.05);
    run("record(showing())");
    // At 0.25 seconds the third frame shows, whose span starts at 0.2.
    run_for(0.1, 0.05);
    run("record(showing()); sprite = nil");
    EXPECT_EQ(records(), (std::vector<std::string>{"true 1", "true 1", "true 1", "0.3 3 1 true", "f2_rotated",
                                                   "f2_upright", "shared"}));
}

TEST_F(StreakLabelTest, AnimationFactoriesDelaysAndUnsignedLoops)
{
    // Without a delay argument the delay per unit is 0, while 0.25 over two frames lasts 0.5
    // seconds. Only the first three add calls on the empty animation take effect, so the later
    // delay of 0.5 gives 1.5 seconds. setFrames shares the other animation's array instead of
    // copying its frames. create accepts no arguments or all three, so passing two is an error.
    ASSERT_EQ(run(R"(
        local texture = CCTextureCache:sharedTextureCache():addImage("sheet.png")
        local frames = CCArray:create()
        frames:addObject(CCSpriteFrame:createWithTexture(texture, CCRect(0, 0, 4, 4)))
        frames:addObject(CCSpriteFrame:createWithTexture(texture, CCRect(4, 0, 4, 4)))
        local plain = CCAnimation:createWithSpriteFrames(frames)
        local timed = CCAnimation:createWithSpriteFrames(frames, 0.25)
        record(plain:getDelayPerUnit(), plain:getTotalDelayUnits(), timed:getDelayPerUnit(), timed:getDuration())
        local empty = CCAnimation:create()
        record(empty:getFrames():count(), empty:getDelayPerUnit(), empty:getLoops())
        empty:setLoops(-1)
        local loops = {empty:getLoops()}
        empty:setLoops(4294967296); loops[2] = empty:getLoops()
        empty:setLoops(7.9); loops[3] = empty:getLoops()
        loops[4] = CCAnimation:create(CCArray:create(), 0.1, -3):getLoops()
        record(unpack(loops))
        empty:addSpriteFrame(frames:objectAtIndex(0))
        empty:addSpriteFrameWithFileName("streak.png")
        empty:addSpriteFrameWithTexture(texture, CCRect(8, 8, 4, 4))
        -- Refused: a missing image and the nil objects.
        empty:addSpriteFrameWithFileName("missing.png"); empty:addSpriteFrameWithFileName(nil)
        empty:addSpriteFrame(nil); empty:addSpriteFrameWithTexture(nil, CCRect(0, 0, 1, 1))
        record(empty:getFrames():count(), empty:getTotalDelayUnits(),
               tolua.cast(empty:getFrames():objectAtIndex(1), "CCAnimationFrame"):getSpriteFrame():getRect().size.width)
        empty:setDelayPerUnit(0.5); empty:setRestoreOriginalFrame(true)
        record(n(empty:getDuration()), empty:getRestoreOriginalFrame())
        empty:setFrames(timed:getFrames())
        record(rawequal(empty:getFrames(), timed:getFrames()))
        record(fails(CCAnimation.createWithSpriteFrames, CCAnimation, frames, "x"),
               fails(CCAnimation.create, CCAnimation, frames, 0.1))
    )"),
              "");
    // Loop counts are clamped, not wrapped: -1 and -3 become 0, 4294967296 becomes 4294967295, and
    // 7.9 is cut to 7. Wrapping would turn -1 into 4294967295 and 4294967296 into 0, the reverse
    // of what is expected here.
    EXPECT_EQ(records(), (std::vector<std::string>{"0 2 0.25 0.5", "0 0 1", "0 4294967295 7 0", "3 3 4", "1.5 true",
                                                   "true",
                                                   "error in function 'createWithSpriteFrames'. error in function 'create'."}));
}

// A copy is the script's: it outlives the frame until released, shares the frame objects, and its userdata is
// detached once the release destroys it. An animation frame made by new is the script's too.
TEST_F(StreakLabelTest, CopiesAndScriptMadeFramesBelongToTheScript)
{
    // The objects needed later are globals because locals end with this chunk, and frames is
    // retained so that the array lives through the frames run below. held has two owners, the
    // script and the array, whereas lone has just the script; the delete calls later depend on
    // that difference.
    ASSERT_EQ(run(R"(
        frames = CCArray:create()
        frames:retain()
        frames:addObject(CCAnimationFrame:new_local())
        local original = CCAnimation:create(frames, 0.2, 3)
        copied = original:copy()
        record(tolua.type(copied), copied:retainCount(), copied:getLoops(), n(copied:getDelayPerUnit()),
               rawequal(copied:getFrames():objectAtIndex(0), frames:objectAtIndex(0)))
        lone = CCAnimationFrame:new()
        held = CCAnimationFrame:new()
        frames:addObject(held)
        record(lone:getSpriteFrame(), lone:getUserInfo(), lone:getDelayUnits())
    )"),
              "");
    run_for(0.2);
    // The order matters. The copy's last reference goes first, so its next method call finds a
    // detached userdata. Deleting held is refused while the array holds it, but deleting lone
    // succeeds and detaches it. Releasing held then gives up the script's share, and releasing the
    // array drops the remaining one.
    ASSERT_EQ(run(R"(
        record(copied:getLoops(), copied:retainCount())
        copied:release()
        record(fails(copied.getLoops, copied))
        -- delete destroys a frame only the script holds.
        record(fails(held.delete, held), fails(lone.delete, lone), fails(lone.getDelayUnits, lone))
        held:release()
        frames:release()
        copied, lone, held, frames = nil, nil, nil, nil
    )"),
              "");
    EXPECT_EQ(records(),
              (std::vector<std::string>{"CCAnimation 1 3 0.2 true", "nil nil 0", "3 1",
                                        "invalid 'self' in function 'getLoops'",
                                        "object still held elsewhere, not destroyed in function 'delete' no error "
                                        "invalid 'self' in function 'getDelayUnits'"}));
}

TEST_F(StreakLabelTest, AnimationFrameAccessors)
{
    // Setting both objects to nil between the two assignments checks that the frame gives back
    // what initWithSpriteFrame retained. Each count ends at 2, one from creation and one from the
    // frame; a missed release would make it 3. Delay units are stored as given, so -1 is kept,
    // unlike a negative loop count.
    ASSERT_EQ(run(R"(
        local texture = CCTextureCache:sharedTextureCache():addImage("sheet.png")
        local sprite = CCSpriteFrame:createWithTexture(texture, CCRect(0, 0, 4, 4))
        local info = CCDictionary:create()
        info:setObject(CCString:create("land"), "event")
        local frame = CCAnimationFrame()
        frame:initWithSpriteFrame(sprite, 2.5, info)
        record(rawequal(frame:getSpriteFrame(), sprite), frame:getDelayUnits(), frame:getUserInfo():valueForKey("event"):getCString())
        frame:setSpriteFrame(nil); frame:setUserInfo(nil); frame:setDelayUnits(-1)
        record(frame:getSpriteFrame(), frame:getUserInfo(), frame:getDelayUnits())
        frame:setSpriteFrame(sprite); frame:setUserInfo(info)
        record(sprite:retainCount(), info:retainCount())
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"true 2.5 land", "nil nil -1", "2 2"}));
}

TEST_F(StreakLabelTest, AnimationCacheNamesFilesAndDictionaries)
{
    // The animation file sits below the sheet it names: read as a file its sheet is looked up beside it (and
    // is not there); read as a dictionary the sheet is looked up by its own name (and found).
    std::filesystem::create_directories(scriptDir + "/anim");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the script reads it. The two frames last 1 and 2 units of 0.1 seconds, which gives
    // the 3 units and 0.3 seconds expected from the dictionary reader.
    std::ofstream(scriptDir + "/anim/walk.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>properties</key><dict><key>format</key><integer>2</integer>
    <key>spritesheets</key><array><string>format2.plist</string></array></dict>
  <key>animations</key><dict><key>walk</key><dict>
    <key>delayPerUnit</key><real>0.1</real><key>loops</key><integer>2</integer>
    <key>frames</key><array>
      <dict><key>spriteframe</key><string>f2_upright</string><key>delayUnits</key><real>1</real></dict>
      <dict><key>spriteframe</key><string>shared</string><key>delayUnits</key><real>2</real></dict>
    </array></dict></dict>
</dict></plist>
)";
    // Both readers store under the name "walk", so the result of the file is recorded before the
    // dictionary replaces it. Additions with a nil animation or a nil name leave no entry, and
    // removing an unknown name does nothing. After the purge the old userdata is detached, and the
    // next shared cache starts empty.
    ASSERT_EQ(run(R"(
        local cache = CCAnimationCache:sharedAnimationCache()
        record(rawequal(cache, CCAnimationCache:sharedAnimationCache()), cache:animationByName("none"),
               cache:animationByName(nil))
        local mine = CCAnimation:create()
        cache:addAnimation(mine, "mine")
        cache:addAnimation(nil, "other"); cache:addAnimation(mine, nil)
        cache:removeAnimationByName("none"); cache:removeAnimationByName(nil)
        record(rawequal(cache:animationByName("mine"), mine), cache:animationByName("other"))
        cache:removeAnimationByName("mine")
        record(cache:animationByName("mine"))

        cache:addAnimationsWithFile("anim/walk.plist")
        local fromFile = cache:animationByName("walk")
        record(fromFile:getFrames():count(), fromFile:getLoops())
        cache:addAnimationsWithDictionary(CCDictionary:createWithContentsOfFile("anim/walk.plist"))
        local fromDictionary = cache:animationByName("walk")
        record(fromDictionary:getFrames():count(), fromDictionary:getTotalDelayUnits(), n(fromDictionary:getDuration()))
        cache:addAnimationsWithFile("missing.plist"); cache:addAnimationsWithFile(nil)
        cache:addAnimationsWithDictionary(nil)

        CCAnimationCache:purgeSharedAnimationCache()
        record(fails(cache.animationByName, cache, "walk"), CCAnimationCache:sharedAnimationCache():animationByName("walk"))
    )"),
              "");
    // "0 2" shows that an animation whose sprite frames cannot be found is still cached, with its
    // loop count but no frames. A caller therefore cannot take a non-nil result as proof that
    // there is something to show.
    EXPECT_EQ(records(), (std::vector<std::string>{"true nil nil", "true nil", "nil", "0 2", "2 3 0.3",
                                                   "invalid 'self' in function 'animationByName' nil"}));
}

TEST_F(StreakLabelTest, StreakCreateVariantsViewsAndCopies)
{
    // colour is fetched before setColor but read after it, so it shows whether getColor hands out
    // a view of the streak's own value. The blend function is tested the other way round: writing
    // to the returned object must not reach the streak, and only setBlendFunc changes it. A fade
    // time of 0 makes create return nil instead of raising an error.
    ASSERT_EQ(run(R"(
        local fromPath = CCMotionStreak:create(0.5, 1, 8, ccc3(255, 0, 0), "streak.png")
        local texture = fromPath:getTexture()
        record(tolua.type(fromPath), texture:getPixelsWide(), rawequal(texture, CCTextureCache:sharedTextureCache():addImage("streak.png")))
        local fromTexture = CCMotionStreak:create(0.5, 1, 8, ccc3(0, 255, 0), texture)
        record(rawequal(fromTexture:getTexture(), texture))
        -- A number passes the path's check and names a file that is not there: a streak without texture.
        local numbered = CCMotionStreak:create(0.5, 1, 8, ccc3(0, 0, 255), 5)
        record(tolua.type(numbered), numbered:getTexture(), CCMotionStreak:create(0.5, 1, 8, ccc3(0, 0, 255), nil):getTexture())
        record(failure(CCMotionStreak.create, CCMotionStreak, 0.5, 1, 8, ccc3(0, 0, 255), {}))
        record(fails(CCMotionStreak.create, CCMotionStreak, 0.5, 1, 8, nil, "streak.png"),
               CCMotionStreak:create(0, 1, 8, ccc3(1, 1, 1), "streak.png"))

        local colour = fromPath:getColor()
        fromPath:setColor(ccc3(10, 20, 30))
        record(tolua.type(colour), colour.r, colour.g, colour.b)
        local blend = fromPath:getBlendFunc()
        blend.src = GL_ONE
        record(tolua.type(blend), fromPath:getBlendFunc().src == GL_SRC_ALPHA, fromPath:getBlendFunc().dst)
        local mine = ccBlendFunc(); mine.src, mine.dst = GL_ONE, GL_ZERO
        fromPath:setBlendFunc(mine)
        record(fromPath:getBlendFunc().src, fromPath:getBlendFunc().dst)

        record(fromPath:isFastMode(), fromPath:isStartingPositionInitialized())
        fromPath:setFastMode(false); fromPath:setStartingPositionInitialized(true)
        record(fromPath:isFastMode(), fromPath:isStartingPositionInitialized())
        fromPath:setOpacity(200); fromPath:setOpacityModifyRGB(true)
        record(fromPath:getOpacity(), fromPath:isOpacityModifyRGB())
        fromPath:tintWithColor(ccc3(1, 2, 3)); fromPath:reset()
        fromPath:setTexture(nil)
        record(fromPath:getTexture())
    )"),
              "");
    // The table is argument #6 because self counts as #1, and the message names the type wanted by
    // the path variant. "const ccColor3B 10 20 30" confirms the live view of the colour. "0 false"
    // shows that a streak ignores setOpacity(200) and setOpacityModifyRGB(true), so code fading
    // one through its opacity would see no change.
    EXPECT_EQ(records(),
              (std::vector<std::string>{
                  "CCMotionStreak 4 true", "true", "CCMotionStreak nil nil",
                  "error in function 'create'.\n     argument #6 is 'table'; 'string' expected.\n",
                  "error in function 'create'. nil", "const ccColor3B 10 20 30",
                  "ccBlendFunc true " + std::to_string(GL_ONE_MINUS_SRC_ALPHA), "1 0", "true false", "false true",
                  "0 false", "nil"}));
}

// A red streak on a white image follows its head across the surface, fading towards its tail.
TEST_F(StreakLabelTest, MovingStreakDrawsAFadingTrail)
{
    // streak is a global because each later run call is a chunk of its own and has to reach it.
    ASSERT_EQ(run(R"(
        streak = CCMotionStreak:create(0.5, 1, 8, ccc3(255, 0, 0), "streak.png")
        scene:addChild(streak)
        streak:setPosition(ccp(8, 20))
    )"),
              "");
    // One frame without elapsed time is run while the head is still at (8, 20), before the first
    // move.
    frame(0);
    // The head goes from (16, 24) to (56, 44) in steps of (8, 4). The six frames take 0.3 seconds,
    // less than the fade time of 0.5, so the oldest part of the trail is dimmed but not yet gone.
    for (int step = 1; step <= 6; ++step) {
        ASSERT_EQ(run("streak:setPosition(ccp(" + std::to_string(8 + step * 8) + ", " + std::to_string(20 + step * 4) +
                      "))"),
                  "");
        // Each move needs its own frame; setting all the positions first would leave the streak
        // with a single jump to the last one.
        frame(0.05);
    }
    const host::RgbaImage image = drawn();
    EXPECT_TRUE(testsupport::matchesGolden(image, "luabinding/streak_trail.png", 3));
    // Red along the way, brightest at the head; nothing but red, nothing far from the path.
    EXPECT_GT(at(image, 54, 43)[0], at(image, 12, 22)[0]);
    EXPECT_GT(lit(image, 0, 0, 64, 64), 100);
    // The path's centre ends at y = 44 and the stroke of 8 reaches about 4 beyond it, so rows from
    // 50 up must stay dark.
    EXPECT_EQ(lit(image, 0, 50, 64, 64), 0);
    // The point is within the stroke, one row from the centre line at y = 31. Green must be 0
    // there because the white image is tinted pure red.
    EXPECT_EQ(at(image, 30, 32)[1], 0);
    run("streak = nil");
}

} // namespace
