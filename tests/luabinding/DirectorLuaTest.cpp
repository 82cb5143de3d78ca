#include "DirectorLuaTest.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <filesystem>

#include "cocoa/CCAutoreleasePool.h"
#include "defaults/UserDefaultsStore.h"
#include "fs/AppPaths.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/HeadlessGL.h"
#include "support/user_default/CCUserDefault.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace luatest {

void DirectorLuaTest::SetUp()
{
    char pattern[] = "/tmp/luabinding-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = std::string(pattern) + "/home";
    bundle = std::string(pattern) + "/bundle";
    std::filesystem::create_directories(home + "/Documents");
    std::filesystem::create_directories(bundle);
    host::AppPaths::set(bundle, home);
    host::UserDefaultsStore::standard().reload();
    CCUserDefault::purgeSharedUserDefault();

    host::SurfaceConfig config;
    config.width = 64;
    config.height = 64;
    surface = host::createSurface(config, /*headless=*/true);
    ASSERT_NE(surface, nullptr) << "no headless EGL surface";
    ASSERT_TRUE(surface->makeCurrent());
    glViewport(0, 0, 64, 64);
    ccGLInvalidateStateCache();
    CCTime::setTimeSource(&clock);
    CCDirector::sharedDirector()->end();
    CCDirector::sharedDirector()->mainLoop();
    director = CCDirector::sharedDirector();
    director->setOpenGLView(new CCEGLView(surface.get()));
    director->setProjection(kCCDirectorProjection2D);
    application = std::make_unique<TestApplication>();
    LuaTest::SetUp();
}

void DirectorLuaTest::TearDown()
{
    run("collectgarbage('collect')");
    LuaTest::TearDown();
    CCDirector::sharedDirector()->end();
    CCDirector::sharedDirector()->mainLoop();
    application.reset();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    CCTime::setTimeSource(nullptr);
    surface.reset();
    CCUserDefault::purgeSharedUserDefault();
    host::AppPaths::set("", "");
    host::UserDefaultsStore::standard().reload();
    std::filesystem::remove_all(std::filesystem::path(home).parent_path());
}

void DirectorLuaTest::frame(double dt)
{
    clock.advance(dt);
    CCDirector::sharedDirector()->mainLoop();
}

host::RgbaImage DirectorLuaTest::capture() const
{
    return testsupport::captureSurface(*surface);
}

void DirectorLuaTest::touch(const char *phase, int id, float x, float y)
{
    int ids[] = {id};
    float xs[] = {x}, ys[] = {y};
    CCEGLViewProtocol *view = director->getOpenGLView();
    if (std::string(phase) == "began") {
        view->handleTouchesBegin(1, ids, xs, ys);
    } else {
        view->handleTouchesEnd(1, ids, xs, ys);
    }
}

} // namespace luatest
