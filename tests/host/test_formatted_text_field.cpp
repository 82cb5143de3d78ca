// The grouped-pattern text field: typed text stays a prefix of a match, separators come from the field,
// characters outside the class or past the last group are dropped, and the owner's handlers still see
// each change.
#include "ui/FormattedTextField.h"

#include <gtest/gtest.h>

using namespace host::ui;

namespace {

// Drives the grouped field through insertText and deleteBackward, as typing would, and checks the
// text it then shows. Each test builds its pattern here, with five groups unless told otherwise;
// the group length of four that the expectations rely on is left at the pattern's default. The
// last test asks the pattern itself, without a field.
GroupedPattern pattern(GroupedPattern::Characters characters, size_t groups = 5)
{
    GroupedPattern p;
    p.characters = characters;
    p.groupCount = groups;
    return p;
}

TEST(FormattedTextFieldTest, TypingKeepsTheTextAPrefixOfTheGroupedPattern)
{
    using C = GroupedPattern::Characters;
    // Each entry of `typed` is one insertText call, so the cases cover single keys as well as
    // pastes. The separator waits for the next group's first character: "1234" stays bare, and "5"
    // makes it "1234 5".
    struct Case
    {
        C characters;
        std::vector<std::string> typed;
        std::string shown;
    } cases[] = {
        {C::Digits, {"1", "2", "3", "4"}, "1234"},
        {C::Digits, {"1234", "5"}, "1234 5"},
        {C::Digits, {"1234 5678 9012 3456 7890"}, "1234 5678 9012 3456 7890"},
        {C::Digits, {"12345678901234567890", "1"}, "1234 5678 9012 3456 7890"},
        {C::Digits, {"12ab3", "-", "4"}, "1234"},
        {C::Digits, {"  1  "}, "1"},
        {C::LettersAndDigits, {"CSC5", "x9|Z", "卡"}, "CSC5 x9Z"},
        {C::LettersAndDigits, {"|||"}, ""},
    };
    for (const Case &c : cases) {
        auto field = FormattedTextField::create(pattern(c.characters));
        for (const std::string &t : c.typed) {
            field->insertText(t);
        }
        EXPECT_EQ(field->text(), c.shown) << c.typed.front();
    }
}

TEST(FormattedTextFieldTest, DeletingTakesTheSeparatorWithTheLastCharacter)
{
    auto field = FormattedTextField::create(pattern(GroupedPattern::Characters::Digits));
    field->insertText("12345");
    // Removing the 5 from "1234 5" would leave a trailing space, which goes in the same step.
    field->deleteBackward();
    EXPECT_EQ(field->text(), "1234");
    EXPECT_EQ(field->unformattedText(), "1234");
    field->deleteBackward();
    EXPECT_EQ(field->text(), "123");
    // Three characters are left, so the last two deletions meet an empty field and must change
    // nothing.
    for (int i = 0; i < 5; ++i) {
        field->deleteBackward();
    }
    EXPECT_EQ(field->text(), "");
}

TEST(FormattedTextFieldTest, TheOwnersHandlersSeeEachChangeAndMayRefuseIt)
{
    auto field = FormattedTextField::create(pattern(GroupedPattern::Characters::Digits));
    int changes = 0;
    bool allow = true;
    field->setChangeHandler([&](TextField &) { ++changes; });
    // `allow` is captured by reference, so setting it to false below makes the installed handler
    // refuse.
    field->setShouldChangeHandler([&](TextField &, size_t, size_t, const std::string &) { return allow; });
    field->insertText("1234");
    field->insertText("x"); // dropped by the pattern: no change at all
    EXPECT_EQ(changes, 1);
    allow = false;
    // The pattern would accept this as "1234 5"; only the handler's refusal stops it, and the
    // change handler stays silent.
    field->insertText("5");
    EXPECT_EQ(field->text(), "1234");
    EXPECT_EQ(changes, 1);
}

TEST(FormattedTextFieldTest, AWholeMatchNeedsEveryGroupFilledAndSeparatedOnce)
{
    const GroupedPattern card = pattern(GroupedPattern::Characters::LettersAndDigits);
    EXPECT_TRUE(card.matches("abcd 1234 EFGH 5678 ijkl"));
    // One character short in the last group: fine while typing, but no whole match.
    EXPECT_FALSE(card.matches("abcd 1234 EFGH 5678 ijk"));
    EXPECT_FALSE(card.matches("abcd1234 EFGH 5678 ijkl"));
    EXPECT_FALSE(card.matches("ab|d 1234 EFGH 5678 ijkl"));
    // Six groups of four give 24: separators are not counted.
    EXPECT_EQ(pattern(GroupedPattern::Characters::Digits, 6).maximumCharacters(), 24u);
}

} // namespace
