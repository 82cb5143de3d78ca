// A Lua test with a director drawing into a 64 x 64 headless surface through its own GL view, a manual
// clock, no scene yet, an application object, and a scratch home (bundle and writable directories) for
// the file utilities and settings.
#pragma once

#include "LuaTestFixture.h"

#include <memory>
#include <string>

#include "CCDirector.h"
#include "gl/GLSurface.h"
#include "image/PngFile.h"
#include "support/ImageCompare.h"
#include "platform/CCTime.h"
#include "platform/linux/CCApplication.h"

namespace luatest {


class DirectorLuaTest : public LuaTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Advances the clock and runs one main-loop pass.
    void frame(double dt = 0.25);
    // One touch phase ("began", "ended") through the director's GL view, in view points.
    void touch(const char *phase, int id, float x, float y);
    // The surface's whole colour buffer, top row first (for the golden pictures).
    host::RgbaImage capture() const;

    // The application the process would have: only its language and platform answers matter here.
    class TestApplication : public tern2d::CCApplication
    {
    public:
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
    };

    std::unique_ptr<host::GLSurface> surface;
    tern2d::CCManualTimeSource clock;
    tern2d::CCDirector *director = nullptr;
    std::unique_ptr<TestApplication> application;
    std::string home;   // holds Documents/ and Library/
    std::string bundle; // the bundle directory
};

} // namespace luatest
