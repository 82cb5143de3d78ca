// The game manager's services without GL: number helpers, tables, the product and server lists and
// their reader, node opacity and touch priority, device queries, and null arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "DataFileTestSupport.h"
#include "GUI/CCScrollView/CCScrollView.h"
#include "GameManager.h"
#include "TableFile.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "label_nodes/CCLabelBMFont.h"
#include "sprite_nodes/CCSprite.h"
#include "support/EngineRef.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

using namespace tern2d;
using testsupport::Ref;

namespace {

// The manager is one process-wide object, so its product list carries over from one test to the
// next in the same run. The tests therefore compare against the count taken before a read and do
// not expect fixed totals.
GameManager &gm()
{
    return GameManager::GetSingleton();
}

// The products that one readProductJson call appended.
std::vector<const sProductData *> readProducts(const std::string &text)
{
    // Records are appended at the end, so the indexes from the old count up to the new one are
    // exactly those this call added. With 3 products before and a text of two children, the loop
    // collects indexes 3 and 4; a refused text leaves the count as it was and gives an empty
    // vector.
    const int before = gm().getProductNum();
    gm().readProductJson(text);
    std::vector<const sProductData *> added;
    for (int i = before; i < gm().getProductNum(); ++i) {
        added.push_back(gm().getProductAt(i));
    }
    return added;
}

// Node tests make autoreleased objects; the pool is drained after each, as a frame would.
class GameManagerNodes : public testing::Test
{
protected:
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

} // namespace

TEST(GameManagerNumbers, ShiftsMasksAndUtf16Packing)
{
    // C++ leaves a 32-bit shift by 32 or more undefined, so the helper has to produce the 0
    // itself. The count is reduced first: 255 stays 255 and clears the value, while 257 becomes 1
    // and turns 3 into 6.
    EXPECT_EQ(gm().bit_lshift(1, 31), 2147483648u);
    EXPECT_EQ(gm().bit_lshift(1, 32), 0u);
    EXPECT_EQ(gm().bit_lshift(1, 255), 0u);
    EXPECT_EQ(gm().bit_lshift(1, 256), 1u); // the count is taken modulo 256
    EXPECT_EQ(gm().bit_lshift(3, 257), 6u);
    EXPECT_EQ(gm().bit_rshift(0xFFFFFFFFu, 40), 0u);
    EXPECT_EQ(gm().bit_rshift(0x80000000u, 31), 1u); // logical: no sign comes in
    EXPECT_EQ(gm().bitAnd(0xF0F0u, 0xFF00u), 0xF000u);
    EXPECT_EQ(gm().bitOr(2147483648u, 0), 2147483648u);
    EXPECT_EQ(gm().bitXor(0xFFu, 0x0Fu), 0xF0u);

    // Both helpers split at four bits: 0x1234 gives 4 as the low part and 0x123 as everything
    // above it. The high part keeps the sign, so -32 gives -2, while the low part of -1 is its
    // four set bits, 15.
    EXPECT_EQ(gm().GetLowByteVal(0x1234), 4);
    EXPECT_EQ(gm().GetHighByteVal(0x1234), 0x123);
    EXPECT_EQ(gm().GetHighByteVal(-32), -2);
    EXPECT_EQ(gm().GetLowByteVal(-1), 15);

    // The first UTF-16 unit goes into the low 16 bits and the second into the high 16 bits. "AB"
    // is 0x0041 and then 0x0042, which packs to 0x00420041; a single unit leaves the high half at
    // 0.
    EXPECT_EQ(gm().utf8_to_utf16("A"), 0x41);
    EXPECT_EQ(gm().utf8_to_utf16("AB"), 0x00420041);
    EXPECT_EQ(gm().utf8_to_utf16("ABC"), 0x00420041); // only the first two units
    EXPECT_EQ(static_cast<uint32_t>(gm().utf8_to_utf16("\xE4\xB8\xAD\xE6\x96\x87")), 0x6587'4E2Du); // 中文
    // One character outside the 16-bit range fills both halves: its lead unit D83D sits low and
    // its trail unit DE00 high. The result has its top bit set and is negative as a signed int,
    // hence the cast before comparing.
    EXPECT_EQ(static_cast<uint32_t>(gm().utf8_to_utf16("\xF0\x9F\x98\x80")), 0xDE00'D83Du); // a surrogate pair
    // No buffer or only the terminator: 0, reading nothing past the conversion (ASan watches).
    EXPECT_EQ(gm().utf8_to_utf16(""), 0);
    // The byte FF can never begin a UTF-8 sequence, so the conversion fails as a whole. The next
    // case shows that a failure also drops the valid "A" in front of the broken sequence; no
    // partial result comes back.
    EXPECT_EQ(gm().utf8_to_utf16("\xFF"), 0);
    EXPECT_EQ(gm().utf8_to_utf16("A\xC3"), 0); // cut inside a sequence
    EXPECT_EQ(gm().utf8_to_utf16(nullptr), 0);
}

TEST(GameManagerProducts, ReadingAppendsRecordsWithCaseInsensitiveNamesAndDefaults)
{
    // Neither name is spelled as the field is, yet both are found. The missing priceName and
    // priceType fall back to "" and 1. Reading the same list twice must add a second record, since
    // the reader neither replaces the list nor looks for duplicates.
    const std::string list = R"([{"productName":"a","PRODUCTID":"p1"}])";
    for (int round = 0; round < 2; ++round) {
        const std::vector<const sProductData *> added = readProducts(list);
        ASSERT_EQ(added.size(), 1u) << "round " << round;
        EXPECT_STREQ(added[0]->productName, "a");
        EXPECT_STREQ(added[0]->priceName, "");
        EXPECT_STREQ(added[0]->productId, "p1");
        EXPECT_EQ(added[0]->priceType, 1);
    }

    // The members of an object root count as children, in the reader's key order; comments are allowed.
    const std::vector<const sProductData *> fromObject = readProducts(
        R"({"b":{"PriceName":"6元","PRICETYPE":2}, /* note */ "a":{"productname":"金币","productId":"gold"}})");
    // The text has "b" before "a", but the records come sorted by key, so index 0 is the gold
    // product. Code that depends on the order of the text has to use an array as the root.
    ASSERT_EQ(fromObject.size(), 2u);
    EXPECT_STREQ(fromObject[0]->productName, "金币");
    EXPECT_STREQ(fromObject[0]->productId, "gold");
    EXPECT_STREQ(fromObject[1]->priceName, "6元");
    EXPECT_EQ(fromObject[1]->priceType, 2);

    // An exact name wins over one that differs in case.
    const std::vector<const sProductData *> exact = readProducts(R"([{"PRODUCTID":"upper","productId":"exact"}])");
    // The upper-case member comes first in the text, so a lookup that took the first
    // case-insensitive match would return "upper".
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_STREQ(exact[0]->productId, "exact");
}

TEST(GameManagerProducts, MistypedMembersAndBadTextsGiveDefaultsNeverAnException)
{
    // Each member of another type than the one read: text members "", priceType 1.
    const std::vector<const sProductData *> added = readProducts(
        R"([{"productName":5,"priceName":true,"productId":{"x":1},"priceType":"3"},
            {"productName":["a"],"priceType":2.5},
            {"priceType":4.0},
            {"priceType":4294967296},
            7, "text", null, []])");
    // Four objects and the four other values 7, "text", null and [] make eight. Skipping a child
    // that is no object would shift the index of each record after it.
    ASSERT_EQ(added.size(), 8u); // every child is one record, also those that are no object
    EXPECT_STREQ(added[0]->productName, "");
    EXPECT_STREQ(added[0]->priceName, "");
    EXPECT_STREQ(added[0]->productId, "");
    // The text "3" is not converted to a number; the same default covers the fraction 2.5 below.
    EXPECT_EQ(added[0]->priceType, 1);
    EXPECT_EQ(added[1]->priceType, 1);
    EXPECT_EQ(added[2]->priceType, 4); // a whole-numbered double is an integer
    // 4294967296 is 2 to the power 32. Cutting it to 32 bits would give 0, so getting 1 shows that
    // the range is checked before the value is stored.
    EXPECT_EQ(added[3]->priceType, 1); // out of the 32-bit range
    for (size_t i = 4; i < added.size(); ++i) {
        EXPECT_STREQ(added[i]->productId, "");
        EXPECT_EQ(added[i]->priceType, 1);
    }

    // Texts that do not parse, and lone values, add nothing.
    for (const char *text : {"", "[", "{\"a\":", "not json", "42", "\"s\"", "true", "null",
                             "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["}) {
        EXPECT_TRUE(readProducts(text).empty()) << text;
    }
    // Far deeper than the reader's limit: refused, not a stack overflow.
    EXPECT_TRUE(readProducts(std::string(100000, '[')).empty());
}

TEST(GameManagerProducts, LongTextsAreCutTo255BytesAndRecordsKeepTheirAddresses)
{
    // The three lengths surround the limit: 300 loses 45 bytes, 255 fits whole, and 256 loses just
    // its last byte. Index 255 is then left for the terminator, which keeps each field a valid C
    // string.
    const std::string longName(300, 'n');
    const std::string exactly255(255, 'e');
    const std::vector<const sProductData *> added = readProducts(
        "[{\"productName\":\"" + longName + "\",\"priceName\":\"" + exactly255 + "\",\"productId\":\"" +
        std::string(256, 'i') + "\"}]");
    ASSERT_EQ(added.size(), 1u);
    const sProductData *record = added[0];
    EXPECT_EQ(std::string(record->productName), longName.substr(0, 255));
    EXPECT_EQ(record->productName[255], '\0');
    EXPECT_EQ(std::string(record->priceName), exactly255);
    EXPECT_EQ(std::strlen(record->productId), 255u);

    // The list grows a lot: the record handed out earlier is still the same, readable record.
    std::string many = "[";
    // The comma is written before each object except the first, as JSON allows none at the start
    // of an array. The ids g0 to g499 tell the records apart afterwards.
    for (int i = 0; i < 500; ++i) {
        many += std::string(i ? "," : "") + "{\"productId\":\"g" + std::to_string(i) + "\"}";
    }
    many += "]";
    const int before = gm().getProductNum();
    gm().readProductJson(many);
    ASSERT_EQ(gm().getProductNum(), before + 500);
    // The long-named record was the last one before this read, so its index is before - 1. Equal
    // pointers show that growth did not move it, which callers that keep a record pointer rely on.
    EXPECT_EQ(gm().getProductAt(before - 1), record);
    EXPECT_EQ(std::string(record->productName), longName.substr(0, 255));
    EXPECT_STREQ(gm().getProductAt(before + 499)->productId, "g499");
}

TEST(GameManagerProducts, IndexesOutsideTheListsGiveNull)
{
    // Reading one product first makes the list non-empty even when this test runs alone, so that
    // the last index exists.
    gm().readProductJson(R"([{"productId":"x"}])");
    ASSERT_GT(gm().getProductNum(), 0);
    EXPECT_EQ(gm().getProductAt(-1), nullptr);
    EXPECT_EQ(gm().getProductAt(gm().getProductNum()), nullptr);
    EXPECT_NE(gm().getProductAt(gm().getProductNum() - 1), nullptr);
    // Nothing in these tests fills the server list, so index 0 is already past its end.
    EXPECT_EQ(gm().getServerNum(), 0);
    EXPECT_EQ(gm().getServer(0), nullptr);
    EXPECT_EQ(gm().getServer(-1), nullptr);
}

TEST(GameManagerTables, LoadReadAndDeleteThroughTheManager)
{
    datafiletest::ScratchDir scratch;
    ASSERT_TRUE(datafiletest::writeFile(scratch.path("items.csv"), "id,name\n1,sword\n2,shield\n"));
    TableFile *table = gm().loadFile(scratch.path("items.csv").c_str());
    ASSERT_NE(table, nullptr);
    // The header line counts as a row: two columns, and three rows numbered 0 to 2. getTableString
    // takes the row before the column, so (2, 1) is the second field of the last line, "shield".
    EXPECT_EQ(gm().getTableWidth(table), 2);
    EXPECT_EQ(gm().getTableHeight(table), 3);
    EXPECT_STREQ(gm().getTableString(table, 2, 1), "shield");
    EXPECT_STREQ(gm().getTableString(table, -1, 0), "");
    EXPECT_STREQ(gm().getTableString(table, 0, -1), "");
    // The table came from loadFile as a plain pointer and is given back through the manager; the
    // test does not touch it afterwards.
    gm().deleteFile(table);

    EXPECT_EQ(gm().loadFile(scratch.path("missing.csv").c_str()), nullptr);
    EXPECT_EQ(gm().loadFile(nullptr), nullptr);
    // A null table: nothing happens, and the reads are neutral.
    gm().deleteFile(nullptr);
    EXPECT_EQ(gm().getTableWidth(nullptr), 0);
    EXPECT_EQ(gm().getTableHeight(nullptr), 0);
    EXPECT_STREQ(gm().getTableString(nullptr, 0, 0), "");
}

TEST_F(GameManagerNodes, NullObjectsChangeNothing)
{
    gm().setNodeOpacity(nullptr, 1);
    gm().SetZorder(nullptr, 1);
    // setGray and setTouchPriority are overloaded, so a bare nullptr would be ambiguous; the cast
    // picks the overload under test.
    gm().setGray(static_cast<CCSprite *>(nullptr), true);
    gm().setGray(static_cast<CCLabelBMFont *>(nullptr), false);
    gm().setHalfColor(nullptr, true);
    gm().actionPause(nullptr);
    gm().setTouchPriority(1, static_cast<extension::CCScrollView *>(nullptr));
    gm().setTouchPriority(1, static_cast<extension::CCEditBox *>(nullptr));
    gm().addImageAsync(nullptr);

    // create returns an autoreleased node. The extra retain gives the Ref a count of its own to
    // give back, apart from the one the pool drops in TearDown.
    Ref<CCNode> node(CCNode::create());
    node->retain();
    gm().SetZorder(node.get(), 7);
    EXPECT_EQ(node->getZOrder(), 7);
}

TEST_F(GameManagerNodes, TouchPriorityChangesAHandlerOrAddsATargetedNonSwallowingOne)
{
    CCTouchDispatcher *dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    ASSERT_NE(dispatcher, nullptr);
    Ref<extension::CCScrollView> view(extension::CCScrollView::create());
    view->retain();
    // Taking the view off first gives a known start without a handler, whatever creating it may
    // have registered.
    dispatcher->removeDelegate(view.get());
    ASSERT_EQ(dispatcher->findHandler(view.get()), nullptr);

    gm().setTouchPriority(-5, view.get());
    CCTouchHandler *handler = dispatcher->findHandler(view.get());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPriority(), -5);
    // The cast tells a targeted handler from a standard one, which has no swallow flag.
    CCTargetedTouchHandler *targeted = dynamic_cast<CCTargetedTouchHandler *>(handler);
    ASSERT_NE(targeted, nullptr);
    EXPECT_FALSE(targeted->isSwallowsTouches());

    // Already registered, as a swallowing handler: only its priority changes.
    dispatcher->removeDelegate(view.get());
    // The start values differ from what the manager would register itself. If it replaced the
    // handler and did not adjust it, the swallow flag would come back false, as in the first half.
    dispatcher->addTargetedDelegate(view.get(), 3, true);
    gm().setTouchPriority(-9, view.get());
    CCTargetedTouchHandler *kept = dynamic_cast<CCTargetedTouchHandler *>(dispatcher->findHandler(view.get()));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getPriority(), -9);
    EXPECT_TRUE(kept->isSwallowsTouches());
    dispatcher->removeDelegate(view.get());
}

TEST_F(GameManagerNodes, ActionPauseStopsTheAction)
{
    Ref<CCNode> node(CCNode::create());
    node->retain();
    CCAction *action = CCMoveBy::create(1.0f, CCPoint(10, 0));
    node->runAction(action);
    ASSERT_EQ(action->getTarget(), node.get());
    // The action is stopped and not merely held: a cleared target means it can't be resumed from
    // where it was.
    gm().actionPause(action);
    EXPECT_EQ(action->getTarget(), nullptr);
    node->stopAllActions();
}

TEST(GameManagerDevice, FilesSettingsAndTime)
{
    datafiletest::ScratchDir scratch;
    ASSERT_TRUE(datafiletest::writeFile(scratch.path("here.txt"), "x"));
    EXPECT_TRUE(gm().isFileExist(scratch.path("here.txt").c_str()));
    EXPECT_FALSE(gm().isFileExist(scratch.path("gone.txt").c_str()));
    EXPECT_FALSE(gm().isFileExist(nullptr));

    // With a key that has no stored value the caller's default comes back. Asking with both
    // defaults rules out a fixed answer.
    EXPECT_TRUE(gm().getBoolForKey("settings.never.set", true));
    EXPECT_FALSE(gm().getBoolForKey("settings.never.set", false));
    EXPECT_TRUE(gm().getBoolForKey(nullptr, true));

    // The clock is read before the call, which makes it a lower bound; the two seconds above it
    // allow for a second boundary or a slow run. The tick is thus in whole seconds on the scale of
    // std::time.
    const unsigned int before = static_cast<unsigned int>(std::time(nullptr));
    const unsigned int tick = gm().getTickTime();
    EXPECT_GE(tick, before);
    EXPECT_LE(tick, before + 2);
    EXPECT_EQ(gm().GetAsyncCount(), 0);
    EXPECT_EQ(gm().GetMemorySize(), 0);
}
