// Spline actions: the point array, the segment function, Catmull-Rom and cardinal runs, reverse, copy,
// and the stacking of moves made by others.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "CCDirector.h"
#include "actions/CCActionCatmullRom.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;

namespace {

// Builds the list through addControlPoint, so the order of the braces is the order of the path.
// The array comes from create() and is never released by the caller; the pool popped in TearDown
// lets go of it. An action or a second array that outlives the test would need its own reference.
CCPointArray *points(const std::vector<CCPoint> &list)
{
    CCPointArray *array = CCPointArray::create(0);
    for (const CCPoint &p : list)
        array->addControlPoint(p);
    return array;
}

// Reads back through count() and getControlPointAtIndex() instead of the internal pointer list, so
// the result holds plain values that later edits of the array cannot change.
std::vector<CCPoint> pointsOf(CCPointArray *array)
{
    std::vector<CCPoint> out;
    for (unsigned int i = 0; i < array->count(); ++i)
        out.push_back(array->getControlPointAtIndex(i));
    return out;
}

// The point expression is evaluated once into _p, so a call such as ccCardinalSplineAt(...) is not
// run again for y. The do/while wrapper makes the two checks one statement, usable under an if
// without braces. The tolerance is absolute and applies to x and y separately.
#define EXPECT_POINT_NEAR(ex, ey, p, tol)                                                                            \
    do {                                                                                                             \
        CCPoint _p = (p);                                                                                            \
        EXPECT_NEAR((ex), _p.x, (tol));                                                                              \
        EXPECT_NEAR((ey), _p.y, (tol));                                                                              \
    } while (0)

// Compares floats exactly, which suits stored or simply negated points but not computed curve
// positions; those go through EXPECT_POINT_NEAR. The size is asserted first because the loop
// indexes both vectors by the expected size. A failed ASSERT leaves just this helper, and the
// calling test carries on.
void expectPoints(const std::vector<CCPoint> &expected, CCPointArray *array)
{
    std::vector<CCPoint> actual = pointsOf(array);
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].x, actual[i].x) << "point " << i;
        EXPECT_EQ(expected[i].y, actual[i].y) << "point " << i;
    }
}

// Gives each test a fresh node and empties the autorelease pool afterwards. Tests therefore
// release by hand just what they got from new or copy(), and leave the results of create() and
// reverse() alone.
class SplineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCDirector::sharedDirector();
        node = CCNode::create();
        // This reference belongs to the fixture and is balanced by the release() in TearDown, so
        // the node stays valid for the whole test body.
        node->retain();
    }
    void TearDown() override
    {
        node->release();
        // Popping the pool comes after the fixture has given up its own reference, so the node's
        // autoreleased one is the last to go, together with the arrays and actions the test
        // created.
        CCPoolManager::sharedPoolManager()->pop();
    }

    CCNode *node = nullptr;
};

// ---- CCPointArray

TEST_F(SplineTest, PointArrayEditing)
{
    CCPointArray *a = points({{1, 1}, {3, 3}});
    CCPoint front(0, 0), middle(2, 2), back(4, 4);
    // The indices refer to the list as it stands at that moment. Inserting 2 at index 1 gives 1,
    // 2, 3; inserting 0 at the front gives 0, 1, 2, 3; then count() is 4 and the last point lands
    // at the end.
    a->insertControlPoint(middle, 1);
    a->insertControlPoint(front, 0);
    a->insertControlPoint(back, a->count()); // index == count appends
    expectPoints({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, a);

    CCPoint replacement(9, 9);
    // Index 2 is taken before the removal, so it hits (2, 2). Removing the front point afterwards
    // shifts the new (9, 9) down to index 1, where the check below the assignment looks for it.
    a->replaceControlPoint(replacement, 2);
    a->removeControlPointAtIndex(0);
    expectPoints({{1, 1}, {9, 9}, {3, 3}, {4, 4}}, a);

    // Inserting stores a copy: changing the caller's point afterwards changes nothing.
    replacement = CCPoint(-1, -1);
    EXPECT_EQ(9.0f, a->getControlPointAtIndex(1).x);

    // Reading past the end gives the last point.
    CCPointArray *three = points({{1, 0}, {2, 0}, {3, 0}});
    // Index 7 is clamped to 2, the last valid one. The spline code leans on this clamping when it
    // asks for the neighbours of the final segment.
    EXPECT_EQ(3.0f, three->getControlPointAtIndex(7).x);
}

TEST_F(SplineTest, PointArrayOutOfRangeOperationsAreIgnored)
{
    CCPointArray *a = points({{1, 1}, {2, 2}});
    CCPoint p(5, 5);
    testing::internal::CaptureStdout();
    // Each call uses the first index that is out of bounds for it: insertion still accepts 2, the
    // count, so 3 is the first refused, while replacing and removing already refuse 2.
    a->insertControlPoint(p, 3);
    a->replaceControlPoint(p, 2);
    a->removeControlPointAtIndex(2);
    // The largest 32-bit unsigned value catches a bounds check written as index + 1 > count, where
    // the sum would wrap to 0 and let the index through.
    a->removeControlPointAtIndex(0xFFFFFFFFu);
    std::string log = testing::internal::GetCapturedStdout();
    expectPoints({{1, 1}, {2, 2}}, a);
    EXPECT_NE(std::string::npos, log.find("Tern2d: CCPointArray::insertControlPoint: index 3 beyond count 2")) << log;
    EXPECT_NE(std::string::npos, log.find("CCPointArray::replaceControlPoint: index 2 out of range")) << log;
    EXPECT_NE(std::string::npos, log.find("CCPointArray::removeControlPointAtIndex: index 2 out of range")) << log;

    // The argument is a capacity, not a size: the array still has no points. Clamping to the last
    // index is impossible here, since count - 1 would wrap, so the read has to give (0, 0)
    // instead.
    CCPointArray *empty = CCPointArray::create(4);
    testing::internal::CaptureStdout();
    CCPoint got = empty->getControlPointAtIndex(0);
    empty->removeControlPointAtIndex(0);
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0.0f, got.x);
    EXPECT_EQ(0.0f, got.y);
    EXPECT_EQ(0u, empty->count());
    EXPECT_NE(std::string::npos, log.find("getControlPointAtIndex: the array is empty")) << log;
}

TEST_F(SplineTest, PointArrayReverseCopyAndListOwnership)
{
    // The fractional coordinates would expose a reversal that goes through whole numbers: 3.25
    // would come back as 3.
    CCPointArray *a = points({{1.5f, 0}, {2, 0}, {3.25f, 1}});
    CCPointArray *reversed = a->reverse();
    expectPoints({{3.25f, 1}, {2, 0}, {1.5f, 0}}, reversed);
    expectPoints({{1.5f, 0}, {2, 0}, {3.25f, 1}}, a);

    // reverse() above left this array as it was and returned another; this variant changes the
    // array itself, so anyone sharing it sees the new order.
    a->reverseInline();
    expectPoints({{3.25f, 1}, {2, 0}, {1.5f, 0}}, a);

    // copy() hands over an object with one reference that belongs to the caller, hence the
    // explicit release further down, unlike the result of reverse().
    CCPointArray *copy = static_cast<CCPointArray *>(a->copy());
    EXPECT_EQ(1u, copy->retainCount());
    CCPoint changed(100, 100);
    // Editing the source after copying shows that the points were duplicated too, not just the
    // list of pointers; with shared points the copy would now begin with (100, 100).
    a->replaceControlPoint(changed, 0);
    expectPoints({{3.25f, 1}, {2, 0}, {1.5f, 0}}, copy);
    EXPECT_NE(copy->getControlPoints(), a->getControlPoints());
    copy->release();

    // The setter takes over the points of a new list into the array's own list, which stays the same for
    // the array's life; null leaves an empty array.
    std::vector<CCPoint *> *own = a->getControlPoints();
    a->setControlPoints(new std::vector<CCPoint *>{new CCPoint(7, 8)});
    EXPECT_EQ(own, a->getControlPoints());
    expectPoints({{7, 8}}, a);
    a->setControlPoints(nullptr);
    EXPECT_EQ(0u, a->count());

    // initWithCapacity starts over empty, in the same list.
    a->addControlPoint(CCPoint(1, 1));
    a->initWithCapacity(10);
    EXPECT_EQ(0u, a->count());
    EXPECT_EQ(own, a->getControlPoints());
}

// ---- ccCardinalSplineAt

TEST_F(SplineTest, CardinalSegmentFunction)
{
    // With p1 at the origin, the result on the segment is simply a fraction of p2, which keeps the
    // expected values easy to work out. The outer points lie well off the line, so any influence
    // they have on the curve shows clearly.
    CCPoint p0(-50, 80), p1(0, 0), p2(10, 20), p3(70, -30);
    // Tension 1 ignores the neighbours: the cubic ease 3t^2 - 2t^3 along the straight segment.
    for (float t : {0.0f, 0.3f, 0.5f, 0.8f, 1.0f}) {
        // For t = 0.3 this gives 0.27 - 0.054 = 0.216, so the expected point is (2.16, 4.32).
        float h = 3 * t * t - 2 * t * t * t;
        EXPECT_POINT_NEAR(10 * h, 20 * h, ccCardinalSplineAt(p0, p1, p2, p3, 1, t), 1e-5f);
    }
    // The ends are the segment's points whatever the tension.
    for (float tension : {0.0f, 0.5f, 2.0f}) {
        // At t = 0 and t = 1 the weights of the cubic are exactly 0 or 1, so the comparison can be
        // exact. Joined segments depend on this: the end of one is the start of the next, without
        // a jump.
        CCPoint start = ccCardinalSplineAt(p0, p1, p2, p3, tension, 0);
        CCPoint end = ccCardinalSplineAt(p0, p1, p2, p3, tension, 1);
        EXPECT_EQ(0.0f, start.x);
        EXPECT_EQ(0.0f, start.y);
        EXPECT_EQ(10.0f, end.x);
        EXPECT_EQ(20.0f, end.y);
    }
    // Tension 0.5 midpoint: (-p0 + 17 p1 + 17 p2 - p3) / 32.
    EXPECT_POINT_NEAR((50 + 170 - 70) / 32.0f, (-80 + 340 + 30) / 32.0f, ccCardinalSplineAt(p0, p1, p2, p3, 0.5f, 0.5f),
                      1e-4f);
}

// ---- running

TEST_F(SplineTest, CatmullRomToThroughThreePoints)
{
    // Three points make two segments, so each takes half of the run. The missing neighbours at
    // both ends are replaced by repeating the first and the last point.
    CCCatmullRomTo *action = CCCatmullRomTo::create(1, points({{0, 0}, {100, 0}, {100, 100}}));
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(0.5f, action->getTension());
    node->setPosition(CCPoint(0, 0));
    action->startWithTarget(node);

    // Time 0.25 is the middle of the first segment. With the midpoint weights -1, 17, 17, -1 over
    // 32, x is (1700 - 100) / 32 = 50 and y is -100 / 32 = -3.125: the curve dips below the line
    // because the third point pulls at its end.
    action->update(0.25f);
    EXPECT_POINT_NEAR(50, -3.125f, node->getPosition(), 1e-4f);
    // Time 0.5 is the start of the second segment, so the node sits on the shared middle point.
    action->update(0.5f);
    EXPECT_POINT_NEAR(100, 0, node->getPosition(), 1e-4f);
    action->update(1);
    // The final position is checked without a tolerance: the run has to end on the last point
    // itself, not on a rounded result near it.
    EXPECT_EQ(100.0f, node->getPosition().x);
    EXPECT_EQ(100.0f, node->getPosition().y);
}

TEST_F(SplineTest, StepsThroughTheTimeRuleToTheLastPoint)
{
    CCCardinalSplineTo *action = CCCardinalSplineTo::create(2, points({{0, 0}, {40, 0}, {40, 40}, {0, 40}}), 0);
    action->startWithTarget(node);
    action->step(0);
    EXPECT_POINT_NEAR(0, 0, node->getPosition(), 1e-5f);
    int frames = 0;
    // At 0.1 a step, a duration of 2 takes about 20 steps. The limit of 100 stops the loop if
    // isDone() never becomes true, and the check after it then reports the failure.
    while (!action->isDone() && frames < 100) {
        action->step(0.1f);
        ++frames;
    }
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(0.0f, node->getPosition().x);
    EXPECT_EQ(40.0f, node->getPosition().y);
}

TEST_F(SplineTest, CatmullRomByMovesRelativeToTheStart)
{
    CCCatmullRomBy *action = CCCatmullRomBy::create(1, points({{0, 0}, {100, 0}, {100, 100}}));
    // Here the points are offsets from the position at the start. The To version gives (50,
    // -3.125) for the same list at 0.25, so (10, 20) turns it into (60, 16.875), and the end (100,
    // 100) into (110, 120).
    node->setPosition(CCPoint(10, 20));
    action->startWithTarget(node);
    action->update(0.25f);
    EXPECT_POINT_NEAR(60, 16.875f, node->getPosition(), 1e-4f);
    action->update(1);
    EXPECT_POINT_NEAR(110, 120, node->getPosition(), 1e-4f);
}

TEST_F(SplineTest, MovesMadeByOthersAreKeptForTheRestOfTheRun)
{
    CCCatmullRomTo *action = CCCatmullRomTo::create(1, points({{0, 0}, {100, 0}, {100, 100}}));
    action->startWithTarget(node);
    action->update(0.25f);
    // The action has left the node at (50, -3.125). The next update finds it 5 higher than it was
    // put, and carries that difference along instead of overwriting it.
    node->setPosition(node->getPosition() + CCPoint(0, 5)); // moved once by other code
    action->update(0.5f);
    EXPECT_POINT_NEAR(100, 5, node->getPosition(), 1e-4f);
    action->update(0.75f); // nothing else moved it this time; the offset stays
    CCPoint p0(0, 0), p1(100, 0), p2(100, 100), p3(100, 100);
    // Time 0.75 is the middle of the second segment, whose last neighbour is the repeated end
    // point. The curve gives (103.125, 50) there, and the kept offset raises it to (103.125, 55).
    // An offset measured afresh on each update, without adding up, would be lost at this step.
    CCPoint expected = ccCardinalSplineAt(p0, p1, p2, p3, 0.5f, 0.5f);
    EXPECT_POINT_NEAR(expected.x, expected.y + 5, node->getPosition(), 1e-4f);
    action->update(1);
    EXPECT_POINT_NEAR(100, 105, node->getPosition(), 1e-4f);

    // A new start forgets the old offset.
    node->setPosition(CCPoint(0, 0));
    // Resetting the position is not enough by itself; startWithTarget must also clear the
    // collected offset and take the current position as the last known one, or the end would again
    // be 5 too high.
    action->startWithTarget(node);
    action->update(1);
    EXPECT_POINT_NEAR(100, 100, node->getPosition(), 1e-4f);
}

TEST_F(SplineTest, TwoSplineActionsOnOneNodeAddUp)
{
    // The two lists differ in length, and so in the time per segment, so the actions cross their
    // segment borders at different moments. Both lists are also shared between an action on a
    // reference node and one on the tested node.
    CCPointArray *across = points({{0, 0}, {60, 10}, {120, 0}});
    CCPointArray *up = points({{0, 0}, {-5, 40}, {0, 80}, {10, 90}});

    // Each alone, on its own node, gives the reference path.
    CCNode *alongX = CCNode::create();
    CCNode *alongY = CCNode::create();
    // Made with new, so the test owns it and releases it at the end. A private manager lets the
    // test set the time steps itself.
    CCActionManager *manager = new CCActionManager();
    manager->addAction(CCCatmullRomBy::create(1, across), alongX, false);
    manager->addAction(CCCardinalSplineBy::create(1, up, 0.2f), alongY, false);
    node->setPosition(CCPoint(3, 4));
    manager->addAction(CCCatmullRomBy::create(1, across), node, false);
    manager->addAction(CCCardinalSplineBy::create(1, up, 0.2f), node, false);

    // Eight steps of 1/6 add up to more than the duration of 1, so both actions finish inside the
    // loop and the manager drops them, which the count of 0 below confirms.
    for (int frame = 0; frame < 8; ++frame) {
        manager->update(1.0f / 6);
        SCOPED_TRACE(frame);
        // The reference nodes start at the origin, so their positions are pure displacements. The
        // tested node must show their sum on top of its start (3, 4); if either action wrote its
        // own absolute position, the other's share would vanish.
        CCPoint sum = alongX->getPosition() + alongY->getPosition();
        EXPECT_POINT_NEAR(3 + sum.x, 4 + sum.y, node->getPosition(), 1e-3f);
    }
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(node));
    EXPECT_POINT_NEAR(3 + 120 + 10, 4 + 0 + 90, node->getPosition(), 1e-3f);
    manager->release();
}

TEST_F(SplineTest, OvershootingTimesStayOnTheCurveEnds)
{
    // Overshooting eases hand spline actions times outside [0, 1]; the segment index stays in range.
    CCCatmullRomTo *action = CCCatmullRomTo::create(1, points({{0, 0}, {100, 0}, {100, 100}}));
    action->startWithTarget(node);
    // The far values matter as much as the near ones: 3.0 would be segment 6 of a three-point path
    // and -2.0 segment -4, both of which must be pulled back into range before any point is read.
    for (float t : {-0.3f, -2.0f, 1.2f, 3.0f}) {
        SCOPED_TRACE(t);
        action->update(t);
        EXPECT_TRUE(std::isfinite(node->getPosition().x));
        EXPECT_TRUE(std::isfinite(node->getPosition().y));
    }
    // Below 0 the first segment's cubic is extrapolated; above 1 the last point's degenerate segment.
    CCPoint a(0, 0), b(100, 0), c(100, 100);
    action->update(-0.1f);
    // A segment lasts 0.5, so time -0.1 becomes local time -0.1 / 0.5 = -0.2 in the first segment,
    // with the first point repeated as its missing neighbour. The node ends up at about (5.2,
    // -1.2).
    CCPoint before = ccCardinalSplineAt(a, a, b, c, 0.5f, -0.2f);
    EXPECT_POINT_NEAR(before.x, before.y, node->getPosition(), 1e-4f);
    action->update(1.2f);
    // Time 1.2 is 0.2 past the end, or 0.4 of a segment. Three of the four points are the last
    // one, so just the incoming direction from b moves the node, about 3.6 beyond (100, 100) in y.
    CCPoint after = ccCardinalSplineAt(b, c, c, c, 0.5f, 0.4f);
    EXPECT_POINT_NEAR(after.x, after.y, node->getPosition(), 1e-4f);
}

// ---- reverse and copy

TEST_F(SplineTest, ReverseOfToRunsThroughTheReversedPoints)
{
    CCPointArray *path = points({{0, 0}, {100, 0}, {100, 100}});
    CCCatmullRomTo *action = CCCatmullRomTo::create(2, path);
    CCActionInterval *rev = action->reverse();
    ASSERT_NE(nullptr, rev);
    // The reverse of a Catmull-Rom action is of the plain cardinal class, not the same class, so
    // code must not cast it back to CCCatmullRomTo. The tension of 0.5 goes with it and keeps the
    // curve the same.
    EXPECT_EQ(typeid(CCCardinalSplineTo), typeid(*rev));
    EXPECT_EQ(2.0f, rev->getDuration());
    CCCardinalSplineTo *revSpline = static_cast<CCCardinalSplineTo *>(rev);
    EXPECT_EQ(0.5f, revSpline->getTension());
    expectPoints({{100, 100}, {100, 0}, {0, 0}}, revSpline->getPoints());
    // The action shares this array with the caller, so the reversal has to work on a new one;
    // reversing in place would also turn the forward action around.
    expectPoints({{0, 0}, {100, 0}, {100, 100}}, path);
}

TEST_F(SplineTest, ReverseOfByRetracesThePathFromWhereItEnded)
{
    CCCardinalSplineBy *action = CCCardinalSplineBy::create(1, points({{0, 0}, {10, 0}, {10, 10}}), 0.3f);
    CCActionInterval *rev = action->reverse();
    ASSERT_NE(nullptr, rev);
    EXPECT_EQ(typeid(CCCardinalSplineBy), typeid(*rev));
    // Since the points are offsets, reversing the order is not enough: the last point is
    // subtracted as well. (10, 10), (10, 0), (0, 0) minus (10, 10) gives (0, 0), (0, -10), (-10,
    // -10), a path that starts where the forward run stopped.
    expectPoints({{0, 0}, {0, -10}, {-10, -10}}, static_cast<CCCardinalSplineBy *>(rev)->getPoints());

    // Forward then backward brings the node home along the same curve.
    node->setPosition(CCPoint(5, 5));
    action->startWithTarget(node);
    action->update(0.25f);
    CCPoint quarter = node->getPosition();
    action->update(0.5f);
    CCPoint middle = node->getPosition();
    action->update(1);
    EXPECT_POINT_NEAR(15, 15, node->getPosition(), 1e-4f);
    // The reverse takes its origin from the node at this moment, so it has to be started after the
    // forward run is over, not when it is created.
    rev->startWithTarget(node);
    rev->update(0.5f);
    EXPECT_POINT_NEAR(middle.x, middle.y, node->getPosition(), 1e-4f);
    // Time 0.75 backwards is the same spot as 0.25 forwards. This holds because both runs use the
    // same tension and the same neighbours, with the order swapped.
    rev->update(0.75f);
    EXPECT_POINT_NEAR(quarter.x, quarter.y, node->getPosition(), 1e-4f);
    rev->update(1);
    EXPECT_POINT_NEAR(5, 5, node->getPosition(), 1e-4f);

    // With a non-zero first point the reverse starts with that point negated and ends where the node
    // was before the forward run.
    CCCardinalSplineBy *offset = CCCardinalSplineBy::create(1, points({{2, 3}, {10, 3}, {10, 13}}), 0.5f);
    CCCardinalSplineBy *offsetRev = static_cast<CCCardinalSplineBy *>(offset->reverse());
    // Here the first point is subtracted too: (10, 13) - (10, 13) - (2, 3) gives (-2, -3), and the
    // last entry is (2, 3) - (10, 13) - (2, 3) = (-10, -13). The forward run moves the node by
    // (10, 13), so this brings it back to the origin.
    expectPoints({{-2, -3}, {-2, -13}, {-10, -13}}, offsetRev->getPoints());
    node->setPosition(CCPoint(0, 0));
    offset->startWithTarget(node);
    offset->update(1);
    offsetRev->startWithTarget(node);
    offsetRev->update(1);
    EXPECT_POINT_NEAR(0, 0, node->getPosition(), 1e-4f);
}

TEST_F(SplineTest, CopiesKeepTheirClassAndShareThePoints)
{
    CCPointArray *path = points({{0, 0}, {50, 0}, {50, 50}});
    CCCatmullRomBy *action = CCCatmullRomBy::create(3, path);
    action->setTag(11);
    CCCatmullRomBy *copy = static_cast<CCCatmullRomBy *>(action->copy());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(typeid(CCCatmullRomBy), typeid(*copy));
    // Unlike the copy of a point array, the copy of an action points to the same array, so editing
    // the path affects the original and the copy.
    EXPECT_EQ(path, copy->getPoints());
    EXPECT_EQ(3.0f, copy->getDuration());
    EXPECT_EQ(0.5f, copy->getTension());
    EXPECT_EQ(11, copy->getTag());

    node->setPosition(CCPoint(7, 9));
    // The copy runs without the original ever being started, so it must set up its own start
    // position and segment time: (7, 9) plus (50, 50) gives (57, 59).
    copy->startWithTarget(node);
    copy->update(1);
    EXPECT_POINT_NEAR(57, 59, node->getPosition(), 1e-4f);
    copy->release();

    // The casts give the list entries one common pointer type. The typeid checks in the loop look
    // at the object behind the pointer, so a class that forgot its own copy() and returned its
    // base would fail.
    for (CCCardinalSplineTo *a : {static_cast<CCCardinalSplineTo *>(CCCatmullRomTo::create(1, path)),
                                  CCCardinalSplineTo::create(1, path, 0.1f),
                                  static_cast<CCCardinalSplineTo *>(CCCardinalSplineBy::create(1, path, 0.1f))}) {
        CCObject *c = a->copy();
        EXPECT_EQ(typeid(*a), typeid(*c));
        EXPECT_EQ(a->getTension(), static_cast<CCCardinalSplineTo *>(c)->getTension());
        c->release();
    }
}

// ---- bad input

TEST_F(SplineTest, FewerThanTwoPoints)
{
    // No points: the node stays where it is.
    node->setPosition(CCPoint(3, 4));
    CCCardinalSplineTo *none = CCCardinalSplineTo::create(1, CCPointArray::create(0), 0.5f);
    testing::internal::CaptureStdout();
    none->startWithTarget(node);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("0 control point(s), the spline needs two")) << log;
    for (float t : {0.0f, 0.5f, 1.0f})
        none->update(t);
    EXPECT_POINT_NEAR(3, 4, node->getPosition(), 0);
    // The result is not null even for an empty path. The By version normally subtracts the last
    // point, so it has to cope with there being none.
    EXPECT_NE(nullptr, none->reverse());
    EXPECT_NE(nullptr, CCCardinalSplineBy::create(1, CCPointArray::create(0), 0.5f)->reverse());

    // One point: To places the node on it, By relative to the start.
    CCCatmullRomTo *onlyTo = CCCatmullRomTo::create(1, points({{20, 30}}));
    // The captured text is thrown away here; the capture just keeps the expected warning out of
    // the test output.
    testing::internal::CaptureStdout();
    onlyTo->startWithTarget(node);
    testing::internal::GetCapturedStdout();
    onlyTo->update(0.5f);
    EXPECT_POINT_NEAR(20, 30, node->getPosition(), 0);
    onlyTo->update(1);
    EXPECT_POINT_NEAR(20, 30, node->getPosition(), 0);

    node->setPosition(CCPoint(1, 2));
    CCCatmullRomBy *onlyBy = CCCatmullRomBy::create(1, points({{20, 30}}));
    testing::internal::CaptureStdout();
    onlyBy->startWithTarget(node);
    testing::internal::GetCapturedStdout();
    // With a single point there is no segment to move along, so the node is on its goal at any
    // time: (1, 2) plus (20, 30).
    onlyBy->update(0.5f);
    EXPECT_POINT_NEAR(21, 32, node->getPosition(), 0);
}

TEST_F(SplineTest, NullPointsAreRefused)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, CCCardinalSplineTo::create(1, nullptr, 0.5f));
    EXPECT_EQ(nullptr, CCCardinalSplineBy::create(1, nullptr, 0.5f));
    EXPECT_EQ(nullptr, CCCatmullRomTo::create(1, nullptr));
    EXPECT_EQ(nullptr, CCCatmullRomBy::create(1, nullptr));
    CCPointArray *path = points({{0, 0}, {1, 1}});
    CCCatmullRomTo *action = CCCatmullRomTo::create(1, path);
    // A refused setter leaves the old points in place, so a running action never loses its path,
    // whereas the create functions above return null and callers have to check for it.
    action->setPoints(nullptr);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(path, action->getPoints());
    EXPECT_NE(std::string::npos, log.find("Tern2d: CCCatmullRomTo::create: no control points, refused")) << log;
    EXPECT_NE(std::string::npos, log.find("CCCardinalSplineTo::setPoints: null points, ignored")) << log;
}

TEST_F(SplineTest, EditingTheSharedArrayChangesTheRunningPath)
{
    CCPointArray *path = points({{0, 0}, {100, 0}, {200, 0}});
    CCCardinalSplineTo *action = CCCardinalSplineTo::create(1, path, 0.5f);
    action->startWithTarget(node);
    // The edit comes after the start, so this passes only if the action reads the shared array on
    // each update and takes no snapshot of it.
    CCPoint end(0, 200);
    path->replaceControlPoint(end, 2);
    action->update(1);
    EXPECT_POINT_NEAR(0, 200, node->getPosition(), 0);

    // The segment time stays that of three points; indices past the shortened array read its last point.
    node->setPosition(CCPoint(0, 0));
    action->startWithTarget(node);
    // The start has already fixed the segment time at 1 / (3 - 1) = 0.5. Time 0.75 is therefore
    // still the middle of a second segment that no longer exists; its two far points are both
    // clamped to (100, 0), giving (1700 + 1700 - 100) / 32 = 103.125.
    path->removeControlPointAtIndex(2);
    action->update(0.75f);
    EXPECT_POINT_NEAR(103.125f, 0, node->getPosition(), 1e-4f);
    action->update(1);
    EXPECT_POINT_NEAR(100, 0, node->getPosition(), 1e-4f);
}

} // namespace
