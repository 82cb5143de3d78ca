// What the two popover suggestion lists share: the domain list, the current suggestions, the popover
// that shows them under the field being typed in, and writing the chosen one into that field. A
// subclass supplies the table. Main thread only.
#pragma once

#include "ui/PopoverController.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SuggestionPopover : public host::ui::ViewController,
                          public host::ui::TableViewDataSource,
                          public host::ui::TableViewDelegate
{
public:
    // A field holding this many UTF-16 units or more gets no new suggestions; a longer choice is cut
    // to kChoiceCut units, keeping whole characters (TextField::prefixOfUnits).
    static constexpr size_t kLengthLimit = 49;
    static constexpr size_t kChoiceCut = 48;
    static constexpr float kRowHeight = 48;

    std::optional<std::vector<std::string>> stringsArray;
    std::vector<std::string> matchedStrings;
    std::weak_ptr<host::ui::TextField> activeTextField;
    std::weak_ptr<host::ui::TextField> suggestTextfield;
    std::string stringText;

    host::ui::PopoverController &popOver() { return *m_popOver; }

    // The field owner's hook, called from the field's should-change callback before the change is
    // applied; it does not decide the change. Without a domain list it logs a refusal and does nothing.
    void showSuggestionsFor(const std::shared_ptr<host::ui::TextField> &field, size_t location, size_t length,
                            const std::string &replacement);
    // Recomputes the suggestions and reloads the table; throws vesk::SuggestionListMissing without a list.
    void matchString(const std::string &text);
    // Shows, keeps or dismisses the popover under `field` as there are suggestions or not.
    void showPopOverListFor(host::ui::TextField &field);
    static bool IsContains(const std::string &text);
    bool shouldAutorotateToInterfaceOrientation(int) override { return true; }

    int numberOfSectionsInTableView(host::ui::TableView &) override { return 1; }
    int numberOfRowsInSection(host::ui::TableView &tableView, int section) override;
    std::shared_ptr<host::ui::TableViewCell> cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                                   const host::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(host::ui::TableView &tableView, const host::ui::IndexPath &indexPath) override;

protected:
    explicit SuggestionPopover(std::optional<std::vector<std::string>> domains);
    // Makes the popover with this controller as its content; called by the factories once shared.
    void makePopover();
    // The table the suggestions show in; null before it exists.
    virtual host::ui::TableView *listTable() = 0;

private:
    std::unique_ptr<host::ui::PopoverController> m_popOver;
};
