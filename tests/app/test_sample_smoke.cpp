// The sample bundle through the real program, as `make run` starts it but with no game server: the
// developer layer logs in with the demo account's remembered login against the developer-server
// stand-in, fetches its update, the menu comes up marked offline with the update's release line and the
// run ends cleanly.
#include "SampleGoldens.h"

#include "DeveloperStandIn.h"
#include "RememberedLogin.h"
#include "image/PngFile.h"
#include "DeveloperServer.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

TEST(SampleSmoke, AnOfflineRunShowsTheMenuMarkedOfflineAndExitsZero)
{
    const std::string out = testsupport::outputDir();
    const std::string shot = out + "/sample-offline.png";
    const std::string log = out + "/sample-offline.log";
    std::remove(shot.c_str());
    // A sanitized game reports what fontconfig keeps in offset-linked tables as leaks, as the tests'
    // own processes would without their built-in suppression.
    const std::string suppressions = out + "/sample-smoke.supp";
    // The same goes for the TLS library's state of the HTTP client's worker threads, which the process
    // ends without joining.
    std::ofstream(suppressions) << "leak:libfontconfig.so\nleak:libcrypto.so\n";

    devserver::DeveloperServer developer;
    devserver::DeveloperStandIn standIn(developer);
    // The update make run's stand-in offers a new home.
    devserver::Update update;
    std::string problem;
    ASSERT_TRUE(devserver::readUpdate(VANTOR_SAMPLE_PATCH, update, problem)) << problem;
    standIn.setUpdate(update);
    const std::string home = samplegoldens::freshDirectory("sample-smoke-home");
    std::string stored;
    ASSERT_TRUE(devserver::rememberDemoLogin(home, stored)) << stored;

    // The default bundle (the sample), no game server from the environment either; loopback is the
    // network, and not a wireless one.
    const std::string command = "env -u VANTOR_BUNDLE -u VANTOR_SERVER -u VANTOR_HOME VANTOR_NETWORK=wwan "
                                "LSAN_OPTIONS=suppressions=" +
                                suppressions + " ASAN_OPTIONS=intercept_tls_get_addr=0 " + VANTOR_EXECUTABLE +
                                " --developer-server 127.0.0.1:" + std::to_string(developer.port()) +
                                " --headless --frames 90 --home " + home +
                                " --screenshot " + shot + " > " + log + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    const std::string output{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("[LUA ERROR]"), std::string::npos) << output;
    EXPECT_EQ(developer.requestsTo("/user/tokenLogin").size(), 1u) << "the game started through the layer's login";
    EXPECT_EQ(developer.requestsTo("/patches/" + update.fileName).size(), 1u);
    std::ifstream version(home + "/Documents/res/version");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(version), {}), "2\n") << "the update was unpacked";
    EXPECT_EQ(output.find("demo-token"), std::string::npos) << "a token in the log";

    host::RgbaImage image;
    std::string error;
    ASSERT_TRUE(host::readPng(shot, image, &error)) << error;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 960);
    // The status line under the title says "offline" in coral (dimmed: the tutorial mask is up).
    int coral = 0;
    for (int y = 100; y < 126; ++y)
        for (int x = 110; x < 190; ++x) {
            const uint8_t *p = &image.pixels[(size_t(y) * image.width + x) * 4];
            coral += p[0] > 70 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
        }
    EXPECT_GT(coral, 20) << "the menu is not marked offline";
    // The half-transparent tutorial mask leaves alpha below 255 in the framebuffer; the picture is what
    // the window shows, opaque.
    size_t translucent = 0;
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        translucent += image.pixels[i] != 255;
    EXPECT_EQ(translucent, 0u);
    EXPECT_TRUE(testsupport::matchesGolden(samplegoldens::reduced(image), "app/sample_offline.png", 6));
}

} // namespace
