// The check box: its first state, the order of touch and state events on a tap, release outside, quiet
// state changes, the five images per look (disabled included), refusals and the clone.
#include "Studio/GUI/UIWidgets/CheckBox.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprite_nodes/CCSprite.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::ui;

namespace {

using Names = std::vector<std::string>;

// Logs touch and check-box events in one list, in the order they arrive.
class EventOrder : public CCObject
{
public:
    void onTouch(CCObject *, TouchEventType type)
    {
        // Indexed by the event's numeric value, so the names must stay in the order of the
        // enumerators.
        static const char *names[] = {"began", "moved", "ended", "canceled"};
        events.push_back(names[type]);
    }
    void onState(CCObject *, CheckBoxEventType type)
    {
        // Whatever is not the selected event is logged as unselected.
        events.push_back(type == CHECKBOX_STATE_EVENT_SELECTED ? "selected" : "unselected");
    }
    Names events;
};

// Gives each image its own 20 x 10 file and sends both kinds of event to one log. With two logs
// the order between a touch and a state change could not be checked.
class CheckBoxTest : public uitest::UiSceneTest
{
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        // The order here is the argument order of `loadTextures` in `checkBox()`, which picks the
        // files by index; change both together.
        for (const char *name : {"box", "boxPressed", "cross", "boxDisabled", "crossDisabled"}) {
            files.push_back(uitest::writeQuadrants(scratch, std::string(name) + ".png", 20, 10));
        }
    }

    CheckBox *checkBox()
    {
        CheckBox *made = CheckBox::create();
        made->loadTextures(files[0].c_str(), files[1].c_str(), files[2].c_str(), files[3].c_str(),
                           files[4].c_str());
        made->setPosition(CCPoint(60, 40));
        made->addTouchEventListener(&order, toucheventselector(EventOrder::onTouch));
        made->addEventListenerCheckBox(&order, checkboxselectedeventselector(EventOrder::onState));
        group->addWidget(made);
        return made;
    }

    // Which of box, box pressed, cross, box disabled and cross disabled are visible.
    Names shown(CheckBox *box)
    {
        Names names;
        // The result follows this fixed order, not the order in which images appeared, so expected
        // lists must name the box before the cross.
        const std::pair<const char *, CCSprite *> all[] = {
            {"box", box->getBackGroundRenderer()},
            {"boxPressed", box->getBackGroundSelectedRenderer()},
            {"cross", box->getFrontCrossRenderer()},
            {"boxDisabled", box->getBackGroundDisabledRenderer()},
            {"crossDisabled", box->getFrontCrossDisabledRenderer()},
        };
        for (const auto &entry : all) {
            if (entry.second->isVisible()) {
                names.push_back(entry.first);
            }
        }
        return names;
    }

    controltest::ScratchDir scratch{"ui-check-box"};
    std::vector<std::string> files;
    EventOrder order;
};

TEST_F(CheckBoxTest, ANewCheckBoxIsUnselectedTouchEnabledAndFollowsItsBox)
{
    CheckBox *made = CheckBox::create();
    EXPECT_FALSE(made->getSelectedState());
    EXPECT_FALSE(made->getFrontCrossRenderer()->isVisible());
    EXPECT_TRUE(made->isTouchEnabled());
    EXPECT_TRUE(made->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(made->getDescription(), "CheckBox");
    EXPECT_EQ(made->getVirtualRenderer(), made->getBackGroundRenderer());
    // The other tests use the names alone and would still pass if the two values were swapped;
    // this pins the numbers.
    EXPECT_EQ(CHECKBOX_STATE_EVENT_SELECTED, 0);
    EXPECT_EQ(CHECKBOX_STATE_EVENT_UNSELECTED, 1);

    made->loadTextureBackGround(files[0].c_str());
    EXPECT_FLOAT_EQ(made->getSize().width, 20);
    EXPECT_FLOAT_EQ(made->getContentSize().height, 10);
    // Content adapt off: every image is fitted to the size.
    made->loadTextureFrontCross(files[2].c_str());
    made->ignoreContentAdaptWithSize(false);
    // The axes are fitted separately, 40 / 20 = 2 and 40 / 10 = 4, so the image's proportions are
    // not kept.
    made->setSize(CCSize(40, 40));
    EXPECT_FLOAT_EQ(made->getFrontCrossRenderer()->getScaleX(), 2);
    EXPECT_FLOAT_EQ(made->getBackGroundRenderer()->getScaleY(), 4);
    // An image not loaded has a zero side and stays at scale 1.
    EXPECT_FLOAT_EQ(made->getFrontCrossDisabledRenderer()->getScaleX(), 1);
}

TEST_F(CheckBoxTest, ATapSendsBeganEndedThenTheNewState)
{
    CheckBox *made = checkBox();
    tap(CCPoint(60, 40));
    // The state event comes after "ended", so a touch listener hearing "ended" runs before the
    // state listener does.
    EXPECT_EQ(order.events, Names({"began", "ended", "selected"}));
    EXPECT_TRUE(made->getSelectedState());
    EXPECT_TRUE(made->getFrontCrossRenderer()->isVisible());
    // The same gesture toggles back, and the log keeps growing because it is not cleared between
    // taps.
    tap(CCPoint(60, 40));
    EXPECT_EQ(order.events, Names({"began", "ended", "selected", "began", "ended", "unselected"}));
    EXPECT_FALSE(made->getSelectedState());
}

TEST_F(CheckBoxTest, ReleasedOutsideItSendsNothingMoreAndKeepsItsState)
{
    CheckBox *made = checkBox();
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    // Pressing swaps the box image alone; the cross stays hidden because the selection does not
    // change before the release.
    EXPECT_EQ(shown(made), Names({"boxPressed"}));
    // The box covers x 50 to 70 and y 35 to 45, so this point is well outside on both axes.
    touch(CCTOUCHMOVED, CCPoint(100, 70));
    touch(CCTOUCHENDED, CCPoint(100, 70));
    // Neither "ended" nor "canceled" arrives, so a listener cannot count on a closing event after
    // "began".
    EXPECT_EQ(order.events, Names({"began", "moved"}));
    EXPECT_FALSE(made->getSelectedState());
    // The look still returns to normal, although no event told of the release.
    EXPECT_EQ(shown(made), Names({"box"}));
}

TEST_F(CheckBoxTest, SettingTheStateSendsNothing)
{
    CheckBox *made = checkBox();
    made->setSelectedState(true);
    EXPECT_TRUE(made->getFrontCrossRenderer()->isVisible());
    // Setting the state it already has must be as quiet as a real change.
    made->setSelectedState(true);
    made->setSelectedState(false);
    // Because setting is quiet, a state listener may set the box itself without being called
    // again.
    EXPECT_TRUE(order.events.empty());
}

TEST_F(CheckBoxTest, EachLookShowsItsImages)
{
    CheckBox *made = checkBox();
    made->setSelectedState(true);
    EXPECT_EQ(shown(made), Names({"box", "cross"}));
    // Disabling changes which images show, not the selection, so the cross is back once the box is
    // bright again.
    made->setBright(false);
    EXPECT_EQ(shown(made), Names({"boxDisabled", "crossDisabled"}));
    made->setBright(true);
    EXPECT_EQ(shown(made), Names({"box", "cross"}));

    // A state set while disabled shows with the disabled cross.
    made->setBright(false);
    made->setSelectedState(false);
    EXPECT_EQ(shown(made), Names({"boxDisabled"}));
    made->setSelectedState(true);
    EXPECT_EQ(shown(made), Names({"boxDisabled", "crossDisabled"}));
}

TEST_F(CheckBoxTest, ImagesThatDoNotLoadChangeNothingAndTheCloneKeepsTheRest)
{
    CheckBox *made = checkBox();
    // The texture's identity shows whether any of the four failed loads below replaced the image.
    CCTexture2D *texture = made->getBackGroundRenderer()->getTexture();
    made->loadTextureBackGround(nullptr);
    made->loadTextureBackGround("");
    made->loadTextureBackGround(scratch.path("missing.png").c_str());
    made->loadTextureBackGround("no-such-frame", UI_TEX_TYPE_PLIST);
    EXPECT_EQ(made->getBackGroundRenderer()->getTexture(), texture);
    EXPECT_FLOAT_EQ(made->getSize().width, 20);

    // Selected first, since a new box starts unselected and a clone that ignored the state would
    // otherwise pass.
    made->setSelectedState(true);
    CheckBox *copy = dynamic_cast<CheckBox *>(made->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getSelectedState());
    EXPECT_TRUE(copy->getFrontCrossRenderer()->isVisible());
    // The disabled images are not visible at this point, so the clone must take over loaded images
    // and not just the ones on show.
    EXPECT_FLOAT_EQ(copy->getBackGroundDisabledRenderer()->getContentSize().width, 20);
}

} // namespace
