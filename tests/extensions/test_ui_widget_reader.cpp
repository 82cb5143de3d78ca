// The common property reader: the JSON keys every widget has and their defaults, the colour keys, the
// layout parameter, the base binary pass, the begin and end steps of the common binary block, resource
// records and the attribute text conversions.
#include "Studio/Reader/WidgetReader/WidgetReader.h"

#include "UiReaderTestSupport.h"
#include "support/StudioWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

#include "CCDirector.h"
#include "Studio/ActionTimeline/TimelineActionData.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"

using namespace tern2d;
using namespace tern2d::extension;
using tern2d::ui::Widget;

namespace {

// A reader derived from the common one, whose binary pass is the common block alone, as the widget
// readers run it.
class BlockReader : public WidgetReader
{
public:
    // The reader object holds what it collects between the begin and end steps, and one reader
    // serves many widgets. Each widget therefore needs the full sequence of begin, one call per
    // child, then end. Leaving out the begin step would let values of the previous widget reach
    // this one.
    void setPropsFromBinary(Widget *widget, StudioLoader *loader, stExpStudioNode *options) override
    {
        beginSetBasicProperties(widget);
        // The child array can be null, so the loop tests the pointer before it indexes.
        stExpStudioNode *children = options->GetChildArray(loader);
        for (int i = 0; children && i < options->GetChildNum(); ++i)
            setBasicPropertyFromBinary(widget, loader, &children[i]);
        // Size, position and colour depend on several attributes together, so they are settled
        // here, after the last child has been read and whatever order the attributes came in.
        endSetBasicProperties(widget);
    }
};

// One options object's container, opened, with its options node.
struct Options
{
    // The JSON is wrapped under a single "options" key, so the first child of the root is the
    // options node itself. A failed read is recorded with EXPECT, since ASSERT cannot be used in a
    // constructor.
    explicit Options(const std::string &json)
    {
        container = testsupport::StudioWriter().write(R"({"options": )" + json + "}");
        EXPECT_TRUE(loader.ReadStudioBinBuff(container.data(), container.size()));
        node = loader.GetRootNode()->GetChildArray(&loader);
    }
    // The container is declared before the loader and so is destroyed after it. Keep this order,
    // because the loader was given a pointer to the container's bytes.
    testsupport::StudioContainer container;
    StudioLoader loader;
    // This points into the tree reached through the loader and is not owned here, so it must not
    // be used after the Options object is gone.
    stExpStudioNode *node = nullptr;
};

class WidgetReaderTest : public uitest::UiReaderTest
{
protected:
    void SetUp() override
    {
        UiReaderTest::SetUp();
        widget = Widget::create();
        // Content adaptation is turned off before the size is set, so the explicit size holds. 11
        // and 12 differ from the sizes in the test data, which makes an untouched component easy
        // to recognise.
        widget->ignoreContentAdaptWithSize(false);
        widget->setSize(CCSize(11, 12));
    }

    // A null target stands for the fixture's widget. ASSERT returns from this helper only, so
    // after a parse error the calling test goes on with the widget unread.
    void json(const std::string &text, Widget *target = nullptr)
    {
        document.Parse(text.c_str());
        ASSERT_FALSE(document.HasParseError()) << text;
        WidgetReader::getInstance()->setPropsFromJsonDictionary(target ? target : widget, document);
    }
    // Colour, opacity, anchor point and flip keys have their own operation in the reader, so tests
    // of those keys go through this helper and not through json.
    void colours(const std::string &text, Widget *target = nullptr)
    {
        document.Parse(text.c_str());
        ASSERT_FALSE(document.HasParseError()) << text;
        WidgetReader::getInstance()->setColorPropsFromJsonDictionary(target ? target : widget, document);
    }
    // The container and loader live only for this call, so tests can look only at what the widget
    // took over. This runs the reader's own binary pass, in contrast to block, which runs the
    // begin and end sequence.
    void basePass(const std::string &text, Widget *target = nullptr)
    {
        Options options(text);
        WidgetReader::getInstance()->setPropsFromBinary(target ? target : widget, &options.loader, options.node);
    }
    // Successive calls share one blockReader, so state left over from an earlier widget would show
    // up in a later one.
    void block(const std::string &text, Widget *target = nullptr)
    {
        Options options(text);
        blockReader.setPropsFromBinary(target ? target : widget, &options.loader, options.node);
    }

    rapidjson::Document document;
    Widget *widget = nullptr;
    BlockReader blockReader;
};

TEST_F(WidgetReaderTest, TheFactoryHandsOutOneNeverReleasedReader)
{
    CCObject *reader = ObjectFactory::getInstance()->createObject("WidgetReader");
    EXPECT_EQ(reader, WidgetReader::getInstance());
    EXPECT_EQ(reader, WidgetReader::createInstance());
    // The reader is obtained by three routes, and the count of 1 shows that none of them added a
    // reference.
    EXPECT_EQ(reader->retainCount(), 1u);
}

// Through the tree builder: a registered class without a reader of its own is read by "WidgetReader",
// whose JSON operation applies no colour key.
TEST_F(WidgetReaderTest, EmptyJsonOptionsGiveTheDefaults)
{
    Widget *read = loadJson(uitest::layoutOf("TestPlainWidget", "{}"));
    ASSERT_NE(dynamic_cast<uitest::PlainWidget *>(read), nullptr);
    EXPECT_EQ(read->getSizeType(), ui::SIZE_ABSOLUTE);
    EXPECT_EQ(read->getPositionType(), ui::POSITION_ABSOLUTE);
    EXPECT_TRUE(read->getSizePercent().equals(CCPointZero));
    EXPECT_TRUE(read->getPositionPercent().equals(CCPointZero));
    EXPECT_EQ(read->getTag(), 0);
    EXPECT_EQ(read->getActionTag(), 0);
    // The action tag reaches two places: the widget itself and a data object attached as its user
    // object. That object exists even when the options are empty.
    auto *data = dynamic_cast<studio::timeline::TimelineActionData *>(read->getUserObject());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getActionTag(), 0);
    EXPECT_FALSE(read->isTouchEnabled());
    EXPECT_STREQ(read->getName(), "default");
    EXPECT_TRUE(read->getPosition().equals(CCPointZero));
    EXPECT_FLOAT_EQ(read->getScaleX(), 1);
    EXPECT_FLOAT_EQ(read->getScaleY(), 1);
    EXPECT_FLOAT_EQ(read->getRotation(), 0);
    EXPECT_EQ(read->getZOrder(), 0);
    EXPECT_TRUE(read->isVisible());
    EXPECT_EQ(read->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR), nullptr);
    EXPECT_EQ(read->getLayoutParameter(ui::LAYOUT_PARAMETER_RELATIVE), nullptr);

    // The keys "actionTag" and "actiontag" differ only in case and are read separately: 42 goes to
    // the timeline data and 5 to the widget. An empty name is accepted as it is here, while a
    // missing one gives "default".
    read = loadJson(uitest::layoutOf("TestPlainWidget", R"({"colorR": 1, "colorG": 2, "colorB": 3, "opacity": 7,
        "anchorPointX": 0.25, "flipX": true, "actionTag": 42, "actiontag": 5, "name": "", "visible": false,
        "tag": 9, "x": 3, "y": 4, "ZOrder": 2, "scaleX": 2, "rotation": 90, "touchAble": true})"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getColor().r, 255);
    EXPECT_EQ(read->getOpacity(), 255);
    EXPECT_FLOAT_EQ(read->getAnchorPoint().x, 0.5f);
    EXPECT_FALSE(read->isFlipX());
    EXPECT_EQ(static_cast<studio::timeline::TimelineActionData *>(read->getUserObject())->getActionTag(), 42);
    EXPECT_EQ(read->getActionTag(), 5);
    EXPECT_STREQ(read->getName(), "");
    EXPECT_FALSE(read->isVisible());
    EXPECT_EQ(read->getTag(), 9);
    EXPECT_TRUE(read->getPosition().equals(CCPoint(3, 4)));
    EXPECT_EQ(read->getZOrder(), 2);
    EXPECT_FLOAT_EQ(read->getScaleX(), 2);
    EXPECT_FLOAT_EQ(read->getRotation(), 90);
    EXPECT_TRUE(read->isTouchEnabled());
}

TEST_F(WidgetReaderTest, ColourKeys)
{
    widget->setColor(ccc3(1, 2, 3));
    // The colour is applied only as a whole. Blue is missing, so red 10 and green 20 are dropped
    // and (1, 2, 3) stays. Opacity is independent of that and wraps: 300 - 256 = 44.
    colours(R"({"colorR": 10, "colorG": 20, "opacity": 300})");
    EXPECT_EQ(widget->getColor().r, 1);
    EXPECT_EQ(widget->getColor().b, 3);
    EXPECT_EQ(widget->getOpacity(), 44);
    EXPECT_TRUE(widget->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));

    // With all three components present the colour is applied, and red wraps: 266 - 256 = 10. The
    // missing opacity resets the earlier 44 to 255, and the missing anchor x stays at 0.5.
    colours(R"({"colorR": 266, "colorG": 20, "colorB": 30, "anchorPointY": 1, "flipY": true})");
    EXPECT_EQ(widget->getColor().r, 10);
    EXPECT_EQ(widget->getColor().g, 20);
    EXPECT_EQ(widget->getColor().b, 30);
    EXPECT_EQ(widget->getOpacity(), 255);
    EXPECT_TRUE(widget->getAnchorPoint().equals(CCPoint(0.5f, 1)));
    EXPECT_TRUE(widget->isFlipY());

    // A container's missing components are 0, each on its own.
    ui::Layout *panel = ui::Layout::create();
    colours(R"({"anchorPointX": 0.5})", panel);
    EXPECT_TRUE(panel->getAnchorPoint().equals(CCPoint(0.5f, 0)));
}

TEST_F(WidgetReaderTest, JsonLayoutParameters)
{
    // Type 0 creates no layout parameter, even though a gravity is present.
    json(R"({"layoutParameter": {"type": 0, "gravity": 2}})");
    EXPECT_EQ(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR), nullptr);
    EXPECT_EQ(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_RELATIVE), nullptr);

    // The missing relativeName is read as an empty string, and marginDown becomes the bottom
    // margin.
    json(R"({"layoutParameter": {"type": 2, "relativeToName": "left", "align": 13, "marginDown": 4}})");
    auto *relative =
        dynamic_cast<ui::RelativeLayoutParameter *>(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_RELATIVE));
    ASSERT_NE(relative, nullptr);
    EXPECT_STREQ(relative->getRelativeName(), "");
    EXPECT_STREQ(relative->getRelativeToWidgetName(), "left");
    EXPECT_EQ(relative->getAlign(), ui::RELATIVE_LOCATION_LEFT_OF_TOPALIGN);
    EXPECT_FLOAT_EQ(relative->getMargin().bottom, 4);

    // The absent marginDown gives the last component of the margin, the bottom, as 0.
    json(R"({"layoutParameter": {"type": 1, "gravity": 6, "marginLeft": 1, "marginTop": 2, "marginRight": 3}})");
    auto *linear = dynamic_cast<ui::LinearLayoutParameter *>(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR));
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->getGravity(), ui::LINEAR_GRAVITY_CENTER_HORIZONTAL);
    EXPECT_TRUE(linear->getMargin().equals(ui::Margin(1, 2, 3, 0)));

    // Values outside the tables fall back to none.
    json(R"({"sizeType": 7, "positionType": -1, "layoutParameter": {"type": 1, "gravity": 40}})");
    EXPECT_EQ(widget->getSizeType(), ui::SIZE_ABSOLUTE);
    EXPECT_EQ(widget->getPositionType(), ui::POSITION_ABSOLUTE);
    // The parameter is fetched again because reading the options may have replaced the object that
    // the earlier pointer refers to. Its gravity is none, not the horizontal centre from the read
    // before.
    linear = dynamic_cast<ui::LinearLayoutParameter *>(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR));
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->getGravity(), ui::LINEAR_GRAVITY_NONE);
}

TEST_F(WidgetReaderTest, TheBaseBinaryPassAppliesEachAttributeAtOnce)
{
    // Only the text "1" counts as true, so "true" hides the widget. Width is applied alone, giving
    // 30 by the old height 12. Conversion of the tag stops at the first non-digit, so "12abc" is
    // 12. An empty name becomes "default", unlike in the JSON operation.
    basePass(R"({"visible": "true", "name": "", "width": 30, "x": 5, "sizePercentY": 0.5, "tag": "12abc"})");
    EXPECT_FALSE(widget->isVisible());
    EXPECT_STREQ(widget->getName(), "default");
    EXPECT_TRUE(widget->getSize().equals(CCSize(30, 12)));
    EXPECT_TRUE(widget->getPosition().equals(CCPoint(5, 0)));
    EXPECT_TRUE(widget->getSizePercent().equals(CCPoint(0, 0.5f)));
    EXPECT_EQ(widget->getTag(), 12);

    // Colours, adaptScreen and actionTag are not the base pass's.
    basePass(R"({"visible": "1", "colorR": 1, "colorG": 2, "colorB": 3, "adaptScreen": "1", "actionTag": 4})");
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->getColor().r, 255);
    EXPECT_TRUE(widget->getSize().equals(CCSize(30, 12)));
    EXPECT_EQ(widget->getUserObject(), nullptr);

    // Without a type the reader cannot tell which parameter to create, so the gravity and margin
    // have no effect.
    basePass(R"({"layoutParameter": {"gravity": 3, "marginLeft": 2}})");
    EXPECT_EQ(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR), nullptr);
    EXPECT_EQ(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_RELATIVE), nullptr);
    // The type comes last in the record, yet the margin and name read before it still reach the
    // relative parameter. The reader must not depend on seeing the type first.
    basePass(R"({"layoutParameter": {"gravity": 3, "marginLeft": 2, "relativeName": "me", "type": 2}})");
    auto *relative =
        dynamic_cast<ui::RelativeLayoutParameter *>(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_RELATIVE));
    ASSERT_NE(relative, nullptr);
    EXPECT_STREQ(relative->getRelativeName(), "me");
    EXPECT_FLOAT_EQ(relative->getMargin().left, 2);
    EXPECT_EQ(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR), nullptr);
}

TEST_F(WidgetReaderTest, TheCommonBinaryBlockAppliesAtItsEnd)
{
    // Opacity, anchor point and colour start at values other than the defaults, so a reset can be
    // told from a value that was kept.
    widget->setOpacity(90);
    widget->setAnchorPoint(CCPoint(0.25f, 0.75f));
    widget->setColor(ccc3(1, 2, 3));
    // The text "nan" converts to 0, so x is 0 beside y 7. Green wraps: 300 - 256 = 44.
    block(R"({"width": 100, "height": 50, "x": "nan", "y": 7, "colorG": 300})");
    EXPECT_TRUE(widget->getSize().equals(CCSize(100, 50)));
    EXPECT_TRUE(widget->getPosition().equals(CCPoint(0, 7)));
    // Anchor point and opacity stay the widget's own, an absent colour ends white.
    EXPECT_EQ(widget->getOpacity(), 90);
    EXPECT_TRUE(widget->getAnchorPoint().equals(CCPoint(0.25f, 0.75f)));
    EXPECT_EQ(widget->getColor().r, 255);
    EXPECT_EQ(widget->getColor().g, 44);

    // The window size wins over 100 by 50, and opacity wraps: 257 - 256 = 1. Only anchor x is
    // given, so y keeps the 0.75 set on the widget at the start.
    block(R"({"adaptScreen": "1", "width": 100, "height": 50, "opacity": 257, "anchorPointX": 1})");
    EXPECT_TRUE(widget->getSize().equals(CCDirector::sharedDirector()->getWinSize()));
    EXPECT_EQ(widget->getOpacity(), 1);
    EXPECT_TRUE(widget->getAnchorPoint().equals(CCPoint(1, 0.75f)));

    // A node without size, percents and adaptScreen keeps the widget's own, not what the last widget
    // read left behind.
    block(R"({"width": 100, "height": 50, "sizePercentX": 0.5, "positionPercentY": 0.25, "adaptScreen": "1"})");
    // This widget is new, but the reader is the one that has just collected a size, two percents
    // and the adaptScreen flag. The begin step has to replace them all.
    Widget *next = Widget::create();
    next->ignoreContentAdaptWithSize(false);
    next->setSize(CCSize(3, 4));
    block(R"({"tag": 1})", next);
    EXPECT_TRUE(next->getSize().equals(CCSize(3, 4)));
    EXPECT_TRUE(next->getSizePercent().equals(CCPointZero));
    EXPECT_TRUE(next->getPositionPercent().equals(CCPointZero));
}

TEST_F(WidgetReaderTest, BinaryResourceRecords)
{
    // The prefix is shared by the whole GUI reader. It shows up only in the type 0 results, since
    // a type 1 path is a frame name and is returned unchanged.
    GUIReader::shareReader()->setFilePath("base/");
    WidgetReader *reader = WidgetReader::getInstance();
    // For type 0, a two-character path such as "ab" gives an empty result, while the three
    // characters of "abc" are enough to get "base/abc". The unlisted type 2 gives an empty result
    // too.
    const struct {
        const char *record;
        int type;
        const char *name;
    } cases[] = {
        {R"({"path": "ab", "plist": "", "resourceType": 0})", 0, ""},
        {R"({"path": "abc", "plist": "", "resourceType": 0})", 0, "base/abc"},
        {R"({"path": "abc", "plist": "", "resourceType": 1})", 1, "abc"},
        {R"({"path": "abc", "plist": "", "resourceType": 2})", 2, ""},
        // Fewer than three children: no texture.
        {R"({"path": "abc", "resourceType": 0})", 0, ""},
        {R"({})", 0, ""},
    };
    for (const auto &c : cases) {
        // Each record gets its own container and loader, so no node from one case is used with the
        // loader of another.
        Options options(c.record);
        EXPECT_EQ(reader->getResourcePath(&options.loader, options.node, c.type), c.name) << c.record;
    }
}

TEST_F(WidgetReaderTest, AttributeTextConversions)
{
    WidgetReader *reader = WidgetReader::getInstance();
    // The boolean is true exactly where the integer is 1, so "1.9" is true and "2" is false.
    // Integer conversion stops at the first character that cannot belong to an integer, so "1e300"
    // is 1, while the float conversion reads the exponent and is limited to FLT_MAX. Integers out
    // of range stop at INT_MAX or INT_MIN. Leading blanks are skipped, and text without a finite
    // number, such as "true" or "-inf", gives 0.
    const struct {
        const char *text;
        int asInt;
        bool asBool;
        float asFloat;
    } cases[] = {
        {"1", 1, true, 1},
        {"0", 0, false, 0},
        {"2", 2, false, 2},
        {"true", 0, false, 0},
        {"", 0, false, 0},
        {"  -12.75", -12, false, -12.75f},
        {"1.9", 1, true, 1.9f},
        {"99999999999", INT_MAX, false, 99999999999.0f},
        {"-99999999999", INT_MIN, false, -99999999999.0f},
        {"1e300", 1, true, FLT_MAX},
        {"-1e300", -1, false, -FLT_MAX},
        {"nan", 0, false, 0},
        {"-inf", 0, false, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(reader->valueToInt(c.text), c.asInt) << c.text;
        EXPECT_EQ(reader->valueToBool(c.text), c.asBool) << c.text;
        EXPECT_FLOAT_EQ(reader->valueToFloat(c.text), c.asFloat) << c.text;
    }
}

} // namespace
