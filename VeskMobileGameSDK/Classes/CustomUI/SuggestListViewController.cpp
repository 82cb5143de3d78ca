/*
 * Builds the suggestion table as a subview of the controller's view once that view loads; until
 * then listTable() gives null and matching just stores its results.
 */
#include "CustomUI/SuggestListViewController.h"

using namespace host::ui;

std::shared_ptr<SuggestListViewController>
SuggestListViewController::initWithArray(std::optional<std::vector<std::string>> domains)
{
    std::shared_ptr<SuggestListViewController> list(new SuggestListViewController(std::move(domains)));
    // Must follow construction: makePopover uses weak_from_this, which is empty until a shared
    // pointer owns the object.
    list->makePopover();
    return list;
}

void SuggestListViewController::viewDidLoad()
{
    SuggestionPopover::viewDidLoad();
    listTableview = TableView::create(view()->frame());
    listTableview->setRowHeight(kRowHeight);
    listTableview->setDataSource(std::static_pointer_cast<SuggestListViewController>(shared_from_this()));
    listTableview->setDelegate(std::static_pointer_cast<SuggestListViewController>(shared_from_this()));
    listTableview->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleWidth | View::kFlexibleRightMargin);
    view()->addSubview(listTableview);
    listTableview->reloadData(); // matching may have run before the view was asked for
}
