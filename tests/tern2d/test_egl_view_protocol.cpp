// GL view protocol: resolution policies and what the director sees of them, viewport and scissor in
// design points read back from GL, and platform touch reports mapped to the five engine touch slots.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCSet.h"
#include "platform/CCEGLViewProtocol.h"
#include "platform/linux/CCEGLView.h"
#include "support/HeadlessDirector.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDelegateProtocol.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;

namespace {

// A view without a surface; its frame is whatever the test sets.
class BareView : public CCEGLViewProtocol
{
public:
    // setFrameSize also sets the design size, so a new view starts with a design as large as its
    // frame, as the 800 x 600 frame below shows.
    BareView(float width, float height) { setFrameSize(width, height); }
    void end() override {}
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
};

// Returns four values whatever the name. glGetIntegerv writes as many as the name has, so a state
// of one value leaves zeros behind it, and a name with more than four would write past the array.
std::vector<GLint> glIntegers(GLenum name)
{
    GLint values[4] = {};
    glGetIntegerv(name, values);
    return std::vector<GLint>(values, values + 4);
}

// Absolute, in pixels or points. It has to absorb the four-decimal rounding of expectations such
// as 42.6667 as well as float error in the scaling.
const float kTol = 1e-3f;

// Uses EXPECT, not ASSERT, so one wrong component doesn't hide the other three. A failure is
// reported at a line in here, which is why looping callers add a SCOPED_TRACE.
void expectRect(const CCRect &actual, float x, float y, float w, float h)
{
    EXPECT_NEAR(actual.origin.x, x, kTol);
    EXPECT_NEAR(actual.origin.y, y, kTol);
    EXPECT_NEAR(actual.size.width, w, kTol);
    EXPECT_NEAR(actual.size.height, h, kTol);
}

// ---- Resolution policies with the director's view ----------------------------------------------------------

class EGLViewDirectorTest : public testsupport::HeadlessDirectorTest
{
protected:
    // The expected numbers in this fixture rest on this size: against a 480 x 320 design it gives
    // 1024 / 480 = 2.1333 across and 768 / 320 = 2.4 up.
    std::pair<int, int> surfaceSize() const override { return {1024, 768}; }

    void SetUp() override
    {
        // The base fixture has to run first, since the view is fetched through its director.
        HeadlessDirectorTest::SetUp();
        view = director->getOpenGLView();
    }

    // Borrowed from the director, so no test releases it.
    CCEGLView *view = nullptr;
};

// The policies are applied one after another to the same view, so each case also shows that
// nothing of the previous one lingers: fixed width leaves a 480 x 360 design, yet fixed height
// starts again from 480 x 320.
TEST_F(EGLViewDirectorTest, PolicyTableForA1024x768FrameAndA480x320Design)
{
    struct Case
    {
        const char *name;
        ResolutionPolicy policy;
        // Show all takes the smaller of 2.1333 and 2.4 for both axes, no border the larger, and
        // exact fit gives each axis its own.
        float scaleX, scaleY;
        // Design size times scale, centred in the frame. Show all: 320 * 2.1333 = 682.67 high,
        // starting at (768 - 682.67) / 2 = 42.67. No border: 480 * 2.4 = 1152 wide, starting at
        // (1024 - 1152) / 2 = -64.
        float vpX, vpY, vpW, vpH; // viewport rectangle in frame pixels
        // The part of the design inside the frame. With no border 1024 / 2.4 = 426.67 of the 480
        // points show, and the origin is the 64 pixels cut off at the left, 64 / 2.4 = 26.67.
        float visibleW, visibleH, originX, originY;
        float designW, designH; // also the director's window size
        // The same rectangle as GL holds it, each value truncated to an integer: 42.6667 becomes
        // 42 and 682.6667 becomes 682.
        std::vector<GLint> glViewport;
    };
    const float w = 1024.0f / 480.0f; // 2.1333
    // In the fixed height row the whole-point width of 427 makes the viewport slightly wider than
    // the frame: 427 * 2.4 = 1024.8, so it starts at (1024 - 1024.8) / 2 = -0.4, and GL gets 0 and
    // 1024 after truncation.
    const Case cases[] = {
        {"show all", kResolutionShowAll, w, w, 0, 42.6667f, 1024, 682.6667f, 480, 320, 0, 0, 480, 320, {0, 42, 1024, 682}},
        {"no border", kResolutionNoBorder, 2.4f, 2.4f, -64, 0, 1152, 768, 426.6667f, 320, 26.6667f, 0, 480, 320,
         {-64, 0, 1152, 768}},
        {"exact fit", kResolutionExactFit, w, 2.4f, 0, 0, 1024, 768, 480, 320, 0, 0, 480, 320, {0, 0, 1024, 768}},
        // The free axis is recomputed from the frame: 768 / 2.1333 = 360, 1024 / 2.4 = 426.67 -> 427.
        {"fixed width", kResolutionKeepWidth, w, w, 0, 0, 1024, 768, 480, 360, 0, 0, 480, 360, {0, 0, 1024, 768}},
        {"fixed height", kResolutionKeepHeight, 2.4f, 2.4f, -0.4f, 0, 1024.8f, 768, 427, 320, 0, 0, 427, 320,
         {0, 0, 1024, 768}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->setDesignResolutionSize(480, 320, c.policy);
        EXPECT_EQ(view->getResolutionPolicy(), c.policy);
        EXPECT_NEAR(view->getScaleX(), c.scaleX, kTol);
        EXPECT_NEAR(view->getScaleY(), c.scaleY, kTol);
        expectRect(view->getViewPortRect(), c.vpX, c.vpY, c.vpW, c.vpH);

        EXPECT_NEAR(view->getVisibleSize().width, c.visibleW, kTol);
        EXPECT_NEAR(view->getVisibleSize().height, c.visibleH, kTol);
        EXPECT_NEAR(view->getVisibleOrigin().x, c.originX, kTol);
        EXPECT_NEAR(view->getVisibleOrigin().y, c.originY, kTol);
        // The director must give the same visible area as its view.
        EXPECT_NEAR(director->getVisibleSize().width, c.visibleW, kTol);
        EXPECT_NEAR(director->getVisibleOrigin().x, c.originX, kTol);

        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, c.designW);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, c.designH);
        EXPECT_FLOAT_EQ(director->getWinSize().width, c.designW);
        EXPECT_FLOAT_EQ(director->getWinSize().height, c.designH);
        // The director reset its GL defaults, which set the whole window as viewport through the view.
        EXPECT_EQ(glIntegers(GL_VIEWPORT), c.glViewport);
        EXPECT_FLOAT_EQ(view->getFrameSize().width, 1024.0f);
        EXPECT_FLOAT_EQ(view->getFrameSize().height, 768.0f);
    }
}

TEST_F(EGLViewDirectorTest, RejectedDesignSizesLeaveTheViewAndTheDirectorAlone)
{
    view->setDesignResolutionSize(480, 320, kResolutionNoBorder);
    // A marker written straight to GL. An accepted design size makes the director set the viewport
    // again, so finding 1, 2, 3, 4 afterwards proves that a refused one never got that far.
    glViewport(1, 2, 3, 4);

    // NaN compares false with everything, so a test for height <= 0 would not catch it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Bad
    {
        float width, height;
        // An int rather than the enum, so that the table can hold values that are no policy. The
        // last two rows have a good size and fail on the policy alone.
        int policy;
    };
    const Bad bad[] = {
        {0, 320, kResolutionShowAll},   {480, 0, kResolutionExactFit}, {-480, 320, kResolutionShowAll},
        {480, nan, kResolutionShowAll}, {480, 320, 6},                 {480, 320, -1},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(testing::Message() << b.width << " x " << b.height << " policy " << b.policy);
        view->setDesignResolutionSize(b.width, b.height, static_cast<ResolutionPolicy>(b.policy));
        // The state to find is that of the no border call above: scale 2.4 and a viewport from
        // -64, 1152 wide.
        EXPECT_EQ(view->getResolutionPolicy(), kResolutionNoBorder);
        EXPECT_FLOAT_EQ(view->getScaleX(), 2.4f);
        EXPECT_FLOAT_EQ(view->getScaleY(), 2.4f);
        expectRect(view->getViewPortRect(), -64, 0, 1152, 768);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 480.0f);
        EXPECT_FLOAT_EQ(director->getWinSize().width, 480.0f);
        EXPECT_EQ(glIntegers(GL_VIEWPORT), (std::vector<GLint>{1, 2, 3, 4})) << "the director was not told";
    }
}

TEST_F(EGLViewDirectorTest, ViewportAndScissorGoThroughTheScalesAndTruncateTowardZero)
{
    view->setDesignResolutionSize(480, 320, kResolutionNoBorder);

    // x: 1 * 2.4 - 64 = -61.6 -> -61 (toward zero, not down); y: 10 * 2.4 = 24.
    view->setViewPortInPoints(1, 10, 100, 50);
    // Only the position gets the viewport offset; the size is just scaled, 100 * 2.4 = 240 and 50
    // * 2.4 = 120.
    EXPECT_EQ(glIntegers(GL_VIEWPORT), (std::vector<GLint>{-61, 24, 240, 120}));
    view->setScissorInPoints(1, 10, 100, 50);
    EXPECT_EQ(glIntegers(GL_SCISSOR_BOX), (std::vector<GLint>{-61, 24, 240, 120}));
    // Back in design points: the truncated pixel lands 0.25 points to the right.
    expectRect(view->getScissorRect(), 1.25f, 10, 100, 50);

    view->setDesignResolutionSize(480, 320, kResolutionShowAll);
    view->setScissorInPoints(0, 0, 480, 320);
    // The whole design as scissor gives the same truncated box as the show all viewport.
    EXPECT_EQ(glIntegers(GL_SCISSOR_BOX), (std::vector<GLint>{0, 42, 1024, 682}));
    const float scale = 1024.0f / 480;
    // The way back subtracts the exact offset, 42.6667, from the truncated 42, so a scissor set at
    // 0 reads back at about -0.31 points and its height as 319.69 rather than 320.
    expectRect(view->getScissorRect(), 0, (42 - 42.6667f) / scale, 480, 682 / scale);

    // The test is switched with plain GL calls, behind the view's back, so the view has to ask GL
    // for the state. It ends disabled, or the scissor box set above would clip later drawing.
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(view->isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view->isScissorEnabled());
    glDisable(GL_SCISSOR_TEST);
}

// ---- Sizes of a view the director does not draw into -------------------------------------------------------

TEST(EGLViewProtocolTest, FixedHeightOnAWideFrameWidensTheDesign)
{
    // The scale comes from the height alone, 640 / 640 = 1, and the width asked for, 960, is
    // replaced by the 1136 / 1 points that fill the frame. No GL context is set up for this view,
    // so only computed values are checked.
    BareView view(1136, 640);
    view.setDesignResolutionSize(960, 640, kResolutionKeepHeight);
    EXPECT_FLOAT_EQ(view.getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(view.getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 1136.0f);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, 640.0f);
    expectRect(view.getViewPortRect(), 0, 0, 1136, 640);

    // A policy still unknown stretches like exact fit.
    view.setDesignResolutionSize(568, 320, kResolutionUnKnown);
    // 1136 / 568 and 640 / 320 both give 2. The widened design of the call before has no part in
    // it.
    EXPECT_FLOAT_EQ(view.getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(view.getScaleY(), 2.0f);
    EXPECT_EQ(view.getResolutionPolicy(), kResolutionUnKnown);
}

TEST(EGLViewProtocolTest, FrameSizeAndViewNameAndAViewWithoutAFrame)
{
    BareView view(0, 0);
    EXPECT_EQ(view.getResolutionPolicy(), kResolutionUnKnown);
    // No frame to scale into: refused rather than leaving zero scales behind.
    view.setDesignResolutionSize(480, 320, kResolutionKeepHeight);
    // 1 is the scale a view starts with. Zero would break each later conversion from pixels to
    // points, which divides by it.
    EXPECT_FLOAT_EQ(view.getScaleX(), 1.0f);
    EXPECT_EQ(view.getResolutionPolicy(), kResolutionUnKnown);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 0.0f);

    view.setFrameSize(800, 600);
    EXPECT_FLOAT_EQ(view.getFrameSize().width, 800.0f);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, 600.0f);
    // Gives both scales 800 / 400 = 600 / 300 = 2, the value looked for after the next change of
    // frame.
    view.setDesignResolutionSize(400, 300, kResolutionShowAll);
    // A new frame resets the design size but keeps the scales and the policy.
    view.setFrameSize(1024, 768);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, 1024.0f);
    // This 2 still belongs to the 800 x 600 frame. The scales follow a new frame only once
    // setDesignResolutionSize is called again.
    EXPECT_FLOAT_EQ(view.getScaleX(), 2.0f);
    EXPECT_EQ(view.getResolutionPolicy(), kResolutionShowAll);
    // One negative side refuses the whole size, so the width keeps its 1024.
    view.setFrameSize(-1, 768);
    EXPECT_FLOAT_EQ(view.getFrameSize().width, 1024.0f);

    EXPECT_STREQ(view.getViewName(), "");
    view.setViewName("game");
    // Null and the empty string are both ignored, so a name once set can be replaced but not
    // cleared.
    view.setViewName(nullptr);
    view.setViewName("");
    EXPECT_STREQ(view.getViewName(), "game");
    const std::string longName(80, 'v');
    view.setViewName(longName.c_str());
    // Longer names are cut without an error; 49 characters remain.
    EXPECT_EQ(std::string(view.getViewName()), std::string(49, 'v'));
}

// ---- Touches ------------------------------------------------------------------------------------------------

struct Delivered
{
    std::string phase;
    // The three vectors run in parallel: entry i of each describes the same touch. The points are
    // copies taken at delivery, because the engine moves one touch object along and would
    // otherwise change earlier records.
    std::vector<int> ids;         // ascending
    std::vector<CCPoint> points;  // in view, by id
    std::vector<CCPoint> previous;
};

// Records each set it is handed and keeps every touch it saw alive.
class RecordingDelegate : public EGLTouchDelegate
{
public:
    ~RecordingDelegate() override
    {
        // Balances record(), which retains a touch at every delivery: a finger that began, moved
        // and ended is in the list three times and is released three times.
        for (CCTouch *touch : kept) {
            touch->release();
        }
    }
    void touchesBegan(CCSet *touches, CCEvent *event) override { record("began", touches, event); }
    void touchesMoved(CCSet *touches, CCEvent *event) override { record("moved", touches, event); }
    void touchesEnded(CCSet *touches, CCEvent *event) override { record("ended", touches, event); }
    void touchesCancelled(CCSet *touches, CCEvent *event) override { record("cancelled", touches, event); }

    // The touch object last delivered with this id.
    CCTouch *touchWithId(int id) const
    {
        // Searches from the newest delivery backwards, because an id is a slot number and is used
        // again: after a lift, the same id may stand for another touch object.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            if ((*it)->getID() == id) {
                return *it;
            }
        }
        return nullptr;
    }

    std::vector<Delivered> delivered;
    // Stays true once any delivery carried an event.
    bool sawEvent = false;

private:
    void record(const char *phase, CCSet *touches, CCEvent *event)
    {
        sawEvent = sawEvent || event != nullptr;
        // Sorted by id so that tests can compare whole vectors without relying on the order in
        // which the set yields its touches.
        std::vector<CCTouch *> sorted;
        for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
            sorted.push_back(static_cast<CCTouch *>(*it));
        }
        std::sort(sorted.begin(), sorted.end(), [](CCTouch *a, CCTouch *b) { return a->getID() < b->getID(); });
        Delivered d{phase, {}, {}, {}};
        for (CCTouch *touch : sorted) {
            d.ids.push_back(touch->getID());
            d.points.push_back(touch->getLocationInView());
            d.previous.push_back(touch->getPreviousLocationInView());
            // Without this reference a touch could be destroyed when its finger lifts.
            // touchWithId() would then return a dangling pointer, and a new touch might get the
            // old address and pass for the same object.
            touch->retain();
            kept.push_back(touch);
        }
        delivered.push_back(d);
    }

    // One entry for each touch in each delivery, oldest first, each holding a reference.
    std::vector<CCTouch *> kept;
};

struct Finger
{
    // The platform's id, which may be any number; the engine's ids are the slots 0 to 4.
    int id;
    // In frame pixels, y downward from the top.
    float x, y;
};

// 1024 x 768 frame, 480 x 320 design, no border: 2.4 pixels a point, the viewport 64 pixels left of
// the frame.
class TouchMappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setDesignResolutionSize(480, 320, kResolutionNoBorder);
        view.setTouchDelegate(&delegate);
    }
    void TearDown() override
    {
        // The slots are shared by the process: lift every finger this test left down.
        view.setTouchDelegate(nullptr);
        // Copied because the view takes a plain array of ids. The positions passed along are
        // irrelevant to lifting a finger, hence the zeros. With the delegate already detached,
        // this cancel is not recorded.
        std::vector<int> ids(down.begin(), down.end());
        std::vector<float> zeros(ids.size(), 0.0f);
        if (!ids.empty()) {
            view.handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), zeros.data(), zeros.data());
        }
    }

    enum Phase { Begin, Move, End, Cancel };
    // Passes the fingers on as the parallel arrays a platform would send, and keeps `down` in step
    // for TearDown. A test that calls the view's handlers directly bypasses that bookkeeping and
    // must leave the slots as it found them.
    void report(Phase phase, std::vector<Finger> fingers)
    {
        std::vector<int> ids;
        std::vector<float> xs, ys;
        for (const Finger &f : fingers) {
            ids.push_back(f.id);
            xs.push_back(f.x);
            ys.push_back(f.y);
            if (phase == Begin) {
                // Also notes fingers that got no slot. That does no harm, as cancelling an
                // untracked id is skipped.
                down.insert(f.id);
            } else if (phase == End || phase == Cancel) {
                down.erase(f.id);
            }
        }
        const int n = static_cast<int>(fingers.size());
        switch (phase) {
        case Begin: view.handleTouchesBegin(n, ids.data(), xs.data(), ys.data()); break;
        case Move: view.handleTouchesMove(n, ids.data(), xs.data(), ys.data()); break;
        case End: view.handleTouchesEnd(n, ids.data(), xs.data(), ys.data()); break;
        case Cancel: view.handleTouchesCancel(n, ids.data(), xs.data(), ys.data()); break;
        }
    }
    // Needs at least one delivery, since back() on an empty vector is undefined. Assert the count
    // first where that is in doubt.
    const Delivered &last() const { return delivered().back(); }
    const std::vector<Delivered> &delivered() const { return delegate.delivered; }

    BareView view{1024, 768};
    RecordingDelegate delegate;
    std::set<int> down;
};

TEST_F(TouchMappingTest, SixFingersGiveFiveTouchesAndALiftedSlotIsReused)
{
    // The slots fill in the order of the report, so 7001 to 7005 become 0 to 4 and 7006 finds none
    // left.
    report(Begin, {{7001, 0, 0}, {7002, 0, 0}, {7003, 0, 0}, {7004, 0, 0}, {7005, 0, 0}, {7006, 0, 0}});
    ASSERT_EQ(delivered().size(), 1u);
    EXPECT_EQ(last().phase, "began");
    EXPECT_EQ(last().ids, (std::vector<int>{0, 1, 2, 3, 4}));

    // The sixth finger was never tracked: its moves and its end are skipped.
    report(Move, {{7006, 10, 10}});
    EXPECT_EQ(delivered().size(), 1u) << "nothing to move";

    // 7003 sat in slot 2. The untracked 7006 in the same report must neither stop it from ending
    // nor appear in the set.
    report(End, {{7003, 0, 0}, {7006, 0, 0}});
    ASSERT_EQ(delivered().size(), 2u);
    EXPECT_EQ(last().phase, "ended");
    EXPECT_EQ(last().ids, (std::vector<int>{2}));

    // The lowest free slot goes to the next finger; a finger already down is not added twice.
    report(Begin, {{7001, 0, 0}, {7010, 0, 0}, {7011, 0, 0}});
    ASSERT_EQ(delivered().size(), 3u);
    // 7010 took slot 2, the only free one, so 7011 got nothing.
    EXPECT_EQ(last().ids, (std::vector<int>{2}));
    EXPECT_NE(delegate.touchWithId(2), nullptr);

    report(Cancel, {{7001, 0, 0}, {7004, 0, 0}});
    EXPECT_EQ(last().phase, "cancelled");
    EXPECT_EQ(last().ids, (std::vector<int>{0, 3}));
    // Two slots freed at once are filled from the lowest: 7020 gets 0 and 7021 gets 3.
    report(Begin, {{7020, 0, 0}, {7021, 0, 0}});
    EXPECT_EQ(last().ids, (std::vector<int>{0, 3}));
    EXPECT_FALSE(delegate.sawEvent);
}

TEST_F(TouchMappingTest, PositionsAreMappedFromFramePixelsToDesignPoints)
{
    // Pixel (0, 0) is the visible origin of the cut canvas; y stays downward.
    report(Begin, {{1, 0, 0}, {2, 1024, 768}, {3, 512, 384}});
    ASSERT_EQ(last().ids, (std::vector<int>{0, 1, 2}));
    // Add the 64 pixels cut off at the left, then divide by 2.4: (0 + 64) / 2.4 = 26.67, (1024 +
    // 64) / 2.4 = 453.33, (512 + 64) / 2.4 = 240. The vertical offset is 0, so 768 / 2.4 = 320.
    const float expected[3][2] = {{26.6667f, 0}, {453.3333f, 320}, {240, 160}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(last().points[i].x, expected[i][0], kTol) << i;
        EXPECT_NEAR(last().points[i].y, expected[i][1], kTol) << i;
        // A new touch's previous point is the origin.
        EXPECT_FLOAT_EQ(last().previous[i].x, 0.0f);
        EXPECT_FLOAT_EQ(last().previous[i].y, 0.0f);
    }

    report(Move, {{3, 536, 408}});
    EXPECT_EQ(last().phase, "moved");
    // Index 0 is the only touch of this set, although its id is 2. (536 + 64) / 2.4 = 250 and 408
    // / 2.4 = 170.
    EXPECT_NEAR(last().points[0].x, 250, kTol);
    EXPECT_NEAR(last().points[0].y, 170, kTol);
    EXPECT_NEAR(last().previous[0].x, 240, kTol);

    // Show all: the bars above and below move the origin down by 42.67 pixels.
    view.setDesignResolutionSize(480, 320, kResolutionShowAll);
    report(End, {{3, 512, 384}});
    // Positions use the scales in force when the report arrives, even for a finger that went down
    // under another policy: 512 / 2.1333 = 240 and (384 - 42.67) / 2.1333 = 160.
    EXPECT_NEAR(last().points[0].x, 240, kTol);
    EXPECT_NEAR(last().points[0].y, 160, kTol);
}

TEST_F(TouchMappingTest, OneTouchObjectServesEveryPhaseOfAFinger)
{
    report(Begin, {{42, 240, 240}});
    CCTouch *touch = delegate.touchWithId(0);
    ASSERT_NE(touch, nullptr);
    report(Move, {{42, 480, 240}});
    EXPECT_EQ(delegate.touchWithId(0), touch);
    report(End, {{42, 720, 240}});
    EXPECT_EQ(delegate.touchWithId(0), touch);
    // The slot let go; the delegate's reference keeps the touch, with its last point.
    EXPECT_NEAR(touch->getLocationInView().x, (720 + 64) / 2.4f, kTol);

    report(Begin, {{42, 240, 240}});
    // The comparison is sound only because the delegate still holds the first touch, so its
    // address cannot have been given to the new one.
    EXPECT_NE(delegate.touchWithId(0), touch) << "a new finger gets a new touch";
}

TEST_F(TouchMappingTest, UntrackedIdsAreSkippedButEndAndCancelStillReport)
{
    report(Begin, {{5, 100, 100}});
    report(Begin, {{5, 200, 200}});
    EXPECT_EQ(delivered().size(), 1u) << "an id already down adds nothing";

    report(Move, {{99, 1, 1}});
    EXPECT_EQ(delivered().size(), 1u) << "a move of nothing tracked is not reported";
    // The unknown 99 is dropped from the report while finger 5, in slot 0, still moves.
    report(Move, {{99, 1, 1}, {5, 112, 100}});
    EXPECT_EQ(last().phase, "moved");
    EXPECT_EQ(last().ids, (std::vector<int>{0}));

    report(End, {{99, 1, 1}});
    EXPECT_EQ(last().phase, "ended");
    EXPECT_TRUE(last().ids.empty());
    report(Cancel, {{98, 1, 1}});
    EXPECT_EQ(last().phase, "cancelled");
    EXPECT_TRUE(last().ids.empty());
    // One each of began, moved, ended and cancelled; the repeated begin and the lone move of 99
    // added none.
    EXPECT_EQ(delivered().size(), 4u);
}

// Begin and move of nothing stay silent, but end and cancel of nothing each reach the delegate once, with
// an empty set, whatever the arrays hold.
TEST_F(TouchMappingTest, EmptyEndAndCancelReportsReachTheDelegateWithAnEmptySet)
{
    report(Begin, {{5, 100, 100}});
    ASSERT_EQ(delivered().size(), 1u);
    view.handleTouchesEnd(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(delivered().size(), 2u);
    EXPECT_EQ(last().phase, "ended");
    EXPECT_TRUE(last().ids.empty());
    // Id 5 is really down here, so a view that read the array despite the count of 0 would lift
    // it.
    int ids[] = {5};
    float xs[] = {0};
    float ys[] = {0};
    view.handleTouchesCancel(0, ids, xs, ys);
    ASSERT_EQ(delivered().size(), 3u);
    EXPECT_EQ(last().phase, "cancelled");
    EXPECT_TRUE(last().ids.empty());

    // Neither lifted the finger that is still down.
    report(Move, {{5, 112, 100}});
    EXPECT_EQ(last().phase, "moved");
    EXPECT_EQ(last().ids, (std::vector<int>{0}));
}

TEST_F(TouchMappingTest, UnreadableReportsDoNothing)
{
    // Ids and positions are usable in themselves, so each call below is refused for its count or a
    // null array alone.
    int ids[] = {1, 2};
    float xs[] = {0, 0};
    float ys[] = {0, 0};
    view.handleTouchesBegin(0, ids, xs, ys);
    view.handleTouchesMove(0, ids, xs, ys);
    view.handleTouchesBegin(-1, ids, xs, ys);
    view.handleTouchesMove(-1, ids, xs, ys);
    // For end and cancel a negative count is unlike 0: it is silent, where 0 still delivers an
    // empty set.
    view.handleTouchesEnd(-1, ids, xs, ys);
    view.handleTouchesCancel(-1, ids, xs, ys);
    view.handleTouchesBegin(2, nullptr, xs, ys);
    view.handleTouchesBegin(2, ids, nullptr, ys);
    view.handleTouchesMove(2, ids, xs, nullptr);
    view.handleTouchesEnd(2, nullptr, nullptr, nullptr);
    view.handleTouchesCancel(2, ids, nullptr, ys);
    EXPECT_TRUE(delivered().empty());

    // No slot was taken, and without a delegate fingers are still tracked.
    view.setTouchDelegate(nullptr);
    report(Begin, {{1, 0, 0}});
    view.setTouchDelegate(&delegate);
    report(Begin, {{2, 0, 0}});
    // Finger 2 lands in slot 1, so finger 1 took slot 0 unseen, and none of the refused begins
    // above had used up a slot.
    EXPECT_EQ(last().ids, (std::vector<int>{1}));
    report(Move, {{1, 0, 0}});
    EXPECT_EQ(last().ids, (std::vector<int>{0}));
}

// ---- Through the director's touch dispatcher ----------------------------------------------------------------

class SetRecorder : public CCObject, public CCTouchDelegate
{
public:
    void ccTouchesBegan(CCSet *touches, CCEvent *) override
    {
        for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
            // getLocation() gives GL coordinates with y upward, unlike the getLocationInView()
            // recorded by the other delegate. The point is copied, so the touch need not outlive
            // the call.
            locations.push_back(static_cast<CCTouch *>(*it)->getLocation());
        }
    }
    std::vector<CCPoint> locations;
};

TEST_F(EGLViewDirectorTest, TouchesReachTheDispatcherInGLCoordinates)
{
    view->setDesignResolutionSize(480, 320, kResolutionShowAll);
    // The orthographic projection keeps the GL conversion exact enough to compare.
    director->setProjection(kCCDirectorProjection2D);
    // Starts with one reference, owned by the test and given up at the end.
    SetRecorder *recorder = new SetRecorder();
    director->getTouchDispatcher()->addStandardDelegate(recorder, 0);

    // 100 points below the top of the canvas, which starts 42.67 pixels down the frame.
    const float scale = 1024.0f / 480;
    int ids[] = {31};
    float xs[] = {240 * scale};
    // 42.67 + 213.33 = 256 pixels down the frame, which is 100 points in the view and 320 - 100 =
    // 220 once y points up.
    float ys[] = {42.6667f + 100 * scale};
    view->handleTouchesBegin(1, ids, xs, ys);
    ASSERT_EQ(recorder->locations.size(), 1u);
    // Looser than kTol because the point also passes through the director's conversion to GL
    // coordinates.
    EXPECT_NEAR(recorder->locations[0].x, 240, 1e-2);
    EXPECT_NEAR(recorder->locations[0].y, 220, 1e-2);

    // This fixture has no TearDown that lifts fingers, and the slots are shared by the process:
    // left down, finger 31 would keep slot 0 from the tests that follow.
    view->handleTouchesEnd(1, ids, xs, ys);
    director->getTouchDispatcher()->removeDelegate(recorder);
    recorder->release();
}

} // namespace
