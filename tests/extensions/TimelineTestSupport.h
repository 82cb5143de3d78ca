#pragma once

// What the timeline tests share: a node that counts its setter calls and notes its end, a key frame that
// logs what its timeline does with it, and a fixture that drains the autorelease pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Studio/ActionTimeline/Frame.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCAutoreleasePool.h"

namespace timelinetest {

class CountingNode : public tern2d::CCNodeRGBA
{
public:
    static CountingNode *create();
    virtual ~CountingNode();

    virtual void setRotation(float rotation) override;
    virtual void setSkewX(float skewX) override;
    virtual void setSkewY(float skewY) override;
    virtual void setRotationX(float rotationX) override;
    virtual void setRotationY(float rotationY) override;
    virtual void setPosition(const tern2d::CCPoint &position) override;
    virtual void setScaleX(float scaleX) override;
    virtual void setScaleY(float scaleY) override;
    virtual void setOpacity(GLubyte opacity) override;
    virtual void setColor(const tern2d::ccColor3B &color) override;

    int setterCalls = 0;
    // Set to true by the destructor when not null.
    bool *destroyed = nullptr;
};

// One entry per onEnter ("enter <index> next <index>") and apply ("apply <index> <percent>").
class LoggingFrame : public studio::timeline::Frame
{
public:
    static LoggingFrame *create(unsigned int index, std::vector<std::string> *log);

    virtual void onEnter(studio::timeline::Frame *nextFrame) override;
    virtual void apply(float percent) override;
    virtual studio::timeline::Frame *clone() override;

    std::vector<std::string> *log = nullptr;
};

class PoolTest : public ::testing::Test
{
protected:
    void TearDown() override { tern2d::CCPoolManager::sharedPoolManager()->pop(); }
};

} // namespace timelinetest
