// Menu items: activation order and script events, label zoom and disabled colour, font and atlas labels,
// image visibility, toggles, and the refusals of bad input.
#include "menu_nodes/CCMenuItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "label_nodes/CCLabelAtlas.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "support/RecordingScriptEngine.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

// Drives the menu item classes directly through selected(), unselected(), activate() and their
// setters, with no menu or touch in between, then checks what their getters, the node tree and a
// listener report. Activations leave strings in a Lines log: TapTarget writes one for a native
// selector, and some tests add one from a callback on the recording script engine, so the order of
// the log is the order of the calls. An item sends script events only if an engine existed when it
// was made, so the engine normally goes in first. Label zooms need the fixture's running scene and
// move on as its frames are stepped.
const char *const kFont = "DejaVu Sans";

using Lines = std::vector<std::string>;

// Receives menu selectors and logs them, with the toggle index where the sender is a toggle.
class TapTarget : public CCObject
{
public:
    // Keeps a bare pointer to the caller's log, so the log must outlive the target. The tests
    // declare the log first, which destroys it last.
    explicit TapTarget(Lines *log) : log(log) {}
    // Reads the toggle's index at the moment of the call, not later. An entry such as "selector
    // index 0" therefore proves what the toggle had already changed to when its selector ran.
    void onTap(CCObject *sender)
    {
        std::string line = "selector";
        if (auto *toggle = dynamic_cast<CCMenuItemToggle *>(sender)) {
            line += " index " + std::to_string(toggle->getSelectedIndex());
        }
        log->push_back(line);
        // Kept without a retain and used only to compare identity with the item that was
        // activated.
        lastSender = sender;
    }
    Lines *log;
    CCObject *lastSender = nullptr;
};

// A solid-colour PNG of the given size in the test output directory; returns its path.
std::string writeImage(const std::string &name, int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    host::RgbaImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        // Four bytes per pixel with full alpha, so an 80 x 12 image holds 960 pixels or 3840
        // bytes.
        image.pixels.insert(image.pixels.end(), {r, g, b, 255});
    }
    // The name alone sets the path, so two calls with the same name write the same file.
    const std::string path = testsupport::outputDir() + "/menu_item_" + name + ".png";
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns a string. The path comes back even if the write failed.
    EXPECT_TRUE(host::writePng(path, image));
    return path;
}

// A colour as "(r, g, b)", for comparisons with readable failures.
std::string rgb(const ccColor3B &c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Needs no image file: the texture rect alone gives the sprite its content size, which is what the
// item size checks read.
CCSprite *box(float width, float height)
{
    CCSprite *sprite = CCSprite::create();
    sprite->setTextureRect(CCRect(0, 0, width, height));
    return sprite;
}

// A running scene on a headless 64 x 64 view, with a clock the test steps.
class MenuItemTest : public testsupport::HeadlessDirectorTest
{
protected:
    // The base class goes first because the director used here comes from it. One frame then runs
    // so that the scene is in place before the test body adds items to it.
    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        scene = CCScene::create();
        director->runWithScene(scene);
        frame();
    }

    // Steps the zoom by hand. The label zoom test uses 10 frames for a zoom that must have ended
    // and 2 for one that must still be under way.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }

    CCScene *scene = nullptr;
};

// ---- CCMenuItem ----------------------------------------------------------------------------------------------

TEST_F(MenuItemTest, ActivateCallsTheSelectorThenTheScriptHandlerOnlyWhenEnabled)
{
    // Installed before the item is made. The next test shows that an item made with no engine
    // present never sends the script event, even if one arrives later.
    testsupport::ScopedRecordingEngine engine;
    Lines log;
    TapTarget target(&log);
    // Writes to the same log as the target, so comparing one list checks both that the two calls
    // happen and that the selector comes first.
    engine->onCall("executeMenuItemEvent", [&](const testsupport::ScriptCall &) {
        log.push_back("script");
        return 0;
    });

    CCMenuItem *item = CCMenuItem::create(&target, menu_selector(TapTarget::onTap));
    item->registerScriptTapHandler(7);
    EXPECT_EQ(item->getScriptTapHandler(), 7);
    item->activate();
    EXPECT_EQ(log, (Lines{"selector", "script"}));
    EXPECT_EQ(target.lastSender, item);
    ASSERT_EQ(engine->count("executeMenuItemEvent"), 1u);
    // The script event carries the activated item as its first argument.
    EXPECT_EQ(engine->callsNamed("executeMenuItemEvent")[0].pointerArg(0), item);

    log.clear();
    item->setEnabled(false);
    item->activate();
    EXPECT_TRUE(log.empty()) << "a disabled item calls neither the selector nor the script";

    // A target without a selector, or a selector without a target, calls nothing native.
    log.clear();
    // The item was disabled above. Without this the two activations below would stay silent for
    // that reason and say nothing about the missing target or selector.
    item->setEnabled(true);
    item->setTarget(nullptr, menu_selector(TapTarget::onTap));
    item->activate();
    item->setTarget(&target, nullptr);
    item->activate();
    // One script entry for each of the two activations: the script event does not depend on a
    // complete target and selector pair.
    EXPECT_EQ(log, (Lines{"script", "script"}));
}

TEST_F(MenuItemTest, AnItemMadeWithoutAScriptEngineCallsOnlyItsSelector)
{
    Lines log;
    TapTarget target(&log);
    // No engine exists at this point, and that is what settles the outcome. The item does not look
    // for one again when it is activated.
    CCMenuItem *item = CCMenuItem::create(&target, menu_selector(TapTarget::onTap));
    testsupport::ScopedRecordingEngine engine; // installed after the item was made
    item->activate();
    EXPECT_EQ(log, (Lines{"selector"}));
    EXPECT_EQ(engine->count("executeMenuItemEvent"), 0u);
}

TEST_F(MenuItemTest, ScriptTapHandlersGoBackToTheEngineWhenReplacedOrWhenTheItemDies)
{
    testsupport::ScopedRecordingEngine engine;
    // Made with new instead of create(), so the test owns the one reference and release() below
    // destroys the item at a known moment. An autoreleased item would die later, after the log had
    // been checked.
    CCMenuItem *item = new CCMenuItem();
    ASSERT_TRUE(item->initWithTarget(nullptr, nullptr));
    item->unregisterScriptTapHandler();
    EXPECT_EQ(engine->count("removeScriptHandler"), 0u) << "no handler, nothing to give back";

    item->registerScriptTapHandler(3);
    // Replacing handler 3 gives it back at once, and the item's death gives back 4, hence the
    // order of the expected log. A handler that was not returned would stay registered in the
    // engine.
    item->registerScriptTapHandler(4);
    item->release();
    EXPECT_EQ(engine->log("removeScriptHandler"), (Lines{"removeScriptHandler(3)", "removeScriptHandler(4)"}));
}

// The rect's origin is the position minus the anchor times the size. With anchor (0.5, 0.5) that
// is 100 - 20 = 80 and 50 - 10 = 40; with anchor (0, 1) it is 100 - 0 = 100 and 50 - 20 = 30.
TEST_F(MenuItemTest, StartsEnabledAndUnselectedAndMeasuresItsRectFromTheAnchorPoint)
{
    CCMenuItem *item = CCMenuItem::create();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    item->selected();
    EXPECT_TRUE(item->isSelected());
    item->unselected();
    EXPECT_FALSE(item->isSelected());

    item->setContentSize(CCSize(40, 20));
    item->setPosition(CCPoint(100, 50));
    EXPECT_TRUE(item->rect().equals(CCRect(80, 40, 40, 20)));
    item->setAnchorPoint(CCPoint(0, 1));
    EXPECT_TRUE(item->rect().equals(CCRect(100, 30, 40, 20)));
}

// ---- CCMenuItemLabel -----------------------------------------------------------------------------------------

TEST_F(MenuItemTest, LabelItemZoomsToOnePointTwoOfItsRestingScaleAndNeverBeyond)
{
    CCMenuItemLabel *item = CCMenuItemLabel::create(CCLabelTTF::create("Go", kFont, 20));
    ASSERT_NE(item, nullptr);
    scene->addChild(item);
    // A resting scale other than 1 tells a relative zoom from an absolute one: 2 x 1.2 is 2.4,
    // while a zoom to a fixed 1.2 would shrink the item.
    item->setScale(2);

    item->selected();
    EXPECT_TRUE(item->isSelected());
    frames(10);
    EXPECT_FLOAT_EQ(item->getScale(), 2.4f);
    item->unselected();
    frames(10);
    EXPECT_FLOAT_EQ(item->getScale(), 2.0f);

    // Pressed again while still shrinking back: the resting scale read before the zoom holds.
    item->selected();
    frames(10);
    item->unselected();
    frames(2);
    // Makes sure the next press really lands in the middle of the shrink. If the item were already
    // back at 2.0, the check below would pass without testing anything. Taking a scale of, say,
    // 2.2 as the resting one would end at 2.64 instead of 2.4.
    ASSERT_GT(item->getScale(), 2.0f);
    item->selected();
    frames(10);
    EXPECT_FLOAT_EQ(item->getScale(), 2.4f);

    // Pressed twice while growing: still 2.4.
    item->unselected();
    frames(10);
    item->selected();
    frames(2);
    // The second press comes without an unselected() in between, so the scale at this moment is
    // part way up and must not become the new resting scale.
    item->selected();
    frames(10);
    EXPECT_FLOAT_EQ(item->getScale(), 2.4f);

    // Activation stops the zoom and returns to the resting scale at once.
    item->activate();
    // No frame runs between activate() and this check, so the scale must be set directly and not
    // by a shrinking action.
    EXPECT_FLOAT_EQ(item->getScale(), 2.0f);
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
}

TEST_F(MenuItemTest, DisabledLabelItemGreysOutAndIgnoresPresses)
{
    testsupport::ScopedRecordingEngine engine;
    Lines log;
    TapTarget target(&log);
    CCLabelTTF *label = CCLabelTTF::create("Off", kFont, 20);
    // Red differs from both disabled colours used below, so the checks can tell a restored colour
    // from a leftover one.
    label->setColor(ccc3(255, 0, 0));
    CCMenuItemLabel *item = CCMenuItemLabel::create(label);
    item->setTarget(&target, menu_selector(TapTarget::onTap));
    scene->addChild(item);
    EXPECT_EQ(rgb(item->getDisabledColor()), "(126, 126, 126)");

    item->setEnabled(false);
    EXPECT_EQ(rgb(label->getColor()), "(126, 126, 126)");
    item->selected();
    // A disabled label item drops the press entirely, flag and zoom alike. Sprite items behave
    // differently and follow such calls.
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    item->activate();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine->count("executeMenuItemEvent"), 0u);

    item->setEnabled(true);
    EXPECT_EQ(rgb(label->getColor()), "(255, 0, 0)");

    // A new disabled colour shows at the next disable only; disabling twice keeps the first backup.
    item->setDisabledColor(ccc3(0, 0, 200));
    EXPECT_EQ(rgb(label->getColor()), "(255, 0, 0)");
    item->setEnabled(false);
    // The label is already blue here. If this second call saved the colour again, the backup would
    // become (0, 0, 200) and enabling could no longer bring back red.
    item->setEnabled(false);
    EXPECT_EQ(rgb(label->getColor()), "(0, 0, 200)");
    item->setEnabled(true);
    EXPECT_EQ(rgb(label->getColor()), "(255, 0, 0)");
}

TEST_F(MenuItemTest, LabelItemTakesItsLabelsSizeAndReplacesItsLabel)
{
    CCLabelTTF *first = CCLabelTTF::create("One", kFont, 20);
    CCMenuItemLabel *item = CCMenuItemLabel::create(first);
    EXPECT_EQ(item->getLabel(), first);
    EXPECT_EQ(first->getParent(), item);
    // With its anchor at the lower left corner the label covers the item exactly, since the item
    // takes the label's size.
    EXPECT_TRUE(first->getAnchorPoint().equals(CCPoint(0, 0)));
    EXPECT_TRUE(item->getContentSize().equals(first->getContentSize()));

    // The text goes through to the same label object, and the item measures itself again.
    // Otherwise its rect would keep the width of "One".
    item->setString("One, two, three");
    EXPECT_STREQ(first->getString(), "One, two, three");
    EXPECT_TRUE(item->getContentSize().equals(first->getContentSize()));

    // The shown label again changes nothing (it is not dropped).
    item->setLabel(first);
    EXPECT_EQ(item->getLabel(), first);
    EXPECT_EQ(first->getParent(), item);

    CCLabelTTF *second = CCLabelTTF::create("2", kFont, 30);
    item->setLabel(second);
    EXPECT_EQ(item->getLabel(), second);
    EXPECT_EQ(first->getParent(), nullptr);
    // A count of one shows that the old label left the item and that the new one was added once.
    EXPECT_EQ(item->getChildrenCount(), 1u);
    EXPECT_TRUE(item->getContentSize().equals(second->getContentSize()));

    // A label that belongs to another node is refused.
    CCLabelTTF *taken = CCLabelTTF::create("x", kFont, 20);
    scene->addChild(taken);
    // The refusal leaves both sides as they were: the item keeps its second label and the scene
    // keeps its child. A node can have only one parent.
    item->setLabel(taken);
    EXPECT_EQ(item->getLabel(), second);
    EXPECT_EQ(taken->getParent(), scene);

    // A label without text cannot take a string.
    CCMenuItemLabel *plain = CCMenuItemLabel::create(box(10, 10));
    plain->setString("ignored");
    EXPECT_TRUE(plain->getContentSize().equals(CCSize(10, 10)));

    // A null label still gives a usable item. The calls below must cope with having no label to
    // recolour or to write to.
    CCMenuItemLabel *empty = CCMenuItemLabel::create(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getLabel(), nullptr);
    empty->setEnabled(false);
    empty->setString("nothing");
    EXPECT_FALSE(empty->isEnabled());
}

// ---- Font and atlas label items ---------------------------------------------------------------------------------

TEST_F(MenuItemTest, FontItemsTakeTheClassWideFontWhenMadeAndRebuildTheirOwnLabel)
{
    // These are the class-wide defaults, so this test relies on no earlier one having left them
    // changed.
    EXPECT_EQ(CCMenuItemFont::fontSize(), 32u);
    EXPECT_STREQ(CCMenuItemFont::fontName(), "Marker Felt");
    CCMenuItemFont *before = CCMenuItemFont::create("Play");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->fontSizeObj(), 32u);
    EXPECT_FLOAT_EQ(static_cast<CCLabelTTF *>(before->getLabel())->getFontSize(), 32.0f);

    CCMenuItemFont::setFontSize(48);
    CCMenuItemFont::setFontName(kFont);
    // A null name is ignored: the item made next still gets the name set on the line above.
    CCMenuItemFont::setFontName(nullptr);
    CCMenuItemFont *after = CCMenuItemFont::create("Play");
    // The class-wide font is static and outlives the test, so it goes back to its defaults here.
    // The item made just before must still report size 48 and its own font below.
    CCMenuItemFont::setFontSize(32);
    CCMenuItemFont::setFontName("Marker Felt");

    EXPECT_EQ(before->fontSizeObj(), 32u) << "existing items keep their font";
    EXPECT_EQ(after->fontSizeObj(), 48u);
    EXPECT_STREQ(after->fontNameObj(), kFont);
    auto *afterLabel = static_cast<CCLabelTTF *>(after->getLabel());
    EXPECT_FLOAT_EQ(afterLabel->getFontSize(), 48.0f);
    EXPECT_STREQ(afterLabel->getFontName(), kFont);

    CCNode *oldLabel = before->getLabel();
    oldLabel->retain(); // kept alive so that the new label cannot take its address
    const float oldHeight = before->getContentSize().height;
    // Changing an item's own font replaces the label instead of altering it. The text carries
    // over, the old label loses its parent, and the item takes the new, smaller size.
    before->setFontSizeObj(16);
    auto *rebuilt = static_cast<CCLabelTTF *>(before->getLabel());
    EXPECT_NE(rebuilt, oldLabel);
    EXPECT_EQ(oldLabel->getParent(), nullptr);
    oldLabel->release();
    EXPECT_STREQ(rebuilt->getString(), "Play");
    EXPECT_FLOAT_EQ(rebuilt->getFontSize(), 16.0f);
    EXPECT_LT(before->getContentSize().height, oldHeight);
    before->setFontNameObj(kFont);
    EXPECT_STREQ(static_cast<CCLabelTTF *>(before->getLabel())->getFontName(), kFont);
    EXPECT_STREQ(static_cast<CCLabelTTF *>(before->getLabel())->getString(), "Play");
    // Still one child after two rebuilds, so no earlier label was left behind.
    EXPECT_EQ(before->getChildrenCount(), 1u);
}

TEST_F(MenuItemTest, AtlasFontItemShowsACharacterMapLabelAndRefusesAnEmptyValue)
{
    // Ten 8 x 12 cells from '0'.
    const std::string map = writeImage("digits", 80, 12, 255, 255, 255);
    Lines log;
    TapTarget target(&log);
    CCMenuItemAtlasFont *item =
        CCMenuItemAtlasFont::create("123", map.c_str(), 8, 12, '0', &target, menu_selector(TapTarget::onTap));
    ASSERT_NE(item, nullptr);
    auto *label = dynamic_cast<CCLabelAtlas *>(item->getLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getString(), "123");
    // Three characters of 8 give a width of 24 and the cell gives the height of 12. The four
    // characters set below make it 32.
    EXPECT_TRUE(item->getContentSize().equals(CCSize(24, 12)));
    item->activate();
    EXPECT_EQ(log, (Lines{"selector"}));

    item->setString("4567");
    EXPECT_TRUE(item->getContentSize().equals(CCSize(32, 12)));

    EXPECT_EQ(CCMenuItemAtlasFont::create("", map.c_str(), 8, 12, '0'), nullptr);
    EXPECT_EQ(CCMenuItemAtlasFont::create(nullptr, map.c_str(), 8, 12, '0'), nullptr);
    const std::string missing = testsupport::outputDir() + "/menu_item_no_such_map.png";
    // The value "1" is valid here, so the null result comes from the map file that does not load.
    // Callers must check create() for null in all three situations.
    EXPECT_EQ(CCMenuItemAtlasFont::create("1", missing.c_str(), 8, 12, '0'), nullptr);
}

// ---- CCMenuItemSprite and CCMenuItemImage --------------------------------------------------------------------------

// Which images show: "N", "S", "D" for each visible image, in that order.
std::string shown(CCMenuItemSprite *item)
{
    // An image that is not set adds nothing, just like a hidden one. Two images showing at once
    // would give a text such as "NS", so comparing with one letter also checks that the others are
    // hidden.
    std::string text;
    if (item->getNormalImage() && item->getNormalImage()->isVisible())
        text += "N";
    if (item->getSelectedImage() && item->getSelectedImage()->isVisible())
        text += "S";
    if (item->getDisabledImage() && item->getDisabledImage()->isVisible())
        text += "D";
    return text;
}

// Takes a fresh item through idle, pressed, released, disabled, pressed while disabled, released
// while disabled and enabled again, for four sets of images. A missing selected or disabled image
// falls back to the normal one.
TEST_F(MenuItemTest, SpriteItemShowsOneImageForEachState)
{
    struct Case
    {
        const char *what;
        bool selectedImage, disabledImage;
        // The last two columns are read while the item is still disabled. Released is "N" even
        // where a disabled image exists, because unselected() brings back the normal image and
        // does not look at the enabled state.
        std::string idle, pressed, disabled, disabledPressed, released;
    };
    const Case cases[] = {
        {"all three images", true, true, "N", "S", "D", "S", "N"},
        {"no selected image", false, true, "N", "N", "D", "N", "N"},
        {"no disabled image: the normal one shows while disabled", true, false, "N", "S", "N", "S", "N"},
        {"normal image only", false, false, "N", "N", "N", "N", "N"},
    };
    for (const Case &c : cases) {
        // Adds the row's description to any failure in the loop, which would otherwise not say
        // which set of images was in use.
        SCOPED_TRACE(c.what);
        CCMenuItemSprite *item = CCMenuItemSprite::create(box(30, 20), c.selectedImage ? box(30, 20) : nullptr,
                                                          c.disabledImage ? box(30, 20) : nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->getContentSize().equals(CCSize(30, 20)));
        EXPECT_EQ(shown(item), c.idle);
        item->selected();
        EXPECT_TRUE(item->isSelected());
        EXPECT_EQ(shown(item), c.pressed);
        // Undoes the press first, so that the next check sees the effect of disabling alone.
        item->unselected();
        item->setEnabled(false);
        EXPECT_EQ(shown(item), c.disabled);
        // The menu never presses a disabled item, but the images follow the calls they get.
        item->selected();
        EXPECT_EQ(shown(item), c.disabledPressed);
        item->unselected();
        EXPECT_EQ(shown(item), c.released);
        item->setEnabled(true);
        EXPECT_EQ(shown(item), c.idle);
    }

    // Without a normal image, pressing changes only the flag.
    CCSprite *selectedOnly = box(5, 5);
    // The selected image is hidden from the start and stays hidden when pressed: the item swaps
    // images only when it has a normal one to swap with.
    CCMenuItemSprite *noNormal = CCMenuItemSprite::create(nullptr, selectedOnly, nullptr);
    EXPECT_FALSE(selectedOnly->isVisible());
    noNormal->selected();
    EXPECT_TRUE(noNormal->isSelected());
    EXPECT_FALSE(selectedOnly->isVisible());
}

// Each role has one child under its own tag, and the setters must keep it so. Replacing removes
// the old child, null empties the role, and an image that would end up in two roles or under two
// parents is refused.
TEST_F(MenuItemTest, SpriteItemImagesAreTaggedChildrenAndReplacingThemKeepsOneOfEach)
{
    CCSprite *normal = box(30, 20), *selected = box(30, 20), *disabled = box(30, 20);
    CCMenuItemSprite *item = CCMenuItemSprite::create(normal, selected, disabled);
    EXPECT_EQ(item->getChildByTag(kCCMenuItemNormalTag), normal);
    EXPECT_EQ(item->getChildByTag(kCCMenuItemSelectedTag), selected);
    EXPECT_EQ(item->getChildByTag(kCCMenuItemDisabledTag), disabled);
    for (CCNode *image : {static_cast<CCNode *>(normal), static_cast<CCNode *>(selected),
                          static_cast<CCNode *>(disabled)}) {
        EXPECT_TRUE(image->getAnchorPoint().equals(CCPoint(0, 0)));
    }

    // The normal image as selected or disabled image, or an image set again, changes nothing.
    item->setSelectedImage(normal);
    item->setDisabledImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->setNormalImage(normal);
    EXPECT_EQ(item->getSelectedImage(), selected);
    EXPECT_EQ(item->getDisabledImage(), disabled);
    EXPECT_EQ(item->getNormalImage(), normal);
    // Five setter calls later there are still three children, so nothing was added twice or
    // dropped.
    EXPECT_EQ(item->getChildrenCount(), 3u);
    EXPECT_EQ(shown(item), "N");

    // An image of this item in another role, or another node's child, is refused.
    item->setNormalImage(selected);
    CCSprite *elsewhere = box(8, 8);
    scene->addChild(elsewhere);
    item->setDisabledImage(elsewhere);
    EXPECT_EQ(item->getNormalImage(), normal);
    EXPECT_EQ(item->getDisabledImage(), disabled);
    EXPECT_EQ(elsewhere->getParent(), scene);

    // A new normal image gives the item its size; the old one leaves.
    CCSprite *bigger = box(50, 40);
    item->setNormalImage(bigger);
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(item->getChildByTag(kCCMenuItemNormalTag), bigger);
    // The size follows the normal image alone, from 30 x 20 to 50 x 40, although the other two
    // images are still 30 x 20.
    EXPECT_TRUE(item->getContentSize().equals(CCSize(50, 40)));
    EXPECT_EQ(item->getChildrenCount(), 3u);

    // No normal image keeps the last size.
    item->setNormalImage(nullptr);
    EXPECT_EQ(item->getNormalImage(), nullptr);
    EXPECT_TRUE(item->getContentSize().equals(CCSize(50, 40)));
    item->setSelectedImage(nullptr);
    item->setDisabledImage(nullptr);
    EXPECT_EQ(item->getChildrenCount(), 0u);
}

TEST_F(MenuItemTest, ImageItemLoadsFilesAndSpriteFrames)
{
    const std::string normal = writeImage("normal", 12, 8, 255, 0, 0);
    const std::string pressed = writeImage("pressed", 12, 8, 0, 255, 0);
    const std::string off = writeImage("off", 12, 8, 0, 0, 255);
    Lines log;
    TapTarget target(&log);

    CCMenuItemImage *two = CCMenuItemImage::create(normal.c_str(), pressed.c_str());
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->getContentSize().equals(CCSize(12, 8)));
    EXPECT_NE(two->getSelectedImage(), nullptr);
    // With two file names the disabled role stays empty, and the item is then expected to show its
    // normal image while disabled.
    EXPECT_EQ(two->getDisabledImage(), nullptr);

    CCMenuItemImage *three = CCMenuItemImage::create(normal.c_str(), pressed.c_str(), off.c_str(), &target,
                                                     menu_selector(TapTarget::onTap));
    ASSERT_NE(three->getDisabledImage(), nullptr);
    auto *disabledSprite = static_cast<CCSprite *>(three->getDisabledImage());
    // The texture cache returns the same texture for a path it has already loaded, so equal
    // pointers prove that the third file became the disabled image.
    EXPECT_EQ(disabledSprite->getTexture(), CCTextureCache::sharedTextureCache()->addImage(off.c_str()));
    three->activate();
    EXPECT_EQ(log, (Lines{"selector"}));

    // A file that does not load leaves that image out; the item still exists.
    const std::string missing = testsupport::outputDir() + "/menu_item_missing.png";
    CCMenuItemImage *partly = CCMenuItemImage::create(normal.c_str(), missing.c_str());
    ASSERT_NE(partly, nullptr);
    EXPECT_EQ(partly->getSelectedImage(), nullptr);

    // An item can start with no images and get them later, one role at a time. Until then its size
    // is zero.
    CCMenuItemImage *blank = CCMenuItemImage::create();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getNormalImage(), nullptr);
    EXPECT_TRUE(blank->getContentSize().equals(CCSize(0, 0)));
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage(normal.c_str());
    blank->setNormalSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 6, 4)));
    // The 12 x 8 texture is cut into cells of 6 x 4. This one starts at (6, 4) and ends exactly at
    // the far corner (12, 8), so the three frames stay inside the texture.
    blank->setSelectedSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(6, 4, 6, 4)));
    blank->setDisabledSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 4, 6, 4)));
    // The size is that of the normal frame, 6 x 4, not that of the whole texture.
    EXPECT_TRUE(blank->getContentSize().equals(CCSize(6, 4)));
    EXPECT_EQ(blank->getChildrenCount(), 3u);
    EXPECT_EQ(shown(blank), "N");
}

// ---- CCMenuItemToggle -------------------------------------------------------------------------------------------

TEST_F(MenuItemTest, ToggleAdvancesBeforeItsSelectorAndShowsOneSubItem)
{
    testsupport::ScopedRecordingEngine engine;
    Lines log;
    TapTarget target(&log);
    // Three different sizes let the toggle's content size tell which sub item is showing.
    CCMenuItem *a = CCMenuItemSprite::create(box(10, 10), nullptr, nullptr);
    CCMenuItem *b = CCMenuItemSprite::create(box(20, 14), nullptr, nullptr);
    CCMenuItem *c = CCMenuItemSprite::create(box(30, 6), nullptr, nullptr);
    CCMenuItemToggle *toggle = CCMenuItemToggle::create(a);
    toggle->addSubItem(b);
    toggle->addSubItem(c);
    toggle->setTarget(&target, menu_selector(TapTarget::onTap));
    // 99 is no valid index for three sub items, so the value would give away a script callback
    // that never ran.
    unsigned int indexSeenByScript = 99;
    engine->onCall("executeMenuItemEvent", [&](const testsupport::ScriptCall &) {
        indexSeenByScript = toggle->getSelectedIndex();
        return 0;
    });

    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->selectedItem(), a);
    EXPECT_EQ(toggle->getChildByTag(kCCMenuItemToggleShownTag), a);
    EXPECT_TRUE(toggle->getContentSize().equals(CCSize(10, 10)));

    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->getChildByTag(kCCMenuItemToggleShownTag), c);
    // Only the shown sub item is a child of the toggle. The others stay in its list without a
    // parent until their turn comes.
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(toggle->getChildrenCount(), 1u);
    EXPECT_TRUE(toggle->getContentSize().equals(CCSize(30, 6)));
    // The sub item sits in the middle of the toggle, which has taken its size: 30 / 2 = 15 and 6 /
    // 2 = 3.
    EXPECT_TRUE(c->getPosition().equals(CCPoint(15, 3)));

    toggle->activate();
    // From the last index the toggle wraps round: 2 + 1 = 3 sub items, so it returns to 0. The log
    // has a single entry, which also shows that setSelectedIndex(2) above did not call the
    // selector.
    EXPECT_EQ(log, (Lines{"selector index 0"}));
    EXPECT_EQ(indexSeenByScript, 0u);
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(toggle->getChildByTag(kCCMenuItemToggleShownTag), b);

    // Selection passes to the shown sub item.
    toggle->selected();
    EXPECT_TRUE(toggle->isSelected());
    EXPECT_TRUE(b->isSelected());
    toggle->unselected();
    EXPECT_FALSE(b->isSelected());

    // Out of range or unchanged: ignored.
    toggle->setSelectedIndex(3);
    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(toggle->getChildByTag(kCCMenuItemToggleShownTag), b);

    // Enabling passes to every sub item; disabled, activation does nothing.
    toggle->setEnabled(false);
    // a and c have no parent at this point, so the state must reach them through the toggle's list
    // and not through its children. Otherwise a sub item could appear later in the wrong state.
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(c->isEnabled());
    log.clear();
    toggle->activate();
    EXPECT_TRUE(log.empty());
    // A disabled toggle must not advance either. Moving the index without calling the selector
    // would leave the target out of step with what is shown.
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    toggle->setEnabled(true);
    EXPECT_TRUE(c->isEnabled());
}

TEST_F(MenuItemTest, ToggleWithoutSubItemsIgnoresSelectedUnselectedAndActivate)
{
    testsupport::ScopedRecordingEngine engine;
    Lines log;
    TapTarget target(&log);
    // A null first item gives an empty toggle, not a null result. Its index is kNoIndex, so code
    // that reads the index must allow for that value.
    CCMenuItemToggle *toggle = CCMenuItemToggle::create(nullptr);
    ASSERT_NE(toggle, nullptr);
    toggle->setTarget(&target, menu_selector(TapTarget::onTap));
    EXPECT_EQ(toggle->getSelectedIndex(), CCMenuItemToggle::kNoIndex);
    EXPECT_EQ(toggle->selectedItem(), nullptr);

    toggle->selected();
    EXPECT_FALSE(toggle->isSelected());
    toggle->unselected();
    toggle->activate();
    EXPECT_TRUE(log.empty());
    // The engine was installed before the toggle was made, so a count of zero means that the empty
    // toggle held the event back.
    EXPECT_EQ(engine->count("executeMenuItemEvent"), 0u);
    // Index 0 is already out of range for an empty list.
    toggle->setSelectedIndex(0);
    EXPECT_EQ(toggle->getChildrenCount(), 0u);

    // Dropping the list behaves the same; a null sub item is refused.
    toggle->setSubItems(nullptr);
    toggle->addSubItem(nullptr);
    toggle->activate();
    EXPECT_TRUE(log.empty());

    // The first sub item added later shows at the first activation.
    CCMenuItem *first = CCMenuItemSprite::create(box(4, 4), nullptr, nullptr);
    // Adding does not show the item. The index stays at kNoIndex until the first activation, which
    // moves it to 0, and pressing before that has nothing to act on.
    toggle->addSubItem(first);
    toggle->selected();
    EXPECT_FALSE(toggle->isSelected()) << "no sub item shows yet";
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getChildByTag(kCCMenuItemToggleShownTag), first);
    EXPECT_EQ(log, (Lines{"selector index 0"}));
}

TEST_F(MenuItemTest, ToggleRefusesSubItemsThatAreNotMenuItemsOrBelongElsewhere)
{
    CCMenuItem *a = CCMenuItem::create();
    CCMenuItem *elsewhere = CCMenuItem::create();
    scene->addChild(elsewhere);
    CCMenuItemToggle *toggle = CCMenuItemToggle::create(a);
    CCArray *mixed = CCArray::create();
    // The sub item already showing is also first in the new list, so index 0 stays valid across
    // the change.
    mixed->addObject(a);
    mixed->addObject(CCNode::create());
    mixed->addObject(elsewhere);
    toggle->setSubItems(mixed);
    // Index 1 was a plain node and index 2 a menu item that belongs to the scene. Neither may be
    // shown, so the index stays at 0 and a remains in place.
    toggle->setSelectedIndex(1);
    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getChildByTag(kCCMenuItemToggleShownTag), a);
    EXPECT_EQ(elsewhere->getParent(), scene);
    toggle->setEnabled(false);
    // The enabled state still reaches the valid sub item, although the array given to the toggle
    // also held a node that has no such state.
    EXPECT_FALSE(a->isEnabled());
}

} // namespace
