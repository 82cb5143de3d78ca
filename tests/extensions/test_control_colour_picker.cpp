// The colour picker and the helpers it shares with the other controls: HSV / RGB conversion, rectangle
// union, the picker's layout from its sprite sheet, the hue ring's hit test, the square's clamping, and
// colour changes by touch. The sprite sheet is generated into a temporary directory.
#include "GUI/CCControlExtension/CCControlColourPicker.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "image/PngFile.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- Conversions and rectangles --------------------------------------------------------------------------

TEST(ControlUtilsTest, HSVFromRGB)
{
    struct Case
    {
        double r, g, b;
        double h, s, v; // h NaN: not a number expected
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},        {0, 1, 0, 120, 1, 1},         {0, 0, 1, 240, 1, 1},
        {1, 0, 1, 300, 1, 1},      {0.5, 0.25, 0, 30, 1, 0.5},    {0, 0, 0, -1, 0, 0},
        {0.5, 0.5, 0.5, kNaN, 0, 0.5}, {1, 1, 1, kNaN, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.r << ", " << c.g << ", " << c.b);
        const HSV hsv = CCControlUtils::HSVfromRGB(RGBA{c.r, c.g, c.b, 0.3});
        if (std::isnan(c.h)) {
            EXPECT_TRUE(std::isnan(hsv.h)) << hsv.h;
        } else {
            EXPECT_DOUBLE_EQ(hsv.h, c.h);
        }
        EXPECT_DOUBLE_EQ(hsv.s, c.s);
        EXPECT_DOUBLE_EQ(hsv.v, c.v);
    }
}

TEST(ControlUtilsTest, RGBFromHSVAndBack)
{
    struct Case
    {
        double h, s, v;
        double r, g, b;
    };
    const Case cases[] = {
        {120, 1, 1, 0, 1, 0},      {360, 1, 1, 1, 0, 0},       {200, 0, 0.5, 0, 0, 0},  {kNaN, 0, 0.5, 0.5, 0.5, 0.5},
        {-1, 0, 0, 0, 0, 0},       {kNaN, 1, 1, 1, 0, 0},      {300, 1, 1, 1, 0, 1},    {30, 1, 0.5, 0.5, 0.25, 0},
        {-90, 1, 1, 0.5, 0, 1},    {-420, 1, 1, 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.h << ", " << c.s << ", " << c.v);
        const RGBA rgb = CCControlUtils::RGBfromHSV(HSV{c.h, c.s, c.v});
        EXPECT_NEAR(rgb.r, c.r, 1e-12);
        EXPECT_NEAR(rgb.g, c.g, 1e-12);
        EXPECT_NEAR(rgb.b, c.b, 1e-12);
        EXPECT_EQ(rgb.a, 1.0);
    }
    // Colours, greys included, come back from their HSV.
    for (RGBA colour : {RGBA{0.2, 0.4, 0.6, 1}, RGBA{0.9, 0.1, 0.5, 1}, RGBA{0.3, 0.3, 0.3, 1}, RGBA{0, 0, 0, 1}}) {
        const RGBA back = CCControlUtils::RGBfromHSV(CCControlUtils::HSVfromRGB(colour));
        EXPECT_NEAR(back.r, colour.r, 1e-12);
        EXPECT_NEAR(back.g, colour.g, 1e-12);
        EXPECT_NEAR(back.b, colour.b, 1e-12);
    }
    const RGBA far = CCControlUtils::RGBfromHSV(HSV{-1e300, 1, 1});
    for (double component : {far.r, far.g, far.b}) {
        EXPECT_TRUE(component >= 0 && component <= 1) << component;
    }
    // Bytes are truncated and clamped.
    EXPECT_EQ(colourByte(1.0), 255);
    EXPECT_EQ(colourByte(0.999), 254);
    EXPECT_EQ(colourByte(1.5), 255);
    EXPECT_EQ(colourByte(-0.2), 0);
    EXPECT_EQ(colourByte(kNaN), 0);
}

TEST(ControlUtilsTest, RectUnionCoversBoth)
{
    const CCRect u = CCControlUtils::CCRectUnion(CCRect(0, 0, 10, 10), CCRect(5, 20, 10, 10));
    EXPECT_TRUE(u.equals(CCRect(0, 0, 15, 30)));
    EXPECT_TRUE(CCControlUtils::CCRectUnion(CCRect(-5, 2, 4, 4), CCRect(0, -3, 1, 1)).equals(CCRect(-5, -3, 6, 9)));
    EXPECT_TRUE(CCControlUtils::CCRectUnion(CCRect(1, 1, 2, 2), CCRect(1, 1, 2, 2)).equals(CCRect(1, 1, 2, 2)));
}

// ---- The picker ----------------------------------------------------------------------------------------

// Frames of the generated sheet: a 196 x 176 panel, a 160 x 160 ring (so that its centre is the hit test's
// (-10, 0)), a 120 x 120 square in three layers and an 8 x 8 slider.
struct Frame
{
    const char *name;
    int w, h;
};
const Frame kFrames[] = {{"menuColourPanelBackground.png", 196, 176}, {"huePickerBackground.png", 160, 160},
                         {"colourPickerBackground.png", 120, 120},    {"colourPickerOverlay.png", 120, 120},
                         {"colourPickerShadow.png", 120, 120},        {"colourPicker.png", 8, 8}};

class ColourPickerTest : public controltest::ControlSceneTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {200, 180}; }

    void SetUp() override
    {
        ControlSceneTest::SetUp();
        savedSearchPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
        char pattern[] = "/tmp/colour-picker-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }

    void TearDown() override
    {
        CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
            std::remove(it->c_str());
        }
        rmdir(root.c_str());
        ControlSceneTest::TearDown();
    }

    // Writes the sheet (without the frame named `leaveOut`, if any) under <root>/<name>/extensions/ and
    // makes <root>/<name> the only search path.
    void useSheet(const std::string &name, const std::string &leaveOut = "")
    {
        const std::string base = root + "/" + name;
        const std::string dir = base + "/extensions";
        ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        host::RgbaImage image;
        image.width = 200;
        image.height = 180;
        image.pixels.assign(200 * 180 * 4, 255);
        ASSERT_TRUE(host::writePng(dir + "/CCControlColourPickerSpriteSheet.png", image));
        std::ofstream plist(dir + "/CCControlColourPickerSpriteSheet.plist");
        plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
        for (const Frame &f : kFrames) {
            if (leaveOut == f.name) {
                continue;
            }
            plist << "<key>" << f.name << "</key><dict><key>frame</key><string>{{0,0},{" << f.w << "," << f.h
                  << "}}</string><key>rotated</key><false/><key>offset</key><string>{0,0}</string>"
                  << "<key>sourceSize</key><string>{" << f.w << "," << f.h << "}</string></dict>\n";
        }
        plist << "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer>"
              << "<key>textureFileName</key><string>CCControlColourPickerSpriteSheet.png</string></dict>\n"
              << "</dict>\n</plist>\n";
        plist.close();
        written.insert(written.end(), {base, dir, dir + "/CCControlColourPickerSpriteSheet.png",
                                       dir + "/CCControlColourPickerSpriteSheet.plist"});
        CCFileUtils::sharedFileUtils()->setSearchPaths({base});
    }

    // A running picker centred at (100, 90) that counts its value changes.
    CCControlColourPicker *runningPicker()
    {
        useSheet("complete");
        CCControlColourPicker *picker = CCControlColourPicker::create();
        EXPECT_NE(picker, nullptr);
        if (picker) {
            picker->setPosition(CCPoint(100, 90));
            picker->addTargetWithActionForControlEvents(&changes, cccontrol_selector(Changes::onChange),
                                                        CCControlEventValueChanged);
            scene->addChild(picker);
        }
        return picker;
    }

    // Sends one phase of a touch at a point of the picker's space.
    void touch(unsigned int phase, CCPoint local)
    {
        ControlSceneTest::touch(phase, CCPoint(local.x + 100, local.y + 90));
    }

    struct Changes : CCObject
    {
        void onChange(CCObject *, unsigned int event)
        {
            EXPECT_EQ(event, 256u);
            ++count;
        }
        int count = 0;
    };

    std::vector<std::string> savedSearchPaths;
    std::string root;
    std::vector<std::string> written;
    Changes changes;
};

::testing::AssertionResult near(const CCPoint &actual, float x, float y)
{
    if (std::fabs(actual.x - x) < 0.01f && std::fabs(actual.y - y) < 0.01f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << "), expected (" << x << ", " << y
                                         << ")";
}

bool colourIs(const ccColor3B &c, int r, int g, int b)
{
    return c.r == r && c.g == g && c.b == b;
}

TEST_F(ColourPickerTest, AMissingOrIncompleteSheetMakesNoPicker)
{
    useSheet("empty", "colourPickerShadow.png");
    EXPECT_EQ(CCControlColourPicker::create(), nullptr) << "a frame is missing";
    CCFileUtils::sharedFileUtils()->setSearchPaths({root + "/nowhere"});
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    EXPECT_EQ(CCControlColourPicker::create(), nullptr) << "no sheet at all";
}

TEST_F(ColourPickerTest, ItIsBuiltAroundItsOriginBlackAtFirst)
{
    CCControlColourPicker *picker = runningPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->getContentSize().equals(CCSize(196, 176)));
    EXPECT_TRUE(near(picker->getBackground()->getPosition(), 0, 0));
    CCControlHuePicker *hue = picker->getHuePicker();
    CCControlSaturationBrightnessPicker *square = picker->getcolourPicker();
    EXPECT_EQ(hue->getParent(), picker);
    EXPECT_EQ(square->getParent(), picker);
    EXPECT_TRUE(near(hue->getStartPos(), -90, -80));
    EXPECT_TRUE(near(square->getStartPos(), -70, -60));

    // Hue 0 puts the ring's slider left of its centre; the square is red with its slider at the box's
    // bottom-right corner (box from (-35, -25), 60 wide).
    EXPECT_TRUE(near(hue->getSlider()->getPosition(), -75, 0));
    EXPECT_TRUE(colourIs(square->getBackground()->getColor(), 255, 0, 0));
    EXPECT_TRUE(near(square->getSlider()->getPosition(), 25, -25));
    EXPECT_NEAR(square->getSaturation(), 1.0f / 60, 1e-6);
    EXPECT_FLOAT_EQ(square->getBrightness(), 0);
}

TEST_F(ColourPickerTest, SetColorMovesThePickersWithoutAnEvent)
{
    CCControlColourPicker *picker = runningPicker();
    ASSERT_NE(picker, nullptr);
    CCControlSaturationBrightnessPicker *square = picker->getcolourPicker();

    picker->setColor(ccc3(255, 0, 0));
    EXPECT_TRUE(colourIs(picker->getColor(), 255, 0, 0));
    EXPECT_TRUE(near(square->getSlider()->getPosition(), -35, 35)) << "left, top corner of the box";
    EXPECT_TRUE(colourIs(square->getBackground()->getColor(), 255, 0, 0));

    picker->setColor(ccc3(0, 0, 255));
    EXPECT_FLOAT_EQ(picker->getHuePicker()->getHue(), 240);
    EXPECT_TRUE(colourIs(square->getBackground()->getColor(), 0, 0, 255));

    // Greys and black have no hue: the ring's slider still gets a place on the ring.
    picker->setColor(ccc3(128, 128, 128));
    const CCPoint slider = picker->getHuePicker()->getSlider()->getPosition();
    EXPECT_TRUE(std::isfinite(slider.x) && std::isfinite(slider.y));
    EXPECT_TRUE(near(square->getSlider()->getPosition(), 25, -25 + 60 * 128 / 255.0f));
    picker->setColor(ccc3(0, 0, 0));
    EXPECT_TRUE(colourIs(picker->getColor(), 0, 0, 0));
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ColourPickerTest, TheHueRingTakesTouchesOnTheRingOnly)
{
    CCControlColourPicker *picker = runningPicker();
    ASSERT_NE(picker, nullptr);
    CCControlHuePicker *hue = picker->getHuePicker();
    struct Case
    {
        CCPoint at;
        bool taken;
        float hue;
    };
    const Case cases[] = {
        {CCPoint(60, 0), true, 180},   // distance 70 to the right: hue 180
        {CCPoint(-10, 70), true, 270}, // straight up
        {CCPoint(-80, 0), true, 360},  // left: the far end of the range
        {CCPoint(49, 0), false, 0},    // distance 59 exactly
        {CCPoint(70, 0), false, 0},    // distance 80 exactly
        {CCPoint(-10, 0), false, 0},   // the centre
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at.x << ", " << c.at.y);
        hue->setHue(5);
        EXPECT_EQ(hue->checkSliderPosition(c.at), c.taken);
        EXPECT_NEAR(hue->getHue(), c.taken ? c.hue : 5, 1e-3);
    }

    // By touch: the colour takes the hue at full saturation and value once the square was set so.
    picker->setColor(ccc3(255, 0, 0));
    changes.count = 0;
    touch(CCTOUCHBEGAN, CCPoint(60, 0));
    touch(CCTOUCHENDED, CCPoint(60, 0));
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(colourIs(picker->getColor(), 0, 255, 255));
    EXPECT_TRUE(colourIs(picker->getcolourPicker()->getBackground()->getColor(), 0, 255, 255));
    EXPECT_TRUE(near(hue->getSlider()->getPosition(), -10 + 65, 0));

    // Disabled: dimmed sliders and no touches taken.
    picker->setEnabled(false);
    EXPECT_EQ(hue->getSlider()->getOpacity(), 128);
    EXPECT_EQ(picker->getcolourPicker()->getSlider()->getOpacity(), 128);
    touch(CCTOUCHBEGAN, CCPoint(-80, 0));
    touch(CCTOUCHENDED, CCPoint(-80, 0));
    EXPECT_EQ(changes.count, 1);
    picker->setEnabled(true);
    EXPECT_EQ(hue->getSlider()->getOpacity(), 255);

    // A hue picker kept after its colour picker is gone no longer calls it.
    hue->retain();
    picker->removeFromParentAndCleanup(true);
    frame();
    EXPECT_TRUE(hue->checkSliderPosition(CCPoint(60, 0)));
    hue->release();
}

TEST_F(ColourPickerTest, TheSquareClampsItsValuesToTheBox)
{
    CCControlColourPicker *picker = runningPicker();
    ASSERT_NE(picker, nullptr);
    CCControlSaturationBrightnessPicker *square = picker->getcolourPicker();

    // In the circle but left of the box: the slider goes there, the values stop at the box's edge.
    EXPECT_TRUE(square->checkSliderPosition(CCPoint(-65, 0)));
    EXPECT_TRUE(near(square->getSlider()->getPosition(), -65, 0));
    EXPECT_FLOAT_EQ(square->getSaturation(), 1.0f);
    EXPECT_FLOAT_EQ(square->getBrightness(), 25.0f / 60);

    // Outside the circle: not taken; placed directly it is pulled back onto the circle.
    EXPECT_FALSE(square->checkSliderPosition(CCPoint(60, 0)));
    square->updateSliderPosition(CCPoint(90, 0));
    EXPECT_TRUE(near(square->getSlider()->getPosition(), 50, 0));
    EXPECT_NEAR(square->getSaturation(), 1.0f / 60, 1e-6);
    square->updateSliderPosition(CCPoint(-10, 59));
    EXPECT_FLOAT_EQ(square->getBrightness(), 1.0f) << "clamped to the top of the box";

    // By touch: the colour follows saturation and brightness under the current hue.
    changes.count = 0;
    picker->setColor(ccc3(255, 0, 0));
    touch(CCTOUCHBEGAN, CCPoint(-5, 5)); // saturation 1 - 30/60, brightness 30/60
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(colourIs(picker->getColor(), 127, 63, 63));
    touch(CCTOUCHMOVED, CCPoint(-35, 35));
    EXPECT_EQ(changes.count, 2);
    EXPECT_TRUE(colourIs(picker->getColor(), 255, 0, 0));
    touch(CCTOUCHENDED, CCPoint(-35, 35));
}

} // namespace
