// Armature records: defaults, copying, subtraction of key frames, colour and the movement list.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "Studio/Armature/datas/CCDatas.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Checks the armature records by value, without a scene or any loaded file. A table pairs a
// description with a lambda that builds its own records, calls one operation such as subtract,
// copy or addMovement, and compares fields afterwards. The single test at the end walks the table
// and runs the lambdas in order. They capture nothing and share only the setEasing helper, so a
// new case can go anywhere in the table. Where a record is created with new, the case also settles
// its reference counts.
struct RecordCase
{
    const char *name;
    std::function<void()> check;
};

// Replaces the frame's easing parameters and keeps count and array in step. The old array goes
// first; delete[] on null does nothing, so a frame without parameters is accepted too. The new
// array belongs to the frame from then on.
void setEasing(CCFrameData &frame, std::initializer_list<float> params)
{
    delete[] frame.easingParams;
    frame.easingParamCount = static_cast<int>(params.size());
    // An empty list becomes null, not a zero-length array, the same state that copying a count of
    // 0 has to produce.
    frame.easingParams = params.size() ? new float[params.size()] : nullptr;
    int i = 0;
    for (float p : params)
        frame.easingParams[i++] = p;
}

// All cases run under one test name, so the description is what identifies a failing one. An
// ASSERT inside a lambda leaves only that lambda; the cases after it still run.
const RecordCase kRecordCases[] = {
    {"fresh base data: white, opaque, no colour, unit scales",
     [] {
         CCBaseData data;
         ccColor4B c = data.getColor();
         EXPECT_EQ(c.r, 255);
         EXPECT_EQ(c.g, 255);
         EXPECT_EQ(c.b, 255);
         EXPECT_EQ(c.a, 255);
         // White and opaque are only the stored channel values; whether a colour is in use is told
         // by this flag alone.
         EXPECT_FALSE(data.useColor);
         EXPECT_EQ(data.scaleX, 1.0f);
         EXPECT_EQ(data.scaleY, 1.0f);
         EXPECT_EQ(data.skewX, 0.0f);
         CCFrameData frame;
         EXPECT_EQ(frame.duration, 1);
         EXPECT_TRUE(frame.tweenFrame);
         EXPECT_EQ(frame.blendFunc.src, 1u);
         EXPECT_EQ(frame.blendFunc.dst, 771u);
         // The base display record has no type of its own; the three derived records set theirs
         // when constructed.
         EXPECT_EQ(CCDisplayData().displayType, DISPLAY_UNSET);
         EXPECT_EQ(CCSpriteDisplayData().displayType, DISPLAY_SPRITE);
         EXPECT_EQ(CCArmatureDisplayData().displayType, DISPLAY_ARMATURE);
         EXPECT_EQ(CCParticleDisplayData().displayType, DISPLAY_PARTICLE);
         EXPECT_FLOAT_EQ(CCArmatureData().dataVersion, 0.1f);
         CCTextureData texture;
         EXPECT_EQ(texture.pivotX, 0.5f);
         EXPECT_EQ(texture.pivotY, 0.5f);
         CCMovementData movement;
         EXPECT_TRUE(movement.loop);
         EXPECT_EQ(movement.scale, 1.0f);
     }},
    {"subtract with limit: skews 3.0 to -3.0 come back by one turn",
     [] {
         CCBaseData from, to, diff;
         from.skewX = from.skewY = 3.0f;
         to.skewX = to.skewY = -3.0f;
         // The result is to minus from: -3.0 - 3.0 = -6.0, which lies below -π, so one turn is
         // added and 0.2831855 remains.
         diff.subtract(&from, &to, true);
         EXPECT_NEAR(diff.skewX, -6.0f + 6.2831855f, 1e-6);
         EXPECT_NEAR(diff.skewY, 0.2831855f, 1e-6);
         // The same diff is used again on purpose: the result overwrites the 0.2831855 from before
         // and does not add to it.
         diff.subtract(&from, &to, false);
         EXPECT_FLOAT_EQ(diff.skewX, -6.0f);
         EXPECT_FLOAT_EQ(diff.skewY, -6.0f);
         // The upper bound the other way round, and no change inside ±π.
         diff.subtract(&to, &from, true);
         EXPECT_NEAR(diff.skewX, 6.0f - 6.2831855f, 1e-6);
         from.skewX = 0.0f;
         to.skewX = 3.0f;
         diff.subtract(&from, &to, true);
         // 3.0 is still less than π (about 3.1416), so the limit leaves it alone.
         EXPECT_FLOAT_EQ(diff.skewX, 3.0f);
     }},
    {"subtract: position and scale differences, colour off without any useColor",
     [] {
         CCBaseData from, to, diff;
         from.x = 1;
         to.x = 4;
         to.y = -2;
         to.scaleX = 3;
         // An alpha that differs while neither side uses colour: the difference must come out as
         // 0, not as 10 - 255 = -245.
         to.a = 10;
         // Marker values, set before the call so that a write by subtract to either field would
         // show.
         diff.zOrder = 7;
         diff.tweenRotation = 5;
         diff.subtract(&from, &to, true);
         EXPECT_EQ(diff.x, 3.0f);
         EXPECT_EQ(diff.y, -2.0f);
         // 3 - 1, since from has the default scale of 1. In a difference a scale of 0 therefore
         // means no change, whereas a fresh record has 1.
         EXPECT_EQ(diff.scaleX, 2.0f);
         EXPECT_EQ(diff.scaleY, 0.0f);
         EXPECT_FALSE(diff.useColor);
         EXPECT_EQ(diff.a, 0);
         EXPECT_EQ(diff.r, 0);
         EXPECT_EQ(diff.zOrder, 7);        // left as it was
         EXPECT_EQ(diff.tweenRotation, 5); // left as it was
     }},
    {"subtract: useColor on from alone still gives colour differences",
     [] {
         CCBaseData from, to, diff;
         from.useColor = true;
         from.a = 100;
         from.r = 55;
         to.g = 5;
         diff.subtract(&from, &to, false);
         EXPECT_TRUE(diff.useColor);
         // The channels not set here are 255: a is 255 - 100, r is 255 - 55 and g is 5 - 255. The
         // fields are wider than a byte and signed, so -250 survives.
         EXPECT_EQ(diff.a, 155);
         EXPECT_EQ(diff.r, 200);
         EXPECT_EQ(diff.g, -250);
         EXPECT_EQ(diff.b, 0);
     }},
    {"subtract: colour differences of out-of-range components wrap instead of overflowing",
     [] {
         CCBaseData from, to, diff;
         // Without the flag the channels would be 0 and the wrap would not be reached.
         to.useColor = true;
         to.a = INT_MAX;
         from.a = -1;
         diff.subtract(&from, &to, false);
         // INT_MAX - (-1) is one past the largest int. Signed overflow is undefined in C++, so
         // subtract has to compute this in a way that defines the wrap to INT_MIN.
         EXPECT_EQ(diff.a, INT_MIN);
     }},
    {"subtract: tweenRotation 1 adds a turn to skewX and takes it from skewY",
     [] {
         CCBaseData from, to, diff;
         // The turn count is taken from the target frame. skewX becomes 0.5 + 6.2831853 and skewY
         // 0 - 6.2831853; with the limit off, neither is brought back towards ±π.
         to.tweenRotation = 1;
         to.skewX = 0.5f;
         diff.subtract(&from, &to, false);
         EXPECT_FLOAT_EQ(diff.skewX, static_cast<float>(0.5 + 2 * M_PI));
         EXPECT_FLOAT_EQ(diff.skewY, static_cast<float>(-2 * M_PI));
     }},
    {"setColor keeps useColor; getColor keeps the low bytes",
     [] {
         CCBaseData data;
         data.setColor(ccc4(1, 2, 3, 4));
         // A caller that wants the new colour to count has to set useColor itself.
         EXPECT_FALSE(data.useColor);
         EXPECT_EQ(data.r, 1);
         EXPECT_EQ(data.a, 4);
         // Values outside a byte are cut, not clamped: 263 is 256 + 7 and gives 7, while -1 has
         // all low bits set and gives 255.
         data.r = 256 + 7;
         data.g = -1;
         ccColor4B c = data.getColor();
         EXPECT_EQ(c.r, 7);
         EXPECT_EQ(c.g, 255);
         EXPECT_EQ(c.b, 3);
         EXPECT_EQ(c.a, 4);
     }},
    {"frame copy: timing, display, easing, blend and tween flag; never frameIndex or strings",
     [] {
         CCFrameData source, target;
         source.x = 3;
         source.useColor = true;
         source.r = 9;
         source.frameIndex = 40;
         // These values differ from the defaults of a fresh frame (duration 1, tweenFrame true,
         // blend 1 and 771), so a field that copy forgets shows up.
         source.duration = 6;
         source.displayIndex = -1;
         source.tweenEasing = 12;
         source.tweenFrame = false;
         source.blendFunc = {770, 1};
         source.eventName = "hit";
         source.movementName = "run";
         source.soundName = "s";
         source.soundEffectName = "e";
         setEasing(source, {0.1f, 0.2f, 0.3f, 0.4f});
         // Set beforehand to tell a field that copy leaves alone from one it resets.
         target.frameIndex = 3;
         target.eventName = "keep";
         target.copy(&source);
         EXPECT_EQ(target.x, 3.0f);
         EXPECT_TRUE(target.useColor);
         EXPECT_EQ(target.r, 9);
         EXPECT_EQ(target.duration, 6);
         EXPECT_EQ(target.displayIndex, -1);
         EXPECT_EQ(target.tweenEasing, 12);
         EXPECT_FALSE(target.tweenFrame);
         EXPECT_EQ(target.blendFunc.src, 770u);
         EXPECT_EQ(target.blendFunc.dst, 1u);
         ASSERT_EQ(target.easingParamCount, 4);
         // With a shared array, setEasing on one frame would delete the parameters under the
         // other.
         EXPECT_NE(target.easingParams, source.easingParams); // its own array
         EXPECT_EQ(target.easingParams[3], 0.4f);
         EXPECT_EQ(target.frameIndex, 3);
         EXPECT_EQ(target.eventName, "keep");
         EXPECT_EQ(target.movementName, "");
         EXPECT_EQ(target.soundName, "");
         EXPECT_EQ(target.soundEffectName, "");
     }},
    {"frame copy: a count of 0 clears the target's parameters",
     [] {
         CCFrameData source, target;
         setEasing(target, {1.0f, 2.0f});
         target.copy(&source);
         EXPECT_EQ(target.easingParamCount, 0);
         EXPECT_EQ(target.easingParams, nullptr);
     }},
    {"frame copy from plain base data copies only the base fields",
     [] {
         CCBaseData base;
         base.x = 2;
         CCFrameData target;
         target.duration = 9;
         // copy takes a base pointer and goes by what the object really is. A plain base record
         // has no timing to give, so the 9 stays.
         target.copy(&base);
         EXPECT_EQ(target.x, 2.0f);
         EXPECT_EQ(target.duration, 9);
     }},
    {"display copy: a sprite display copied from an armature display keeps its own skin",
     [] {
         CCSpriteDisplayData sprite;
         sprite.skinData.x = 5;
         CCArmatureDisplayData armature;
         armature.displayName = "child";
         sprite.copy(&armature);
         EXPECT_EQ(sprite.displayName, "child");
         // The type value is copied although the object is still a CCSpriteDisplayData, so
         // displayType does not prove which class a record has.
         EXPECT_EQ(sprite.displayType, DISPLAY_ARMATURE);
         EXPECT_EQ(sprite.skinData.x, 5.0f);
         CCSpriteDisplayData other;
         other.skinData.skewY = 1.5f;
         other.skinData.useColor = true;
         sprite.copy(&other);
         EXPECT_EQ(sprite.skinData.skewY, 1.5f);
         EXPECT_TRUE(sprite.skinData.useColor);
         // Between two sprite displays the skin is copied whole, so the earlier 5 is overwritten
         // by the other's default 0.
         EXPECT_EQ(sprite.skinData.x, 0.0f);
     }},
    {"addMovement twice with one name: one entry, two names",
     [] {
         CCAnimationData animation;
         CCMovementData *first = new CCMovementData();
         CCMovementData *second = new CCMovementData();
         first->name = second->name = "walk";
         // Movements are kept by name, but the name list is appended to without looking for
         // duplicates. Code that walks movementNames meets "walk" twice and gets the second
         // movement both times.
         animation.addMovement(first);
         animation.addMovement(second);
         EXPECT_EQ(animation.getMovementCount(), 1);
         ASSERT_EQ(animation.movementNames.size(), 2u);
         EXPECT_EQ(animation.movementNames[1], "walk");
         EXPECT_EQ(animation.getMovement("walk"), second);
         EXPECT_EQ(first->retainCount(), 1u); // replaced and released
         // Both objects still carry the reference from new. Releasing it ends the first one; the
         // second lives on through the animation's reference.
         first->release();
         second->release();
     }},
    {"bones and tracks are kept by name; a contour vertex holds the point",
     [] {
         CCArmatureData armature;
         CCBoneData *bone = new CCBoneData();
         bone->init();
         // The name has to be set before the bone is added, because the armature files the bone
         // under it.
         bone->name = "arm";
         armature.addBoneData(bone);
         // The armature holds its own reference, so the pointer stays valid for the comparison
         // below.
         bone->release();
         EXPECT_EQ(armature.getBoneData("arm"), bone);
         EXPECT_EQ(armature.getBoneData("leg"), nullptr);
         CCContourData contour;
         contour.init();
         CCPoint p(3, 4);
         contour.addVertex(&p);
         ASSERT_EQ(contour.vertexList.count(), 1u);
         CCContourVertex2 *v = static_cast<CCContourVertex2 *>(contour.vertexList.objectAtIndex(0));
         EXPECT_EQ(v->x, 3.0f);
         EXPECT_EQ(v->y, 4.0f);
         // The list holds the only reference, so the vertex goes away with the contour.
         EXPECT_EQ(v->retainCount(), 1u);
     }},
};

TEST(ArmatureRecords, Cases)
{
    for (const RecordCase &c : kRecordCases) {
        // The trace lasts for one pass of the loop, so a failure is reported with the name of its
        // own case.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

} // namespace
