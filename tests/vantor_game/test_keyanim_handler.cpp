// The playback record: stepping and the section end, choosing a section, and the frame's objects
// interpolated toward the next frame and placed by their images.
#include <gtest/gtest.h>

#include <string>

#include "KeyAnimDefMgr.h"
#include "KeyAnimHandler.h"
#include "KeyAnimTestFixture.h"

using namespace KeyAnim;
using datafiletest::KeyAnimTest;

namespace {

// 12 frames at 30 fps: "walk" is 0..10, "tail" is 11. Object 1 (image a, 8 x 8) moves 2 px a frame and
// turns from red to blue between frames 10 and 11; object 2 (image b, 4 x 6, placed at (1, 2) inside its
// object) shows only at frame 10.
std::string walkAnimation()
{
    std::string frames;
    for (int k = 0; k < 12; ++k) {
        std::string frame = "{";
        if (k == 0)
            frame += R"("label": "walk", "add": [{"object": 1, "image": 0}], )";
        // Object 2 arrives in the last frame of "walk" and leaves in the next one, so between 10
        // and 11 it has no partner to be interpolated toward.
        if (k == 10)
            frame += R"("add": [{"object": 2, "image": 1}], )";
        if (k == 11)
            frame += R"("label": "tail", "remove": [2], )";
        // Positions are in twentieths of a pixel, so 40 a frame makes 2 px: frame 10 stands at 400
        // / 20 = 20 and frame 11 at 22. This move is written for all twelve frames and closes the
        // list that the optional parts above leave open.
        frame += R"("move": [{"object": 1, "x": )" + std::to_string(40 * k);
        if (k == 10)
            frame += R"(, "colour": [255, 0, 0, 255])";
        if (k == 11)
            frame += R"(, "colour": [0, 0, 255, 255])";
        frame += "}]}";
        frames += (k ? ", " : "") + frame;
    }
    // The rectangle is in twentieths as well, 640 / 20 = 32 by 320 / 20 = 16, and so is the second
    // image's offset of 20, 40, which is (1, 2) in pixels.
    return R"({"frame_rate": 30, "rect": [0, 0, 640, 320],
               "images": [{"name": "a.png", "width": 8, "height": 8},
                          {"name": "b.png", "width": 4, "height": 6, "tx": 20, "ty": 40}],
               "frames": [)" +
           frames + "]}";
}

class KeyAnimHandlerTest : public KeyAnimTest
{
protected:
    void SetUp() override
    {
        KeyAnimTest::SetUp();
        image("a.png", 8, 8);
        image("b.png", 4, 6);
        anim("walk.sam", walkAnimation());
        path = scratch.path("walk.sam");
    }

    // Every draw record of the current frame.
    static std::vector<KeyAnimObjDrawInfo> records(const KeyAnimHandler &handler)
    {
        std::vector<KeyAnimObjDrawInfo> out;
        // The iteration's position is kept neither in the handler, which is const here, nor in the
        // record filled below. So every walk has to be begun anew, and this helper then runs it to
        // its end.
        BeginIterateAnimObjDrawInfo();
        KeyAnimObjDrawInfo info;
        while (IterateAnimObjDrawInfo(handler, info))
            out.push_back(info);
        return out;
    }

    std::string path;
};

TEST_F(KeyAnimHandlerTest, AMadeRecordCarriesTheFilesRateAndSizeAndNoSection)
{
    const KeyAnimHandler handler = GetKeyAnimHandler(path);
    EXPECT_TRUE(handler.valid);
    EXPECT_EQ(handler.path, path);
    EXPECT_EQ(handler.frameRate, 30.0f);
    // 640 / 20 and 320 / 20, taken from the file's rectangle.
    EXPECT_EQ(handler.width, 32.0f);
    EXPECT_EQ(handler.height, 16.0f);
    EXPECT_EQ(handler.curSection, "");
    EXPECT_EQ(handler.sectionLastFrame, 0);

    const KeyAnimHandler missing = GetKeyAnimHandler(scratch.path("none.sam"));
    EXPECT_FALSE(missing.valid);
    EXPECT_EQ(missing.path, "");
    // A record that failed to load can still be iterated and yields nothing, so callers need not
    // test it first.
    EXPECT_TRUE(records(missing).empty());
}

TEST_F(KeyAnimHandlerTest, WholeFrameStepsReachTheEndOnceAndHalfStepsPastItInterpolateThenClamp)
{
    KeyAnimHandler handler = GetKeyAnimHandler(path);
    ASSERT_TRUE(PlayBySection(handler, "walk"));
    EXPECT_EQ(handler.sectionFirstFrame, 0);
    EXPECT_EQ(handler.sectionLastFrame, 10);
    for (int step = 1; step <= 10; ++step) {
        bool hit = false;
        // At 30 fps a step of 1/30 s advances one frame. The end is reported only by the tenth
        // step, the one that arrives at frame 10.
        IncAnimFrameNum(handler, 1.0f / 30, hit);
        EXPECT_FLOAT_EQ(handler.curFrame, static_cast<float>(step));
        EXPECT_EQ(hit, step == 10) << "step " << step;
    }
    EXPECT_EQ(handler.curFrame, 10.0f) << "held exactly at the last frame";

    bool hit = false;
    // 1/60 s is half a frame. The whole part of 10.5 is still 10, the frame already shown, so the
    // position is neither held at the end nor reported.
    IncAnimFrameNum(handler, 1.0f / 60, hit);
    EXPECT_FLOAT_EQ(handler.curFrame, 10.5f);
    EXPECT_FALSE(hit);
    const std::vector<KeyAnimObjDrawInfo> half = records(handler);
    ASSERT_EQ(half.size(), 2u);
    // Object 1 halfway from x 20 to 22, plus half its image; halfway from red to blue.
    EXPECT_FLOAT_EQ(half[0].transform.matrix.m02, 21.0f + 4.0f);
    EXPECT_FLOAT_EQ(half[0].transform.matrix.m12, 4.0f);
    // Half of 255 is 127.5, which is cut to 127 in red and blue; alpha is 255 on both sides and
    // stays so.
    EXPECT_EQ(half[0].color, Color(127, 0, 127, 255));
    // Object 2 is gone at frame 11: drawn as at frame 10, placed by its image (1, 2) and half size (2, 3).
    EXPECT_FLOAT_EQ(half[1].transform.matrix.m02, 3.0f);
    EXPECT_FLOAT_EQ(half[1].transform.matrix.m12, 5.0f);
    EXPECT_EQ(half[1].color, Color(255, 255, 255, 255));

    // 10.5 + 0.5 = 11 changes the whole frame and lies past the section, so the position goes back
    // to 10.
    IncAnimFrameNum(handler, 1.0f / 60, hit);
    EXPECT_EQ(handler.curFrame, 10.0f);
    EXPECT_TRUE(hit) << "the end is reported again";
}

TEST_F(KeyAnimHandlerTest, StepTable)
{
    struct Case
    {
        const char *name;
        float from, frameRate, frames; // the step in frames at 30 fps (scaled when the rate differs)
        bool hitBefore;
        float to;
        bool hitAfter;
    } cases[] = {
        {"a step past the end stops at the end", 8.0f, 30, 2.5f, false, 10.0f, true},
        {"the integer frame kept leaves hit as it was", 7.2f, 30, 0.7f, true, 7.9f, true},
        {"... also when it was false", 7.2f, 30, 0.7f, false, 7.9f, false},
        {"crossing a frame clears hit", 7.9f, 30, 0.2f, true, 8.1f, false},
        {"0 fps never moves", 3.0f, 0, 5.0f, false, 3.0f, false},
        {"backwards stops at the section's first frame", 0.5f, 30, -3.0f, false, 0.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyAnimHandler handler = GetKeyAnimHandler(path);
        ASSERT_TRUE(PlayBySection(handler, "walk"));
        // Set after PlayBySection, which puts the position at the section's first frame and would
        // overwrite it.
        handler.curFrame = c.from;
        handler.frameRate = c.frameRate;
        bool hit = c.hitBefore;
        // The outcome depends on whether the whole frame changes. 8 + 2.5 = 10.5 moves from frame
        // 8 to 10 and is held at 10.0 with a hit, while 7.2 + 0.7 = 7.9 stays in frame 7 and
        // leaves the flag as the caller passed it.
        IncAnimFrameNum(handler, c.frames / 30.0f, hit);
        // Sums such as 7.2 + 0.7 are not exact in floats, hence the tolerance.
        EXPECT_NEAR(handler.curFrame, c.to, 1e-5);
        EXPECT_EQ(hit, c.hitAfter);
    }
}

TEST_F(KeyAnimHandlerTest, AnUnknownLabelStopsAdvancingAndDrawingUntilAKnownOne)
{
    KeyAnimHandler handler = GetKeyAnimHandler(path);
    EXPECT_TRUE(HasSection(handler, "tail"));
    EXPECT_FALSE(HasSection(handler, "Walk")) << "names compare byte-wise";
    ASSERT_TRUE(PlayBySection(handler, "walk"));
    // A failed choice does not leave the previous section playing: it marks the record invalid,
    // and both stepping and drawing check that mark.
    EXPECT_FALSE(PlayBySection(handler, "run"));
    EXPECT_FALSE(handler.valid);
    bool hit = false;
    const float before = handler.curFrame;
    IncAnimFrameNum(handler, 1.0f, hit);
    EXPECT_EQ(handler.curFrame, before);
    EXPECT_TRUE(records(handler).empty());

    // The record still knows its file after the failure, so a known label makes it usable again
    // without making a new one.
    ASSERT_TRUE(PlayBySection(handler, "tail"));
    EXPECT_EQ(handler.curFrame, 11.0f);
    // Only object 1 is left, as frame 11 removes object 2.
    EXPECT_EQ(records(handler).size(), 1u);
}

TEST_F(KeyAnimHandlerTest, TheLastFrameOfTheFileAndFramesOutsideItAreSafe)
{
    KeyAnimHandler handler = GetKeyAnimHandler(path);
    ASSERT_TRUE(PlayBySection(handler, "tail"));
    handler.curFrame = 11.5f; // the file's last frame: nothing to interpolate toward
    std::vector<KeyAnimObjDrawInfo> last = records(handler);
    ASSERT_EQ(last.size(), 1u);
    // Object 1 stands at 40 x 11 / 20 = 22 plus half of its 8 px image. The half frame adds
    // nothing because no frame 12 exists.
    EXPECT_FLOAT_EQ(last[0].transform.matrix.m02, 22.0f + 4.0f);
    EXPECT_EQ(last[0].color, Color(0, 0, 255, 255));

    // 12 is the first number past the file's frames 0 to 11. The position is a public field that
    // anyone can set, so drawing has to check the range itself.
    for (float outside : {12.0f, -1.5f, 1e9f}) {
        handler.curFrame = outside;
        EXPECT_TRUE(records(handler).empty()) << outside;
    }

    KeyAnimObjDrawInfo info;
    EXPECT_FALSE(IterateAnimObjDrawInfo(handler, info)) << "no iteration was begun";
}

TEST_F(KeyAnimHandlerTest, AnEmptyFrameYieldsNothingAndAnUnloadedDefinitionIsReadAgain)
{
    anim("empty.sam", R"({"frame_rate": 10, "images": [{"name": "a.png", "width": 8, "height": 8}],
                         "frames": [{"label": "e"}, {"add": [{"object": 1, "image": 0}]}]})");
    KeyAnimHandler handler = GetKeyAnimHandler(scratch.path("empty.sam"));
    ASSERT_TRUE(PlayBySection(handler, "e"));
    // Object 1 appears only in the following frame. Drawing starts from the objects of the current
    // frame, so nothing is shown early.
    EXPECT_TRUE(records(handler).empty());
    handler.curFrame = 1.0f;
    // The record has to find its definition by path each time it draws. A pointer kept from before
    // this call would now refer to a definition that is gone.
    KeyAnimDefMgr::GetInstance()->UnloadAllKeyAnim();
    EXPECT_EQ(records(handler).size(), 1u);
}

} // namespace
