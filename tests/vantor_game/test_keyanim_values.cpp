// The animation value types and the byte reader the definitions are read with.
#include <gtest/gtest.h>

#include "BufferReader.h"
#include "KeyAnimCore.h"

using namespace KeyAnim;

namespace {

TEST(KeyAnimValuesTest, TheMatrixProductIsTheFullThreeByThreeProduct)
{
    const float a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Neither matrix has a bottom row of (0, 0, 1), so a product that took that row for granted
    // would give wrong results here.
    const float b[9] = {-1, 0.5f, 2, 3, -2, 1, 0, 4, -3};
    KeyAnimMatrix3 ma, mb;
    // The matrix is read as nine floats in a row from m00 on, row by row. This relies on the order
    // in which its members are declared.
    float *pa = &ma.m00, *pb = &mb.m00;
    for (int i = 0; i < 9; ++i) {
        pa[i] = a[i];
        pb[i] = b[i];
    }
    const KeyAnimMatrix3 product = ma * mb;
    const float *p = &product.m00;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Row of a times column of b; for the first element that is 1 * -1 + 2 * 3 + 3 * 0 =
            // 5.
            float expected = 0;
            for (int k = 0; k < 3; ++k)
                expected += a[r * 3 + k] * b[k * 3 + c];
            EXPECT_FLOAT_EQ(p[r * 3 + c], expected) << r << "," << c;
        }
}

TEST(KeyAnimValuesTest, TransformsComposeAndBlendAsAffineMaps)
{
    KeyAnimTransform scaleMove; // scale 2, then move by (10, 20)
    scaleMove.matrix.m00 = scaleMove.matrix.m11 = 2;
    scaleMove.matrix.m02 = 10;
    scaleMove.matrix.m12 = 20;
    scaleMove.matrix.m21 = 7; // a bottom row that is not (0, 0, 1) is not carried into results
    KeyAnimTransform turnMove; // a quarter turn, then (3, 4)
    turnMove.matrix.m00 = 0;
    turnMove.matrix.m01 = -1;
    turnMove.matrix.m10 = 1;
    turnMove.matrix.m11 = 0;
    turnMove.matrix.m02 = 3;
    turnMove.matrix.m12 = 4;

    // The argument is applied first and scaleMove after it. The move (3, 4) is therefore doubled
    // and then shifted: 2 * 3 + 10 = 16 and 2 * 4 + 20 = 28.
    const KeyAnimMatrix3 r = scaleMove.TransformSrc(turnMove).matrix;
    const float expected[9] = {0, -2, 16, 2, 0, 28, 0, 0, 1};
    const float *p = &r.m00;
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(p[i], expected[i]) << i;

    // Each element goes a quarter of the way to the other matrix: m00 is 2 * 0.75 + 0 * 0.25 =
    // 1.5, and m02 is 10 * 0.75 + 3 * 0.25 = 8.25.
    const KeyAnimMatrix3 half = scaleMove.InterpolateTo(turnMove, 0.25f).matrix;
    EXPECT_FLOAT_EQ(half.m00, 1.5f);
    EXPECT_FLOAT_EQ(half.m01, -0.25f);
    EXPECT_FLOAT_EQ(half.m02, 8.25f);
    EXPECT_FLOAT_EQ(half.m10, 0.25f);
    EXPECT_FLOAT_EQ(half.m11, 1.5f);
    EXPECT_FLOAT_EQ(half.m12, 16);
    // Blending the 7 set above would give 5.25; the bottom row is reset instead.
    EXPECT_EQ(half.m21, 0.0f);
    EXPECT_EQ(half.m22, 1.0f);

    const KeyAnimMatrix3 identity = KeyAnimTransform().matrix;
    EXPECT_EQ(identity.m00, 1.0f);
    EXPECT_EQ(identity.m11, 1.0f);
    EXPECT_EQ(identity.m22, 1.0f);
    EXPECT_EQ(identity.m01 + identity.m02 + identity.m10 + identity.m12 + identity.m20 + identity.m21, 0.0f);
}

TEST(KeyAnimValuesTest, ColoursDefaultToOpaqueBlackAndBlendTruncating)
{
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    // Half of 255 is 127.5 and becomes 127, and half of 3 is 1.5 and becomes 1. Rounding to
    // nearest would give 128 and 2.
    EXPECT_EQ(Color(0, 0, 3, 255).InterpolateTo(Color(255, 100, 0, 0), 0.5f), Color(127, 50, 1, 127));
    EXPECT_EQ(Color(10, 20, 30, 40).InterpolateTo(Color(0, 0, 0, 0), 0), Color(10, 20, 30, 40));
    EXPECT_EQ(Color(10, 20, 30, 40).InterpolateTo(Color(1, 2, 3, 4), 1), Color(1, 2, 3, 4));
}

TEST(KeyAnimValuesTest, TheReaderIsLittleEndianAndGivesZerosPastTheEnd)
{
    // In order: a short, a long of four bytes, then three strings, each with a two-byte count in
    // front. The last count says 5 but only one byte follows.
    unsigned char bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 'a', 'b', 'c', 0xFF, 0xFF, 0x05, 0x00, 'x'};
    BufferReader reader;
    reader.SetData(bytes, sizeof bytes);
    bytes[0] = 0; // the reader keeps its own copy
    EXPECT_EQ(reader.ReadShort(), 0x1234);
    EXPECT_EQ(reader.ReadLong(), -2);
    EXPECT_EQ(reader.ReadString(), "abc");
    EXPECT_EQ(reader.ReadString(), ""); // a negative count: no bytes follow
    // The missing four bytes are filled with zeros. The explicit length 5 is needed because a
    // plain literal would end at the first zero.
    EXPECT_EQ(reader.ReadString(), std::string("x\0\0\0\0", 5));
    EXPECT_EQ(reader.GetPosition(), sizeof bytes);
    EXPECT_EQ(reader.ReadByte(), 0);
    EXPECT_EQ(reader.ReadLong(), 0);
    EXPECT_EQ(reader.GetPosition(), sizeof bytes) << "no move at the end";

    BufferReader empty;
    // With a null pointer the given length of 10 is ignored, so later reads find an empty buffer.
    empty.SetData(nullptr, 10);
    EXPECT_EQ(empty.GetLength(), 0u);
    EXPECT_EQ(empty.ReadString(), "");
}

} // namespace
