// The binary armature export reader: the JSON fixture written as a container (stored and compressed) reads
// into the same records but where the formats differ, members found by position, text conversions, and
// containers the loader refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "ArmatureTestSupport.h"
#include "support/StudioWriter.h"

using namespace tern2d;
using namespace tern2d::extension;
using namespace armaturetest;
using testsupport::StudioContainer;
using testsupport::StudioWriter;

namespace {

// Binary mode keeps line endings as they are on disk, so the text is the same on each platform. A
// path that cannot be opened gives an empty string, not an error.
std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `object` with the members named in `first` moved to its front, in that order.
rapidjson::Value reordered(rapidjson::Value &object, std::initializer_list<const char *> first,
                           rapidjson::Document::AllocatorType &allocator)
{
    // AddMember moves the value and leaves null behind in `object`, which keeps the name. Both
    // loops therefore check `result` before adding, so an emptied member is not added a second
    // time, and of two members with the same name the first one found wins. Callers must treat
    // `object` as used up.
    rapidjson::Value result(rapidjson::kObjectType);
    for (const char *name : first) {
        // A name missing from `object` is skipped without leaving a gap, so the members after it
        // move up by one position.
        if (object.HasMember(name) && !result.HasMember(name))
            result.AddMember(rapidjson::Value(name, allocator), object[name], allocator);
    }
    // The remaining members follow in their original order. For example {"z", "name", "x"} with
    // "name" first becomes {"name", "z", "x"}.
    for (auto &member : object.GetObject()) {
        if (!result.HasMember(member.name))
            result.AddMember(rapidjson::Value(member.name, allocator), member.value, allocator);
    }
    return result;
}

// The editor writes an armature's leading members in the order its reader takes them by position (a
// kind tag, the version, the name, the bones), and a display's name before its kind.
void editorOrder(rapidjson::Document &document)
{
    // The new values are built with the document's own allocator because they are assigned back
    // into its tree and must live as long as it does.
    auto &allocator = document.GetAllocator();
    // HasMember needs an object root: rapidjson asserts on an array. Text with another root has to
    // be written with `reorder` false.
    if (!document.HasMember("armature_data"))
        return;
    for (rapidjson::Value &armature : document["armature_data"].GetArray()) {
        if (armature.HasMember("bone_data")) {
            for (rapidjson::Value &bone : armature["bone_data"].GetArray()) {
                if (!bone.HasMember("display_data"))
                    continue;
                // A sprite or armature display carries a name and a particle display a plist, so
                // with one of the two in front the kind lands at position 1: {"displayType": 0,
                // "name": "s.png"} becomes {"name", "displayType"}.
                for (rapidjson::Value &display : bone["display_data"].GetArray())
                    display = reordered(display, {"name", "plist", "displayType"}, allocator);
            }
        }
        // The tag goes in ahead of the existing members. If the armature already has a
        // "classname", `tagged` holds two for a moment, and reordered() keeps the first and drops
        // the other.
        rapidjson::Value tagged(rapidjson::kObjectType);
        tagged.AddMember("classname", "ArmatureData", allocator);
        for (auto &member : armature.GetObject())
            tagged.AddMember(rapidjson::Value(member.name, allocator), member.value, allocator);
        // With all four present, the tag is at 0, the version at 1, the name at 2 and the bones at
        // 3, the positions ArmatureMembersAreReadByPosition checks.
        armature = reordered(tagged, {"classname", "version", "name", "bone_data"}, allocator);
    }
}

// Parses the text, puts it in editor order unless `reorder` is false, and lets StudioWriter turn
// the tree into container bytes. Pass false when the order of members in the text is itself what
// is tested.
StudioContainer containerOf(const std::string &json, bool compressed, bool reorder = true)
{
    rapidjson::Document document;
    document.Parse(json.c_str());
    // EXPECT does not stop the function, as ASSERT cannot be used where a value is returned. A
    // typing error in a fixture string shows up here first, before the failures that follow from
    // it.
    EXPECT_FALSE(document.HasParseError());
    if (reorder)
        editorOrder(document);
    StudioWriter writer;
    writer.compress = compressed;
    return writer.write(document);
}

// Hands container bytes straight to the reader, with no file on disk, and looks at the outcome
// through the shared store. The helpers build on one another: readJsonAsBinary() makes a
// container, read() flattens it to a string and readBytes() passes that on.
class ArmatureBinaryReaderTest : public ArmatureStoreTest
{
protected:
    void readBytes(const std::string &bytes, const std::string &fileName = "dir/test.csb")
    {
        _DataInfo info;
        info.fileName = fileName;
        // The folder keeps its slash: "dir/test.csb" gives "dir/". A name without a slash gives an
        // empty folder, because rfind returns npos and npos + 1 wraps to 0.
        info.baseFilePath = fileName.substr(0, fileName.rfind('/') + 1);
        CCDataReaderHelper::addDataFromBinaryCache(bytes, &info);
    }
    void read(const StudioContainer &container, const std::string &fileName = "dir/test.csb")
    {
        // Built from a pair of iterators, so that zero bytes inside the container are kept and do
        // not end the string.
        readBytes(std::string(container.bytes.begin(), container.bytes.end()), fileName);
    }
    // Writes the stored form; tests that need the compressed one call containerOf() themselves.
    void readJsonAsBinary(const std::string &json, bool reorder = true) { read(containerOf(json, false, reorder)); }

    // Sums the three kinds of record, so a total of zero proves that nothing of any of them was
    // added.
    size_t records()
    {
        return store()->getArmatureDatas()->count() + store()->getAnimationDatas()->count() +
               store()->getTextureDatas()->count();
    }
    // Gives null when the armature is missing, so a failed read ends in a failed expectation and
    // not in a crash inside the helper.
    CCBoneData *bone(const char *armature, const char *name)
    {
        CCArmatureData *data = store()->getArmatureData(armature);
        return data ? data->getBoneData(name) : nullptr;
    }
};

// Replaces the one occurrence of `from` in `text`; fails the test when it is not there exactly once.
void replaceOnce(std::string &text, const std::string &from, const std::string &to)
{
    // ASSERT returns from this function, not from the calling test, which goes on with `text`
    // unchanged. The function must return void for ASSERT to compile.
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    // Searching from at + 1 finds a second match even if it overlaps the first. Without this check
    // an ambiguous pattern could change the wrong record.
    ASSERT_EQ(text.find(from, at + 1), std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// ---- The JSON fixture as a container ---------------------------------------------------------------------------

TEST_F(ArmatureBinaryReaderTest, SameRecordsAsTheJsonExportButWhereTheFormatsDiffer)
{
    const std::string json = fileText(fixture("v01.ExportJson"));
    // The JSON is read under the container's file name, so that values made from the path come out
    // equal in both descriptions.
    readJson(json, "dir/test.csb");
    std::string expected = describeStore();
    // A skin's missing skew is 0, not the JSON reader's 1.0; a texture's missing pivot keeps the class
    // default; "lp" written as the number 1 is the text "1", which loops; a movement's "sc" counts without
    // a "dr" beside it.
    replaceOnce(expected, "k=0.1,1 c=0.5,1", "k=0.1,0 c=0.5,1");
    replaceOnce(expected, "p=0.25,0\n", "p=0.25,0.5\n");
    replaceOnce(expected, "movement idle dr=0 sc=1 to=0 drTW=0 lp=0", "movement idle dr=0 sc=2 to=0 drTW=0 lp=1");

    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        // Purging first removes the JSON reader's records, and on the second pass those of the
        // stored container. Otherwise a reader that added nothing could still match `expected`.
        CCArmatureDataManager::purge();
        read(containerOf(json, compressed));
        EXPECT_EQ(describeStore(), expected);
    }
}

TEST_F(ArmatureBinaryReaderTest, ContentScaleReachesOnlyTheSectionsAfterIt)
{
    // A fragment without the outer braces, so the same bones can be placed before or after
    // "content_scale". Only the order of the root members differs between the two reads.
    const char *bones = R"("armature_data": [{"classname": "A", "version": 1.1, "name": "a",
                            "bone_data": [{"name": "b", "x": 4, "y": 2}]}])";
    readJsonAsBinary(std::string("{") + bones + R"(, "content_scale": 0.5})", false);
    // The bones are read before the scale is known, so they keep 4 and 2.
    EXPECT_EQ(bone("a", "b")->x, 4.0f);
    EXPECT_EQ(bone("a", "b")->y, 2.0f);

    CCArmatureDataManager::purge();
    readJsonAsBinary(std::string(R"({"content_scale": 0.5, )") + bones + "}", false);
    // Here the scale comes first: 4 * 0.5 = 2 and 2 * 0.5 = 1.
    EXPECT_EQ(bone("a", "b")->x, 2.0f);
    EXPECT_EQ(bone("a", "b")->y, 1.0f);
}

// ---- Members by position ---------------------------------------------------------------------------------------

TEST_F(ArmatureBinaryReaderTest, ArmatureMembersAreReadByPosition)
{
    // In the JSON export's order the version is at 1, but the bones stand where the name is read, and
    // nothing stands at 3.
    readJsonAsBinary(R"({"armature_data": [{"name": "a", "version": 1.1, "bone_data": [{"name": "b"}]}]})", false);
    EXPECT_EQ(store()->getArmatureData("a"), nullptr);
    // Position 2 holds the bone array, which has no text to serve as a name, so the armature is
    // stored under the empty name. Its bones are looked for at position 3, where there is nothing,
    // and the dictionary stays empty.
    CCArmatureData *misread = store()->getArmatureData("");
    ASSERT_NE(misread, nullptr);
    EXPECT_FLOAT_EQ(misread->dataVersion, 1.1f);
    EXPECT_EQ(misread->boneDataDictionary.count(), 0u);

    // Only two members: a version, and no name or bones.
    CCArmatureDataManager::purge();
    readJsonAsBinary(R"({"armature_data": [{"classname": "A", "version": 0.5}]})", false);
    // Missing members do not make the reader drop the armature: it is still stored, under the
    // empty name and with the version it did find.
    ASSERT_NE(store()->getArmatureData(""), nullptr);
    EXPECT_FLOAT_EQ(store()->getArmatureData("")->dataVersion, 0.5f);
}

TEST_F(ArmatureBinaryReaderTest, DisplaysNeedTheirKindAtPositionOne)
{
    // Six displays go in and four come out. The first has its kind at position 0 and the last has
    // no second member, so both are left out and the indices below start at "knight". `reorder` is
    // false because editorOrder() would move the first display's kind to where it is accepted.
    readJsonAsBinary(R"({"armature_data": [{"classname": "A", "version": 1.1, "name": "a", "bone_data": [{"name": "b",
        "display_data": [
            {"displayType": 0, "name": "kind first.png"},
            {"name": "knight", "displayType": 1},
            {"name": "s.png", "displayType": 0, "skin_data": [{"x": 3, "kY": 0.5}]},
            {"plist": "fx.plist", "displayType": 2},
            {"name": "odd", "displayType": 9},
            {"name": "lonely"}
        ]}]}]})",
                     false);
    CCBoneData *b = bone("a", "b");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->displayDataList.count(), 4u);
    // The static cast holds for any display record; the dynamic casts below then check which
    // concrete class the kind produced.
    auto display = [&](unsigned i) { return static_cast<CCDisplayData *>(b->displayDataList.objectAtIndex(i)); };
    EXPECT_NE(dynamic_cast<CCArmatureDisplayData *>(display(0)), nullptr);
    EXPECT_EQ(display(0)->displayName, "knight");
    auto *sprite = dynamic_cast<CCSpriteDisplayData *>(display(1));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->displayName, "s.png");
    EXPECT_EQ(sprite->skinData.x, 3.0f);
    // The skin gives only "x" and "kY". The missing skew reads 0, while the missing scale stays 1.
    EXPECT_EQ(sprite->skinData.skewX, 0.0f);
    EXPECT_EQ(sprite->skinData.skewY, 0.5f);
    EXPECT_EQ(sprite->skinData.scaleX, 1.0f);
    EXPECT_NE(dynamic_cast<CCParticleDisplayData *>(display(2)), nullptr);
    // A particle's plist is stored with the export's folder in front, here "dir/" from
    // readBytes().
    EXPECT_EQ(display(2)->displayName, "dir/fx.plist");
    // A kind outside 0 to 2 falls back to a sprite display. The number 9 is kept as read, but the
    // name "odd" is not taken over.
    EXPECT_NE(dynamic_cast<CCSpriteDisplayData *>(display(3)), nullptr);
    EXPECT_EQ(display(3)->displayType, 9);
    EXPECT_EQ(display(3)->displayName, "");
}

// ---- Text conversions ------------------------------------------------------------------------------------------

TEST_F(ArmatureBinaryReaderTest, FlagsAreTrueOnlyForTheTextOne)
{
    // A missing flag counts as set, and the JSON boolean true reads as set too, but the text
    // "true" does not, and neither does "yes". There is no "armature_data", so editorOrder()
    // leaves this document alone.
    readJsonAsBinary(R"({"animation_data": [{"name": "a", "mov_data": [
        {"name": "zero", "lp": "0"}, {"name": "none"}, {"name": "one", "lp": "1"}, {"name": "yes", "lp": "true"},
        {"name": "flag", "lp": true},
        {"name": "frames", "mov_bone_data": [{"name": "b", "frame_data": [
            {"tweenFrame": "0"}, {}, {"tweenFrame": "yes"}, {"tweenFrame": true}]}]}]}]})");
    CCAnimationData *animation = store()->getAnimationData("a");
    ASSERT_NE(animation, nullptr);
    struct Case
    {
        const char *movement;
        bool loop;
    } cases[] = {{"zero", false}, {"none", true}, {"one", true}, {"yes", false}, {"flag", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.movement);
        // ASSERT guards the dereference on the next line, since a movement that was not read comes
        // back null.
        ASSERT_NE(animation->getMovement(c.movement), nullptr);
        EXPECT_EQ(animation->getMovement(c.movement)->loop, c.loop);
    }
    CCMovementBoneData *track = animation->getMovement("frames")->getMovementBoneData("b");
    ASSERT_NE(track, nullptr);
    // A file without armatures reads at data version 0: durations summed, a closing frame added.
    ASSERT_EQ(track->frameList.count(), 5u);
    // Frames 0 to 3 follow the order in the file: "0", missing, "yes", true. The fifth is the
    // added closing frame and carries no flag from the file.
    EXPECT_FALSE(track->getFrameData(0)->tweenFrame);
    EXPECT_TRUE(track->getFrameData(1)->tweenFrame);
    EXPECT_FALSE(track->getFrameData(2)->tweenFrame);
    EXPECT_TRUE(track->getFrameData(3)->tweenFrame);
}

TEST_F(ArmatureBinaryReaderTest, ColourMembersByVersion)
{
    // Reads one armature "a" from scratch on each call. The purge ends the store that held the
    // previous bone, so finish with one result before making the next call. `members` must name
    // the bone "b", or the lookup finds nothing.
    auto boneWith = [&](const char *version, const char *members) {
        CCArmatureDataManager::purge();
        readJsonAsBinary(std::string(R"({"armature_data": [{"classname": "A", "version": )") + version +
                             R"(, "name": "a", "bone_data": [)" + members + "]}]}",
                         false);
        return bone("a", "b");
    };
    // From 1.1 on: the "color" member; three members mark the colour but set no component.
    CCBoneData *three = boneWith("1.1", R"({"name": "b", "color": {"a": 1, "r": 2, "g": 3}})");
    ASSERT_NE(three, nullptr);
    // Three members are enough to set useColor, but the components are taken over only when there
    // are four, so all of them stay at 255.
    EXPECT_TRUE(three->useColor);
    EXPECT_EQ(three->a, 255);
    EXPECT_EQ(three->r, 255);
    EXPECT_EQ(three->g, 255);
    EXPECT_EQ(three->b, 255);
    // Four members by position, whatever their names.
    CCBoneData *four = boneWith("1.1", R"({"name": "b", "color": {"w": 10, "x": 20, "y": 30, "z": 40}})");
    // The positions map to a, r, g, b in that order: 10, 20, 30, 40.
    EXPECT_EQ(four->a, 10);
    EXPECT_EQ(four->r, 20);
    EXPECT_EQ(four->g, 30);
    EXPECT_EQ(four->b, 40);
    // Below 1.1 the colour is the first member, and "color" is an ordinary unread member.
    CCBoneData *old = boneWith("1.0", R"({"c": {"a": 1, "r": 2, "g": 3, "b": 4}, "name": "b"})");
    // The member is called "c", not "color": below 1.1 its place at the front decides, not its
    // name.
    EXPECT_TRUE(old->useColor);
    EXPECT_EQ(old->a, 1);
    EXPECT_EQ(old->b, 4);
    CCBoneData *plain = boneWith("1.0", R"({"name": "b", "color": {"a": 1, "r": 2, "g": 3, "b": 4}})");
    // The first member here is "name", a plain text without four components, so no colour is found
    // and the default 255 stays.
    EXPECT_FALSE(plain->useColor);
    EXPECT_EQ(plain->a, 255);
}

TEST_F(ArmatureBinaryReaderTest, ContourVerticesAreReversedAndEasingParametersCounted)
{
    // "armature_data" stands before "animation_data" so that version 0.3 is already known when the
    // frames are read. Without an armature the version would be 0, as in
    // FlagsAreTrueOnlyForTheTextOne.
    readJsonAsBinary(R"({"armature_data": [{"classname": "A", "version": 0.3, "name": "a"}],
        "animation_data": [{"name": "a", "mov_data": [{"name": "m", "mov_bone_data": [{"name": "b", "frame_data": [
            {"twEP": [0.25, 0.75], "fi": 6, "dr": 9, "bd_src": 770, "bd_dst": 1, "evt": "hit", "twE": -1, "dI": -1}
        ]}]}]}],
        "texture_data": [{"name": "t", "width": 8, "height": 4, "pX": 0.1,
                          "contour_data": [{"vertex": [[1, 2], [3, 4]]}, {"other": 1, "vertex": [[5]]}]}]})");
    CCFrameData *frame = store()->getAnimationData("a")->getMovement("m")->getMovementBoneData("b")->getFrameData(0);
    // The count comes from the length of "twEP": two entries give 2.
    ASSERT_EQ(frame->easingParamCount, 2);
    EXPECT_EQ(frame->easingParams[0], 0.25f);
    EXPECT_EQ(frame->easingParams[1], 0.75f);
    EXPECT_EQ(frame->frameIndex, 6); // version 0.3: start frames, no durations
    // The file's "dr" of 9 is not used at this version.
    EXPECT_EQ(frame->duration, 1);
    EXPECT_EQ(frame->blendFunc.src, 770u);
    EXPECT_EQ(frame->blendFunc.dst, 1u);
    EXPECT_EQ(frame->eventName, "hit");
    EXPECT_EQ(frame->tweenEasing, -1);
    EXPECT_EQ(frame->displayIndex, -1);

    CCTextureData *texture = store()->getTextureData("t");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 8.0f);
    EXPECT_FLOAT_EQ(texture->pivotX, 0.1f);
    EXPECT_EQ(texture->pivotY, 0.5f);
    // The second contour has another member ahead of "vertex" and is still read, so vertices are
    // found by name, not by position.
    ASSERT_EQ(texture->contourDataList.count(), 2u);
    CCArray &vertices = static_cast<CCContourData *>(texture->contourDataList.objectAtIndex(0))->vertexList;
    ASSERT_EQ(vertices.count(), 2u);
    auto *first = static_cast<CCContourVertex2 *>(vertices.objectAtIndex(0));
    auto *second = static_cast<CCContourVertex2 *>(vertices.objectAtIndex(1));
    // The file lists [1, 2] and then [3, 4]; the list holds them last to first.
    EXPECT_EQ(std::make_pair(first->x, first->y), std::make_pair(3.0f, 4.0f));
    EXPECT_EQ(std::make_pair(second->x, second->y), std::make_pair(1.0f, 2.0f));
    // A vertex without its second coordinate reads 0 there.
    CCArray &lone = static_cast<CCContourData *>(texture->contourDataList.objectAtIndex(1))->vertexList;
    ASSERT_EQ(lone.count(), 1u);
    EXPECT_EQ(static_cast<CCContourVertex2 *>(lone.objectAtIndex(0))->x, 5.0f);
    EXPECT_EQ(static_cast<CCContourVertex2 *>(lone.objectAtIndex(0))->y, 0.0f);
}

TEST_F(ArmatureBinaryReaderTest, NumbersReadAsTheCLibraryReadsThem)
{
    // Numbers arrive as text. A valid start is enough ("1.1abc" gives 1.1), an exponent counts
    // ("2.5e1" gives 25), leading blanks are skipped (" 3" gives 3), and text without a number
    // gives 0.
    readJsonAsBinary(R"({"armature_data": [{"classname": "A", "version": "1.1abc", "name": "a", "bone_data": [
        {"name": "b", "x": "2.5e1", "y": "junk", "z": "99999999999", "kX": "-0.5", "cX": " 3"}]}]})");
    CCBoneData *b = bone("a", "b");
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(store()->getArmatureData("a")->dataVersion, 1.1f);
    EXPECT_EQ(b->x, 25.0f);
    EXPECT_EQ(b->y, 0.0f);
    EXPECT_EQ(b->zOrder, INT_MAX); // pinned, not wrapped
    EXPECT_EQ(b->skewX, -0.5f);
    EXPECT_EQ(b->scaleX, 3.0f);
}

// ---- Containers the loader refuses, and other roots ------------------------------------------------------------

TEST_F(ArmatureBinaryReaderTest, RefusedContainersAndOtherRootsAddNothing)
{
    const std::string json = fileText(fixture("v01.ExportJson"));
    // The damaged variants below are made from copies, so `stored` stays intact for the last read
    // of the test.
    StudioContainer stored = containerOf(json, false);

    StudioContainer badOffset = stored;
    badOffset.putU32(80, stored.bodySize + 100); // the node table past the body
    StudioContainer notATree = stored;
    // A walk that followed this link would come back to the root again and again and never end, so
    // the loader has to reject it before building records.
    notATree.putU32(notATree.nodeAt(0) + 12, 0); // the root its own first member
    StudioContainer badInflate = StudioWriter::deflated(stored);
    // Without its last 8 bytes the deflate stream never reaches its end, though the header is
    // untouched.
    badInflate.bytes.resize(badInflate.bytes.size() - 8);
    StudioContainer compressedDamage = StudioWriter::deflated(stored);
    // XOR with a non-zero value changes the byte whatever it held, so the damage does not depend
    // on the fixture's content.
    compressedDamage.bytes[StudioContainer::bodyAt(4)] ^= 0x5a;

    // The cut cases are prefixes of this string, and its length counts the zero bytes inside.
    const std::string whole(stored.bytes.begin(), stored.bytes.end());
    struct Case
    {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than the header", whole.substr(0, 40)},
        {"header only", whole.substr(0, 88)},
        {"cut body", whole.substr(0, whole.size() / 2)},
        {"node table outside", std::string(badOffset.bytes.begin(), badOffset.bytes.end())},
        {"not a tree", std::string(notATree.bytes.begin(), notATree.bytes.end())},
        {"cut deflate stream", std::string(badInflate.bytes.begin(), badInflate.bytes.end())},
        {"damaged deflate stream", std::string(compressedDamage.bytes.begin(), compressedDamage.bytes.end())},
    };
    // There is no purge between the cases, so a record added by one of them would fail the later
    // ones too; the first trace reported names the culprit.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        readBytes(c.bytes);
        EXPECT_EQ(records(), 0u);
    }

    // A root that is not an object.
    readJsonAsBinary(R"([{"armature_data": [{"classname": "A", "version": 1.1, "name": "a"}]}])", false);
    EXPECT_EQ(records(), 0u);
    // The intact container still reads.
    read(stored);
    // Shows that the refusals came from the damage, and that a refused container does not stop a
    // good one from loading under the same file name.
    EXPECT_GT(records(), 0u);
}

} // namespace
