// The XML armature export reader: the fixture exports of tool versions 1.9 and 2.0 read from their files,
// the attribute conversions, the parent-track walk, and exports that are malformed or lie outside the
// format (an animation without its armature, a track of an unknown bone, overflowing durations).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "ArmatureTestSupport.h"
#include "Studio/Armature/utils/CCTransformHelp.h"

using namespace tern2d;
using namespace tern2d::extension;
using namespace armaturetest;

namespace {

// 90° in radians. The export's kX and kY are in degrees and the frames hold radians, so skews are
// compared with a small tolerance.
const float kQuarterTurn = 1.5707963f;

// Tests feed XML text to the reader, then look the results up in the store through these helpers.
// The lookups return null for what is absent, so a test asserts the highest frame index it needs
// before it dereferences any.
class ArmatureXmlReaderTest : public ArmatureStoreTest
{
protected:
    // Goes through the same call as cached file content, so no file is needed. The info lives on
    // the stack for this one call and carries nothing but the file name.
    void read(const std::string &xml, const std::string &fileName = "test.xml")
    {
        _DataInfo info;
        info.fileName = fileName;
        CCDataReaderHelper::addDataFromCache(xml, &info);
    }

    // Null when the armature has no animation or the animation lacks the movement. For a bone
    // without a track, the movement's own lookup decides the result.
    CCMovementBoneData *track(const char *armature, const char *movement, const char *bone)
    {
        CCAnimationData *animation = store()->getAnimationData(armature);
        if (!animation || !animation->getMovement(movement))
            return nullptr;
        return animation->getMovement(movement)->getMovementBoneData(bone);
    }
    // Works on armature "a", the one document() builds. The index also counts the closing frame
    // that the reader appends, so a track written with n <f> elements has valid indices 0 to n.
    CCFrameData *frame(const char *bone, int index, const char *movement = "m")
    {
        CCMovementBoneData *boneTrack = track("a", movement, bone);
        return boneTrack && index < static_cast<int>(boneTrack->frameList.count()) ? boneTrack->getFrameData(index)
                                                                                    : nullptr;
    }
};

// A document with armature "a" of bones "root" and "child" (under root), and movement "m" whose tracks
// are `tracks`.
std::string document(const std::string &tracks, const std::string &version = "1.9",
                     const std::string &movementAttributes = "")
{
    // The armatures stand before the animations and "root" before "child", so bones and their
    // parent links are declared ahead of the tracks that refer to them.
    return "<skeleton version=\"" + version +
           "\"><armatures><armature name=\"a\"><b name=\"root\"/><b name=\"child\" parent=\"root\"/>"
           "</armature></armatures><animations><animation name=\"a\"><mov name=\"m\" " +
           movementAttributes + ">" + tracks + "</mov></animation></animations></skeleton>";
}

// The attributes land inside the <b> tag, which is how tests set "dl" and "sc" on the track
// itself.
std::string rootTrack(const std::string &frames, const std::string &attributes = "")
{
    return "<b name=\"root\" " + attributes + ">" + frames + "</b>";
}

// ---- Fixture files, tool versions 1.9 and 2.0 ----------------------------------------------------------------

class ArmatureXmlVersionTest : public ArmatureXmlReaderTest, public ::testing::WithParamInterface<const char *>
{
};

// Runs once per fixture file with the same expectations, so both tool versions have to give the
// same store contents although they name the positions differently.
TEST_P(ArmatureXmlVersionTest, ReadsTheExportFromItsFile)
{
    // Kept in a variable because the path is also the key under which the loaded names are looked
    // up at the end.
    const std::string path = fixture(std::string("xml/") + GetParam());
    store()->addArmatureFileInfo(path.c_str());

    CCArmatureData *armature = store()->getArmatureData("dragon");
    ASSERT_NE(armature, nullptr);
    EXPECT_FLOAT_EQ(armature->dataVersion, 0.1f); // the class default: the XML export has none
    CCBoneData *wing = armature->getBoneData("wing");
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(wing->parentName, "body");
    EXPECT_EQ(wing->zOrder, 1);
    ASSERT_EQ(wing->displayDataList.count(), 2u);
    auto *sprite = static_cast<CCDisplayData *>(wing->displayDataList.objectAtIndex(0));
    auto *nested = static_cast<CCDisplayData *>(wing->displayDataList.objectAtIndex(1));
    // The static_casts above check nothing at run time. These dynamic_casts prove that the reader
    // created the right class for each display.
    EXPECT_NE(dynamic_cast<CCSpriteDisplayData *>(sprite), nullptr);
    EXPECT_EQ(sprite->displayName, "wing.png");
    EXPECT_NE(dynamic_cast<CCArmatureDisplayData *>(nested), nullptr);
    EXPECT_EQ(nested->displayName, "rider");

    CCMovementData *fly = store()->getAnimationData("dragon")->getMovement("fly");
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->duration, 8);
    EXPECT_EQ(fly->durationTo, 4);
    EXPECT_EQ(fly->durationTween, 10);
    EXPECT_TRUE(fly->loop);
    EXPECT_EQ(fly->tweenEasing, 3);

    // Body: 10 then 100 from "x" (1.9) or "tern2d_x" (2.0); the 999s of the other name are not read.
    CCMovementBoneData *body = track("dragon", "fly", "body");
    ASSERT_NE(body, nullptr);
    // Two key frames plus the closing frame that ends the track.
    ASSERT_EQ(body->frameList.count(), 3u);
    EXPECT_EQ(body->getFrameData(0)->x, 10.0f);
    EXPECT_EQ(body->getFrameData(1)->x, 100.0f);

    // Wing key frames start at 0 and 4, under the body's frames [0, 3) and [3, 8): the first is taken into
    // the body's space with the first body frame, the second with the second.
    CCMovementBoneData *wingTrack = track("dragon", "fly", "wing");
    ASSERT_NE(wingTrack, nullptr);
    EXPECT_FLOAT_EQ(wingTrack->delay, 0.5f);
    ASSERT_EQ(wingTrack->frameList.count(), 3u);
    CCFrameData *first = wingTrack->getFrameData(0);
    CCFrameData *second = wingTrack->getFrameData(1);
    // 5 plus the body's 10 and −85 plus its 100 both give 15: the wing stays at one stage x while
    // the body moves by 90. Using the first body frame for both would make the second value 5 as
    // well.
    EXPECT_NEAR(first->x, 5.0f, 1e-4);
    EXPECT_NEAR(first->y, 20.0f, 1e-4); // "y" −20, negated, less the body's 0
    EXPECT_NEAR(first->skewX, kQuarterTurn, 1e-4);
    // The opposite sign to skewX comes from reading: kY is negated, kX is not.
    EXPECT_NEAR(first->skewY, -kQuarterTurn, 1e-4);
    EXPECT_NEAR(second->x, -85.0f, 1e-4);
    EXPECT_EQ(first->eventName, "flap");
    EXPECT_EQ(first->soundName, "whoosh.wav");
    EXPECT_EQ(first->tweenEasing, 0); // "NaN"
    EXPECT_EQ(first->blendFunc.src, 770u);
    EXPECT_EQ(first->blendFunc.dst, 1u);
    EXPECT_TRUE(first->useColor);
    // Half of 255 plus an offset of 100 is 227.5, and the fraction is dropped.
    EXPECT_EQ(first->a, 227);
    EXPECT_EQ(first->r, 100);
    EXPECT_EQ(first->displayIndex, 1);

    CCTextureData *texture = store()->getTextureData("body.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_FLOAT_EQ(texture->pivotX, 0.25f);        // 8 / 32
    EXPECT_FLOAT_EQ(texture->pivotY, 0.75f);        // (16 − 4) / 16
    EXPECT_EQ(texture->width, 0.0f);                // only the pivot is kept
    ASSERT_EQ(texture->contourDataList.count(), 1u);
    // A reference into the texture's own list, valid while the store keeps the texture.
    CCArray &vertices = static_cast<CCContourData *>(texture->contourDataList.objectAtIndex(0))->vertexList;
    ASSERT_EQ(vertices.count(), 2u);
    EXPECT_EQ(static_cast<CCContourVertex2 *>(vertices.objectAtIndex(0))->y, -5.0f); // document order
    EXPECT_EQ(static_cast<CCContourVertex2 *>(vertices.objectAtIndex(1))->x, 10.0f);
    // A zero-sized frame keeps the centre.
    EXPECT_EQ(store()->getTextureData("wing.png")->pivotX, 0.5f);
    EXPECT_EQ(store()->getTextureData("wing.png")->pivotY, 0.5f);

    // Everything is recorded under the export's path.
    const CCRelativeData &relative = store()->getRelativeDatas().at(path);
    // Names are recorded by kind: the one armature here, and below it the two textures, body.png
    // and wing.png.
    EXPECT_EQ(relative.armatures, std::vector<std::string>{"dragon"});
    EXPECT_EQ(relative.textures.size(), 2u);
}

// The values are file names below the xml/ fixture directory. Another export can be added here
// only if it describes the same dragon, since the expected numbers are shared.
INSTANTIATE_TEST_SUITE_P(ToolVersions, ArmatureXmlVersionTest, ::testing::Values("dragon.xml", "dragon20.xml"));

// ---- Attribute conversions -----------------------------------------------------------------------------------

TEST_F(ArmatureXmlReaderTest, AnglesPositionsAndEasing)
{
    // Four frames, each for its own conversions: kY and y change sign, kX keeps it, and easing 2
    // is read as 3 while 5 stays 5. "NaN" and "soon" both leave the easing at 0.
    read(document(rootTrack("<f kY=\"90\" y=\"20\" twE=\"2\"/><f kX=\"90\" twE=\"NaN\"/><f twE=\"5\" x=\"7\"/>"
                            "<f twE=\"soon\"/>")));
    ASSERT_NE(frame("root", 3), nullptr);
    EXPECT_NEAR(frame("root", 0)->skewY, -kQuarterTurn, 1e-4);
    // No kX means 0. The next frame's 90° is less than half a turn away, so making the skews
    // continuous does not shift this value.
    EXPECT_EQ(frame("root", 0)->skewX, 0.0f);
    EXPECT_EQ(frame("root", 0)->y, -20.0f);
    EXPECT_NEAR(frame("root", 1)->skewX, kQuarterTurn, 1e-4);
    EXPECT_EQ(frame("root", 0)->tweenEasing, 3);
    EXPECT_EQ(frame("root", 1)->tweenEasing, 0);
    EXPECT_EQ(frame("root", 2)->tweenEasing, 5);
    EXPECT_EQ(frame("root", 2)->x, 7.0f);
    EXPECT_EQ(frame("root", 3)->tweenEasing, 0); // not a number: unchanged
}

TEST_F(ArmatureXmlReaderTest, ToolVersionPicksThePositionNames)
{
    // Every frame carries both pairs of names, so the result shows which pair was read. An empty
    // version counts as old, and 2.5 is treated like 2.0. The y value is negated under either
    // name.
    struct Case
    {
        const char *version;
        float x, y;
    } cases[] = {{"1.9", 1, -2}, {"2.0", 3, -4}, {"2.5", 3, -4}, {"", 1, -2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // Each round declares armature "a" again, so the store is emptied first and the checks
        // cannot see the previous round's data.
        CCArmatureDataManager::purge();
        read(document(rootTrack("<f x=\"1\" y=\"2\" tern2d_x=\"3\" tern2d_y=\"4\"/>"), c.version));
        ASSERT_NE(frame("root", 0), nullptr);
        EXPECT_EQ(frame("root", 0)->x, c.x);
        EXPECT_EQ(frame("root", 0)->y, c.y);
    }
}

TEST_F(ArmatureXmlReaderTest, BlendModes)
{
    // Pairs of GL blend factors: 1 is GL_ONE, 769 GL_ONE_MINUS_SRC_COLOR, 770 GL_SRC_ALPHA, 771
    // GL_ONE_MINUS_SRC_ALPHA and 774 GL_DST_COLOR. The modes 12 and −1 end up with the same pair
    // as mode 0.
    struct Case
    {
        const char *bd;
        unsigned src, dst;
    } cases[] = {{"0", 1, 771}, {"3", 774, 771}, {"5", 1, 769}, {"8", 770, 1}, {"12", 1, 771}, {"-1", 1, 771}};
    // All cases share one track, one frame per case in order, so frame i belongs to case i.
    std::string frames;
    for (const Case &c : cases)
        frames += std::string("<f bd=\"") + c.bd + "\"/>";
    read(document(rootTrack(frames)));
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].bd);
        ASSERT_NE(frame("root", static_cast<int>(i)), nullptr);
        EXPECT_EQ(frame("root", static_cast<int>(i))->blendFunc.src, cases[i].src);
        EXPECT_EQ(frame("root", static_cast<int>(i))->blendFunc.dst, cases[i].dst);
    }
}

TEST_F(ArmatureXmlReaderTest, ColourIsMultiplierTimes255PlusOffsetTruncated)
{
    // Multipliers are percentages. A missing multiplier counts as 0 and a missing offset as 100,
    // so aM="50" alone gives 127.5 + 100, cut to 227, and the untouched channels give 100. In the
    // third frame aM comes to about 5.5 billion, well beyond INT_MAX.
    read(document(rootTrack("<f><colorTransform aM=\"50\"/></f>"
                            "<f><colorTransform a=\"0\" r=\"1\" rM=\"-10\" g=\"0\" gM=\"99\" b=\"-3\"/></f>"
                            "<f><colorTransform aM=\"2147483647\" rM=\"-2147483648\" r=\"-100\"/></f><f/>")));
    ASSERT_NE(frame("root", 3), nullptr);
    CCFrameData *only = frame("root", 0);
    EXPECT_TRUE(only->useColor);
    EXPECT_EQ(only->a, 227);
    EXPECT_EQ(only->r, 100);
    EXPECT_EQ(only->g, 100);
    EXPECT_EQ(only->b, 100);
    CCFrameData *mixed = frame("root", 1);
    EXPECT_EQ(mixed->a, 0);
    EXPECT_EQ(mixed->r, -24); // −25.5 + 1 truncated towards zero
    EXPECT_EQ(mixed->g, 252); // 252.45
    EXPECT_EQ(mixed->b, -3);
    // Far outside int: pinned, not overflowed.
    EXPECT_EQ(frame("root", 2)->a, INT_MAX);
    EXPECT_EQ(frame("root", 2)->r, INT_MIN);
    // The last <f> has no colorTransform, and without one the frame's colour is not used.
    EXPECT_FALSE(frame("root", 3)->useColor);
}

TEST_F(ArmatureXmlReaderTest, MovementAttributes)
{
    // These attributes sit on the movement, not on a frame, yet "twE" is converted in the same
    // way: 2 becomes 3.
    read(document(rootTrack("<f/>"), "1.9", "dr=\"12\" to=\"3\" drTW=\"20\" lp=\"0\" twE=\"2\""));
    CCMovementData *movement = store()->getAnimationData("a")->getMovement("m");
    EXPECT_EQ(movement->duration, 12);
    EXPECT_EQ(movement->durationTo, 3);
    EXPECT_EQ(movement->durationTween, 20);
    EXPECT_FALSE(movement->loop);
    EXPECT_EQ(movement->tweenEasing, 3);

    CCArmatureDataManager::purge();
    read(document(rootTrack("<f/>")));
    // Fetched again because the purge discarded the store that the earlier pointer came from.
    movement = store()->getAnimationData("a")->getMovement("m");
    EXPECT_TRUE(movement->loop); // no "lp"
    EXPECT_EQ(movement->tweenEasing, 0);
}

// ---- Tracks ----------------------------------------------------------------------------------------------------

TEST_F(ArmatureXmlReaderTest, DurationsAreSummedAndTheTrackClosed)
{
    // Each frame starts where the durations before it end: 0, 2 and 2 + 3 = 5. The total of 9 is
    // both the track's duration and the index of the closing frame.
    read(document(rootTrack("<f dr=\"2\" x=\"1\"/><f dr=\"3\" x=\"2\"/><f dr=\"4\" x=\"3\" evt=\"end\"/>")));
    CCMovementBoneData *root = track("a", "m", "root");
    ASSERT_EQ(root->frameList.count(), 4u);
    EXPECT_EQ(root->getFrameData(0)->frameIndex, 0);
    EXPECT_EQ(root->getFrameData(1)->frameIndex, 2);
    EXPECT_EQ(root->getFrameData(2)->frameIndex, 5);
    EXPECT_EQ(root->duration, 9.0f);
    // The closing frame repeats the last key frame's numbers, here x 3 and duration 4. Its event
    // stays empty, so "end" belongs to one frame only.
    CCFrameData *closing = root->getFrameData(3);
    EXPECT_EQ(closing->frameIndex, 9);
    EXPECT_EQ(closing->x, 3.0f);
    EXPECT_EQ(closing->duration, 4);
    EXPECT_EQ(closing->eventName, ""); // strings are not copied
}

TEST_F(ArmatureXmlReaderTest, DelayIsOneLessWhenPositive)
{
    // 1.5 becomes 0.5 and 2 becomes 1, while zero and negative delays pass through unchanged. The
    // scale is set in each round to show that it is taken as written.
    struct Case
    {
        const char *dl;
        float delay;
    } cases[] = {{"1.5", 0.5f}, {"-0.5", -0.5f}, {"0", 0.0f}, {"2", 1.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dl);
        CCArmatureDataManager::purge();
        read(document(rootTrack("<f/>", std::string("dl=\"") + c.dl + "\" sc=\"2\"")));
        EXPECT_FLOAT_EQ(track("a", "m", "root")->delay, c.delay);
        EXPECT_EQ(track("a", "m", "root")->scale, 2.0f);
    }
}

TEST_F(ArmatureXmlReaderTest, SkewsAreMadeContinuous)
{
    // 170° and −170° are 20° apart the short way: the first frame moves down a turn.
    read(document(rootTrack("<f kX=\"170\"/><f kX=\"-170\"/>")));
    // The earlier frame is the one adjusted: 170° − 360° = −190°, which leaves 20° to the
    // following −170°. Without the shift, a tween between them would turn 340° the other way.
    const float first = frame("root", 0)->skewX;
    const float second = frame("root", 1)->skewX;
    EXPECT_NEAR(second - first, 20 * 0.017453292f, 1e-4);
    EXPECT_NEAR(first, 170 * 0.017453292f - 2 * M_PI, 1e-4);
}

TEST_F(ArmatureXmlReaderTest, ChildFramesTakeTheParentFrameCoveringTheirStart)
{
    // Parent key frames of durations 3 and 5 (rotated by 90° and then moved); child frames of durations
    // 4 and 4 at one stage point: the first is converted with the parent's first frame, the second
    // (starting at 4) with its second.
    read(document(rootTrack("<f dr=\"3\" x=\"10\" kX=\"90\" kY=\"90\"/><f dr=\"5\" x=\"100\" y=\"-50\"/>") +
                  "<b name=\"child\"><f dr=\"4\" x=\"30\" y=\"-40\"/><f dr=\"4\" x=\"30\" y=\"-40\"/></b>"));
    // Computes the expected position with the transform helper, which writes its result back into
    // the child. The child's y is 40 because the "-40" in the XML is negated on reading, and
    // parent values must be passed with that sign change already made.
    auto expected = [](float parentX, float parentY, float parentSkewX, float parentSkewY) {
        CCFrameData child;
        child.x = 30;
        child.y = 40;
        CCBaseData parent;
        parent.x = parentX;
        parent.y = parentY;
        parent.skewX = parentSkewX;
        parent.skewY = parentSkewY;
        CCTransformHelp::transformFromParent(child, parent);
        return std::make_pair(child.x, child.y);
    };
    // kY="90" is read as a negative skewY, hence the minus sign. The two skews then describe a
    // plain rotation.
    const auto withFirst = expected(10, 0, 90 * 0.017453292f, 90 * -0.017453292f);
    const auto withSecond = expected(100, 50, 0, 0);
    ASSERT_NE(frame("child", 1), nullptr);
    EXPECT_NEAR(frame("child", 0)->x, withFirst.first, 1e-3);
    EXPECT_NEAR(frame("child", 0)->y, withFirst.second, 1e-3);
    // The second parent frame has no rotation, so the result is plain subtraction: 30 − 100 = −70
    // and 40 − 50 = −10. Written out as numbers, it does not depend on the helper.
    EXPECT_NEAR(frame("child", 1)->x, -70.0f, 1e-3);
    EXPECT_NEAR(frame("child", 1)->y, -10.0f, 1e-3);
    // Ties the helper to the same hand-worked number, so that the expectation for the rotated
    // frame rests on more than the helper alone.
    EXPECT_NEAR(withSecond.first, -70.0f, 1e-3);
    // The first conversion turned the offset (20, 40) from the parent into its rotated axes.
    EXPECT_NEAR(std::hypot(frame("child", 0)->x, frame("child", 0)->y), std::hypot(20.0f, 40.0f), 1e-3);
    // A rotation keeps the length of an offset, so the check above would also pass for an offset
    // that was never turned. This one rules that out.
    EXPECT_GT(std::fabs(frame("child", 0)->x - 20.0f), 1.0f);
}

TEST_F(ArmatureXmlReaderTest, ChildFramesPastTheParentTrackKeepItsLastFrame)
{
    // The parent track ends at 2 and the second child frame starts at 5. It is still converted
    // with the parent's last key frame: 12 − 10 = 2.
    read(document(rootTrack("<f dr=\"2\" x=\"10\"/>") +
                  "<b name=\"child\"><f dr=\"5\" x=\"11\"/><f dr=\"1\" x=\"12\"/></b>"));
    EXPECT_NEAR(frame("child", 0)->x, 1.0f, 1e-4);
    EXPECT_NEAR(frame("child", 1)->x, 2.0f, 1e-4);
}

TEST_F(ArmatureXmlReaderTest, FirstTrackOfARepeatedNameCounts)
{
    // Had the second track replaced the first or been added to it, there would be more than two
    // frames.
    read(document(rootTrack("<f x=\"1\"/>") + rootTrack("<f x=\"2\"/><f x=\"3\"/>")));
    ASSERT_EQ(track("a", "m", "root")->frameList.count(), 2u); // one key frame and the closing one
    EXPECT_EQ(frame("root", 0)->x, 1.0f);
}

// ---- Exports outside the format ------------------------------------------------------------------------------

TEST_F(ArmatureXmlReaderTest, AnimationWithoutItsArmatureAndTracksOfUnknownBonesAreSkipped)
{
    // "ghost" has an animation but no armature. "nobody" stands before "root" in its movement, so
    // skipping an unknown bone must not end the walk over the tracks that follow.
    read("<skeleton><armatures><armature name=\"a\"><b name=\"root\"/></armature></armatures><animations>"
         "<animation name=\"ghost\"><mov name=\"m\"><b name=\"root\"><f/></b></mov></animation>"
         "<animation name=\"a\"><mov name=\"m\"><b name=\"nobody\"><f/></b><b name=\"root\"><f/></b></mov>"
         "</animation></animations></skeleton>");
    EXPECT_EQ(store()->getAnimationData("ghost"), nullptr);
    ASSERT_NE(store()->getAnimationData("a"), nullptr);
    EXPECT_EQ(track("a", "m", "nobody"), nullptr);
    EXPECT_NE(track("a", "m", "root"), nullptr);
}

TEST_F(ArmatureXmlReaderTest, SummedDurationsNeverOverflow)
{
    // The second frame starts at INT_MAX already, and adding to that must stay there instead of
    // wrapping to a negative index. The child track takes the parent walk through the same huge
    // values.
    read(document(rootTrack("<f dr=\"2147483647\"/><f dr=\"2147483647\"/><f dr=\"5\"/>") +
                  "<b name=\"child\"><f dr=\"2147483647\"/><f dr=\"2147483647\"/></b>"));
    EXPECT_EQ(frame("root", 1)->frameIndex, INT_MAX);
    EXPECT_EQ(frame("root", 2)->frameIndex, INT_MAX);
    EXPECT_EQ(frame("root", 3)->frameIndex, INT_MAX);
    // A float cannot hold INT_MAX exactly, so the expected value goes through the same rounding.
    EXPECT_EQ(track("a", "m", "root")->duration, static_cast<float>(INT_MAX));
    // Index 2 is the child's closing frame, so the walk along the parent reached its end.
    EXPECT_NE(frame("child", 2), nullptr);
}

TEST_F(ArmatureXmlReaderTest, MalformedContentAddsNothing)
{
    // In the mismatched document the armature and its bone come before the error, and still
    // nothing of them may reach the store.
    const char *documents[] = {
        "",
        "<skeleton><armatures><armature name=\"a\"><b name=\"root\"/></armatures></skeleton>", // mismatched
        "<?xml version=\"1.0\"?>",                                                              // no root
        "not xml at all",
    };
    for (const char *text : documents) {
        SCOPED_TRACE(text);
        read(text);
        // The store is not purged between rounds: a leftover from one document would also fail the
        // rounds after it.
        EXPECT_EQ(store()->getArmatureDatas()->count(), 0u);
        EXPECT_EQ(store()->getAnimationDatas()->count(), 0u);
    }
}

TEST_F(ArmatureXmlReaderTest, ContentEndsAtItsFirstZeroByte)
{
    std::string text = "<skeleton><armatures><armature name=\"a\"/></armatures></skeleton>";
    // The zero byte is appended as a one-character string because a literal converted from a C
    // string would stop at it. The document is complete before that byte, so the broken tag behind
    // it is not seen.
    read(text + std::string(1, '\0') + "<garbage");
    EXPECT_NE(store()->getArmatureData("a"), nullptr);
    CCArmatureDataManager::purge();
    // Here the zero byte cuts off the closing tags. What remains is malformed, so the armature is
    // not added although its own element was complete.
    read("<skeleton><armatures><armature name=\"a\"/>" + std::string(1, '\0') + "</armatures></skeleton>");
    EXPECT_EQ(store()->getArmatureData("a"), nullptr);
}

TEST_F(ArmatureXmlReaderTest, MissingNamesAndPivots)
{
    // An armature and a bone without names are stored under the empty name. The two textures cover
    // a pivot that is absent and a pivot whose height is missing.
    read("<skeleton><armatures><armature><b/></armature></armatures><TextureAtlas>"
         "<SubTexture name=\"nopivot\" width=\"10\" height=\"10\"/><SubTexture name=\"flat\" pX=\"1.5\" pY=\"3\" "
         "width=\"6\"/></TextureAtlas></skeleton>");
    CCArmatureData *armature = store()->getArmatureData("");
    ASSERT_NE(armature, nullptr);
    EXPECT_NE(armature->getBoneData(""), nullptr);
    EXPECT_EQ(store()->getTextureData("nopivot")->pivotX, 0.5f);
    EXPECT_EQ(store()->getTextureData("nopivot")->pivotY, 0.5f);
    EXPECT_EQ(store()->getTextureData("flat")->pivotX, 0.25f); // 1.5 / 6
    // Dividing pY by a missing height would be a division by zero, so y keeps 0.5 while x is still
    // computed from the width: each axis is decided on its own.
    EXPECT_EQ(store()->getTextureData("flat")->pivotY, 0.5f); // no height: kept
}

} // namespace
