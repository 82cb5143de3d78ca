#include "support/HeadlessDirector.h"

#include "dispatch/EventPump.h"

#include "cocoa/CCAutoreleasePool.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/ccGLStateCache.h"
#include "shaders/CCShaderCache.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace testsupport {

void purgeDirector()
{
    CCDirector *director = CCDirector::sharedDirector();
    director->end();
    director->mainLoop();
}

void HeadlessDirectorTest::SetUp()
{
    HeadlessGLTest::SetUp();
    ccGLInvalidateStateCache();
    CCTime::setTimeSource(&clock);
    purgeDirector();
    director = CCDirector::sharedDirector();
    director->setOpenGLView(new CCEGLView(&surface()));
    director->setProjection(kCCDirectorProjection2D);
}

void HeadlessDirectorTest::TearDown()
{
    // What the test left autoreleased may hold GL objects of this context: it goes first.
    CCPoolManager::sharedPoolManager()->pop();
    purgeDirector();
    // Textures and programs belong to this test's context: they go before it does.
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    CCTime::setTimeSource(nullptr);
    director = nullptr;
    HeadlessGLTest::TearDown();
}

void HeadlessDirectorTest::frame(double dt)
{
    clock.advance(dt);
    // The web engine's events, as the run loop turns them each frame.
    host::EventPump::run();
    director->mainLoop();
}

void HeadlessDirectorTest::runScene(CCScene *scene)
{
    director->runWithScene(scene);
    frame();
}

} // namespace testsupport
