// Easing wrappers: curve values, the reverse map, the copy rule, start/stop forwarding and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "CCDirector.h"
#include "actions/CCActionEase.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;

namespace {

// Records the progress values it is given; its reverse (when reversible) lasts half as long, so a test
// can tell the reversed inner action from the original.
class Recorder : public CCActionInterval
{
public:
    // The returned recorder belongs to the autorelease pool, so a test that reads it after the
    // pool is popped must take its own reference first.
    static Recorder *create(float d, bool reversible = true)
    {
        // Comes into being with one reference, which autorelease() below hands to the pool.
        Recorder *ret = new Recorder();
        ret->initWithDuration(d);
        ret->reversible = reversible;
        ret->autorelease();
        return ret;
    }
    // Stores the value exactly as received, with no clamping, so curves that leave [0, 1] stay
    // visible to the tests.
    void update(float t) override { updates.push_back(t); }
    // Halving turns a duration of 2 into 1, which ReverseMap checks. The reversed recorder is
    // itself reversible, because create() is called with its default second argument.
    CCActionInterval *reverse() override { return reversible ? create(m_fDuration / 2) : nullptr; }
    // Follows the zone protocol: a zone that already carries an object means a subclass allocated
    // it and only the fields need filling. Otherwise this level allocates, and passes its own
    // object up so that the base class fills that one instead of making another.
    CCObject *copyWithZone(CCZone *zone) override
    {
        CCZone ownZone;
        Recorder *copy;
        if (zone && zone->copyObject) {
            copy = static_cast<Recorder *>(zone->copyObject);
        } else {
            copy = new Recorder();
            // The zone lives on the stack and is only needed while the base call below runs. The
            // new object is returned with its initial reference, for the caller to release.
            ownZone.copyObject = copy;
            zone = &ownZone;
        }
        CCActionInterval::copyWithZone(zone);
        // The updates and the wrapper link are deliberately left out of the copy. A copied
        // recorder starts with an empty list, which the copy test relies on when it expects
        // exactly one entry after one update.
        copy->reversible = reversible;
        return copy;
    }
    void stop() override
    {
        // Reads the wrapper's target before doing its own stop, so the stored value shows what
        // state the wrapper was in at the moment it forwarded the call. It stays null if no
        // wrapper was set or its target was already cleared.
        if (wrapper)
            targetOfWrapperAtStop = wrapper->getTarget();
        CCActionInterval::stop();
    }

    std::vector<float> updates;
    bool reversible = true;
    // Plain pointer without a reference: the wrapper already retains this action, so retaining it
    // back would make a cycle that never frees.
    CCAction *wrapper = nullptr;
    CCNode *targetOfWrapperAtStop = nullptr;
};

using Factory = std::function<CCActionInterval *(CCActionInterval *)>;

// Pairs a class name with a way to build that class around a given inner action, so one loop can
// check a rule on every class.
struct NamedFactory
{
    // Must match the class name exactly: the copy test compares it with "CCActionEase", and the
    // null test looks for it in the logged message.
    const char *name;
    Factory make;
};

// Every easing class, with the parameters the tests below expect.
const std::vector<NamedFactory> &allFactories()
{
    // Built once, on first use. Rate 2 and period 0.4 are repeated as literals in the copy test,
    // so change both places together. The period differs from the default 0.3, so a copy that fell
    // back to the default would be noticed.
    static const std::vector<NamedFactory> factories = {
        {"CCActionEase", [](CCActionInterval *a) { return CCActionEase::create(a); }},
        {"CCEaseRateAction", [](CCActionInterval *a) { return CCEaseRateAction::create(a, 2); }},
        {"CCEaseIn", [](CCActionInterval *a) { return CCEaseIn::create(a, 2); }},
        {"CCEaseOut", [](CCActionInterval *a) { return CCEaseOut::create(a, 2); }},
        {"CCEaseInOut", [](CCActionInterval *a) { return CCEaseInOut::create(a, 2); }},
        {"CCEaseExponentialIn", [](CCActionInterval *a) { return CCEaseExponentialIn::create(a); }},
        {"CCEaseExponentialOut", [](CCActionInterval *a) { return CCEaseExponentialOut::create(a); }},
        {"CCEaseExponentialInOut", [](CCActionInterval *a) { return CCEaseExponentialInOut::create(a); }},
        {"CCEaseSineIn", [](CCActionInterval *a) { return CCEaseSineIn::create(a); }},
        {"CCEaseSineOut", [](CCActionInterval *a) { return CCEaseSineOut::create(a); }},
        {"CCEaseSineInOut", [](CCActionInterval *a) { return CCEaseSineInOut::create(a); }},
        {"CCEaseElastic", [](CCActionInterval *a) { return CCEaseElastic::create(a, 0.4f); }},
        {"CCEaseElasticIn", [](CCActionInterval *a) { return CCEaseElasticIn::create(a, 0.4f); }},
        {"CCEaseElasticOut", [](CCActionInterval *a) { return CCEaseElasticOut::create(a, 0.4f); }},
        {"CCEaseElasticInOut", [](CCActionInterval *a) { return CCEaseElasticInOut::create(a, 0.4f); }},
        {"CCEaseBounce", [](CCActionInterval *a) { return CCEaseBounce::create(a); }},
        {"CCEaseBounceIn", [](CCActionInterval *a) { return CCEaseBounceIn::create(a); }},
        {"CCEaseBounceOut", [](CCActionInterval *a) { return CCEaseBounceOut::create(a); }},
        {"CCEaseBounceInOut", [](CCActionInterval *a) { return CCEaseBounceInOut::create(a); }},
        {"CCEaseBackIn", [](CCActionInterval *a) { return CCEaseBackIn::create(a); }},
        {"CCEaseBackOut", [](CCActionInterval *a) { return CCEaseBackOut::create(a); }},
        {"CCEaseBackInOut", [](CCActionInterval *a) { return CCEaseBackInOut::create(a); }},
    };
    return factories;
}

// Gives each test a live node as target and empties the autorelease pool afterwards, so objects
// from one test do not linger into the next.
class EaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCDirector::sharedDirector();
        node = CCNode::create();
        // An extra reference lets the node survive a pool drain in the middle of a test, as in
        // WrapperKeepsItsInnerActionAlive, so that TearDown can still use it.
        node->retain();
    }
    void TearDown() override
    {
        // Gives back the reference taken in SetUp; the pop that follows drops the pool's own
        // references, including those to the actions a test created.
        node->release();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // The value an easing action passes to its inner action for time t.
    float eased(const Factory &make, float t)
    {
        // Calls update() directly on a wrapper that was never started, so the result depends only
        // on the curve and not on ticking or a target. A fresh recorder each time keeps the count
        // at one.
        Recorder *inner = Recorder::create(1);
        CCActionInterval *ease = make(inner);
        ease->update(t);
        EXPECT_EQ(1u, inner->updates.size());
        // The check above does not end the function, so an empty list must be handled here. -1000
        // lies far from every expected curve value and makes the caller's comparison fail too.
        return inner->updates.empty() ? -1000.0f : inner->updates.back();
    }

    CCNode *node = nullptr;
};

// ---- curves

struct CurveCase
{
    // Label shown with a failure, through SCOPED_TRACE; it has no effect on the check.
    const char *name;
    Factory make;
    float t;
    float expected;
    bool exact; // single-precision equality; otherwise within 1e-5
};

// Pins each curve at its ends and at chosen points between. Ends are compared exactly because a
// finished action must land on a known value, even where that value is not quite 0 or 1.
TEST_F(EaseTest, CurveValues)
{
    // Some values worked out: rate 2 in gives 0.5 squared = 0.25, and out gives the root of 0.25 =
    // 0.5. Exponential in at 0.5 is 2^-5 - 0.001 = 0.03025. Bounce out at 0.2 is 7.5625 * 0.04 =
    // 0.3025, and bounce in mirrors it, so at 0.8 it is 1 - 0.3025 = 0.6975. Bounce in-out at 0.25
    // is half of 1 - 0.765625, which is 0.1171875.
    const std::vector<CurveCase> cases = {
        // pass-through wrappers
        {"ease", [](CCActionInterval *a) { return CCActionEase::create(a); }, 0.3f, 0.3f, true},
        {"rate", [](CCActionInterval *a) { return CCEaseRateAction::create(a, 3); }, 0.3f, 0.3f, true},
        {"elastic", [](CCActionInterval *a) { return CCEaseElastic::create(a, 0.3f); }, 0.3f, 0.3f, true},
        {"bounce", [](CCActionInterval *a) { return CCEaseBounce::create(a); }, 0.3f, 0.3f, true},
        // rate curves
        {"in rate 2", [](CCActionInterval *a) { return CCEaseIn::create(a, 2); }, 0.5f, 0.25f, true},
        {"out rate 2", [](CCActionInterval *a) { return CCEaseOut::create(a, 2); }, 0.25f, 0.5f, true},
        {"in-out rate 2, first half", [](CCActionInterval *a) { return CCEaseInOut::create(a, 2); }, 0.25f, 0.125f,
         true},
        {"in-out rate 2, second half", [](CCActionInterval *a) { return CCEaseInOut::create(a, 2); }, 0.75f,
         0.875f, true},
        // exponential: neither in nor in-out reaches its ends exactly
        {"exp in 0", [](CCActionInterval *a) { return CCEaseExponentialIn::create(a); }, 0, 0, true},
        {"exp in 1", [](CCActionInterval *a) { return CCEaseExponentialIn::create(a); }, 1, 0.999f, true},
        {"exp in 0.5", [](CCActionInterval *a) { return CCEaseExponentialIn::create(a); }, 0.5f, 0.03025f, false},
        {"exp out 0", [](CCActionInterval *a) { return CCEaseExponentialOut::create(a); }, 0, 0, true},
        {"exp out 1", [](CCActionInterval *a) { return CCEaseExponentialOut::create(a); }, 1, 1, true},
        {"exp out 0.5", [](CCActionInterval *a) { return CCEaseExponentialOut::create(a); }, 0.5f, 0.96875f, true},
        {"exp in-out 0", [](CCActionInterval *a) { return CCEaseExponentialInOut::create(a); }, 0, 0.00048828125f,
         true},
        {"exp in-out 1", [](CCActionInterval *a) { return CCEaseExponentialInOut::create(a); }, 1, 0.99951171875f,
         true},
        {"exp in-out 0.5", [](CCActionInterval *a) { return CCEaseExponentialInOut::create(a); }, 0.5f, 0.5f, true},
        // sine
        {"sine in 1", [](CCActionInterval *a) { return CCEaseSineIn::create(a); }, 1, 1, true},
        {"sine out 1", [](CCActionInterval *a) { return CCEaseSineOut::create(a); }, 1, 1, true},
        {"sine in-out 1", [](CCActionInterval *a) { return CCEaseSineInOut::create(a); }, 1, 1, true},
        {"sine in 0", [](CCActionInterval *a) { return CCEaseSineIn::create(a); }, 0, 0, true},
        {"sine in 0.5", [](CCActionInterval *a) { return CCEaseSineIn::create(a); }, 0.5f, 0.29289322f, false},
        {"sine out 0.5", [](CCActionInterval *a) { return CCEaseSineOut::create(a); }, 0.5f, 0.70710678f, false},
        {"sine in-out 0.25", [](CCActionInterval *a) { return CCEaseSineInOut::create(a); }, 0.25f, 0.14644661f,
         false},
        // elastic: exact ends, overshoot between
        {"elastic in 0", [](CCActionInterval *a) { return CCEaseElasticIn::create(a); }, 0, 0, true},
        {"elastic in 1", [](CCActionInterval *a) { return CCEaseElasticIn::create(a); }, 1, 1, true},
        {"elastic in 0.5 dips below 0", [](CCActionInterval *a) { return CCEaseElasticIn::create(a); }, 0.5f,
         -0.015625f, false},
        {"elastic out 0", [](CCActionInterval *a) { return CCEaseElasticOut::create(a); }, 0, 0, true},
        {"elastic out 1", [](CCActionInterval *a) { return CCEaseElasticOut::create(a); }, 1, 1, true},
        {"elastic out 0.5 rises above 1", [](CCActionInterval *a) { return CCEaseElasticOut::create(a); }, 0.5f,
         1.015625f, false},
        {"elastic in-out 0", [](CCActionInterval *a) { return CCEaseElasticInOut::create(a); }, 0, 0, true},
        {"elastic in-out 1", [](CCActionInterval *a) { return CCEaseElasticInOut::create(a); }, 1, 1, true},
        {"elastic in-out 0.75", [](CCActionInterval *a) { return CCEaseElasticInOut::create(a); }, 0.75f,
         1.0078125f, false},
        // bounce
        {"bounce in 0", [](CCActionInterval *a) { return CCEaseBounceIn::create(a); }, 0, 0, true},
        {"bounce in 1", [](CCActionInterval *a) { return CCEaseBounceIn::create(a); }, 1, 1, true},
        {"bounce out 0", [](CCActionInterval *a) { return CCEaseBounceOut::create(a); }, 0, 0, true},
        {"bounce out 1", [](CCActionInterval *a) { return CCEaseBounceOut::create(a); }, 1, 1, true},
        {"bounce out first arch", [](CCActionInterval *a) { return CCEaseBounceOut::create(a); }, 0.2f, 0.3025f,
         false},
        {"bounce out second arch", [](CCActionInterval *a) { return CCEaseBounceOut::create(a); }, 0.5f,
         0.765625f, false},
        {"bounce out third arch", [](CCActionInterval *a) { return CCEaseBounceOut::create(a); }, 0.8f, 0.94, false},
        {"bounce out last arch", [](CCActionInterval *a) { return CCEaseBounceOut::create(a); }, 0.95f,
         0.98453125f, false},
        {"bounce in 0.8", [](CCActionInterval *a) { return CCEaseBounceIn::create(a); }, 0.8f, 0.6975f, false},
        {"bounce in-out 0", [](CCActionInterval *a) { return CCEaseBounceInOut::create(a); }, 0, 0, true},
        {"bounce in-out 0.5", [](CCActionInterval *a) { return CCEaseBounceInOut::create(a); }, 0.5f, 0.5f, true},
        {"bounce in-out 1", [](CCActionInterval *a) { return CCEaseBounceInOut::create(a); }, 1, 1, true},
        {"bounce in-out 0.25", [](CCActionInterval *a) { return CCEaseBounceInOut::create(a); }, 0.25f, 0.1171875f,
         false},
        // back: exact at the far end, outside [0, 1] between
        {"back in 1", [](CCActionInterval *a) { return CCEaseBackIn::create(a); }, 1, 1, true},
        {"back in 0.5 pulls below 0", [](CCActionInterval *a) { return CCEaseBackIn::create(a); }, 0.5f, -0.0876975f,
         false},
        {"back out 0", [](CCActionInterval *a) { return CCEaseBackOut::create(a); }, 0, 0, true},
        {"back out 0.5 overshoots 1", [](CCActionInterval *a) { return CCEaseBackOut::create(a); }, 0.5f,
         1.0876975f, false},
        {"back in-out 1", [](CCActionInterval *a) { return CCEaseBackInOut::create(a); }, 1, 1, true},
        {"back in-out 0.25", [](CCActionInterval *a) { return CCEaseBackInOut::create(a); }, 0.25f, -0.09968184f,
         false},
        {"back in-out 0.75", [](CCActionInterval *a) { return CCEaseBackInOut::create(a); }, 0.75f, 1.0996818f,
         false},
    };
    for (const CurveCase &c : cases) {
        SCOPED_TRACE(c.name);
        float v = eased(c.make, c.t);
        // Exact equality suits values such as 0.96875 that a float holds without rounding, and
        // ends that are returned as constants. Results of sine or of several rounded steps get the
        // tolerance.
        if (c.exact)
            EXPECT_EQ(c.expected, v);
        else
            EXPECT_NEAR(c.expected, v, 1e-5f);
    }
}

// A period of 0 is accepted at creation and only replaced when a value strictly between the ends
// is computed.
TEST_F(EaseTest, ElasticInOutReplacesAZeroPeriodOnItsFirstInnerUpdate)
{
    Recorder *inner = Recorder::create(1);
    CCEaseElasticInOut *ease = CCEaseElasticInOut::create(inner, 0);
    // Both ends have to be tried before 0.5, because that update changes the stored period and the
    // check for 0 would no longer hold.
    ease->update(0);
    ease->update(1);
    EXPECT_EQ(0.0f, ease->getPeriod()) << "the ends pass through without touching the period";
    ease->update(0.5f);
    // The replacement is the default 0.3 scaled by 1.5, computed in single precision like the
    // expected value here.
    EXPECT_EQ(0.3f * 1.5f, ease->getPeriod());
    EXPECT_FLOAT_EQ(0.45000002f, ease->getPeriod());
    // A zero period left in the calculation could surface as NaN, so the value that reached the
    // inner action is checked as well as the getter.
    EXPECT_FALSE(std::isnan(inner->updates.back()));

    // In and out use the period as given, and default to 0.3.
    EXPECT_EQ(0.3f, CCEaseElasticIn::create(inner)->getPeriod());
    // Several wrappers may share one inner action here because none of them is run; only the
    // stored default is read.
    EXPECT_EQ(0.3f, CCEaseElasticOut::create(inner)->getPeriod());
    EXPECT_EQ(0.3f, CCEaseElasticInOut::create(inner)->getPeriod());
}

// The curve is made of four parabolas, so a wrong offset in any of them would show as a jump where
// two meet. The first arch, 7.5625 * t * t, gives exactly 1 at t = 1 / 2.75.
TEST_F(EaseTest, BounceTimeArchesMeetAtTheThresholds)
{
    CCEaseBounce *bounce = CCEaseBounce::create(Recorder::create(1));
    EXPECT_EQ(0.0f, bounce->bounceTime(0));
    EXPECT_EQ(1.0f, bounce->bounceTime(1));
    // Each arch ends where the next one starts (1, 1, 1 at the thresholds from both sides).
    for (double threshold : {1 / 2.75, 2 / 2.75, 2.5 / 2.75}) {
        // The tolerance covers the slope: the first arch climbs at about 5.5 per unit near its
        // end, so 1e-4 before the threshold it is about 0.00055 below 1, well inside 0.002.
        float below = bounce->bounceTime(static_cast<float>(threshold) - 1e-4f);
        float above = bounce->bounceTime(static_cast<float>(threshold) + 1e-4f);
        EXPECT_NEAR(1.0f, below, 2e-3f) << threshold;
        EXPECT_NEAR(1.0f, above, 2e-3f) << threshold;
    }
}

// ---- running

TEST_F(EaseTest, RunsTheInnerActionOverItsOwnDurationWithBentTime)
{
    Recorder *inner = Recorder::create(2);
    CCEaseIn *ease = CCEaseIn::create(inner, 2);
    // No duration was given to the wrapper, so it must have taken the 2 seconds from the inner
    // action.
    EXPECT_EQ(2.0f, ease->getDuration());
    EXPECT_EQ(inner, ease->getInnerAction());

    ease->startWithTarget(node);
    // Starting the wrapper has to start the inner action on the same node, or the inner action
    // would update with no target.
    EXPECT_EQ(node, inner->getTarget());
    ease->step(0.1f); // first tick: update(0)
    // The 0.1 of the first tick is not counted, so elapsed time is now 1 of 2. Progress 0.5 bent
    // by rate 2 gives 0.25; had the 0.1 counted, it would be 0.55 squared, or 0.3025.
    ease->step(1.0f);
    EXPECT_FALSE(ease->isDone());
    // Elapsed time reaches 2 of 2, so progress is 1, the curve leaves it at 1 and the action is
    // done.
    ease->step(1.0f);
    EXPECT_TRUE(ease->isDone());
    EXPECT_EQ((std::vector<float>{0.0f, 0.25f, 1.0f}), inner->updates);
}

TEST_F(EaseTest, StopStopsTheInnerActionBeforeClearingTheWrapperTarget)
{
    Recorder *inner = Recorder::create(1);
    CCEaseSineOut *ease = CCEaseSineOut::create(inner);
    // Has to be set before stop(), since the recorder looks at the wrapper only from inside its
    // own stop().
    inner->wrapper = ease;
    ease->startWithTarget(node);
    ease->stop();
    // Had the wrapper cleared its own target first, the recorder would have seen null here. An
    // inner action may therefore still rely on the wrapper's target while it stops.
    EXPECT_EQ(node, inner->targetOfWrapperAtStop);
    EXPECT_EQ(nullptr, inner->getTarget());
    EXPECT_EQ(nullptr, ease->getTarget());
}

TEST_F(EaseTest, WrapperKeepsItsInnerActionAlive)
{
    Recorder *inner = Recorder::create(1);
    // The test's own reference keeps the recorder alive to the end, so its count can still be read
    // after the wrapper is gone.
    inner->retain();
    unsigned int before = inner->retainCount();
    CCActionEase *ease = CCActionEase::create(inner);
    EXPECT_EQ(before + 1, inner->retainCount());
    // Without this the pop below would destroy the wrapper as well, and the release after it would
    // touch a dead object.
    ease->retain();
    CCPoolManager::sharedPoolManager()->pop(); // drains the autoreleased references
    ease->release();
    // The count went from 2 (pool and test) to 3 with the wrapper, back to 2 at the pop and to 1
    // when the wrapper was destroyed. Only the test's reference is left.
    EXPECT_EQ(1u, inner->retainCount());
    inner->release();
}

// ---- reverse

struct ReverseCase
{
    const char *name;
    Factory make;
    // A reference is enough, because type_info objects live until the program ends.
    const std::type_info &reversedClass;
    float expectedParameter; // rate or period of the reverse; 0 when the class has neither
};

// Covers three patterns: in and out classes that swap, symmetric classes that return their own
// type, and rate classes that keep their type but invert the rate, so 4 becomes 0.25 and 2 becomes
// 0.5. In-out is symmetric already and keeps rate 2.
TEST_F(EaseTest, ReverseMap)
{
    const std::vector<ReverseCase> cases = {
        {"ease", [](CCActionInterval *a) { return CCActionEase::create(a); }, typeid(CCActionEase), 0},
        {"rate", [](CCActionInterval *a) { return CCEaseRateAction::create(a, 4); }, typeid(CCEaseRateAction),
         0.25f},
        {"in", [](CCActionInterval *a) { return CCEaseIn::create(a, 2); }, typeid(CCEaseIn), 0.5f},
        {"out", [](CCActionInterval *a) { return CCEaseOut::create(a, 2); }, typeid(CCEaseOut), 0.5f},
        {"in-out keeps its rate", [](CCActionInterval *a) { return CCEaseInOut::create(a, 2); },
         typeid(CCEaseInOut), 2},
        {"exp in", [](CCActionInterval *a) { return CCEaseExponentialIn::create(a); }, typeid(CCEaseExponentialOut),
         0},
        {"exp out", [](CCActionInterval *a) { return CCEaseExponentialOut::create(a); }, typeid(CCEaseExponentialIn),
         0},
        {"exp in-out", [](CCActionInterval *a) { return CCEaseExponentialInOut::create(a); },
         typeid(CCEaseExponentialInOut), 0},
        {"sine in", [](CCActionInterval *a) { return CCEaseSineIn::create(a); }, typeid(CCEaseSineOut), 0},
        {"sine out", [](CCActionInterval *a) { return CCEaseSineOut::create(a); }, typeid(CCEaseSineIn), 0},
        {"sine in-out", [](CCActionInterval *a) { return CCEaseSineInOut::create(a); }, typeid(CCEaseSineInOut), 0},
        {"elastic in", [](CCActionInterval *a) { return CCEaseElasticIn::create(a, 0.4f); }, typeid(CCEaseElasticOut),
         0.4f},
        {"elastic out", [](CCActionInterval *a) { return CCEaseElasticOut::create(a, 0.4f); },
         typeid(CCEaseElasticIn), 0.4f},
        {"elastic in-out", [](CCActionInterval *a) { return CCEaseElasticInOut::create(a, 0.4f); },
         typeid(CCEaseElasticInOut), 0.4f},
        {"bounce stays a pass-through", [](CCActionInterval *a) { return CCEaseBounce::create(a); },
         typeid(CCEaseBounce), 0},
        {"bounce in", [](CCActionInterval *a) { return CCEaseBounceIn::create(a); }, typeid(CCEaseBounceOut), 0},
        {"bounce out", [](CCActionInterval *a) { return CCEaseBounceOut::create(a); }, typeid(CCEaseBounceIn), 0},
        {"bounce in-out", [](CCActionInterval *a) { return CCEaseBounceInOut::create(a); },
         typeid(CCEaseBounceInOut), 0},
        {"back in", [](CCActionInterval *a) { return CCEaseBackIn::create(a); }, typeid(CCEaseBackOut), 0},
        {"back out", [](CCActionInterval *a) { return CCEaseBackOut::create(a); }, typeid(CCEaseBackIn), 0},
        {"back in-out", [](CCActionInterval *a) { return CCEaseBackInOut::create(a); }, typeid(CCEaseBackInOut), 0},
    };
    for (const ReverseCase &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder *inner = Recorder::create(2);
        CCActionInterval *ease = c.make(inner);
        CCActionInterval *rev = ease->reverse();
        // Has to end the test on null, since typeid on a dereferenced null pointer throws.
        ASSERT_NE(nullptr, rev);
        // Compares the exact dynamic type, so returning a base or derived class of the expected
        // one fails.
        EXPECT_EQ(c.reversedClass, typeid(*rev));

        // The reverse wraps the inner action's reverse and takes its duration.
        CCActionEase *revEase = static_cast<CCActionEase *>(rev);
        Recorder *revInner = dynamic_cast<Recorder *>(revEase->getInnerAction());
        // The recorder's fields are read next, so a missing inner action or one of another type
        // must stop the test here.
        ASSERT_NE(nullptr, revInner);
        EXPECT_NE(inner, revInner);
        // The recorder was made with 2 and halves on reverse, so 1 proves that its reverse() was
        // used rather than the original or a plain copy.
        EXPECT_EQ(1.0f, revInner->getDuration());
        EXPECT_EQ(1.0f, rev->getDuration());

        // The cast gives null for classes that have no rate, so their expectedParameter is never
        // looked at. The period check below works the same way.
        if (CCEaseRateAction *rate = dynamic_cast<CCEaseRateAction *>(rev)) {
            EXPECT_EQ(c.expectedParameter, rate->getRate());
        }
        if (CCEaseElastic *elastic = dynamic_cast<CCEaseElastic *>(rev)) {
            EXPECT_EQ(c.expectedParameter, elastic->getPeriod());
        }
    }
}

TEST_F(EaseTest, PlainElasticHasNoReverse)
{
    // The recorder is reversible here, so the null comes from the wrapper itself and not from its
    // inner action.
    EXPECT_EQ(nullptr, CCEaseElastic::create(Recorder::create(1), 0.3f)->reverse());
}

TEST_F(EaseTest, ReverseIsNullWhenTheInnerActionHasNone)
{
    // A wrapper must pass the missing reverse on as null instead of building a wrapper around
    // nothing.
    for (const NamedFactory &f : allFactories()) {
        SCOPED_TRACE(f.name);
        CCActionInterval *ease = f.make(Recorder::create(1, false));
        // Makes sure the factory worked, so that a null further on can only be the answer of
        // reverse().
        ASSERT_NE(nullptr, ease);
        EXPECT_EQ(nullptr, ease->reverse());
    }
    // A bare interval action has no reverse either.
    EXPECT_EQ(nullptr, CCEaseBackIn::create(CCActionInterval::create(1))->reverse());
}

// ---- copy

TEST_F(EaseTest, CopyWrapsACopyOfTheInnerActionAndOnlyThePlainWrapperKeepsTheTag)
{
    for (const NamedFactory &f : allFactories()) {
        SCOPED_TRACE(f.name);
        Recorder *inner = Recorder::create(3);
        CCActionInterval *ease = f.make(inner);
        // Gives the original a tag, a target and elapsed time, so the checks below can tell what a
        // copy takes over from what it starts afresh.
        ease->setTag(7);
        ease->startWithTarget(node);
        // The first tick only sets the elapsed time to 0, so a second one is needed to make it
        // move, here to 1 of 3.
        ease->step(0);
        ease->step(1);

        CCActionInterval *copy = static_cast<CCActionInterval *>(ease->copy());
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(1u, copy->retainCount()) << "a copy is owned by the caller, not autoreleased";
        EXPECT_EQ(typeid(*ease), typeid(*copy));
        EXPECT_EQ(3.0f, copy->getDuration());
        EXPECT_EQ(nullptr, copy->getTarget());
        EXPECT_EQ(0.0f, copy->getElapsed());
        // Every class but the plain wrapper is expected to come back with the invalid tag. Code
        // that finds actions by tag must set it again on such copies.
        EXPECT_EQ(std::string(f.name) == "CCActionEase" ? 7 : kCCActionTagInvalid, copy->getTag());

        CCActionEase *copyEase = static_cast<CCActionEase *>(copy);
        Recorder *copyInner = dynamic_cast<Recorder *>(copyEase->getInnerAction());
        ASSERT_NE(nullptr, copyInner);
        // Sharing the inner action would let two running wrappers overwrite each other's progress
        // and target.
        EXPECT_NE(inner, copyInner);
        EXPECT_EQ(3.0f, copyInner->getDuration());

        // The values 2 and 0.4 come from allFactories(); the casts skip classes without that
        // parameter.
        if (CCEaseRateAction *rate = dynamic_cast<CCEaseRateAction *>(copy)) {
            EXPECT_EQ(2.0f, rate->getRate());
        }
        if (CCEaseElastic *elastic = dynamic_cast<CCEaseElastic *>(copy)) {
            EXPECT_EQ(0.4f, elastic->getPeriod());
        }

        // The copy runs on its own: same curve, its own inner action.
        size_t originalUpdates = inner->updates.size();
        // The copy was never started, so this is the first value its inner action receives. An
        // unchanged count on the original shows that the two are separate.
        copy->update(0.5f);
        EXPECT_EQ(originalUpdates, inner->updates.size());
        ASSERT_EQ(1u, copyInner->updates.size());
        // Builds a new wrapper from the same factory and compares exactly: the same input through
        // the same calculation must give the same float.
        EXPECT_EQ(eased(f.make, 0.5f), copyInner->updates[0]);
        // Balances copy(), whose result the pool does not hold.
        copy->release();
    }
}

// ---- bad input

TEST_F(EaseTest, NullInnerActionMakesEveryFactoryAnswerNull)
{
    for (const NamedFactory &f : allFactories()) {
        SCOPED_TRACE(f.name);
        // Capture surrounds only the factory call and is ended before any check, so the text
        // searched is what create() printed.
        testing::internal::CaptureStdout();
        CCActionInterval *ease = f.make(nullptr);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(nullptr, ease);
        // The message must name the class that was asked for, for example "Tern2d:
        // CCEaseIn::create: no inner action", so a message carrying a base class name would fail.
        EXPECT_NE(std::string::npos, log.find(std::string("Tern2d: ") + f.name + "::create: no inner action"))
            << log;
    }
    // The list above passes a period to the elastic classes, so the form without one is tried
    // separately.
    EXPECT_EQ(nullptr, CCEaseElasticIn::create(nullptr));
    EXPECT_EQ(nullptr, CCEaseElasticOut::create(nullptr));
    EXPECT_EQ(nullptr, CCEaseElasticInOut::create(nullptr));
}

TEST_F(EaseTest, InitWithActionAgainReplacesTheInnerActionWithoutLeaking)
{
    Recorder *first = Recorder::create(1);
    Recorder *second = Recorder::create(4);
    // Keeps the first action readable after the wrapper lets go of it.
    first->retain();
    CCActionEase *ease = CCActionEase::create(first);
    unsigned int held = first->retainCount();
    EXPECT_TRUE(ease->initWithAction(second));
    // Held by the pool, the test and the wrapper, the count was 3; replacing the action must give
    // back exactly the wrapper's share, leaving 2.
    EXPECT_EQ(held - 1, first->retainCount());
    EXPECT_EQ(second, ease->getInnerAction());
    // The duration follows the new inner action, 4 instead of 1, or the wrapper would finish at
    // the wrong time.
    EXPECT_EQ(4.0f, ease->getDuration());
    // A refused null must leave the wrapper as it was, still holding the second action.
    EXPECT_FALSE(ease->initWithAction(nullptr));
    EXPECT_EQ(second, ease->getInnerAction());
    // Gives back the test's own reference; the pool's is dropped in TearDown.
    first->release();
}

} // namespace
