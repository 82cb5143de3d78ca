// Timeline files from hostile bytes: whatever the text holds, the cache builds an action, and a copy of it
// binds to a small tagged tree, jumps and plays 120 steps without touching anything it should not.
#include <climits>
#include <cstdint>
#include <string>

#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/ActionTimelineCache.h"
#include "Studio/ActionTimeline/Frame.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;
using namespace studio::timeline;

namespace {

// Counts events and, on an event named "stop", stops the action from inside its own step.
class Sink : public CCObject
{
public:
    void onFrame(Frame *frame)
    {
        ++events;
        EventFrame *event = dynamic_cast<EventFrame *>(frame);
        if (event && event->getEvent() == "stop" && action)
            action->pause();
    }
    ActionTimeline *action = nullptr;
    int events = 0;
};

CCNode *tagged(CCNode *node, int tag)
{
    node->setUserObject(TimelineActionData::create(tag));
    return node;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string content(reinterpret_cast<const char *>(data), size);
    const std::string name = "fuzz.json";
    ActionTimelineCache *cache = ActionTimelineCache::getInstance();
    cache->loadAnimationActionWithContent(name, content);

    // Tags 0 to 5 over plain and coloured nodes, two deep, one tag used twice.
    CCNode *root = tagged(CCNodeRGBA::create(), 0);
    CCNode *a = tagged(CCNode::create(), 1);
    CCNode *b = tagged(CCNodeRGBA::create(), 2);
    root->addChild(a);
    root->addChild(b);
    a->addChild(tagged(CCNodeRGBA::create(), 3));
    a->addChild(tagged(CCNode::create(), 4));
    b->addChild(tagged(CCNodeRGBA::create(), 5));
    b->addChild(tagged(CCNodeRGBA::create(), 2));

    Sink sink;
    ActionTimeline *action = cache->createAction(name);
    if (action) {
        sink.action = action;
        action->setFrameEventCallFunc(&sink, static_cast<SEL_FrameEventCallFunc>(&Sink::onFrame));
        action->startWithTarget(root);
        for (int frame : {-1, INT_MIN, INT_MAX, action->getDuration() / 2, 0})
            action->gotoFrame(frame);
        action->gotoFrameAndPlay(0);
        for (int i = 0; i < 120; ++i)
            action->step(1.0f / 60.0f);
        ActionTimeline *copy = action->clone();
        copy->gotoFrameAndPlay(0, false);
        copy->step(0.5f);
    }

    cache->removeAction(name);
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
