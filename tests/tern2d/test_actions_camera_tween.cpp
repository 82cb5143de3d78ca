// Orbit camera and tween actions: values at given times, reverse, copy, and targets of the wrong kind.
// The progress actions are tested with the progress timer they drive.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "CCCamera.h"
#include "CCDirector.h"
#include "actions/CCActionCamera.h"
#include "actions/CCActionTween.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;

namespace {

// Orbit radii are counted in multiples of this length. A default eye sits one unit up the z axis,
// so a radius of 1 places the eye about 1.19e-7 from the centre.
const float kZEye = FLT_EPSILON;

// Serves as the action's target and as its delegate at once, which a tween needs. Received values
// are kept in call order.
class TweenedNode : public CCNode, public CCActionTweenDelegate
{
public:
    static TweenedNode *create()
    {
        // The node is left to the autorelease pool, so tests neither retain nor release it. It
        // stays usable until TearDown pops the pool.
        TweenedNode *ret = new TweenedNode();
        ret->init();
        ret->autorelease();
        return ret;
    }
    // The key is copied into a std::string, so the record does not depend on how long the action's
    // key lives.
    void updateTweenAction(float value, const char *key) override { calls.emplace_back(value, key); }

    std::vector<std::pair<float, std::string>> calls;
};

class CameraTweenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCDirector::sharedDirector();
        node = CCNode::create();
        // This reference keeps the node alive for the whole test. TearDown gives it back before it
        // pops the pool.
        node->retain();
    }
    void TearDown() override
    {
        node->release();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // One tolerance serves the three axes, so the caller must fit it to the size of the orbit.
    // With 1e-5 an eye only kZEye away could not be told from the centre.
    void expectEye(float x, float y, float z, float tolerance)
    {
        float ex, ey, ez;
        node->getCamera()->getEyeXYZ(&ex, &ey, &ez);
        EXPECT_NEAR(x, ex, tolerance);
        EXPECT_NEAR(y, ey, tolerance);
        EXPECT_NEAR(z, ez, tolerance);
    }

    CCNode *node = nullptr;
};

// ---- orbit camera

TEST_F(CameraTweenTest, SphericalRadiusOfADefaultCamera)
{
    CCOrbitCamera *orbit = CCOrbitCamera::create(1, 1, 0, 0, 0, 0, 0);
    // The angles are read from the target's camera, so the action has to be started before it is
    // asked.
    orbit->startWithTarget(node);
    // No expected result is -1, so an output left unwritten fails the checks.
    float radius = -1, zenith = -1, azimuth = -1;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_EQ(1.0f, radius);
    EXPECT_EQ(0.0f, zenith);
    EXPECT_EQ(0.0f, azimuth);

    // An eye on the negative x side takes the azimuth from the other half circle.
    node->getCamera()->setEyeXYZ(-3 * kZEye, 0, 0);
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_NEAR(3.0f, radius, 1e-5f);
    EXPECT_NEAR(3.1415927f / 2, zenith, 1e-6f);
    EXPECT_NEAR(3.1415927f, azimuth, 1e-6f);
}

// The angle from the z axis goes from 0 to 180 degrees at radius 1. Halfway it is 90 degrees,
// which puts the eye on the positive x axis, and at the end the eye is below the centre.
TEST_F(CameraTweenTest, OrbitHalfTurnOverTheTop)
{
    CCOrbitCamera *orbit = CCOrbitCamera::create(1, 1, 0, 0, 180, 0, 0);
    orbit->startWithTarget(node);
    const float tol = kZEye * 1e-5f;
    orbit->update(0);
    expectEye(0, 0, kZEye, tol);
    orbit->update(0.5f);
    expectEye(kZEye, 0, 0, tol);
    orbit->update(1);
    expectEye(0, 0, -kZEye, tol);
}

TEST_F(CameraTweenTest, OrbitAroundTheCentreWithRadiusAndAngleXChanging)
{
    // A radius large enough to be seen next to a centre away from the origin.
    const float unit = 1e6f * kZEye;
    // One unit here is about 0.119. A bare kZEye would vanish when added to 10, 20 or 30 in float.
    node->getCamera()->setCenterXYZ(10, 20, 30);
    CCOrbitCamera *orbit = CCOrbitCamera::create(2, 1e6f, 1e6f, 90, 0, 0, 90);
    orbit->startWithTarget(node);
    orbit->update(0);
    expectEye(10 + unit, 20, 30, 1e-5f);
    orbit->update(0.5f); // radius 1.5 units, 45 degrees round
    // At 45 degrees sine and cosine are both sqrt(0.5), so x and y move by 1.5 * 0.119 * 0.707,
    // about 0.126 each.
    expectEye(10 + 1.5f * unit * std::sqrt(0.5f), 20 + 1.5f * unit * std::sqrt(0.5f), 30, 1e-5f);
    orbit->update(1);
    expectEye(10, 20 + 2 * unit, 30, 1e-5f);
}

TEST_F(CameraTweenTest, OrbitCreatedWithNotANumberContinuesFromTheCamera)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    node->getCamera()->setEyeXYZ(0, 2, 0);
    // NaN stands for "take this from the camera" for the radius and both angles. The eye at (0, 2,
    // 0) gives 90 degrees round the z axis, and the change of 90 ends at 180, which is (-2, 0, 0).
    CCOrbitCamera *orbit = CCOrbitCamera::create(1, nan, 0, nan, 0, nan, 90);
    orbit->startWithTarget(node);
    orbit->update(0);
    expectEye(0, 2, 0, 1e-5f);
    orbit->update(1); // a quarter turn further round the z axis
    expectEye(-2, 0, 0, 1e-5f);
}

TEST_F(CameraTweenTest, OrbitReverseRunsThisVeryActionBackwards)
{
    CCOrbitCamera *orbit = CCOrbitCamera::create(1, 1, 0, 0, 180, 0, 0);
    CCActionInterval *rev = orbit->reverse();
    ASSERT_NE(nullptr, rev);
    EXPECT_EQ(typeid(CCReverseTime), typeid(*rev));
    EXPECT_EQ(1.0f, rev->getDuration());
    rev->startWithTarget(node);
    EXPECT_EQ(node, orbit->getTarget()) << "the wrapper drives the orbit itself, not a copy";
    // The wrapper passes on 1 - t, so its time 0 is the orbit's end below the centre.
    rev->update(0);
    expectEye(0, 0, -kZEye, kZEye * 1e-5f);
    rev->update(1);
    expectEye(0, 0, kZEye, kZEye * 1e-5f);
}

TEST_F(CameraTweenTest, OrbitCopyKeepsTheCreationValues)
{
    CCOrbitCamera *orbit = CCOrbitCamera::create(3, 1e6f, 0, 90, 0, 0, 90);
    orbit->setTag(4);
    CCOrbitCamera *copy = static_cast<CCOrbitCamera *>(orbit->copy());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(typeid(CCOrbitCamera), typeid(*copy));
    EXPECT_EQ(3.0f, copy->getDuration());
    EXPECT_EQ(4, copy->getTag());
    // Only the copy is started, so the eye can reach the y axis only if the copy holds the radius,
    // the angles and their changes itself.
    copy->startWithTarget(node);
    copy->update(1);
    expectEye(0, 1e6f * kZEye, 0, 1e-5f);
    // A copy comes back owned by the caller and not autoreleased, unlike an action from create.
    copy->release();
}

TEST_F(CameraTweenTest, SphericalRadiusWithoutATargetAnswersZero)
{
    CCOrbitCamera *orbit = CCOrbitCamera::create(1, 1, 0, 0, 0, 0, 0);
    float radius = -1, zenith = -1, azimuth = -1;
    // Capture has to begin before the call, since the message goes to standard output during it.
    testing::internal::CaptureStdout();
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0.0f, radius);
    EXPECT_EQ(0.0f, zenith);
    EXPECT_EQ(0.0f, azimuth);
    EXPECT_NE(std::string::npos, log.find("Tern2d: CCOrbitCamera::sphericalRadius: the action is not running")) << log;
}

// ---- tween

TEST_F(CameraTweenTest, TweenGivesTheDelegateValuesWithTheKey)
{
    TweenedNode *target = TweenedNode::create();
    CCActionTween *tween = CCActionTween::create(1, "zoom", 1, 3);
    ASSERT_NE(nullptr, tween);
    EXPECT_EQ("zoom", tween->getKey());
    tween->startWithTarget(target);
    for (float t : {0.0f, 0.5f, 1.0f})
        tween->update(t);
    // Halfway gives 1 + (3 - 1) * 0.5 = 2. These floats are exact, so the pairs can be compared
    // without a tolerance.
    const std::vector<std::pair<float, std::string>> expected = {{1.0f, "zoom"}, {2.0f, "zoom"}, {3.0f, "zoom"}};
    EXPECT_EQ(expected, target->calls);

    // Ends exactly on `to` even where from + delta would round.
    target->calls.clear();
    CCActionTween *awkward = CCActionTween::create(1, "k", 0.1f, 0.7f);
    awkward->startWithTarget(target);
    awkward->update(1);
    ASSERT_EQ(1u, target->calls.size());
    EXPECT_EQ(0.7f, target->calls[0].first);
}

TEST_F(CameraTweenTest, TweenReverseAndCopy)
{
    TweenedNode *target = TweenedNode::create();
    CCActionTween *tween = CCActionTween::create(2, "opacity", 10, 30);
    tween->setTag(9);

    // The reverse swaps the ends and keeps the key and duration, so its time 0 gives 30 and its
    // time 1 gives 10.
    CCActionInterval *rev = tween->reverse();
    ASSERT_NE(nullptr, rev);
    EXPECT_EQ(2.0f, rev->getDuration());
    rev->startWithTarget(target);
    rev->update(0);
    rev->update(1);

    CCActionTween *copy = static_cast<CCActionTween *>(tween->copy());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(typeid(CCActionTween), typeid(*copy));
    EXPECT_EQ(9, copy->getTag());
    EXPECT_EQ(2.0f, copy->getDuration());
    copy->startWithTarget(target);
    copy->update(0);
    copy->update(0.5f);
    copy->update(1);
    copy->release();

    // Both actions write to the same node: the first two entries come from the reverse, the last
    // three from the copy.
    const std::vector<std::pair<float, std::string>> expected = {
        {30.0f, "opacity"}, {10.0f, "opacity"}, {10.0f, "opacity"}, {20.0f, "opacity"}, {30.0f, "opacity"}};
    EXPECT_EQ(expected, target->calls);
}

TEST_F(CameraTweenTest, TweenBadInput)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, CCActionTween::create(1, nullptr, 0, 1));
    CCActionTween *tween = CCActionTween::create(1, "width", 0, 1);
    tween->startWithTarget(node); // a plain node cannot be tweened
    // The first step after a start only sets the clock to 0. The second brings it to the full
    // second, so the action finishes although no value could be delivered.
    tween->step(0);
    tween->step(1);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(tween->isDone());
    EXPECT_NE(std::string::npos, log.find("Tern2d: CCActionTween::create: no key, refused")) << log;
    EXPECT_NE(std::string::npos, log.find("Tern2d: CCActionTween: the target is not a tween delegate, \"width\""))
        << log;
}

} // namespace
