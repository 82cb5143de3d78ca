// The sample's publisher variant and how a run takes its configuration: the two settings files name the
// publisher adapter, the channel and the app the loopback gateway's demo serves; the simulated in-app
// store sells the demo's goods; a bad store file is refused with a message; a publisher root that is no
// server root stops `vantor` at its start; and the root of the publisher's web pages gives the web
// screens their addresses, or stops the start.
#include "InAppStoreConfiguration.h"
#include "LaunchTestSupport.h"
#include "PublisherDemo.h"
#include "Runner.h"
#include "SampleGoldens.h"
#include "Business/Account/ViewControllers/WebScreenAddresses.h"

#include "dispatch/MainQueue.h"
#include "fs/AppPaths.h"
#include "platform/linux/CCInfoPlist.h"
#include "sdk/InAppStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using tern2d::CCInfoPlist;

class PublisherBundleTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        host::AppPaths::set("", "");
        CCInfoPlist::reload();
        host::InAppStore::shared().resetForTesting();
    }
    static void useSettings(const std::string &bundle, const std::string &file)
    {
        host::AppPaths::set(bundle, samplegoldens::freshDirectory("publisher-bundle-home"));
        host::AppPaths::setInfoPlist(file.empty() ? std::string() : bundle + "/" + file);
        CCInfoPlist::reload();
    }
    static int configureQuietly(std::string *said)
    {
        testing::internal::CaptureStderr();
        const int added = configureInAppStore();
        *said = testing::internal::GetCapturedStderr();
        return added;
    }
};

TEST_F(PublisherBundleTest, TheSettingsFilesNameTheAdapterTheChannelAndTheDemosApp)
{
    const std::pair<const char *, const char *> variants[] = {{"Info-publisher.plist", "4001"},
                                                              {"Info-appstore.plist", "2001"}};
    for (const auto &[file, channel] : variants) {
        useSettings(VANTOR_SAMPLE_DIR, file);
        EXPECT_EQ(CCInfoPlist::stringForKey("Platform_Type"), std::optional<std::string>("NorvaneManager")) << file;
        EXPECT_EQ(CCInfoPlist::stringForKey("Statistics_Delegate"), std::optional<std::string>("NorvaneStatistics"));
        EXPECT_EQ(CCInfoPlist::stringForKey("TZChannel"), std::optional<std::string>(channel));
        EXPECT_EQ(CCInfoPlist::stringForKey("TZAppKey"), std::optional<std::string>(publishergateway::kAppKey));
        EXPECT_EQ(CCInfoPlist::stringForKey("TZSecret"), std::optional<std::string>(publishergateway::kAppSecret));
    }
    // Without a settings file of its own the bundle's Info.plist is read, as before.
    useSettings(VANTOR_SAMPLE_DIR, "");
    EXPECT_NE(CCInfoPlist::stringForKey("Platform_Type"), std::optional<std::string>("NorvaneManager"));
}

TEST_F(PublisherBundleTest, TheInAppStoreSellsTheDemosGoods)
{
    useSettings(VANTOR_SAMPLE_DIR, "Info-appstore.plist");
    host::MainQueue::shared().bindToCurrentThread();
    ASSERT_EQ(configureInAppStore(), 3);
    for (const publishergateway::BookGoods &goods : publishergateway::goods()) {
        std::vector<host::InAppStore::Product> products;
        host::InAppStore::shared().requestProducts({goods.registerId}, [&](const auto &found, const auto &, const auto &) {
            products = found;
        });
        host::MainQueue::shared().drain();
        ASSERT_EQ(products.size(), 1u) << goods.registerId;
        const std::string cents = std::to_string(goods.priceFen % 100);
        EXPECT_EQ(products[0].price, std::to_string(goods.priceFen / 100) + "." + (cents.size() < 2 ? "0" : "") + cents);
        EXPECT_EQ(products[0].title, goods.name);
    }
}

TEST_F(PublisherBundleTest, ABadStoreFileIsRefusedWithAMessage)
{
    const std::string bundle = samplegoldens::freshDirectory("publisher-bad-store");
    struct Case {
        const char *file;
        int added;
        const char *says;
    };
    const Case cases[] = {
        {"<plist><dict><key>Products</key><array>", 0, "is not a property list with a \"Products\" array"},
        {"<plist><array/></plist>", 0, "is not a property list with a \"Products\" array"},
        {"<plist><dict><key>Products</key><array><dict><key>Title</key><string>x</string></dict>"
         "<dict><key>ProductIdentifier</key><string>p1</string></dict></array></dict></plist>",
         1, "product 0 has no \"ProductIdentifier\""},
    };
    for (const Case &c : cases) {
        std::ofstream(bundle + "/InAppStore.plist") << c.file;
        useSettings(bundle, "");
        std::string said;
        EXPECT_EQ(configureQuietly(&said), c.added) << c.file;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
    std::remove((bundle + "/InAppStore.plist").c_str());
    std::string said;
    EXPECT_EQ(configureQuietly(&said), 0);
    EXPECT_TRUE(said.empty()) << "a bundle without the file sells nothing, quietly: " << said;
}

// `vantor`'s status and what it said on standard error.
std::pair<int, std::string> runVantor(const std::string &arguments)
{
    const std::string command = std::string(VANTOR_EXECUTABLE) + " --headless --frames 1 --size 32x48 " + arguments +
                                " 2>&1 >/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    std::string said;
    char buffer[512];
    while (pipe && !feof(pipe)) {
        const size_t n = fread(buffer, 1, sizeof buffer, pipe);
        said.append(buffer, n);
    }
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

// A bundle whose Info.plist gives `key` a value that is no server root stops the start, named; so does a
// bad value of `option` (a usage error); a good root given for the run covers the file's, which is then
// not read, and the run starts (`goodOption`, the same option or another of the run's).
void expectABadRootStopsTheStart(const std::string &name, const std::string &key, const std::string &option,
                                 const std::string &goodOption)
{
    const std::string bundle = samplegoldens::freshDirectory(name);
    std::ofstream(bundle + "/Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                             "<key>" + key + "</key><string>http://bad.example/path</string>"
                                             "</dict></plist>\n";
    const std::string home = " --home " + samplegoldens::freshDirectory(name + "-home");
    auto fromPlist = runVantor("--bundle " + bundle + home);
    EXPECT_EQ(fromPlist.first, 1) << fromPlist.second;
    EXPECT_NE(fromPlist.second.find("vantor: Info.plist \"" + key + "\" must be an http URL of a server root"),
              std::string::npos)
        << fromPlist.second;
    auto fromOption = runVantor("--bundle " + bundle + home + " " + option + " bad.example:80");
    EXPECT_EQ(fromOption.first, 2) << fromOption.second;
    EXPECT_NE(fromOption.second.find(option + " (or VANTOR_PUBLISHER_"), std::string::npos) << fromOption.second;
    EXPECT_NE(fromOption.second.find(") must be an http URL"), std::string::npos) << fromOption.second;
    auto covered = runVantor("--bundle " + bundle + home + " " + goodOption + " http://127.0.0.1:9/");
    EXPECT_EQ(covered.first, 0) << covered.second;
}

TEST(PublisherRoots, ARootThatIsNoServerRootStopsTheStart)
{
    expectABadRootStopsTheStart("publisher-bad-root", "TZBillingURL", "--publisher-gateway", "--publisher-billing");
}

TEST(PublisherWebPages, TheRunsRootGivesTheWebScreensTheirAddressesAndABadOneStopsTheStart)
{
    Options options = launchtest::headlessRun(launchtest::fixtureBundle("touch"), 1);
    options.publisherWebPages = "http://127.0.0.1:9/";
    ASSERT_EQ(::runVantor(options), 0);
    EXPECT_EQ(vesk::WebScreenAddresses::registrationPage(), "http://127.0.0.1:9/zc");
    EXPECT_EQ(vesk::WebScreenAddresses::errorPage(), "http://127.0.0.1:9/");
    EXPECT_EQ(vesk::WebScreenAddresses::memberSite(), "http://127.0.0.1:9/member/");
    vesk::WebScreenAddresses::reset();

    expectABadRootStopsTheStart("publisher-bad-web-pages", "TZWebPagesURL", "--publisher-web-pages",
                                "--publisher-web-pages");
}

} // namespace
