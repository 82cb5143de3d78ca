// Hostile pages of top-up records: the first byte picks the list already shown (none, one day, or two
// days ending on 2023-11-14) and whether the page is a reload (page 1) or a further page; the rest is the
// query's answer body. It goes through the service base's mapping into records, then the record screen's
// grouping by day and its merge into the shown list. No record may be lost or doubled, no group may be
// empty, neighbouring groups must be different days, and every record's amount and time texts must be
// made without a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Business/Payment/Models/TZMGGroupOrderInfoModel.h"
#include "Business/Payment/Subviews/TZMGOrderListCell.h"
#include "Common/StringUtils.h"
#include "Core/TZMGBaseService.h"

namespace {

std::shared_ptr<TZMGOrderInfoModel> record(const char *id, const char *date)
{
    auto model = std::make_shared<TZMGOrderInfoModel>();
    model->setValue("order_id", id);
    model->setValue("create_date", date);
    return model;
}

TZMGOrderGroups preset(int choice)
{
    switch (choice) {
    case 1:
        return vesk::groupOrdersByDay({record("p1", "2023-11-15 10:00:00"), record("p2", "2023-11-15 08:00:00")});
    case 2:
        return vesk::groupOrdersByDay({record("p1", "2023-11-15 10:00:00"), record("p2", "2023-11-14 22:00:00")});
    default:
        return {};
    }
}

size_t recordCount(const TZMGOrderGroups &groups)
{
    size_t count = 0;
    for (const auto &group : groups) {
        if (!group || group->groupArray.empty())
            std::abort();
        count += group->groupArray.size();
    }
    return count;
}

void checkNeighbours(const TZMGOrderGroups &groups)
{
    for (size_t i = 1; i < groups.size(); ++i)
        if (groups[i - 1]->createDate == groups[i]->createDate)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool reload = data[0] & 1;
    TZMGOrderGroups shown = reload ? TZMGOrderGroups() : preset((data[0] >> 1) % 3);
    const std::string body(reinterpret_cast<const char *>(data + 1), size - 1);

    TZMGServiceOperation operation;
    operation.method = "GET";
    operation.path = "gateway/vesk/order/query.json";
    operation.response.status = 200;
    operation.response.body = body;
    std::vector<std::shared_ptr<TZMGOrderInfoModel>> page;
    bool isPage = false;
    auto success = [&](const TZMGServiceOperation &, const TZMGModelResult &result) {
        isPage = result.isArray;
        for (const auto &model : result.models)
            page.push_back(TZMGBaseModel::as<TZMGOrderInfoModel>(model));
    };
    auto failure = [](const TZMGServiceOperation &, const std::shared_ptr<TZMGBaseModel> &model) {
        if (!model)
            std::abort();
    };
    TZMGBaseService::setupOnSuccessBlockFroModelClass(TZMGModelClassOf<TZMGOrderInfoModel>, std::nullopt, success,
                                                      failure)(operation, body);
    if (!isPage)
        return 0;

    const TZMGOrderGroups groups = vesk::groupOrdersByDay(page);
    if (recordCount(groups) != page.size())
        std::abort();
    checkNeighbours(groups);
    const size_t before = recordCount(shown);
    vesk::mergeOrderGroups(groups, shown);
    if (recordCount(shown) != before + page.size())
        std::abort();
    checkNeighbours(shown);

    for (const auto &group : shown)
        for (const auto &each : group->groupArray) {
            const std::string amount = TZMGOrderListCell::amountText(*each);
            if (amount.rfind("￥", 0) != 0)
                std::abort();
            const Json::Value &date = each->create_date();
            if (date.isString()) {
                const vesk::Text time = StringUtils::getNewDateWithString(date.asString(), 1);
                if (time && time->size() != 5)
                    std::abort();
                if (time.has_value() != !vesk::dayKey(*each).empty())
                    std::abort();
            }
        }
    return 0;
}
