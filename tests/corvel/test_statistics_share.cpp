// Statistics reach the delegate class Info.plist names (or nowhere); shares reach the simulated
// messaging SDK with the message each kind makes.
#include "CorvelTestBase.h"

#include "common/utils/CVCommonData.h"
#include "operation/StatisticsDelegate.h"
#include "operation/WechatManager.h"
#include "platform/image/ImageCodecs.h"
#include "sdk/MessagingSdk.h"

#include <filesystem>
#include <fstream>

using host::MessagingObjectKind;
using host::MessagingSdk;
using host::MessagingSendRequest;

namespace {

// Keeps what it is told as one line of text per call, in call order, so a test can compare the
// whole sequence at once. Only the event, role name and charge calls are overridden; the rest fall
// through to the base class and leave no line.
class RecordingStatistics : public StatisticsDelegate
{
public:
    // The instance is created on first use and never deleted, so its recorded calls outlive a
    // single test and have to be cleared between tests.
    static RecordingStatistics *SharedDelegate()
    {
        static RecordingStatistics *instance = new RecordingStatistics();
        return instance;
    }
    void onEventActionID(const std::string &eventId) override { calls.push_back("event " + eventId); }
    void setRoleName(const std::string &name) override { calls.push_back("role name " + name); }
    void onCharge(double amount, const std::string &productId, const std::string &, const std::string &,
                  const std::string &) override
    {
        // The cast drops the fraction, so 60.0 is recorded as "60" where std::to_string on the
        // double would give "60.000000". The three unnamed texts are not recorded.
        calls.push_back("charge " + productId + " " + std::to_string(static_cast<int>(amount)));
    }
    std::vector<std::string> calls;
};

class StatisticsTest : public CorvelTestBase
{
protected:
    void SetUp() override
    {
        CorvelTestBase::SetUp();
        // The factory hands back the shared recorder instead of a new object, which lets the tests
        // compare delegate pointers and read the calls from the same instance.
        StatisticsDelegate::registerClass("RecordingStatistics", [] { return RecordingStatistics::SharedDelegate(); });
        RecordingStatistics::SharedDelegate()->calls.clear();
    }
};

TEST_F(StatisticsTest, CallsReachTheDelegateInfoPlistNames)
{
    writeInfoPlist("<key>Statistics_Delegate</key><string>RecordingStatistics</string>");
    StatisticsDelegate *delegate = StatisticsDelegate::GetNowDelegate();
    // ASSERT stops the test here, since the calls below go through this pointer and their record
    // is read from the shared recorder.
    ASSERT_EQ(delegate, RecordingStatistics::SharedDelegate());
    delegate->onEventActionID("1");
    delegate->onEventActionID("2");
    delegate->setRoleName("英雄");
    delegate->onCharge(60, "gold60", "60 金", "O-1", "app store");
    delegate->chargeClicked(); // not overridden: the base does nothing
    EXPECT_EQ(RecordingStatistics::SharedDelegate()->calls,
              (std::vector<std::string>{"event 1", "event 2", "role name 英雄", "charge gold60 60"}));

    // Subclasses may replace the unique key.
    delegate->updateUniqueKey("from-analytics");
    EXPECT_EQ(CVCommonData::sharedInstance()->uniqueKey(), "from-analytics");
}

TEST_F(StatisticsTest, AnUnknownOrMissingNameMakesEveryCallANoOp)
{
    configure("<key>Statistics_Delegate</key><string>NoSuchStatistics</string>");
    // Taken before the loop, so both passes are held against the key that was in place before any
    // delegate was asked to change it.
    const CVText key = CVCommonData::sharedInstance()->uniqueKey();
    // The first pass runs with a name that no class is registered under. It ends by writing a
    // plist without the entry, so the second pass covers the missing name.
    for (int pass = 0; pass < 2; ++pass) {
        StatisticsDelegate *delegate = StatisticsDelegate::GetNowDelegate();
        ASSERT_NE(delegate, nullptr);
        EXPECT_NE(delegate, RecordingStatistics::SharedDelegate());
        // The fallback is an object of its own, not the base class's shared delegate: here
        // updateUniqueKey must leave the key as it was.
        EXPECT_NE(delegate, StatisticsDelegate::SharedDelegate());
        delegate->didFinishLaunchingWithOptions();
        delegate->onEventActionID("3");
        delegate->setLevel(5);
        delegate->onItemBuy("i", "n", 1, "g", "gold", 2);
        delegate->updateUniqueKey("changed");
        EXPECT_EQ(CVCommonData::sharedInstance()->uniqueKey(), key);
        writeInfoPlist("");
    }
    EXPECT_TRUE(RecordingStatistics::SharedDelegate()->calls.empty());

    // Naming the base class itself is a valid choice and yields its shared instance, unlike the
    // unknown name above.
    writeInfoPlist("<key>Statistics_Delegate</key><string>StatisticsDelegate</string>");
    EXPECT_EQ(StatisticsDelegate::GetNowDelegate(), StatisticsDelegate::SharedDelegate());
}

class ShareTest : public CorvelTestBase
{
protected:
    void SetUp() override
    {
        CorvelTestBase::SetUp();
        MessagingSdk::shared().clearSentRequests();
        // The SDK object is shared by the whole process, and one test below makes it refuse
        // requests, so acceptance is switched back on before each share test.
        MessagingSdk::shared().setAcceptsRequests(true);
    }
    void TearDown() override
    {
        MessagingSdk::shared().clearSentRequests();
        CorvelTestBase::TearDown();
    }
    // A 3 x 2 JPEG picture on disk.
    std::string writeJpeg()
    {
        // Six pixels of three bytes each, all pure red, so a decoded picture can be checked by
        // colour as well as by size.
        const unsigned char rgb[3 * 2 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
        std::vector<unsigned char> jpeg;
        EXPECT_TRUE(tern2d::imaging::encodeJpeg(rgb, 3, 2, 90, jpeg));
        const std::string path = root + "/icon.jpg";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is handed to a reader.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(jpeg.data()), jpeg.size());
        return path;
    }
    // Returns a default request when nothing was sent, so that a failed count is reported without
    // calling back() on an empty list. Requests pile up in the SDK, so a test that shares more
    // than once must clear them in between.
    static MessagingSendRequest onlySent()
    {
        const auto sent = MessagingSdk::shared().sentRequests();
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? MessagingSendRequest() : sent.back();
    }
    // An ASSERT that fails in here returns from this helper only; the calling test carries on.
    static void expectPngOfSize(const std::vector<uint8_t> &data, unsigned width, unsigned height)
    {
        ASSERT_EQ(tern2d::imaging::detectImageKind(data.data(), data.size()), tern2d::imaging::ImageKind::Png);
        tern2d::imaging::DecodedImage image;
        ASSERT_TRUE(tern2d::imaging::decodePng(data.data(), data.size(), 64, image));
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        // JPEG is lossy, so the first pixel is checked against bounds and not for exactly 255 and
        // 0. Swapped red and blue channels would put a value near 0 here and fail.
        EXPECT_GT(image.pixels[0], 200); // red stays red
        EXPECT_LT(image.pixels[1], 60);
    }
};

TEST_F(ShareTest, TextShareSendsATextMessage)
{
    // The first argument picks the kind of message (1 page, 2 picture, 3 text) and the last one is
    // the scene, passed through unchanged.
    WechatManager::sharedInstance()->shareForType(3, "http://x", "", "title", "来玩吧", 1);
    const MessagingSendRequest sent = onlySent();
    EXPECT_TRUE(sent.isText);
    EXPECT_EQ(sent.text, "来玩吧");
    EXPECT_EQ(sent.scene, 1);
}

TEST_F(ShareTest, ImageShareReencodesThePictureAsPng)
{
    WechatManager::sharedInstance()->shareForType(2, "http://x", writeJpeg(), "title", "content", 2);
    const MessagingSendRequest sent = onlySent();
    EXPECT_FALSE(sent.isText);
    EXPECT_EQ(sent.scene, 2);
    EXPECT_EQ(sent.message.objectKind, MessagingObjectKind::Image);
    expectPngOfSize(sent.message.imageData, 3, 2);
    // Title and description are not sent with a picture.
    EXPECT_EQ(sent.message.title, "");
    EXPECT_EQ(sent.message.description, "");
}

TEST_F(ShareTest, AnUnreadablePictureSendsAnImageWithNoData)
{
    const std::string text = root + "/not-a-picture.png";
    std::ofstream(text) << "hello";
    // A file past the size bound is not read at all (sparse: it takes no disk space).
    const std::string huge = root + "/huge.png";
    std::filesystem::copy_file(text, huge);
    // One byte past the bound is the smallest size that has to be refused.
    std::filesystem::resize_file(huge, static_cast<uintmax_t>(WechatManager::kMaxPictureBytes) + 1);
    // In order: text that is no picture, a missing file, a directory, an empty path and the
    // oversized file. Each one still sends an image message, just without data.
    for (const std::string &path : {text, root + "/missing.png", root, std::string(), huge}) {
        MessagingSdk::shared().clearSentRequests();
        WechatManager::sharedInstance()->shareForType(2, "", path, "t", "c", 0);
        const MessagingSendRequest sent = onlySent();
        EXPECT_EQ(sent.message.objectKind, MessagingObjectKind::Image) << path;
        EXPECT_TRUE(sent.message.imageData.empty()) << path;
    }
}

TEST_F(ShareTest, PageShareSendsTheAddressTextsAndThumbnail)
{
    WechatManager::sharedInstance()->shareForType(1, "http://game.example/p?id=1", writeJpeg(), "标题", "描述", 0);
    const MessagingSendRequest sent = onlySent();
    EXPECT_FALSE(sent.isText);
    EXPECT_EQ(sent.scene, 0);
    EXPECT_EQ(sent.message.objectKind, MessagingObjectKind::WebPage);
    EXPECT_EQ(sent.message.webPageUrl, "http://game.example/p?id=1");
    EXPECT_EQ(sent.message.title, "标题");
    EXPECT_EQ(sent.message.description, "描述");
    // A page carries the picture as its thumbnail, re-encoded as PNG like a shared image.
    expectPngOfSize(sent.message.thumbnailData, 3, 2);
}

TEST_F(ShareTest, OtherKindsSendNothing)
{
    // 0 and 4 lie just outside the kinds 1 to 3 that send something.
    for (int kind : {0, 4, -1, 100})
        WechatManager::sharedInstance()->shareForType(kind, "http://x", "", "t", "c", 0);
    EXPECT_TRUE(MessagingSdk::shared().sentRequests().empty());
    MessagingSdk::shared().setAcceptsRequests(false);
    EXPECT_FALSE(WechatManager::sharedInstance()->shareText("t", 0));
}

} // namespace
