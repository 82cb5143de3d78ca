// Editor values, relative positioning, the reader's path helpers and the loader library.
#include <gtest/gtest.h>

#include "CCBReader/CCBMemberVariableAssigner.h"
#include "CCBReader/CCBReader.h"
#include "CCBReader/CCBRelativePositioning.h"
#include "CCBReader/CCBValue.h"
#include "CCBReader/CCNodeLoader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "cocoa/CCAutoreleasePool.h"
#include "support/EngineRef.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Gives each test an autorelease pool of its own, so objects made with create() live until
// TearDown, and drops the shared loader library so that one test's registrations do not reach the
// next.
class CCBValuesTest : public ::testing::Test
{
protected:
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override
    {
        // The purge comes before the pop, so anything autoreleased while the library goes away
        // still lands in this test's pool.
        CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary();
        CCPoolManager::sharedPoolManager()->pop();
    }
};

TEST_F(CCBValuesTest, BoxedValuesReadTheirNumberEveryWay)
{
    EXPECT_EQ(CCBValue::create(true)->getIntValue(), 1);
    EXPECT_TRUE(CCBValue::create(true)->getBoolValue());
    EXPECT_FALSE(CCBValue::create(false)->getBoolValue());
    // Only the number 1 is true.
    EXPECT_FALSE(CCBValue::create(2)->getBoolValue());
    // The cast picks the unsigned char overload, where a plain 200 would be boxed as an int. Since
    // 200 is above 127, a signed reading would show up as -56.
    EXPECT_EQ(CCBValue::create((unsigned char)200)->getByteValue(), 200);
    EXPECT_EQ(CCBValue::create((unsigned char)200)->getIntValue(), 200);
    // A byte read of a larger int keeps its low eight bits, so 0x1234 gives 0x34.
    EXPECT_EQ(CCBValue::create(0x1234)->getByteValue(), 0x34);
    EXPECT_FLOAT_EQ(CCBValue::create(2.5f)->getFloatValue(), 2.5f);
    // A string literal also converts to bool, so the type check below matters: it proves that the
    // text overload was chosen.
    EXPECT_STREQ(CCBValue::create("text")->getStringValue(), "text");
    EXPECT_EQ(CCBValue::create("text")->getType(), CCBValue::kStringValue);

    ccColor3BWapper *color = ccColor3BWapper::create(ccc3(1, 2, 3));
    EXPECT_EQ(color->getColor().r, 1);
    EXPECT_EQ(color->getColor().b, 3);
}

// Overrides the outlet callback alone, which leaves the custom property callback at the base
// class's default.
struct OutletsOnly : CCBMemberVariableAssigner
{
    bool onAssignCCBMemberVariable(CCObject *, const char *, CCNode *) override { return true; }
};

TEST_F(CCBValuesTest, AnAssignerTakesNoCustomPropertyUnlessItSaysSo)
{
    OutletsOnly assigner;
    // The false comes from the inherited default. The outlet override returns true, so a mix-up
    // between the two callbacks would fail here.
    EXPECT_FALSE(assigner.onAssignCCBCustomProperty(nullptr, "x", CCBValue::create(1)));
}

TEST_F(CCBValuesTest, PositionTypesMeasureFromTheirCorner)
{
    // The corner types subtract from the container's far edges: from the top right of a 200 x 100
    // container, (10, 20) becomes (200 - 10, 100 - 20) = (190, 80). An unknown type, here 7, gives
    // the origin instead of the stored point.
    struct Case
    {
        CCPoint stored;
        // Held as an int so that a row can carry a number that is no named type.
        int type;
        CCSize container;
        CCPoint expected;
    } cases[] = {
        {{10, 20}, kCCBPositionTypeRelativeBottomLeft, {200, 100}, {10, 20}},
        {{10, 20}, kCCBPositionTypeRelativeTopLeft, {200, 100}, {10, 80}},
        {{10, 20}, kCCBPositionTypeRelativeTopRight, {200, 100}, {190, 80}},
        {{10, 20}, kCCBPositionTypeRelativeBottomRight, {200, 100}, {190, 20}},
        // Percentages end on whole points, cut toward zero.
        {{33.3f, 50}, kCCBPositionTypePercent, {100, 100}, {33, 50}},
        {{-12.5f, 0}, kCCBPositionTypePercent, {100, 100}, {-12, 0}},
        {{3, 4}, kCCBPositionTypeMultiplyResolution, {100, 100}, {3, 4}},
        {{10, 20}, 7, {100, 100}, {0, 0}},
    };
    for (const Case &c : cases) {
        const CCPoint p = getAbsolutePosition(c.stored, c.type, c.container, "position");
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << "type " << c.type;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << "type " << c.type;
    }
}

TEST_F(CCBValuesTest, SizeTypesMeasureAgainstTheContainer)
{
    struct Case
    {
        CCSize stored;
        int type;
        CCSize expected;
    } cases[] = {
        {{50, 50}, kCCBSizeTypeAbsolute, {50, 50}},
        {{50, 50}, kCCBSizeTypePercent, {150, 100}},
        {{50, 50}, kCCBSizeTypeRelativeContainer, {251, 151}},
        {{50, 50}, kCCBSizeTypeHorizontalPercent, {150, 50}},
        {{50, 50}, kCCBSizeTypeVerticalPercent, {50, 100}},
        {{50, 50}, kCCBSizeTypeMultiplyResolution, {50, 50}},
        {{50, 60}, 9, {50, 60}},
    };
    // Both sides are odd so that half of them is not whole: 50 percent gives 150.5 x 100.5, which
    // must be cut to 150 x 100, where rounding up would give 151 x 101. The container type
    // subtracts instead, 301 - 50 = 251. An unknown type returns the stored size as it is, unlike
    // positions.
    const CCSize container(301, 201);
    for (const Case &c : cases) {
        const CCSize size = getRelativeSize(c.stored, c.type, container, "contentSize");
        EXPECT_FLOAT_EQ(size.width, c.expected.width) << "type " << c.type;
        EXPECT_FLOAT_EQ(size.height, c.expected.height) << "type " << c.type;
    }
}

TEST_F(CCBValuesTest, UnknownSizeTypeIsLogged)
{
    // Capturing must start before the call, and GetCapturedStdout ends it. The returned size is
    // ignored because only the message matters here.
    testing::internal::CaptureStdout();
    getRelativeSize(CCSize(1, 1), 42, CCSize(10, 10), "contentSize");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unknown CCB type."), std::string::npos);
}

TEST_F(CCBValuesTest, ScaleTypesSetBothFactors)
{
    CCNode *node = CCNode::create();
    setRelativeScale(node, 2, 3, kCCBScaleTypeAbsolute, "scale");
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3);
    // The new factors replace the 2 and 3 set above. The expectation uses the reader's own
    // resolution scale, so it holds for whatever scale is in force.
    setRelativeScale(node, 4, 5, kCCBScaleTypeMultiplyResolution, "scale");
    EXPECT_FLOAT_EQ(node->getScaleX(), 4 * CCBReader::getResolutionScale());
    EXPECT_FLOAT_EQ(node->getScaleY(), 5 * CCBReader::getResolutionScale());
}

TEST_F(CCBValuesTest, PathHelpers)
{
    EXPECT_TRUE(CCBReader::endsWith("a.ccbi", ".ccbi"));
    // The text is shorter than the suffix, so there is no tail of that length to compare.
    EXPECT_FALSE(CCBReader::endsWith("ccbi", ".ccbi"));
    EXPECT_EQ(CCBReader::lastPathComponent("dir/sub/file.png"), "file.png");
    EXPECT_EQ(CCBReader::lastPathComponent("file.png"), "file.png");
    EXPECT_EQ(CCBReader::deletePathExtension("dir/file.ccb"), "dir/file");
    // The last dot anywhere counts, even in a directory name.
    EXPECT_EQ(CCBReader::deletePathExtension("dir.v2/file"), "dir");
    EXPECT_EQ(CCBReader::deletePathExtension("file"), "file");
}

TEST_F(CCBValuesTest, LibraryKeepsTheFirstLoaderOfAName)
{
    CCNodeLoaderLibrary *shared = CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary();
    ASSERT_NE(shared->getCCNodeLoader("CCNode"), nullptr);
    EXPECT_NE(shared->getCCNodeLoader("CCSprite"), nullptr);
    EXPECT_EQ(shared->getCCNodeLoader("NoSuchClass"), nullptr);

    // Remembered so that the check after the second registration compares identity, not just
    // presence.
    CCNodeLoader *first = shared->getCCNodeLoader("CCSprite");
    testsupport::Ref<CCNodeLoader> second(CCNodeLoader::loader());
    second->retain();
    const unsigned int before = second->retainCount();
    shared->registerCCNodeLoader("CCSprite", second.get());
    EXPECT_EQ(shared->getCCNodeLoader("CCSprite"), first);
    // A refused loader must not be retained, or it would never be freed.
    EXPECT_EQ(second->retainCount(), before);

    // A purge forgets loaders registered later; the defaults come back.
    shared->registerCCNodeLoader("Extra", second.get());
    // Read before the purge, because the old library pointer must not be used after it. The
    // refused CCSprite registration added nothing, so "Extra" accounts for the whole difference of
    // one.
    const size_t withExtra = shared->size();
    CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary();
    CCNodeLoaderLibrary *fresh = CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary();
    EXPECT_EQ(fresh->getCCNodeLoader("Extra"), nullptr);
    EXPECT_EQ(fresh->size(), withExtra - 1);
}

} // namespace
