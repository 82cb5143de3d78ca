// Mail-address suggestions in a popover whose content is the table itself. Main thread only.
#pragma once

#include "CustomUI/SuggestionPopover.h"

class SuggestionList : public SuggestionPopover
{
public:
    static std::shared_ptr<SuggestionList> initWithArray(std::optional<std::vector<std::string>> domains);

    host::ui::TableView &tableView();

protected:
    using SuggestionPopover::SuggestionPopover;
    std::shared_ptr<host::ui::View> loadView() override;
    host::ui::TableView *listTable() override;
};
