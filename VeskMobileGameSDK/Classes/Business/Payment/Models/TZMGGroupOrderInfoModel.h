// One day of the top-up records: the day as the day header shows it ("yyyy年MM月dd日 EE") and that day's
// records, newest first. Built by the record screen from the order query's pages, never from JSON; the
// grouping of a page and the merging of a page's groups into those shown live here too, so that the
// screen and the fuzzer share them. Main thread.
#pragma once

#include "Business/Payment/Models/TZMGOrderInfoModel.h"
#include "Core/TZMGBaseModel.h"

#include <memory>
#include <string>
#include <vector>

class TZMGGroupOrderInfoModel : public TZMGBaseModel
{
public:
    const char *className() const override { return "TZMGGroupOrderInfoModel"; }

    // "" for the records whose creation date cannot be read.
    std::string createDate;
    std::vector<std::shared_ptr<TZMGOrderInfoModel>> groupArray;
};

using TZMGOrderGroups = std::vector<std::shared_ptr<TZMGGroupOrderInfoModel>>;

namespace vesk {

// The creation date as the record carries it: its text, or "" when it has none (or a number).
std::string createDateText(const TZMGOrderInfoModel &record);
// The day key of a record: its creation date read as "yyyy-MM-dd HH:mm:ss" and written as
// "yyyy年MM月dd日 EE"; "" when it cannot be read.
std::string dayKey(const TZMGOrderInfoModel &record);

// One page's records grouped by day: sorted by the creation date's text, newest first (records with
// equal texts keep the page's order), runs of the same day key becoming one group each. Records whose
// date cannot be read are kept, under the day key "" where their text sorts. An empty page gives none.
TZMGOrderGroups groupOrdersByDay(const std::vector<std::shared_ptr<TZMGOrderInfoModel>> &records);

// Appends a page's groups to those shown: when the last group shown and the first new one are the
// same day (a day split across two pages), the new group's records join the last group and the other
// new groups follow it, each once. No new groups change nothing.
void mergeOrderGroups(const TZMGOrderGroups &newGroups, TZMGOrderGroups &shown);

} // namespace vesk
