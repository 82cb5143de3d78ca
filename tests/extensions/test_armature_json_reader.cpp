// The JSON armature export reader: the fixture exports of each data version, the version rules, and
// documents that are malformed, mistyped, deeply nested, truncated or overflowing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "ArmatureTestSupport.h"

using namespace tern2d;
using namespace tern2d::extension;
using namespace armaturetest;

namespace {

// Checks how JSON exports become armature records. Text comes from a fixture file or a literal,
// goes through readJson into the shared store, and the records are then looked up by name and
// compared. The data version decides most of the expectations: below 0.3 start frames are summed
// from durations, below 1.0 skews are made continuous, and from 1.1 on the "color" member is read.
// Tests that compare whole stores purge between two loads, since records otherwise accumulate. The
// later tests feed mistyped, malformed, deeply nested and overflowing input.
std::string fileText(const std::string &path)
{
    // Binary mode keeps the bytes as they are in the file. A path that cannot be opened gives an
    // empty string and no error, so a missing fixture shows up as records that are not found.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds short ways to load a fixture and to reach a track or a display in the store.
class ArmatureJsonReaderTest : public ArmatureStoreTest
{
protected:
    // The path is passed along with the text because the reader uses it too: a particle display's
    // name is built from the file's directory.
    void load(const char *name) { readJson(fileText(fixture(name)), fixture(name)); }

    // Finds a track by names, or returns null when the animation or the movement is absent, so
    // that a test can fail on an ASSERT before using the pointer. The first argument is the
    // animation's name, which the fixtures share with their armature.
    CCMovementBoneData *track(const char *armature, const char *movement, const char *bone)
    {
        CCAnimationData *animation = store()->getAnimationData(armature);
        if (!animation || !animation->getMovement(movement))
            return nullptr;
        return animation->getMovement(movement)->getMovementBoneData(bone);
    }
    // The cast is unchecked and relies on the list holding display records only. Tests that care
    // about the concrete class apply a dynamic_cast to the result.
    CCDisplayData *display(CCBoneData *bone, unsigned int index)
    {
        return static_cast<CCDisplayData *>(bone->displayDataList.objectAtIndex(index));
    }
};

// One full turn in radians, the step by which skews are shifted to make them continuous.
const float kTurn = static_cast<float>(2 * M_PI);

// ---- Data version 0.1 ---------------------------------------------------------------------------------------

TEST_F(ArmatureJsonReaderTest, Version01SumsDurationsAndClosesTheTrack)
{
    load("v01.ExportJson");
    CCMovementBoneData *root = track("v01", "walk", "root");
    ASSERT_NE(root, nullptr);
    // Two key frames in the file give three in the track, since below 0.3 a closing frame is
    // appended.
    ASSERT_EQ(root->frameList.count(), 3u);
    CCFrameData *first = root->getFrameData(0), *second = root->getFrameData(1), *closing = root->getFrameData(2);
    EXPECT_EQ(first->frameIndex, 0); // "fi" is not read below 0.3
    // The start is the sum of the durations before the frame: 0 for the first, 5 for the second
    // and 5 + 3 = 8 for the closing one, which is also the length of the track.
    EXPECT_EQ(second->frameIndex, 5);
    EXPECT_EQ(closing->frameIndex, 8);
    EXPECT_EQ(root->duration, 8.0f);
    EXPECT_EQ(first->duration, 5);
    EXPECT_EQ(second->duration, 3);
    // The closing frame copies the second's pose and timing.
    EXPECT_EQ(closing->x, 8.0f); // 4 × content scale 2
    EXPECT_FLOAT_EQ(closing->skewX, -3.0f);
    // Copied along with the pose; it does not count towards the track's length of 8.
    EXPECT_EQ(closing->duration, 3);
    EXPECT_EQ(closing->displayIndex, 2);
    // Below 1.0 skews are made continuous.
    EXPECT_NEAR(first->skewX, 3.0f - kTurn, 1e-5);
    EXPECT_FLOAT_EQ(second->skewX, -3.0f);
    EXPECT_EQ(root->delay, 0.25f);
    EXPECT_EQ(root->scale, 1.0f);
}

TEST_F(ArmatureJsonReaderTest, Version01KeyFrameMembers)
{
    load("v01.ExportJson");
    CCFrameData *first = track("v01", "walk", "root")->getFrameData(0);
    EXPECT_EQ(first->x, 2.0f);
    EXPECT_EQ(first->displayIndex, 1);
    EXPECT_EQ(first->tweenEasing, -1);
    EXPECT_EQ(first->blendFunc.src, 770u);
    EXPECT_EQ(first->blendFunc.dst, 1u);
    EXPECT_FALSE(first->tweenFrame);
    EXPECT_EQ(first->eventName, "step");
    ASSERT_EQ(first->easingParamCount, 4);
    EXPECT_FLOAT_EQ(first->easingParams[0], 0.1f);
    // An element without a usable number still takes its place, so the parameters after it keep
    // their positions.
    EXPECT_EQ(first->easingParams[1], 0.0f); // null element
    EXPECT_FLOAT_EQ(first->easingParams[3], 0.4f);
    CCFrameData *second = track("v01", "walk", "root")->getFrameData(1);
    EXPECT_EQ(second->easingParamCount, 0);
    // Without blend members in the file the frame has the same 1 and 771 as a freshly constructed
    // one.
    EXPECT_EQ(second->blendFunc.src, 1u);
    EXPECT_EQ(second->blendFunc.dst, 771u);
    EXPECT_TRUE(second->tweenFrame);
    EXPECT_EQ(second->eventName, "");
}

TEST_F(ArmatureJsonReaderTest, Version01MovementsBonesDisplaysAndTextures)
{
    load("v01.ExportJson");
    CCAnimationData *animation = store()->getAnimationData("v01");
    ASSERT_NE(animation, nullptr);
    // The names are compared as a list, so the order of the movements counts as well.
    ASSERT_EQ(animation->movementNames, (std::vector<std::string>{"walk", "idle"}));
    CCMovementData *walk = animation->getMovement("walk");
    EXPECT_EQ(walk->duration, 8);
    EXPECT_EQ(walk->scale, 0.5f);
    EXPECT_EQ(walk->durationTo, 2);
    EXPECT_EQ(walk->durationTween, 6);
    EXPECT_FALSE(walk->loop);
    EXPECT_EQ(walk->tweenEasing, 1);
    CCMovementData *idle = animation->getMovement("idle");
    EXPECT_EQ(idle->duration, 0);
    EXPECT_EQ(idle->scale, 1.0f); // "sc" without "dr" is not read
    EXPECT_FALSE(idle->loop);     // "lp" 1 is not JSON true

    CCArmatureData *armature = store()->getArmatureData("v01");
    ASSERT_NE(armature, nullptr);
    EXPECT_FLOAT_EQ(armature->dataVersion, 0.1f);
    CCBoneData *root = armature->getBoneData("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->x, 2.0f);
    EXPECT_EQ(root->y, 4.0f);
    EXPECT_EQ(root->zOrder, 1);
    EXPECT_EQ(root->skewX, 0.5f);
    EXPECT_EQ(root->skewY, 0.25f);
    EXPECT_EQ(root->scaleX, 2.0f);
    EXPECT_EQ(root->scaleY, 3.0f);
    EXPECT_EQ(root->parentName, "");
    CCBoneData *arm = armature->getBoneData("arm");
    EXPECT_EQ(arm->parentName, "root");
    ASSERT_EQ(arm->displayDataList.count(), 5u);

    // dynamic_cast tests the class that was really created, which the displayType value alone
    // would not show.
    CCSpriteDisplayData *skinned = dynamic_cast<CCSpriteDisplayData *>(display(arm, 0));
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->displayName, "arm.png");
    EXPECT_EQ(skinned->skinData.x, 6.0f);
    EXPECT_EQ(skinned->skinData.y, 8.0f);
    EXPECT_FLOAT_EQ(skinned->skinData.skewX, 0.1f);
    EXPECT_EQ(skinned->skinData.skewY, 1.0f); // skin skews default to 1.0
    EXPECT_EQ(skinned->skinData.scaleX, 0.5f);
    EXPECT_EQ(skinned->skinData.scaleY, 1.0f);
    CCSpriteDisplayData *bare = dynamic_cast<CCSpriteDisplayData *>(display(arm, 1));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->skinData.skewX, 0.0f); // no skin: the class defaults
    EXPECT_EQ(display(arm, 2)->displayType, DISPLAY_ARMATURE);
    EXPECT_EQ(display(arm, 2)->displayName, "sub");
    EXPECT_EQ(display(arm, 3)->displayType, DISPLAY_PARTICLE);
    // The plist name is joined to the directory of the file being read, so the record holds a path
    // that can be opened as it is.
    EXPECT_EQ(display(arm, 3)->displayName, fixture("fx.plist"));
    ASSERT_NE(dynamic_cast<CCSpriteDisplayData *>(display(arm, 4)), nullptr);
    // A type the reader does not know still produces a sprite record: the number is kept as it was
    // and the name stays empty.
    EXPECT_EQ(display(arm, 4)->displayType, 7);
    EXPECT_EQ(display(arm, 4)->displayName, "");

    CCTextureData *texture = store()->getTextureData("arm.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 32.0f);
    EXPECT_EQ(texture->height, 16.0f);
    EXPECT_EQ(texture->pivotX, 0.25f);
    EXPECT_EQ(texture->pivotY, 0.0f); // a missing pivot is 0, not the class's 0.5
    ASSERT_EQ(texture->contourDataList.count(), 1u);
    CCContourData *contour = static_cast<CCContourData *>(texture->contourDataList.objectAtIndex(0));
    ASSERT_EQ(contour->vertexList.count(), 3u);
    // The reader stores outline points in reverse, so this is the file's list from its last point
    // to its first. The content scale of 2 is not applied to them.
    const float expected[3][2] = {{10, 10}, {10, 0}, {0, 0}};
    for (unsigned int i = 0; i < 3; ++i) {
        CCContourVertex2 *v = static_cast<CCContourVertex2 *>(contour->vertexList.objectAtIndex(i));
        EXPECT_EQ(v->x, expected[i][0]) << i;
        EXPECT_EQ(v->y, expected[i][1]) << i;
    }
}

// ---- Versions 0.5, 1.0 and 1.1 ------------------------------------------------------------------------------

TEST_F(ArmatureJsonReaderTest, VersionRulesOfStartFramesSkewsAndColour)
{
    // One export per data version, with the values that depend on the version. What the versions
    // have in common is checked inside the loop.
    struct Case
    {
        const char *file;
        const char *name;
        // Skews of the first key frame after loading: shifted by a turn below version 1.0, as
        // written in the file from 1.0 on.
        float firstSkewX, firstSkewY;
        bool colour;
    };
    const Case cases[] = {
        {"v05.json", "v05", 3.0f - kTurn, -1.0f + kTurn, false},
        {"v10.ExportJson", "v10", 3.0f, -1.0f, false},
        {"v11.ExportJson", "v11", 3.0f, -1.0f, true},
    };
    // The files are loaded into one store without a purge; their armature names differ, so they do
    // not replace each other.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        load(c.file);
        CCMovementBoneData *body = track(c.name, "turn", "body");
        ASSERT_NE(body, nullptr);
        // From 0.3 on: "fi" start frames, durations 1, no track length, no closing frame.
        ASSERT_EQ(body->frameList.count(), 2u);
        EXPECT_EQ(body->getFrameData(0)->frameIndex, 0);
        EXPECT_EQ(body->getFrameData(1)->frameIndex, 4);
        EXPECT_EQ(body->getFrameData(0)->duration, 1);
        EXPECT_EQ(body->getFrameData(1)->duration, 1);
        // The length is summed only where start frames come from durations. With "fi" it stays 0.
        EXPECT_EQ(body->duration, 0.0f);
        EXPECT_NEAR(body->getFrameData(0)->skewX, c.firstSkewX, 1e-5);
        EXPECT_NEAR(body->getFrameData(0)->skewY, c.firstSkewY, 1e-5);
        EXPECT_FLOAT_EQ(body->getFrameData(1)->skewX, -3.0f);

        CCBoneData *bone = store()->getArmatureData(c.name)->getBoneData("body");
        ASSERT_NE(bone, nullptr);
        EXPECT_EQ(bone->useColor, c.colour);
        // Where the colour is not read, the bone keeps the class default of 255 in all channels
        // and useColor stays off.
        EXPECT_EQ(bone->a, c.colour ? 128 : 255);
        EXPECT_EQ(bone->r, c.colour ? 10 : 255);
        EXPECT_EQ(bone->g, c.colour ? 20 : 255);
        EXPECT_EQ(bone->b, 255);
        // An empty skin object: skin skews of 1.0.
        CCSpriteDisplayData *sprite = dynamic_cast<CCSpriteDisplayData *>(display(bone, 0));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->skinData.skewX, 1.0f);
        EXPECT_EQ(sprite->skinData.skewY, 1.0f);
    }
}

// Loads the same content with its members in another order and compares a text description of the
// whole store.
TEST_F(ArmatureJsonReaderTest, MemberOrderInTheFileChangesNothing)
{
    load("v05.json");
    const std::string inOrder = describeStore();
    // Guards the comparison below, which two empty stores would pass as well.
    ASSERT_NE(inOrder.find("armature v05"), std::string::npos);
    // Empties the store, so that the second description holds nothing left over from the first
    // load.
    CCArmatureDataManager::purge();
    load("v05_reordered.json");
    EXPECT_EQ(describeStore(), inOrder);
}

TEST_F(ArmatureJsonReaderTest, StartFramesFromVersionPointThreeOnAndDurationsBelow)
{
    // Exactly 0.3 reads start frames; a file without armatures reads with version 0, so durations.
    readJson(R"({"armature_data": [{"name": "a", "version": 0.3}],
                 "animation_data": [{"name": "a", "mov_data": [{"name": "m", "mov_bone_data": [
                     {"name": "b", "frame_data": [{"fi": 2, "dr": 9}, {"fi": 6}]}]}]}]})");
    CCMovementBoneData *b = track("a", "m", "b");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->frameList.count(), 2u);
    EXPECT_EQ(b->getFrameData(0)->frameIndex, 2);
    // The file says 9, but with start frames in use "dr" is not read and the default stays.
    EXPECT_EQ(b->getFrameData(0)->duration, 1);

    // The first frame starts at 0, the second at 2, and the closing one at 2 + 1 = 3.
    readJson(R"({"animation_data": [{"name": "n", "mov_data": [{"name": "m", "mov_bone_data": [
                     {"name": "b", "frame_data": [{"dr": 2}, {}]}]}]}]})");
    b = track("n", "m", "b");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->frameList.count(), 3u);
    EXPECT_EQ(b->getFrameData(1)->frameIndex, 2);
    EXPECT_EQ(b->getFrameData(2)->frameIndex, 3); // "dr" defaults to 1
    EXPECT_EQ(b->duration, 3.0f);
}

// The animation comes first in the text and the armatures after it, so the result also shows that
// decoding does not follow the order in the file.
TEST_F(ArmatureJsonReaderTest, TheLastArmaturesVersionSteersTheAnimations)
{
    // Animations are decoded after all armatures, with the version the last one set.
    readJson(R"({"animation_data": [{"name": "a", "mov_data": [{"name": "m", "mov_bone_data": [
                     {"name": "b", "frame_data": [{"fi": 3, "dr": 9}]}]}]}],
                 "armature_data": [{"name": "old", "version": 0.1}, {"name": "new", "version": 1.1}]})");
    CCMovementBoneData *b = track("a", "m", "b");
    ASSERT_NE(b, nullptr);
    // With the 0.1 of "old" the frame would start at 0 and a closing frame would follow it, making
    // two. One frame starting at 3 shows that 1.1 was used.
    ASSERT_EQ(b->frameList.count(), 1u);
    EXPECT_EQ(b->getFrameData(0)->frameIndex, 3);
    // The version that steers the animations is shared, but each of the two armatures also keeps
    // its own.
    EXPECT_FLOAT_EQ(store()->getArmatureData("old")->dataVersion, 0.1f);
}

// Covers the older form, in which a key frame is itself an array and its first element carries the
// colour.
TEST_F(ArmatureJsonReaderTest, BelowVersionOnePointOneTheColourIsAnArrayNodesFirstElement)
{
    readJson(R"({"armature_data": [{"name": "a", "version": 0.5}],
                 "animation_data": [{"name": "a", "mov_data": [{"name": "m", "mov_bone_data": [
                     {"name": "b", "frame_data": [[{"a": 7, "g": 3}], {"color": {"a": 1}}, [5]]}]}]}]})");
    CCMovementBoneData *b = track("a", "m", "b");
    ASSERT_NE(b, nullptr);
    // Three frames and no closing one, because 0.5 is above the 0.3 limit.
    ASSERT_EQ(b->frameList.count(), 3u);
    EXPECT_TRUE(b->getFrameData(0)->useColor);
    EXPECT_EQ(b->getFrameData(0)->a, 7);
    EXPECT_EQ(b->getFrameData(0)->g, 3);
    // A channel that the colour object leaves out stays at 255.
    EXPECT_EQ(b->getFrameData(0)->r, 255);
    EXPECT_FALSE(b->getFrameData(1)->useColor); // "color" is not read before 1.1
    EXPECT_FALSE(b->getFrameData(2)->useColor); // a first element that is no object is no colour
}

// A scale of 0.5 halves bone and skin positions, so 4 becomes 2 and -6 becomes -3. Scale factors,
// texture sizes and outline points have to come through unchanged.
TEST_F(ArmatureJsonReaderTest, ContentScaleMultipliesNodeAndSkinPositionsOnly)
{
    readJson(R"({"content_scale": 0.5, "armature_data": [{"name": "a", "version": 1.1, "bone_data": [
                    {"name": "b", "x": 4, "y": -6, "cX": 3, "display_data": [
                        {"name": "s", "skin_data": [{"x": 2, "y": 8, "cY": 4}]}]}]}],
                 "texture_data": [{"name": "t", "width": 10, "contour_data": [{"vertex": [{"x": 4, "y": 2}]}]}]})");
    CCBoneData *bone = store()->getArmatureData("a")->getBoneData("b");
    EXPECT_EQ(bone->x, 2.0f);
    EXPECT_EQ(bone->y, -3.0f);
    EXPECT_EQ(bone->scaleX, 3.0f);
    CCSpriteDisplayData *sprite = static_cast<CCSpriteDisplayData *>(display(bone, 0));
    EXPECT_EQ(sprite->skinData.x, 1.0f);
    EXPECT_EQ(sprite->skinData.y, 4.0f);
    EXPECT_EQ(sprite->skinData.scaleY, 4.0f);
    CCTextureData *texture = store()->getTextureData("t");
    EXPECT_EQ(texture->width, 10.0f);
    CCContourData *contour = static_cast<CCContourData *>(texture->contourDataList.objectAtIndex(0));
    EXPECT_EQ(static_cast<CCContourVertex2 *>(contour->vertexList.objectAtIndex(0))->x, 4.0f);
}

TEST_F(ArmatureJsonReaderTest, RecordsAreRecordedUnderTheContextsFileName)
{
    // The name "a" appears twice among the armatures. The store keeps one record under it, but the
    // file's list names both.
    readJson(R"({"armature_data": [{"name": "a"}, {"name": "a"}], "animation_data": [{"name": "a"}],
                 "texture_data": [{"name": "t"}]})",
             "dir/file.json");
    const CCRelativeData *data = store()->getRelativeData("dir/file.json");
    EXPECT_EQ(data->armatures, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(data->animations, (std::vector<std::string>{"a"}));
    EXPECT_EQ(data->textures, (std::vector<std::string>{"t"}));
    // Records are handed over completely: if the reader kept a reference of its own, the count
    // would be 2 and the record would outlive a purge.
    EXPECT_EQ(store()->getArmatureData("a")->retainCount(), 1u); // the store holds the only reference
}

// ---- Bad input ----------------------------------------------------------------------------------------------

TEST_F(ArmatureJsonReaderTest, MistypedMembersReadAsMissing)
{
    // The text is valid JSON, so it parses; only the types are wrong. A member of the wrong type
    // falls back to its default and reading goes on with the next one, which is why the rest of
    // the document can still be checked.
    readJson(R"({"content_scale": "2", "armature_data": [
                    {"name": 12, "version": "1.1", "bone_data": [
                        {"name": "b", "x": "5", "z": 1.5, "kX": true, "parent": 3, "color": {"a": 9},
                         "display_data": [{"displayType": "1", "name": "s", "skin_data": {"kX": 4}},
                                          {"displayType": 0, "skin_data": [7]},
                                          {"displayType": 2, "plist": null}]},
                        7, "bone", null]},
                    {"name": "n", "bone_data": {"name": "x"}}],
                 "animation_data": [{"name": "a", "mov_data": {"name": "m"}},
                    {"name": "m2", "mov_data": [{"name": "m", "dr": "8", "lp": "true",
                        "mov_bone_data": [{"name": "b", "frame_data": 3}, {"name": "c", "frame_data": [
                            {"dr": "4", "twEP": [1, "x", {}, null], "evt": 5, "bd_src": -1}]}]}]}],
                 "texture_data": [{"name": "t", "width": [], "pX": "0.5", "contour_data": [{"vertex": [3, {"x": "1"}]}]}],
                 "config_file_path": "sheet.png"})");

    // The name 12 is a number and reads as an empty string, and the armature is stored under that.
    CCArmatureData *unnamed = store()->getArmatureData("");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_FLOAT_EQ(unnamed->dataVersion, 0.1f);
    CCBoneData *b = unnamed->getBoneData("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 0.0f);
    EXPECT_EQ(b->zOrder, 1); // a fraction truncates
    EXPECT_EQ(b->skewX, 0.0f);
    EXPECT_EQ(b->parentName, "");
    EXPECT_FALSE(b->useColor); // version "1.1" is no number: 0.1, where "color" is not read
    ASSERT_EQ(b->displayDataList.count(), 3u);
    CCSpriteDisplayData *first = dynamic_cast<CCSpriteDisplayData *>(display(b, 0));
    ASSERT_NE(first, nullptr); // "displayType" "1" reads as the default 0
    EXPECT_EQ(first->skinData.skewX, 0.0f); // a skin object, not an array: no skin
    EXPECT_EQ(static_cast<CCSpriteDisplayData *>(display(b, 1))->skinData.skewX, 0.0f);
    EXPECT_EQ(display(b, 2)->displayName, ""); // no base path, no plist
    // Array elements of other types make bones of defaults.
    EXPECT_NE(unnamed->getBoneData(""), nullptr);
    // An object in place of the array gives no bones, but the armature itself is still stored.
    EXPECT_EQ(store()->getArmatureData("n")->boneDataDictionary.count(), 0u);

    EXPECT_EQ(store()->getAnimationData("a")->getMovementCount(), 0);
    CCMovementData *m = store()->getAnimationData("m2")->getMovement("m");
    ASSERT_NE(m, nullptr);
    // A number in quotes is not converted: "8" gives 0.
    EXPECT_EQ(m->duration, 0);
    EXPECT_FALSE(m->loop);
    EXPECT_EQ(m->getMovementBoneData("b")->frameList.count(), 0u); // no frames, so no closing frame
    CCMovementBoneData *c = m->getMovementBoneData("c");
    // One key frame plus the closing one: the last armature has no version, so the default of 0.1
    // applies.
    ASSERT_EQ(c->frameList.count(), 2u);
    CCFrameData *frame = c->getFrameData(0);
    EXPECT_EQ(frame->duration, 1);
    EXPECT_EQ(frame->eventName, "");
    // The value ends up in an unsigned field, where -1 becomes the largest GLenum.
    EXPECT_EQ(frame->blendFunc.src, static_cast<GLenum>(-1));
    // The count is the length of the array, whatever its elements are. The three that are not
    // numbers become 0.
    ASSERT_EQ(frame->easingParamCount, 4);
    EXPECT_EQ(frame->easingParams[0], 1.0f);
    EXPECT_EQ(frame->easingParams[1], 0.0f);
    EXPECT_EQ(frame->easingParams[2], 0.0f);
    EXPECT_EQ(frame->easingParams[3], 0.0f);

    CCTextureData *t = store()->getTextureData("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 0.0f);
    EXPECT_EQ(t->pivotX, 0.0f);
    CCContourData *contour = static_cast<CCContourData *>(t->contourDataList.objectAtIndex(0));
    // The number 3 and the object with a quoted "x" each produce a vertex at the default position.
    ASSERT_EQ(contour->vertexList.count(), 2u);
    EXPECT_EQ(static_cast<CCContourVertex2 *>(contour->vertexList.objectAtIndex(0))->x, 0.0f);
}

TEST_F(ArmatureJsonReaderTest, EmptyMalformedOrNonObjectContentAddsNothing)
{
    // Half of a valid export: it begins correctly and then stops in the middle of the document.
    const std::string truncated = fileText(fixture("v11.ExportJson"));
    // Some of these hold a complete armature ahead of the fault. The last one is built with an
    // explicit length, because otherwise the string would end at its zero byte.
    const std::string contents[] = {
        "",
        "not json",
        "[1, 2, 3]",
        "\"armature_data\"",
        truncated.substr(0, truncated.size() / 2),
        R"({"armature_data": [{"name": "a"}]} trailing)",
        R"({"armature_data": [{"name": "a", "version": 1e400}]})", // a number no double holds
        std::string("{\"armature_data\": [{\"name\": \"a\"\0}]}", 34),
    };
    for (const std::string &content : contents) {
        // Shortened so that the half export does not fill the failure output. For the empty string
        // substr(0, 40) is valid and gives an empty trace.
        SCOPED_TRACE(content.substr(0, 40));
        readJson(content, "bad.json");
        // Reading is all or nothing: the armature "a" that precedes the trailing text must not
        // reach the store.
        EXPECT_EQ(describeStore(), "");
        EXPECT_TRUE(store()->getRelativeData("bad.json")->armatures.empty());
    }
}

TEST_F(ArmatureJsonReaderTest, ContentIsReadUpToItsFirstZeroByte)
{
    std::string content = R"({"armature_data": [{"name": "kept"}]})";
    // The zero byte is added as a string of length 1, since a "\0" literal would be appended as
    // nothing. What comes before it is a complete document by itself.
    content += std::string(1, '\0') + R"(, "more": [{"name": "lost"}]})";
    readJson(content);
    EXPECT_NE(store()->getArmatureData("kept"), nullptr);
    EXPECT_EQ(describeStore().find("lost"), std::string::npos);
}

TEST_F(ArmatureJsonReaderTest, DeepNestingParsesWithoutRecursion)
{
    // A member nested far deeper than a recursive parser's stack could follow is skipped like any unknown
    // member, and the records are those of the same file without it.
    const int depth = 1000000;
    // Version 1.1 and one bone, just enough for the description to have something to compare.
    const std::string records = R"("armature_data": [{"name": "a", "version": 1.1, "bone_data": [{"name": "b"}]}])";
    readJson("{" + records + "}");
    const std::string plain = describeStore();
    // Makes sure there is something to compare with; otherwise two failed loads would look equal.
    ASSERT_NE(plain, "");
    CCArmatureDataManager::purge();

    // The deep member comes before the records, so the parser has to get through a million open
    // and closed arrays before it reaches them.
    readJson("{\"deep\": " + std::string(depth, '[') + std::string(depth, ']') + ", " + records + "}");
    EXPECT_EQ(describeStore(), plain);
    CCArmatureDataManager::purge();

    readJson(std::string(depth, '{')); // malformed and deep
    EXPECT_EQ(describeStore(), "");
}

TEST_F(ArmatureJsonReaderTest, SummedDurationsStopAtTheIntegerLimit)
{
    // In track "b" the starts would be 0, 2147483647, 4294967294 and 4294967299. Sums past the
    // limit are held at INT_MAX, so the last three are equal.
    readJson(R"({"animation_data": [{"name": "a", "mov_data": [{"name": "m", "mov_bone_data": [
                    {"name": "b", "frame_data": [{"dr": 2147483647}, {"dr": 2147483647}, {"dr": 5}]},
                    {"name": "n", "frame_data": [{"dr": -2147483648}, {"dr": -2147483648}]}]}]}]})");
    CCMovementData *m = store()->getAnimationData("a")->getMovement("m");
    CCMovementBoneData *b = m->getMovementBoneData("b");
    ASSERT_EQ(b->frameList.count(), 4u);
    EXPECT_EQ(b->getFrameData(0)->frameIndex, 0);
    EXPECT_EQ(b->getFrameData(1)->frameIndex, INT_MAX);
    EXPECT_EQ(b->getFrameData(2)->frameIndex, INT_MAX);
    EXPECT_EQ(b->getFrameData(3)->frameIndex, INT_MAX);
    // A float cannot hold 2147483647 and rounds it to 2147483648, so the expected value goes
    // through the same conversion.
    EXPECT_EQ(b->duration, static_cast<float>(INT_MAX));
    CCMovementBoneData *n = m->getMovementBoneData("n");
    // The lower end behaves alike: the first sum is exactly INT_MIN, and adding -2147483648 once
    // more leaves it there.
    EXPECT_EQ(n->getFrameData(1)->frameIndex, INT_MIN);
    EXPECT_EQ(n->getFrameData(2)->frameIndex, INT_MIN);
}

} // namespace
