// Layout parameters: initial values, the published enumeration values, clone and copy between kinds.
#include "Studio/GUI/Layouts/LayoutParameter.h"

#include <gtest/gtest.h>

#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;
using namespace tern2d::ui;

namespace {

// Checks layout parameters by building plain, linear and relative ones, changing them through
// their setters, and reading the results back after clone() or copyProperties(). The fixture
// pushes an autorelease pool before each test and pops it afterwards, so objects from create() and
// clone() need no release but must not be used once the test body ends. The sources get values
// that differ from the defaults and from the target's, so that a field which was lost, reset or
// wrongly carried over shows up.
class LayoutParameterTest : public ::testing::Test
{
protected:
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

TEST_F(LayoutParameterTest, EnumerationsKeepTheirPublishedValues)
{
    // The pairs hold plain ints so that constants of three separate enumerations fit one table.
    // Numbering restarts at 0 for each enumeration, so 1 stands for linear, left and
    // parent-top-left alike. Inserting a constant in the middle of an enumeration would shift the
    // later ones and fail here.
    const std::pair<int, int> values[] = {
        {LAYOUT_PARAMETER_NONE, 0},
        {LAYOUT_PARAMETER_LINEAR, 1},
        {LAYOUT_PARAMETER_RELATIVE, 2},
        {LINEAR_GRAVITY_NONE, 0},
        {LINEAR_GRAVITY_LEFT, 1},
        {LINEAR_GRAVITY_TOP, 2},
        {LINEAR_GRAVITY_RIGHT, 3},
        {LINEAR_GRAVITY_BOTTOM, 4},
        {LINEAR_GRAVITY_CENTER_VERTICAL, 5},
        {LINEAR_GRAVITY_CENTER_HORIZONTAL, 6},
        {RELATIVE_ALIGN_NONE, 0},
        {RELATIVE_ALIGN_PARENT_TOP_LEFT, 1},
        {RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL, 2},
        {RELATIVE_ALIGN_PARENT_TOP_RIGHT, 3},
        {RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL, 4},
        {RELATIVE_CENTER_IN_PARENT, 5},
        {RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL, 6},
        {RELATIVE_ALIGN_PARENT_LEFT_BOTTOM, 7},
        {RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL, 8},
        {RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM, 9},
        {RELATIVE_LOCATION_ABOVE_LEFTALIGN, 10},
        {RELATIVE_LOCATION_ABOVE_CENTER, 11},
        {RELATIVE_LOCATION_ABOVE_RIGHTALIGN, 12},
        {RELATIVE_LOCATION_LEFT_OF_TOPALIGN, 13},
        {RELATIVE_LOCATION_LEFT_OF_CENTER, 14},
        {RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN, 15},
        {RELATIVE_LOCATION_RIGHT_OF_TOPALIGN, 16},
        {RELATIVE_LOCATION_RIGHT_OF_CENTER, 17},
        {RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN, 18},
        {RELATIVE_LOCATION_BELOW_LEFTALIGN, 19},
        {RELATIVE_LOCATION_BELOW_CENTER, 20},
        {RELATIVE_LOCATION_BELOW_RIGHTALIGN, 21},
    };
    // A mismatch does not stop the loop, so one run reports each shifted value, by its numbers and
    // not by the constant's name.
    for (const auto &value : values) {
        EXPECT_EQ(value.first, value.second);
    }
}

TEST_F(LayoutParameterTest, NewParametersHaveTheirKindAndEmptyValues)
{
    EXPECT_EQ(LayoutParameter::create()->getLayoutType(), LAYOUT_PARAMETER_NONE);

    LinearLayoutParameter *linear = LinearLayoutParameter::create();
    EXPECT_EQ(linear->getLayoutType(), LAYOUT_PARAMETER_LINEAR);
    EXPECT_EQ(linear->getGravity(), LINEAR_GRAVITY_NONE);

    RelativeLayoutParameter *relative = RelativeLayoutParameter::create();
    EXPECT_EQ(relative->getLayoutType(), LAYOUT_PARAMETER_RELATIVE);
    // An unset name reads as an empty string, not as null; the test stops here if that rule is
    // broken.
    ASSERT_NE(relative->getRelativeName(), nullptr);
    ASSERT_NE(relative->getRelativeToWidgetName(), nullptr);
    EXPECT_STREQ(relative->getRelativeName(), "");
    EXPECT_STREQ(relative->getRelativeToWidgetName(), "");
    EXPECT_EQ(relative->getAlign(), RELATIVE_ALIGN_NONE);
    EXPECT_TRUE(relative->getMargin().equals(Margin()));
    EXPECT_FALSE(relative->isPlaced());
}

TEST_F(LayoutParameterTest, NullNamesChangeNothing)
{
    RelativeLayoutParameter *relative = RelativeLayoutParameter::create();
    relative->setRelativeName("left");
    relative->setRelativeToWidgetName("title");
    // Null is ignored and does not mean "clear the name": both earlier values have to survive.
    relative->setRelativeName(nullptr);
    relative->setRelativeToWidgetName(nullptr);
    EXPECT_STREQ(relative->getRelativeName(), "left");
    EXPECT_STREQ(relative->getRelativeToWidgetName(), "title");

    // A null model is accepted and leaves the target as it was.
    relative->copyProperties(nullptr);
    EXPECT_STREQ(relative->getRelativeName(), "left");
}

TEST_F(LayoutParameterTest, CloneCopiesEverythingButThePlacedFlag)
{
    RelativeLayoutParameter *relative = RelativeLayoutParameter::create();
    // Four different sides, so that a copy mixing up two of them would not compare equal.
    relative->setMargin(Margin(1, 2, 3, 4));
    relative->setAlign(RELATIVE_LOCATION_BELOW_CENTER);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("other");
    // A new parameter starts unplaced, so the source must be placed for the check on the copy to
    // tell "not copied" from "copied as false".
    relative->setPlaced(true);

    // The cast also tests the kind: it gives null if clone() made anything but a relative
    // parameter.
    RelativeLayoutParameter *copy = dynamic_cast<RelativeLayoutParameter *>(relative->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, relative);
    EXPECT_TRUE(copy->getMargin().equals(Margin(1, 2, 3, 4)));
    EXPECT_EQ(copy->getAlign(), RELATIVE_LOCATION_BELOW_CENTER);
    EXPECT_STREQ(copy->getRelativeName(), "me");
    EXPECT_STREQ(copy->getRelativeToWidgetName(), "other");
    EXPECT_FALSE(copy->isPlaced());

    LinearLayoutParameter *linear = LinearLayoutParameter::create();
    linear->setGravity(LINEAR_GRAVITY_CENTER_VERTICAL);
    linear->setMargin(Margin(5, 6, 7, 8));
    LinearLayoutParameter *linearCopy = dynamic_cast<LinearLayoutParameter *>(linear->clone());
    ASSERT_NE(linearCopy, nullptr);
    EXPECT_EQ(linearCopy->getGravity(), LINEAR_GRAVITY_CENTER_VERTICAL);
    EXPECT_TRUE(linearCopy->getMargin().equals(Margin(5, 6, 7, 8)));

    LayoutParameter *plain = LayoutParameter::create();
    plain->setMargin(Margin(9, 9, 9, 9));
    LayoutParameter *plainCopy = plain->clone();
    EXPECT_EQ(plainCopy->getLayoutType(), LAYOUT_PARAMETER_NONE);
    EXPECT_TRUE(plainCopy->getMargin().equals(Margin(9, 9, 9, 9)));
}

TEST_F(LayoutParameterTest, AModelOfAnotherKindGivesItsMarginOnly)
{
    LinearLayoutParameter *linear = LinearLayoutParameter::create();
    linear->setGravity(LINEAR_GRAVITY_RIGHT);
    linear->setMargin(Margin(1, 1, 1, 1));
    RelativeLayoutParameter *relative = RelativeLayoutParameter::create();
    relative->setAlign(RELATIVE_CENTER_IN_PARENT);
    relative->setRelativeName("kept");
    relative->setMargin(Margin(2, 2, 2, 2));

    // The two kinds share only the margin, which goes from 2 to 1 on each side; the alignment and
    // name have no counterpart in the linear model and stay.
    relative->copyProperties(linear);
    EXPECT_TRUE(relative->getMargin().equals(Margin(1, 1, 1, 1)));
    EXPECT_EQ(relative->getAlign(), RELATIVE_CENTER_IN_PARENT);
    EXPECT_STREQ(relative->getRelativeName(), "kept");

    // Both margins are 1 after the first copy, so a new value is needed to see the copy in the
    // other direction work.
    relative->setMargin(Margin(3, 3, 3, 3));
    linear->copyProperties(relative);
    EXPECT_TRUE(linear->getMargin().equals(Margin(3, 3, 3, 3)));
    EXPECT_EQ(linear->getGravity(), LINEAR_GRAVITY_RIGHT);
}

} // namespace
