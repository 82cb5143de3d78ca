// A fixture for the top-up records: NoticeViewTest's screen set-up on a 320 x 568 window, the pictures of
// the record screen and its cells written as solid colours (each state its own), the gateway stand-in
// on loopback with its order book serving query.json to the signed-in user "u1", the SDK pointed at it,
// and Shanghai time. Requests run for real; the test drains the main queue while they do.
#pragma once

#include "MainQueueDrain.h"
#include "NoticeViewTest.h"

#include "Business/Payment/ViewControllers/TZMGOrderListViewController.h"
#include "Core/TZMGBaseService.h"
#include "Core/TZMGDebugGloble.h"

#include "Tzlib/Tzlib.h"
#include "GatewayOrderBook.h"
#include "PublisherGateway.h"
#include "ui/NavigationController.h"
#include "ui/ProgressIndicator.h"
#include "ui/UrlOpener.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

class OrderListTest : public NoticeViewTest
{
protected:
    static constexpr const char *kKey = "100231";
    static constexpr const char *kSecret = "s3cr3t-b7f1e2";
    static constexpr const char *kQueryPath = "gateway/vesk/order/query.json";

    void SetUp() override
    {
        NoticeViewTest::SetUp();
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 568});
        setZone("Asia/Shanghai");
        Tzlib::resetForTesting();
        ASSERT_TRUE(gateway.start());
        gateway.addApp(kKey, kSecret);
        book = std::make_unique<publishergateway::GatewayOrderBook>(gateway);
        dataSource->key = kKey;
        dataSource->secret = kSecret;
        dataSource->channel = "2001";
        dataSource->user = "u1";
        m_savedGloble = *TZMGDebugGloble::sharedInstance();
        TZMGDebugGloble::sharedInstance()->TZMGSetDebugMode(true);
        TZMGDebugGloble::sharedInstance()->baseUrl = gateway.baseUrl();
        writeOrderPictures();
    }

    void TearDown() override
    {
        host::ui::Window::main().setRootViewController(nullptr);
        clearWindow();
        gateway.stop();
        drainUntil([] { return host::HttpClient::shared().runningThreads() == 0; });
        host::MainQueue::shared().clear();
        *TZMGDebugGloble::sharedInstance() = m_savedGloble;
        host::ui::UrlOpener::setCanOpenAnswer(nullptr);
        host::ui::UrlOpener::clearRecord();
        Tzlib::resetForTesting();
        NoticeViewTest::TearDown();
    }

    // A phone of scale 1 (320 x 568 unless given), the goldens' screen, with the pictures written again
    // for it (the arrow is drawn for the screen's scale).
    void useScaleOne(int width = 320, int height = 568)
    {
        host::DeviceProfile profile = host::DeviceProfile::current();
        profile.pixelWidth = width;
        profile.pixelHeight = height;
        profile.scale = 1.0f;
        ASSERT_TRUE(host::DeviceProfile::set(profile));
        writeOrderPictures();
    }

    // Every picture the screen and its cells show: the SDK's drawn for its bundle's scale, the pull views'
    // arrow for the screen's now.
    void writeOrderPictures()
    {
        writeNoticePictures();
        writePicture("register_error_404.png", 71, 54, {230, 120, 60});
        writePicture("payment_orderlist_no.png", 60, 50, {120, 160, 200});
        writePicture("payment_orderlist_headerview.png", 130, 18, {150, 150, 150});
        writePicture("payment_orderlist_phone.png", 22, 22, {255, 255, 255});
        // The card: a grey frame 1 point wide round white, its left 20 points a pale yellow.
        writeBundleImage("payment_orderlist_cellbackground.png", 30, 10, [](int x, int y, int w, int h) {
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                return std::array<uint8_t, 3>{200, 200, 200};
            return x < 20 ? std::array<uint8_t, 3>{255, 248, 225} : std::array<uint8_t, 3>{255, 255, 255};
        });
        for (const auto &state : kStateColours) {
            writePicture(std::string("payment_ordercircle_") + state.name + ".png", 11, 11, state.icon);
            writePicture(std::string("payment_orderlist_") + state.name + ".png", 70, 13, state.badge);
        }
        // The pull views' arrow lies at the top of the application bundle.
        const int scale = static_cast<int>(host::ui::Screen::mainScale());
        host::RgbaImage arrow;
        arrow.width = 15 * scale;
        arrow.height = 40 * scale;
        arrow.pixels.assign(static_cast<size_t>(arrow.width) * arrow.height * 4, 0);
        // Opaque in the middle third of each row.
        const size_t width = static_cast<size_t>(arrow.width);
        for (size_t i = 0; i < arrow.pixels.size(); i += 4)
            arrow.pixels[i + 3] = (i / 4) % width > width / 3 && (i / 4) % width < 2 * width / 3 ? 255 : 0;
        ASSERT_TRUE(host::writePng(host::AppPaths::bundleDir() + "/arrow.png", arrow, nullptr));
    }

    struct StateColour
    {
        const char *name;
        std::array<uint8_t, 3> icon;
        std::array<uint8_t, 3> badge;
    };
    static constexpr StateColour kStateColours[] = {
        {"handing", {250, 160, 0}, {200, 120, 0}},   {"waiting", {0, 140, 230}, {0, 100, 180}},
        {"success", {40, 180, 70}, {20, 140, 50}},   {"error", {230, 60, 60}, {190, 40, 40}},
        {"failure", {120, 20, 20}, {90, 10, 10}},
    };

    // An order of "u1" in the book.
    std::string addOrder(const std::string &date, int status = publishergateway::BookOrder::Credited,
                         const std::string &name = "元宝", int64_t fen = 600, const std::string &id = std::string())
    {
        publishergateway::BookOrder order;
        order.orderId = id;
        order.userId = "u1";
        order.goodsId = "g1";
        order.goodsName = name;
        order.priceFen = fen;
        order.createDate = date;
        order.status = status;
        return book->addOrder(order);
    }

    template <typename Pred> bool drainUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return drainMainQueueUntil(done, limit);
    }

    // Layout and display passes over the window, as a frame makes them.
    static void settle()
    {
        host::ui::Window::main().layoutIfNeeded();
        host::ui::Window::main().displayIfNeeded();
    }

    std::vector<publishergateway::GatewayRequest> queries() const
    {
        std::vector<publishergateway::GatewayRequest> out;
        for (const auto &request : gateway.requests())
            if (request.path == std::string("/") + kQueryPath)
                out.push_back(request);
        return out;
    }

    // A drag past the table's top (pull-down) or past its end (pull-up), let go.
    static void pullDown(host::ui::TableView &table)
    {
        table.setContentOffset(host::ui::Point{0, 0});
        table.dragBy(200);
    }
    static void pullUp(host::ui::TableView &table)
    {
        table.setContentOffset(host::ui::Point{0, table.maximumOffsetY()});
        table.dragBy(-200);
    }

    // The texts of the toasts and loading indicators over `view` (the window by default) now.
    static std::vector<std::string> toasts(host::ui::View &view = host::ui::Window::main())
    {
        std::vector<std::string> out;
        for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(view))
            out.push_back(indicator->text());
        return out;
    }

    // The lines of the analytics event log that end in 0x01 and `code` after the 14-digit time.
    size_t pageEvents(const std::string &code) const
    {
        std::ifstream file(host::AppPaths::documentsDir() + "/NEWRVX/Log/event.log");
        std::stringstream text;
        text << file.rdbuf();
        const std::string wanted = std::string("\x01") + code;
        size_t count = 0;
        for (std::string line; std::getline(text, line);)
            if (line.size() == 14 + wanted.size() && line.compare(14, std::string::npos, wanted) == 0)
                ++count;
        return count;
    }

    publishergateway::PublisherGateway gateway;
    std::unique_ptr<publishergateway::GatewayOrderBook> book;

private:
    TZMGDebugGloble m_savedGloble;
};
