/*
 * Writes particle property lists and small PNG textures to a scratch directory, loads them through
 * the engine's normal file lookup and checks the resulting systems. A list starts as key/value
 * entries, becomes XML in plistText, goes to disk with writeText and is then read by create or
 * initWithFile. Embedded textures take a longer way: PNG bytes are compressed, then base64
 * encoded, then stored as one more entry. The fixture adds the scratch directory to the shared
 * search paths before each test and puts the old paths back afterwards.
 */
#include "particle_nodes/CCParticleSystem.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "image/PngFile.h"
#include "particle_nodes/CCParticleBatchNode.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCFileUtils.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;
using testsupport::Ref;
namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A particle property list: every value is written as a string except the few numbers the files
// usually carry as <real> or <integer>, so both kinds are read.
std::string plistText(const Entries &entries)
{
    // Values are pasted in without XML escaping, so an entry must not contain characters such as <
    // or &. The base64 alphabet has none of them.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto &entry : entries) {
        // rfind with position 0 is a prefix test, so textureFileName and textureImageData both
        // become strings. The other tags are chosen by key, not by looking at the value.
        const bool isText = entry.first.rfind("texture", 0) == 0;
        const bool isInteger = entry.first == "maxParticles" || entry.first == "emitterType";
        const char *tag = isText ? "string" : isInteger ? "integer" : "real";
        text += "  <key>" + entry.first + "</key>";
        // Property lists write a boolean as an empty element, <true/>, so here the value itself is
        // the tag.
        if (entry.second == "true" || entry.second == "false")
            text += "<" + entry.second + "/>\n";
        else
            text += std::string("<") + tag + ">" + entry.second + "</" + tag + ">\n";
    }
    return text + "</dict>\n</plist>\n";
}

// Reads a whole file as raw bytes. A file that cannot be opened gives an empty vector, not an
// error.
std::vector<unsigned char> readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const std::string &path, const std::string &text)
{
    // Creates the directories first, since ofstream does not. The temporary stream closes at the
    // end of its statement, so the text is on disk before the caller loads it.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A small opaque PNG of one colour, written to `path`.
void writeColourPng(const std::string &path, int side, uint8_t r, uint8_t g, uint8_t b)
{
    fs::create_directories(fs::path(path).parent_path());
    host::RgbaImage image;
    image.width = image.height = side;
    for (int i = 0; i < side * side; ++i)
        image.pixels.insert(image.pixels.end(), {r, g, b, 255});
    // A failed ASSERT leaves this helper only; the calling test carries on and will fail later on
    // the absent texture.
    ASSERT_TRUE(host::writePng(path, image));
}

// zlib (windowBits 15) or gzip (31) compression of `bytes`.
std::vector<unsigned char> compress(const std::vector<unsigned char> &bytes, int windowBits)
{
    // Zero-initialising leaves the allocator fields null, which tells zlib to use its default
    // ones.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The output buffer must hold the whole result, because a single deflate call with Z_FINISH
    // reports Z_STREAM_END only if everything fitted. The surplus is cut off afterwards with
    // total_out.
    std::vector<unsigned char> out(deflateBound(&stream, bytes.size()) + 32);
    // Without ZLIB_CONST, next_in is a pointer to non-const data. deflate only reads from it.
    stream.next_in = const_cast<unsigned char *>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Base64 with a line break every 64 characters, as the editors write it.
std::string base64(const std::vector<unsigned char> &bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits and emits them as four 6-bit symbols. The bytes
        // "not" give 27, 38, 61, 52, which is "bm90". With one byte left over the last two symbols
        // become "==", with two left over the last one becomes "=".
        unsigned int n = bytes[i] << 16;
        if (i + 1 < bytes.size())
            n |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size())
            n |= bytes[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
        // A finished line is 64 symbols plus its line break, 65 in all, so a size of 64, 129, 194
        // and so on marks a full line. Each line carries 48 input bytes.
        if (out.size() % 65 == 64)
            out += '\n';
    }
    return out;
}

// The keys every fixture shares: 20 particles living 2 s, blend {GL_SRC_ALPHA, GL_ONE}.
Entries commonKeys()
{
    // Keys left out here, such as finishColorGreen or startColorVarianceRed, are expected to read
    // as 0. Changing maxParticles or particleLifespan also changes the emission rate the gravity
    // test expects, 20 / 2 = 10.
    return {{"maxParticles", "20"},
            {"angle", "90"},
            {"angleVariance", "15"},
            {"duration", "-1"},
            {"blendFuncSource", "770"},
            {"blendFuncDestination", "1"},
            {"startColorRed", "1"},
            {"startColorGreen", "0.5"},
            {"startColorBlue", "0.25"},
            {"startColorAlpha", "1"},
            {"startColorVarianceAlpha", "0.1"},
            {"finishColorRed", "0.2"},
            {"finishColorAlpha", "0"},
            {"finishColorVarianceBlue", "0.3"},
            {"startParticleSize", "32"},
            {"startParticleSizeVariance", "4"},
            {"finishParticleSize", "-1"},
            {"sourcePositionx", "160"},
            {"sourcePositiony", "240"},
            {"sourcePositionVariancex", "7"},
            {"sourcePositionVariancey", "9"},
            {"rotationStart", "10"},
            {"rotationEndVariance", "3"},
            {"particleLifespan", "2"},
            {"particleLifespanVariance", "0.5"}};
}

Entries gravityKeys()
{
    Entries e = commonKeys();
    e.insert(e.end(), {{"emitterType", "0"},
                       {"gravityx", "1"},
                       {"gravityy", "-50"},
                       {"speed", "100"},
                       {"speedVariance", "20"},
                       {"radialAcceleration", "5"},
                       {"radialAccelVariance", "6"},
                       {"tangentialAcceleration", "7"},
                       {"tangentialAccelVariance", "8"},
                       {"rotationIsDir", "true"},
                       // Radius keys in a gravity file are not read.
                       {"maxRadius", "99"}});
    return e;
}

// Mirrors gravityKeys for the other mode: speed belongs to gravity and must stay unread, and
// minRadiusVariance is left out so that its default of 0 can be checked.
Entries radiusKeys()
{
    Entries e = commonKeys();
    e.insert(e.end(), {{"emitterType", "1"},
                       {"maxRadius", "120"},
                       {"maxRadiusVariance", "10"},
                       {"minRadius", "5"},
                       {"rotatePerSecond", "180"},
                       {"rotatePerSecondVariance", "30"},
                       {"speed", "99"}});
    return e;
}

// Gives each test an empty scratch directory that the engine's file lookup can see. Tests name
// files relative to it: file() turns such a name into a path for writing, while the engine gets
// the relative name and resolves it through the search path.
class ParticlePlistTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        root = fs::path(testsupport::outputDir()) / "particle_plist";
        // Files from an earlier run would still be found by the lookup, for instance an image that
        // a test expects to be absent.
        fs::remove_all(root);
        fs::create_directories(root);
        savedSearchPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
        CCFileUtils::sharedFileUtils()->addSearchPath((root.string() + "/").c_str());
    }

    void TearDown() override
    {
        // The file utilities are shared between tests, and names such as fire.png recur in several
        // of them. Both the search paths and the cached entries are therefore reset before the
        // base class tears down.
        CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        HeadlessDirectorTest::TearDown();
    }

    std::string file(const std::string &relative) const { return (root / relative).string(); }

    // The texture stored in the cache under a name, as a later lookup would find it.
    CCTexture2D *cached(const std::string &relative)
    {
        // Yields null when nothing is stored under the name, so comparing with a system's texture,
        // itself asserted non-null, proves that the two are the same object.
        return CCTextureCache::sharedTextureCache()->textureForKey(relative.c_str());
    }

    fs::path root;
    std::vector<std::string> savedSearchPaths;
};

// ---- Reading both modes -----------------------------------------------------------------------------------------

TEST_F(ParticlePlistTest, AGravityFileSetsEveryParameterAndLoadsItsTextureBesideIt)
{
    writeColourPng(file("fx/fire.png"), 4, 255, 0, 0);
    Entries keys = gravityKeys();
    // The name carries no directory, yet the image lies in fx/. Loading succeeds only if the name
    // is resolved beside the property list.
    keys.push_back({"textureFileName", "fire.png"});
    writeText(file("fx/fire.plist"), plistText(keys));

    CCParticleSystemQuad *system = CCParticleSystemQuad::create("fx/fire.plist");
    ASSERT_NE(system, nullptr);
    // The system reports the full resolved path, not the relative name passed to create.
    EXPECT_EQ(system->getSourceFile(), file("fx/fire.plist"));
    EXPECT_EQ(system->getTotalParticles(), 20u);
    EXPECT_EQ(system->getAngle(), 90);
    EXPECT_EQ(system->getAngleVar(), 15);
    EXPECT_EQ(system->getDuration(), -1);
    EXPECT_EQ(system->getBlendFunc().src, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(system->getBlendFunc().dst, GLenum(GL_ONE));
    EXPECT_TRUE(ccc4FEqual(system->getStartColor(), ccc4f(1, 0.5f, 0.25f, 1)));
    EXPECT_TRUE(ccc4FEqual(system->getStartColorVar(), ccc4f(0, 0, 0, 0.1f)));
    EXPECT_TRUE(ccc4FEqual(system->getEndColor(), ccc4f(0.2f, 0, 0, 0)));
    EXPECT_TRUE(ccc4FEqual(system->getEndColorVar(), ccc4f(0, 0, 0.3f, 0)));
    EXPECT_EQ(system->getStartSize(), 32);
    EXPECT_EQ(system->getStartSizeVar(), 4);
    EXPECT_EQ(system->getEndSize(), -1);
    EXPECT_TRUE(system->getPosition().equals(CCPoint(160, 240))) << "the file's source position places the node";
    EXPECT_TRUE(system->getSourcePosition().equals(CCPointZero));
    EXPECT_TRUE(system->getPosVar().equals(CCPoint(7, 9)));
    EXPECT_EQ(system->getStartSpin(), 10);
    EXPECT_EQ(system->getEndSpinVar(), 3);
    EXPECT_EQ(system->getEmitterMode(), kCCParticleModeGravity);
    EXPECT_TRUE(system->getGravity().equals(CCPoint(1, -50)));
    EXPECT_EQ(system->getSpeed(), 100);
    EXPECT_EQ(system->getSpeedVar(), 20);
    EXPECT_EQ(system->getRadialAccel(), 5);
    EXPECT_EQ(system->getRadialAccelVar(), 6);
    EXPECT_EQ(system->getTangentialAccel(), 7);
    EXPECT_EQ(system->getTangentialAccelVar(), 8);
    EXPECT_TRUE(system->getRotationIsDir());
    EXPECT_EQ(system->getStartRadius(), 0) << "radius keys are not read in gravity mode";
    EXPECT_EQ(system->getLife(), 2);
    EXPECT_EQ(system->getLifeVar(), 0.5f);
    EXPECT_EQ(system->getEmissionRate(), 10) << "total / life";
    EXPECT_EQ(system->getPositionType(), kCCPositionTypeFree);

    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture(), cached("fx/fire.png"));
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 4u);
}

TEST_F(ParticlePlistTest, ARadiusFileWithEmbeddedGzipOrZlibData)
{
    writeColourPng(file("spot.png"), 8, 0, 0, 255);
    const std::vector<unsigned char> png = readBytes(file("spot.png"));
    // The image was written just to obtain encoded PNG bytes. With the file gone, the texture can
    // come only from the embedded data.
    fs::remove(file("spot.png"));

    for (int windowBits : {31, 15}) {
        SCOPED_TRACE(windowBits == 31 ? "gzip" : "zlib");
        // Each pass uses its own texture name. With a common name, the second pass could be served
        // from the cache and never unpack the zlib data.
        const std::string name = windowBits == 31 ? "gz" : "zl";
        Entries keys = radiusKeys();
        // The named file does not exist: the embedded image stands in and is cached under that name.
        keys.push_back({"textureFileName", name + ".png"});
        keys.push_back({"textureImageData", base64(compress(png, windowBits))});
        writeText(file("fx/" + name + ".plist"), plistText(keys));

        CCParticleSystemQuad *system = CCParticleSystemQuad::create(("fx/" + name + ".plist").c_str());
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getEmitterMode(), kCCParticleModeRadius);
        EXPECT_EQ(system->getStartRadius(), 120);
        EXPECT_EQ(system->getStartRadiusVar(), 10);
        EXPECT_EQ(system->getEndRadius(), 5);
        EXPECT_EQ(system->getEndRadiusVar(), 0);
        EXPECT_EQ(system->getRotatePerSecond(), 180);
        EXPECT_EQ(system->getRotatePerSecondVar(), 30);
        EXPECT_EQ(system->getSpeed(), 0) << "gravity keys are not read in radius mode";
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 8u);
        EXPECT_EQ(system->getTexture(), cached("fx/" + name + ".png"));
    }
}

// Three lists embed images of different widths and give no texture name. The last two lie in the
// same directory, so a cache key built from the directory alone would hand the 8-pixel texture of
// b.plist to c.plist, which expects 2.
TEST_F(ParticlePlistTest, EmbeddedDataWithoutANameIsNotSharedBetweenSystems)
{
    const struct
    {
        const char *file;
        int side;
    } lists[] = {{"a.plist", 4}, {"fx/b.plist", 8}, {"fx/c.plist", 2}};
    std::vector<CCParticleSystemQuad *> systems;
    for (const auto &list : lists) {
        // The temporary image is overwritten on each pass; its bytes are already embedded in the
        // earlier lists by then.
        writeColourPng(file("tmp.png"), list.side, 0, 255, 0);
        Entries keys = gravityKeys();
        keys.push_back({"textureImageData", base64(compress(readBytes(file("tmp.png")), 31))});
        writeText(file(list.file), plistText(keys));
        systems.push_back(CCParticleSystemQuad::create(list.file));
        ASSERT_NE(systems.back(), nullptr);
        ASSERT_NE(systems.back()->getTexture(), nullptr);
    }
    EXPECT_EQ(systems[0]->getTexture()->getPixelsWide(), 4u);
    EXPECT_EQ(systems[1]->getTexture()->getPixelsWide(), 8u);
    EXPECT_EQ(systems[2]->getTexture()->getPixelsWide(), 2u) << "not the texture of the list beside it";
}

// ---- Texture names ----------------------------------------------------------------------------------------------

TEST_F(ParticlePlistTest, TextureNamesAreReHomedIntoThePropertyListsDirectory)
{
    // The rule has two steps: drop the directory part of the name, then put the prefix in front.
    // "img/fire.png" with "fx/" becomes "fire.png" and then "fx/fire.png". A null prefix skips
    // both steps, so "img/fire.png" comes back unchanged.
    const struct
    {
        const char *name;
        const char *prefix;
        const char *expected;
    } cases[] = {
        {"fire.png", "fx/", "fx/fire.png"},    {"fx/fire.png", "fx/", "fx/fire.png"},
        {"img/fire.png", "fx/", "fx/fire.png"}, {"img/fire.png", "", "fire.png"},
        {"fire.png", "", "fire.png"},           {"img/fire.png", nullptr, "img/fire.png"},
        {"", "fx/", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CCParticleSystem::textureNameWithPrefix(c.name, c.prefix), c.expected)
            << c.name << " with " << (c.prefix ? c.prefix : "(null)");
    }

    // A list without a directory takes only the base name of a texture elsewhere.
    writeColourPng(file("fire.png"), 2, 0, 255, 0);
    writeColourPng(file("img/fire.png"), 4, 0, 0, 255);
    Entries keys = gravityKeys();
    keys.push_back({"textureFileName", "img/fire.png"});
    writeText(file("fire.plist"), plistText(keys));
    CCParticleSystemQuad *system = CCParticleSystemQuad::create("fire.plist");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 2u);
}

// ---- Edge values and failures -------------------------------------------------------------------------------

TEST_F(ParticlePlistTest, MissingCountsAndLifespans)
{
    Ref<CCDictionary> empty(new CCDictionary());
    Ref<CCParticleSystemQuad> none(new CCParticleSystemQuad());
    // An empty dictionary is valid input: absent keys count as 0, and a system with no slots and
    // no texture must still survive an update.
    ASSERT_TRUE(none->initWithDictionary(empty.get()));
    EXPECT_EQ(none->getTotalParticles(), 0u);
    none->update(1.0f);
    EXPECT_EQ(none->getParticleCount(), 0u);
    EXPECT_EQ(none->getTexture(), nullptr);

    // Without a lifespan the rate is infinite: every free slot fills in one step, and the particles die
    // in that same step.
    Ref<CCDictionary> immortal(new CCDictionary());
    immortal->setObject(CCString::create("5"), "maxParticles");
    Ref<CCParticleSystemQuad> burst(new CCParticleSystemQuad());
    ASSERT_TRUE(burst->initWithDictionary(immortal.get()));
    // The rate is total / life, here 5 / 0, which in floating point is infinity and not a trap.
    // The emission loop must therefore be bounded by the free slots.
    EXPECT_TRUE(std::isinf(burst->getEmissionRate()));
    burst->update(0.1f);
    EXPECT_EQ(burst->getParticleCount(), 0u);
    EXPECT_EQ(burst->getUpdatedCount(), 0u);
    // Takes both systems off the shared scheduler, so no entry for them is left behind when the
    // Refs let go.
    burst->unscheduleUpdate();
    none->unscheduleUpdate();
}

// A system that already has a batch node when it is initialised leaves textures to that node. The
// list names an image that exists, so a null texture shows that the key was skipped and not that
// the lookup failed.
TEST_F(ParticlePlistTest, ABatchedSystemReadsNoTextureKeys)
{
    writeColourPng(file("fire.png"), 2, 255, 0, 0);
    Ref<CCParticleBatchNode> batch(new CCParticleBatchNode());
    ASSERT_TRUE(batch->initWithFile(file("fire.png").c_str(), 10));

    Ref<CCParticleSystem> system(new CCParticleSystem());
    // Must come before initWithFile, since the batch node decides whether the texture keys are
    // read. The opacity flag is also set beforehand, to show that loading leaves it as it was.
    system->setBatchNode(batch.get());
    system->setOpacityModifyRGB(true);
    Entries keys = gravityKeys();
    keys.push_back({"textureFileName", "fire.png"});
    writeText(file("batched.plist"), plistText(keys));
    ASSERT_TRUE(system->initWithFile("batched.plist"));
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_TRUE(system->getOpacityModifyRGB());
    system->unscheduleUpdate();
}

// Each case takes a valid gravity list and spoils one entry, so a null result can be put down to
// that entry. The embedded-image cases fail at successive stages: base64 decoding, decompression
// and image decoding.
TEST_F(ParticlePlistTest, BadPropertyListsFailCleanly)
{
    writeColourPng(file("tmp.png"), 4, 1, 2, 3);
    const std::vector<unsigned char> png = readBytes(file("tmp.png"));
    std::vector<unsigned char> truncated = compress(png, 31);
    // Half a gzip stream starts with a valid header but never reaches its end, so the failure
    // shows up during decompression and not at the start.
    truncated.resize(truncated.size() / 2);
    const std::vector<unsigned char> notAnImage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};

    // The count of 20000 is too large because a quad has four vertices and 16-bit indices reach
    // 65536 of them, enough for 16384 quads.
    const struct
    {
        const char *name;
        Entries extra;
    } cases[] = {
        {"unknown emitter type", {{"emitterType", "2"}}},
        {"negative particle count", {{"maxParticles", "-3"}}},
        {"more particles than one system draws", {{"maxParticles", "20000"}}},
        {"base64 that decodes to nothing", {{"textureImageData", "!!!! ****"}}},
        {"data that is no compressed stream", {{"textureImageData", base64(png)}}},
        {"truncated gzip", {{"textureImageData", base64(truncated)}}},
        {"bytes that are no image", {{"textureImageData", base64(compress(notAnImage, 31))}}},
    };
    for (const auto &c : cases) {
        Entries keys = gravityKeys();
        for (const auto &extra : c.extra) {
            // An existing key is overwritten in place. Appending it would put the key in the file
            // twice, and the outcome would then depend on which of the two the parser keeps.
            bool replaced = false;
            for (auto &key : keys) {
                if (key.first == extra.first) {
                    key.second = extra.second;
                    replaced = true;
                }
            }
            if (!replaced)
                keys.push_back(extra);
        }
        writeText(file("bad.plist"), plistText(keys));
        EXPECT_EQ(CCParticleSystemQuad::create("bad.plist"), nullptr) << c.name;
    }
    EXPECT_EQ(CCParticleSystemQuad::create("missing.plist"), nullptr);
    EXPECT_EQ(CCParticleSystem::create("missing.plist"), nullptr);
    writeText(file("notalist.plist"), "<plist><dict><key>maxParticles</key>");
    EXPECT_EQ(CCParticleSystemQuad::create("notalist.plist"), nullptr);

    // An unknown emitter type fails after the common keys were applied.
    Entries keys = gravityKeys();
    // Appends the new type first and then erases the first match, which is the old "0" entry, so a
    // single emitterType of "2" remains.
    keys.push_back({"emitterType", "2"});
    keys.erase(std::find_if(keys.begin(), keys.end(), [](const auto &k) { return k.first == "emitterType"; }));
    writeText(file("type2.plist"), plistText(keys));
    Ref<CCParticleSystemQuad> system(new CCParticleSystemQuad());
    EXPECT_FALSE(system->initWithFile("type2.plist"));
    // The angle proves that the common keys were stored before the failure, and the speed of 0
    // that the mode-specific keys were not reached. A caller must not treat a failed system as
    // untouched.
    EXPECT_EQ(system->getAngle(), 90);
    EXPECT_EQ(system->getSpeed(), 0);
    system->unscheduleUpdate();
}

} // namespace
