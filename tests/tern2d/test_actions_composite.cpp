// Composite actions: sequence, spawn, repeat, repeat-forever, reverse-time, targeted action, delay and
// the extra action; how they drive their inner actions, their reverses, copies and refused input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;

namespace {

using Log = std::vector<std::string>;

// The %g format drops trailing zeros and keeps six significant digits, so 1.0f becomes "1" and a
// third becomes "0.333333". The expected logs below rely on this spelling.
std::string num(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// An interval action that writes "name start", "name 0.5", "name stop" to a shared log. Its reverse is
// the same kind of action named "name'", unless made without one.
class Traced : public CCActionInterval
{
public:
    // The log is borrowed, not owned. It must outlive the action and its copies and reverses,
    // which write to the same one. The fixture's log does, since it is destroyed after TearDown.
    static Traced *create(const std::string &name, float d, Log *log, bool reversible = true)
    {
        Traced *ret = new Traced();
        ret->initWithDuration(d);
        ret->name = name;
        ret->log = log;
        ret->reversible = reversible;
        ret->autorelease();
        return ret;
    }
    void startWithTarget(CCNode *target) override
    {
        // The base class records the target and resets the clock; the entry is added after that.
        CCActionInterval::startWithTarget(target);
        log->push_back(name + " start");
    }
    void stop() override
    {
        log->push_back(name + " stop");
        CCActionInterval::stop();
    }
    void update(float t) override { log->push_back(name + " " + num(t)); }
    CCActionInterval *reverse() override
    {
        // Returning null imitates an action that cannot be reversed, so tests can see how a
        // composite passes that on.
        return reversible ? create(name + "'", m_fDuration, log, reversible) : nullptr;
    }
    // The "#" added to the name tells the entries of a copy from those of its original. The copy
    // is returned with its one reference owned by the caller.
    CCObject *copyWithZone(CCZone *zone) override
    {
        (void)zone;
        Traced *copy = new Traced();
        copy->initWithDuration(m_fDuration);
        copy->name = name + "#";
        copy->log = log;
        copy->reversible = reversible;
        return copy;
    }

    std::string name;
    Log *log = nullptr;
    bool reversible = true;
};

// An instant action that counts its runs.
class CountingInstant : public CCActionInstant
{
public:
    static CountingInstant *create(int *runs)
    {
        CountingInstant *ret = new CountingInstant();
        ret->runs = runs;
        ret->autorelease();
        return ret;
    }
    // The time is ignored: two updates at the same time count as two runs. That exposes a
    // composite that drives an instant action more than once.
    void update(float t) override
    {
        (void)t;
        ++*runs;
    }
    CCObject *copyWithZone(CCZone *zone) override
    {
        (void)zone;
        CountingInstant *copy = new CountingInstant();
        // Copies share the counter, so a test can reset it and then count the runs of a copied
        // composite.
        copy->runs = runs;
        return copy;
    }

    int *runs = nullptr;
};

class CompositeActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager belongs to the shared director and outlives the test, so anything left
        // running in it would carry over into the next one.
        manager = CCDirector::sharedDirector()->getActionManager();
        node = CCNode::create();
        node->retain();
        other = CCNode::create();
        other->retain();
    }
    void TearDown() override
    {
        // Actions are removed while both nodes still hold the fixture's reference, and the pool is
        // popped last.
        manager->removeAllActionsFromTarget(node);
        manager->removeAllActionsFromTarget(other);
        node->release();
        other->release();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // Runs the action through the action manager in frames of dt until it is done (or a frame cap);
    // answers the number of frames.
    int runToEnd(CCAction *action, CCNode *target, float dt = 1.0f / 60, int cap = 10000)
    {
        // The action is added unpaused. The manager drops it once it is done, and the loop waits
        // for that count to reach zero. The first frame only sets the clock to 0, so an action of
        // 1.5 s in frames of 0.5 s takes four frames, not three.
        manager->addAction(action, target, false);
        int frames = 0;
        // The count covers the whole target, so another action still running on the same node
        // would keep the loop going up to the cap.
        while (frames < cap && manager->numberOfRunningActionsInTarget(target) > 0) {
            manager->update(dt);
            ++frames;
        }
        return frames;
    }

    Log log;
    CCActionManager *manager = nullptr;
    CCNode *node = nullptr;
    CCNode *other = nullptr;
};

// ---- sequence

TEST_F(CompositeActionsTest, SequenceSplitAtTheBoundary)
{
    // Two equal durations put the boundary at 0.5 of the sequence's time. Time 0.75 is therefore
    // (0.75 - 0.5) / 0.5 = 0.5 of b.
    CCSequence *seq = CCSequence::createWithTwoActions(Traced::create("a", 1.0f, &log), Traced::create("b", 1.0f, &log));
    EXPECT_FLOAT_EQ(2.0f, seq->getDuration());
    seq->startWithTarget(node);
    // Time jumped past a: it is run whole before b starts.
    seq->update(0.75f);
    EXPECT_EQ((Log{"a start", "a 1", "a stop", "b start", "b 0.5"}), log);

    log.clear();
    seq->update(1.0f);
    // Stopping the sequence stops only the inner action that is current. The stop of a was already
    // written when b took over.
    seq->stop();
    EXPECT_EQ((Log{"b 1", "b stop"}), log);

    log.clear();
    seq->startWithTarget(node);
    seq->update(0.25f);
    // A time exactly on the boundary belongs to the second action: a is brought to its end and b
    // gets its time 0 in the same update.
    seq->update(0.5f);
    EXPECT_EQ((Log{"a start", "a 0.5", "a 1", "a stop", "b start", "b 0"}), log);
}

TEST_F(CompositeActionsTest, SequenceRunsALeadingInstantActionOnceInTheFirstUpdate)
{
    int runs = 0;
    // The instant action has no duration, so the boundary lies at 0 and the very first update is
    // already past it. It runs once there and b starts in the same call.
    CCSequence *seq = CCSequence::createWithTwoActions(CountingInstant::create(&runs), Traced::create("b", 2.0f, &log));
    EXPECT_FLOAT_EQ(2.0f, seq->getDuration());
    seq->startWithTarget(node);
    seq->update(0.0f);
    EXPECT_EQ(1, runs);
    EXPECT_EQ((Log{"b start", "b 0"}), log);
    seq->update(0.5f);
    seq->update(1.0f);
    EXPECT_EQ(1, runs);

    // A trailing instant action also runs exactly once, however often the end is updated.
    runs = 0;
    // With the instant action last, the boundary lies at 1. The end is updated twice in the loop
    // below to show that the second time does not run it again.
    CCSequence *tail = CCSequence::createWithTwoActions(Traced::create("c", 1.0f, &log), CountingInstant::create(&runs));
    tail->startWithTarget(node);
    for (float t : {0.0f, 0.5f, 1.0f, 1.0f})
        tail->update(t);
    EXPECT_EQ(1, runs);
}

TEST_F(CompositeActionsTest, SequenceUnderReverseTimeRewindsTheSecondAction)
{
    CCSequence *seq = CCSequence::createWithTwoActions(Traced::create("a", 1.0f, &log), Traced::create("b", 1.0f, &log));
    CCReverseTime *back = CCReverseTime::create(seq);
    back->startWithTarget(node);
    // Time 0 of the wrapper is time 1 of the sequence. The first action was never started, yet it
    // is run whole before b is brought to its end.
    back->update(0.0f);
    EXPECT_EQ((Log{"a start", "a 1", "a stop", "b start", "b 1"}), log);
    log.clear();
    // The sequence gets time 0.25, back across the boundary at 0.5. So b is rewound to 0 and
    // stopped before a starts again, at 0.25 / 0.5 = 0.5.
    back->update(0.75f);
    EXPECT_EQ((Log{"b 0", "b stop", "a start", "a 0.5"}), log);
}

TEST_F(CompositeActionsTest, SequenceFactoriesFoldFromTheLeft)
{
    // The list ends with a null pointer. The pairs nest as ((a, b), c), which gives 1 + 1 + 2 = 4
    // seconds.
    CCSequence *seq = CCSequence::create(Traced::create("a", 1.0f, &log), Traced::create("b", 1.0f, &log),
                                         Traced::create("c", 2.0f, &log), nullptr);
    ASSERT_NE(nullptr, seq);
    EXPECT_FLOAT_EQ(4.0f, seq->getDuration());
    runToEnd(seq, node, 0.5f);
    Log starts;
    for (const std::string &line : log)
        if (line.find("start") != std::string::npos)
            starts.push_back(line);
    EXPECT_EQ((Log{"a start", "b start", "c start"}), starts);
    EXPECT_EQ("c stop", log.back());

    CCArray *array = CCArray::create();
    array->addObject(CCMoveBy::create(1.0f, CCPoint(10.0f, 0.0f)));
    array->addObject(CCMoveBy::create(1.0f, CCPoint(0.0f, 10.0f)));
    array->addObject(CCMoveBy::create(1.0f, CCPoint(-10.0f, 0.0f)));
    CCSequence *fromArray = CCSequence::create(array);
    ASSERT_NE(nullptr, fromArray);
    EXPECT_FLOAT_EQ(3.0f, fromArray->getDuration());
    node->setPosition(CCPointZero);
    fromArray->startWithTarget(node);
    // The outer boundary is at 2/3, so the inner pair gets 0.5 / (2/3) = 0.75. That is past its
    // own boundary at 0.5 and leaves the second move at half: x is at 10 and y at 5.
    fromArray->update(0.5f);
    EXPECT_NEAR(10.0f, node->getPosition().x, 1e-4);
    EXPECT_NEAR(5.0f, node->getPosition().y, 1e-4);
}

TEST_F(CompositeActionsTest, SequenceOfOneActionPairsItWithAnExtraAction)
{
    CCArray *array = CCArray::create();
    array->addObject(Traced::create("a", 1.5f, &log));
    CCSequence *seq = CCSequence::create(array);
    ASSERT_NE(nullptr, seq);
    // The extra action lasts no time, so the pair is as long as its one real action.
    EXPECT_FLOAT_EQ(1.5f, seq->getDuration());
    // The four frames have the clock at 0, 0.5, 1 and 1.5 s, which are the times 0, 1/3, 2/3 and 1
    // in the log.
    EXPECT_EQ(4, runToEnd(seq, node, 0.5f));
    EXPECT_EQ((Log{"a start", "a 0", "a 0.333333", "a 0.666667", "a 1", "a stop"}), log);

    // Its reverse runs the extra action first, then a's reverse.
    log.clear();
    CCActionInterval *back = seq->reverse();
    ASSERT_NE(nullptr, back);
    EXPECT_FLOAT_EQ(1.5f, back->getDuration());
    back->startWithTarget(node);
    // With the zero-length action in front the boundary is at 0, so a' gets the sequence's time
    // unchanged.
    back->update(0.5f);
    EXPECT_EQ((Log{"a' start", "a' 0.5"}), log);

    CCSequence *single = CCSequence::create(Traced::create("s", 1.0f, &log), nullptr);
    ASSERT_NE(nullptr, single);
    EXPECT_FLOAT_EQ(1.0f, single->getDuration());
}

// ---- spawn

TEST_F(CompositeActionsTest, SpawnPadsTheShorterActionWithADelay)
{
    // The shorter b becomes a sequence of itself and a 1.5 s delay, with the boundary at 0.5 / 2 =
    // 0.25. That inner sequence starts b only at its first update, which is why the start of the
    // spawn logs a alone.
    CCSpawn *spawn = CCSpawn::createWithTwoActions(Traced::create("a", 2.0f, &log), Traced::create("b", 0.5f, &log));
    EXPECT_FLOAT_EQ(2.0f, spawn->getDuration());
    spawn->startWithTarget(node);
    EXPECT_EQ((Log{"a start"}), log);
    log.clear();
    // One second in: b has run to its end and stopped, the padding delay is a third through.
    spawn->update(0.5f);
    EXPECT_EQ((Log{"a 0.5", "b start", "b 1", "b stop"}), log);

    // The same, first action shorter.
    log.clear();
    // Now c is the padded one, with its boundary at 1 / 4 = 0.25, so time 0.125 is half of c.
    // Updates keep the order of the arguments, although d, which needs no padding, is started
    // first.
    CCSpawn *flipped = CCSpawn::createWithTwoActions(Traced::create("c", 1.0f, &log), Traced::create("d", 4.0f, &log));
    EXPECT_FLOAT_EQ(4.0f, flipped->getDuration());
    flipped->startWithTarget(node);
    flipped->update(0.125f);
    EXPECT_EQ((Log{"d start", "c start", "c 0.5", "d 0.125"}), log);
}

TEST_F(CompositeActionsTest, SpawnReversePutsThePaddingFirst)
{
    // Forwards the turn takes the first half second and the padding the other 1.5 s. Reversed, the
    // delay comes first and the turn back fills only the last quarter, from 0.75 to 1.
    CCSpawn *spawn = CCSpawn::createWithTwoActions(CCMoveBy::create(2.0f, CCPoint(100.0f, 0.0f)),
                                                   CCRotateBy::create(0.5f, 90.0f));
    CCActionInterval *back = spawn->reverse();
    ASSERT_NE(nullptr, back);
    EXPECT_FLOAT_EQ(2.0f, back->getDuration());
    // Relative actions begin from where the node is, so it is first placed at the end state of the
    // forward spawn.
    node->setPosition(CCPoint(100.0f, 0.0f));
    node->setRotation(90.0f);
    back->startWithTarget(node);
    back->update(0.5f);
    EXPECT_NEAR(50.0f, node->getPosition().x, 1e-4);
    EXPECT_FLOAT_EQ(90.0f, node->getRotation());
    // The turn is at (0.875 - 0.75) / 0.25 = 0.5, which leaves 45 of the 90 degrees.
    back->update(0.875f);
    EXPECT_NEAR(45.0f, node->getRotation(), 1e-4);
    back->update(1.0f);
    EXPECT_NEAR(0.0f, node->getPosition().x, 1e-4);
    EXPECT_NEAR(0.0f, node->getRotation(), 1e-4);
}

TEST_F(CompositeActionsTest, SpawnListAndArrayFactories)
{
    // A spawn lasts as long as its longest member, here the 3 s turn, wherever that stands in the
    // list.
    CCSpawn *spawn = CCSpawn::create(CCMoveBy::create(1.0f, CCPoint(10.0f, 0.0f)), CCRotateBy::create(3.0f, 30.0f),
                                     CCScaleTo::create(2.0f, 2.0f), nullptr);
    ASSERT_NE(nullptr, spawn);
    EXPECT_FLOAT_EQ(3.0f, spawn->getDuration());
    runToEnd(spawn, node, 0.25f);
    EXPECT_NEAR(10.0f, node->getPosition().x, 1e-4);
    EXPECT_NEAR(30.0f, node->getRotation(), 1e-4);
    EXPECT_FLOAT_EQ(2.0f, node->getScale());

    CCArray *array = CCArray::create();
    // An array with a single action is accepted and keeps that action's duration.
    array->addObject(CCDelayTime::create(0.7f));
    CCSpawn *single = CCSpawn::create(array);
    ASSERT_NE(nullptr, single);
    EXPECT_FLOAT_EQ(0.7f, single->getDuration());
}

// ---- repeat

TEST_F(CompositeActionsTest, RepeatCompletesEveryRoundInOneLongFrame)
{
    CCRepeat *repeat = CCRepeat::create(Traced::create("a", 1.0f, &log), 3);
    EXPECT_FLOAT_EQ(3.0f, repeat->getDuration());
    repeat->startWithTarget(node);
    // The start of the spawned-in first round is dropped from the log, so what follows shows only
    // what the update does.
    log.clear();
    // Three rounds end inside one update. A restart comes between rounds but not after the last,
    // so the log closes with a stop and not with a new start.
    repeat->update(1.0f);
    EXPECT_EQ((Log{"a 1", "a stop", "a start", "a 1", "a stop", "a start", "a 1", "a stop"}), log);
    EXPECT_TRUE(repeat->isDone());
}

TEST_F(CompositeActionsTest, RepeatUpdatedMidWay)
{
    CCRepeat *repeat = CCRepeat::create(Traced::create("a", 1.0f, &log), 3);
    repeat->startWithTarget(node);
    log.clear();
    // Three rounds put time 0.5 at 1.5 rounds: the first is finished and stopped, and the second
    // is started and brought to its half.
    repeat->update(0.5f);
    EXPECT_EQ((Log{"a 1", "a stop", "a start", "a 0.5"}), log);
    EXPECT_FALSE(repeat->isDone());
    log.clear();
    repeat->update(0.6f);
    EXPECT_EQ(1u, log.size());
    // Time 0.6 is 1.8 rounds, so the second round is at 0.8. The value is parsed, after cutting
    // off the "a " in front, because rounding may show in its digits.
    EXPECT_NEAR(0.8, std::stod(log[0].substr(2)), 1e-5);
}

// One row of the table below: how long a round lasts, in seconds, and how many rounds there are.
struct RepeatEndCase
{
    float roundDuration;
    unsigned int times;
};

TEST_F(CompositeActionsTest, RepeatOfARelativeMoveEndsAfterExactlyItsRounds)
{
    // Summed round shares land an ulp below 1 (3 x 0.1 s, 12 x 1 s) or above it (10 x 1 s); neither may
    // add a round nor keep the repeat from finishing.
    const std::vector<RepeatEndCase> cases = {{0.1f, 3}, {1.0f, 12}, {1.0f, 10}, {0.5f, 11}, {0.3f, 7}, {1.0f, 1}};
    for (const RepeatEndCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.times << " rounds of " << c.roundDuration << " s");
        // Each case measures distance from the origin, so the move of the case before it must not
        // add to the result.
        node->setPosition(CCPointZero);
        CCRepeat *repeat = CCRepeat::create(CCMoveBy::create(c.roundDuration, CCPoint(10.0f, 0.0f)), c.times);
        // The large cap lets a repeat that never reports done show up as a failed check and not as
        // an endless test.
        int frames = runToEnd(repeat, node, 1.0f / 30, 100000);
        EXPECT_LT(frames, 100000);
        EXPECT_TRUE(repeat->isDone());
        EXPECT_NEAR(10.0f * c.times, node->getPosition().x, 1e-3);
        manager->removeAllActionsFromTarget(node);
    }

    // An overshooting ease may pass a time beyond 1: the last round still runs once.
    node->setPosition(CCPointZero);
    CCRepeat *repeat = CCRepeat::create(CCMoveBy::create(1.0f, CCPoint(10.0f, 0.0f)), 2);
    repeat->startWithTarget(node);
    repeat->update(0.5f);
    // Time 1.05 would be 2.1 rounds. The node must end at 20, neither carried on to 21 nor given a
    // third round.
    repeat->update(1.05f);
    EXPECT_TRUE(repeat->isDone());
    EXPECT_NEAR(20.0f, node->getPosition().x, 1e-4);
    repeat->stop();
    EXPECT_NEAR(20.0f, node->getPosition().x, 1e-4);
}

TEST_F(CompositeActionsTest, RepeatOfAnInstantActionRunsOneFewerTimesAndZeroDoesNotWrap)
{
    // Each pair is the number asked for and the runs expected, which is one less. For 0 the result
    // stays 0, where an unsigned subtraction would wrap to a huge count.
    const std::vector<std::pair<unsigned int, int>> cases = {{3, 2}, {2, 1}, {1, 0}, {0, 0}};
    for (const auto &[times, expectedRuns] : cases) {
        SCOPED_TRACE(testing::Message() << "times " << times);
        int runs = 0;
        CCRepeat *repeat = CCRepeat::create(CountingInstant::create(&runs), times);
        // With no duration there is nothing to wait for, so two frames are the most it may take.
        EXPECT_LE(runToEnd(repeat, node, 0.1f), 2);
        EXPECT_EQ(expectedRuns, runs);
        EXPECT_TRUE(repeat->isDone());

        // Copies and reverses run as often as the repeat they come from.
        runs = 0;
        CCObject *copy = repeat->copy();
        // The copy is taken from a repeat that has already finished, so it must start counting its
        // rounds afresh.
        runToEnd(static_cast<CCRepeat *>(copy), node, 0.1f);
        copy->release();
        EXPECT_EQ(expectedRuns, runs);
        runs = 0;
        CCActionInterval *back = repeat->reverse();
        ASSERT_NE(nullptr, back);
        runToEnd(back, node, 0.1f);
        EXPECT_EQ(expectedRuns, runs);
    }
}

TEST_F(CompositeActionsTest, RepeatOfZeroRoundsLeavesTheNodeAlone)
{
    node->setRotation(370.0f);
    CCRepeat *repeat = CCRepeat::create(CCRotateTo::create(1.0f, 90.0f), 0);
    // A rotate-to that got as far as writing its angle would disturb the 370, for instance by
    // bringing it into a single turn as 10. Finding it unchanged after the one frame shows that no
    // round is run.
    EXPECT_EQ(1, runToEnd(repeat, node));
    EXPECT_FLOAT_EQ(370.0f, node->getRotation());
}

TEST_F(CompositeActionsTest, RepeatInsideASequenceRunsItsRounds)
{
    node->setPosition(CCPointZero);
    // Five rounds of 0.2 s make 1 s, the same as the move after them. The sequence drives the
    // repeat through update, with no frame of its own for each round.
    CCSequence *seq = CCSequence::createWithTwoActions(CCRepeat::create(CCMoveBy::create(0.2f, CCPoint(1.0f, 0.0f)), 5),
                                                       CCMoveBy::create(1.0f, CCPoint(0.0f, 7.0f)));
    runToEnd(seq, node, 1.0f / 60);
    EXPECT_NEAR(5.0f, node->getPosition().x, 1e-3);
    EXPECT_NEAR(7.0f, node->getPosition().y, 1e-3);
}

// ---- repeat forever

TEST_F(CompositeActionsTest, RepeatForeverCarriesTheOvershootIntoTheNextRound)
{
    CCRepeatForever *forever = CCRepeatForever::create(Traced::create("a", 1.0f, &log));
    forever->startWithTarget(node);
    EXPECT_EQ((Log{"a start"}), log);
    log.clear();
    // The clock reads 0, 0.4, 0.8 and then 1.2, since the first step only sets it to 0.
    for (int i = 0; i < 4; ++i)
        forever->step(0.4f);
    // The fourth step: elapsed 1.2, so update(1), a restart, its first tick and the 0.2 s overshoot.
    ASSERT_EQ(7u, log.size());
    // Six entries are compared as text. The seventh, the overshoot 1.2 - 1, carries rounding and
    // is checked with a tolerance.
    EXPECT_EQ((Log{"a 0", "a 0.4", "a 0.8", "a 1", "a start", "a 0"}), Log(log.begin(), log.begin() + 6));
    EXPECT_NEAR(0.2, std::stod(log[6].substr(2)), 1e-5);
    EXPECT_FALSE(forever->isDone());
    EXPECT_FLOAT_EQ(0.0f, forever->getDuration());
}

// The pass and the composites run the clock inline only for started actions of engine classes that keep it.
TEST_F(CompositeActionsTest, InlineClockIsKnownOnlyForEngineClassesThatKeepIt)
{
    // A row pairs an action with the answer expected once it has been started.
    struct Case
    {
        const char *name;
        CCAction *action;
        bool inlineClock;
    };
    // This same action is also the first row of the table, so the check that it answers false must
    // come before the loop starts it.
    CCMoveBy *move = CCMoveBy::create(1.0f, CCPoint(1.0f, 1.0f));
    EXPECT_FALSE(move->keepsIntervalClock()) << "not before its start";
    const std::vector<Case> cases = {
        {"move", move, true},
        {"sequence", CCSequence::createWithTwoActions(CCDelayTime::create(1.0f), CCFadeIn::create(1.0f)), true},
        {"ease", CCEaseInOut::create(CCMoveBy::create(1.0f, CCPointZero), 2.0f), true},
        {"repeat-forever, stepping itself", CCRepeatForever::create(CCRotateBy::create(1.0f, 90.0f)), false},
        {"repeat, with its own isDone", CCRepeat::create(CCDelayTime::create(1.0f), 2), false},
        {"a class derived from the interval base", Traced::create("t", 1.0f, &log), false},
        {"speed, not an interval action", CCSpeed::create(CCDelayTime::create(1.0f), 2.0f), false},
    };
    for (const Case &c : cases) {
        // The answer depends on the action having been started, so each case is started first and
        // stopped again before the next one uses the node.
        c.action->startWithTarget(node);
        EXPECT_EQ(c.inlineClock, c.action->keepsIntervalClock()) << c.name;
        c.action->stop();
    }
}

// The composites step and ask their engine inner actions inline; a class derived from one keeps its own
// step and isDone there.
TEST_F(CompositeActionsTest, DerivedInnerActionKeepsItsOwnStepAndIsDone)
{
    // Keeps the clock and movement of its base and adds only a step counter and an isDone of its
    // own. An engine shortcut that bypassed either override would change the counts or the
    // position checked below.
    class OwnClockMove : public CCMoveBy
    {
    public:
        static OwnClockMove *create(float d, const CCPoint &delta)
        {
            auto *ret = new OwnClockMove();
            ret->initWithDuration(d, delta);
            ret->autorelease();
            return ret;
        }
        void step(float dt) override
        {
            ++steps;
            CCMoveBy::step(dt);
        }
        // Done from the start: a sequence gives it no update after the first.
        bool isDone() override { return true; }
        int steps = 0;
    };

    OwnClockMove *first = OwnClockMove::create(1.0f, CCPoint(60.0f, 0.0f));
    manager->addAction(CCSequence::createWithTwoActions(first, CCDelayTime::create(1.0f)), node, false);
    // Ten frames bring the clock to 0.3 s, well before the boundary at 1 s. A plain move would
    // have reached x = 18 by then. This one reports done, gets only its update at time 0 and stays
    // at 0.
    for (int i = 0; i < 10; ++i)
        manager->update(1.0f / 30);
    EXPECT_FLOAT_EQ(0.0f, node->getPosition().x);
    EXPECT_EQ(0, first->steps) << "a sequence drives it through update";

    // A repeat-forever steps it, and restarts it at once since it reports done.
    manager->removeAllActionsFromTarget(node);
    // A fresh action is used, so the count starts at zero and owes nothing to the sequence part.
    OwnClockMove *inner = OwnClockMove::create(1.0f, CCPoint(60.0f, 0.0f));
    manager->addAction(CCRepeatForever::create(inner), node, false);
    // Each frame takes one ordinary step, finds the action done, restarts it and steps it twice
    // more, for the first tick and the overshoot. That makes 3 * 10 = 30.
    for (int i = 0; i < 10; ++i)
        manager->update(1.0f / 30);
    EXPECT_EQ(30, inner->steps) << "one step a frame, then two for each restart";
}

TEST_F(CompositeActionsTest, RepeatForeverKeepsTurningUnderTheManager)
{
    node->setRotation(0.0f);
    CCRepeatForever *forever = CCRepeatForever::create(CCRotateBy::create(0.5f, 90.0f));
    manager->addAction(forever, node, false);
    // One frame goes to setting the clock to 0, and the other 60 make 1 s. That is two rounds of
    // 90 degrees, hence 180.
    for (int i = 0; i < 61; ++i)
        manager->update(1.0f / 60);
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(node));
    EXPECT_NEAR(180.0f, node->getRotation(), 1e-2);

    CCActionInterval *back = forever->reverse();
    // The reverse is an endless action too, not just one reversed round.
    ASSERT_NE(nullptr, dynamic_cast<CCRepeatForever *>(back));
}

// ---- reverse time, targeted, delay

TEST_F(CompositeActionsTest, ReverseTimeDrivesItsActionBackwards)
{
    node->setPosition(CCPointZero);
    CCReverseTime *back = CCReverseTime::create(CCMoveBy::create(2.0f, CCPoint(100.0f, 0.0f)));
    EXPECT_FLOAT_EQ(2.0f, back->getDuration());
    back->startWithTarget(node);
    back->update(0.0f);
    EXPECT_NEAR(100.0f, node->getPosition().x, 1e-4);
    // The move gets 1 - 0.75 = 0.25, a quarter of its 100 points.
    back->update(0.75f);
    EXPECT_NEAR(25.0f, node->getPosition().x, 1e-4);

    // Its reverse is a copy of the action it wraps.
    CCActionInterval *forward = back->reverse();
    ASSERT_NE(nullptr, dynamic_cast<CCMoveBy *>(forward));
    EXPECT_FLOAT_EQ(2.0f, forward->getDuration());
}

TEST_F(CompositeActionsTest, TargetedActionDrivesAnotherNode)
{
    node->setPosition(CCPointZero);
    other->setPosition(CCPointZero);
    // Only differences from this count are checked, since its own value depends on what else holds
    // the node.
    const unsigned int before = other->retainCount();
    CCTargetedAction *targeted = CCTargetedAction::create(other, CCMoveBy::create(1.0f, CCPoint(0.0f, 40.0f)));
    EXPECT_EQ(before + 1, other->retainCount());
    EXPECT_EQ(other, targeted->getForcedTarget());
    EXPECT_FLOAT_EQ(1.0f, targeted->getDuration());
    // The action is registered under one node and moves the other. The manager therefore tracks it
    // by node, which is also what getOriginalTarget still answers after the end.
    runToEnd(targeted, node);
    EXPECT_NEAR(40.0f, other->getPosition().y, 1e-4);
    EXPECT_FLOAT_EQ(0.0f, node->getPosition().y);
    EXPECT_EQ(node, targeted->getOriginalTarget());
    EXPECT_EQ(nullptr, targeted->reverse());

    // A copy drives the same forced target.
    CCObject *copy = targeted->copy();
    EXPECT_EQ(other, static_cast<CCTargetedAction *>(copy)->getForcedTarget());
    // The copy holds a reference of its own on the forced target, which its release gives back.
    EXPECT_EQ(before + 2, other->retainCount());
    copy->release();

    // Changing the forced target lets go of the old one. With the copy gone as well, the count is
    // back at its first value.
    targeted->setForcedTarget(node);
    EXPECT_EQ(before, other->retainCount());
    // Setting the target it already has must leave that node alive, and null must be accepted as
    // "no target" afterwards.
    targeted->setForcedTarget(node);
    targeted->setForcedTarget(nullptr);
    EXPECT_EQ(nullptr, targeted->getForcedTarget());
}

TEST_F(CompositeActionsTest, DelayAndExtraAction)
{
    CCDelayTime *delay = CCDelayTime::create(0.5f);
    node->setPosition(CCPoint(3.0f, 4.0f));
    // Four frames of 0.125 s make up the delay, and one more comes first to set the clock to 0.
    EXPECT_EQ(5, runToEnd(delay, node, 0.125f));
    EXPECT_FLOAT_EQ(3.0f, node->getPosition().x);
    CCActionInterval *back = delay->reverse();
    ASSERT_NE(nullptr, dynamic_cast<CCDelayTime *>(back));
    EXPECT_FLOAT_EQ(0.5f, back->getDuration());

    ExtraAction *extra = ExtraAction::create();
    // It was never started, yet it already counts as done: with no length there is nothing to wait
    // for.
    EXPECT_TRUE(extra->isDone());
    EXPECT_FLOAT_EQ(0.0f, extra->getDuration());
    EXPECT_NE(nullptr, extra->reverse());
    CCObject *copy = extra->copy();
    EXPECT_NE(nullptr, dynamic_cast<ExtraAction *>(copy));
    copy->release();
}

// ---- copies

TEST_F(CompositeActionsTest, CopiesOfCompositesOwnCopiesOfTheirInnerActions)
{
    CCSequence *seq = CCSequence::createWithTwoActions(Traced::create("a", 1.0f, &log), Traced::create("b", 1.0f, &log));
    seq->setTag(7);
    CCSequence *copy = static_cast<CCSequence *>(seq->copy());
    EXPECT_EQ(7, copy->getTag());
    EXPECT_FLOAT_EQ(2.0f, copy->getDuration());
    // The original is never started. The "#" in the entries proves that the sequence copied its
    // inner actions and does not share them.
    copy->startWithTarget(node);
    copy->update(0.75f);
    EXPECT_EQ((Log{"a# start", "a# 1", "a# stop", "b# start", "b# 0.5"}), log);
    copy->release();

    // In the spawn a has to be the longer action. The padded one starts only at the first update,
    // so a shorter a would not be the first entry after the start.
    const std::vector<std::pair<const char *, CCActionInterval *>> composites = {
        {"spawn", CCSpawn::createWithTwoActions(Traced::create("a", 3.0f, &log), Traced::create("b", 1.0f, &log))},
        {"repeat", CCRepeat::create(Traced::create("a", 1.0f, &log), 3)},
        {"forever", CCRepeatForever::create(Traced::create("a", 1.0f, &log))},
        {"reverse-time", CCReverseTime::create(Traced::create("a", 1.0f, &log))},
        {"targeted", CCTargetedAction::create(other, Traced::create("a", 1.0f, &log))},
    };
    for (const auto &[name, action] : composites) {
        SCOPED_TRACE(name);
        log.clear();
        CCActionInterval *c = static_cast<CCActionInterval *>(action->copy());
        // The dynamic types are compared, so a copy that came back as a base class would fail
        // here.
        EXPECT_EQ(typeid(*action), typeid(*c));
        EXPECT_FLOAT_EQ(action->getDuration(), c->getDuration());
        c->startWithTarget(node);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ("a# start", log.front());
        c->release();
    }
}

// ---- refused input

TEST_F(CompositeActionsTest, ReverseOfACompositeWhoseInnerActionHasNoReverseIsNull)
{
    // The actions are built by functions, so each is created inside the loop under its own trace.
    // The plain cases contain an action towards a fixed end value, which has no reverse, or a
    // Traced made without one. The targeted case has none even though its move could be reversed.
    const std::vector<std::pair<const char *, std::function<CCActionInterval *()>>> cases = {
        {"sequence, first", [&] { return CCSequence::createWithTwoActions(Traced::create("x", 1, &log, false),
                                                                          Traced::create("y", 1, &log)); }},
        {"sequence, second", [&] { return CCSequence::createWithTwoActions(Traced::create("x", 1, &log),
                                                                           CCRotateTo::create(1.0f, 5.0f)); }},
        {"spawn", [&] { return CCSpawn::createWithTwoActions(Traced::create("x", 1, &log),
                                                             CCFadeTo::create(3.0f, 5)); }},
        {"repeat", [&] { return CCRepeat::create(CCScaleTo::create(1.0f, 2.0f), 2); }},
        {"forever", [&] { return CCRepeatForever::create(CCTintTo::create(1.0f, 1, 2, 3)); }},
        {"nested", [&] { return CCRepeat::create(CCSequence::create(CCMoveBy::create(1, CCPointZero),
                                                                    CCSkewTo::create(1, 1, 1), nullptr), 2); }},
        {"targeted", [&] { return CCTargetedAction::create(node, CCMoveBy::create(1, CCPointZero)); }},
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        CCActionInterval *action = make();
        // The composite itself must exist first, so that a null answer can only come from its
        // reverse.
        ASSERT_NE(nullptr, action);
        EXPECT_EQ(nullptr, action->reverse());
    }
}

TEST_F(CompositeActionsTest, FactoriesGivenNoInnerActionAnswerNull)
{
    CCFiniteTimeAction *a = CCDelayTime::create(1.0f);
    CCArray *empty = CCArray::create();
    // A valid action stands before the node, so a factory that looked only at the first element
    // would let this array through.
    CCArray *notActions = CCArray::create();
    notActions->addObject(a);
    notActions->addObject(CCNode::create());
    // The casts on null choose between the overloads: one takes a list of actions, the other an
    // array. The valid action a is shared by several cases, which is harmless because none of them
    // may produce a composite.
    const std::vector<std::pair<const char *, std::function<CCObject *()>>> cases = {
        {"sequence of two, first null", [&] { return CCSequence::createWithTwoActions(nullptr, a); }},
        {"sequence of two, second null", [&] { return CCSequence::createWithTwoActions(a, nullptr); }},
        {"sequence list", [&] { return CCSequence::create(static_cast<CCFiniteTimeAction *>(nullptr), nullptr); }},
        {"sequence null array", [&] { return CCSequence::create(static_cast<CCArray *>(nullptr)); }},
        {"sequence empty array", [&] { return CCSequence::create(empty); }},
        {"sequence array of a node", [&] { return CCSequence::create(notActions); }},
        {"spawn of two", [&] { return CCSpawn::createWithTwoActions(nullptr, a); }},
        {"spawn list", [&] { return CCSpawn::create(static_cast<CCFiniteTimeAction *>(nullptr), nullptr); }},
        {"spawn empty array", [&] { return CCSpawn::create(empty); }},
        {"repeat", [&] { return CCRepeat::create(nullptr, 3); }},
        {"repeat forever", [&] { return CCRepeatForever::create(nullptr); }},
        {"reverse time", [&] { return CCReverseTime::create(nullptr); }},
        {"targeted", [&] { return CCTargetedAction::create(node, nullptr); }},
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(nullptr, make());
    }
    // A targeted action may have no forced target: its action then runs without a node.
    CCTargetedAction *loose = CCTargetedAction::create(nullptr, CCMoveBy::create(1.0f, CCPoint(1.0f, 1.0f)));
    ASSERT_NE(nullptr, loose);
    node->setPosition(CCPointZero);
    // The manager runs it under this node, yet the inner move must not fall back on it. The x
    // position stays 0 where a fallback would give 1.
    runToEnd(loose, node);
    EXPECT_FLOAT_EQ(0.0f, node->getPosition().x);
}

} // namespace
