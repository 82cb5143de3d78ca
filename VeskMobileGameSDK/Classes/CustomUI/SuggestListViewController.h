// Mail-address suggestions in a popover, shown in a table that this controller makes when its view
// loads. Main thread only.
#pragma once

#include "CustomUI/SuggestionPopover.h"

class SuggestListViewController : public SuggestionPopover
{
public:
    // Absent `domains` is allowed but leaves the list unusable: matching then throws.
    static std::shared_ptr<SuggestListViewController> initWithArray(std::optional<std::vector<std::string>> domains);

    std::shared_ptr<host::ui::TableView> listTableview;

protected:
    using SuggestionPopover::SuggestionPopover;
    void viewDidLoad() override;
    host::ui::TableView *listTable() override { return listTableview.get(); }
};
