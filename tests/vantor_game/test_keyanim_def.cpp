// Animation files written by tools/make_keyanim.py read back into definitions: header, images, the frame
// parts, labels, the cache's keys and unloading, and hostile or truncated files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KeyAnimDefMgr.h"
#include "KeyAnimSprite.h"
#include "KeyAnimTestFixture.h"

using namespace KeyAnim;
using datafiletest::KeyAnimTest;

namespace {

using KeyAnimDefTest = KeyAnimTest;

// The tests share this one cache, and those that count definitions rely on it being empty when
// they start: two successful loads must give a count of exactly 2.
KeyAnimDefMgr &cache()
{
    return *KeyAnimDefMgr::GetInstance();
}

// Checks the six upper entries of a transform and its bottom row.
void expectMatrix(const KeyAnimTransform &t, float m00, float m01, float m02, float m10, float m11, float m12)
{
    const KeyAnimMatrix3 &m = t.matrix;
    // The two upper rows come from divisions or sines, so they pass within float rounding; m02 and
    // m12 hold the translation in pixels. The bottom row must match 0, 0, 1 exactly.
    EXPECT_FLOAT_EQ(m.m00, m00);
    EXPECT_FLOAT_EQ(m.m01, m01);
    EXPECT_FLOAT_EQ(m.m02, m02);
    EXPECT_FLOAT_EQ(m.m10, m10);
    EXPECT_FLOAT_EQ(m.m11, m11);
    EXPECT_FLOAT_EQ(m.m12, m12);
    EXPECT_EQ(m.m20, 0.0f);
    EXPECT_EQ(m.m21, 0.0f);
    EXPECT_EQ(m.m22, 1.0f);
}

// Keeps the order in which the frame stores its objects, so comparing the result with a list
// checks the ordering as well as the membership.
std::vector<int> objectNumbers(const KeyAnimFrame &frame)
{
    std::vector<int> numbers;
    for (const KeyAnimObject &o : frame.objects)
        numbers.push_back(o.objectNumber);
    return numbers;
}

// `count` frames, the ones named in `labels` carrying that label.
std::string framesWithLabels(int count, const std::vector<std::pair<int, std::string>> &labels)
{
    std::string json = "[";
    for (int k = 0; k < count; ++k) {
        // A frame without a label becomes an empty object, which changes nothing on display. The
        // label text goes into the JSON unescaped, so it must not contain quotes or backslashes.
        std::string frame = "{}";
        for (const auto &label : labels)
            if (label.first == k)
                frame = "{\"label\": \"" + label.second + "\"}";
        json += (k ? ", " : "") + frame;
    }
    return json + "]";
}

// One animation covers the frame parts in turn. Each frame starts from what the previous one left
// on display, so changing an early frame of the JSON also changes what the later blocks must
// expect.
TEST_F(KeyAnimDefTest, AWrittenFileReadsBackIntoTheWritersInput)
{
    image("anims/body.png", 32, 16);
    image("anims/arm.png", 8, 20);
    anim("anims/walk.anim", R"({
        "frame_rate": 24, "rect": [-210, 410, 1290, 655],
        "images": [
            {"name": "body", "width": 32, "height": 16, "tx": -320, "ty": 160},
            {"name": "arm.png", "width": 8, "height": 20, "matrix": [655360, 131072, -131072, 2621440], "tx": 5, "ty": -7}],
        "frames": [
            {"add": [{"object": 3, "image": 1}, {"object": 1, "image": 0}],
             "move": [{"object": 1, "x": 200, "y": -40, "colour": [10, 20, 30, 40]},
                      {"object": 3, "rotation": 500, "x": 1, "y": 2}]},
            {"move": [{"object": 1, "matrix": [32768, 65536, -131072, 196608], "x": 100000, "y": -5}]},
            {"add": [{"object": 1, "image": 1}]},
            {"move": [{"object": 9, "matrix": [65536, 0, 0, 65536], "rotation": 100, "x": 5, "y": 5,
                       "colour": [1, 2, 3, 4], "long": true},
                      {"object": 3, "matrix": [131072, 0, 0, 131072], "rotation": 1000, "x": 40, "y": 60}]},
            {"move": [{"object": 3, "x": 0, "y": 20}]},
            {"remove": [7, -1, 3]}]})");

    const KeyAnimMainDef *def = cache().Load_GetKeyAnimMainDef("anims/walk.anim");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->frameRate, 24);
    // Twentieths of a pixel, truncated toward zero.
    EXPECT_EQ(def->x, -10);
    // 410 / 20 = 20.5 gives 20, 1290 gives 64 and 655 gives 32. The negative x tells truncation
    // from rounding down: -210 / 20 = -10.5 gives -10, not -11.
    EXPECT_EQ(def->y, 20);
    EXPECT_EQ(def->width, 64);
    EXPECT_EQ(def->height, 32);

    ASSERT_EQ(def->images.size(), 2u);
    EXPECT_EQ(def->images[0].imageName, "body");
    EXPECT_EQ(def->images[0].width, 32);
    EXPECT_EQ(def->images[0].height, 16);
    // No matrix in the JSON means an identity linear part; tx -320 / 20 = -16 and ty 160 / 20 = 8.
    // For the next image 655360 / 1310720 = 0.5 and 2621440 / 1310720 = 2, while b = 131072
    // becomes -0.1 in m01 and c = -131072 becomes 0.1 in m10.
    expectMatrix(def->images[0].transform, 1, 0, -16, 0, 1, 8);
    // a, -b, -c, d over 1310720; tx, ty over 20.
    expectMatrix(def->images[1].transform, 0.5f, -0.1f, 0.25f, 0.1f, 2, -0.35f);
    // The images load from the file's directory.
    EXPECT_EQ(KeyAnimSpriteMgr::GetInstance()->GetSprite(def->images[0].spriteId)->GetName(), "anims/body");
    // The sprite keeps the name as the animation file spells it, with or without the extension,
    // behind the directory of that file.
    EXPECT_EQ(KeyAnimSpriteMgr::GetInstance()->GetSprite(def->images[1].spriteId)->GetName(), "anims/arm.png");

    ASSERT_EQ(def->frames.size(), 6u);
    EXPECT_EQ(def->firstFrame, 0);
    // The last frame is inclusive, so it is the frame count less one.
    EXPECT_EQ(def->lastFrame, 5);
    EXPECT_TRUE(def->labels.empty());

    {
        SCOPED_TRACE("frame 0: adds, a short move with colour, a rotation");
        const KeyAnimFrame &f = def->frames[0];
        // The file adds object 3 before object 1, yet the frame lists them by ascending number.
        // The indexes below depend on that: objects[0] is object 1 and objects[1] is object 3.
        ASSERT_EQ(objectNumbers(f), (std::vector<int>{1, 3}));
        EXPECT_EQ(f.objects[0].imageNumber, 0);
        // 200 / 20 = 10 and -40 / 20 = -2.
        expectMatrix(f.objects[0].transform, 1, 0, 10, 0, 1, -2);
        EXPECT_EQ(f.objects[0].color, Color(10, 20, 30, 40));
        const float theta = 500 / 1000.0f;
        // Rotation is stored in thousandths of a radian, so 500 is 0.5. The sine is positive in
        // m01 and negative in m10; swapping the two would turn the object the other way.
        expectMatrix(f.objects[1].transform, std::cos(theta), std::sin(theta), 0.05f, -std::sin(theta), std::cos(theta), 0.1f);
        EXPECT_EQ(f.objects[1].imageNumber, 1);
        // The move of object 3 carries no colour, so it still has the white its add gave it.
        EXPECT_EQ(f.objects[1].color, Color(255, 255, 255, 255));
    }
    {
        SCOPED_TRACE("frame 1: a matrix and a long position; no colour bit keeps the colour");
        const KeyAnimObject &o = def->frames[1].objects[0];
        // Matrix entries of a move are divided by 65536, not by 1310720 as those of an image:
        // 32768 gives 0.5, 196608 gives 3, and the two middle ones change sign, 65536 to -1 and
        // -131072 to 2. The position 100000 / 20 = 5000 is too large for a 16-bit field, hence the
        // long form.
        expectMatrix(o.transform, 0.5f, -1, 5000, 2, 3, -0.25f);
        EXPECT_EQ(o.color, Color(10, 20, 30, 40));
        // Each frame is a snapshot of its own.
        expectMatrix(def->frames[0].objects[0].transform, 1, 0, 10, 0, 1, -2);
    }
    {
        SCOPED_TRACE("frame 2: adding a shown object keeps its transform and resets its colour");
        const KeyAnimObject &o = def->frames[2].objects[0];
        // The second add of object 1 swaps its image from 0 to 1 without creating another record.
        EXPECT_EQ(o.imageNumber, 1);
        expectMatrix(o.transform, 0.5f, -1, 5000, 2, 3, -0.25f);
        EXPECT_EQ(o.color, Color(255, 255, 255, 255));
    }
    {
        SCOPED_TRACE("frame 3: a move of an absent object consumes its parts; matrix and rotation read the matrix");
        // Object 9 was never added, but its matrix, position and colour still have to be read
        // past. Otherwise the move of object 3 behind it would start at the wrong byte. The move
        // must not create object 9 either.
        ASSERT_EQ(objectNumbers(def->frames[3]), (std::vector<int>{1, 3}));
        // 131072 / 65536 = 2 on the diagonal, with the rotation of 1000 ignored because a matrix
        // is present; 40 / 20 = 2 and 60 / 20 = 3.
        expectMatrix(def->frames[3].objects[1].transform, 2, 0, 2, 0, 2, 3);
    }
    {
        SCOPED_TRACE("frame 4: no matrix and no rotation give the identity linear part");
        // The scale of 2 from frame 3 does not carry over: a move sets the whole transform, here
        // with y = 20 / 20 = 1.
        expectMatrix(def->frames[4].objects[1].transform, 1, 0, 0, 0, 1, 1);
        EXPECT_EQ(def->frames[4].objects[1].color, Color(255, 255, 255, 255));
    }
    {
        SCOPED_TRACE("frame 5: removes of absent objects (a negative number too) change nothing");
        // The removal of object 3 comes last in the list, so it also shows that the two absent
        // numbers before it did not stop the reading.
        EXPECT_EQ(objectNumbers(def->frames[5]), (std::vector<int>{1}));
    }
}

TEST_F(KeyAnimDefTest, ObjectsAbove1023KeepTheirAddTimeTransform)
{
    // Object 476 is added as well, so that the shortened number of the move has something to hit.
    // Without it the move would name an absent object and the mix-up would not show.
    anim("high.anim", R"({"frames": [
        {"add": [{"object": 1500, "image": 0}, {"object": 476, "image": 0}],
         "move": [{"object": 1500, "x": 20, "y": 40}]},
        {"remove": [1500]}]})");
    const KeyAnimMainDef *def = cache().Load_GetKeyAnimMainDef("high.anim");
    ASSERT_NE(def, nullptr);
    // Adds keep the full number: 1500 and 476 stay two separate objects, in ascending order.
    ASSERT_EQ(objectNumbers(def->frames[0]), (std::vector<int>{476, 1500}));
    // The move's 10-bit number names 1500 - 1024 = 476.
    expectMatrix(def->frames[0].objects[0].transform, 1, 0, 1, 0, 1, 2);
    // Object 1500 never receives the 20, 40 of its move and stays where its add put it, at the
    // origin.
    expectMatrix(def->frames[0].objects[1].transform, 1, 0, 0, 0, 1, 0);
    // Removes carry the full number too, so 1500 goes and 476 stays.
    EXPECT_EQ(objectNumbers(def->frames[1]), (std::vector<int>{476}));
}

TEST_F(KeyAnimDefTest, LabelsCutTheTimelineIntoSections)
{
    // A section runs to the end of the file when no label follows: 40 frames with a label at 10
    // give 10 to 39. Frames 0 to 9 come before the label and belong to no section.
    anim("one.anim", "{\"frames\": " + framesWithLabels(40, {{10, "run"}}) + "}");
    const KeyAnimMainDef *one = cache().Load_GetKeyAnimMainDef("one.anim");
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->labels.size(), 1u);
    EXPECT_EQ(one->labels[0].name, "run");
    EXPECT_EQ(one->labels[0].firstFrame, 10);
    EXPECT_EQ(one->labels[0].lastFrame, 39);

    anim("three.anim", "{\"frames\": " + framesWithLabels(8, {{0, "a"}, {3, "b"}, {5, "c"}}) + "}");
    const KeyAnimMainDef *three = cache().Load_GetKeyAnimMainDef("three.anim");
    ASSERT_NE(three, nullptr);
    ASSERT_EQ(three->labels.size(), 3u);
    // Each section ends one frame before the next label, so labels at 0, 3 and 5 give 0-2 and 3-4,
    // and the last one runs to frame 7 of the 8.
    const int expected[3][2] = {{0, 2}, {3, 4}, {5, 7}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three->labels[i].firstFrame, expected[i][0]) << i;
        EXPECT_EQ(three->labels[i].lastFrame, expected[i][1]) << i;
    }

    // Labels are ordered by first frame alone; these two have no names set. The order is strict,
    // so a label is not less than itself, which a sort needs of its comparison.
    KeyAnimLabel early, late;
    early.firstFrame = 2;
    late.firstFrame = 9;
    EXPECT_TRUE(KeyAnimLabelLess(early, late));
    EXPECT_FALSE(KeyAnimLabelLess(late, early));
    EXPECT_FALSE(KeyAnimLabelLess(early, early));
}

TEST_F(KeyAnimDefTest, TheCacheIsKeyedByTheExactPathAndRefusesOtherVersions)
{
    anim("a.anim", R"({"frame_rate": 10})");
    anim("v2.anim", R"({"version": 2})");
    anim("magic.anim", R"({"magic": 305419896})");
    KeyAnimMainDef *plain = cache().Load_GetKeyAnimMainDef("a.anim");
    // This names the same file on disk, but the path is compared as text and not normalised, so
    // the file is read a second time into a definition of its own.
    KeyAnimMainDef *dotted = cache().Load_GetKeyAnimMainDef("./a.anim");
    ASSERT_TRUE(plain && dotted);
    EXPECT_NE(plain, dotted);
    EXPECT_EQ(cache().GetDefCount(), 2u);
    EXPECT_EQ(cache().Load_GetKeyAnimMainDef("a.anim"), plain) << "fetched again, not read again";

    for (const char *refused : {"v2.anim", "magic.anim", "missing.anim", "", "."}) {
        SCOPED_TRACE(refused);
        // Both ways of loading are tried on each path. A refusal must leave no entry behind, or
        // the count would rise above the two definitions loaded before.
        EXPECT_FALSE(cache().LoadKeyAnimMainDef(refused));
        EXPECT_EQ(cache().Load_GetKeyAnimMainDef(refused), nullptr);
        EXPECT_EQ(cache().GetDefCount(), 2u);
        EXPECT_EQ(cache().FindKeyAnimMainDef(refused), nullptr);
    }
    // The lookup still returns the same pointer, so the refused loads neither moved nor replaced
    // the definitions already held.
    EXPECT_EQ(cache().FindKeyAnimMainDef("a.anim"), plain);
}

TEST_F(KeyAnimDefTest, UnloadingReadsTheFileAgainOnTheNextFetch)
{
    anim("a.anim", R"({"frame_rate": 10})");
    ASSERT_EQ(cache().Load_GetKeyAnimMainDef("a.anim")->frameRate, 10);
    anim("a.anim", R"({"frame_rate": 20})");
    // The file on disk now says 20, but the cached definition answers without looking at it.
    EXPECT_EQ(cache().Load_GetKeyAnimMainDef("a.anim")->frameRate, 10);
    cache().UnloadKeyAnimMainDef("a.anim");
    cache().UnloadKeyAnimMainDef("never.anim"); // unknown: nothing
    EXPECT_EQ(cache().GetDefCount(), 0u);
    EXPECT_EQ(cache().Load_GetKeyAnimMainDef("a.anim")->frameRate, 20);

    // Loading a cached path again replaces its definition.
    anim("a.anim", R"({"frame_rate": 30})");
    // Unlike the fetch, this call reads the file even when the path is already cached. The count
    // stays at 1 because the new definition takes the place of the old one.
    EXPECT_TRUE(cache().LoadKeyAnimMainDef("a.anim"));
    EXPECT_EQ(cache().GetDefCount(), 1u);
    EXPECT_EQ(cache().Load_GetKeyAnimMainDef("a.anim")->frameRate, 30);

    cache().UnloadAllKeyAnim();
    EXPECT_EQ(cache().GetDefCount(), 0u);
    cache().UnloadAllKeyAnim(); // empty: nothing
    EXPECT_EQ(cache().GetDefCount(), 0u);
}

TEST_F(KeyAnimDefTest, ScrambledFilesReadWhileTheSwitchIsOn)
{
    anim("s.anim", R"({"frame_rate": 12})");
    const std::string path = scratch.path("s.anim");
    std::string bytes;
    {
        // The file is read back in binary so that no byte is translated on the way, then written
        // over itself in scrambled form.
        std::FILE *f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[256];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    ASSERT_TRUE(datafiletest::writeFile(path, datafiletest::scrambled(bytes)));
    // With the switch off, the scrambled bytes are refused. That failure must not be remembered
    // for the path, since the next fetch of the same name has to succeed.
    EXPECT_EQ(cache().Load_GetKeyAnimMainDef("s.anim"), nullptr);
    director->setNeedEncrypt(true);
    ASSERT_NE(cache().Load_GetKeyAnimMainDef("s.anim"), nullptr);
    EXPECT_EQ(cache().Load_GetKeyAnimMainDef("s.anim")->frameRate, 12);
}

TEST_F(KeyAnimDefTest, NegativeCountsReadAsNoneAndOutOfRangeNumbersResolveToNothing)
{
    // These keys override the counts in the header, which would otherwise match the lists in the
    // JSON.
    anim("negative.anim", R"({"image_count": -1, "frame_count": -2})");
    const KeyAnimMainDef *negative = cache().Load_GetKeyAnimMainDef("negative.anim");
    ASSERT_NE(negative, nullptr);
    EXPECT_TRUE(negative->images.empty());
    EXPECT_TRUE(negative->frames.empty());
    // The count less one gives -1 for a file without frames, so a loop from the first frame to the
    // last runs zero times.
    EXPECT_EQ(negative->lastFrame, -1);
    EXPECT_EQ(negative->GetFrame(0), nullptr);

    image("dot.png", 2, 2);
    anim("range.anim", R"({"images": [{"name": "dot"}], "frames": [{"add": [{"object": 1, "image": 200}]}]})");
    const KeyAnimMainDef *def = cache().Load_GetKeyAnimMainDef("range.anim");
    ASSERT_NE(def, nullptr);
    const int shown = def->frames[0].objects[0].imageNumber;
    // The frame keeps the number as the file gave it, although there is just one image. The range
    // is checked at lookup, where 200 and -1 both resolve to nothing.
    EXPECT_EQ(shown, 200);
    EXPECT_EQ(def->GetImage(shown), nullptr);
    EXPECT_EQ(def->GetImageSprite(shown), kNoSprite);
    EXPECT_EQ(def->GetImageSprite(-1), kNoSprite);
    EXPECT_NE(def->GetImageSprite(0), kNoSprite);
    EXPECT_EQ(def->GetFrame(-1), nullptr);
    // With one frame, 0 is the sole valid index and 1 is the first past the end.
    EXPECT_EQ(def->GetFrame(1), nullptr);
    // The result points into the definition's own list, not at a copy, so it is good only as long
    // as the definition is.
    EXPECT_EQ(def->GetFrame(0), &def->frames[0]);
}

TEST_F(KeyAnimDefTest, TruncatedFilesReadAsIfPaddedWithZeros)
{
    // Header (27 bytes), the image name's count 5 and two of its bytes.
    anim("name.anim", R"({"images": [{"name": "abcde"}], "truncate": 31})");
    // 27 bytes of header, 2 for the count and 2 letters make the 31 that are kept.
    const KeyAnimMainDef *name = cache().Load_GetKeyAnimMainDef("name.anim");
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->images.size(), 1u);
    // The length is passed explicitly because a string built from the bare literal would stop at
    // the first zero and hold only "ab".
    EXPECT_EQ(name->images[0].imageName, std::string("ab\0\0\0", 5));
    EXPECT_TRUE(name->frames.empty());

    // Ten frames announced, the file cut inside the second: the rest repeat what was on display.
    anim("frames.anim", R"({"frames": [{"add": [{"object": 4, "image": 0}]}, {"add": [{"object": 5, "image": 0}]}],
                            "frame_count": 10, "truncate": 36})");
    const KeyAnimMainDef *frames = cache().Load_GetKeyAnimMainDef("frames.anim");
    ASSERT_NE(frames, nullptr);
    // The frame count sits in the header, ahead of the cut, so all ten frames are built. Zeros
    // read as frames that change nothing.
    ASSERT_EQ(frames->frames.size(), 10u);
    EXPECT_EQ(objectNumbers(frames->frames[0]), (std::vector<int>{4}));
    EXPECT_EQ(objectNumbers(frames->frames[9]), (std::vector<int>{0, 4})); // the cut add read as object 0
}

TEST_F(KeyAnimDefTest, AFileWhoseSnapshotsWouldHoldTooManyRecordsIsRefused)
{
    // 32767 frames announced after one frame of adds: the rest read as empty frames that repeat it.
    auto adds = [](int count) {
        // The frame count is written separately from the list, so a small file can announce far
        // more frames than it holds. Since every frame stores a full snapshot, the records add up
        // to objects times frames.
        std::string json = "{\"frame_count\": 32767, \"frames\": [{\"add\": [";
        for (int i = 0; i < count; ++i)
            json += (i ? ", " : "") + std::string("{\"object\": ") + std::to_string(i) + "}";
        return json + "]}]}";
    };
    // This definition is loaded first to show afterwards that a refusal leaves the rest of the
    // cache alone.
    anim("kept.anim", R"({"frame_rate": 5})");
    ASSERT_NE(cache().Load_GetKeyAnimMainDef("kept.anim"), nullptr);
    anim("huge.anim", adds(33)); // 33 x 32767 records: past the limit
    anim("edge.anim", adds(32)); // 32 x 32767 = 1048544: just within it
    // 33 x 32767 = 1081311 lies above the limit of 1048576, and 1048544 lies 32 below it. These
    // two checks make the test fail here if the constant moves and the files no longer straddle
    // it.
    ASSERT_GT(33u * 32767u, kMaxKeyAnimObjectRecords);
    ASSERT_LE(32u * 32767u, kMaxKeyAnimObjectRecords);

    // Only the refused load runs between the capture and its end, so the text searched below can
    // come from nothing else. The message has to go to standard output to be seen.
    testing::internal::CaptureStdout();
    EXPECT_EQ(cache().Load_GetKeyAnimMainDef("huge.anim"), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("KeyAnim: huge.anim refused: its frames hold more than 1048576 object records"), std::string::npos)
        << log;
    EXPECT_EQ(cache().GetDefCount(), 1u);
    EXPECT_EQ(cache().FindKeyAnimMainDef("kept.anim")->frameRate, 5);

    const KeyAnimMainDef *edge = cache().Load_GetKeyAnimMainDef("edge.anim");
    ASSERT_NE(edge, nullptr);
    // The last of the 32767 frames still holds all 32 objects, though only the first frame was
    // written out.
    EXPECT_EQ(edge->frames.back().objects.size(), 32u);
}

} // namespace
