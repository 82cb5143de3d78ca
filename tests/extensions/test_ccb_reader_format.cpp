// The document format at byte level: header, integer, float and string codings, and the reader's
// refusal of damaged data (every truncation, oversized counts, bad indexes, long zero runs, unknown
// property types and classes) without a crash and without a partial tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "CCBReader/CCBReader.h"
#include "CCBReader/CCNodeLoader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "cocoa/CCAutoreleasePool.h"
#include "support/CCBWriter.h"
#include "support/EngineRef.h"

using namespace tern2d;
using namespace tern2d::extension;
using testsupport::CCBWriter;

namespace {

// A loader whose records carry raw values instead of properties: the test reads them with the reader's
// primitives, as a loader would.
class ProbeLoader : public CCNodeLoader
{
public:
    std::function<void(CCBReader *)> probe;
    // Replaces the whole property parsing, so not even the two property counts are read. That is
    // why a probe document goes straight from the animated count to the payload.
    void parseProperties(CCNode *, CCNode *, CCBReader *reader) override
    {
        // Calling an empty std::function would throw, so a probe record without a function is
        // simply read as nothing.
        if (probe)
            probe(reader);
    }
};

class CCBFormatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's own pool. Autoreleased readers and nodes collect here and are let go when
        // TearDown pops it.
        CCPoolManager::sharedPoolManager()->push();
        library = new CCNodeLoaderLibrary();
        library->registerDefaultCCNodeLoaders();
        probe = new ProbeLoader();
        library->registerCCNodeLoader("Probe", probe);
        probe->release();
    }
    void TearDown() override
    {
        // Auto-played timelines hold their roots through the action manager until cleaned up.
        for (CCNode *root : roots) {
            // Has to precede the release, which would otherwise leave the root held by its running
            // actions and carry it over into the next test.
            root->cleanup();
            root->release();
        }
        library->release();
        CCPoolManager::sharedPoolManager()->pop();
    }

    CCNode *read(const std::vector<uint8_t> &bytes)
    {
        CCBReader *reader = new CCBReader(library);
        reader->autorelease();
        CCData *data = new CCData(bytes.data(), bytes.size());
        CCNode *root = reader->readNodeGraphFromData(data, nullptr, CCSize(100, 100));
        data->release();
        // Not retained: the reader lives on the pool's reference until TearDown. It is set for
        // failed reads too, so tests can ask hasFailed() or look at the manager afterwards.
        lastReader = reader;
        if (root) {
            root->retain();
            roots.push_back(root);
        }
        return root;
    }

    // A document whose root record is a probe followed by `payload`, then no children.
    std::vector<uint8_t> probeDocument(const std::vector<uint8_t> &payload)
    {
        CCBWriter w;
        w.u(0).s(-1);             // no timelines, no auto-play
        w.node("Probe").u(0);     // root record, no animated properties
        // The probe has to consume exactly the payload. A byte left over or read too many would
        // shift the child count, and the document would fail for the wrong reason.
        w.raw(payload).u(0);      // the probed values, no children
        return w.document();
    }

    CCNodeLoaderLibrary *library = nullptr;
    ProbeLoader *probe = nullptr;
    CCBReader *lastReader = nullptr;
    std::vector<CCNode *> roots;
};

// A small valid document: a node with a property, a timeline and one child.
std::vector<uint8_t> sampleDocument()
{
    CCBWriter w;
    // The callback keyframe is a time of 1 second, the name "done" and target code 2, the owner.
    // The last zero says there are no sound keyframes.
    w.u(1).sequence(2, "intro", 0, -1).u(1).f(1).str("done").u(2).u(0); // one timeline with a callback
    w.s(0);                                                              // auto-play timeline 0
    w.node("CCNode").u(1).u(0).u(1).str("rotation").u(5).u(2)          // root: rotation track
        .f(0).u(1).f(0).f(1).u(1).f(90);
    w.u(2).u(0);                                                         // two regular properties
    w.prop(5, "rotation").f(0);
    w.prop(6, "tag").s(7);
    w.u(1);                                                              // one child
    w.node("CCLayer", 0).u(0).u(0).u(0).u(0);
    return w.document();
}

TEST_F(CCBFormatTest, HeaderIsMagicVersionAndScriptFlag)
{
    const std::vector<uint8_t> doc = sampleDocument();
    ASSERT_GE(doc.size(), 6u);
    // Four magic bytes, then the version in the variable-length coding. Version 5 is stored as 5 +
    // 1 = 6, binary 110 behind two zero bits; filled from the lowest bit up, that is 00110, or
    // 0x0C.
    EXPECT_EQ(std::vector<uint8_t>(doc.begin(), doc.begin() + 5), (std::vector<uint8_t>{0x69, 0x62, 0x63, 0x63, 0x0C}));
    EXPECT_EQ(doc[5], 0); // not script-controlled

    CCNode *root = read(doc);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTag(), 7);
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST_F(CCBFormatTest, WrongMagicOrVersionReadsNothing)
{
    std::vector<uint8_t> doc = sampleDocument();
    doc[0] = 'x';
    EXPECT_EQ(read(doc), nullptr);

    CCBWriter w;
    // A single plain node, so apart from the version passed to document() nothing in it could be
    // refused.
    w.u(0).s(-1).node("CCNode").u(0).u(0).u(0).u(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(read(w.document(4)), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Incompatible ccbi file version (file: 4 reader: 5)"),
              std::string::npos);
    // lastReader is still the one that met version 4. The empty list shows that it stopped at the
    // header, before the timelines.
    EXPECT_EQ(lastReader->getAnimationManager()->getSequences()->count(), 0u);
    // No bytes at all, and then fewer than the magic needs: both must be refused without reading
    // past the end.
    EXPECT_EQ(read({}), nullptr);
    EXPECT_EQ(read({0x69, 0x62}), nullptr);
}

TEST_F(CCBFormatTest, IntegerCodings)
{
    // Each number n is written as its binary digits behind one zero fewer than it has digits,
    // lowest bit of a byte first. Unsigned values store n = v + 1: 2 gives 3, bits 011, byte 0x06.
    // Signed values store 2v + 1 for zero and above and -2v below: 2 gives 5, bits 00101, byte
    // 0x14; -2 gives 4, bits 00100, byte 0x04.
    struct Case
    {
        bool isSigned;
        int value;
        std::vector<uint8_t> coded;
    } cases[] = {
        {false, 0, {0x01}},  {false, 1, {0x02}}, {false, 2, {0x06}}, {false, 255, {0x00, 0x01, 0x00}},
        {true, 0, {0x01}},   {true, 1, {0x06}},  {true, -1, {0x02}}, {true, -2, {0x04}},
        {true, 2, {0x14}},
    };
    for (const Case &c : cases) {
        // The writer is checked against the hand-written bytes first. Otherwise a matching error
        // in writer and reader would cancel out in the tests that use both.
        const std::vector<uint8_t> coded = c.isSigned ? CCBWriter::signedBytes(c.value)
                                                      : CCBWriter::unsignedBytes(uint32_t(c.value));
        EXPECT_EQ(coded, c.coded) << c.value;

        // Decoded, and the next value starts on a fresh byte.
        std::vector<uint8_t> payload = c.coded;
        payload.push_back(0xAB);
        // No case has this value, so a probe that did not run cannot pass as a correct decode.
        int decoded = -999;
        unsigned char after = 0;
        // The lambda refers to locals of this iteration, so the read has to happen before the
        // iteration ends. The next pass installs a new one.
        probe->probe = [&](CCBReader *reader) {
            decoded = reader->readInt(c.isSigned);
            after = reader->readByte();
        };
        ASSERT_NE(read(probeDocument(payload)), nullptr) << c.value;
        EXPECT_EQ(decoded, c.value);
        EXPECT_EQ(after, 0xAB);
    }

    // The extremes of 32 bits survive the trip.
    for (int32_t value : {INT32_MIN, INT32_MAX}) {
        int decoded = 0;
        probe->probe = [&](CCBReader *reader) { decoded = reader->readInt(true); };
        ASSERT_NE(read(probeDocument(CCBWriter::signedBytes(value))), nullptr);
        EXPECT_EQ(decoded, value);
    }
}

TEST_F(CCBFormatTest, FloatCodings)
{
    // The first byte selects the form: 0 to 3 stand for fixed values with nothing after them, 4 is
    // followed by a signed integer, and other codes by four bytes. 0x3F800000 is 1.0 and
    // 0xC1200000 is -10.0, both stored lowest byte first.
    struct Case
    {
        std::vector<uint8_t> coded;
        float value;
    } cases[] = {
        {{0}, 0.0f},  {{1}, 1.0f},  {{2}, -1.0f}, {{3}, 0.5f},
        {{4, 0x06}, 1.0f},                    // a signed integer
        {{5, 0x00, 0x00, 0x80, 0x3F}, 1.0f},  // little-endian IEEE single
        {{9, 0x00, 0x00, 0x20, 0xC1}, -10.0f}, // any other type byte is IEEE too
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> payload = c.coded;
        // A marker behind the number. Reading it back shows that each form consumed its own
        // length: one byte for a fixed value, five for a full float.
        payload.push_back(0xCD);
        float decoded = -999;
        unsigned char after = 0;
        probe->probe = [&](CCBReader *reader) {
            decoded = reader->readFloat();
            after = reader->readByte();
        };
        ASSERT_NE(read(probeDocument(payload)), nullptr);
        EXPECT_FLOAT_EQ(decoded, c.value);
        EXPECT_EQ(after, 0xCD);
    }
}

TEST_F(CCBFormatTest, StringEndsAtInnerZeroButSkipsItsStoredLength)
{
    std::string text;
    unsigned char after = 0;
    probe->probe = [&](CCBReader *reader) {
        text = reader->readUTF8();
        after = reader->readByte();
    };
    // The length is two bytes, high byte first: 0x0005 covers a, b, zero, c and d. The text ends
    // at the zero, yet the cursor moves on all five bytes and lands on 0xEE.
    ASSERT_NE(read(probeDocument({0x00, 0x05, 'a', 'b', 0x00, 'c', 'd', 0xEE})), nullptr);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(after, 0xEE);
}

TEST_F(CCBFormatTest, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> doc = sampleDocument();
    // The full document must read, or the refusals below would prove nothing about the cuts.
    ASSERT_NE(read(doc), nullptr);
    for (size_t length = 0; length < doc.size(); ++length) {
        const std::vector<uint8_t> cut(doc.begin(), doc.begin() + length);
        EXPECT_EQ(read(cut), nullptr) << "length " << length;
        // Below four bytes the magic itself is incomplete and only the null root is required. From
        // four bytes on, the reader must also have recorded the failure.
        EXPECT_TRUE(length < 4 || lastReader->hasFailed()) << "length " << length;
    }
}

TEST_F(CCBFormatTest, DamagedValuesStopTheRead)
{
    // Each case damages one value and names part of the message expected for it, so a refusal for
    // some other reason does not pass. The zero run is 40 bits long, more than the 32 a valid
    // 32-bit number can need. The string claims 0x0040 = 64 bytes with two left, and the float has
    // two of its four.
    struct Case
    {
        const char *what;
        std::vector<uint8_t> payload;
        std::function<void(CCBReader *)> probe;
        const char *message;
    } cases[] = {
        {"zero run", {0, 0, 0, 0, 0, 0x01}, [](CCBReader *r) { r->readInt(false); }, "run of zero bits"},
        {"count past end", CCBWriter::unsignedBytes(1000), [](CCBReader *r) { r->readCount(); },
         "larger than the data left"},
        {"string past end", {0x00, 0x40, 'a'}, [](CCBReader *r) { r->readUTF8(); }, "ends early"},
        {"float past end", {5, 0x00}, [](CCBReader *r) { r->readFloat(); }, "ends early"},
        {"index outside cache", CCBWriter::unsignedBytes(50), [](CCBReader *r) { r->readCachedString(); },
         "outside the string cache"},
    };
    for (Case &c : cases) {
        bool sawFailure = false;
        probe->probe = [&](CCBReader *reader) {
            c.probe(reader);
            // Asked inside the probe, right after the bad value, which shows that the value itself
            // raised the failure and not something read later.
            sawFailure = reader->hasFailed();
            // Reads after the fault give nothing.
            EXPECT_EQ(reader->readByte(), 0) << c.what;
            EXPECT_EQ(reader->readInt(true), 0) << c.what;
        };
        testing::internal::CaptureStdout();
        EXPECT_EQ(read(probeDocument(c.payload)), nullptr) << c.what;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(sawFailure) << c.what;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
    }
}

TEST_F(CCBFormatTest, UnknownPropertyTypeOrClassAbortsTheRead)
{
    CCBWriter typed;
    // The type alone tells how long a value is. With an unknown one the reader cannot find the
    // next record, so it has to stop, whereas an unknown name can be skipped.
    typed.u(0).s(-1).node("CCNode").u(0).u(1).u(0).prop(99, "mystery").f(1).u(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(read(typed.document()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unexpected property type: '99'!"), std::string::npos);

    // A child without a loader: the parent is not handed a null child, the whole read gives up.
    CCBWriter classless;
    // The first of the two children is valid and is read before the bad one, so the test also
    // covers dropping a tree that is already partly built.
    classless.u(0).s(-1).node("CCNode").u(0).u(0).u(0).u(2);
    classless.node("CCNode").u(0).u(0).u(0).u(0);
    classless.node("CCWidgetOfTheFuture").u(0).u(0).u(0).u(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(read(classless.document()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no corresponding node loader for CCWidgetOfTheFuture"),
              std::string::npos);
    // The manager must not be left with a root from the tree that was given up.
    EXPECT_EQ(lastReader->getAnimationManager()->getRootNode(), nullptr);
}

TEST_F(CCBFormatTest, DeepNestingIsRefused)
{
    CCBWriter w;
    w.u(0).s(-1);
    // The document is well formed, with 2000 nodes of one child each around a leaf. Only the depth
    // can be the reason for refusal; reading children recurses, and the limit keeps the data from
    // deciding how much stack is used.
    const int depth = 2000;
    for (int i = 0; i < depth; ++i)
        w.node("CCNode").u(0).u(0).u(0).u(1);
    w.node("CCNode").u(0).u(0).u(0).u(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(read(w.document()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("nested too deeply"), std::string::npos);
}

// Documents that touch every part of the format: the fuzz target's seeds. They must read; with
// VANTOR_WRITE_CCB_SEEDS set to a directory they are also written there.
std::vector<std::vector<uint8_t>> seedDocuments()
{
    std::vector<std::vector<uint8_t>> seeds{sampleDocument()};

    // Every property type once, on a plain node (names it does not know are logged and skipped).
    CCBWriter all;
    // 27 regular properties and one extra. Types 0 to 27 appear except 23, the embedded document,
    // which has a seed of its own below. Adding a prop line means changing this count.
    all.u(0).s(-1).node("CCNode").u(0).u(27).u(1);
    all.prop(0, "position").f(1).f(2).u(4);
    all.prop(1, "contentSize").f(10).f(20).u(2);
    all.prop(2, "anchorPoint").f(0.5f).f(0.5f);
    all.prop(3, "pointLock").f(1).f(1);
    all.prop(4, "scale").f(2).f(3).u(1);
    all.prop(5, "rotationX").f(12.25f);
    all.prop(6, "tag").s(-4);
    all.prop(7, "speed").fullFloat(3.75f);
    all.prop(8, "life").f(2).f(0.5f);
    all.prop(9, "ignoreAnchorPointForPosition").flag(true);
    all.prop(10, "displayFrame").str("").str("");
    all.prop(11, "texture").str("");
    all.prop(12, "opacity").byte(200);
    all.prop(13, "color").byte(1).byte(2).byte(3);
    all.prop(14, "startColor").f(1).f(0).f(0).f(1).f(0).f(0).f(0).f(0);
    all.prop(15, "flip").flag(true).flag(false);
    all.prop(16, "blendFunc").u(1).u(771);
    all.prop(17, "fntFile").str("font.fnt");
    all.prop(18, "string").str("text");
    all.prop(19, "fontName").str("Sans");
    all.prop(20, "horizontalAlignment").s(1);
    all.prop(21, "block").str("onTap").u(2);
    all.prop(22, "animation").str("anims.plist").str("walk");
    all.prop(24, "note").str("plain");
    all.prop(25, "ccControl").str("onPress").u(1).u(32);
    all.prop(26, "fontSize").f(14).u(1);
    all.prop(27, "skew").f(5).f(6);
    // The extra property counted separately above, marked for platform 1. It has to follow the
    // regular ones, as the reader takes them in that order.
    all.prop(6, "extraTag", 1).s(8);
    all.u(0);
    seeds.push_back(all.document());

    // A script-controlled document with callback and sound keyframes, every keyframe kind and a child.
    CCBWriter js(true);
    // Two timelines, the first chained to id 1. Its two callbacks share time and name and differ
    // in the target code, 1 for the document root and 2 for the owner; then comes one sound
    // keyframe with three floats after the file name.
    js.u(2).sequence(1, "a", 0, 1).u(2).f(0.25f).str("cb").u(1).f(0.25f).str("cb").u(2);
    js.u(1).f(0.5f).str("beep.wav").f(1).f(0).f(1);
    js.sequence(0.5f, "b", 1, -1).u(0).u(0).s(0);
    // One animated timeline, id 0, with six tracks. Each track starts with its property type,
    // which fixes the layout of its keyframe values.
    js.node("CCLayer", 0, "", "Controller").u(1).u(0).u(6);
    // Easing code 2 carries a parameter, here 2, ahead of the values, while code 9 carries none. A
    // reader that mixed them up would be off by one float from there on. Code 5 in the next track
    // has a parameter as well.
    js.str("position").u(0).u(2).f(0).u(2).f(2).f(0).f(0).f(1).u(9).f(9).f(9);
    js.str("rotation").u(5).u(1).f(0).u(5).f(0.3f).f(45);
    js.str("visible").u(9).u(2).f(0).u(0).flag(true).f(1).u(1).flag(false);
    js.str("opacity").u(12).u(1).f(0).u(13).byte(9);
    js.str("color").u(13).u(1).f(0).u(1).byte(1).byte(2).byte(3);
    js.str("displayFrame").u(10).u(1).f(0).u(1).str("").str("frame.png");
    js.u(3).u(0);
    js.prop(0, "position").f(0).f(0).u(0);
    js.prop(5, "rotation").f(0);
    js.prop(9, "visible").flag(true);
    js.u(2).node("CCNode", 2, "child", "").u(0).u(0).u(0).u(0);
    js.node("CCNode", 1, "inner", "").u(0).u(0).u(0).u(0);
    seeds.push_back(js.document());

    // A placeholder whose document is absent.
    CCBWriter embed;
    embed.u(0).s(-1).node("CCNode").u(0).u(0).u(0).u(1);
    // One regular and one extra property. The missing file must not fail the read: the placeholder
    // stays, and the position after the file name is still read.
    embed.node("CCBFile").u(0).u(1).u(1).prop(23, "ccbFile").str("absent.ccb").prop(0, "position").f(1).f(1).u(0).u(0);
    seeds.push_back(embed.document());
    return seeds;
}

TEST_F(CCBFormatTest, FuzzSeedsAreReadableDocuments)
{
    // Null when the variable is not set, in which case the seeds are only read and nothing is
    // written.
    const char *dir = std::getenv("VANTOR_WRITE_CCB_SEEDS");
    int index = 0;
    for (const std::vector<uint8_t> &seed : seedDocuments()) {
        CCNode *root = read(seed);
        EXPECT_NE(root, nullptr) << "seed " << index;
        if (dir) {
            // Files are named by position: seed0.ccbi, seed1.ccbi and so on. The directory has to
            // exist already, since a stream does not create one.
            std::ofstream out(std::string(dir) + "/seed" + std::to_string(index) + ".ccbi", std::ios::binary);
            out.write(reinterpret_cast<const char *>(seed.data()), seed.size());
        }
        ++index;
    }
}

} // namespace
