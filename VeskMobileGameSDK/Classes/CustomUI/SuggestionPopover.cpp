/*
 * Turns typing in a text field into a popover of mail-address suggestions. A pending change goes
 * through showSuggestionsFor, which works out the text, matches it and then shows or dismisses the
 * popover; a tapped row is written back into the field. makePopover has to run before any of this,
 * since these steps use the popover without a null check.
 */
#include "CustomUI/SuggestionPopover.h"

#include "CustomUI/MailSuggestions.h"


using namespace host::ui;

SuggestionPopover::SuggestionPopover(std::optional<std::vector<std::string>> domains)
    : stringsArray(std::move(domains))
{
}

void SuggestionPopover::makePopover()
{
    // A weak pointer, because this controller owns the popover and an owning pointer back would
    // form a cycle.
    m_popOver = std::make_unique<PopoverController>(weak_from_this());
    m_popOver->setContentSize(Point{0, 0});
}

bool SuggestionPopover::IsContains(const std::string &text)
{
    return text.find('@') != std::string::npos;
}

void SuggestionPopover::showSuggestionsFor(const std::shared_ptr<TextField> &field, size_t location, size_t length,
                                           const std::string &replacement)
{
    if (!field)
        return;
    // A field of 200 x 30 gives a popover of 238 x 90.
    m_popOver->setContentSize(Point{field->frame().width + 38, field->frame().height * 3});
    suggestTextfield = field;
    const std::string &current = field->text();
    // Measures the text before the pending change: 48 units still get suggestions, 49 do not, and
    // the earlier matches stay as they are.
    if (TextField::utf16Length(current) >= kLengthLimit)
        return;
    const std::optional<std::string> text = vesk::suggestionInput(current, location, length, replacement, stringsArray);
    if (!text)
        return;
    stringText = *text;
    matchString(*text);
    showPopOverListFor(*field);
    activeTextField = field;
}

void SuggestionPopover::matchString(const std::string &text)
{
    matchedStrings.clear();
    matchedStrings = vesk::matchMailSuggestions(text, stringsArray);
    if (TableView *table = listTable())
        table->reloadData();
}

void SuggestionPopover::showPopOverListFor(TextField &field)
{
    if (matchedStrings.empty()) {
        m_popOver->dismissPopover(true);
        return;
    }
    // A visible popover stays where it is; matchString has already reloaded its table.
    if (m_popOver->isPopoverVisible())
        return;
    View *parent = field.superview();
    if (!parent)
        return;
    const Rect &f = field.frame();
    if (TableView *table = listTable())
        table->setRowHeight(kRowHeight);
    m_popOver->presentFromRect(Rect{f.x - 16, f.y, f.width, f.height}, *parent, PopoverController::kArrowUp, true);
}

int SuggestionPopover::numberOfRowsInSection(TableView &, int)
{
    return static_cast<int>(matchedStrings.size());
}

std::shared_ptr<TableViewCell> SuggestionPopover::cellForRowAtIndexPath(TableView &tableView, const IndexPath &indexPath)
{
    std::shared_ptr<TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = TableViewCell::create("Cell");
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < matchedStrings.size())
        cell->textLabel().setText(matchedStrings[indexPath.row]);
    cell->textLabel().setFont("Arial", 12);
    return cell;
}

void SuggestionPopover::didSelectRowAtIndexPath(TableView &, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= matchedStrings.size())
        return;
    const std::string &chosen = matchedStrings[indexPath.row];
    if (std::shared_ptr<TextField> field = activeTextField.lock()) {
        // A choice of 49 units is written whole, while one of 50 is cut to 48.
        field->setText(TextField::utf16Length(chosen) <= kLengthLimit ? chosen
                                                                      : TextField::prefixOfUnits(chosen, kChoiceCut));
    }
    m_popOver->dismissPopover(true);
}
