/*
 * Gives each Lua test a restarted director that draws off screen, runs on a manual clock and reads
 * its files and settings from a scratch home. SetUp builds from the outside in: paths and
 * settings, then surface and director, then the application, and the Lua engine last. TearDown
 * takes this down roughly in reverse, because Lua objects and cached textures need the director
 * and the GL context while they are released. In between, tests drive time with frame(), send
 * input with touch() and check the picture through capture() and pixel().
 */
#include "DirectorLuaTest.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <filesystem>

#include "cocoa/CCAutoreleasePool.h"
#include "defaults/UserDefaultsStore.h"
#include "fs/AppPaths.h"
#include "image/PngFile.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/HeadlessGL.h"
#include "support/user_default/CCUserDefault.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace luatest {

CCDirector *startHeadlessDirector(std::unique_ptr<host::GLSurface> &surface, CCManualTimeSource &clock)
{
    host::SurfaceConfig config;
    config.width = 64;
    config.height = 64;
    surface = host::createSurface(config, /*headless=*/true);
    if (!surface || !surface->makeCurrent()) {
        ADD_FAILURE() << "no headless EGL surface";
        return nullptr;
    }
    glViewport(0, 0, 64, 64);
    // The cached GL state belongs to whichever context was current before; without this, calls the
    // new context needs could be skipped as redundant.
    ccGLInvalidateStateCache();
    CCTime::setTimeSource(&clock);
    // end() is followed by one main-loop pass that lets the director finish shutting down, and the
    // shared director is then fetched anew for the view.
    CCDirector::sharedDirector()->end();
    CCDirector::sharedDirector()->mainLoop();
    CCDirector *director = CCDirector::sharedDirector();
    director->setOpenGLView(new CCEGLView(surface.get()));
    director->setProjection(kCCDirectorProjection2D);
    return director;
}

void DirectorLuaTest::SetUp()
{
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/luabinding-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = std::string(pattern) + "/home";
    bundle = std::string(pattern) + "/bundle";
    std::filesystem::create_directories(home + "/Documents");
    std::filesystem::create_directories(bundle);
    host::AppPaths::set(bundle, home);
    // Reloaded only once the paths point at the scratch home, so that settings left by an earlier
    // test do not carry over.
    host::UserDefaultsStore::standard().reload();
    CCUserDefault::purgeSharedUserDefault();

    director = startHeadlessDirector(surface, clock);
    ASSERT_NE(director, nullptr);
    application = std::make_unique<TestApplication>();
    LuaTest::SetUp();
}

void DirectorLuaTest::TearDown()
{
    // Collected first, so that finalizers of Lua-held objects run while the engine, director and
    // surface still exist.
    run("collectgarbage('collect')");
    LuaTest::TearDown();
    CCDirector::sharedDirector()->end();
    CCDirector::sharedDirector()->mainLoop();
    application.reset();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    // The clock is a member of the fixture, so the global time source must let go of it before the
    // fixture is destroyed.
    CCTime::setTimeSource(nullptr);
    surface.reset();
    CCUserDefault::purgeSharedUserDefault();
    host::AppPaths::set("", "");
    host::UserDefaultsStore::standard().reload();
    // The parent of home is the directory mkdtemp made, so bundle goes with it.
    std::filesystem::remove_all(std::filesystem::path(home).parent_path());
}

void DirectorLuaTest::frame(double dt)
{
    // The clock moves first, so the pass that follows already sees dt as elapsed.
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
    // Every phase other than "began" is sent as the end of the touch.
    if (std::string(phase) == "began") {
        view->handleTouchesBegin(1, ids, xs, ys);
    } else {
        view->handleTouchesEnd(1, ids, xs, ys);
    }
}

const char *const DirectorLuaTest::kScriptHelpers = R"(
function fails(f, ...) local ok, err = pcall(f, ...) return ok and "no error" or (tostring(err):match("^[^\n]*")) end
function c3(r, g, b) local c = ccColor3B() c.r, c.g, c.b = r, g, b return c end
)";

const uint8_t DirectorLuaTest::kRed[3] = {255, 0, 0};
const uint8_t DirectorLuaTest::kGreen[3] = {0, 255, 0};
const uint8_t DirectorLuaTest::kBlue[3] = {0, 0, 255};
const uint8_t DirectorLuaTest::kWhite[3] = {255, 255, 255};

bool DirectorLuaTest::writeQuadrants(const std::string &path)
{
    host::RgbaImage image;
    image.width = image.height = 16;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Row 0 is the top of the image: x = 3, y = 12 is in the lower left and gets kBlue.
            const uint8_t *c = y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite);
            image.pixels.insert(image.pixels.end(), {c[0], c[1], c[2], 255});
        }
    }
    return host::writePng(path, image);
}

const uint8_t *DirectorLuaTest::pixel(const std::vector<uint8_t> &pixels, int x, int y)
{
    // The rows are stored top first, so y is flipped: (0, 0) is row 63 and starts at byte 63 * 64
    // * 4 = 16128. Both coordinates must lie in 0..63.
    return &pixels[(static_cast<size_t>(63 - y) * 64 + x) * 4];
}

bool DirectorLuaTest::near(const uint8_t *got, const uint8_t *want, int tolerance)
{
    for (int i = 0; i < 3; ++i) {
        // The bytes are promoted to int before subtracting, so the difference can be negative.
        // With tolerance 2, 253 matches 255 and 252 does not; alpha is not compared.
        if (std::abs(got[i] - want[i]) > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace luatest
