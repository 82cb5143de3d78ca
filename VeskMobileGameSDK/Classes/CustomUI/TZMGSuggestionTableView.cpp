/*
 * Turns the text of a field being edited into table rows. showSuggestionsFor works out the text,
 * stores it in textFieldText and calls matchString, which fills resultList and reloads; the row
 * methods answer from resultList alone. Drawing clears the stored text but leaves the list, so the
 * rows outlive it.
 */
#include "CustomUI/TZMGSuggestionTableView.h"

#include "CustomUI/MailSuggestions.h"


using namespace host::ui;

std::shared_ptr<TZMGSuggestionTableView>
TZMGSuggestionTableView::initWithArray(std::optional<std::vector<std::string>> endings)
{
    return std::shared_ptr<TZMGSuggestionTableView>(new TZMGSuggestionTableView(std::move(endings)));
}

TZMGSuggestionTableView::TZMGSuggestionTableView(std::optional<std::vector<std::string>> endings)
    : TableView(Rect()), stringArray(std::move(endings))
{
    setRowHeight(48);
}

void TZMGSuggestionTableView::showSuggestionsFor(TextField &field, size_t location, size_t length,
                                                 const std::string &replacement)
{
    const std::optional<std::string> text =
        vesk::suggestionInput(field.text(), location, length, replacement, stringArray);
    // With no text to match, the stored text and the rows already listed stay as they were.
    if (!text)
        return;
    textFieldText = *text;
    matchString(*text);
}

void TZMGSuggestionTableView::matchString(const std::string &)
{
    resultList = vesk::joinedSuggestions(textFieldText, stringArray);
    reloadData();
}

int TZMGSuggestionTableView::numberOfRowsInSection(TableView &, int)
{
    return static_cast<int>(resultList.size());
}

std::shared_ptr<TableViewCell> TZMGSuggestionTableView::cellForRowAtIndexPath(TableView &tableView,
                                                                              const IndexPath &indexPath)
{
    std::shared_ptr<TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = TableViewCell::create("Cell");
    // A row outside the list gets a cell whose text is not touched, rather than an out-of-range
    // read.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < resultList.size())
        cell->textLabel().setText(resultList[indexPath.row]);
    cell->textLabel().setFont(std::string(), 12);
    return cell;
}

void TZMGSuggestionTableView::drawRect(const Rect &rect)
{
    TableView::drawRect(rect);
    if (borderWidth() != 1) // setting it again would ask for another pass
        setBorder(1, Color::white());
    // matchString reads this text, so a direct call after a drawing works from an empty string
    // until a text is stored again.
    textFieldText.clear();
    selectedText.clear();
}
