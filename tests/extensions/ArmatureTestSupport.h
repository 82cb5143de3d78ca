#pragma once

// What the armature reader and store tests share: reading JSON text through the reader, and the whole
// store written out as text so that two loads can be compared record by record.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "Studio/Armature/CCArmature.h"

#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "Studio/Armature/utils/CCDataReaderHelper.h"

namespace armaturetest {

// Reads `json` as the export at `fileName` (a fresh context, as a synchronous read makes one).
void readJson(const std::string &json, const std::string &fileName = "");

// Every armature, animation and texture record of the store with all its fields, names sorted.
std::string describeStore();

// Path of a fixture below tests/fixtures/armature/.
std::string fixture(const std::string &relative);

// Purges the store (and with it the loaded-file list) before and after each test.
class ArmatureStoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    tern2d::extension::CCArmatureDataManager *store();
};

// One bone of an armature made in a test: sprite displays by frame name, or a child armature as
// "armature:<name>". `firstFrame` is the display index of its key frame in the first movement ("pose");
// kNoTrack gives the bone no track there.
constexpr int kNoTrack = INT_MIN;
struct BoneSetup
{
    std::string name;
    std::string parent;
    int z = 0;
    std::vector<std::string> displays;
    int firstFrame = 0;
    float x = 0, y = 0;
};

// Registers armature and animation records named `name` (data version 1.1) in the store.
void registerArmature(const std::string &name, const std::vector<BoneSetup> &bones);

// A running scene on the headless director with the knight export loaded: armature "knight" (body, head,
// gem, arm, rider showing the armature "squire", fx) over the sheets hero0 and knight1.
class ArmatureSceneTest : public controltest::ControlSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::pair<int, int> surfaceSize() const override { return {120, 104}; }

    tern2d::extension::CCArmatureDataManager *store();
    // Draws the scene once and returns it.
    host::RgbaImage drawScene();
    // GL draw calls made by one visit of `node`.
    unsigned int drawsOf(tern2d::CCNode *node);
    // A pixel in GL coordinates (origin bottom-left).
    std::array<uint8_t, 4> glPixel(int x, int y) const { return pixelAt(x, surfaceSize().second - 1 - y); }

    std::string knightPath;
};

} // namespace armaturetest
