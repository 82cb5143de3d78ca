// A bare table of suggestions that its creator places and wires: the typed text, then the typed text
// with each of its endings appended as they are, unfiltered and unlimited. Choosing a row does nothing.
// Main thread only.
#pragma once

#include "ui/TableView.h"
#include "ui/TextField.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Held for the creator; the table never calls it.
class TZMGSuggestPassValueDelegate
{
public:
    virtual ~TZMGSuggestPassValueDelegate() = default;
};

class TZMGSuggestionTableView : public host::ui::TableView,
                                public host::ui::TableViewDataSource,
                                public host::ui::TableViewDelegate
{
public:
    static std::shared_ptr<TZMGSuggestionTableView> initWithArray(std::optional<std::vector<std::string>> endings);

    std::optional<std::vector<std::string>> stringArray;
    std::vector<std::string> resultList;
    std::string textFieldText;
    std::string selectedText;
    std::weak_ptr<host::ui::TableViewDelegate> ownDelegate;
    std::weak_ptr<TZMGSuggestPassValueDelegate> passValueDelegate;

    // The field owner's hook: stores the would-be text and matches it. Without endings it logs a refusal.
    void showSuggestionsFor(host::ui::TextField &field, size_t location, size_t length, const std::string &replacement);
    // Rebuilds the list from the stored text (the argument is not used); throws
    // vesk::SuggestionListMissing without endings.
    void matchString(const std::string &text);

    // The table's own questions stay reachable beside the data-source answers of the same names.
    using host::ui::TableView::cellForRowAtIndexPath;
    using host::ui::TableView::numberOfRowsInSection;
    int numberOfSectionsInTableView(host::ui::TableView &) override { return 1; }
    int numberOfRowsInSection(host::ui::TableView &tableView, int section) override;
    std::shared_ptr<host::ui::TableViewCell> cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                                   const host::ui::IndexPath &indexPath) override;

protected:
    explicit TZMGSuggestionTableView(std::optional<std::vector<std::string>> endings);
    void drawRect(const host::ui::Rect &rect) override;
};
