// CCSet: distinct retained members walked by ascending address.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "cocoa/CCSet.h"

using namespace tern2d;

namespace {

std::vector<CCObject *> g_gone;

class Member : public CCObject
{
public:
    ~Member() override { g_gone.push_back(this); }
};

// Five members owned by the test; their addresses sorted ascending in `sorted`.
class SetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 5; ++i) {
            sorted.push_back(new Member());
        }
        std::sort(sorted.begin(), sorted.end(), std::less<CCObject *>());
        g_gone.clear();
    }
    void TearDown() override
    {
        for (CCObject *m : sorted) {
            EXPECT_EQ(1u, m->retainCount());
            m->release();
        }
    }
    std::vector<CCObject *> sorted;
};

TEST_F(SetTest, AddingAMemberTwiceKeepsOneEntryAndOneReference)
{
    CCSet *set = new CCSet();
    set->addObject(sorted[0]);
    set->addObject(sorted[0]);
    EXPECT_EQ(1, set->count());
    EXPECT_EQ(2u, sorted[0]->retainCount());
    EXPECT_TRUE(set->containsObject(sorted[0]));
    EXPECT_FALSE(set->containsObject(sorted[1]));

    set->removeObject(sorted[1]);
    EXPECT_EQ(1u, sorted[1]->retainCount());
    set->removeObject(sorted[0]);
    EXPECT_EQ(1u, sorted[0]->retainCount());
    EXPECT_EQ(0, set->count());
    set->release();
}

TEST_F(SetTest, NullIsNeverAMember)
{
    CCSet *set = new CCSet();
    set->addObject(nullptr);
    set->removeObject(nullptr);
    EXPECT_EQ(0, set->count());
    EXPECT_EQ(nullptr, set->anyObject());
    EXPECT_FALSE(set->containsObject(nullptr));
    set->release();
}

TEST_F(SetTest, WalksAndReleasesByAscendingAddress)
{
    CCSet *set = new CCSet();
    // Inserted highest address first, so insertion order cannot pass for address order.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        set->addObject(*it);
    }
    std::vector<CCObject *> walked(set->begin(), set->end());
    EXPECT_EQ(sorted, walked);
    EXPECT_EQ(sorted[0], set->anyObject());

    // Once the set is the only owner, removeAllObjects shows its release order.
    for (CCObject *m : sorted) {
        m->release();
    }
    set->removeAllObjects();
    EXPECT_EQ(sorted, g_gone);
    EXPECT_EQ(0, set->count());
    EXPECT_EQ(nullptr, set->anyObject());
    set->release();
    EXPECT_EQ(sorted.size(), g_gone.size());
    // The fixture's members are gone; replace them so TearDown has owners to drop.
    for (CCObject *&m : sorted) {
        m = new Member();
    }
}

TEST_F(SetTest, DestroyingTheSetReleasesEachMemberOnce)
{
    CCSet *set = new CCSet();
    set->addObject(sorted[0]);
    set->addObject(sorted[1]);
    set->removeAllObjects();
    EXPECT_EQ(1u, sorted[0]->retainCount());
    set->addObject(sorted[2]);
    set->release();
    EXPECT_EQ(1u, sorted[0]->retainCount());
    EXPECT_EQ(1u, sorted[2]->retainCount());
}

TEST_F(SetTest, CopyRetainsEveryMemberAgainAndOwnsItsReferences)
{
    CCSet *set = new CCSet();
    set->addObject(sorted[3]);
    set->addObject(sorted[1]);
    CCSet *copy = set->copy();
    EXPECT_EQ(1u, copy->retainCount());
    EXPECT_EQ(2, copy->count());
    EXPECT_EQ(3u, sorted[1]->retainCount());
    EXPECT_EQ(3u, sorted[3]->retainCount());
    EXPECT_EQ(sorted[1], copy->anyObject());

    // The copy is independent of its source.
    copy->removeObject(sorted[3]);
    EXPECT_TRUE(set->containsObject(sorted[3]));
    copy->release();
    EXPECT_EQ(2u, sorted[1]->retainCount());

    CCSet *mutableCopy = set->mutableCopy();
    EXPECT_EQ(2, mutableCopy->count());
    mutableCopy->release();
    // The generic copy protocol does not cover sets.
    EXPECT_EQ(nullptr, static_cast<CCObject *>(set)->copy());
    set->release();
}

} // namespace
