// The node camera's look-at matrix on the GL model-view stack, and the version text.
#include "CCCamera.h"
#include "kazmath/GL/matrix.h"
#include "tern2d.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace tern2d;

namespace {

// Elements run column by column, so 12, 13 and 14 hold the translation: kmGLTranslatef(1, 2, 0) on
// an identity puts 1 and 2 into elements 12 and 13.
typedef std::array<float, 16> Elements;

const Elements kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The kazmath stacks are global, so they are dropped here and again in TearDown to keep
        // one test's matrices out of the next. The mode is then selected because translate, push,
        // pop and load act on whichever stack is current.
        kmGLFreeAll();
        kmGLMatrixMode(KM_GL_MODELVIEW);
        camera = new CCCamera();
    }
    void TearDown() override
    {
        camera->release();
        kmGLFreeAll();
    }

    // Returns a copy of the top matrix, so a snapshot taken before locate() stays unchanged while
    // the stack moves on.
    static Elements modelView()
    {
        kmMat4 m;
        kmGLGetMatrix(KM_GL_MODELVIEW, &m);
        Elements e;
        std::memcpy(e.data(), m.mat, sizeof(m.mat));
        return e;
    }

    // A tolerance of 0 demands equal values, which suits results that should involve no rounding.
    // The default leaves room for the normalising and dot products of a real look-at.
    static void expectElementsNear(const Elements &actual, const Elements &expected, float tolerance = 1e-5f)
    {
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
        }
    }

    // Used for a new camera and for a restored one, so both must agree in every value. The clean
    // flag belongs to the defaults: their matrix needs no computing before the first locate().
    void expectDefaults()
    {
        float x, y, z;
        camera->getEyeXYZ(&x, &y, &z);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(z, CCCamera::getZEye());
        camera->getCenterXYZ(&x, &y, &z);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(z, 0);
        camera->getUpXYZ(&x, &y, &z);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 1);
        EXPECT_EQ(z, 0);
        EXPECT_FALSE(camera->isDirty());
    }

    CCCamera *camera = nullptr;
};

} // namespace

TEST_F(CameraTest, StartsAtTheDefaults)
{
    expectDefaults();
    // the single-precision epsilon, bit for bit
    const float zEye = CCCamera::getZEye();
    uint32_t bits;
    std::memcpy(&bits, &zEye, sizeof(bits));
    // The exponent field of 0x34000000 is 104 and its fraction is zero, which gives 2 to the power
    // 104 - 127 = -23, the value of FLT_EPSILON.
    EXPECT_EQ(bits, 0x34000000u);
    EXPECT_EQ(zEye, FLT_EPSILON);
    EXPECT_EQ(camera->description(), "<CCCamera | center = (0.00,0.00,0.00)>");
}

TEST_F(CameraTest, SettersMarkDirtyAndGettersReadBack)
{
    camera->setCenterXYZ(1.5f, -2, 3.256f);
    EXPECT_TRUE(camera->isDirty());
    // The text shows the centre rounded to two decimals: 3.256 becomes 3.26 and -2 is padded to
    // -2.00.
    EXPECT_EQ(camera->description(), "<CCCamera | center = (1.50,-2.00,3.26)>");

    camera->setEyeXYZ(4, 5, 6);
    camera->setUpXYZ(0, 0, 1);
    float x, y, z;
    camera->getEyeXYZ(&x, &y, &z);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(z, 6);
    camera->getUpXYZ(&x, &y, &z);
    EXPECT_EQ(z, 1);
}

TEST_F(CameraTest, UnsetCameraMultipliesTheIdentity)
{
    // A translation is put on the stack first, so that a locate() which replaced the current
    // matrix instead of multiplying it would be noticed.
    kmGLTranslatef(3, 4, 0);
    const Elements before = modelView();
    camera->locate();
    expectElementsNear(modelView(), before, 0);
    EXPECT_FALSE(camera->isDirty());
}

TEST_F(CameraTest, LocateMultipliesHandComputedLookAt)
{
    struct Case
    {
        float eye[3], center[3], up[3];
        Elements expected;
    };
    // In each expected matrix side, up and back form the rows of the rotation, and the last column
    // is minus the eye's dot product with each of them. For the eye (10, 0, 0) only back (1, 0, 0)
    // contributes, so element 14 is -10 and elements 12 and 13 stay 0.
    const Case cases[] = {
        // looking down -z: only the eye's translation
        {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
        {{100, 50, 10}, {100, 50, 0}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -100, -50, -10, 1}},
        // from +x towards the origin: side (0, 0, -1), up (0, 1, 0), back (1, 0, 0)
        {{10, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -10, 1}},
        // from above with up along -z: side (1, 0, 0), up (0, 0, -1), back (0, 1, 0)
        {{0, 10, 0}, {0, 0, 0}, {0, 0, -1}, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, -10, 1}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "eye " << c.eye[0] << "," << c.eye[1] << "," << c.eye[2]);
        // One camera serves all cases, so each starts again from the defaults before its own
        // values are set.
        camera->restore();
        camera->setEyeXYZ(c.eye[0], c.eye[1], c.eye[2]);
        camera->setCenterXYZ(c.center[0], c.center[1], c.center[2]);
        camera->setUpXYZ(c.up[0], c.up[1], c.up[2]);

        // The look-at is multiplied onto a fresh identity, so the result is the look-at alone. The
        // pop keeps it from leaking into the next case.
        kmGLPushMatrix();
        kmGLLoadIdentity();
        camera->locate();
        EXPECT_FALSE(camera->isDirty());
        expectElementsNear(modelView(), c.expected);
        kmGLPopMatrix();
    }
}

TEST_F(CameraTest, LookAtIsComputedOnceAndMultipliedOnTheRight)
{
    camera->setEyeXYZ(0, 0, 5);
    kmGLTranslatef(1, 2, 0);

    camera->locate();
    EXPECT_FALSE(camera->isDirty());
    // current = translation x look-at
    expectElementsNear(modelView(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, -5, 1});

    // a second locate reuses the stored matrix: multiplied again onto the current one
    camera->locate();
    EXPECT_FALSE(camera->isDirty());
    // The z translation adds up, -5 and -5 giving -10, while x and y keep the 1 and 2 of the first
    // translation.
    expectElementsNear(modelView(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, -10, 1});
}

TEST_F(CameraTest, RestoreBringsBackTheDefaultsAndTheIdentity)
{
    camera->setEyeXYZ(0, 0, 5);
    camera->setCenterXYZ(1, 1, 1);
    camera->setUpXYZ(1, 0, 0);
    // Locating here makes the camera store a matrix other than the identity, so the final check
    // fails if restore() resets the vectors but keeps that matrix.
    camera->locate();

    camera->restore();
    expectDefaults();
    EXPECT_EQ(camera->description(), "<CCCamera | center = (0.00,0.00,0.00)>");
    // The earlier locate() changed the stack as well, so it is reset to show only what the
    // restored camera contributes.
    kmGLLoadIdentity();
    camera->locate();
    expectElementsNear(modelView(), kIdentity, 0);
}

TEST_F(CameraTest, DegenerateSettingLeavesTheMatrixUsable)
{
    // eye on the centre: no direction to look along
    camera->setEyeXYZ(0, 0, 0);
    camera->locate();
    for (float v : modelView())
    {
        EXPECT_TRUE(std::isfinite(v));
    }
    expectElementsNear(modelView(), kIdentity, 0);
}

TEST(EngineVersion, Text)
{
    EXPECT_STREQ(tern2dVersion(), "tern2d 2.2.5");
}
