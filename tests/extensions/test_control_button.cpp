// Push buttons: per-state titles, colours, labels and backgrounds with the Normal fallback, the touch
// gestures and their event order, zoom, sizing from the title and margins or a preferred size, refusals,
// and rendered normal and highlighted buttons.
#include "GUI/CCControlExtension/CCControlButton.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "image/PngFile.h"
#include "label_nodes/CCLabelBMFont.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/ImageCompare.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

using controltest::EventLog;

// Compares with a small tolerance, because sizes are sums and scalings of floats and need not
// match to the last bit.
bool sameSize(const CCSize &a, const CCSize &b)
{
    return std::fabs(a.width - b.width) < 0.01f && std::fabs(a.height - b.height) < 0.01f;
}

// Provides two generated backgrounds, a bitmap font and an event log on top of the scene fixture.
// The window is 48 x 32, so (24, 16) is its centre and the point the tests press.
class ControlButtonTest : public controltest::ControlSceneTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {48, 32}; }

    void SetUp() override
    {
        // The base fixture is set up first and torn down first. In TearDown the scene and its
        // labels therefore go before the font cache is purged, and no cached font reaches the next
        // test.
        ControlSceneTest::SetUp();
        // 12 x 12 backgrounds: a 3-pixel frame round a lighter centre.
        normalImage = writeFrame("normal.png", {70, 70, 70}, {200, 200, 200});
        highlightedImage = writeFrame("highlighted.png", {20, 20, 140}, {110, 160, 255});
        fnt = testsupport::fixturePath("bmfont/tiny.fnt");
    }

    void TearDown() override
    {
        ControlSceneTest::TearDown();
        CCLabelBMFont::purgeCachedData();
    }

    // Writes an opaque 12 x 12 image, row by row, and returns the path of the file. The centre
    // covers pixels 3 to 8 on both axes, which leaves three pixels of border on each side.
    std::string writeFrame(const char *name, std::array<uint8_t, 3> border, std::array<uint8_t, 3> centre)
    {
        host::RgbaImage image;
        image.width = image.height = 12;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                const bool inner = x >= 3 && x < 9 && y >= 3 && y < 9;
                const auto &c = inner ? centre : border;
                image.pixels.insert(image.pixels.end(), {c[0], c[1], c[2], 255});
            }
        }
        return scratch.writePng(name, image);
    }

    // The inset rectangle matches the 6 x 6 centre drawn by writeFrame, so stretching the sprite
    // enlarges the centre and keeps the border three units wide.
    CCScale9Sprite *background(const std::string &path)
    {
        return CCScale9Sprite::create(path.c_str(), CCRectZero, CCRect(3, 3, 6, 6));
    }
    CCLabelBMFont *label(const char *text) { return CCLabelBMFont::create(text, fnt.c_str()); }

    // A running button with a bitmap-font title, centred in the window; it logs all nine events.
    CCControlButton *runningButton(const char *title = "AB")
    {
        CCControlButton *button = CCControlButton::create(label(title), background(normalImage));
        // The macro has to be an EXPECT in a function that returns a value, so a null button is
        // reported here and then crashes on the next line.
        EXPECT_NE(button, nullptr);
        button->setPosition(CCPoint(24, 16));
        // 0x1FF sets the nine lowest bits, 1 to 256, so the log shows unexpected events as well as
        // the expected ones.
        button->addTargetWithActionForControlEvents(&events, cccontrol_selector(EventLog::onEvent), 0x1FF);
        scene->addChild(button);
        return button;
    }

    controltest::ScratchDir scratch{"button"};
    std::string normalImage, highlightedImage, fnt;
    EventLog events;
};

TEST_F(ControlButtonTest, ANewButtonHasAnEmptyHelveticaTitleSizedWithItsMargins)
{
    CCControlButton *button = CCControlButton::create();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getState(), CCControlStateNormal);
    EXPECT_STREQ(button->getCurrentTitle()->getCString(), "");
    EXPECT_STREQ(button->getTitleTTFForState(CCControlStateNormal), "Helvetica");
    EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(CCControlStateNormal), 12);
    EXPECT_STREQ(button->getTitleBMFontForState(CCControlStateNormal), "");
    EXPECT_TRUE(button->getZoomOnTouchDown());
    EXPECT_TRUE(button->doesAdjustBackgroundImage());
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_FALSE(button->isPushed());
    EXPECT_EQ(button->getHorizontalOrigin(), 8);
    EXPECT_EQ(button->getVerticalMargin(), 2);
    EXPECT_TRUE(button->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    const CCSize title = button->getTitleLabel()->boundingBox().size;
    // The margins count on both sides: 2 x 8 = 16 in width and 2 x 2 = 4 in height. This holds for
    // an empty title too.
    EXPECT_TRUE(sameSize(button->getContentSize(), CCSize(title.width + 16, title.height + 4)));

    CCControlButton *titled = CCControlButton::create("Go", "Arial", 20);
    ASSERT_NE(titled, nullptr);
    EXPECT_STREQ(titled->getCurrentTitle()->getCString(), "Go");
    EXPECT_FLOAT_EQ(titled->getTitleTTFSizeForState(CCControlStateNormal), 20);
    // A button made from a background alone takes Arial for its empty title, not the Helvetica of
    // the plain create().
    EXPECT_STREQ(CCControlButton::create(background(normalImage))->getTitleTTFForState(CCControlStateNormal), "Arial");
}

TEST_F(ControlButtonTest, PerStateEntriesFallBackToNormal)
{
    // Built with new and never initialised, so the getters have to cope with missing tables and
    // answer with an empty title and white. It is not in the pool either, hence the explicit
    // release.
    CCControlButton *raw = new CCControlButton(); // no tables yet
    EXPECT_STREQ(raw->getTitleForState(CCControlStateHighlighted)->getCString(), "");
    EXPECT_EQ(raw->getTitleColorForState(CCControlStateHighlighted).g, 255);
    raw->release();

    CCControlButton *button = runningButton("AB");
    // Kept to compare identity later: falling back must hand out the very same label and
    // background objects, not copies.
    CCNode *normalLabel = button->getTitleLabel();
    CCScale9Sprite *normalBackground = button->getBackgroundSprite();
    button->setTitleColorForState(ccc3(1, 2, 3), CCControlStateNormal);
    button->setTitleForState(CCString::create("Ba"), CCControlStateHighlighted);
    EXPECT_STREQ(button->getCurrentTitle()->getCString(), "AB") << "another state's entry changes nothing shown";
    EXPECT_STREQ(button->getTitleForState(CCControlStateSelected)->getCString(), "AB");
    // The highlighted state has no colour yet, so the blue value 3 set for Normal comes through.
    EXPECT_EQ(button->getTitleColorForState(CCControlStateHighlighted).b, 3);
    EXPECT_EQ(button->getTitleLabelForState(CCControlStateHighlighted), normalLabel);
    EXPECT_EQ(button->getBackgroundSpriteForState(CCControlStateHighlighted), normalBackground);

    // A touch down shows the highlighted title on the Normal label and background, until it ends.
    button->setTitleColorForState(ccc3(9, 8, 7), CCControlStateHighlighted);
    touch(CCTOUCHBEGAN, CCPoint(24, 16));
    EXPECT_EQ(button->getState(), CCControlStateHighlighted);
    EXPECT_STREQ(button->getCurrentTitle()->getCString(), "Ba");
    // The Normal label is shared by the states that have none of their own, so its text and colour
    // are rewritten on each state change. That is why the release below must put "AB" and the red
    // value 1 back.
    EXPECT_STREQ(static_cast<CCLabelBMFont *>(normalLabel)->getString(), "Ba");
    EXPECT_EQ(static_cast<CCLabelBMFont *>(normalLabel)->getColor().r, 9);
    EXPECT_EQ(button->getBackgroundSprite(), normalBackground);
    touch(CCTOUCHENDED, CCPoint(24, 16));
    EXPECT_STREQ(button->getCurrentTitle()->getCString(), "AB");
    EXPECT_EQ(static_cast<CCLabelBMFont *>(normalLabel)->getColor().r, 1);

    // Own labels and backgrounds per state: only the current state's are visible.
    button->setTitleLabelForState(label("W"), CCControlStateHighlighted);
    // Both are set while the button is in its Normal state, so they have to join the children
    // hidden and wait for a state change.
    button->setBackgroundSpriteForState(background(highlightedImage), CCControlStateHighlighted);
    CCNode *highlightedLabel = button->getTitleLabelForState(CCControlStateHighlighted);
    EXPECT_FALSE(highlightedLabel->isVisible());
    EXPECT_EQ(highlightedLabel->getParent(), button);
    EXPECT_EQ(highlightedLabel->getZOrder(), 1);
    EXPECT_STREQ(button->getTitleBMFontForState(CCControlStateHighlighted), fnt.c_str());
    // Changes the shown state without a touch, so the swap of labels and backgrounds is tested
    // apart from the gesture code.
    button->setHighlighted(true);
    EXPECT_TRUE(highlightedLabel->isVisible());
    EXPECT_FALSE(normalLabel->isVisible());
    // The label was made with "W" but shows the title stored for its state. The title table
    // decides the text, not the label handed in.
    EXPECT_STREQ(static_cast<CCLabelBMFont *>(highlightedLabel)->getString(), "Ba");
    EXPECT_TRUE(button->getBackgroundSprite()->isVisible());
    EXPECT_FALSE(normalBackground->isVisible());

    // Replacing a state's label drops the old one from the children; a font label gets size 12.
    button->setTitleTTFForState("Arial", CCControlStateHighlighted);
    // The old label can still be read after it was dropped because no frame has drained the pool
    // since it was made.
    EXPECT_EQ(highlightedLabel->getParent(), nullptr);
    EXPECT_STREQ(button->getTitleTTFForState(CCControlStateHighlighted), "Arial");
    EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(CCControlStateHighlighted), 12);
    button->setTitleTTFSizeForState(20, CCControlStateHighlighted);
    EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(CCControlStateHighlighted), 20);
    // The state now has a system font label, which has no bitmap font file to report.
    EXPECT_STREQ(button->getTitleBMFontForState(CCControlStateHighlighted), "");
    // Fonts that cannot be loaded keep the label there is.
    CCNode *kept = button->getTitleLabelForState(CCControlStateHighlighted);
    button->setTitleBMFontForState(scratch.path("missing.fnt").c_str(), CCControlStateHighlighted);
    // A null frame is refused like the missing font above. The last check shows that the state
    // keeps its own background and does not fall back to the Normal one.
    button->setBackgroundSpriteFrameForState(nullptr, CCControlStateHighlighted);
    EXPECT_EQ(button->getTitleLabelForState(CCControlStateHighlighted), kept);
    EXPECT_NE(button->getBackgroundSpriteForState(CCControlStateHighlighted), normalBackground);
}

TEST_F(ControlButtonTest, TouchGesturesSendTheirEventsInOrder)
{
    CCControlButton *button = runningButton();
    // The outer point lies near the window's corner, clear of the centred button.
    const CCPoint in(24, 16), out(2, 2);
    struct Step
    {
        unsigned int phase;
        CCPoint at;
    };
    struct Case
    {
        const char *what;
        std::vector<Step> steps;
        std::vector<unsigned int> expected;
    };
    // Each row pairs a gesture with the event numbers it must send. In the long one, the first
    // move out sends 16 and the next 4, the first move back in sends 8 and the next 2, and lifting
    // inside sends 32. The crossing and the dragging events are thus never sent for the same move.
    const Case cases[] = {
        {"a tap", {{CCTOUCHBEGAN, in}, {CCTOUCHENDED, in}}, {1, 32}},
        {"out, further out, back in, further in, up inside",
         {{CCTOUCHBEGAN, in}, {CCTOUCHMOVED, out}, {CCTOUCHMOVED, out}, {CCTOUCHMOVED, in}, {CCTOUCHMOVED, in},
          {CCTOUCHENDED, in}},
         {1, 16, 4, 8, 2, 32}},
        {"ending outside", {{CCTOUCHBEGAN, in}, {CCTOUCHMOVED, out}, {CCTOUCHENDED, out}}, {1, 16, 64}},
        {"ending outside without a move", {{CCTOUCHBEGAN, in}, {CCTOUCHENDED, out}}, {1, 64}},
        {"cancelled", {{CCTOUCHBEGAN, in}, {CCTOUCHCANCELLED, in}}, {1, 128}},
        {"beginning outside is not claimed", {{CCTOUCHBEGAN, out}, {CCTOUCHMOVED, in}, {CCTOUCHENDED, in}}, {}},
    };
    for (const Case &c : cases) {
        // Adds the row's description to failures, since all rows share the same checks.
        SCOPED_TRACE(c.what);
        events.events.clear();
        for (const Step &step : c.steps) {
            touch(step.phase, step.at);
        }
        EXPECT_EQ(events.events, c.expected);
        // However a gesture ends, the button has to be back at rest. The next row starts from that
        // state.
        EXPECT_FALSE(button->isPushed());
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_EQ(button->getState(), CCControlStateNormal);
    }

    // Disabled during a touch: the next move only clears the highlight.
    events.events.clear();
    touch(CCTOUCHBEGAN, in);
    EXPECT_TRUE(button->isPushed());
    // Disabling does not end a touch that was already claimed, so the next move still reaches the
    // button and has to deal with it.
    button->setEnabled(false);
    EXPECT_EQ(button->getState(), CCControlStateDisabled);
    touch(CCTOUCHMOVED, in);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->getState(), CCControlStateNormal);
    // Only the touch down from before the button was disabled. The move inside sends no drag
    // event.
    EXPECT_EQ(events.events, (std::vector<unsigned int>{1}));
    // Ends the touch so that the next one starts afresh. Whatever it sends is thrown away by the
    // clear below.
    touch(CCTOUCHENDED, in);

    // Disabled, invisible or under an invisible parent: no claim.
    events.events.clear();
    touch(CCTOUCHBEGAN, in);
    touch(CCTOUCHENDED, in);
    button->setEnabled(true);
    button->setVisible(false);
    touch(CCTOUCHBEGAN, in);
    touch(CCTOUCHENDED, in);
    button->setVisible(true);
    // The scene is the button's parent here, so hiding it tests the check on visible parents. One
    // check at the end covers all three refused touches, because nothing clears the log between
    // them.
    scene->setVisible(false);
    touch(CCTOUCHBEGAN, in);
    touch(CCTOUCHENDED, in);
    EXPECT_TRUE(events.events.empty());
}

TEST_F(ControlButtonTest, PressingZoomsInAndReleasingZoomsOut)
{
    CCControlButton *button = runningButton();
    touch(CCTOUCHBEGAN, CCPoint(24, 16));
    // Looked up by tag while it is still running. A finished action is no longer found on the
    // node.
    CCAction *zoom = button->getActionByTag(kZoomActionTag);
    ASSERT_NE(zoom, nullptr);
    EXPECT_FLOAT_EQ(static_cast<CCActionInterval *>(zoom)->getDuration(), 0.05f);
    // Runs for 0.1 seconds, twice the length of the action, so the scale has reached its end
    // value.
    frames(0.1);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    touch(CCTOUCHENDED, CCPoint(24, 16));
    frames(0.1);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);

    // Selected, or without zoom, it stays at its size.
    button->setSelected(true);
    touch(CCTOUCHBEGAN, CCPoint(24, 16));
    frames(0.1);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    touch(CCTOUCHENDED, CCPoint(24, 16));
    button->setSelected(false);
    button->setZoomOnTouchDown(false);
    touch(CCTOUCHBEGAN, CCPoint(24, 16));
    // Checked right after the press, because an action that had already finished would not be
    // found either.
    EXPECT_EQ(button->getActionByTag(kZoomActionTag), nullptr);
    touch(CCTOUCHENDED, CCPoint(24, 16));
}

TEST_F(ControlButtonTest, SizeComesFromTheTitleAndMarginsOrThePreferredSize)
{
    CCControlButton *button = runningButton("AB");
    const CCSize title = button->getTitleLabel()->boundingBox().size;
    EXPECT_TRUE(sameSize(button->getContentSize(), CCSize(title.width + 16, title.height + 4)));
    // The new margins count twice as well: 2 x 3 = 6 and 2 x 5 = 10 on top of the title, and the
    // background follows at once.
    button->setMargins(3, 5);
    EXPECT_TRUE(sameSize(button->getContentSize(), CCSize(title.width + 6, title.height + 10)));
    EXPECT_TRUE(sameSize(button->getBackgroundSprite()->getContentSize(), button->getContentSize()));

    button->setPreferredSize(CCSize(40, 20));
    // Setting a preferred size switches off the fit to the title. Setting it to zero further down
    // switches the fit on again.
    EXPECT_FALSE(button->doesAdjustBackgroundImage());
    EXPECT_TRUE(sameSize(button->getContentSize(), CCSize(40, 20)));
    EXPECT_TRUE(sameSize(button->getBackgroundSprite()->getPreferredSize(), CCSize(40, 20)));
    button->setBackgroundSpriteForState(background(highlightedImage), CCControlStateHighlighted);
    EXPECT_TRUE(sameSize(button->getBackgroundSpriteForState(CCControlStateHighlighted)->getPreferredSize(),
                         CCSize(40, 20)))
        << "backgrounds set later take the preferred size too";

    // Without adjusting, a background's missing dimension comes from the title.
    button->getBackgroundSprite()->setPreferredSize(CCSize(0, 30));
    // The size was changed on the sprite directly, which the button does not notice, so the layout
    // has to be asked for.
    button->needsLayout();
    EXPECT_TRUE(sameSize(button->getBackgroundSprite()->getContentSize(), CCSize(title.width, 30)));

    button->setPreferredSize(CCSize(0, 0));
    EXPECT_TRUE(button->doesAdjustBackgroundImage());
    // The margins 3 and 5 set earlier are still in force and have not gone back to 8 and 2.
    EXPECT_TRUE(sameSize(button->getContentSize(), CCSize(title.width + 6, title.height + 10)));
}

TEST_F(ControlButtonTest, ColourAndOpacityReachEveryStatesBackground)
{
    CCControlButton *button = runningButton();
    CCScale9Sprite *hidden = background(highlightedImage);
    // Belongs to a state the button is not in, so it is hidden. Setting the colour and opacity
    // only on the visible background would miss it and show the old values once the state changes.
    button->setBackgroundSpriteForState(hidden, CCControlStateDisabled);
    button->setOpacity(128);
    button->setColor(ccc3(10, 20, 30));
    EXPECT_EQ(button->getOpacity(), 128);
    EXPECT_EQ(button->getColor().g, 20);
    EXPECT_EQ(hidden->getOpacity(), 128);
    EXPECT_EQ(hidden->getColor().b, 30);
    EXPECT_EQ(button->getBackgroundSprite()->getOpacity(), 128);
}

// Creation must answer null for a missing title, a missing background, a title node that is not a
// label, and images or fonts that cannot be loaded. Callers can therefore test the one result.
TEST_F(ControlButtonTest, MissingOrUnsuitableTitlesAndBackgroundsMakeNoButton)
{
    EXPECT_EQ(CCControlButton::create(nullptr, background(normalImage)), nullptr);
    EXPECT_EQ(CCControlButton::create(label("A"), nullptr), nullptr);
    EXPECT_EQ(CCControlButton::create(CCNode::create(), background(normalImage)), nullptr);
    EXPECT_EQ(CCControlButton::create(CCScale9Sprite::create(scratch.path("missing.png").c_str())), nullptr);
    EXPECT_EQ(CCControlButton::create(CCLabelBMFont::create("A", scratch.path("missing.fnt").c_str()),
                                      background(normalImage)),
              nullptr);
}

TEST_F(ControlButtonTest, RendersNormalAndHighlighted)
{
    CCControlButton *button = runningButton("AB");
    button->setBackgroundSpriteForState(background(highlightedImage), CCControlStateHighlighted);
    button->setTitleColorForState(ccc3(255, 255, 0), CCControlStateHighlighted);
    // A fixed size keeps the pictures independent of the title's width. Zoomed by 1.1 the button
    // measures 39.6 x 22 and still fits the 48 x 32 window.
    button->setPreferredSize(CCSize(36, 20));
    // Draws the button once before the capture, with the layout changes above in place.
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "controls/button_normal.png", 8));

    touch(CCTOUCHBEGAN, CCPoint(24, 16));
    frames(0.1); // the zoom to 1.1 is over
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "controls/button_highlighted.png", 8));
    // Ends the touch, so the dispatcher is not left with a claimed one at teardown.
    touch(CCTOUCHENDED, CCPoint(24, 16));
}

} // namespace
