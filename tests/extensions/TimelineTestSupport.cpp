/*
 * Provides probes for timeline tests: a node that counts calls to its property setters and a key
 * frame that writes its calls to a log. The node still passes each value on to its base class, so
 * it changes as usual while being counted. Frames and their clones write to one log supplied by
 * the test, which gives a single ordered record.
 */
#include "TimelineTestSupport.h"

#include <cstdio>

using namespace tern2d;

namespace timelinetest {

CountingNode *CountingNode::create()
{
    CountingNode *node = new CountingNode();
    node->init();
    node->autorelease();
    return node;
}

CountingNode::~CountingNode()
{
    // The flag belongs to the test and must outlive the node.
    if (destroyed)
        *destroyed = true;
}

void CountingNode::setRotation(float rotation)
{
    // Counted before the base runs. Should a base setter call another setter overridden here, that
    // call is counted as well.
    ++setterCalls;
    CCNodeRGBA::setRotation(rotation);
}

void CountingNode::setSkewX(float skewX)
{
    ++setterCalls;
    CCNodeRGBA::setSkewX(skewX);
}

void CountingNode::setSkewY(float skewY)
{
    ++setterCalls;
    CCNodeRGBA::setSkewY(skewY);
}

void CountingNode::setRotationX(float rotationX)
{
    ++setterCalls;
    CCNodeRGBA::setRotationX(rotationX);
}

void CountingNode::setRotationY(float rotationY)
{
    ++setterCalls;
    CCNodeRGBA::setRotationY(rotationY);
}

void CountingNode::setPosition(const CCPoint &position)
{
    ++setterCalls;
    CCNodeRGBA::setPosition(position);
}

void CountingNode::setScaleX(float scaleX)
{
    ++setterCalls;
    CCNodeRGBA::setScaleX(scaleX);
}

void CountingNode::setScaleY(float scaleY)
{
    ++setterCalls;
    CCNodeRGBA::setScaleY(scaleY);
}

void CountingNode::setOpacity(GLubyte opacity)
{
    ++setterCalls;
    CCNodeRGBA::setOpacity(opacity);
}

void CountingNode::setColor(const ccColor3B &color)
{
    ++setterCalls;
    CCNodeRGBA::setColor(color);
}

LoggingFrame *LoggingFrame::create(unsigned int index, std::vector<std::string> *log)
{
    LoggingFrame *frame = new LoggingFrame();
    frame->setFrameIndex(index);
    // The log is borrowed, not owned: it must not be null once the frame is used, and it must
    // outlive the frame and its clones.
    frame->log = log;
    frame->autorelease();
    return frame;
}

void LoggingFrame::onEnter(studio::timeline::Frame *nextFrame)
{
    // A null next frame is written as "null", so a log line can show that nothing follows.
    log->push_back("enter " + std::to_string(getFrameIndex()) + " next " +
                   (nextFrame ? std::to_string(nextFrame->getFrameIndex()) : std::string("null")));
}

void LoggingFrame::apply(float percent)
{
    char text[32];
    // %g drops trailing zeros, so 0.5 is logged as "0.5" and 1.0 as "1".
    std::snprintf(text, sizeof text, "%g", percent);
    log->push_back("apply " + std::to_string(getFrameIndex()) + " " + text);
}

// Carries over the index, the log and the tween flag; the result is autoreleased by create.
studio::timeline::Frame *LoggingFrame::clone()
{
    LoggingFrame *frame = create(getFrameIndex(), log);
    frame->setTween(isTween());
    return frame;
}

} // namespace timelinetest
