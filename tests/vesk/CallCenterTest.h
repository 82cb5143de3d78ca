// A fixture for the feedback screen: OrderListTest's gateway stand-in (with its order book serving the
// orders of "u1") on a 320 x 480 window, the screen's and the abnormal-order picker's pictures as solid
// colours, the network said to be up, and the screen opened as the SDK opens it: the root of a new
// navigation controller presented over the window's root screen. The question types are scripted
// replies of the gateway; requests run for real while the test drains the main queue.
#pragma once

#include "OrderListTest.h"

#include "Business/CallCenter/ViewControllers/TZMGCallCenterViewController.h"

#include "net/NetworkState.h"
#include "ui/Keyboard.h"
#include "ui/ProgressIndicator.h"

#include <fstream>
#include <sstream>

class CallCenterTest : public OrderListTest
{
protected:
    static constexpr const char *kTypesPath = "gateway/vesk/customers/workordertype/query.json";
    static constexpr const char *kCreatePath = "gateway/vesk/customers/workorder/create.json";
    static constexpr const char *kThreeTypes =
        R"([{"order_type_name":"充值问题"},{"order_type_name":"账号问题"},{"order_type_name":"其他问题"}])";

    void SetUp() override
    {
        OrderListTest::SetUp();
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
        dataSource->user = "u1";
        host::NetworkState::setOverride(host::NetworkStatus{true, true, false});
        writeCallCenterPictures();
    }

    void TearDown() override
    {
        // Off the window first, so that its keyboard goes before the screen does.
        host::ui::Window::main().setRootViewController(nullptr);
        clearWindow();
        screen.reset();
        nav.reset();
        root.reset();
        host::NetworkState::clearOverride();
        host::ui::Screen::setStatusBarOrientation(1);
        OrderListTest::TearDown();
    }

    void writeCallCenterPictures()
    {
        writePicture("callcenter_conmunication_iphone.png", 10, 15, {60, 160, 90});
        writePicture("callcenter_centerlist_onlineim.png", 20, 20, {250, 220, 120});
        writePicture("callcenter_centerlist_odercall.png", 20, 20, {120, 220, 250});
        writePicture("callcenter_abnormal_close.png", 20, 20, {240, 240, 240});
        writePicture("callcenter_abnormal_whiteline_portrait.png", 1, 12, {255, 255, 255});
        writePicture("callcenter_abnormal_clock.png", 12, 12, {250, 160, 0});
        writePicture("callcenter_abnormal_nodata.png", 70, 75, {120, 160, 200});
    }

    // A phone of `width` x `height` points at scale 1, the goldens' screen.
    void useScaleOne(int width, int height)
    {
        OrderListTest::useScaleOne(width, height);
        writeCallCenterPictures();
    }

    // Presented as the SDK presents it, with the type list answered by `types` (a JSON reply), and
    // waits until that answer was handled.
    void open(publishergateway::GatewayReply types = publishergateway::GatewayReply::json(200, kThreeTypes))
    {
        gateway.enqueue("GET", kTypesPath, types);
        root = host::ui::ViewController::create();
        host::ui::Window::main().setRootViewController(root);
        screen = TZMGCallCenterViewController::create();
        nav = host::ui::NavigationController::create(screen);
        ASSERT_TRUE(root->presentViewController(nav, false));
        waitForTypeRequests(1);
        settle();
    }

    // Until `count` type requests were answered and handled (the loading indicator started going).
    void waitForTypeRequests(size_t count)
    {
        ASSERT_TRUE(drainUntil([&] {
            return requestsTo(kTypesPath).size() >= count && runningLoaders(*screen->view()) == 0;
        }));
    }

    // Loading indicators still showing on `view` (the screen's "加载中..." or the order list's "加载中").
    static size_t runningLoaders(host::ui::View &view)
    {
        size_t count = 0;
        for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(view))
            count += indicator->isVisible() && indicator->text().rfind("加载中", 0) == 0 ? 1 : 0;
        return count;
    }

    std::vector<publishergateway::GatewayRequest> requestsTo(const std::string &path) const
    {
        std::vector<publishergateway::GatewayRequest> out;
        for (const auto &request : gateway.requests())
            if (request.path == "/" + path)
                out.push_back(request);
        return out;
    }

    // The messages of the toasts and indicators shown now, on the screen's view and the window.
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> out;
        for (host::ui::View *view : {static_cast<host::ui::View *>(&host::ui::Window::main()), screen->view().get()})
            for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(*view))
                if (indicator->isVisible())
                    out.push_back(indicator->text());
        return out;
    }
    bool toastShown(const std::string &text) const
    {
        const auto shown = toasts();
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }

    // The question-type sheet: opened by its button, the wheel turned to `row`, "确认" tapped.
    void confirmType(int row)
    {
        screen->questionTypeButtonClicked();
        ASSERT_TRUE(screen->questionsPickerView()->scrollToRow(row));
        auto confirm = screen->view()->viewWithTag(100003)->findViewByText("确认");
        ASSERT_TRUE(confirm);
        ASSERT_TRUE(std::static_pointer_cast<host::ui::Button>(confirm)->tap());
        step(0.4);
    }

    // Typed as the player types: the field takes the keyboard, then each piece goes in as one input.
    static void type(host::ui::View &field, const std::vector<std::string> &pieces)
    {
        field.becomeFirstResponder();
        for (const std::string &piece : pieces)
            host::ui::Keyboard::shared().insertText(piece);
    }

    // Taps "我要反馈" and waits for the create reply to be handled (or for the checks to refuse).
    void send()
    {
        const size_t before = requestsTo(kCreatePath).size();
        ASSERT_TRUE(screen->responseButton()->tap());
        drainUntil([&] { return requestsTo(kCreatePath).size() > before && runningLoaders(*screen->view()) == 0; },
                   std::chrono::milliseconds(3000));
        settle();
    }

    Json::Value lastWorkOrder() const
    {
        const auto sent = requestsTo(kCreatePath);
        if (sent.empty())
            return Json::Value();
        return *TZMGBaseService::parseAnswer(sent.back().body);
    }

    // The analytics event texts of the page, each without its 14-digit time and its separator.
    std::vector<std::string> events() const
    {
        std::ifstream file(host::AppPaths::documentsDir() + "/NEWRVX/Log/event.log");
        std::stringstream text;
        text << file.rdbuf();
        std::vector<std::string> out;
        for (std::string line; std::getline(text, line);)
            if (line.size() > 15 && line.compare(15, 4, "PA04") == 0)
                out.push_back(line.substr(15));
        return out;
    }

    bool barItemsEnabled() const
    {
        auto left = std::static_pointer_cast<host::ui::Button>(screen->navigationItem().leftBarButtonItem()->customView());
        auto right = std::static_pointer_cast<host::ui::Button>(screen->navigationItem().rightBarButtonItem()->customView());
        return left->isEnabled() && right->isEnabled();
    }

    std::shared_ptr<host::ui::ViewController> root;
    std::shared_ptr<host::ui::NavigationController> nav;
    std::shared_ptr<TZMGCallCenterViewController> screen;
};
