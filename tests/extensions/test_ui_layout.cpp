// The panel's logic: its first state, the four layouts with their margins and the lazy relayout, the
// background layers and image, the hit test, the clipping rectangle and the clone.
#include "Studio/GUI/Layouts/Layout.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "cocoa/CCArray.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "sprite_nodes/CCSprite.h"

using namespace tern2d;
using namespace tern2d::ui;
using tern2d::extension::CCScale9Sprite;

namespace {

using Events = std::vector<TouchEventType>;

// Strict tolerance of a thousandth of a unit per axis, so float rounding in computed positions
// passes while any real offset in these tests, the smallest being half a unit, still fails.
bool near(const CCPoint &a, const CCPoint &b)
{
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
}

bool near(const CCSize &a, const CCSize &b)
{
    return std::fabs(a.width - b.width) < 1e-3f && std::fabs(a.height - b.height) < 1e-3f;
}

// Built from the point and size overloads, so an empty rectangle still has to match in its origin
// as well as its size.
bool near(const CCRect &a, const CCRect &b)
{
    return near(a.origin, b.origin) && near(a.size, b.size);
}

::testing::AssertionResult at(Widget *widget, CCPoint expected)
{
    if (near(widget->getPosition(), expected)) {
        return ::testing::AssertionSuccess();
    }
    // Carrying the actual position in the result lets a failing EXPECT_TRUE(at(...)) show where
    // the widget landed, not just that the comparison was false.
    return ::testing::AssertionFailure() << "at (" << widget->getPosition().x << ", " << widget->getPosition().y
                                         << "), expected (" << expected.x << ", " << expected.y << ")";
}

class LayoutTest : public uitest::UiSceneTest
{
protected:
    // A running panel of `size` at the root of the touch group.
    Layout *panel(CCSize size, LayoutType type = LAYOUT_ABSOLUTE)
    {
        // Size and type are set before the panel joins the group, so it enters the scene fully
        // configured. The caller gets a borrowed pointer: a test that takes the panel out and
        // wants to keep using it must retain it first.
        Layout *layout = Layout::create();
        layout->setSize(size);
        layout->setLayoutType(type);
        group->addWidget(layout);
        return layout;
    }

    // A plain widget of `size` (content adapt off) under `parent`.
    Widget *child(Widget *parent, CCSize size, CCPoint anchor = CCPoint(0.5f, 0.5f))
    {
        Widget *widget = Widget::create();
        // With content adapt on, the widget would take its size from its content instead of the
        // value passed here, and the edge arithmetic in the tests would no longer hold.
        widget->ignoreContentAdaptWithSize(false);
        widget->setSize(size);
        widget->setAnchorPoint(anchor);
        parent->addChild(widget);
        return widget;
    }

    // Null means the widget has no linear parameter, which the tests use to see whether the panel
    // supplied one. Otherwise this is the widget's own object, so setting gravity or margin
    // through it edits the widget's settings in place.
    LinearLayoutParameter *linear(Widget *widget)
    {
        return dynamic_cast<LinearLayoutParameter *>(widget->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
    }

    // Attaches a fresh parameter: `name` is what siblings use to refer to this widget, `to` is the
    // sibling it aligns to, left empty for alignments to the parent. The parameter is returned so
    // that a margin can be chained on.
    RelativeLayoutParameter *relative(Widget *widget, const char *name, const char *to, RelativeAlign align)
    {
        RelativeLayoutParameter *parameter = RelativeLayoutParameter::create();
        parameter->setRelativeName(name);
        parameter->setRelativeToWidgetName(to);
        parameter->setAlign(align);
        widget->setLayoutParameter(parameter);
        return parameter;
    }

    // Holds the images the background tests write. Google Test builds a new fixture for each test,
    // so each one gets its own ScratchDir object.
    controltest::ScratchDir scratch{"ui-layout"};
};

TEST_F(LayoutTest, ANewPanelIsAnEmptyContainerAtTheOrigin)
{
    Layout *layout = Layout::create();
    EXPECT_TRUE(near(layout->getSize(), CCSizeZero));
    EXPECT_TRUE(near(layout->getAnchorPoint(), CCPointZero));
    EXPECT_FALSE(layout->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(layout->getLayoutType(), LAYOUT_ABSOLUTE);
    EXPECT_EQ(layout->getBackGroundColorType(), LAYOUT_COLOR_NONE);
    EXPECT_EQ(layout->getClippingType(), LAYOUT_CLIPPING_STENCIL);
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_FALSE(layout->isBackGroundImageScale9Enabled());
    EXPECT_EQ(layout->getWidgetType(), WidgetTypeContainer);
    EXPECT_EQ(layout->getDescription(), "Layout");
    EXPECT_EQ(layout->getBackGroundImageRenderer(), nullptr);
    EXPECT_EQ(layout->getColorRenderer(), nullptr);
    // The default gradient direction points straight down.
    EXPECT_TRUE(near(layout->getBackGroundColorVector(), CCPoint(0, -1)));
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 255);
    EXPECT_FALSE(layout->isTouchEnabled());

    // Pins the enumerators to their numbers, so reordering or inserting one in the middle fails
    // here even though code using the names would still compile.
    const std::pair<int, int> published[] = {
        {LAYOUT_ABSOLUTE, 0},         {LAYOUT_LINEAR_VERTICAL, 1}, {LAYOUT_LINEAR_HORIZONTAL, 2},
        {LAYOUT_RELATIVE, 3},         {LAYOUT_COLOR_NONE, 0},      {LAYOUT_COLOR_SOLID, 1},
        {LAYOUT_COLOR_GRADIENT, 2},   {LAYOUT_CLIPPING_STENCIL, 0}, {LAYOUT_CLIPPING_SCISSOR, 1},
    };
    for (const auto &value : published) {
        EXPECT_EQ(value.first, value.second);
    }
}

// Covers both addChild overloads and removeChild with null, then a null font name on a button.
TEST_F(LayoutTest, NullArgumentsChangeNothing)
{
    Layout *layout = panel(CCSize(40, 30), LAYOUT_LINEAR_VERTICAL);
    layout->addChild(nullptr);
    layout->addChild(nullptr, 1, 2);
    layout->removeChild(nullptr);
    EXPECT_EQ(layout->getChildrenCount(), 0u);
    // Widget children and plain nodes are counted separately, so both counts have to stay at zero.
    EXPECT_EQ(layout->getNodes()->count(), 0u);
    Button *button = Button::create();
    button->setTitleFontName("Sans");
    // A valid name is set first, so this shows that null keeps the previous value rather than
    // clearing it.
    button->setTitleFontName(nullptr);
    EXPECT_STREQ(button->getTitleFontName(), "Sans");
    // Draws the linear panel with no children, so the layout also has to cope with an empty list.
    frame();
}

// ---- Linear layouts ---------------------------------------------------------------------------------------------

TEST_F(LayoutTest, AVerticalLayoutStacksDownFromTheTopWithItsMargins)
{
    Layout *layout = panel(CCSize(100, 100), LAYOUT_LINEAR_VERTICAL);
    // With no margin the first child fills y 50 to 100, so its centre is at 75. The second hangs
    // from 50, and 50 - 15 gives 35. Both touch the left edge, so half their width puts x at 10.
    Widget *first = child(layout, CCSize(20, 50));
    Widget *second = child(layout, CCSize(20, 30));
    ASSERT_NE(linear(first), nullptr) << "supplied on add";
    frame();
    EXPECT_TRUE(at(first, CCPoint(10, 75)));
    EXPECT_TRUE(at(second, CCPoint(10, 35)));

    // Gravity right with a left margin: the right edge lies 10 outside; the right margin is not used.
    linear(first)->setGravity(LINEAR_GRAVITY_RIGHT);
    // Margin order is left, top, right, bottom. The right edge becomes 100 + 10 = 110 and the top
    // 100 - 2 = 98. The bottom is then 48, and the second child's top is 48 - 4 = 44.
    linear(first)->setMargin(Margin(10, 2, 7, 4));
    linear(second)->setGravity(LINEAR_GRAVITY_CENTER_HORIZONTAL);
    // The first frame has already laid the panel out, so a new layout is requested before the
    // changed parameters are checked.
    layout->requestDoLayout();
    frame();
    EXPECT_FLOAT_EQ(first->getRightInParent(), 110);
    EXPECT_FLOAT_EQ(first->getTopInParent(), 98);
    // The next one starts below the first one's bottom margin.
    EXPECT_FLOAT_EQ(second->getTopInParent(), first->getBottomInParent() - 4);
    EXPECT_FLOAT_EQ(second->getPosition().x, 50);
}

TEST_F(LayoutTest, AHorizontalLayoutLinesUpRightwardWithItsMargins)
{
    Layout *layout = panel(CCSize(100, 60), LAYOUT_LINEAR_HORIZONTAL);
    // Anchor (0, 0) makes the position equal to the lower left corner, so the later check for (0,
    // 0) reads directly as touching the left and bottom edges.
    Widget *first = child(layout, CCSize(20, 10), CCPoint(0, 0));
    Widget *second = child(layout, CCSize(30, 20));
    Widget *third = child(layout, CCSize(10, 10));
    linear(first)->setMargin(Margin(0, 0, 5, 9));
    linear(first)->setGravity(LINEAR_GRAVITY_BOTTOM);
    linear(second)->setGravity(LINEAR_GRAVITY_CENTER_VERTICAL);
    linear(third)->setMargin(Margin(2, 3, 0, 0));
    frame();
    // Gravity bottom ignores the bottom margin.
    EXPECT_TRUE(at(first, CCPoint(0, 0)));
    // The first child ends at 20 and its right margin of 5 pushes the next one to 25. That one is
    // 30 wide and ends at 55, and the third child's left margin of 2 puts it at 57.
    EXPECT_FLOAT_EQ(second->getLeftInParent(), 25);
    EXPECT_FLOAT_EQ(second->getPosition().y, 30);
    // No gravity: against the top, less the top margin.
    EXPECT_FLOAT_EQ(third->getLeftInParent(), 57);
    // The panel is 60 high, so the top margin of 3 leaves the third child's top at 57. That this
    // equals its left edge is a coincidence of the numbers.
    EXPECT_FLOAT_EQ(third->getTopInParent(), 57);
}

TEST_F(LayoutTest, SettingTheTypeSuppliesMissingParametersAndKeepsPresentOnes)
{
    Layout *layout = panel(CCSize(100, 100));
    Widget *plain = child(layout, CCSize(10, 10));
    Widget *kept = child(layout, CCSize(10, 10));
    // Attached while the panel is still absolute, so it is already present when the type changes
    // and must not be replaced.
    LinearLayoutParameter *own = LinearLayoutParameter::create();
    own->setGravity(LINEAR_GRAVITY_RIGHT);
    kept->setLayoutParameter(own);
    EXPECT_EQ(linear(plain), nullptr) << "absolute supplies nothing";

    layout->setLayoutType(LAYOUT_LINEAR_VERTICAL);
    ASSERT_NE(linear(plain), nullptr);
    EXPECT_EQ(linear(plain)->getGravity(), LINEAR_GRAVITY_NONE);
    // Compares pointers: the same object has to survive, not merely an equal gravity.
    EXPECT_EQ(linear(kept), own);
    layout->setLayoutType(LAYOUT_RELATIVE);
    // Parameters are looked up by kind, so a child that already has a linear one still needs a
    // relative one when the type changes.
    EXPECT_NE(plain->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE), nullptr);

    // Absolute moves nobody.
    layout->setLayoutType(LAYOUT_ABSOLUTE);
    // Positioned after the switch to absolute. A layout still running as linear or relative would
    // overwrite this in the next frame.
    plain->setPosition(CCPoint(3, 4));
    frame();
    EXPECT_TRUE(at(plain, CCPoint(3, 4)));
}

TEST_F(LayoutTest, AChildsResizeMovesNothingUntilTheLayoutIsDirty)
{
    Layout *layout = panel(CCSize(100, 100), LAYOUT_LINEAR_VERTICAL);
    Widget *first = child(layout, CCSize(20, 50));
    Widget *second = child(layout, CCSize(20, 30));
    frame();
    ASSERT_TRUE(at(second, CCPoint(10, 35)));

    // Shrinking the first child from 50 to 20 would move the second from 35 to 100 - 20 - 15 = 65,
    // but only once something marks the panel dirty.
    first->setSize(CCSize(20, 20));
    frame();
    EXPECT_TRUE(at(second, CCPoint(10, 35))) << "a child's resize alone";
    layout->requestDoLayout();
    frame();
    EXPECT_TRUE(at(second, CCPoint(10, 65)));

    // Laid out only when dirty: a moved child stays where it was put.
    second->setPosition(CCPoint(1, 1));
    frame();
    EXPECT_TRUE(at(second, CCPoint(1, 1)));
    // Not laid out before the next drawn frame either.
    first->setSize(CCSize(20, 40));
    // Adding a child marks the panel dirty, but the work waits for the frame. The second child
    // then goes to 100 - 40 - 15 = 45.
    child(layout, CCSize(5, 5));
    EXPECT_TRUE(at(second, CCPoint(1, 1)));
    frame();
    EXPECT_TRUE(at(second, CCPoint(10, 45))) << "after an add";

    // Each step from here on changes the first child's height before its trigger, so the expected
    // position differs from the previous one and a skipped layout cannot pass unnoticed. Here it
    // is 100 - 10 - 15 = 75.
    first->setSize(CCSize(20, 10));
    // The last child is the 5 x 5 widget added above, so the two measured children stay.
    layout->removeChild(static_cast<CCNode *>(layout->getChildren()->lastObject()));
    frame();
    EXPECT_TRUE(at(second, CCPoint(10, 75))) << "after a removal";

    first->setSize(CCSize(20, 30));
    // The stack hangs from the panel's new top: 90 - 30 - 15 = 45.
    layout->setSize(CCSize(100, 90));
    frame();
    EXPECT_TRUE(at(second, CCPoint(10, 45))) << "after the panel's resize";

    first->setSize(CCSize(20, 20));
    // Leaving the parent gives up its reference, so this one keeps the panel alive until the group
    // holds it again. Re-entry has to mark it dirty by itself, giving 90 - 20 - 15 = 55.
    layout->retain();
    layout->removeFromParent();
    group->addWidget(layout);
    layout->release();
    frame();
    EXPECT_TRUE(at(second, CCPoint(10, 55))) << "after re-entry";
}

// ---- Relative layout ------------------------------------------------------------------------------------------

TEST_F(LayoutTest, AChildBelowALaterSiblingIsPlacedInTheSecondPass)
{
    Layout *layout = panel(CCSize(100, 100), LAYOUT_RELATIVE);
    // Added before the sibling it depends on, so one walk in child order cannot place it.
    Widget *below = child(layout, CCSize(10, 10));
    Widget *top = child(layout, CCSize(30, 20));
    relative(below, "below", "top", RELATIVE_LOCATION_BELOW_LEFTALIGN);
    relative(top, "top", "", RELATIVE_ALIGN_PARENT_TOP_LEFT);
    frame();
    // The top child spans x 0 to 30 and y 80 to 100. The other shares its left edge, so x is 0 +
    // 5, and hangs from 80, so y is 80 - 5 = 75.
    EXPECT_TRUE(at(top, CCPoint(15, 90)));
    // Below the top one as placed, not where it stood before the layout.
    EXPECT_TRUE(at(below, CCPoint(5, 75)));
}

TEST_F(LayoutTest, AnAlignmentNamingNoSiblingLandsAtTheOriginPlusItsMargin)
{
    Layout *layout = panel(CCSize(100, 100), LAYOUT_RELATIVE);
    Widget *lost = child(layout, CCSize(10, 10));
    // With no sibling found, neither size nor anchor enters the result. A below alignment with
    // left align adds the left margin to x and subtracts the top margin from y, giving (3, -4).
    relative(lost, "lost", "nobody", RELATIVE_LOCATION_BELOW_LEFTALIGN)->setMargin(Margin(3, 4, 5, 6));
    Widget *unnamed = child(layout, CCSize(10, 10));
    // Here the target name is empty. A centred above alignment has no horizontal margin and adds
    // the bottom one, hence (0, 6).
    relative(unnamed, "", "", RELATIVE_LOCATION_ABOVE_CENTER)->setMargin(Margin(3, 4, 5, 6));
    frame();
    EXPECT_TRUE(at(lost, CCPoint(3, -4)));
    EXPECT_TRUE(at(unnamed, CCPoint(0, 6)));
}

// Sibling 30 x 20 centred at (50, 50) in a 100 x 100 panel: left 35, right 65, bottom 40, top 60. The
// child is 10 x 8 with anchor (0.25, 0.75) and margin (left 1, top 2, right 3, bottom 4).
TEST_F(LayoutTest, EveryAlignmentFollowsItsFormulaAndMarginAdjustment)
{
    // Indexed by the alignment's numeric value. Entry 0 matches entry 1, the parent's top left: x
    // = 1 + 0.25 * 10 = 3.5 and y = 100 - 2 - 0.25 * 8 = 96. Entry 10 sits above the sibling, left
    // aligned: x = 35 + 1 + 2.5 = 38.5 and y = 60 + 4 + 6 = 70. In entry 22 neither sibling,
    // anchor nor margin plays a part.
    const CCPoint expected[] = {
        {3.5f, 96},  {3.5f, 96},  {47.5f, 96}, {89.5f, 96}, {3.5f, 52},  {47.5f, 52}, {89.5f, 52},  {3.5f, 10},
        {47.5f, 10}, {89.5f, 10}, {38.5f, 70}, {47.5f, 70}, {54.5f, 70}, {24.5f, 56}, {24.5f, 52},  {24.5f, 50},
        {68.5f, 56}, {68.5f, 52}, {68.5f, 50}, {38.5f, 36}, {47.5f, 36}, {54.5f, 36}, {0, 0},
    };
    for (int align = 0; align <= 22; ++align) {
        Layout *layout = panel(CCSize(100, 100), LAYOUT_RELATIVE);
        // The child comes first, so that an alignment to the sibling waits a pass for it.
        Widget *placed = child(layout, CCSize(10, 8), CCPoint(0.25f, 0.75f));
        relative(placed, "c", "s", static_cast<RelativeAlign>(align))->setMargin(Margin(1, 2, 3, 4));
        Widget *sibling = child(layout, CCSize(30, 20));
        relative(sibling, "s", "", RELATIVE_CENTER_IN_PARENT);
        frame();
        // Fatal, because the expected values for sibling alignments are worked out from this
        // position.
        ASSERT_TRUE(at(sibling, CCPoint(50, 50))) << "align " << align;
        EXPECT_TRUE(at(placed, expected[align])) << "align " << align;
        // Removes this round's panel so that panels do not pile up in the group.
        group->removeWidget(layout);
    }
}

// A child that names itself, or two that name each other, can never be placed: the layout ends and they
// keep their positions, while the others are placed.
TEST_F(LayoutTest, SelfReferencesAndCyclesEndTheLayoutAndKeepTheirPositions)
{
    Layout *layout = panel(CCSize(100, 100), LAYOUT_RELATIVE);
    Widget *self = child(layout, CCSize(10, 10));
    relative(self, "self", "self", RELATIVE_LOCATION_BELOW_CENTER);
    // Each unplaceable child starts at its own non-zero position, so being left alone can be told
    // apart from being dropped at the origin.
    self->setPosition(CCPoint(7, 7));
    Widget *ping = child(layout, CCSize(10, 10));
    relative(ping, "ping", "pong", RELATIVE_LOCATION_ABOVE_LEFTALIGN);
    ping->setPosition(CCPoint(20, 20));
    Widget *pong = child(layout, CCSize(10, 10));
    relative(pong, "pong", "ping", RELATIVE_LOCATION_RIGHT_OF_CENTER);
    pong->setPosition(CCPoint(30, 30));
    // Added last, after three children that cannot be resolved, so it also shows that they do not
    // stop the pass from reaching later ones.
    Widget *free = child(layout, CCSize(10, 10));
    relative(free, "free", "", RELATIVE_CENTER_IN_PARENT);
    // That this call returns is part of the test: a layout that repeated until every child was
    // placed would never finish here.
    frame();
    EXPECT_TRUE(at(self, CCPoint(7, 7)));
    EXPECT_TRUE(at(ping, CCPoint(20, 20)));
    EXPECT_TRUE(at(pong, CCPoint(30, 30)));
    EXPECT_TRUE(at(free, CCPoint(50, 50)));
}

// ---- Background -----------------------------------------------------------------------------------------------

TEST_F(LayoutTest, ColourLayersFollowTheTypeAndKeepTheirSettings)
{
    Layout *layout = panel(CCSize(40, 30));
    // Opacity and colour are set while no layer exists, so the panel has to remember them and
    // apply them when the type creates one.
    layout->setBackGroundColorOpacity(77);
    layout->setBackGroundColor(ccc3(1, 2, 3));
    layout->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    CCLayerColor *solid = layout->getColorRenderer();
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->getOpacity(), 77) << "an opacity set at type none reaches the later layer";
    EXPECT_TRUE(controltest::sameColor(solid->getColor(), ccc3(1, 2, 3)));
    // One step behind the background image, which sits at -1, so an image covers the colour.
    EXPECT_EQ(solid->getZOrder(), -2);
    EXPECT_EQ(solid->getTag(), -1);
    EXPECT_TRUE(near(solid->getContentSize(), CCSize(40, 30)));
    EXPECT_EQ(layout->getChildrenCount(), 0u) << "a layer is no widget child";

    // Keeps the old layer valid after the panel drops it, so its parent can still be read below.
    solid->retain();
    // The overload with two colours stores the gradient's ends separately from the single solid
    // colour, again before the matching layer exists.
    layout->setBackGroundColor(ccc3(10, 20, 30), ccc3(40, 50, 60));
    layout->setBackGroundColorVector(CCPoint(1, 0));
    layout->setBackGroundColorType(LAYOUT_COLOR_GRADIENT);
    EXPECT_EQ(solid->getParent(), nullptr);
    EXPECT_EQ(layout->getColorRenderer(), nullptr);
    solid->release();
    CCLayerGradient *gradient = layout->getGradientRenderer();
    ASSERT_NE(gradient, nullptr);
    EXPECT_TRUE(controltest::sameColor(gradient->getStartColor(), ccc3(10, 20, 30)));
    EXPECT_TRUE(controltest::sameColor(gradient->getEndColor(), ccc3(40, 50, 60)));
    EXPECT_TRUE(near(gradient->getVector(), CCPoint(1, 0)));
    EXPECT_EQ(gradient->getOpacity(), 77);

    // A new solid colour leaves the gradient alone; the opacity reaches it.
    layout->setBackGroundColor(ccc3(200, 0, 0));
    EXPECT_EQ(layout->getGradientRenderer(), gradient);
    EXPECT_TRUE(controltest::sameColor(gradient->getStartColor(), ccc3(10, 20, 30)));
    layout->setBackGroundColorOpacity(100);
    EXPECT_EQ(gradient->getOpacity(), 100);
    layout->setSize(CCSize(50, 20));
    EXPECT_TRUE(near(gradient->getContentSize(), CCSize(50, 20)));

    layout->setBackGroundColorType(LAYOUT_COLOR_NONE);
    EXPECT_EQ(layout->getGradientRenderer(), nullptr);
    // Both values checked next were set while the gradient was showing. The solid layer is a new
    // one, so they can only come from the panel's stored settings.
    layout->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    EXPECT_EQ(layout->getColorRenderer()->getOpacity(), 100);
    EXPECT_TRUE(controltest::sameColor(layout->getColorRenderer()->getColor(), ccc3(200, 0, 0)));
}

TEST_F(LayoutTest, TheBackgroundImageIsCentredAndTheNineSliceSwitchReloadsIt)
{
    const std::string image = uitest::writeQuadrants(scratch, "quadrants.png", 20, 10);
    Layout *layout = panel(CCSize(60, 40));
    // Tint and opacity come before the image, so they must be stored and applied to the renderer
    // once it is created.
    layout->setBackGroundImageColor(ccc3(9, 8, 7));
    layout->setBackGroundImageOpacity(90);
    layout->setBackGroundImage(image.c_str());
    CCSprite *plain = dynamic_cast<CCSprite *>(layout->getBackGroundImageRenderer());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getZOrder(), -1);
    // Half of the 60 x 40 panel. The plain sprite is centred and not stretched to fill it.
    EXPECT_TRUE(near(plain->getPosition(), CCPoint(30, 20)));
    EXPECT_TRUE(near(layout->getBackGroundImageTextureSize(), CCSize(20, 10)));
    EXPECT_EQ(plain->getOpacity(), 90);
    EXPECT_TRUE(controltest::sameColor(plain->getColor(), ccc3(9, 8, 7)));

    // Given while the plain sprite is in use, so the insets have to be kept for the nine-slice
    // sprite made by the switch.
    layout->setBackGroundImageCapInsets(CCRect(4, 2, 12, 6));
    layout->setBackGroundImageScale9Enabled(true);
    // The cast tells the two renderer kinds apart, since the panel hands out a plain node pointer.
    CCScale9Sprite *sliced = dynamic_cast<CCScale9Sprite *>(layout->getBackGroundImageRenderer());
    ASSERT_NE(sliced, nullptr);
    EXPECT_EQ(plain->getParent(), nullptr);
    // Unlike the plain sprite, the nine-slice takes the panel's size, while its original size
    // stays that of the 20 x 10 texture.
    EXPECT_TRUE(near(sliced->getContentSize(), CCSize(60, 40)));
    EXPECT_TRUE(near(sliced->getCapInsets(), CCRect(4, 2, 12, 6)));
    EXPECT_TRUE(near(sliced->getPosition(), CCPoint(30, 20)));
    EXPECT_TRUE(near(sliced->getOriginalSize(), CCSize(20, 10)));
    EXPECT_EQ(sliced->getOpacity(), 90);

    layout->setSize(CCSize(80, 50));
    EXPECT_TRUE(near(sliced->getContentSize(), CCSize(80, 50)));
    EXPECT_TRUE(near(sliced->getPosition(), CCPoint(40, 25)));

    layout->setBackGroundImageScale9Enabled(false);
    EXPECT_NE(dynamic_cast<CCSprite *>(layout->getBackGroundImageRenderer()), nullptr);

    layout->removeBackGroundImage();
    EXPECT_EQ(layout->getBackGroundImageRenderer(), nullptr);
    EXPECT_TRUE(near(layout->getBackGroundImageTextureSize(), CCSizeZero));
    // Removing the image clears the renderer and the texture size but leaves the cap insets as a
    // setting.
    EXPECT_TRUE(near(layout->getBackGroundImageCapInsets(), CCRect(4, 2, 12, 6)));
}

TEST_F(LayoutTest, AnImageThatDoesNotLoadChangesNothing)
{
    const std::string image = uitest::writeQuadrants(scratch, "quadrants.png", 20, 10);
    Layout *layout = panel(CCSize(60, 40));
    // The cast gives the braced list a single element type; a bare nullptr beside string literals
    // would not compile.
    for (const char *name : {static_cast<const char *>(nullptr), "", "missing.png"}) {
        layout->setBackGroundImage(name);
        EXPECT_EQ(layout->getBackGroundImageRenderer(), nullptr);
    }
    // The plist texture type looks up a sprite frame by name instead of opening a file, so this
    // covers the other loading path.
    layout->setBackGroundImage("no-such-frame", UI_TEX_TYPE_PLIST);
    EXPECT_EQ(layout->getBackGroundImageRenderer(), nullptr);

    layout->setBackGroundImage(image.c_str());
    CCNode *renderer = layout->getBackGroundImageRenderer();
    layout->setBackGroundImage(scratch.path("missing.png").c_str());
    // The same pointer is required: a failed load must not even rebuild the existing renderer.
    EXPECT_EQ(layout->getBackGroundImageRenderer(), renderer);
    EXPECT_TRUE(near(layout->getBackGroundImageTextureSize(), CCSize(20, 10)));
    // The stored name is still the one that loaded: switching to nine-slice reloads it.
    layout->setBackGroundImageScale9Enabled(true);
    EXPECT_TRUE(near(layout->getBackGroundImageTextureSize(), CCSize(20, 10)));
}

// ---- Touches and the clipping rectangle ----------------------------------------------------------------------

TEST_F(LayoutTest, TheHitTestCoversThePanelsRectangleWhateverTheAnchor)
{
    Layout *layout = panel(CCSize(40, 30));
    // The default anchor is the lower left corner, so the panel covers x 50 to 90 and y 40 to 70.
    // The first two points are opposite corners, which shows that the edges count as inside.
    layout->setPosition(CCPoint(50, 40));
    EXPECT_TRUE(layout->hitTest(CCPoint(50, 40)));
    EXPECT_TRUE(layout->hitTest(CCPoint(90, 70)));
    EXPECT_FALSE(layout->hitTest(CCPoint(90.5f, 60)));
    EXPECT_FALSE(layout->hitTest(CCPoint(49.5f, 60)));
    // Centring the anchor shifts the covered area to x 30 to 70 and y 25 to 55 without moving the
    // position.
    layout->setAnchorPoint(CCPoint(0.5f, 0.5f));
    EXPECT_TRUE(layout->hitTest(CCPoint(30, 25)));
    EXPECT_FALSE(layout->hitTest(CCPoint(29.5f, 25)));
    EXPECT_TRUE(layout->hitTest(CCPoint(70, 55)));
}

TEST_F(LayoutTest, ATouchOnAButtonOutsideItsClippingPanelDoesNotHit)
{
    Layout *layout = panel(CCSize(40, 40));
    layout->setPosition(CCPoint(20, 20)); // covers 20..60
    layout->setClippingEnabled(true);
    Button *button = Button::create();
    button->ignoreContentAdaptWithSize(false);
    button->setSize(CCSize(40, 20));
    button->setPosition(CCPoint(40, 20)); // covers 40..80 in the world
    button->addTouchEventListener(&log, toucheventselector(uitest::TouchLog::onTouch));
    layout->addChild(button);

    // On the button but past the panel's right edge at 60. The tap at (50, 40) lies inside both.
    tap(CCPoint(70, 40));
    EXPECT_TRUE(log.events.empty());
    tap(CCPoint(50, 40));
    EXPECT_EQ(log.of(button), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));

    // Without clipping the part outside takes touches too.
    layout->setClippingEnabled(false);
    // Drops the earlier began and ended pair, otherwise the log would hold four events and the
    // comparison would fail.
    log.events.clear();
    tap(CCPoint(70, 40));
    EXPECT_EQ(log.of(button), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
}

TEST_F(LayoutTest, TheClippingRectangleIsCutToTheEnclosingClippingPanel)
{
    Layout *outer = panel(CCSize(50, 40));
    outer->setPosition(CCPoint(10, 10));
    outer->setClippingType(LAYOUT_CLIPPING_SCISSOR);
    outer->setClippingEnabled(true);
    // A panel that does not clip sits between the two that do, so the search for an enclosing
    // clipping panel has to look past the direct parent.
    Layout *plain = Layout::create();
    plain->setSize(CCSize(100, 100));
    outer->addChild(plain);
    Layout *inner = Layout::create();
    inner->setSize(CCSize(50, 50));
    inner->setPosition(CCPoint(30, 20));
    inner->setClippingType(LAYOUT_CLIPPING_SCISSOR);
    inner->setClippingEnabled(true);
    plain->addChild(inner);
    EXPECT_TRUE(near(outer->getClippingRect(), CCRect(10, 10, 50, 40)));
    // In world coordinates the inner panel starts at (40, 30) and reaches (90, 80). The outer one
    // ends at (60, 50), which leaves 20 x 20.
    EXPECT_TRUE(near(inner->getClippingRect(), CCRect(40, 30, 20, 20)));

    // Cached: moving does not refresh it; a resize does.
    inner->setPosition(CCPoint(-20, -5));
    EXPECT_TRUE(near(inner->getClippingRect(), CCRect(40, 30, 20, 20)));
    // The size is unchanged, yet the call still refreshes the rectangle. The inner panel now spans
    // x -10 to 40 and y 5 to 55, cut to x 10 to 40 and y 10 to 50.
    inner->setSize(CCSize(50, 50));
    EXPECT_TRUE(near(inner->getClippingRect(), CCRect(10, 10, 30, 40)));
    // Entirely outside: an empty rectangle.
    inner->setPosition(CCPoint(70, 0));
    inner->setSize(CCSize(5, 5));
    // The panel starts at x = 80, beyond the outer edge at 60, so the width is clamped to 0 rather
    // than going negative. Its y range, 10 to 15, lies inside, so the height stays 5.
    EXPECT_TRUE(near(inner->getClippingRect(), CCRect(80, 10, 0, 5)));

    // Moved out from under the clipping panel, which then goes: the rectangle is no longer cut, and
    // nothing refers to the panel that went.
    inner->retain();
    inner->removeFromParent();
    group->removeWidget(outer);
    frame();
    inner->setSize(CCSize(50, 50));
    inner->setPosition(CCPoint(5, 5));
    group->addWidget(inner);
    inner->release();
    EXPECT_TRUE(near(inner->getClippingRect(), CCRect(5, 5, 50, 50)));
}

// The rectangle is the panel's own area whatever its anchor, as the hit test and the stencil are.
TEST_F(LayoutTest, TheClippingRectangleCoversThePanelWhateverTheAnchor)
{
    Layout *layout = panel(CCSize(40, 20));
    layout->setAnchorPoint(CCPoint(0.5f, 0.5f));
    layout->setPosition(CCPoint(60, 40));
    layout->setClippingType(LAYOUT_CLIPPING_SCISSOR);
    layout->setClippingEnabled(true);
    // Sets the same size again to refresh the cached rectangle after the anchor and position
    // changes. The corner is (60 - 20, 40 - 10) = (40, 30).
    layout->setSize(CCSize(40, 20));
    EXPECT_TRUE(near(layout->getClippingRect(), CCRect(40, 30, 40, 20)));
}

TEST_F(LayoutTest, AClonedPanelHasTheSourcesBackgroundLayoutAndClipping)
{
    const std::string image = uitest::writeQuadrants(scratch, "quadrants.png", 20, 10);
    Layout *source = panel(CCSize(60, 40), LAYOUT_LINEAR_VERTICAL);
    // Nine-slice is switched on before there is an image and the insets follow after it, the
    // reverse of the order in the background image test.
    source->setBackGroundImageScale9Enabled(true);
    source->setBackGroundImage(image.c_str());
    source->setBackGroundImageCapInsets(CCRect(2, 2, 4, 4));
    source->setBackGroundColorType(LAYOUT_COLOR_GRADIENT);
    source->setBackGroundColor(ccc3(1, 2, 3), ccc3(4, 5, 6));
    source->setBackGroundColorOpacity(50);
    source->setClippingType(LAYOUT_CLIPPING_SCISSOR);
    source->setClippingEnabled(true);
    // The panel is already vertical, so this child receives a linear parameter on being added,
    // which the clone has to carry over.
    child(source, CCSize(10, 10));

    Layout *copy = dynamic_cast<Layout *>(source->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isBackGroundImageScale9Enabled());
    EXPECT_NE(dynamic_cast<CCScale9Sprite *>(copy->getBackGroundImageRenderer()), nullptr);
    EXPECT_TRUE(near(copy->getBackGroundImageCapInsets(), CCRect(2, 2, 4, 4)));
    ASSERT_NE(copy->getGradientRenderer(), nullptr);
    // Only the gradient's end colour is compared; it differs from the start colour, so mixing up
    // the two would show.
    EXPECT_TRUE(controltest::sameColor(copy->getGradientRenderer()->getEndColor(), ccc3(4, 5, 6)));
    EXPECT_EQ(copy->getGradientRenderer()->getOpacity(), 50);
    EXPECT_EQ(copy->getLayoutType(), LAYOUT_LINEAR_VERTICAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), LAYOUT_CLIPPING_SCISSOR);
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    // The count is asserted just before, so index 0 is valid. A non-null result shows that the
    // copied child has its linear parameter too.
    EXPECT_NE(linear(static_cast<Widget *>(copy->getChildren()->objectAtIndex(0))), nullptr);
}

} // namespace
