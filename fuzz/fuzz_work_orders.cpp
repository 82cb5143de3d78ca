// Hostile customer-service answers: the first byte picks the request (type list, work-order creation,
// work-order query), a status of 200 or 400 and the row height; the rest is the body. The body goes
// through the service base's answer blocks into the request's records, exactly one block running; every
// work order then draws in both work-order cells, twice, which must keep one line and one of each part,
// show the status only beside a single entry and the answer only beside two or more, with no space or
// line feed left in the answer, without a crash. A page of work orders is also split in two (where the
// first byte says) as two pages of the query screen: grouped by day and merged, every order shows
// exactly once, under its own day, no two neighbouring days alike; and every row height is a number of
// at least 60 points under both system versions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Business/CallCenter/Models/TZMGWorkOrderCreateModel.h"
#include "Business/CallCenter/Models/TZMGWorkOrderModel.h"
#include "Business/CallCenter/Models/TZMGWorkOrderTypeInfoModel.h"
#include "Business/CallCenter/Subviews/TZMGCallCenterListCell.h"
#include "Business/CallCenter/Subviews/TZMGCallcenterOtherListCell.h"
#include "Business/CallCenter/ViewControllers/TZMGCallCenterListViewController.h"
#include "Common/DayGroups.h"
#include "Core/TZMGBaseService.h"
#include "GatewayAnswerFuzz.h"

#include "fs/AppPaths.h"
#include "image/PngFile.h"

#include <unistd.h>

namespace {

// A scratch home and bundle, removed at exit. The bundle holds the cells' pictures as single pixels
// (so that the lookups do not log at every draw) except the "overdue" dot, whose absence is a case too.
void useScratchHome()
{
    static bool made = false;
    if (made)
        return;
    static char pattern[] = "/tmp/vantor-fuzz-work-orders-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    host::AppPaths::set(pattern, pattern);
    std::atexit([] { std::filesystem::remove_all(pattern); });
    const std::string bundle = std::string(pattern) + "/TZMGResources.bundle/";
    std::filesystem::create_directories(bundle);
    host::RgbaImage pixel;
    pixel.width = 1;
    pixel.height = 1;
    pixel.pixels = {200, 100, 50, 255};
    host::writePng(bundle + "payment_orderlist_cellbackground.png", pixel);
    host::writePng(bundle + "callcenter_list_down.png", pixel);
    for (const char *state : {"waiting", "error", "failure", "success", "handing", "overdue"}) {
        host::writePng(bundle + "payment_orderlist_" + state + ".png", pixel);
        if (std::string(state) != "overdue")
            host::writePng(bundle + "payment_ordercircle_" + state + ".png", pixel);
    }
    made = true;
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

size_t lines(const host::ui::View &content)
{
    size_t count = 0;
    for (const auto &child : content.subviews())
        count += child->frame().x == 48 && child->frame().width == 1 ? 1 : 0;
    return count;
}

void drawCells(const std::shared_ptr<TZMGWorkOrderModel> &order, float height)
{
    const size_t entries = order->replyCount();
    for (size_t i = 0; i <= entries; ++i)
        require(i < entries || !order->reply(i));

    auto cell = TZMGCallcenterOtherListCell::initWithStyle("fuzz");
    cell->setFrame(host::ui::Rect{0, 0, 320, height});
    cell->setModelData(order);
    cell->displayIfNeeded();
    const auto content = cell->contentView();
    const size_t parts = content->subviews().size();
    cell->setNeedsDisplay();
    cell->displayIfNeeded();
    require(content->subviews().size() == parts && lines(*content) == 1);
    require((content->viewWithTag(TZMGCallcenterOtherListCell::kStatusTag) != nullptr) == (entries == 1));
    const auto answer = content->viewWithTag(TZMGCallcenterOtherListCell::kAnswerTag);
    require((answer != nullptr) == (entries >= 2));
    if (answer)
        require(answer->text().find_first_of(" \n") == std::string::npos);
    require(cell->hieght() == height - 20 + 100);
    (void)cell->cellHeight(vesk::scalarText(order->order_type_name()), 12);

    auto other = TZMGCallCenterListCell::initWithStyle("fuzz");
    other->setFrame(host::ui::Rect{0, 0, 320, height});
    other->setModelData(order);
    other->displayIfNeeded();
    other->setNeedsDisplay();
    other->displayIfNeeded();
    require(other->contentView()->subviews().size() == 5 && lines(*other->contentView()) == 1);
    const auto panel = other->contentView()->viewWithTag(TZMGCallCenterListCell::kPanelTag);
    require(panel && panel->frame().height == TZMGCallCenterListCell::kPanelHeight);
}

void checkRecord(const std::shared_ptr<TZMGBaseModel> &model, float height)
{
    require(model != nullptr);
    (void)model->description();
    if (auto order = std::dynamic_pointer_cast<TZMGWorkOrderModel>(model))
        drawCells(order, height);
}

void checkPages(const std::vector<std::shared_ptr<TZMGWorkOrderModel>> &orders, size_t split)
{
    split = std::min(split, orders.size());
    const std::vector<std::shared_ptr<TZMGWorkOrderModel>> first(orders.begin(), orders.begin() + split);
    const std::vector<std::shared_ptr<TZMGWorkOrderModel>> second(orders.begin() + split, orders.end());
    TZMGWorkOrderGroups shown;
    vesk::mergeWorkOrderGroups(TZMGCallCenterListViewController::getGroupDataArrayFrom(first), shown);
    vesk::mergeWorkOrderGroups(TZMGCallCenterListViewController::getGroupDataArrayFrom(second), shown);
    size_t count = 0;
    for (size_t g = 0; g < shown.size(); ++g) {
        require(!shown[g]->groupArray.empty());
        require(g == 0 || shown[g - 1]->create_date != shown[g]->create_date);
        for (const auto &order : shown[g]->groupArray) {
            require(order && vesk::dayKeyOfDate(order->create_date()) == shown[g]->create_date);
            require(std::find(orders.begin(), orders.end(), order) != orders.end());
            ++count;
        }
    }
    size_t present = 0;
    for (const auto &order : orders)
        present += order ? 1 : 0;
    require(count == present);

    for (const auto &order : orders) {
        if (!order)
            continue;
        const float seven = TZMGCallCenterListViewController::rowHeightForWorkOrder(*order, 320, 7.0);
        const float six = TZMGCallCenterListViewController::rowHeightForWorkOrder(*order, 320, 6.1);
        require(std::isfinite(seven) && std::isfinite(six) && six >= 60 && seven >= six);
        require(order->replyCount() >= 2 ? seven >= six + 10 : seven == six);
    }
}

} // namespace

// Fontconfig keeps its patterns behind offsets instead of pointers, so the leak checker cannot see that
// they are still held.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    useScratchHome();
    static const TZMGModelClass kClasses[] = {TZMGModelClassOf<TZMGWorkOrderTypeInfoModel>,
                                              TZMGModelClassOf<TZMGWorkOrderCreateModel>,
                                              TZMGModelClassOf<TZMGWorkOrderModel>};
    const TZMGModelClass modelClass = kClasses[(data[0] & 3) % 3];
    const int status = (data[0] & 4) ? 400 : 200;
    const float height = 20 + (data[0] >> 3) * 8; // 20 to 268 points
    const std::string body(reinterpret_cast<const char *>(data + 1), size - 1);

    // A long page draws its first rows only: the rules are the same for each.
    size_t records = 0;
    std::vector<std::shared_ptr<TZMGWorkOrderModel>> orders;
    fuzzsupport::answerThroughBlocks(modelClass, status, body, [&](const std::shared_ptr<TZMGBaseModel> &model) {
        if (records++ < 8)
            checkRecord(model, height);
        if (auto order = std::dynamic_pointer_cast<TZMGWorkOrderModel>(model))
            orders.push_back(order);
    });
    if (!orders.empty())
        checkPages(orders, data[0] >> 3);
    return 0;
}
