/*
 * Checks the engine's key/value configuration: what it holds at the start, how its typed getters
 * convert values, and what it learns from a live GL context. The plain fixture discards the
 * singleton around each test, so keys set in one test do not reach the next. The GL fixture lets
 * the director gather the facts when it is given a view, and the test compares them with direct GL
 * queries. The last test gathers them by hand and reads them once the surface is gone.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "platform/linux/CCEGLView.h"
#include "support/HeadlessDirector.h"

using namespace tern2d;

namespace {

class ConfigurationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The purge has to come before the fetch: it drops the shared instance, so a pointer taken
        // earlier would refer to the discarded one.
        CCConfiguration::purgeConfiguration();
        conf = CCConfiguration::sharedConfiguration();
    }
    void TearDown() override { CCConfiguration::purgeConfiguration(); }

    CCConfiguration *conf = nullptr;
};

TEST_F(ConfigurationTest, StartsWithTheEngineKeysAndNoGPUFacts)
{
    EXPECT_STREQ(conf->getCString("tern2d.x.version"), "tern2d 2.2.5");
    // The default passed in is the opposite of the expected answer, so a missing key fails the
    // check instead of being hidden by its default.
    EXPECT_FALSE(conf->getBool("tern2d.x.compiled_with_profiler", true));
    EXPECT_TRUE(conf->getBool("tern2d.x.compiled_with_gl_state_cache", false));

    EXPECT_EQ(conf->getMaxTextureSize(), 0);
    EXPECT_FALSE(conf->supportsNPOT());
    EXPECT_FALSE(conf->supportsPVRTC());
    // Even this prefix, common to extension names, is not found: no list has been gathered yet.
    EXPECT_FALSE(conf->checkForGLExtension("GL_"));
    EXPECT_EQ(conf->getCString("gl.vendor"), nullptr);
    EXPECT_NE(conf->dumpInfo().find("tern2d 2.2.5"), std::string::npos);
}

TEST_F(ConfigurationTest, TypedGettersConvertOnlyTheTypesTheyKnow)
{
    conf->setObject("text.30", CCString::create("30"));
    conf->setObject("text.yes", CCString::create("yes"));
    conf->setObject("text.no", CCString::create("0"));
    conf->setObject("integer", CCInteger::create(24));
    conf->setObject("double", CCDouble::create(2.5));
    conf->setObject("float", CCFloat::create(1.5f));
    conf->setObject("bool", CCBool::create(true));

    struct Case
    {
        const char *key;
        double number;       // getNumber with default -1
        int flag;            // getBool with default false, then with true: 0 false, 1 true, 2 the default
        const char *text;    // getCString with default "default"
    };
    // A convertible type and an unreadable text differ: "yes" is a string, so getNumber converts
    // it and gives 0, while a CCFloat or CCBool is not converted and gives the default -1.
    const Case cases[] = {
        {"text.30", 30, 1, "30"},
        {"text.yes", 0, 1, "yes"},
        {"text.no", 0, 0, "0"},
        {"integer", 24, 2, "default"},
        {"double", 2.5, 2, "default"},
        {"float", -1, 2, "default"},
        {"bool", -1, 1, "default"},
        {"absent", -1, 2, "default"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_DOUBLE_EQ(conf->getNumber(c.key, -1), c.number);
        // Asking with both defaults is what proves the default is returned; one call alone could
        // not tell it from a fixed answer.
        if (c.flag == 2) {
            EXPECT_FALSE(conf->getBool(c.key, false));
            EXPECT_TRUE(conf->getBool(c.key, true));
        } else {
            // The default is the negated expectation. For "text.no" the flag is 0, so the default
            // is true and only a real conversion of "0" gives false.
            EXPECT_EQ(conf->getBool(c.key, !c.flag), c.flag == 1);
        }
        EXPECT_STREQ(conf->getCString(c.key, "default"), c.text);
    }
    EXPECT_DOUBLE_EQ(conf->getNumber("tern2d.x.fps", 60), 60);

    conf->setObject("integer", nullptr); // refused: the old value stays
    EXPECT_DOUBLE_EQ(conf->getNumber("integer", -1), 24);
}

class ConfigurationGLTest : public testsupport::HeadlessGLTest
{
protected:
    void TearDown() override
    {
        // The director owns the view over this test's surface: both go before the surface does.
        testsupport::purgeDirector();
        HeadlessGLTest::TearDown();
    }
};

TEST_F(ConfigurationGLTest, SettingTheViewGathersTheGPUFacts)
{
    // Gathering happens inside this call, so the configuration is read after it and gatherGPUInfo
    // is not called here.
    CCDirector::sharedDirector()->setOpenGLView(new CCEGLView(&surface()));
    CCConfiguration *conf = CCConfiguration::sharedConfiguration();

    const std::string vendor = reinterpret_cast<const char *>(glGetString(GL_VENDOR));
    const std::string renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    const std::string version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    const std::string extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    GLint maxTextureSize = 0, maxUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxUnits);

    // The empty default keeps a missing key from giving a null pointer; comparing with a
    // std::string compares the text, not the addresses.
    EXPECT_EQ(conf->getCString("gl.vendor", ""), vendor);
    EXPECT_EQ(conf->getCString("gl.renderer", ""), renderer);
    EXPECT_EQ(conf->getCString("gl.version", ""), version);
    // Without this check two failed queries, both leaving 0, would count as a match.
    EXPECT_GT(maxTextureSize, 0);
    EXPECT_EQ(conf->getMaxTextureSize(), maxTextureSize);
    EXPECT_EQ(conf->getNumber("gl.max_texture_size"), maxTextureSize);
    EXPECT_EQ(conf->getMaxTextureUnits(), maxUnits);
    EXPECT_EQ(conf->getNumber("gl.max_texture_units"), maxUnits);
    EXPECT_EQ(conf->getNumber("gl.max_samples_allowed", -1), conf->getMaxSamplesAllowed());
    // GL keeps an error pending until somebody reads it, so a query the driver rejects during
    // gathering would surface here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no GL error is left behind for the next caller";

    EXPECT_TRUE(conf->supportsNPOT());
    EXPECT_TRUE(conf->getBool("gl.supports_NPOT"));
    // Each flag is a plain substring test of the driver's list; Mesa has no PVRTC.
    struct Flag
    {
        const char *key;
        const char *name;
        bool value;
    };
    // The third column is filled by calling the getters while the table is built; the loop then
    // holds getter and stored key against an independent search of the driver's list.
    const Flag flags[] = {
        {"gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc", conf->supportsPVRTC()},
        {"gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888", conf->supportsBGRA8888()},
        {"gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer", conf->supportsDiscardFramebuffer()},
        {"gl.supports_vertex_array_object", "vertex_array_object", conf->supportsShareableVAO()},
    };
    for (const Flag &f : flags) {
        const bool listed = extensions.find(f.name) != std::string::npos;
        EXPECT_EQ(f.value, listed) << f.key;
        EXPECT_EQ(conf->getBool(f.key, !listed), listed) << f.key;
    }
    EXPECT_FALSE(conf->supportsPVRTC());
    EXPECT_TRUE(conf->checkForGLExtension("GL_"));
    EXPECT_FALSE(conf->checkForGLExtension("GL_NO_SUCH_EXTENSION_HERE"));
}

TEST_F(ConfigurationTest, ExtensionsOutliveTheContextTheyCameFrom)
{
    {
        host::SurfaceConfig config;
        config.width = 8;
        config.height = 8;
        auto surface = host::createSurface(config, true);
        ASSERT_NE(surface, nullptr);
        // Gathering queries GL, so a context must be current first. The inner braces end the
        // surface's life before the checks below.
        ASSERT_TRUE(surface->makeCurrent());
        conf->gatherGPUInfo();
    }
    // The driver's own extension string died with its context; the configuration kept a copy.
    EXPECT_TRUE(conf->checkForGLExtension("GL_"));
    EXPECT_GT(conf->getMaxTextureSize(), 0);
}

} // namespace
