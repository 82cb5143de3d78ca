// A fixture for the charge centre and the phone-card screen: PaymentFlowTest's gateway stand-in, clock
// and window, the screens' pictures as solid colours, the network said to be up, a call prompt the
// device can open, and the phone-card endpoint as an unsigned form route whose requests the test reads.
// A stack's root stands for whoever opened the charge centre.
#pragma once

#include "PaymentFlowTest.h"

#include "Business/Payment/ViewControllers/TZMGPayChatCenterViewController.h"
#include "Business/Payment/ViewControllers/TZMGPhoneChartViewController.h"

#include "net/NetworkState.h"
#include "ui/Keyboard.h"
#include "ui/ProgressIndicator.h"
#include "ui/UrlOpener.h"

#include <algorithm>

class CardChargeTest : public PaymentFlowTest
{
protected:
    static constexpr const char *kPhoneCardPath = "/pay/sdkYeePayAction";

    void SetUp() override
    {
        PaymentFlowTest::SetUp();
        host::NetworkState::setOverride(host::NetworkStatus{true, true, false});
        host::ui::UrlOpener::clearRecord();
        host::ui::UrlOpener::setCanOpenAnswer([](const std::string &) { return true; });
        TZMGGameInfo::sharedInstance()->setUid(std::string("u-7002"));
        writeCardPictures();
        gateway.addCardPayRoutes();
    }

    void TearDown() override
    {
        host::ui::Window::main().setRootViewController(nullptr);
        clearWindow();
        host::ui::UrlOpener::setCanOpenAnswer(nullptr);
        host::ui::UrlOpener::clearRecord();
        TZMGGameInfo::sharedInstance()->setUid(std::nullopt);
        host::NetworkState::clearOverride();
        PaymentFlowTest::TearDown();
    }

    static void writeCardPictures()
    {
        writePicture("ridedidar_phonechart_big.png", 30, 30, {40, 150, 220});
        writePicture("ridedidar_gamechart_big.png", 30, 30, {230, 120, 30});
        writePicture("ridedidar_cell_big.png", 16, 16, {170, 170, 170});
        writePicture("razevuvi_phonegame_img.png", 240, 60, {250, 250, 250});
        writePicture("payment_orderlist_phone.png", 20, 20, {255, 255, 255});
        writePicture("callcenter_downArrow.png", 13, 8, {90, 90, 90});
    }

    void useScaleOne()
    {
        PaymentFlowTest::useScaleOne();
        writeCardPictures();
    }

    // The order facts an opener hands on.
    template <class Screen> static void setOrder(Screen &screen)
    {
        screen.orderNum = std::string("VK-900");
        screen.goodsPrice = std::string("30.00");
        screen.proId = std::string("元宝");
    }

    // The charge centre pushed over a root, with the order and `style`.
    std::shared_ptr<TZMGPayChatCenterViewController> centreOnStack(const vesk::Text &style = std::string())
    {
        auto centre = TZMGPayChatCenterViewController::create();
        setOrder(*centre);
        centre->goods_register_id = std::string("com.vesk.d300");
        centre->backStyle = style;
        store = host::ui::ViewController::create();
        stack = hostStack(store);
        stack->pushViewController(centre, false);
        settle();
        return centre;
    }

    // The phone-card screen pushed over a root, with the order.
    std::shared_ptr<TZMGPhoneChartViewController> phoneOnStack()
    {
        auto phone = TZMGPhoneChartViewController::create();
        setOrder(*phone);
        phone->goods_reginer_id = std::string("com.vesk.d300");
        store = host::ui::ViewController::create();
        stack = hostStack(store);
        stack->pushViewController(phone, false);
        settle();
        return phone;
    }

    // The analytics texts that carry `page`, from the page code on.
    static std::vector<std::string> pageEvents(const std::string &page)
    {
        std::vector<std::string> out;
        for (const std::string &line : eventLogLines()) {
            const auto at = line.find(page);
            if (at != std::string::npos)
                out.push_back(line.substr(at));
        }
        return out;
    }

    static void type(host::ui::View &field, const std::string &text)
    {
        field.becomeFirstResponder();
        host::ui::Keyboard::shared().insertText(text);
    }

    // The toasts and indicators showing on the window and on `view`.
    static std::vector<std::string> toasts(host::ui::View &view)
    {
        std::vector<std::string> out;
        for (host::ui::View *root : {static_cast<host::ui::View *>(&host::ui::Window::main()), &view})
            for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(*root))
                if (indicator->isVisible())
                    out.push_back(indicator->text());
        return out;
    }

    static std::size_t indicatorCount(host::ui::View &view)
    {
        return host::ui::ProgressIndicator::allIndicators(view).size();
    }

    static std::shared_ptr<host::ui::AlertView> shownAlert()
    {
        std::shared_ptr<host::ui::AlertView> alert;
        for (const auto &child : host::ui::Window::main().subviews())
            if (auto found = std::dynamic_pointer_cast<host::ui::AlertView>(child))
                alert = found;
        return alert;
    }

    std::vector<publishergateway::GatewayRequest> phoneCardRequests() const
    {
        std::vector<publishergateway::GatewayRequest> out;
        for (const auto &request : gateway.requests())
            if (request.path == kPhoneCardPath)
                out.push_back(request);
        return out;
    }
};
