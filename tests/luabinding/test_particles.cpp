// Particle systems, the presets and particle batch nodes driven from Lua on the headless surface: a system
// read from a property list drawn after seeded, stepped frames, the emitter's views and copies, the quad
// system's factories and counts, and the batch node's variants and refusals.
#include "StreakLabelFixture.h"
#include "CoverageGroups.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "particle_nodes/CCParticleBatchNode.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "textures/CCTextureAtlas.h"

using namespace tern2d;
using luatest::StreakLabelTest;

namespace {

// Drives particle systems and batch nodes through Lua snippets and compares the recorded lines, in
// order, with the expected list. SetUp leaves two property lists in the script directory, a whole
// one and one cut in half, which the snippets open by bare file name. Snippet variables without
// "local" are globals, and that is how a later run or the C++ side reaches the same object after
// the first snippet has ended. One test also steps frames and compares the drawn picture with a
// stored image.
class ParticleLuaTest : public StreakLabelTest
{
protected:
    void SetUp() override
    {
        StreakLabelTest::SetUp();
        // The base SetUp has to come first, as the Lua state and scriptDir are used from here on.
        // A failed assertion leaves SetUp at once, so the fixtures would not be copied.
        ASSERT_EQ(run(luatest::kCallHelpers), "");
        std::filesystem::copy_file(testsupport::fixturePath("particles/lua_fountain.plist"),
                                   scriptDir + "/fountain.plist");
        // Cut off inside a value: not a property list.
        std::ifstream whole(scriptDir + "/fountain.plist");
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::string text((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a snippet can open the file.
        std::ofstream(scriptDir + "/truncated.plist") << text.substr(0, text.size() / 2);
    }
};

TEST_F(ParticleLuaTest, PresetsHaveTheirParticleCounts)
{
    // The class is looked up by its built name, "Fire" giving CCParticleFire, and ipairs walks the
    // list in order, so the records line up with the expected ones.
    ASSERT_EQ(run(R"(
        for _, name in ipairs({"Fire", "Fireworks", "Sun", "Galaxy", "Flower", "Meteor", "Spiral", "Explosion",
                               "Smoke", "Snow", "Rain"}) do
            local system = _G["CCParticle" .. name]:create()
            record(name, tolua.type(system), system:getTotalParticles())
        end
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "Fire CCParticleFire 250", "Fireworks CCParticleFireworks 1500",
                             "Sun CCParticleSun 350", "Galaxy CCParticleGalaxy 200",
                             "Flower CCParticleFlower 250", "Meteor CCParticleMeteor 150",
                             "Spiral CCParticleSpiral 500", "Explosion CCParticleExplosion 700",
                             "Smoke CCParticleSmoke 200", "Snow CCParticleSnow 700", "Rain CCParticleRain 1000",
                         }));
}

// Golden image: the generator is seeded right before the system starts emitting and the frames are fixed
// steps, so every particle is the same on each run; the tolerance absorbs the software rasteriser's rounding.
TEST_F(ParticleLuaTest, ASystemFromAPropertyListDrawsAfterSteppedFrames)
{
    // The system stays a global because the check after the frames runs as a separate snippet.
    ASSERT_EQ(run(R"(
        system = CCParticleSystemQuad:create("fountain.plist")
        record(tolua.type(system), system:getTotalParticles(), pos(system), n(system:getGravity().y),
               system:isBlendAdditive(), system:getTexture() ~= nil)
        scene:addChild(system)
    )"),
              "");
    std::srand(40);
    // 45 steps of 1/30 s make 1.5 s of emission. Changing the count, the step or the seed changes
    // the picture and calls for a new golden image.
    for (int i = 0; i < 45; ++i) {
        frame(1.0 / 30);
    }
    // isFull is expected to be true, so by now all 24 particles the list allows are in use.
    ASSERT_EQ(run("record(system:getParticleCount() > 10, system:isActive(), system:isFull())"), "");
    EXPECT_EQ(records(), (std::vector<std::string>{"CCParticleSystemQuad 24 32,12 -40 true true", "true true true"}));
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "particles/lua_fountain_1_5s.png", 3));
}

TEST_F(ParticleLuaTest, ViewsCopiesModesAndUnreadableLists)
{
    // The system named owned comes from new with a single reference, so its release destroys it
    // while the view is still held; reading view.r must then fail instead of touching freed
    // memory.
    ASSERT_EQ(run(R"(
        local s = CCParticleSystem:create("fountain.plist")
        -- Gravity and colours are views: writes reach the system.
        local g = s:getGravity(); g.y = -7
        local c = s:getStartColor(); c.r = 0.25
        s:getEndColorVar().a = 0.5
        record(tolua.type(g), n(s:getGravity().y), n(s:getStartColor().r), n(s:getEndColorVar().a))
        -- A view outlives its system only detached.
        local owned = CCParticleSystemQuad:new()
        local view = owned:getStartColor()
        owned:release()
        record(fails(function() return view.r end))
        -- Source position and position variance are copies.
        local sp = s:getSourcePosition(); sp.x = 99
        local pv = s:getPosVar(); pv.x = 99
        record(tolua.type(sp), n(s:getSourcePosition().x), n(s:getPosVar().x))
        s:setSourcePosition(ccp(3, 4)); s:setPosVar(ccp(1, 2)); s:setGravity(ccp(5, 6))
        record(n(s:getSourcePosition().y), n(s:getPosVar().y), n(s:getGravity().x))
        -- Every accessor touches only its own parameter, whatever the mode.
        s:setEmitterMode(kCCParticleModeRadius)
        s:setSpeed(5); s:setStartRadius(12)
        record(s:getEmitterMode(), n(s:getSpeed()), n(s:getStartRadius()))
        s:setPositionType(kCCPositionTypeGrouped); s:setPositionType(-1)
        record(s:getPositionType())
        -- Unreadable lists.
        record(CCParticleSystem:create("missing.plist"), CCParticleSystem:create("truncated.plist"),
               CCParticleSystemQuad:create("truncated.plist"), CCParticleSystem:create(nil))
        record(s:initWithFile("truncated.plist"), s:initWithFile("missing.plist"), s:initWithFile("fountain.plist"))
        -- Particle records scripts cannot have are refused.
        s:initParticle(nil); s:updateQuadWithParticle(nil, ccp(1, 1))
        local q = CCParticleSystemQuad:create()
        q:updateQuadWithParticle(nil, ccp(1, 1))
        record(q:getTotalParticles(), q:getParticleCount(), q:addParticle(), q:getParticleCount())
        record(failure(s.initParticle, s, ccp(1, 1)))
    )"),
              "");
    // One entry per record call. The view type is "const CCPoint", yet writing y through it took
    // effect, while the copies are plain CCPoint: writing 99 to them left the source x at 0 and
    // the variance x at 4. Position type -1 reads back as 0. A failed initWithFile does not spoil
    // the system, as the third call on the same one succeeds. In "150 0 true 1" the nil particle
    // calls left the count at 0, and addParticle then raised it to 1.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "const CCPoint -7 0.25 0.5",
                             "invalid 'self' in accessing variable 'r'",
                             "CCPoint 0 4",
                             "4 2 5",
                             "1 5 12",
                             "0",
                             "nil nil nil nil",
                             "false false true",
                             "150 0 true 1",
                             "error in function 'initParticle'.\n     argument #2 is 'CCPoint'; 'tCCParticle' "
                             "expected.\n",
                         }));
}

TEST_F(ParticleLuaTest, QuadSystemsMadeByScriptsAndTheirCounts)
{
    // The three ways of making a system from a script must agree: no particles yet and a retain
    // count of 1.
    ASSERT_EQ(run(R"(
        local made = {CCParticleSystemQuad:new(), CCParticleSystemQuad:new_local(), CCParticleSystemQuad()}
        for _, q in ipairs(made) do record(tolua.type(q), q:getTotalParticles(), q:retainCount()) end
        local q = made[2]
        record(q:initWithTotalParticles(-1), q:getTotalParticles(), q:initWithTotalParticles(10), q:getTotalParticles())
        q:setTotalParticles(4); local four = q:getTotalParticles()
        q:setTotalParticles(-3)
        record(four, q:getTotalParticles())
        record(failure(q.setTotalParticles, q, "x"))
        q:postStep()
        made[1]:release()
        local texture = CCTextureCache:sharedTextureCache():addImage("streak.png")
        q:setTextureWithRect(texture, CCRect(0, 0, 2, 2)); q:setDisplayFrame(CCSpriteFrame:create("streak.png", CCRect(0, 0, 4, 4)))
        record(q:getTexture() == texture)
        q:setTexture(nil); q:setBlendAdditive(true)
        local blend = q:getBlendFunc(); blend.dst = 0
        record(q:isBlendAdditive(), q:getBlendFunc().dst)
        q:setBlendFunc(blend); record(q:getBlendFunc().dst, q:isBlendAdditive())
    )"),
              "");
    // Negative totals become 0: init with -1 succeeds with 0 particles, and setting -3 after 4
    // gives 0. getBlendFunc hands out a copy, so blend.dst = 0 leaves the system at 1 and
    // additive; once setBlendFunc stores that copy, dst reads 0 and the system is no longer
    // additive.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "CCParticleSystemQuad 0 1", "CCParticleSystemQuad 0 1", "CCParticleSystemQuad 0 1",
                             "true 0 true 10", "4 0",
                             "error in function 'setTotalParticles'.\n     argument #2 is 'string'; 'number' "
                             "expected.\n",
                             "true", "true 1", "0 false",
                         }));
}

TEST_F(ParticleLuaTest, BatchNodeCapacityVariantsAndRefusals)
{
    // The globals batch and small are read again from C++ below. Leaving out the capacity is
    // allowed, but an explicit nil in its place is an argument error, not a request for the
    // default.
    ASSERT_EQ(run(R"(
        batch = CCParticleBatchNode:create("streak.png")
        record(tolua.type(batch), tolua.type(batch.__CCTextureProtocol__), batch:getTexture() ~= nil)
        record(failure(CCParticleBatchNode.create, CCParticleBatchNode, "streak.png", nil))
        record(CCParticleBatchNode:create("missing.png"), CCParticleBatchNode:createWithTexture(nil))
        small = CCParticleBatchNode:createWithTexture(batch:getTexture(), -5)
        scene:addChild(batch)
        local a = CCParticleSystemQuad:create("fountain.plist")
        a:setTag(7)
        batch:addChild(a)
        record(a:getBatchNode() == batch, a:getTag(), a:getZOrder(), batch:getChildrenCount())
        local b = CCParticleSystemQuad:create("fountain.plist")
        batch:addChild(b, 2)
        local c = CCParticleSystemQuad:create("fountain.plist")
        batch:addChild(c, -1, 9)
        record(b:getZOrder(), c:getTag(), batch:getChildren():indexOfObject(c))
        batch:reorderChild(c, 5)
        record(batch:getChildren():indexOfObject(c))
        -- What the batch node refuses: other nodes, indices outside its children or its atlas.
        batch:addChild(CCNode:create()); batch:addChild(CCSprite:create("streak.png"), 1, 1)
        batch:removeChildAtIndex(3, true); batch:disableParticle(100000)
        record(batch:getChildrenCount())
        batch:removeChildAtIndex(-1, true)
        batch:disableParticle(-1)
        record(batch:getChildrenCount(), a:getBatchNode())
        batch:removeChild(b, true)
        record(batch:getChildrenCount(), b:getBatchNode())
        local d = CCParticleSystemQuad:create("fountain.plist")
        batch:insertChild(d, 0)
        batch:removeAllChildrenWithCleanup(true)
        record(batch:getChildrenCount())
        local blend = batch:getBlendFunc(); blend.src = 1; batch:setBlendFunc(blend)
        batch:setTexture(batch:getTexture())
        record(batch:getBlendFunc().src)
    )"),
              "");
    // The children sort by z order: with a at 0, b at 2 and c at -1, c has index 0, and after
    // moving to 5 it has index 2. The plain node, the sprite and index 3 of three children change
    // nothing, so the count stays 3. Index -1 does remove a child: it acts as index 0, which is a
    // at that point, hence the count of 2 and a's batch node being nil. Removing b leaves 1.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "CCParticleBatchNode CCTextureProtocol true",
                             "error in function 'create'.\n     argument #3 is 'nil'; 'number' expected.\n",
                             "nil nil",
                             "true 7 0 1",
                             "2 9 0",
                             "2",
                             "3",
                             "2 nil",
                             "1 nil",
                             "0",
                             "1",
                         }));
    // Both pointers are asserted before use, so a snippet that failed to make a node ends the test
    // here.
    CCParticleBatchNode *batch = globalObject<CCParticleBatchNode>("batch");
    CCParticleBatchNode *small = globalObject<CCParticleBatchNode>("small");
    ASSERT_NE(batch, nullptr);
    ASSERT_NE(small, nullptr);
    // 500 is the capacity when the script gives none; the -5 passed for small ends up as 0.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 500u);
    EXPECT_EQ(small->getTextureAtlas()->getCapacity(), 0u);
    frame(0.1); // the batch draws what is left
}

} // namespace

namespace {

TEST_F(ParticleLuaTest, CoverageCallsEveryMenuParallaxAndParticleName)
{
    const std::vector<std::string> &classes = luatest::coverageClasses("menus_particles");
    // The run returns its problems as a list, so a failure prints them all together instead of
    // stopping at the first.
    const std::vector<std::string> problems = coverageRun(classes, "menus_particles");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
