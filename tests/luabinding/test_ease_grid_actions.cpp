// Easing wrappers, grid and tile effects, amplitude wrappers and progress actions driven from Lua on stepped
// frames: periods and rates, where eased moves end, vertex and tile access inside and outside a started grid,
// and the refused shuffles.
#include "SceneActionFixture.h"
#include "CoverageGroups.h"

#include <cstdlib>

#include "actions/CCActionTiledGrid.h"
#include "image/PngFile.h"
#include "misc_nodes/CCProgressTimer.h"
#include "platform/CCImage.h"
#include "sprite_nodes/CCSprite.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;
using luatest::SceneActionTest;

namespace {

// The script builds actions and questions them without running one on a node, so no frame is
// stepped. An error is turned into recorded text by fails and failure, and the script goes on.
TEST_F(SceneActionTest, EasingPeriodsRatesAndNilInnerActions)
{
    ASSERT_EQ(run(R"(
        local move = CCMoveBy:create(1, ccp(10, 5))
        record(string.format("%.9g %.9g", CCEaseElasticOut:create(move):getPeriod(),
                             CCEaseElasticOut:create(move, 0.45):getPeriod()))
        record(failure(CCEaseIn.create, CCEaseIn, move))
        record(fails(CCEaseElasticIn.create, CCEaseElasticIn, move, nil))
        local e = CCEaseElastic:create(move)
        e:setPeriod(2)
        record(e:getPeriod(), e:reverse(), CCEaseSineIn:create(CCEaseElastic:create(move)):reverse(),
               tolua.type(CCEaseIn:create(move, 2):reverse()))
        local nils = {}
        for _, name in ipairs({"CCActionEase", "CCEaseExponentialIn", "CCEaseBounceOut", "CCEaseBackInOut"}) do
            nils[#nils + 1] = tostring(_G[name]:create(nil))
        end
        record(table.concat(nils, " "), tostring(CCEaseInOut:create(nil, 2)), tostring(CCEaseElasticOut:create(nil)))
        -- The amplitude wrappers: nil for a nil inner action, and a reverse only where the inner one has one.
        local wrapped = {}
        for _, name in ipairs({"CCAccelAmplitude", "CCDeccelAmplitude", "CCAccelDeccelAmplitude"}) do
            local w = _G[name]:create(CCWaves3D:create(1, CCSize(2, 2), 1, 1), 1)
            local noReverse = _G[name]:create(CCEaseElastic:create(CCMoveBy:create(1, ccp(1, 1))), 1)
            wrapped[#wrapped + 1] = string.format("%s %s %s %s", tostring(_G[name]:create(nil, 1)), tolua.type(w),
                                                  tostring(w:reverse() ~= nil), tostring(noReverse:reverse()))
        end
        record(table.concat(wrapped, " "))
    )"),
              "");
    // Periods are held as floats, which nine digits make visible: the default 0.3 prints as
    // 0.300000012. Counting the class itself as argument 1, the missing rate of CCEaseIn is
    // argument 3. An elastic period may be left out but not passed as nil. CCEaseElastic has no
    // reverse, so a sine wrapper around it answers nil too, while CCEaseIn around a move gives an
    // action typed as CCActionInterval.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "0.300000012 0.449999988",
                             "error in function 'create'.\n     argument #3 is '[no object]'; 'number' expected.\n",
                             "error in function 'create'.", "2 nil nil CCActionInterval", "nil nil nil nil nil nil",
                             "nil CCAccelAmplitude true nil nil CCDeccelAmplitude true nil nil CCAccelDeccelAmplitude true nil"}));
}

// Every easing curve starts and ends where the plain move does.
TEST_F(SceneActionTest, EasedMovesEndWhereThePlainMoveEnds)
{
    // Each curve gets its own node and its own inner move; the plain move on node is the
    // reference. The four rate-based classes need a second argument, here 3, and the others are
    // created from the inner action alone. The table eased is a global because the next script, a
    // separate chunk, reads it.
    ASSERT_EQ(run(R"(
        eased = {}
        local names = {"CCActionEase", "CCEaseRateAction", "CCEaseIn", "CCEaseOut", "CCEaseInOut",
            "CCEaseExponentialIn", "CCEaseExponentialOut", "CCEaseExponentialInOut", "CCEaseSineIn", "CCEaseSineOut",
            "CCEaseSineInOut", "CCEaseElastic", "CCEaseElasticIn", "CCEaseElasticOut", "CCEaseElasticInOut",
            "CCEaseBounce", "CCEaseBounceIn", "CCEaseBounceOut", "CCEaseBounceInOut", "CCEaseBackIn", "CCEaseBackOut",
            "CCEaseBackInOut"}
        for _, name in ipairs(names) do
            local target = CCNode:create()
            scene:addChild(target)
            local inner = CCMoveBy:create(1, ccp(10, 5))
            local rated = name == "CCEaseRateAction" or name == "CCEaseIn" or name == "CCEaseOut" or name == "CCEaseInOut"
            local action = rated and _G[name]:create(inner, 3) or _G[name]:create(inner)
            assert(tolua.type(action) == name, name)
            target:runAction(action)
            eased[name] = target
        end
        node:runAction(CCMoveBy:create(1, ccp(10, 5)))
    )"),
              "");
    // The moves last one second. The extra 0.2 leaves room for the first step, which starts an
    // action without advancing it.
    run_for(1.2);
    // Curves that strayed are listed by name with their position. pairs has no fixed order, hence
    // the sort before the names are joined.
    ASSERT_EQ(run(R"(
        -- Tenths: the exponential in-curve keeps its 1/1000 offset at the end.
        local function near(t) return string.format("%.1f,%.1f", t:getPositionX(), t:getPositionY()) end
        local wrong = {}
        for name, target in pairs(eased) do
            if near(target) ~= near(node) then wrong[#wrong + 1] = name .. "=" .. pos(target) end
        end
        table.sort(wrong)
        record(pos(node), table.concat(wrong, " "))
        eased = nil
    )"),
              "");
    EXPECT_EQ(records(), std::vector<std::string>{"10,5 "});
}

TEST_F(SceneActionTest, GridEffectsReadAndWriteTheStartedGridOnly)
{
    ASSERT_EQ(run(R"(
        layer = CCLayerColor:create(ccc4(200, 100, 50, 255), 64, 64)
        scene:addChild(layer)
        waves = CCWaves3D:create(1, CCSize(10, 10), 2, 5)
        local v = waves:vertex(ccp(1, 1))
        record(v.x, v.y, v.z, tolua.type(waves:getGrid()))
        waves:setAmplitudeRate(0.5)
        local plain = CCDelayTime:create(1)
        plain:setAmplitudeRate(0.5)
        record(waves:getAmplitudeRate(), plain:getAmplitudeRate(), waves:getAmplitude())
        layer:runAction(waves)
    )"),
              "");
    // The first frame starts the wave at time zero and the second carries it 0.2 seconds in, by
    // when the vertex read below has left its original depth.
    frame(0.1);
    frame(0.2);
    // A grid of 10 x 10 squares has vertices 0 to 10 each way, so 11 and -1 are the nearest
    // positions outside. The changed vertex is read back before another frame, because the running
    // wave rewrites the mesh. The last setVertex, far outside, has to return without an error.
    ASSERT_EQ(run(R"(
        local now, orig = waves:vertex(ccp(1, 1)), waves:originalVertex(ccp(1, 1))
        record(now.z ~= orig.z, waves:getGrid() ~= nil)
        local out = waves:vertex(ccp(11, 1))
        record(out.x, out.y, out.z, waves:originalVertex(ccp(-1, 0)).x)
        local v3 = ccVertex3F()
        v3.x, v3.y, v3.z = 1, 2, 3
        waves:setVertex(ccp(1, 1), v3)
        local set = waves:vertex(ccp(1, 1))
        record(set.x, set.y, set.z, fails(waves.setVertex, waves, ccp(1, 1), nil))
        waves:setVertex(ccp(99, 99), v3)
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"0 0 0 CCGridBase", "0.5 0 5", "true true", "0 0 0 0", "1 2 3 "
                                                   "error in function 'setVertex'."}));
    run("layer, waves = nil");
}

// Pixels of two pictures of the surface that differ by more than a rounding step.
int differingPixels(const host::RgbaImage &a, const host::RgbaImage &b)
{
    int count = 0;
    // Four bytes make one RGBA pixel. Both sizes bound the loop, so pictures of unequal size are
    // compared over their common length only.
    for (size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            // The bytes are promoted to int before the subtraction, so 40 - 230 is -190 and not a
            // wrapped byte. A difference of exactly 8 still counts as equal.
            if (std::abs(a.pixels[i + c] - b.pixels[i + c]) > 8) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// A wave effect started from Lua on a sprite distorts what is drawn (under the perspective projection, where
// the mesh's depth shows); a vertex set from Lua while the effect is paused moves the drawing; a random tile
// effect seeded right before its frame draws its golden picture.
TEST_F(SceneActionTest, Waves3DDistortsASpriteAndSetVertexMovesTheDrawing)
{
    // 16 x 16 in squares of 4, dark and light.
    host::RgbaImage checker;
    checker.width = checker.height = 16;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Integer division picks the square: at (3, 0) the sum is 0 and v is 40, giving (40,
            // 215, 90); at (4, 0) it is 1 and v is 230, giving (230, 25, 90).
            const uint8_t v = ((x / 4 + y / 4) % 2) ? 230 : 40;
            checker.pixels.insert(checker.pixels.end(), {v, static_cast<uint8_t>(255 - v), 90, 255});
        }
    }
    auto *image = new CCImage();
    ASSERT_TRUE(image->initWithImageData(checker.pixels.data(), static_cast<int>(checker.pixels.size()),
                                         CCImage::kFmtRawData, 16, 16, 8));
    auto *texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    image->release();
    stack->pushCCObject(texture, "CCTexture2D");
    lua_setglobal(L, "texture");
    ASSERT_EQ(run(R"(
        CCDirector:sharedDirector():setProjection(kCCDirectorProjection3D)
        sprite = CCSprite:createWithTexture(texture)
        sprite:setAnchorPoint(ccp(0, 0)); sprite:setPosition(ccp(8, 8)); sprite:setScale(3)
        scene:addChild(sprite)
        texture = nil
    )"),
              "");
    // Given up only after the sprite was created with the texture, which a later script reads back
    // through getTexture.
    texture->release();
    // A frame of no length draws the sprite without moving time on. The picture taken next is the
    // reference for both effects.
    frame(0);
    const host::RgbaImage plain = capture();

    ASSERT_EQ(run("waves = CCWaves3D:create(1, CCSize(10, 10), 2, 5); sprite:runAction(waves)"), "");
    frame(0.1);
    frame(0.15);
    const host::RgbaImage waved = capture();
    // The golden picture fixes the shape of the distortion. The pixel count after it is a separate
    // check: it would catch a golden picture that itself shows an undistorted sprite.
    EXPECT_TRUE(testsupport::matchesGolden(waved, "luabinding/waves3d_sprite.png", 2));
    EXPECT_GT(differingPixels(plain, waved), 100) << "the effect left the sprite as it was";

    // Paused, the effect no longer rewrites the mesh: a vertex moved from Lua is what the next frame draws.
    ASSERT_EQ(run(R"(
        CCDirector:sharedDirector():getActionManager():pauseTarget(sprite)
        local v = waves:originalVertex(ccp(5, 5))
        v.x = v.x + 12
        waves:setVertex(ccp(5, 5), v)
    )"),
              "");
    frame(0.1);
    const host::RgbaImage moved = capture();
    // The comparison is with the waved picture, since the wave alone already sets the drawing
    // apart from the plain one. A single vertex moves only the squares that meet at it.
    EXPECT_GT(differingPixels(waved, moved), 20) << "setVertex did not change the drawing";

    // A random effect draws the same picture for the same seed, given right before the frame it draws.
    ASSERT_EQ(run(R"(
        shaken = CCSprite:createWithTexture(sprite:getTexture())
        shaken:setAnchorPoint(ccp(0, 0)); shaken:setPosition(ccp(8, 8)); shaken:setScale(3)
        scene:removeChild(sprite, true); scene:addChild(shaken)
        shaken:runAction(CCShakyTiles3D:create(1, CCSize(4, 4), 3, false))
    )"),
              "");
    // This frame starts the tile effect before the seed is set, so numbers it may take from rand
    // cannot shift the sequence that the next frame sees.
    frame(0);
    std::srand(7);
    frame(0.1);
    const host::RgbaImage shaken = capture();
    EXPECT_TRUE(testsupport::matchesGolden(shaken, "luabinding/shaky_tiles_sprite.png", 2));
    EXPECT_GT(differingPixels(plain, shaken), 100) << "the tiles did not move";
    run("sprite, shaken, waves = nil; CCDirector:sharedDirector():setProjection(kCCDirectorProjection2D)");
}

TEST_F(SceneActionTest, TileEffectsShuffleAndTurnTilesInsideTheGridOnly)
{
    // shuffle gets a lone number instead of a list, so whatever length is claimed, 1, 0, 5 or -1,
    // the 7 comes back as it was. The point from getPosition is a copy: writing 99 to it leaves
    // the lens at 10. split is a global because the C++ code below reads its grid size.
    ASSERT_EQ(run(R"(
        layer = CCLayerColor:create(ccc4(200, 100, 50, 255), 64, 64)
        scene:addChild(layer)
        shuffled = CCShuffleTiles:create(1, CCSize(4, 4), 3)
        record(shuffled:shuffle(7, 1), shuffled:shuffle(7, 0), shuffled:shuffle(7, 5), shuffled:shuffle(7, -1),
               shuffled:getDelta(CCSize(1, 1)).width, shuffled:tile(ccp(0, 0)).tr.x)
        shuffled:placeTile(ccp(0, 0), nil)
        layer:runAction(shuffled)
        off = CCTurnOffTiles:create(1, CCSize(4, 4))
        record(tolua.type(off), tolua.type(CCTurnOffTiles:create(1, CCSize(4, 4), 9)), off:shuffle(7, 3),
               CCSplitRows:create(1, -2) ~= nil, CCReuseGrid:create(-1) ~= nil)
        split = CCSplitRows:create(1, -2)
        local lens = CCLens3D:create(1, CCSize(4, 4), ccp(10, 20), 5)
        local p = lens:getPosition()
        p.x = 99
        lens:setLensEffect(0.25)
        record(lens:getPosition().x, lens:getLensEffect())
    )"),
              "");
    // A negative row count converts to 0 rows, not to some four billion.
    ASSERT_NE(globalObject<CCSplitRows>("split"), nullptr);
    EXPECT_EQ(globalObject<CCSplitRows>("split")->getGridSize().height, 0.0f);
    frame(0.1);
    frame(0.2);
    // Tiles of a 4 x 4 grid run from 0 to 3 each way, so (3, 3) is the last one inside and (4, 0)
    // lies just beyond. The write to (9, 9) is dropped; the one to (0, 0) is confirmed by reading
    // it back. The first turnOffTile comes before fader starts and must pass without an error.
    ASSERT_EQ(run(R"(
        local t = shuffled:tile(ccp(3, 3))
        local d = shuffled:getDelta(CCSize(-1, 5))
        record(shuffled:getDelta(CCSize(4, 0)).width, d.width, d.height, shuffled:tile(ccp(4, 0)).tr.x)
        shuffled:placeTile(ccp(0, 0), nil)
        shuffled:setTile(ccp(9, 9), t)
        shuffled:setTile(ccp(0, 0), t)
        record(shuffled:tile(ccp(0, 0)).tr.x == t.tr.x)
        fader = CCFadeOutTRTiles:create(1, CCSize(4, 4))
        fader:turnOffTile(ccp(0, 0))
        layer:runAction(fader)
    )"),
              "");
    frame(0.1);
    // Turning a tile off collapses its corners to zero, so the coordinates read next are 0. At 0.5
    // transformTile pulls the tile inwards, and its top right x falls below the original one. The
    // positions with -1 and 4 lie outside and are ignored.
    ASSERT_EQ(run(R"(
        fader:turnOffTile(ccp(1, 1))
        local q = fader:tile(ccp(1, 1))
        record(q.bl.x, q.tr.x, q.tr.y)
        fader:turnOnTile(ccp(1, 1))
        fader:transformTile(ccp(1, 1), 0.5)
        fader:transformTile(ccp(-1, 1), 0.5)
        fader:turnOffTile(ccp(4, 4))
        record(fader:tile(ccp(1, 1)).tr.x < fader:originalTile(ccp(1, 1)).tr.x)
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"7 7 7 7 0 0", "CCTurnOffTiles CCTurnOffTiles 7 true true",
                                                   "10 0.25", "0 0 0 0", "true", "0 0 0", "true"}));
    run("layer, shuffled, off, fader, split = nil");
}

// Every vertex and tile function, before its action started and, once started, at positions outside the grid
// (beyond either edge, not a number, huge): refused without an error, reading zeros, writing nothing (under
// ASan a read or write outside the grid's buffers fails here).
TEST_F(SceneActionTest, GridAccessBeforeStartAndOutsideTheGridIsRefused)
{
    // effects, calls and probe are globals so that the second script can use them too. A setter is
    // judged by reading the same place afterwards: had it written, the vertex would sum to 1 + 2 +
    // 3 = 6 and the tile to 9 + 9 = 18. The first positions lie inside a 4 x 4 grid, so only the
    // missing start accounts for their zeros.
    ASSERT_EQ(run(R"(
        function effects()
          return {waves = CCWaves3D:create(1, CCSize(4, 4), 2, 5), shuffle = CCShuffleTiles:create(1, CCSize(4, 4), 3),
                  fade = CCFadeOutTRTiles:create(1, CCSize(4, 4))}
        end
        local v3 = ccVertex3F(); v3.x, v3.y, v3.z = 1, 2, 3
        local q3 = ccQuad3(); q3.tr.x, q3.bl.y = 9, 9
        local function vsum(v) return v.x + v.y + v.z end
        local function qsum(q) return q.bl.x + q.bl.y + q.br.x + q.br.y + q.tl.x + q.tl.y + q.tr.x + q.tr.y end
        -- Each call answers a number: zero when the function was refused.
        calls = {
          {"waves", "vertex", function(a, p) return vsum(a:vertex(p)) end},
          {"waves", "originalVertex", function(a, p) return vsum(a:originalVertex(p)) end},
          {"waves", "setVertex", function(a, p) a:setVertex(p, v3) return vsum(a:vertex(p)) end},
          {"shuffle", "tile", function(a, p) return qsum(a:tile(p)) end},
          {"shuffle", "originalTile", function(a, p) return qsum(a:originalTile(p)) end},
          {"shuffle", "setTile", function(a, p) a:setTile(p, q3) return qsum(a:tile(p)) end},
          {"shuffle", "getDelta", function(a, p) local d = a:getDelta(CCSize(p.x, p.y)) return d.width + d.height end},
          {"shuffle", "placeTile", function(a, p) a:placeTile(p, nil) return qsum(a:tile(p)) end},
          {"fade", "turnOnTile", function(a, p) a:turnOnTile(p) return qsum(a:tile(p)) end},
          {"fade", "turnOffTile", function(a, p) a:turnOffTile(p) return qsum(a:tile(p)) end},
          {"fade", "transformTile", function(a, p) a:transformTile(p, 0.5) return qsum(a:tile(p)) end},
        }
        -- The calls that answered something other than zero, or raised an error.
        function probe(set, positions)
          local out = {}
          for _, c in ipairs(calls) do
            for _, p in ipairs(positions) do
              local ok, r = pcall(c[3], set[c[1]], p)
              if not ok or r ~= 0 then out[#out + 1] = string.format("%s(%g,%g)=%s", c[2], p.x, p.y, tostring(r)) end
            end
          end
          return #out == 0 and "refused" or table.concat(out, " ")
        end
        record(probe(effects(), {ccp(0, 0), ccp(1, 2), ccp(3, 3)}))
        started = effects()
        for _, key in ipairs({"waves", "shuffle", "fade"}) do
          local layer = CCLayerColor:create(ccc4(200, 100, 50, 255), 64, 64)
          scene:addChild(layer)
          layer:runAction(started[key])
        end
    )"),
              "");
    frame(0.1);
    // Vertices run from 0 to 4 and tiles from 0 to 3, so 5 is outside for both. Ordered
    // comparisons with not a number are false, so it slips past a check that only asks whether a
    // position is too small or too large. 1e30 fits no int, and converting it unchecked would be
    // undefined behaviour in C++.
    ASSERT_EQ(run(R"(
        local nan, huge = 0 / 0, 1e30
        record(probe(started, {ccp(-1, 0), ccp(0, -1), ccp(5, 0), ccp(0, 5), ccp(7, 7), ccp(-6, 2), ccp(nan, 0),
                               ccp(0, nan), ccp(huge, huge), ccp(-huge, 0), ccp(2, -huge)}))
        -- Inside the started grid the same calls do reach the grid.
        local inside = started.shuffle:originalTile(ccp(1, 1))
        record(inside.tr.x > 0, started.waves:originalVertex(ccp(4, 4)).x > 0)
        started = nil
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"refused", "refused", "true true"}));
}

// The first frame starts a progress action without counting towards its time, so the 0.5 after it
// is half of the one-second run: 20 + 0.5 x (60 - 20) = 40.
TEST_F(SceneActionTest, ProgressActionsDriveThePercentage)
{
    // Progress timers have no script constructor yet.
    CCProgressTimer *timer = CCProgressTimer::create(CCSprite::create());
    ASSERT_NE(timer, nullptr);
    stack->pushCCObject(timer, "CCProgressTimer");
    lua_setglobal(L, "timer");
    ASSERT_EQ(run("scene:addChild(timer); timer:runAction(CCProgressFromTo:create(1, 20, 60))"), "");
    frame(0.1);
    frame(0.5);
    EXPECT_NEAR(timer->getPercentage(), 40.0f, 0.01f);
    run_for(0.6);
    EXPECT_NEAR(timer->getPercentage(), 60.0f, 0.01f);
    ASSERT_EQ(run("timer:runAction(CCProgressTo:create(1, 10))"), "");
    frame(0.1);
    frame(0.5);
    // CCProgressTo takes the current percentage as its start: 60 + 0.5 x (10 - 60) = 35.
    EXPECT_NEAR(timer->getPercentage(), 35.0f, 0.01f);
    run_for(0.6);
    EXPECT_NEAR(timer->getPercentage(), 10.0f, 0.01f);
    run("timer = nil");
}

} // namespace

namespace {

TEST_F(SceneActionTest, CoverageCallsEveryInstantEaseAndGridName)
{
    const std::vector<std::string> &classes = luatest::coverageClasses("instant_ease_grid");
    // Pins the size of the group, because a shortened list would let the run below pass while
    // calling less.
    ASSERT_EQ(classes.size(), 70u);
    frame(0.1);
    const std::vector<std::string> problems = coverageRun(classes, "instant_ease_grid");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
