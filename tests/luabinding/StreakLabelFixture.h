// The action fixture with the sheet, bitmap-font and character-map fixtures and a 4 x 4 white "streak.png"
// in the script directory (first in the search paths), and helpers to read the drawn surface.
#pragma once

#include "SceneActionFixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "image/PngFile.h"
#include "label_nodes/CCLabelBMFont.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/ImageCompare.h"

namespace luatest {

class StreakLabelTest : public SceneActionTest
{
protected:
    void SetUp() override
    {
        SceneActionTest::SetUp();
        for (const char *name : {"sheets/format2.plist", "sheets/sheet.png", "bmfont/tiny.fnt", "bmfont/tiny.png",
                                 "labelatlas/digits.plist", "labelatlas/digits.png", "labelatlas/missing_image.plist",
                                 "labelatlas/missing_key.plist"}) {
            const std::filesystem::path from = std::string(VANTOR_FIXTURES_DIR) + "/" + name;
            std::filesystem::copy_file(from, scriptDir + "/" + from.filename().string());
        }
        host::RgbaImage white;
        white.width = white.height = 4;
        white.pixels.assign(4 * 4 * 4, 255);
        ASSERT_TRUE(host::writePng(scriptDir + "/streak.png", white));
    }
    void TearDown() override
    {
        SceneActionTest::TearDown();
        CCAnimationCache::purgeSharedAnimationCache();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        FNTConfigRemoveCache();
    }

    host::RgbaImage drawn() { return testsupport::captureSurface(*surface); }
    static const uint8_t *at(const host::RgbaImage &image, int x, int y)
    {
        return testsupport::pixelFromBottom(image, x, y);
    }
    // Pixels inside (x0, y0)-(x1, y1) whose red, green or blue exceeds 16.
    static int lit(const host::RgbaImage &image, int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t *p = at(image, x, y);
                count += (p[0] > 16 || p[1] > 16 || p[2] > 16) ? 1 : 0;
            }
        }
        return count;
    }
};

} // namespace luatest
