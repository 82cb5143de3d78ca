// Scene components read from editor entries, JSON and binary, on the headless director with OpenAL's
// silent output.
#include "UiReaderTestSupport.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "SimpleAudioEngine.h"
#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "Studio/Components/CCComAttribute.h"
#include "Studio/Components/CCComAudio.h"
#include "Studio/Components/CCComController.h"
#include "Studio/Components/CCComRender.h"
#include "Studio/Components/ComponentSource.h"
#include "Studio/GUI/System/TouchGroup.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "base_nodes/CCNode.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "platform/linux/CCAccelerometer.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/StudioWriter.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// One component entry in the form a scene file gives it: a parsed JSON object, or the children of the
// entry's node in a binary container written from the same JSON (members in their written order).
class Entry
{
public:
    // Fills source for one of the two forms: json alone, or loader, node and childCount. These
    // point into the other members, so the Entry has to outlive each serialize() call that is
    // given get(). The checks are EXPECT because gtest's ASSERT returns from the function, which a
    // constructor does not allow.
    Entry(const std::string &json, bool binary)
    {
        doc.Parse(json.c_str());
        EXPECT_FALSE(doc.HasParseError()) << json;
        if (!binary) {
            source.json = &doc;
            return;
        }
        // The container is written from the document parsed above, so both forms of an entry say
        // the same thing and a test can expect equal results from them.
        container = testsupport::StudioWriter().write(doc);
        loader = std::make_unique<StudioLoader>();
        EXPECT_TRUE(loader->ReadStudioBinBuff(container.data(), container.size()));
        stExpStudioNode *root = loader->GetRootNode();
        source.loader = loader.get();
        // The child array carries no length of its own, so childCount has to be taken from the
        // same root node.
        source.node = root->GetChildArray(loader.get());
        source.childCount = root->GetChildNum();
    }
    void *get() { return &source; }

private:
    rapidjson::Document doc;
    testsupport::StudioContainer container;
    std::unique_ptr<StudioLoader> loader;
    ComponentSource source;
};

// A one-bone armature "k" with the movement "turn", its members in the order the binary reader takes.
const char *kArmature = R"({"armature_data": [{"classname": "ArmatureData", "version": 1.1, "name": "k",
    "bone_data": [{"name": "body", "parent": "", "display_data": [{"name": "body.png", "displayType": 0,
    "skin_data": [{}]}]}]}],
  "animation_data": [{"name": "k", "mov_data": [
    {"name": "idle", "dr": 4, "mov_bone_data": [{"name": "body", "frame_data": [{"fi": 0}, {"fi": 4}]}]},
    {"name": "turn", "dr": 8, "lp": true, "mov_bone_data": [{"name": "body", "frame_data": [{"fi": 0},
      {"fi": 8, "x": 10}]}]}]}]})";

// Binary entries put fileData at child 3 (attribute) or 4 (render, audio), after a kind tag at 0.
std::string renderEntry(const std::string &cls, const std::string &path, int type, const std::string &plist = "",
                        const std::string &extra = "")
{
    // The order of the members is part of the test: __type is child 0, classname 1, name 2,
    // enabled 3, fileData 4, loop 5, and extra follows as child 6. Moving or dropping one shifts
    // fileData for the binary form. The arguments are pasted in unescaped, and extra has to bring
    // its own leading comma.
    return R"({"__type": "ComObjectData", "classname": ")" + cls + R"(", "name": "view", "enabled": 1,
        "fileData": {"path": ")" + path + R"(", "plistFile": ")" + plist + R"(", "resourceType": )" +
           std::to_string(type) + "}, \"loop\": 0" + extra + "}";
}

std::string audioEntry(const std::string &cls, const std::string &path, int loop)
{
    // The same order as in renderEntry, so that fileData is child 4 and loop child 5 in the binary
    // form.
    return R"({"__type": "ComObjectData", "classname": ")" + cls + R"(", "name": "sound", "enabled": 1,
        "fileData": {"path": ")" + path + R"(", "plistFile": "", "resourceType": 0}, "loop": )" +
           std::to_string(loop) + "}";
}

// 0.2 s of a 440 Hz-ish square wave, 16-bit mono at 8000 Hz.
std::string waveFile()
{
    // 1600 frames at 8000 per second last 0.2 s. With two bytes each they take 3200 bytes.
    const uint32_t frames = 1600;
    std::string out = "RIFF";
    // WAV numbers are little-endian. Writing them byte by byte, lowest first, keeps the file the
    // same on any host.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff); };
    auto u16 = [&](uint16_t v) { out += char(v & 0xff); out += char(v >> 8); };
    // The RIFF size leaves out the 8 bytes written up to here. What follows is 4 for the form
    // name, 24 for the format chunk, 8 for the data chunk's header and the samples: 36 + 3200 =
    // 3236.
    u32(36 + frames * 2);
    out += "WAVEfmt ";
    // In order: format block of 16 bytes, PCM, one channel, 8000 frames per second, 8000 * 2 =
    // 16000 bytes per second, 2 bytes per frame, 16 bits per sample.
    u32(16); u16(1); u16(1); u32(8000); u32(16000); u16(2); u16(16);
    out += "data";
    u32(frames * 2);
    // The sign flips every 9 samples, so a full wave takes 18 and sounds at 8000 / 18, about 444
    // Hz. As signed 16-bit values the two levels are 8192 and -8192.
    for (uint32_t i = 0; i < frames; ++i)
        u16((i / 9) % 2 ? 0x2000 : 0xE000);
    return out;
}

class SceneComponentTest : public uitest::UiReaderTest
{
protected:
    void TearDown() override
    {
        // The sound engine and the armature store outlive a single test, so both are emptied here.
        // An armature left registered as "k" would let a later test succeed without reading its
        // own file. The base class goes last, while these two may still need what it set up.
        TernAudio::SimpleAudioEngine::end();
        CCArmatureDataManager::purge();
        UiReaderTest::TearDown();
    }

    // Writes a plain 4 x 4 PNG under the given name, whatever its extension, and returns the path.
    std::string png(const std::string &name)
    {
        host::RgbaImage image;
        image.width = image.height = 4;
        image.pixels.assign(4 * 4 * 4, 200);
        return scratch.writePng(name, image);
    }
};

TEST_F(SceneComponentTest, SpritePathsAreTestedBySubstring)
{
    // Both files hold the same valid PNG data, so only the name decides. "a.png.bak" contains
    // ".png", though not at its end, and is read; "a.jpg" is refused.
    struct Case { const char *name; bool reads; } cases[] = {{"a.png.bak", true}, {"a.jpg", false}};
    for (const Case &c : cases) {
        for (bool binary : {false, true}) {
            std::string path = png(c.name);
            Entry entry(renderEntry("CCSprite", path, 0), binary);
            CCComRender *render = CCComRender::create();
            EXPECT_EQ(render->serialize(entry.get()), c.reads) << c.name << " binary " << binary;
            EXPECT_EQ(dynamic_cast<CCSprite *>(render->getNode()) != nullptr, c.reads) << c.name;
            if (c.reads) {
                EXPECT_STREQ(render->getName(), "view");
            }
        }
    }
}

TEST_F(SceneComponentTest, RenderNodeGoesUnderTheOwnerWhileAttached)
{
    Entry entry(renderEntry("CCSprite", png("b.png"), 0), false);
    CCComRender *render = CCComRender::create();
    ASSERT_TRUE(render->serialize(entry.get()));
    CCNode *owner = CCNode::create();
    ASSERT_TRUE(owner->addComponent(render));
    EXPECT_EQ(render->getNode()->getParent(), owner);
    owner->removeComponent(render);
    // The node leaves together with its component; otherwise the owner would still show the sprite
    // as a child.
    EXPECT_EQ(owner->getChildrenCount(), 0u);
}

TEST_F(SceneComponentTest, ArmatureExportsOfEveryExtensionPlayTheirStartMovement)
{
    const std::string action = R"(, "selectedactionname": "turn")";
    std::vector<std::string> files;
    // The order matters: "k3.Json" is not readable by the store and relies on the armature that
    // "k2.json", just before it, has left registered.
    for (const char *name : {"k1.ExportJson", "k2.json", "k3.Json"})
        files.push_back(writeFile(name, kArmature));
    files.push_back(writeEditorBinary("k4.csb", kArmature));
    for (const std::string &file : files) {
        for (bool binary : {false, true}) {
            // The store reads ".json" but not ".Json" (its own test is case-sensitive): that export
            // finds the armature the ".json" one registered.
            if (file.find(".Json") == std::string::npos)
                CCArmatureDataManager::purge();
            Entry entry(renderEntry("CCArmature", file, 0, "", action), binary);
            CCComRender *render = CCComRender::create();
            ASSERT_TRUE(render->serialize(entry.get())) << file << " binary " << binary;
            CCArmature *armature = dynamic_cast<CCArmature *>(render->getNode());
            ASSERT_NE(armature, nullptr) << file;
                    // The name comes from the armature data, not from the entry's "view" or the
                    // file name.
                    EXPECT_EQ(armature->getName(), "k");
            // "turn" is the second movement in the data, after "idle", so finding it shows that
            // the entry's selected action was used and not simply the first movement.
            EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "turn") << file;
        }
    }
}

TEST_F(SceneComponentTest, BrokenArmatureExportsFailTheComponent)
{
    // Recognised, but the store reads nothing from it, so no armature can be made.
    Entry upper(renderEntry("CCArmature", writeFile("u.Json", kArmature), 0), false);
    // Unlike "k3.Json" in the previous test, this file has no readable twin that registered "k"
    // before it, so the component fails and holds no node.
    CCComRender *none = CCComRender::create();
    EXPECT_FALSE(none->serialize(upper.get()));
    EXPECT_EQ(none->getNode(), nullptr);

    // The flag logged tells whether the read itself fails and prints the error line. JSON that
    // parses but holds no armature array, or an extension that is not recognised, fails without
    // it. "other.xml" contains the good armature, so it is refused for its name alone.
    struct Case { const char *name; std::string text; bool logged; } cases[] = {
        {"missing.json", "", true},
        {"zero.json", std::string(1, '\0') + "{}", true},
        {"broken.json", "{\"armature_data\": [", true},
        {"empty.json", R"({"armature_data": []})", false},
        {"object.json", R"({"armature_data": {"name": "k"}})", false},
        {"other.xml", kArmature, false},
        // Nested far deeper than any stack would hold a reader that recursed: refused, or read and unused.
        {"deep.json", std::string(100000, '['), true},
        {"deep-closed.json", std::string(100000, '[') + std::string(100000, ']'), false},
    };
    for (const Case &c : cases) {
        // A case with no text is not written at all: only its path is formed, so the reader meets
        // a file that does not exist.
        std::string path = c.text.empty() ? scratch.path(c.name) : writeFile(c.name, c.text);
        Entry entry(renderEntry("CCArmature", path, 0), false);
        CCComRender *render = CCComRender::create();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(render->serialize(entry.get())) << c.name;
        // The log line may still sit in the stdio buffer; it has to be flushed before the captured
        // text is taken.
        fflush(stdout);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("read json file[" + path + "] error!") != std::string::npos, c.logged) << c.name << out;
        EXPECT_EQ(render->getNode(), nullptr);
    }
    // A damaged container, one starting with a zero byte, and ones without an armature.
    std::string bytes = std::string("\x01", 1) + std::string(100, 'x');
    for (const std::string &path : {writeFile("bad.csb", bytes), writeBinary("zero.csb", kArmature),
                                    writeEditorBinary("none.csb", R"({"animation_data": []})"),
                                    writeEditorBinary("empty.csb", R"({"armature_data": []})")}) {
        Entry entry(renderEntry("CCArmature", path, 0), true);
        EXPECT_FALSE(CCComRender::create()->serialize(entry.get())) << path;
    }
}

TEST_F(SceneComponentTest, SheetFrameSpriteLoadsTheSheetNamedAfterThePlist)
{
    std::string frame = "f0_trimmed";
    for (bool binary : {false, true}) {
        // The frame cache is shared. Without this, the second pass would find the frame loaded by
        // the first one, and the binary entry would pass even if it never read the sheet.
        CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        Entry entry(renderEntry("CCSprite", frame, 1, "sheets/format0.plist"), binary);
        CCComRender *render = CCComRender::create();
        ASSERT_TRUE(render->serialize(entry.get()));
        CCSprite *sprite = dynamic_cast<CCSprite *>(render->getNode());
        ASSERT_NE(sprite, nullptr);
        CCSpriteFrame *loaded = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame.c_str());
        ASSERT_NE(loaded, nullptr);
        // Finding the frame in the cache shows that the sheet was loaded; this shows that the
        // sprite displays that frame too.
        EXPECT_TRUE(sprite->isFrameDisplayed(loaded));
    }
    // Only sprites take sheet frames, and the plist must be one.
    Entry tiles(renderEntry("CCTMXTiledMap", frame, 1, "sheets/format0.plist"), false);
    // The frame is still cached from the loop above, so this is refused because of the class, and
    // the next entry because its sheet name is not a plist.
    EXPECT_FALSE(CCComRender::create()->serialize(tiles.get()));
    Entry noPlist(renderEntry("CCSprite", frame, 1, "sheets/format0.png"), false);
    EXPECT_FALSE(CCComRender::create()->serialize(noPlist.get()));
}

TEST_F(SceneComponentTest, GuiComponentGivesATouchGroupHoldingTheWidget)
{
    std::string layout = uitest::layoutOf("Panel", R"({"name": "panel", "width": 10, "height": 10})");
    // Here the layout file changes its form while the entry stays JSON, so the widget reader has
    // to tell the two kinds of file apart.
    for (bool binaryFile : {false, true}) {
        std::string file = binaryFile ? writeBinary("ui.csb", layout) : writeFile("ui.ExportJson", layout);
        Entry entry(renderEntry("GUIComponent", file, 0), false);
        CCComRender *render = CCComRender::create();
        ASSERT_TRUE(render->serialize(entry.get())) << file;
        ui::TouchGroup *group = dynamic_cast<ui::TouchGroup *>(render->getNode());
        ASSERT_NE(group, nullptr);
        // The lookup goes through the group, so it succeeds only if the widget was added under it,
        // with the name given in the layout.
        EXPECT_NE(group->getWidgetByName("panel"), nullptr);
    }
}

TEST_F(SceneComponentTest, ReadingAgainReleasesTheHeldNode)
{
    CCComRender *render = CCComRender::create();
    Entry first(renderEntry("CCSprite", png("c.png"), 0), false);
    ASSERT_TRUE(render->serialize(first.get()));
    CCNode *old = render->getNode();
    // This reference keeps the old node alive after the component lets go, so its count can still
    // be read.
    old->retain();
    const unsigned int held = old->retainCount();
    Entry second(renderEntry("CCSprite", png("d.png"), 0), false);
    ASSERT_TRUE(render->serialize(second.get()));
    EXPECT_NE(render->getNode(), old);
    // Exactly one reference is gone, the component's. No frame may run between the two readings,
    // because emptying the autorelease pool could lower the count as well.
    EXPECT_EQ(old->retainCount(), held - 1);
    old->release();
}

TEST_F(SceneComponentTest, ShortAndIncompleteEntriesAreRefused)
{
    const std::string path = png("e.png");
    // From top to bottom: no name and no file data, file data without members, no class name, and
    // nothing at all. The binary form of the last has no children, so a reader that took a child
    // by position without checking childCount would go past the end.
    const char *entries[] = {
        R"({"__type": "ComObjectData", "classname": "CCSprite"})",
        R"({"__type": "ComObjectData", "classname": "CCSprite", "name": "v", "enabled": 1, "fileData": {}})",
        R"({"__type": "ComObjectData"})",
        R"({})",
    };
    for (const char *json : entries) {
        for (bool binary : {false, true}) {
            Entry entry(json, binary);
            // Each call gets a new component, so nothing kept from an earlier read can influence
            // the result.
            EXPECT_FALSE(CCComRender::create()->serialize(entry.get())) << json;
            EXPECT_FALSE(CCComAudio::create()->serialize(entry.get())) << json;
            EXPECT_FALSE(CCComAttribute::create()->serialize(entry.get())) << json;
        }
    }
    EXPECT_FALSE(CCComRender::create()->serialize(nullptr));
}

// ---- Attributes ----

TEST_F(SceneComponentTest, AttributeValuesFromCodeHideTheFile)
{
    std::string file = writeFile("attr.json", R"({"hp": 3, "label": "x", "fast": true, "speed": 1.5})");
    // There is no "enabled" member here, which puts fileData at child 3, where the binary form of
    // an attribute entry is read. Adding a member before it would break that case.
    const std::string attr = R"({"__type": "ComObjectData", "classname": "CCComAttribute", "name": "stats",
        "fileData": {"path": ")" + file + R"(", "plistFile": "", "resourceType": 0}})";
    for (bool binary : {false, true}) {
        Entry entry(attr, binary);
        CCComAttribute *a = CCComAttribute::create();
        ASSERT_TRUE(a->serialize(entry.get()));
        EXPECT_STREQ(a->getName(), "stats");
        EXPECT_EQ(a->getInt("hp", 5), 3);
        EXPECT_EQ(a->getInt("absent", 5), 5);
        EXPECT_FLOAT_EQ(a->getFloat("speed", 9), 1.5f);
        EXPECT_TRUE(a->getBool("fast", false));
        EXPECT_STREQ(a->getCString("label", "d"), "x");
        // A file member of another kind gives the JSON getter's fallback, not the caller's default.
        EXPECT_STREQ(a->getCString("hp", "d"), nullptr);

        a->setFloat("hp", 2.5f);
        // The float 2.5 now hides the file's 3 under the same key, and it is not converted: asked
        // for as an int, the answer is the caller's default 5, neither 2 nor 3.
        EXPECT_EQ(a->getInt("hp", 5), 5);
        EXPECT_FLOAT_EQ(a->getFloat("hp", 0), 2.5f);
        // A key holds one value from code at a time, so each setter below replaces the previous
        // one along with its type.
        a->setInt("hp", 7);
        EXPECT_EQ(a->getInt("hp", 5), 7);
        a->setCString("hp", "seven");
        EXPECT_STREQ(a->getCString("hp", nullptr), "seven");
        a->setBool("hp", true);
        EXPECT_TRUE(a->getBool("hp", false));
    }
    // Without a file, only values set from code and defaults answer.
    CCComAttribute *fresh = CCComAttribute::create();
    EXPECT_STREQ(fresh->getName(), "CCComAttribute");
    EXPECT_EQ(fresh->getInt("hp", 5), 5);
}

TEST_F(SceneComponentTest, AttributeFilesThatAreNotJsonOrNotPlainFail)
{
    CCComAttribute *a = CCComAttribute::create();
    // The leading zero byte is built as a string of length 1, since a literal would end there. The
    // valid JSON behind it must not be picked up, or "hp" would be 3 below.
    EXPECT_FALSE(a->parse(writeFile("zero.json", std::string(1, '\0') + "{\"hp\": 3}")));
    EXPECT_FALSE(a->parse(writeFile("broken.json", "{\"hp\": ")));
    EXPECT_FALSE(a->parse(scratch.path("missing.json")));
    EXPECT_FALSE(a->parse(writeFile("deep.json", std::string(100000, '['))));
    EXPECT_EQ(a->getInt("hp", 5), 5);
    // Read whole but not a table of values: nothing to find in it.
    a->parse(writeFile("deep-closed.json", std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_EQ(a->getInt("hp", 5), 5);
    std::string file = writeFile("attr.json", R"({"hp": 3})");
    const std::string sheet = R"({"__type": "ComObjectData", "classname": "CCComAttribute", "name": "stats",
        "fileData": {"path": ")" + file + R"(", "plistFile": "", "resourceType": 1}})";
    // The file itself is good; the entry fails because its resourceType is 1 and not 0.
    Entry entry(sheet, false);
    EXPECT_FALSE(a->serialize(entry.get()));
    // A refused entry leaves the component's default name in place; "stats" is not taken over.
    EXPECT_STREQ(a->getName(), "CCComAttribute");
}

// ---- Audio ----

TEST_F(SceneComponentTest, BackgroundAudioPlaysFromTheReadAndStopsWhenDetached)
{
    std::string wav = writeFile("theme.wav", waveFile());
    for (bool binary : {false, true}) {
        Entry entry(audioEntry("CCBackgroundAudio", wav, 1), binary);
        CCComAudio *audio = CCComAudio::create();
        ASSERT_TRUE(audio->serialize(entry.get()));
        EXPECT_STREQ(audio->getName(), "sound");
        // Looping matters for the checks below: the wave lasts only 0.2 s, and played once it
        // could end by itself before the component is detached.
        EXPECT_TRUE(audio->isLoop());
        EXPECT_EQ(std::string(audio->getFile()), wav);
        // The music starts during serialize(), before the component has an owner. Attaching it
        // afterwards leaves the music playing.
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        CCNode *owner = CCNode::create();
        ASSERT_TRUE(owner->addComponent(audio));
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        // Removal goes by the name the entry gave, so this also depends on serialize() having set
        // it.
        owner->removeComponent("sound");
        EXPECT_FALSE(TernAudio::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
    }
}

TEST_F(SceneComponentTest, EffectEntriesNeverLoopAndEmptyPathsDependOnTheForm)
{
    std::string wav = writeFile("hit.wav", waveFile());
    for (bool binary : {false, true}) {
        Entry effect(audioEntry("CCComAudio", wav, 1), binary);
        CCComAudio *audio = CCComAudio::create();
        ASSERT_TRUE(audio->serialize(effect.get()));
        // The entry asks for a loop with 1, but for the class "CCComAudio" the value is not taken
        // over.
        EXPECT_FALSE(audio->isLoop());
        EXPECT_EQ(std::string(audio->getFile()), wav);

        Entry empty(audioEntry("CCBackgroundAudio", "", 1), binary);
        CCComAudio *silent = CCComAudio::create();
        // The two forms differ here: with an empty path the JSON form fails and the binary form
        // succeeds, hence the comparison with binary. In both the file stays empty and no music
        // starts.
        EXPECT_EQ(silent->serialize(empty.get()), binary);
        EXPECT_STREQ(silent->getFile(), "");
        EXPECT_FALSE(silent->isBackgroundMusicPlaying());

        Entry other(audioEntry("CCOtherAudio", wav, 0), binary);
        // The same difference for a class name that is neither of the two audio ones: refused in
        // JSON, accepted in binary.
        EXPECT_EQ(CCComAudio::create()->serialize(other.get()), binary);
    }
}

TEST_F(SceneComponentTest, AudioCallsReachTheSharedEngine)
{
    std::string wav = writeFile("tone.wav", waveFile());
    CCComAudio *audio = CCComAudio::create();
    // Preloading also stores the path in the component, which is what playEffect() without
    // arguments plays below.
    audio->preloadEffect(wav.c_str());
    EXPECT_EQ(std::string(audio->getFile()), wav);
    audio->setLoop(true);
    unsigned int id = audio->playEffect();
    EXPECT_NE(id, 0x0FEEDBABu);
    audio->setEffectsVolume(0.25f);
    // Read back from the engine and not from the component, to show that the volume is shared and
    // not kept per component.
    EXPECT_FLOAT_EQ(TernAudio::SimpleAudioEngine::sharedEngine()->getEffectsVolume(), 0.25f);
    audio->setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.5f);
    // Looped, so that the 0.2 s tone cannot run out before the check; after that only
    // stopBackgroundMusic() can explain the silence.
    audio->playBackgroundMusic(wav.c_str(), true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// ---- Controllers ----

class CountingController : public CCComController
{
public:
    // Counts the calls that reach the component through its owner; the time step is ignored.
    void update(float) override { ++updates; }
    int updates = 0;
};

TEST_F(SceneComponentTest, ControllerKeepsItsNameAndStartsTheOwnersUpdate)
{
    Entry entry(R"({"__type": "ComObjectData", "classname": "CCComController", "name": "mine"})", false);
    // Made with new and handed to the autorelease pool by hand, because the inherited create()
    // would build a plain CCComController.
    CountingController *controller = new CountingController();
    controller->autorelease();
    EXPECT_TRUE(controller->serialize(entry.get()));
    // The read succeeds, but the entry's "mine" is not taken over, unlike the names of the other
    // components.
    EXPECT_STREQ(controller->getName(), "CCComController");
    CCNode *owner = CCNode::create();
    scene->addChild(owner);
    ASSERT_TRUE(owner->addComponent(controller));
    // An owner holds one component per name, and this one is also called "CCComController", so it
    // is refused.
    EXPECT_FALSE(owner->addComponent(CCComController::create()));
    frame();
    // Two frames are run but only one update is required, so the test does not fix in which frame
    // the owner's updates begin.
    frame();
    EXPECT_GE(controller->updates, 1);
}

TEST_F(SceneComponentTest, TouchRegistrationFollowsModeAndPriority)
{
    CCTouchDispatcher *touches = director->getTouchDispatcher();
    CCComController *controller = CCComController::create();
    // Before any mode is chosen, the controller registers as a standard handler, which gets all
    // touches at once.
    controller->setTouchEnabled(true);
    CCTouchHandler *handler = touches->findHandler(controller);
    ASSERT_NE(dynamic_cast<CCStandardTouchHandler *>(handler), nullptr);
    controller->setTouchPriority(-5);
    // The handler is looked up again after each change, since registering anew may replace it and
    // leave the earlier pointer stale.
    handler = touches->findHandler(controller);
    ASSERT_NE(dynamic_cast<CCStandardTouchHandler *>(handler), nullptr);
    // A standard handler is registered with priority 0 whatever was set. The -5 is kept in the
    // controller and takes effect once the mode changes to one touch at a time.
    EXPECT_EQ(handler->getPriority(), 0);
    controller->setTouchMode(kCCTouchesOneByOne);
    handler = touches->findHandler(controller);
    ASSERT_NE(dynamic_cast<CCTargetedTouchHandler *>(handler), nullptr);
    EXPECT_EQ(handler->getPriority(), -5);
    controller->setTouchEnabled(false);
    EXPECT_EQ(touches->findHandler(controller), nullptr);
}

TEST_F(SceneComponentTest, DestroyedControllerLeavesNoDispatcherPointingAtIt)
{
    // Not autoreleased: the test holds the only reference, so the release() below destroys the
    // controller at once and not at the end of a frame.
    CCComController *controller = new CCComController();
    controller->init();
    // The touch and keypad dispatchers retain their delegates; the accelerometer holds a plain pointer.
    controller->setAccelerometerEnabled(true);
    EXPECT_EQ(director->getAccelerometer()->getDelegate(), static_cast<CCAccelerometerDelegate *>(controller));
    controller->release();
    // The destructor has to clear the pointer, otherwise the next accelerometer event would call
    // into freed memory.
    EXPECT_EQ(director->getAccelerometer()->getDelegate(), nullptr);
}

TEST_F(SceneComponentTest, FactoryMakesEachComponentByItsEditorNames)
{
    ObjectFactory *factory = ObjectFactory::getInstance();
    EXPECT_NE(dynamic_cast<CCComAttribute *>(factory->createComponent("CCComAttribute")), nullptr);
    EXPECT_NE(dynamic_cast<CCComController *>(factory->createComponent("CCComController")), nullptr);
    // Five editor names lead to one class: what kind of node the component holds is decided later,
    // by the class name in its entry. The cast checks the real type, since a non-null component
    // alone would not show which class was made.
    for (const char *name : {"CCSprite", "CCTMXTiledMap", "CCParticleSystemQuad", "CCArmature", "GUIComponent"})
        EXPECT_NE(dynamic_cast<CCComRender *>(factory->createComponent(name)), nullptr) << name;
    for (const char *name : {"CCComAudio", "CCBackgroundAudio"})
        EXPECT_NE(dynamic_cast<CCComAudio *>(factory->createComponent(name)), nullptr) << name;
}

} // namespace
