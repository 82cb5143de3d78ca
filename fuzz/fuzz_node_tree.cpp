// Node-tree files from hostile bytes: the text builds a tree or nothing, and the animation the same text
// carries is played on that tree for 120 steps, then both are let go.
namespace {
const char *const kFuzzName = "fuzz_node_tree";
}

#include <cstdint>
#include <string>

#include "HeadlessFuzz.h"

#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/ActionTimelineCache.h"
#include "Studio/ActionTimeline/NodeReader.h"
#include "Studio/Reader/GUIReader.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;
using namespace studio::timeline;

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::makeContext(kFuzzName);
    const std::string content(reinterpret_cast<const char *>(data), size);
    const std::string name = "fuzz_node_tree.json";

    CCPoolManager::sharedPoolManager()->push();
    CCNode *root = NodeReader::getInstance()->loadNodeWithContent(content);
    ActionTimelineCache *cache = ActionTimelineCache::getInstance();
    cache->loadAnimationActionWithContent(name, content);
    if (root) {
        ActionTimeline *action = cache->createAction(name);
        if (action) {
            action->startWithTarget(root);
            action->gotoFrameAndPlay(0);
            for (int i = 0; i < 120; ++i)
                action->step(1.0f / 60.0f);
        }
        root->visit();
        root->cleanup();
    }
    cache->removeAction(name);
    CCPoolManager::sharedPoolManager()->pop();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    return 0;
}
