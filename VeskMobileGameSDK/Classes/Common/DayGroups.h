// Grouping of a page of dated records into days and merging of a page's days into those shown, shared
// by the screens that list records one section per day (top-up records, work orders). A record is any
// model with a `create_date()` JSON value of the form "yyyy-MM-dd HH:mm:ss"; a group is any model with
// a day text and a list of records, named by member pointers. Main thread.
#pragma once

#include <json/value.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

// The date as the record carries it: its text, or "" when it has none (or a number).
std::string dateText(const Json::Value &date);
// The day key: the date read as "yyyy-MM-dd HH:mm:ss" and written as "yyyy年MM月dd日 EE"; "" when it
// cannot be read.
std::string dayKeyOfDate(const Json::Value &date);

// One page grouped by day: sorted by the date's text, newest first (records with equal texts keep the
// page's order), runs of the same day key becoming one group each. Records whose date cannot be read
// are kept, under the day key "" where their text sorts. Null records are dropped; an empty page gives
// none.
template <class Group, class Record>
std::vector<std::shared_ptr<Group>> groupByDay(const std::vector<std::shared_ptr<Record>> &records,
                                               std::string Group::*day,
                                               std::vector<std::shared_ptr<Record>> Group::*members)
{
    struct Keyed
    {
        std::string date;
        std::shared_ptr<Record> record;
    };
    std::vector<Keyed> sorted;
    sorted.reserve(records.size());
    for (const auto &record : records)
        if (record)
            sorted.push_back(Keyed{dateText(record->create_date()), record});
    // Stable: records of the same second keep the order the gateway gave them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Keyed &a, const Keyed &b) { return a.date > b.date; });

    std::vector<std::shared_ptr<Group>> groups;
    for (const Keyed &each : sorted) {
        const std::string key = dayKeyOfDate(each.record->create_date());
        if (groups.empty() || (*groups.back()).*day != key) {
            auto group = std::make_shared<Group>();
            (*group).*day = key;
            groups.push_back(group);
        }
        ((*groups.back()).*members).push_back(each.record);
    }
    return groups;
}

// Appends a page's groups to those shown: when the last group shown and the first new one are the
// same day (a day split across two pages), the new group's records join the last group and the other
// new groups follow it, each once. No new groups change nothing.
template <class Group, class Record>
void mergeDayGroups(const std::vector<std::shared_ptr<Group>> &newGroups, std::vector<std::shared_ptr<Group>> &shown,
                    std::string Group::*day, std::vector<std::shared_ptr<Record>> Group::*members)
{
    if (newGroups.empty())
        return;
    auto next = newGroups.begin();
    if (!shown.empty() && (*shown.back()).*day == (*newGroups.front()).*day) {
        // A copy: the new group may be the very group shown last.
        const std::vector<std::shared_ptr<Record>> joining = (*newGroups.front()).*members;
        auto &last = (*shown.back()).*members;
        last.insert(last.end(), joining.begin(), joining.end());
        ++next;
    }
    shown.insert(shown.end(), next, newGroups.end());
}

} // namespace vesk
