// The engine's matrix library: 4x4 operations against hand-computed values, and the GL matrix stacks.
#include "kazmath/GL/matrix.h"
#include "kazmath/mat4.h"
#include "kazmath/vec3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

typedef std::array<float, 16> Elements;

kmMat4 makeMatrix(const Elements &e)
{
    kmMat4 m;
    kmMat4Fill(&m, e.data());
    return m;
}

void expectMatrixNear(const kmMat4 &actual, const Elements &expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(actual.mat[i], expected[i], tolerance) << "element " << i;
    }
}

const Elements kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

kmVec3 transformPoint(const kmMat4 &m, float x, float y, float z)
{
    kmVec3 in = {x, y, z};
    kmVec3 out;
    kmVec3TransformCoord(&out, &in, &m);
    return out;
}

} // namespace

TEST(KazmathMat4, MultiplyIsColumnMajorAndOrderMatters)
{
    kmMat4 t, s, ts, st;
    kmMat4Translation(&t, 1, 2, 3);
    kmMat4Scaling(&s, 2, 3, 4);

    // T x S scales first: the translation is untouched.
    kmMat4Multiply(&ts, &t, &s);
    expectMatrixNear(ts, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1});
    // S x T translates first: the translation gets scaled.
    kmMat4Multiply(&st, &s, &t);
    expectMatrixNear(st, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1});
}

TEST(KazmathMat4, MultiplyFullMatricesAndAliasedOutput)
{
    // Columns (1,2,3,4), (5,6,7,8), ... and (17,18,19,20), ...; each result element worked out by hand
    // as row i of A dotted with column j of B.
    Elements a, b;
    for (int i = 0; i < 16; ++i)
    {
        a[i] = static_cast<float>(i + 1);
        b[i] = static_cast<float>(i + 17);
    }
    const Elements expected = {538, 612, 686, 760, 650, 740, 830, 920, 762, 868, 974, 1080, 874, 996, 1118, 1240};

    kmMat4 ma = makeMatrix(a);
    kmMat4 mb = makeMatrix(b);
    kmMat4 out;
    kmMat4Multiply(&out, &ma, &mb);
    expectMatrixNear(out, expected);

    // the output may be one of the inputs
    kmMat4Multiply(&ma, &ma, &mb);
    expectMatrixNear(ma, expected);
    ma = makeMatrix(a);
    kmMat4Multiply(&mb, &ma, &mb);
    expectMatrixNear(mb, expected);
}

TEST(KazmathMat4, InverseOfTranslationAndScale)
{
    kmMat4 t, s, m, inv;
    kmMat4Translation(&t, 1, 2, 3);
    kmMat4Scaling(&s, 2, 4, 8);
    kmMat4Multiply(&m, &t, &s);

    ASSERT_EQ(kmMat4Inverse(&inv, &m), &inv);
    // (T S)^-1 = S^-1 T^-1
    expectMatrixNear(inv, {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1});
}

TEST(KazmathMat4, InverseOfGeneralMatrixGivesIdentityBothWays)
{
    kmMat4 m = makeMatrix({2, 1, 0, 3, -1, 4, 2, 0, 0.5f, 0, 3, 1, 7, -2, 1, 5});
    kmMat4 inv, product;
    ASSERT_NE(kmMat4Inverse(&inv, &m), nullptr);
    kmMat4Multiply(&product, &m, &inv);
    expectMatrixNear(product, kIdentity, 1e-5f);
    kmMat4Multiply(&product, &inv, &m);
    expectMatrixNear(product, kIdentity, 1e-5f);

    // in place
    kmMat4 copy = m;
    ASSERT_NE(kmMat4Inverse(&copy, &copy), nullptr);
    expectMatrixNear(copy, Elements{inv.mat[0], inv.mat[1], inv.mat[2], inv.mat[3], inv.mat[4], inv.mat[5],
                                    inv.mat[6], inv.mat[7], inv.mat[8], inv.mat[9], inv.mat[10], inv.mat[11],
                                    inv.mat[12], inv.mat[13], inv.mat[14], inv.mat[15]});
}

TEST(KazmathMat4, SingularInverseFailsWithIdentity)
{
    kmMat4 s, out;
    kmMat4Scaling(&s, 1, 0, 1);
    out = makeMatrix({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    EXPECT_EQ(kmMat4Inverse(&out, &s), nullptr);
    expectMatrixNear(out, kIdentity, 0);
}

TEST(KazmathMat4, LookAtAgainstHandComputedMatrices)
{
    struct Case
    {
        kmVec3 eye, center, up;
        Elements expected;
    };
    const Case cases[] = {
        // straight down -z: only the eye's translation
        {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
        {{1, 2, 3}, {1, 2, 0}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}},
        // the up vector is normalised first
        {{0, 0, 5}, {0, 0, 0}, {0, 7, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
        // looking along -x from (5, 0, 0): side (0, 0, -1), up (0, 1, 0), back (1, 0, 0)
        {{5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -5, 1}},
        // up along +x rolls the view a quarter turn
        {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1}},
    };
    for (const Case &c : cases)
    {
        kmMat4 m;
        ASSERT_EQ(kmMat4LookAt(&m, &c.eye, &c.center, &c.up), &m);
        expectMatrixNear(m, c.expected);
        // the eye lands on the origin and the centre straight ahead on -z
        kmVec3 eye = transformPoint(m, c.eye.x, c.eye.y, c.eye.z);
        EXPECT_NEAR(eye.x, 0, 1e-5f);
        EXPECT_NEAR(eye.y, 0, 1e-5f);
        EXPECT_NEAR(eye.z, 0, 1e-5f);
        kmVec3 center = transformPoint(m, c.center.x, c.center.y, c.center.z);
        EXPECT_NEAR(center.x, 0, 1e-5f);
        EXPECT_NEAR(center.y, 0, 1e-5f);
        EXPECT_LT(center.z, 0);
    }
}

TEST(KazmathMat4, DegenerateLookAtGivesIdentityNotNaN)
{
    const kmVec3 eye = {0, 0, 5};
    const kmVec3 sameAsEye = {0, 0, 5};
    const kmVec3 origin = {0, 0, 0};
    const kmVec3 up = {0, 1, 0};
    const kmVec3 upAlongView = {0, 0, 1};
    kmMat4 m;
    EXPECT_EQ(kmMat4LookAt(&m, &eye, &sameAsEye, &up), nullptr);
    expectMatrixNear(m, kIdentity, 0);
    EXPECT_EQ(kmMat4LookAt(&m, &eye, &origin, &upAlongView), nullptr);
    expectMatrixNear(m, kIdentity, 0);
}

TEST(KazmathMat4, PerspectiveProjection)
{
    kmMat4 m;
    // 90 degrees, aspect 2, near 1, far 3; the degree factor is 0.017453, so the cotangent of
    // 45 degrees is 1 only to about 3e-5.
    ASSERT_EQ(kmMat4PerspectiveProjection(&m, 90, 2, 1, 3), &m);
    expectMatrixNear(m, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}, 1e-4f);

    // the director's 3D projection: 60 degrees, near 0.1, far zEye * 2
    const float w = 640, h = 960, zEye = h / 1.1566f;
    ASSERT_NE(kmMat4PerspectiveProjection(&m, 60, w / h, 0.1f, zEye * 2), nullptr);
    const float cot30 = 1.7320508f;
    EXPECT_NEAR(m.mat[5], cot30, 1e-4f);
    EXPECT_NEAR(m.mat[0], cot30 / (w / h), 1e-4f);
    // the near plane maps to -1 and the far plane to +1 in normalised depth
    EXPECT_NEAR(transformPoint(m, 0, 0, -0.1f).z, -1, 1e-4f);
    EXPECT_NEAR(transformPoint(m, 0, 0, -zEye * 2).z, 1, 1e-3f);

    // degenerate inputs fail with the identity
    EXPECT_EQ(kmMat4PerspectiveProjection(&m, 60, 0, 0.1f, 10), nullptr);
    expectMatrixNear(m, kIdentity, 0);
    EXPECT_EQ(kmMat4PerspectiveProjection(&m, 60, 1, 5, 5), nullptr);
    EXPECT_EQ(kmMat4PerspectiveProjection(&m, 0, 1, 0.1f, 10), nullptr);
}

TEST(KazmathMat4, OrthographicProjection)
{
    kmMat4 m;
    // the director's 2D projection over a 640 x 960 window
    ASSERT_EQ(kmMat4OrthographicProjection(&m, 0, 640, 0, 960, -1024, 1024), &m);
    expectMatrixNear(m, {2.0f / 640, 0, 0, 0, 0, 2.0f / 960, 0, 0, 0, 0, -2.0f / 2048, 0, -1, -1, 0, 1});

    // the render texture's symmetric box
    ASSERT_NE(kmMat4OrthographicProjection(&m, -0.5f, 0.5f, -0.25f, 0.25f, -1, 1), nullptr);
    expectMatrixNear(m, {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});

    EXPECT_EQ(kmMat4OrthographicProjection(&m, 1, 1, 0, 1, -1, 1), nullptr);
    expectMatrixNear(m, kIdentity, 0);
}

TEST(KazmathMat4, RotationAxisAngleIsCounterClockwise)
{
    kmMat4 m;
    const kmVec3 z = {0, 0, 2}; // not unit: normalised inside
    ASSERT_NE(kmMat4RotationAxisAngle(&m, &z, 3.14159265f / 2), nullptr);
    kmVec3 p = transformPoint(m, 1, 0, 0);
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
    EXPECT_NEAR(p.z, 0, 1e-6f);

    const kmVec3 x = {1, 0, 0};
    ASSERT_NE(kmMat4RotationAxisAngle(&m, &x, 3.14159265f / 2), nullptr);
    p = transformPoint(m, 0, 1, 0);
    EXPECT_NEAR(p.y, 0, 1e-6f);
    EXPECT_NEAR(p.z, 1, 1e-6f);

    const kmVec3 zero = {0, 0, 0};
    EXPECT_EQ(kmMat4RotationAxisAngle(&m, &zero, 1), nullptr);
    expectMatrixNear(m, kIdentity, 0);
}

TEST(KazmathVec3, TransformAndTransformCoord)
{
    kmMat4 proj;
    kmMat4PerspectiveProjection(&proj, 90, 1, 1, 3);
    const kmVec3 v = {1, 1, -2};
    kmVec3 plain, coord;
    kmVec3Transform(&plain, &v, &proj);
    kmVec3TransformCoord(&coord, &v, &proj);
    // w = 2 for a point at z = -2: the coordinate form divides by it, the plain one does not
    EXPECT_NEAR(coord.x * 2, plain.x, 1e-6f);
    EXPECT_NEAR(coord.y * 2, plain.y, 1e-6f);
    EXPECT_NEAR(coord.z * 2, plain.z, 1e-6f);

    // a zero w leaves the result undivided instead of infinite
    const kmVec3 atEye = {1, 1, 0};
    kmVec3TransformCoord(&coord, &atEye, &proj);
    EXPECT_TRUE(std::isfinite(coord.x) && std::isfinite(coord.y) && std::isfinite(coord.z));

    kmVec3 n;
    const kmVec3 zero = {0, 0, 0};
    kmVec3Normalize(&n, &zero);
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 0);
    EXPECT_EQ(n.z, 0);
}

class KazmathGLStack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kmGLFreeAll();
        // Translate, rotate, scale and pop do not create the stacks; this does.
        kmGLMatrixMode(KM_GL_MODELVIEW);
    }
    void TearDown() override { kmGLFreeAll(); }

    static kmMat4 top(kmGLEnum mode)
    {
        kmMat4 m;
        kmGLGetMatrix(mode, &m);
        return m;
    }
};

TEST_F(KazmathGLStack, StacksStartAsIdentityWithModelViewCurrent)
{
    expectMatrixNear(top(KM_GL_MODELVIEW), kIdentity, 0);
    expectMatrixNear(top(KM_GL_PROJECTION), kIdentity, 0);
    expectMatrixNear(top(KM_GL_TEXTURE), kIdentity, 0);

    kmGLTranslatef(1, 2, 3);
    expectMatrixNear(top(KM_GL_MODELVIEW), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, 0);
    expectMatrixNear(top(KM_GL_PROJECTION), kIdentity, 0);
}

TEST_F(KazmathGLStack, PushAndPopRestoreTheTop)
{
    kmGLTranslatef(1, 0, 0);
    kmGLPushMatrix();
    // the pushed copy starts equal to the one below
    expectMatrixNear(top(KM_GL_MODELVIEW), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}, 0);
    kmGLScalef(2, 2, 2);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    expectMatrixNear(top(KM_GL_MODELVIEW), kIdentity, 0);

    kmGLPopMatrix();
    expectMatrixNear(top(KM_GL_MODELVIEW), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1}, 0);
    kmGLPopMatrix();
    expectMatrixNear(top(KM_GL_MODELVIEW), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}, 0);

    // the base matrix is never popped
    kmGLPopMatrix();
    kmGLPopMatrix();
    expectMatrixNear(top(KM_GL_MODELVIEW), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}, 0);
}

TEST_F(KazmathGLStack, DeepPushesSurviveGrowth)
{
    for (int i = 0; i < 200; ++i)
    {
        kmGLPushMatrix();
        kmGLTranslatef(1, 0, 0);
    }
    EXPECT_FLOAT_EQ(top(KM_GL_MODELVIEW).mat[12], 200);
    for (int i = 0; i < 150; ++i)
    {
        kmGLPopMatrix();
    }
    EXPECT_FLOAT_EQ(top(KM_GL_MODELVIEW).mat[12], 50);
}

TEST_F(KazmathGLStack, ModesSelectIndependentStacks)
{
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLScalef(3, 3, 3);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLTranslatef(0, 5, 0);

    EXPECT_FLOAT_EQ(top(KM_GL_PROJECTION).mat[0], 3);
    EXPECT_FLOAT_EQ(top(KM_GL_PROJECTION).mat[13], 0);
    EXPECT_FLOAT_EQ(top(KM_GL_MODELVIEW).mat[0], 1);
    EXPECT_FLOAT_EQ(top(KM_GL_MODELVIEW).mat[13], 5);

    // popping the model-view stack leaves the projection push alone
    kmGLPopMatrix();
    EXPECT_FLOAT_EQ(top(KM_GL_PROJECTION).mat[0], 3);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    expectMatrixNear(top(KM_GL_PROJECTION), kIdentity, 0);
}

TEST_F(KazmathGLStack, UnknownModesChangeNothing)
{
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLMatrixMode(1);
    kmGLTranslatef(7, 0, 0);
    // still on the projection stack
    EXPECT_FLOAT_EQ(top(KM_GL_PROJECTION).mat[12], 7);
    EXPECT_FLOAT_EQ(top(KM_GL_MODELVIEW).mat[12], 0);

    kmMat4 untouched = makeMatrix({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    kmGLGetMatrix(0x1703, &untouched);
    EXPECT_EQ(untouched.mat[0], 9);
    EXPECT_EQ(untouched.mat[15], 9);
}

TEST_F(KazmathGLStack, OperationsMultiplyOnTheRight)
{
    // top = T x S: a point is scaled first, then translated
    kmGLTranslatef(1, 0, 0);
    kmGLScalef(2, 2, 2);
    kmVec3 p = transformPoint(top(KM_GL_MODELVIEW), 1, 0, 0);
    EXPECT_FLOAT_EQ(p.x, 3);

    kmMat4 t;
    kmMat4Translation(&t, 0, 1, 0);
    kmGLMultMatrix(&t);
    p = transformPoint(top(KM_GL_MODELVIEW), 0, 0, 0);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2); // the later translation is scaled too

    kmMat4 loaded = makeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    kmGLLoadMatrix(&loaded);
    expectMatrixNear(top(KM_GL_MODELVIEW), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0);
}

TEST_F(KazmathGLStack, RotatefUsesDegrees)
{
    kmGLRotatef(90, 0, 0, 1);
    const kmMat4 m = top(KM_GL_MODELVIEW);
    const float r = 90 * 0.017453f;
    EXPECT_FLOAT_EQ(m.mat[0], cosf(r));
    EXPECT_FLOAT_EQ(m.mat[1], sinf(r));
    EXPECT_FLOAT_EQ(m.mat[4], -sinf(r));

    // a zero axis leaves the top unchanged
    kmGLRotatef(45, 0, 0, 0);
    expectMatrixNear(top(KM_GL_MODELVIEW), Elements{m.mat[0], m.mat[1], m.mat[2], m.mat[3], m.mat[4], m.mat[5],
                                                    m.mat[6], m.mat[7], m.mat[8], m.mat[9], m.mat[10], m.mat[11],
                                                    m.mat[12], m.mat[13], m.mat[14], m.mat[15]},
                     0);
}

TEST_F(KazmathGLStack, FreeAllResetsAndNonCreatingCallsAreRefused)
{
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLScalef(5, 5, 5);
    kmGLFreeAll();

    // without stacks these do nothing (and must not crash)
    kmGLPopMatrix();
    kmGLTranslatef(1, 1, 1);
    kmGLRotatef(30, 0, 0, 1);
    kmGLScalef(2, 2, 2);

    // the next creating call starts afresh: identity everywhere, model-view current, one level deep
    expectMatrixNear(top(KM_GL_PROJECTION), kIdentity, 0);
    expectMatrixNear(top(KM_GL_MODELVIEW), kIdentity, 0);
    kmGLTranslatef(4, 0, 0);
    EXPECT_FLOAT_EQ(top(KM_GL_MODELVIEW).mat[12], 4);
    EXPECT_FLOAT_EQ(top(KM_GL_PROJECTION).mat[12], 0);
    kmGLPopMatrix();
    EXPECT_FLOAT_EQ(top(KM_GL_MODELVIEW).mat[12], 4);
}

TEST_F(KazmathGLStack, NullMatricesAreRefused)
{
    kmGLTranslatef(1, 2, 3);
    kmGLLoadMatrix(nullptr);
    kmGLMultMatrix(nullptr);
    kmGLGetMatrix(KM_GL_MODELVIEW, nullptr);
    expectMatrixNear(top(KM_GL_MODELVIEW), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, 0);
}
