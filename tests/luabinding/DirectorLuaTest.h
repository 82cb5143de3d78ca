// A Lua test with a director drawing into a 64 x 64 headless surface through its own GL view, a manual
// clock, no scene yet, an application object, and a scratch home (bundle and writable directories) for
// the file utilities and settings.
#pragma once

#include "LuaTestFixture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "gl/GLSurface.h"
#include "image/PngFile.h"
#include "support/ImageCompare.h"
#include "platform/CCTime.h"
#include "platform/linux/CCApplication.h"

namespace luatest {

// Makes a 64 x 64 headless surface current and gives the shared director, restarted, a GL view on it with
// the 2D projection and `clock` as its time source. Answers the director, or null when no surface could be
// made.
tern2d::CCDirector *startHeadlessDirector(std::unique_ptr<host::GLSurface> &surface,
                                          tern2d::CCManualTimeSource &clock);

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

    // Lua helpers: fails(f, ...) answers the first line of f's error ("no error" when it ran), c3(r, g, b) a
    // colour value.
    static const char *const kScriptHelpers;
    // Writes a 16 x 16 PNG of four coloured quadrants, as the image is seen: top left kRed, top right
    // kGreen, bottom left kBlue, bottom right kWhite.
    static bool writeQuadrants(const std::string &path);
    static const uint8_t kRed[3], kGreen[3], kBlue[3], kWhite[3];
    // The pixel at (x, y), origin bottom left, of the 64 x 64 surface read back.
    static const uint8_t *pixel(const std::vector<uint8_t> &pixels, int x, int y);
    // Whether the colour channels differ by no more than `tolerance`.
    static bool near(const uint8_t *got, const uint8_t *want, int tolerance = 2);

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
