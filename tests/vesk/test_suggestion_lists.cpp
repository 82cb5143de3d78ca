// The mail-address suggestion lists: the matcher, the popover lists (showing, keeping, dismissing,
// the length limits, the chosen text) and the bare table, and a missing domain list.
#include "LimitCuts.h"
#include "VeskScreenTest.h"

#include "CustomUI/MailSuggestions.h"
#include "CustomUI/SuggestListViewController.h"
#include "CustomUI/SuggestionList.h"
#include "CustomUI/TZMGSuggestionTableView.h"

#include "ui/Window.h"

namespace {

using host::ui::Rect;
using host::ui::TextField;
using host::ui::Window;
using Strings = std::vector<std::string>;

// "Gmx.net" has a capital so that the tests can show that case is ignored when matching but kept
// in the suggestion.
const Strings kDomains = {"qq.com", "gmail.com", "163.com", "Gmx.net"};

// The text between the first "@" and a second one is what gets matched, so "x@q@junk" looks for
// "q". Without any "@" the typed text itself comes first, followed by its join with each domain.
TEST(MailSuggestions, MatchesTheDomainPartIgnoringCaseAndDiacritics)
{
    const struct
    {
        std::string typed;
        Strings expected;
    } cases[] = {
        {"x@", {"x@qq.com", "x@gmail.com", "x@163.com", "x@Gmx.net"}},
        {"x@G", {"x@gmail.com", "x@Gmx.net"}},
        {"x@gm\xC3\xA1", {"x@gmail.com"}}, // "gmá"
        {"x@q@junk", {"x@qq.com"}},
        {"x@nope", {}},
        {"x", {"x", "x@qq.com", "x@gmail.com", "x@163.com", "x@Gmx.net"}},
        {"", {"", "@qq.com", "@gmail.com", "@163.com", "@Gmx.net"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vesk::matchMailSuggestions(c.typed, kDomains), c.expected) << c.typed;
    // With an empty list not even the typed text is offered, although it would lead the result if
    // there were domains.
    EXPECT_TRUE(vesk::matchMailSuggestions("x", Strings{}).empty());
    EXPECT_EQ(vesk::commonMailDomains().size(), 19u);
    // This join adds no "@" of its own: "ab" and "cd" give "abcd", so an entry has to bring the
    // sign itself.
    EXPECT_EQ(vesk::joinedSuggestions("ab", Strings{"cd", "@e"}), (Strings{"ab", "abcd", "ab@e"}));

    // A list that was never set is an error, unlike an empty one. The two lambdas have different
    // types, so std::function gives them a common one for the loop.
    for (const auto &call : {std::function<void()>([] { vesk::matchMailSuggestions("x", std::nullopt); }),
                             std::function<void()>([] { vesk::joinedSuggestions("x", std::nullopt); })}) {
        // The exception is caught by hand because its name and reason are checked too, which
        // EXPECT_THROW cannot do.
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const vesk::SuggestionListMissing &e) {
            EXPECT_STREQ(e.name(), "Please set an array to stringsArray");
            EXPECT_STREQ(e.reason(), "No array specified");
        }
    }
}

class SuggestionPopoverTest : public VeskScreenTest
{
protected:
    void SetUp() override
    {
        VeskScreenTest::SetUp();
        form = host::ui::View::create(Rect{0, 0, 320, 300});
        Window::main().addSubview(form);
        field = TextField::create(Rect{40, 60, 200, 30});
        form->addSubview(field);
    }

    void TearDown() override
    {
        field.reset();
        form.reset();
        VeskScreenTest::TearDown();
    }

    // Types `text` at the end of the field through the owner's hook, as the field's callback would.
    void type(SuggestionPopover &list, const std::string &text)
    {
        // The hook runs before the field changes and gets the insertion point in UTF-16 units with
        // nothing replaced. Setting the text first would make the list see the new characters
        // twice.
        list.showSuggestionsFor(field, TextField::utf16Length(field->text()), 0, text);
        field->setText(field->text() + text);
    }

    std::shared_ptr<host::ui::View> form;
    std::shared_ptr<TextField> field;
};

// Typing goes from "x@" with four matches to "x@g" with two and "x@gz" with none; an empty result
// closes the popover.
TEST_F(SuggestionPopoverTest, PopoverShowsUnderTheFieldAndGoesWithoutMatches)
{
    auto list = SuggestListViewController::initWithArray(kDomains);
    type(*list, "x@");
    EXPECT_EQ(list->matchedStrings.size(), 4u);
    ASSERT_TRUE(list->popOver().isPopoverVisible());
    // The anchor is the field's frame moved 16 points to the left, 40 - 16 = 24, with the other
    // values unchanged.
    const Rect anchor = list->popOver().anchorRect();
    EXPECT_EQ(std::vector<float>({anchor.x, anchor.y, anchor.width, anchor.height}),
              std::vector<float>({24, 60, 200, 30}));
    EXPECT_EQ(list->popOver().arrowDirections(), host::ui::PopoverController::kArrowUp);
    EXPECT_EQ(list->popOver().contentSize().x, 238);
    EXPECT_EQ(list->popOver().contentSize().y, 90);
    // The field starts at 60 and is 30 high, so its lower edge is at 90.
    EXPECT_EQ(list->popOver().panel()->frame().y, 90) << "hangs below the field";
    Window::main().layoutIfNeeded();
    ASSERT_TRUE(list->listTableview);
    EXPECT_EQ(list->listTableview->numberOfRowsInSection(0), 4);

    type(*list, "g");
    EXPECT_EQ(list->matchedStrings, (Strings{"x@gmail.com", "x@Gmx.net"}));
    EXPECT_TRUE(list->popOver().isPopoverVisible());
    EXPECT_EQ(list->listTableview->numberOfRowsInSection(0), 2);

    type(*list, "z");
    EXPECT_TRUE(list->matchedStrings.empty());
    EXPECT_FALSE(list->popOver().isPopoverVisible());
}

// Both list classes must obey the same limits. A field that already holds 49 units leaves the old
// matches alone. A choice of 49 is taken whole, but one of 50 is cut to 48, not 49.
TEST_F(SuggestionPopoverTest, LengthLimitsOnTypingAndChoosing)
{
    for (const bool tableOwned : {false, true}) {
        SCOPED_TRACE(tableOwned ? "SuggestionList" : "SuggestListViewController");
        std::shared_ptr<SuggestionPopover> list;
        if (tableOwned)
            list = SuggestionList::initWithArray(Strings{"qq.com"});
        else
            list = SuggestListViewController::initWithArray(Strings{"qq.com"});
        field->setText(std::string(49, 'a'));
        list->matchedStrings = {"kept"};
        type(*list, "@");
        EXPECT_EQ(list->matchedStrings, Strings{"kept"}) << "a full field gets no new suggestions";

        field->setText("");
        type(*list, "p");
        ASSERT_TRUE(list->popOver().isPopoverVisible());
        // The row handler needs some table as an argument; the choice itself comes from
        // matchedStrings, so an unattached one will do.
        auto dummy = host::ui::TableView::create();
        list->matchedStrings = {std::string(49, 'b'), std::string(50, 'c')};
        list->didSelectRowAtIndexPath(*dummy, host::ui::IndexPath{0, 0});
        EXPECT_EQ(field->text(), std::string(49, 'b'));
        EXPECT_FALSE(list->popOver().isPopoverVisible());
        // The popover has already closed, yet a choice is still taken from the stored matches.
        list->didSelectRowAtIndexPath(*dummy, host::ui::IndexPath{0, 1});
        EXPECT_EQ(field->text(), std::string(48, 'c'));
        list->didSelectRowAtIndexPath(*dummy, host::ui::IndexPath{0, 7}); // past the end: nothing
        EXPECT_EQ(field->text(), std::string(48, 'c'));
    }
}

// A choice longer than 49 units is cut to 48 where the caret may stand: a flag, an accented letter or a
// joined family across the cut is left out whole, and digits are cut where they always were.
TEST_F(SuggestionPopoverTest, AChoiceCutToTheLimitKeepsWholeCharacters)
{
    auto list = SuggestListViewController::initWithArray(Strings{"qq.com"});
    type(*list, "x@");
    ASSERT_TRUE(list->popOver().isPopoverVisible());
    for (const vesktest::LimitCut &cut : vesktest::limitCuts(SuggestionPopover::kChoiceCut)) {
        // With its domain the choice is longer than 49 units; the cut at 48 falls inside the character.
        list->matchedStrings = {cut.head + cut.rest + "@qq.com"};
        // The matches were set directly, past the typing hook, so the table must reload and be
        // laid out before it has a cell for the new row.
        list->listTableview->reloadData();
        Window::main().layoutIfNeeded();
        auto row = list->listTableview->cellForRowAtIndexPath(host::ui::IndexPath{0, 0});
        ASSERT_TRUE(row) << cut.what;
        // The tap goes through the window, so the path from touch to row selection is tested along
        // with the cut.
        ASSERT_TRUE(Window::main().tap(*row)) << cut.what;
        EXPECT_EQ(field->text(), cut.kept) << cut.what;
        // The choice closed the list; the next one shows it again.
        field->setText("");
        type(*list, "x@");
    }
}

// Matching directly reports the missing list, while the hook called during typing swallows that
// error and shows nothing, so typing goes on undisturbed.
TEST_F(SuggestionPopoverTest, MissingListThrowsFromMatchingButNotFromTheFieldHook)
{
    auto list = SuggestListViewController::initWithArray(std::nullopt);
    EXPECT_THROW(list->matchString("x@"), vesk::SuggestionListMissing);
    EXPECT_NO_THROW(type(*list, "x@"));
    EXPECT_FALSE(list->popOver().isPopoverVisible());

    auto table = TZMGSuggestionTableView::initWithArray(std::nullopt);
    EXPECT_NO_THROW(table->showSuggestionsFor(*field, 0, 0, "x"));
    EXPECT_THROW(table->matchString("x"), vesk::SuggestionListMissing);
}

// This variant appends entries as they are, so "qq.com" is joined without an "@". With 60 units in
// the field it also shows that the popover's limit of 49 does not apply.
TEST_F(SuggestionPopoverTest, TableVariantJoinsEntriesRawWithoutLimits)
{
    auto table = TZMGSuggestionTableView::initWithArray(Strings{"qq.com", "@163.com"});
    table->setFrame(Rect{0, 100, 300, 200});
    // The table serves as its own data source and delegate. Without them, a frame and a parent
    // view it would have no rows to lay out.
    table->setDataSource(table);
    table->setDelegate(table);
    form->addSubview(table);
    field->setText(std::string(60, 'n'));
    // Position 60 with length 0 inserts the "m" at the end, giving 61 units.
    table->showSuggestionsFor(*field, 60, 0, "m");
    const std::string typed = std::string(60, 'n') + "m";
    EXPECT_EQ(table->textFieldText, typed);
    EXPECT_EQ(table->resultList, (Strings{typed, typed + "qq.com", typed + "@163.com"}));
    Window::main().layoutIfNeeded();
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    ASSERT_TRUE(table->cellForRowAtIndexPath(host::ui::IndexPath{0, 1}));
    EXPECT_EQ(table->cellForRowAtIndexPath(host::ui::IndexPath{0, 1})->textLabel().text(), typed + "qq.com");
}

} // namespace
