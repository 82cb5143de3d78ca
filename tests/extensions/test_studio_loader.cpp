// The editor's binary container, made by the test writer: stored and compressed bodies, the node kinds,
// the text rules, and the refusal of every kind of damaged container.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "Studio/Json/StudioLoader.h"
#include "support/StudioWriter.h"

using namespace tern2d::extension;
using testsupport::StudioContainer;
using testsupport::StudioWriter;

namespace {

// Member order matters here: "size" is the root's third member, so its attribute entry is number 2
// and its node is number 3. The type letter test and the damage table work by these places, so a
// member added or moved shifts the enum below and the edits made through it.
const char *kSample = R"({
    "classname": "Panel", "version": "1.2.0.0", "size": 3.5, "flag": true, "nothing": null,
    "children": [{"classname": "Button", "x": 1}, [1, "two"], "s"]
})";

// Node places in kSample's container (breadth first): 0 root, 1-6 its members, 7 the Button object,
// 8 the inner array, 9 "s", 10-11 the Button's members, 12-13 the inner array's elements.
enum SampleNode
{
    // The root takes place 0, so a member's place is one more than its index in the root's child
    // array. Tests reach the "size" node as members[kSize - 1], index 2, whereas nodeAt takes the
    // place itself.
    kRoot = 0,
    kVersion = 2,
    kSize = 3,
    kChildren = 6,
    kButton = 7,
    kInnerArray = 8,
    kArrayText = 9,
    kArrayNumber = 12,
};

StudioContainer sample(bool compressed = false)
{
    StudioWriter writer;
    writer.compress = compressed;
    return writer.write(std::string(kSample));
}

// One line per node: depth, name, type and value, in walk order.
void renderNode(StudioLoader &loader, stExpStudioNode *node, int depth, std::string &out)
{
    // The type is printed as a number, which renderJson matches with rapidjson's own numbering: 0
    // null, 1 false, 2 true, 3 object, 4 array, 5 string, 6 number.
    out += std::to_string(depth) + " " + node->GetName(&loader) + " " + std::to_string(node->GetType(&loader)) +
           " " + node->GetValue(&loader) + "\n";
    stExpStudioNode *children = node->GetChildArray(&loader);
    for (int i = 0; i < node->GetChildNum(); ++i) {
        // The recursion has no guard against loops. It ends because the loader refuses a container
        // in which a node is its own child or points back at the root, as the damage table checks.
        renderNode(loader, &children[i], depth + 1, out);
    }
}

// The same lines from the JSON the container was written from (the writer's default naming: an object
// inside an array or at the root is named by its "classname").
void renderJson(const rapidjson::Value &value, const std::string &name, int depth, std::string &out)
{
    std::string text;
    if (value.IsString()) {
        text = value.GetString();
    } else if (value.IsBool()) {
        text = value.GetBool() ? "1" : "0";
    } else if (value.IsInt()) {
        // Integers are taken before the general number branch, since rapidjson counts them as
        // numbers too and %g keeps only six significant digits: 1234567 would come out as
        // 1.23457e+06.
        text = std::to_string(value.GetInt());
    } else if (value.IsNumber()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", value.GetDouble());
        text = buffer;
    }
    out += std::to_string(depth) + " " + name + " " + std::to_string(value.GetType()) + " " + text + "\n";
    if (value.IsObject()) {
        for (const auto &member : value.GetObject()) {
            renderJson(member.value, member.name.GetString(), depth + 1, out);
        }
    } else if (value.IsArray()) {
        for (const rapidjson::Value &item : value.GetArray()) {
            std::string itemName;
            if (item.IsObject() && item.HasMember("classname")) {
                // Scalars and inner arrays go on with an empty name. The IsObject test has to come
                // first, because HasMember asserts on a value that is not an object.
                itemName = item["classname"].GetString();
            }
            renderJson(item, itemName, depth + 1, out);
        }
    }
}

// Opens the container and renders the whole tree. The container is taken by non-const reference
// because a stored one is used in place, and "null" texts get blanked in its bytes. A failed read
// is recorded but does not end the test: the result is then an empty string, which differs from
// the expected lines.
std::string walk(StudioContainer &c)
{
    StudioLoader loader;
    EXPECT_TRUE(loader.ReadStudioBinBuff(c.data(), c.size()));
    std::string out;
    if (loader.GetRootNode()) {
        renderNode(loader, loader.GetRootNode(), 0, out);
    }
    return out;
}

TEST(StudioLoaderTest, FullWalkGivesBackTheJsonItWasWrittenFrom)
{
    const char *json = R"({
        "classname": "Layout", "version": "1.2.0.0", "designWidth": 640, "designHeight": 960.5,
        "textures": ["a.plist", "b.plist"], "flag": false, "on": true, "none": null, "neg": -3,
        "widgetTree": {"classname": "Panel", "options": {"x": 1.25, "visible": true},
                       "children": [{"classname": "Button", "options": {"text": "OK"}, "children": []},
                                    {"classname": "Button", "options": {"text": "Cancel"}, "children": []}]},
        "nested": [[1, 2], [], [{"classname": "Deep", "v": "w"}]],
        "animation": {"actionlist": []}
    })";
    rapidjson::Document doc;
    doc.Parse(json);
    ASSERT_FALSE(doc.HasParseError());
    std::string expected;
    renderJson(doc, "Layout", 0, expected);

    for (bool compressed : {false, true}) {
        StudioWriter writer;
        writer.compress = compressed;
        StudioContainer c = writer.write(std::string(json));
        EXPECT_EQ(c.compressed, compressed);
        EXPECT_EQ(walk(c), expected) << (compressed ? "compressed" : "stored");
    }
}

TEST(StudioLoaderTest, StoredContainerIsReadInPlaceAndCallerFreesItsBytesAfter)
{
    StudioContainer c = sample();
    std::unique_ptr<char[]> bytes(new char[c.size()]);
    std::memcpy(bytes.get(), c.data(), c.size());
    {
        StudioLoader loader;
        ASSERT_TRUE(loader.ReadStudioBinBuff(bytes.get(), c.size()));
        stExpStudioNode *root = loader.GetRootNode();
        // The root node is the caller's memory at the place of node 0, not a copy, so a stored
        // buffer must outlive the use of its nodes.
        EXPECT_EQ(reinterpret_cast<char *>(root), bytes.get() + c.nodeAt(0));
        EXPECT_STREQ(root->GetChildArray(&loader)[1].GetValue(&loader), "1.2.0.0");
    }
    // The loader is gone and left the caller's bytes as they were.
    EXPECT_EQ(std::memcmp(bytes.get(), c.data(), c.size()), 0);
    // The test still owns the buffer. Had the loader deleted it as well, this would be a second
    // delete of the same memory.
    bytes.reset();
}

TEST(StudioLoaderTest, CompressedBodyIsInflatedAndOwnedByTheLoader)
{
    StudioContainer c = sample(true);
    StudioContainer stored = sample();
    std::unique_ptr<char[]> bytes(new char[c.size()]);
    std::memcpy(bytes.get(), c.data(), c.size());
    StudioLoader loader;
    ASSERT_TRUE(loader.ReadStudioBinBuff(bytes.get(), c.size()));
    // Nothing is read from the caller's bytes afterwards: AddressSanitizer sees any such read once they
    // are freed.
    bytes.reset();
    std::string out;
    renderNode(loader, loader.GetRootNode(), 0, out);
    EXPECT_EQ(out, walk(stored));
    // The pool's last text ends at the body's last byte: it reads whole, inside the inflated buffer.
    stExpStudioNode *button = loader.GetRootNode()->GetChildArray(&loader)[kChildren - 1].GetChildArray(&loader);
    EXPECT_STREQ(button->GetChildArray(&loader)[1].GetName(&loader), "x");
}

// A loader keeps the first container it opened: once a read has succeeded, later calls answer true
// without replacing it, even for a null buffer that a fresh loader refuses. A caller cannot take
// true as a sign that the new bytes were loaded.
TEST(StudioLoaderTest, SecondReadKeepsTheFirstContainer)
{
    StudioContainer first = sample();
    StudioContainer second = StudioWriter().write(std::string(R"({"classname": "Other", "a": 1})"));
    StudioLoader loader;
    ASSERT_TRUE(loader.ReadStudioBinBuff(first.data(), first.size()));
    stExpStudioNode *root = loader.GetRootNode();
    EXPECT_TRUE(loader.ReadStudioBinBuff(second.data(), second.size()));
    EXPECT_TRUE(loader.ReadStudioBinBuff(nullptr, 0));
    EXPECT_EQ(loader.GetRootNode(), root);
    EXPECT_STREQ(root->GetName(&loader), "Panel");
}

TEST(StudioLoaderTest, FailedReadKeepsNothingAndAllowsAnotherRead)
{
    StudioContainer good = sample();
    StudioContainer bad = good;
    // Offset 80 of the header holds where the node table starts within the body; one more than the
    // body's size is out of range, so the read is refused.
    bad.putU32(80, bad.bodySize + 1);
    StudioLoader loader;
    EXPECT_FALSE(loader.ReadStudioBinBuff(bad.data(), bad.size()));
    EXPECT_EQ(loader.GetRootNode(), nullptr);
    // A refused read must not count as the first one, otherwise the loader would hold on to it the
    // way it holds on to a good container.
    EXPECT_TRUE(loader.ReadStudioBinBuff(good.data(), good.size()));
    EXPECT_NE(loader.GetRootNode(), nullptr);
}

TEST(StudioLoaderTest, NullStringReadsEmptyAndIsBlankedInThePool)
{
    StudioContainer c =
        StudioWriter().write(std::string(R"({"null": "null", "other": "null", "list": ["null"], "kept": "nullx"})"));
    StudioLoader loader;
    ASSERT_TRUE(loader.ReadStudioBinBuff(c.data(), c.size()));
    stExpStudioNode *members = loader.GetRootNode()->GetChildArray(&loader);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_STREQ(members[0].GetValue(&loader), "");
        EXPECT_STREQ(members[1].GetValue(&loader), "");
        EXPECT_STREQ(members[2].GetChildArray(&loader)[0].GetValue(&loader), "");
        EXPECT_STREQ(members[3].GetValue(&loader), "nullx");
        // The member named "null" keeps its name: its value had a pool entry of its own.
        EXPECT_STREQ(members[0].GetName(&loader), "null");
    }
    // Place 1 is the member named "null". The word at byte 8 of a node is its text's offset within
    // the string pool, so the pool's start plus that offset, moved past the header by bodyAt, is
    // the text's first byte.
    uint32_t valueAt = c.getU32(c.nodeAt(1) + 8);
    EXPECT_EQ(c.bytes[StudioContainer::bodyAt(c.stringPool + valueAt)], 0);
}

// An object member's type letter sits in the attribute entry shared by objects of the same kind,
// so it can match the boolean of only some of them. The reader must therefore take false or true
// from the node's own text: "0" gives type 1 and "1" gives type 2, whichever of the two letters
// the entry carries.
TEST(StudioLoaderTest, BooleansAreDecidedByTheFirstCharacterOfTheirText)
{
    // The kind takes its letter from the first object: 'O' (false) for the first pair, 'P' for the second.
    StudioContainer c = StudioWriter().write(std::string(R"([{"b": false}, {"b": true}, {"c": true}, {"c": false}])"));
    StudioLoader loader;
    ASSERT_TRUE(loader.ReadStudioBinBuff(c.data(), c.size()));
    EXPECT_EQ(c.bytes[StudioContainer::bodyAt(c.attributeTable)], 'O');
    EXPECT_EQ(c.bytes[StudioContainer::bodyAt(c.attributeTable + 8)], 'P');
    stExpStudioNode *objects = loader.GetRootNode()->GetChildArray(&loader);
    int types[4];
    for (int i = 0; i < 4; ++i) {
        types[i] = objects[i].GetChildArray(&loader)[0].GetType(&loader);
    }
    EXPECT_EQ(types[0], 1);
    EXPECT_EQ(types[1], 2); // 'O' with "1"
    EXPECT_EQ(types[2], 2);
    EXPECT_EQ(types[3], 1); // 'P' with "0"

    // A scalar inside an array the same way, and any text not starting with '0' is true.
    StudioContainer d = StudioWriter().write(std::string(R"([false, true])"));
    uint32_t falseText = d.getU32(d.nodeAt(1) + 8);
    // Changes the text "0" to "x". The type byte of the node is left alone, yet the answer becomes
    // true because the text no longer starts with '0'.
    d.bytes[StudioContainer::bodyAt(d.stringPool + falseText)] = 'x';
    StudioLoader other;
    ASSERT_TRUE(other.ReadStudioBinBuff(d.data(), d.size()));
    stExpStudioNode *items = other.GetRootNode()->GetChildArray(&other);
    EXPECT_EQ(items[0].GetType(&other), 2);
    EXPECT_EQ(items[1].GetType(&other), 2);
    EXPECT_EQ(items[0].GetChildNum(), 0); // the count byte holds the type
    EXPECT_EQ(items[0].GetChildArray(&other), nullptr);
}

TEST(StudioLoaderTest, ObjectNodeIsNamedByItsValueTextElseItsKind)
{
    StudioWriter writer;
    // These objects have no "classname", so the test supplies kind names itself. The first two
    // share KindK; only the object with k equal to 2 gets a text of its own, which then wins over
    // the kind name. The others have an empty text and fall back to their kind.
    writer.kindName = [](const rapidjson::Value &o) { return o.HasMember("k") ? "KindK" : "KindJ"; };
    writer.objectText = [](const rapidjson::Value &o) {
        return o.HasMember("k") && o["k"] == 2 ? std::string("second") : std::string();
    };
    StudioContainer c = writer.write(std::string(R"([{"k": 1}, {"k": 2}, {"j": 3}])"));
    StudioLoader loader;
    ASSERT_TRUE(loader.ReadStudioBinBuff(c.data(), c.size()));
    stExpStudioNode *objects = loader.GetRootNode()->GetChildArray(&loader);
    EXPECT_STREQ(objects[0].GetName(&loader), "KindK");
    EXPECT_STREQ(objects[1].GetName(&loader), "second");
    EXPECT_STREQ(objects[1].GetValue(&loader), "second");
    EXPECT_STREQ(objects[2].GetName(&loader), "KindJ");
    EXPECT_EQ(objects[0].GetType(&loader), 3);
    EXPECT_EQ(loader.GetRootNode()->GetType(&loader), 4);
    EXPECT_STREQ(loader.GetRootNode()->GetName(&loader), "");
}

TEST(StudioLoaderTest, NodeOf255ChildrenWalksAnd256CannotBeWritten)
{
    std::string json = "[";
    for (int i = 0; i < 255; ++i) {
        json += (i ? "," : "") + std::to_string(i);
    }
    StudioContainer c = StudioWriter().write(json + "]");
    StudioLoader loader;
    ASSERT_TRUE(loader.ReadStudioBinBuff(c.data(), c.size()));
    stExpStudioNode *root = loader.GetRootNode();
    // A node's child count is one byte, so 255 is the largest it can hold; read as a signed byte
    // it would come out as -1.
    ASSERT_EQ(root->GetChildNum(), 255);
    stExpStudioNode *items = root->GetChildArray(&loader);
    EXPECT_STREQ(items[0].GetValue(&loader), "0");
    EXPECT_STREQ(items[254].GetValue(&loader), "254");
    EXPECT_EQ(items[254].GetType(&loader), 6);
    EXPECT_THROW(StudioWriter().write(json + ",255]"), std::invalid_argument);
}

TEST(StudioLoaderTest, TypeLettersOutsideTheSevenReadAsNull)
{
    // 'M' and 'U' stand just outside the run 'N' to 'T' of the seven letters, in which 'O' is type
    // 1 and 'P' is type 2. The other two are the ends of the byte range, where a signed char would
    // turn '\xff' into -1.
    for (char letter : {'M', 'U', '\0', '\xff'}) {
        StudioContainer c = sample();
        c.bytes[StudioContainer::bodyAt(c.attributeTable + 8 * 2)] = static_cast<uint8_t>(letter); // "size"
        // An array's scalar has no attribute entry, so its type number is in byte 4 of its node; 7
        // is one more than the highest type, 6.
        c.bytes[c.nodeAt(kArrayNumber) + 4] = 7;
        StudioLoader loader;
        ASSERT_TRUE(loader.ReadStudioBinBuff(c.data(), c.size()));
        stExpStudioNode *members = loader.GetRootNode()->GetChildArray(&loader);
        EXPECT_EQ(members[kSize - 1].GetType(&loader), 0);
        EXPECT_STREQ(members[kSize - 1].GetValue(&loader), "3.5");
        stExpStudioNode *inner = members[kChildren - 1].GetChildArray(&loader)[1].GetChildArray(&loader);
        EXPECT_EQ(inner[0].GetType(&loader), 0);
    }
}

TEST(StudioLoaderTest, NodeOperationsOutsideTheirContainerAnswerNeutralValues)
{
    StudioContainer c = sample();
    StudioContainer other = sample();
    StudioLoader loader;
    ASSERT_TRUE(loader.ReadStudioBinBuff(c.data(), c.size()));
    // This node is well formed and would read as "version" in its own container. Only its address
    // is wrong: it lies outside the buffer this loader opened.
    stExpStudioNode *foreign = reinterpret_cast<stExpStudioNode *>(other.data() + other.nodeAt(kVersion));
    EXPECT_EQ(foreign->GetType(&loader), 0);
    EXPECT_STREQ(foreign->GetValue(&loader), "");
    EXPECT_STREQ(foreign->GetName(&loader), "");
    EXPECT_EQ(foreign->GetChildArray(&loader), nullptr);
    stExpStudioNode *root = loader.GetRootNode();
    EXPECT_EQ(root->GetType(nullptr), 0);
    EXPECT_STREQ(root->GetName(nullptr), "");
    EXPECT_EQ(root->GetChildArray(nullptr), nullptr);
    StudioLoader empty;
    EXPECT_EQ(empty.GetRootNode(), nullptr);
    EXPECT_STREQ(root->GetValue(&empty), "");
}

struct Damage
{
    const char *what;
    // Offsets the edits use: the header's words at 76, 80 and 84 place the attribute table, node
    // table and string pool within the body. A node is 16 bytes: object index at 0, attribute
    // index at 2, child count or type at 4, value text at 8, and at 12 the children's offset in
    // the node table, or the name of an array's scalar. So 16 * 7 + 8 points into the middle of
    // node 7.
    std::function<void(StudioContainer &)> apply;
};

// Damage done to a stored container; each is refused stored and again once the body is compressed.
const Damage kBodyDamage[] = {
    {"attribute table past the body", [](StudioContainer &c) { c.putU32(76, c.bodySize + 1); }},
    {"node table past the body", [](StudioContainer &c) { c.putU32(80, c.bodySize + 1); }},
    {"string pool past the body", [](StudioContainer &c) { c.putU32(84, c.bodySize + 1); }},
    {"node table empty", [](StudioContainer &c) { c.putU32(80, c.stringPool); }},
    {"object index past the object table", [](StudioContainer &c) { c.putI16(c.nodeAt(kRoot), 40); }},
    {"attribute index past the attribute table", [](StudioContainer &c) { c.putI16(c.nodeAt(kVersion) + 2, 500); }},
    {"attribute list past the attribute table",
     [](StudioContainer &c) { c.putU32(StudioContainer::bodyAt(8), 0xfffffff0u); }},
    {"attribute name outside the pool",
     [](StudioContainer &c) { c.putU32(StudioContainer::bodyAt(c.attributeTable + 4), 1000000); }},
    {"kind name outside the pool", [](StudioContainer &c) { c.putU32(StudioContainer::bodyAt(4), 0xffffffffu); }},
    {"value outside the pool", [](StudioContainer &c) { c.putU32(c.nodeAt(kVersion) + 8, c.bodySize); }},
    {"array scalar name outside the pool", [](StudioContainer &c) { c.putU32(c.nodeAt(kArrayText) + 12, 1u << 31); }},
    {"children past the node table", [](StudioContainer &c) { c.putU32(c.nodeAt(kChildren) + 12, 16 * 1000); }},
    {"children between two nodes", [](StudioContainer &c) { c.putU32(c.nodeAt(kChildren) + 12, 16 * 7 + 8); }},
    {"child count past the node table", [](StudioContainer &c) { c.bytes[c.nodeAt(kInnerArray) + 4] = 200; }},
    {"text not ended inside the pool", [](StudioContainer &c) { c.bytes.back() = 'x'; }},
    {"children pointing back at the root", [](StudioContainer &c) { c.putU32(c.nodeAt(kInnerArray) + 12, 0); }},
    {"two nodes sharing children",
     [](StudioContainer &c) { c.putU32(c.nodeAt(kButton) + 12, c.getU32(c.nodeAt(kInnerArray) + 12)); }},
    {"a node its own child", [](StudioContainer &c) { c.putU32(c.nodeAt(kInnerArray) + 12, 16 * kInnerArray); }},
    {"cut inside the node table", [](StudioContainer &c) { c.bytes.resize(c.nodeAt(3) + 8); }},
    {"cut inside the pool", [](StudioContainer &c) { c.bytes.pop_back(); }},
};

TEST(StudioLoaderTest, DamagedBodiesAreRefusedStoredAndCompressed)
{
    for (const Damage &damage : kBodyDamage) {
        StudioContainer c = sample();
        damage.apply(c);
        StudioLoader stored;
        EXPECT_FALSE(stored.ReadStudioBinBuff(c.data(), c.size())) << damage.what;
        EXPECT_EQ(stored.GetRootNode(), nullptr) << damage.what;
        // Compressing comes after the damage, so the flaw lies in the body that was packed rather
        // than in a corrupted stream.
        StudioContainer packed = StudioWriter::deflated(c);
        StudioLoader compressed;
        EXPECT_FALSE(compressed.ReadStudioBinBuff(packed.data(), packed.size())) << damage.what << ", compressed";
    }
    // The undamaged sample opens both ways.
    StudioContainer c = sample();
    StudioContainer packed = StudioWriter::deflated(c);
    // These two must open, otherwise a loader that refused whatever it was given would pass the
    // loop above.
    StudioLoader stored, compressed;
    EXPECT_TRUE(stored.ReadStudioBinBuff(c.data(), c.size()));
    EXPECT_TRUE(compressed.ReadStudioBinBuff(packed.data(), packed.size()));
}

TEST(StudioLoaderTest, DamagedHeadersAndStreamsAreRefused)
{
    // The header's words at 64 and 68 are the body size and the compressed size, and the stream
    // follows the 88 header bytes. Deflate expands at most about 1032 to 1, so for a stream of 100
    // bytes the expansion case writes 100 * 1033 + 1033 = 104333, more than it could give.
    const Damage cases[] = {
        {"compressed size past the end", [](StudioContainer &c) { c.putU32(68, uint32_t(c.size() - 88 + 1)); }},
        {"compressed size far past the end", [](StudioContainer &c) { c.putU32(68, 0xffffffffu); }},
        {"body size zero", [](StudioContainer &c) { c.putU32(64, 0); }},
        {"body size above the cap", [](StudioContainer &c) { c.putU32(64, StudioLoader::kMaxBodySize + 1); }},
        {"body size larger than the stream gives", [](StudioContainer &c) { c.putU32(64, c.bodySize + 1); }},
        {"body size beyond what deflate can expand to",
         [](StudioContainer &c) { c.putU32(64, uint32_t(c.size() - 88) * 1033 + 1033); }},
        {"body size smaller than the stream gives", [](StudioContainer &c) { c.putU32(64, c.bodySize - 1); }},
        {"table offsets past the declared body", [](StudioContainer &c) { c.putU32(84, c.bodySize + 4); }},
        {"damaged stream", [](StudioContainer &c) { c.bytes[88 + (c.size() - 88) / 2] ^= 0x5a; }},
        {"stream cut short", [](StudioContainer &c) {
             c.bytes.resize(c.size() - 5);
             // Brings the compressed size in line with the shortened container, so that the size
             // check passes and the inflating itself has to notice the missing end.
             c.putU32(68, uint32_t(c.size() - 88));
         }},
        {"stream checksum damaged", [](StudioContainer &c) { c.bytes.back() ^= 1; }},
    };
    for (const Damage &damage : cases) {
        StudioContainer c = sample(true);
        damage.apply(c);
        StudioLoader loader;
        EXPECT_FALSE(loader.ReadStudioBinBuff(c.data(), c.size())) << damage.what;
        EXPECT_EQ(loader.GetRootNode(), nullptr) << damage.what;
    }

    StudioContainer c = sample();
    // 87 is one byte short of the 88-byte header, so the header's words must not be read before
    // the size is known to cover them.
    for (size_t size : {size_t(0), size_t(1), size_t(87)}) {
        StudioLoader loader;
        EXPECT_FALSE(loader.ReadStudioBinBuff(c.data(), size)) << size;
    }
    StudioLoader loader;
    EXPECT_FALSE(loader.ReadStudioBinBuff(nullptr, 1000));
    // A header alone: a stored body of no bytes has no root.
    EXPECT_FALSE(loader.ReadStudioBinBuff(c.data(), 88));
}

} // namespace
