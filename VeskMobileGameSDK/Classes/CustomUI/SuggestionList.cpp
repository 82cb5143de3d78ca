/*
 * Makes the table itself the controller's view, so the popover shows it without a container.
 */
#include "CustomUI/SuggestionList.h"

using namespace host::ui;

std::shared_ptr<SuggestionList> SuggestionList::initWithArray(std::optional<std::vector<std::string>> domains)
{
    std::shared_ptr<SuggestionList> list(new SuggestionList(std::move(domains)));
    list->makePopover();
    return list;
}

std::shared_ptr<View> SuggestionList::loadView()
{
    std::shared_ptr<TableView> table = TableView::create();
    table->setRowHeight(kRowHeight);
    table->setDataSource(std::static_pointer_cast<SuggestionList>(shared_from_this()));
    table->setDelegate(std::static_pointer_cast<SuggestionList>(shared_from_this()));
    table->reloadData(); // matching may have run before the view was asked for
    return table;
}

TableView &SuggestionList::tableView()
{
    // The cast holds because loadView returns a TableView.
    return static_cast<TableView &>(*view());
}

TableView *SuggestionList::listTable()
{
    // Checked before tableView(), which goes through view(); until loading, matching just stores
    // its results.
    return isViewLoaded() ? &tableView() : nullptr;
}
