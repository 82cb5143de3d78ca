// The animation-file reader over hostile property lists: whatever the text holds, the animations it adds
// must be playable (an animate action made, copied and reversed) without touching freed or foreign memory.
#include <cstdint>
#include <cstdlib>

#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDictionary.h"
#include "platform/linux/CCPlistFile.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;

namespace {

// A few frame names the seeds use, so that frame lookups succeed as well as fail.
void addKnownFrames()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char *names[] = {"a.png", "b.png", "c.png", "s1.png", "s2.png", "s3.png"};
    float x = 0.0f;
    for (const char *name : names) {
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            CCSpriteFrame::createWithTexture(nullptr, CCRect(x, 0.0f, 1.0f, 1.0f)), name);
        x += 1.0f;
    }
}

void play(CCAnimation *animation, CCNode *node)
{
    CCAnimate *animate = CCAnimate::create(animation);
    if (!animate)
        std::abort(); // every cached animation must be playable
    animate->startWithTarget(node);
    for (float t : {0.0f, 0.3f, 0.7f, 1.0f})
        animate->update(t);
    animate->stop();
    CCObject *copy = animate->copy();
    copy->release();
    animate->reverse();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    addKnownFrames();
    CCObject *root = ccPlistParse(reinterpret_cast<const char *>(data), size);
    CCDictionary *dict = dynamic_cast<CCDictionary *>(root);
    if (dict) {
        CCAnimationCache *cache = CCAnimationCache::sharedAnimationCache();
        cache->addAnimationsWithDictionary(dict, "fuzz/animations.plist");

        CCNode *node = CCNode::create();
        CCDictionary *animations = dynamic_cast<CCDictionary *>(dict->objectForKey(std::string("animations")));
        CCDICT_FOREACH(animations, element)
        {
            if (CCAnimation *animation = cache->animationByName(element->getStrKey().c_str()))
                play(animation, node);
        }
        CCAnimationCache::purgeSharedAnimationCache();
    }
    if (root)
        root->release();
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
