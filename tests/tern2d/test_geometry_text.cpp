// Points, sizes and rectangles read from property-list text.
#include "cocoa/CCNS.h"

#include <gtest/gtest.h>

using namespace tern2d;

TEST(GeometryText, WellFormedPointsAndSizes)
{
    struct Case
    {
        const char *text;
        float x, y;
    };
    const Case cases[] = {
        {"{3,4}", 3, 4},
        {"{ 3 , 4 }", 3, 4},          // atof skips leading spaces and stops at trailing ones
        {"abc{1.5,-2}xyz", 1.5f, -2}, // text around the braces is ignored
        {"{a,b}", 0, 0},              // atof reads nothing, which is not a failure
        {"{1e2,.5}", 100, 0.5f},
        {"{7px,8}", 7, 8},
        {"{1,2}{3,4}", 1, 2}, // only the first pair counts
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.text);
        const CCPoint p = CCPointFromString(c.text);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        const CCSize s = CCSizeFromString(c.text);
        EXPECT_EQ(s.width, c.x);
        EXPECT_EQ(s.height, c.y);
    }
}

TEST(GeometryText, MalformedPairsGiveZero)
{
    const char *const cases[] = {
        "{1,2,3}", "{1,}", "{,2}", "{}", "1,2", "}1,2{", "{{1,2}}", "{1 2}", "{1,2", "1,2}", "", "{,}", "{{}",
    };
    for (const char *text : cases)
    {
        SCOPED_TRACE(text);
        const CCPoint p = CCPointFromString(text);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
        const CCSize s = CCSizeFromString(text);
        EXPECT_EQ(s.width, 0);
        EXPECT_EQ(s.height, 0);
    }
    EXPECT_TRUE(CCPointFromString(nullptr).equals(CCPointZero));
    EXPECT_TRUE(CCSizeFromString(nullptr).equals(CCSizeZero));
}

TEST(GeometryText, WellFormedRects)
{
    struct Case
    {
        const char *text;
        float x, y, w, h;
    };
    const Case cases[] = {
        {"{{1,2},{3,4}}", 1, 2, 3, 4},
        {"{{1,2},{3,4}}}", 1, 2, 3, 4}, // an extra closing brace
        {"{{-1.5, 2.25}, {300, 0.5}}", -1.5f, 2.25f, 300, 0.5f},
        {"frame {{0,0},{64,32}} end", 0, 0, 64, 32},
        {"{{1,2} , {3,4}}", 1, 2, 3, 4},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.text);
        const CCRect r = CCRectFromString(c.text);
        EXPECT_EQ(r.origin.x, c.x);
        EXPECT_EQ(r.origin.y, c.y);
        EXPECT_EQ(r.size.width, c.w);
        EXPECT_EQ(r.size.height, c.h);
    }
}

TEST(GeometryText, MalformedRectsGiveZero)
{
    const char *const cases[] = {
        "{{1,2},{3,4}",   // only two closing braces
        "{{1,2}{3,4}}",   // no comma between the parts
        "{1,2},{3,4}}",   // the point part has no brace of its own
        "{{1,2,3},{4,5}}", // three numbers in the point
        "{{1,2},{3}}",    // one number in the size
        "{{1,2},{,4}}",
        "{{1,2},3,4}}",
        "}}}{{1,2},{3,4}", // the closing braces come before the opening one
        "{{1,2}}}",
        "1,2,3,4",
        "",
    };
    for (const char *text : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_TRUE(CCRectFromString(text).equals(CCRectZero));
    }
    EXPECT_TRUE(CCRectFromString(nullptr).equals(CCRectZero));
}
