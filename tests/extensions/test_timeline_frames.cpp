// Timeline key frames: what entering sets, how the tweening kinds interpolate (and when they leave the node
// alone), colour arithmetic, the kinds' own first values, clones, and events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/Frame.h"
#include "Studio/ActionTimeline/Timeline.h"
#include "TimelineTestSupport.h"

using namespace tern2d;
using namespace studio::timeline;
using timelinetest::CountingNode;

namespace {

// Drives key frames by hand and checks what they write to a node. Most tests bind a frame with
// setNode, call onEnter with the following frame, call apply with a percent, then read the node's
// properties or its count of setter calls. That order matters: entering writes the frame's own
// value and fixes the neighbour that later apply calls blend towards. Most cases need no timeline;
// the event test adds one, with an action above it, because events travel through both.
class TimelineFrameTest : public timelinetest::PoolTest
{
};

// Enters `from` with `to` next (both bound to `node`) and applies `percent`.
void enterAndApply(Frame *from, Frame *to, CCNode *node, float percent)
{
    // Binding has to come before onEnter, which already writes to the node.
    from->setNode(node);
    to->setNode(node);
    // apply takes just a percent, so the neighbour to blend with is the one handed over here.
    from->onEnter(to);
    from->apply(percent);
}

TEST_F(TimelineFrameTest, RotationTweensBetweenItsValueAndTheNext)
{
    CountingNode *node = CountingNode::create();
    RotationFrame *from = RotationFrame::create();
    RotationFrame *to = RotationFrame::create();
    from->setRotation(10);
    to->setRotation(40);
    enterAndApply(from, to, node, 0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 25.0f);
    // Applying again without entering again shows that each result is worked out from the frame's
    // own value, not from what the node holds: 10 + 30 * 0 = 10, although the node stood at 25.
    from->apply(0.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 10.0f);
    from->apply(1.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 40.0f);
}

TEST_F(TimelineFrameTest, EachTweeningKindReachesHalfWay)
{
    // One row per kind: how to build a frame from a single number and how to read the matching
    // node properties back.
    struct Case
    {
        const char *kind;
        // The second component is given the opposite sign, so swapped or mixed-up axes would show
        // in the result.
        std::function<Frame *(float)> make; // a frame holding the value, all components of it
        std::function<std::vector<float>(CCNode *)> read;
    };
    const std::vector<Case> cases = {
        {"skew",
         [](float v) {
             SkewFrame *f = SkewFrame::create();
             f->setSkewX(v);
             f->setSkewY(-v);
             return f;
         },
         [](CCNode *n) { return std::vector<float>{n->getSkewX(), n->getSkewY()}; }},
        {"rotation skew",
         [](float v) {
             // This kind's skew values land in the node's rotationX and rotationY, not in its
             // skew, so the row reads those back.
             RotationSkewFrame *f = RotationSkewFrame::create();
             f->setSkewX(v);
             f->setSkewY(-v);
             return f;
         },
         [](CCNode *n) { return std::vector<float>{n->getRotationX(), n->getRotationY()}; }},
        {"position",
         [](float v) {
             PositionFrame *f = PositionFrame::create();
             f->setPosition(CCPoint(v, -v));
             return f;
         },
         [](CCNode *n) { return std::vector<float>{n->getPosition().x, n->getPosition().y}; }},
        {"scale",
         [](float v) {
             ScaleFrame *f = ScaleFrame::create();
             f->setScaleX(v);
             f->setScaleY(-v);
             return f;
         },
         [](CCNode *n) { return std::vector<float>{n->getScaleX(), n->getScaleY()}; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        CountingNode *node = CountingNode::create();
        // Halfway from 10 to 30 is 10 + 20 * 0.5 = 20, and the negated component gives -20. These
        // values are exact in floating point, so plain equality is enough.
        enterAndApply(c.make(10), c.make(30), node, 0.5f);
        EXPECT_EQ(c.read(node), (std::vector<float>{20, -20}));
    }
}

TEST_F(TimelineFrameTest, EqualNeighboursAndUntweenedFramesNeverCallTheSetterFromApply)
{
    const std::vector<std::function<Frame *()>> kinds = {
        [] { return RotationFrame::create(); },      [] { return SkewFrame::create(); },
        [] { return RotationSkewFrame::create(); }, [] { return PositionFrame::create(); },
        [] { return ScaleFrame::create(); },         [] { return ColorFrame::create(); },
    };
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        CountingNode *node = CountingNode::create();
        // Two fresh frames of one kind hold the same defaults, so there is no difference to tween
        // over.
        Frame *from = kinds[i]();
        Frame *to = kinds[i]();
        from->setNode(node);
        from->onEnter(to);
        const int afterEnter = node->setterCalls;
        // Proves that the counter sees this kind's setters; without it the equality below could
        // pass for a kind whose calls are not counted.
        EXPECT_GT(afterEnter, 0);
        from->apply(0.5f);
        EXPECT_EQ(node->setterCalls, afterEnter);
    }

    // A frame that does not tween leaves the node alone while it is current, whatever the next value.
    CountingNode *node = CountingNode::create();
    RotationFrame *from = RotationFrame::create();
    RotationFrame *to = RotationFrame::create();
    // The next value differs on purpose, so equal neighbours cannot be the reason why apply stays
    // silent.
    to->setRotation(90);
    from->setTween(false);
    from->setNode(node);
    from->onEnter(to);
    const int afterEnter = node->setterCalls;
    from->apply(0.5f);
    EXPECT_EQ(node->setterCalls, afterEnter);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
}

TEST_F(TimelineFrameTest, ANextFrameOfAnotherKindCountsAsNone)
{
    CountingNode *node = CountingNode::create();
    RotationFrame *from = RotationFrame::create();
    from->setRotation(10);
    ScaleFrame *other = ScaleFrame::create();
    // If the scale were taken for a rotation, halfway would be 30; the node must keep the 10 set
    // on entering.
    other->setScale(50);
    enterAndApply(from, other, node, 0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 10.0f);

    // The rotation-skew kind is not the skew kind, although it is built on it.
    SkewFrame *skew = SkewFrame::create();
    // Matching by base class would accept this frame as a skew neighbour and give 0 + 40 * 0.5 =
    // 20, so the kind has to match exactly.
    RotationSkewFrame *rotationSkew = RotationSkewFrame::create();
    rotationSkew->setSkewX(40);
    enterAndApply(skew, rotationSkew, node, 0.5f);
    EXPECT_FLOAT_EQ(node->getSkewX(), 0.0f);
}

TEST_F(TimelineFrameTest, ColourTweensTruncateToEightBits)
{
    CountingNode *node = CountingNode::create();
    ColorFrame *from = ColorFrame::create();
    ColorFrame *to = ColorFrame::create();
    from->setColor(ccc3(0, 255, 10));
    // The starting alpha is the default 255, so opacity falls from 255 to 0.
    to->setAlpha(0);
    to->setColor(ccc3(255, 0, 11));
    enterAndApply(from, to, node, 0.5f);
    EXPECT_EQ(node->getOpacity(), 127); // 127.5 truncated
    // Red rises and green falls, yet both give 127. The sum is what gets truncated: cutting
    // green's step of -127.5 to -127 first would leave 128. Blue reaches 10.5 and becomes 10.
    EXPECT_EQ(node->getColor().r, 127);
    EXPECT_EQ(node->getColor().g, 127);
    EXPECT_EQ(node->getColor().b, 10);
    // Past the next frame the value runs on and wraps to its low 8 bits, as the editor's player does.
    from->apply(2.0f);
    // Blue runs on to 10 + 1 * 2 = 12. Opacity reaches 255 - 510 = -255, whose low 8 bits are 1.
    EXPECT_EQ(node->getColor().b, 12);
    EXPECT_EQ(node->getOpacity(), static_cast<GLubyte>(255 - 510));
}

TEST_F(TimelineFrameTest, EnteringAColourFrameTurnsCascadingOnEvenWithoutTween)
{
    CountingNode *node = CountingNode::create();
    // Cascading must be off at the start, or the checks after onEnter would prove nothing.
    ASSERT_FALSE(node->isCascadeColorEnabled());
    ColorFrame *frame = ColorFrame::create();
    frame->setTween(false);
    frame->setAlpha(9);
    frame->setNode(node);
    frame->onEnter(frame);
    EXPECT_TRUE(node->isCascadeColorEnabled());
    EXPECT_TRUE(node->isCascadeOpacityEnabled());
    EXPECT_EQ(node->getOpacity(), 9);

    // A node without colour is left alone.
    CCNode *plain = CCNode::create();
    // No expectation follows; the test passes if entering and applying simply return on such a
    // node.
    ColorFrame *onPlain = ColorFrame::create();
    onPlain->setNode(plain);
    onPlain->onEnter(ColorFrame::create());
    onPlain->apply(0.5f);
}

TEST_F(TimelineFrameTest, TextureFrameOnAPlainNodeDoesNothing)
{
    CCNode *plain = CCNode::create();
    TextureFrame *frame = TextureFrame::create();
    frame->setTextureName("missing.png");
    frame->setNode(plain);
    // The binding is kept and reported even though the node is not one that can show a texture.
    EXPECT_EQ(frame->getNode(), plain);
    frame->onEnter(frame);
    frame->apply(0.5f);
}

TEST_F(TimelineFrameTest, SettingFramesSetTheirPropertyOnEnter)
{
    CountingNode *node = CountingNode::create();
    // The parent makes the node a real child by the time its z order changes.
    CCNode *parent = CCNode::create();
    parent->addChild(node);

    VisibleFrame *visible = VisibleFrame::create();
    visible->setVisible(false);
    visible->setNode(node);
    visible->onEnter(visible);
    EXPECT_FALSE(node->isVisible());

    AnchorPointFrame *anchor = AnchorPointFrame::create();
    anchor->setAnchorPoint(CCPoint(0.25f, 1));
    anchor->setNode(node);
    anchor->onEnter(anchor);
    EXPECT_TRUE(node->getAnchorPoint().equals(CCPoint(0.25f, 1)));

    ZOrderFrame *zOrder = ZOrderFrame::create();
    zOrder->setZOrder(7);
    zOrder->setNode(node);
    zOrder->onEnter(zOrder);
    EXPECT_EQ(node->getZOrder(), 7);

    // Taken after the three frames above have written to the node, so the comparison covers just
    // the entering of the inner action frame.
    const int before = node->setterCalls;
    InnerActionFrame *inner = InnerActionFrame::create();
    inner->setNode(node);
    inner->onEnter(inner);
    EXPECT_EQ(node->setterCalls, before);
}

TEST_F(TimelineFrameTest, KindsStartWithTheirOwnValues)
{
    // Scale starts at 1, not 0, so a frame whose values were never set leaves a node at its
    // natural size.
    EXPECT_FLOAT_EQ(ScaleFrame::create()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(ScaleFrame::create()->getScaleY(), 1.0f);
    EXPECT_TRUE(VisibleFrame::create()->isVisible());
    EXPECT_TRUE(AnchorPointFrame::create()->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    // Opaque white. The truncation test relies on this alpha as its starting value.
    ColorFrame *colour = ColorFrame::create();
    EXPECT_EQ(colour->getAlpha(), 255);
    EXPECT_EQ(colour->getColor().r, 255);
    EXPECT_EQ(colour->getColor().g, 255);
    EXPECT_EQ(colour->getColor().b, 255);
    Frame *rotation = RotationFrame::create();
    EXPECT_TRUE(rotation->isTween());
    EXPECT_EQ(rotation->getFrameIndex(), 0u);
    EXPECT_EQ(rotation->getNode(), nullptr);
    EXPECT_EQ(rotation->getTimeline(), nullptr);
    EXPECT_EQ(TextureFrame::create()->getTextureName(), "");
    EXPECT_EQ(EventFrame::create()->getEvent(), "");
    EXPECT_EQ(ZOrderFrame::create()->getZOrder(), 0);
}

TEST_F(TimelineFrameTest, ClonesCarryIndexTweenAndValuesButNoNode)
{
    CountingNode *node = CountingNode::create();
    ColorFrame *colour = ColorFrame::create();
    // Index, tween flag and alpha all differ from their defaults (0, true, 255), so a field the
    // clone dropped would show.
    colour->setFrameIndex(12);
    colour->setTween(false);
    colour->setAlpha(3);
    colour->setColor(ccc3(1, 2, 250));
    colour->setNode(node);
    ColorFrame *copy = static_cast<ColorFrame *>(colour->clone());
    EXPECT_NE(copy, colour);
    EXPECT_EQ(copy->getFrameIndex(), 12u);
    EXPECT_FALSE(copy->isTween());
    EXPECT_EQ(copy->getAlpha(), 3);
    EXPECT_EQ(copy->getColor().b, 250);
    EXPECT_EQ(copy->getNode(), nullptr);
    const int before = node->setterCalls;
    // Entering and applying must cope with having no node; the unchanged count shows that the copy
    // does not reach the original's node either.
    copy->onEnter(colour);
    copy->apply(0.5f);
    EXPECT_EQ(node->setterCalls, before);

    // The values of every kind survive the copy.
    PositionFrame *position = PositionFrame::create();
    position->setPosition(CCPoint(3, 4));
    EXPECT_TRUE(static_cast<PositionFrame *>(position->clone())->getPosition().equals(CCPoint(3, 4)));
    RotationSkewFrame *rotationSkew = RotationSkewFrame::create();
    rotationSkew->setSkewY(6);
    Frame *rotationSkewCopy = rotationSkew->clone();
    // A clone made as the base skew kind could carry the same skewY, so the type is checked by
    // itself. ASSERT stops the test before the static_cast below would rely on a wrong type.
    ASSERT_NE(dynamic_cast<RotationSkewFrame *>(rotationSkewCopy), nullptr);
    EXPECT_FLOAT_EQ(static_cast<RotationSkewFrame *>(rotationSkewCopy)->getSkewY(), 6);
    InnerActionFrame *inner = InnerActionFrame::create();
    inner->setInnerActionType(2);
    inner->setStartFrameIndex(5);
    InnerActionFrame *innerCopy = static_cast<InnerActionFrame *>(inner->clone());
    EXPECT_EQ(innerCopy->getInnerActionType(), 2);
    EXPECT_EQ(innerCopy->getStartFrameIndex(), 5);
    TextureFrame *texture = TextureFrame::create();
    texture->setTextureName("a.png");
    EXPECT_EQ(static_cast<TextureFrame *>(texture->clone())->getTextureName(), "a.png");
    EventFrame *event = EventFrame::create();
    event->setEvent("hit");
    EXPECT_EQ(static_cast<EventFrame *>(event->clone())->getEvent(), "hit");
}

// Receives the frame callback and records event names in order of arrival. It derives from
// CCObject so that it can serve as a callback target.
class EventSink : public CCObject
{
public:
    // The cast holds because the test sends nothing but event frames here.
    void onFrame(Frame *frame) { events.push_back(static_cast<EventFrame *>(frame)->getEvent()); }
    std::vector<std::string> events;
};

TEST_F(TimelineFrameTest, EventFramesReachTheCallbackOnlyThroughAnAction)
{
    EventSink sink;
    EventFrame *event = EventFrame::create();
    event->setEvent("boom");
    event->onEnter(event); // no timeline: nothing
    Timeline *timeline = Timeline::create();
    timeline->addFrame(event);
    event->onEnter(event); // a timeline without an action: nothing
    ActionTimeline *action = ActionTimeline::create();
    // Completes the chain from frame to timeline to action that entering follows to find a
    // callback.
    action->addTimeline(timeline);
    event->onEnter(event); // no callback yet: nothing
    EXPECT_TRUE(sink.events.empty());
    // The cast turns a pointer to an EventSink method into the general callback type, which the
    // CCObject base allows.
    action->setFrameEventCallFunc(&sink, static_cast<SEL_FrameEventCallFunc>(&EventSink::onFrame));
    event->onEnter(event);
    EXPECT_EQ(sink.events, std::vector<std::string>{"boom"});
    action->clearFrameEventCallFunc();
    // Emits directly, without entering. With the callback cleared nothing is delivered, so the
    // count stays at the one event from before.
    event->emitEvent();
    EXPECT_EQ(sink.events.size(), 1u);
}

} // namespace
