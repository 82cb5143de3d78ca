// Day groups of the top-up records: one page sorted newest first and cut into days, and the merging of
// a page's groups into those shown, a day split across pages included.
#include "VeskTestHome.h"

#include "Business/Payment/Models/TZMGGroupOrderInfoModel.h"

namespace {

std::shared_ptr<TZMGOrderInfoModel> order(const std::string &id, const Json::Value &date)
{
    auto record = std::make_shared<TZMGOrderInfoModel>();
    record->setValue("order_id", id);
    record->setValue("create_date", date);
    return record;
}

// Each group as "day: id id ...".
std::vector<std::string> describe(const TZMGOrderGroups &groups)
{
    std::vector<std::string> out;
    for (const auto &group : groups) {
        std::string line = group->createDate + ":";
        for (const auto &record : group->groupArray)
            line += " " + record->order_id().asString();
        out.push_back(line);
    }
    return out;
}

using OrderGroupsTest = VeskTestHome;

TEST_F(OrderGroupsTest, APageIsSortedNewestFirstAndCutIntoDays)
{
    const TZMGOrderGroups groups = vesk::groupOrdersByDay({
        order("a", "2023-11-14 08:00:00"),
        order("b", "2023-11-15 09:30:00"),
        order("c", "2023-11-14 23:59:59"),
        order("d", "2023-11-15 21:00:00"),
        order("e", "2023-11-15 09:30:00"), // the same second as b: the page's order stays
    });
    EXPECT_EQ(describe(groups), (std::vector<std::string>{"2023年11月15日 周三: d b e", "2023年11月14日 周二: c a"}));
    EXPECT_TRUE(vesk::groupOrdersByDay({}).empty());

    setProfile("7.1", "en");
    EXPECT_EQ(vesk::groupOrdersByDay({order("x", "2023-11-15 09:30:00")})[0]->createDate, "2023年11月15日 Wed");
}

TEST_F(OrderGroupsTest, UnreadableDatesAreKeptUnderAnEmptyDayWhereTheirTextSorts)
{
    const TZMGOrderGroups groups = vesk::groupOrdersByDay({
        order("a", "2023-11-15 09:30:00"),
        order("b", "yesterday"),
        order("c", Json::Value()),
        order("d", 20231115),
        order("e", "2023-02-30 10:00:00"),
        order("f", "2023-11-14 10:00:00"),
    });
    // "yesterday" sorts above every digit; a missing or numeric date reads as "" and sorts last.
    EXPECT_EQ(describe(groups),
              (std::vector<std::string>{": b", "2023年11月15日 周三: a", "2023年11月14日 周二: f", ": e c d"}));
    size_t kept = 0;
    for (const auto &group : groups)
        kept += group->groupArray.size();
    EXPECT_EQ(kept, 6u);
}

TEST_F(OrderGroupsTest, APageJoinsTheLastDayShownAndAddsEveryOtherDayOnce)
{
    TZMGOrderGroups shown;
    vesk::mergeOrderGroups({}, shown);
    EXPECT_TRUE(shown.empty());

    vesk::mergeOrderGroups(vesk::groupOrdersByDay({order("a", "2023-11-15 10:00:00"), order("b", "2023-11-14 12:00:00")}),
                           shown);
    vesk::mergeOrderGroups(vesk::groupOrdersByDay({order("c", "2023-11-14 09:00:00"), order("d", "2023-11-13 12:00:00"),
                                                   order("e", "2023-11-12 12:00:00")}),
                           shown);
    EXPECT_EQ(describe(shown), (std::vector<std::string>{"2023年11月15日 周三: a", "2023年11月14日 周二: b c",
                                                         "2023年11月13日 周一: d", "2023年11月12日 周日: e"}));
    // A page of other days only is appended as it is; an empty one changes nothing.
    vesk::mergeOrderGroups(vesk::groupOrdersByDay({order("f", "2023-11-10 12:00:00")}), shown);
    vesk::mergeOrderGroups(vesk::groupOrdersByDay({}), shown);
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_EQ(describe(shown).back(), "2023年11月10日 周五: f");

    // Merging the last group into itself doubles its records, never corrupts them.
    TZMGOrderGroups self = vesk::groupOrdersByDay({order("g", "2023-11-15 10:00:00")});
    vesk::mergeOrderGroups(self, self);
    EXPECT_EQ(describe(self), (std::vector<std::string>{"2023年11月15日 周三: g g"}));
}

} // namespace
