// The animation image sprite store: paths and the ".png" rule, sheet frames before texture files, shared
// sprites with counted holders, the missing-image alert, and the id cursor.
#include <gtest/gtest.h>

#include "KeyAnimDefMgr.h"
#include "KeyAnimSprite.h"
#include "KeyAnimTestFixture.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"
#include "ui/Window.h"

using namespace KeyAnim;
using namespace tern2d;
using datafiletest::KeyAnimTest;

namespace {

using KeyAnimSpriteTest = KeyAnimTest;

// The store is one shared instance, so the tests below end by giving back the holds they took.
KeyAnimSpriteMgr &store()
{
    return *KeyAnimSpriteMgr::GetInstance();
}

TEST_F(KeyAnimSpriteTest, FileNamesWithoutADotGetPngAndKeepTheirName)
{
    // The three images differ in size, so the rectangle checked in the loop also tells which file
    // the sprite was made from.
    image("img/hero.png", 12, 7);
    image("v1.2/hero.png", 3, 5);
    image("img/arm.png", 4, 4);
    struct Case
    {
        const char *path;
        float width, height;
    } cases[] = {
        {"img/hero", 12, 7},
        {"v1.2/hero", 3, 5}, // the dot of a directory does not count
        {"img/arm.png", 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const KeyAnimSpriteId id = LoadKeyAnimSprite(c.path);
        ASSERT_NE(id, kNoSprite);
        KeyAnimSprite *sprite = store().GetSprite(id);
        ASSERT_NE(sprite, nullptr);
        // The sprite keeps the path as it was asked for; the ".png" added to find the file does
        // not become part of the name.
        EXPECT_EQ(sprite->GetName(), c.path);
        EXPECT_TRUE(sprite->getTextureRect().equals(CCRect(0, 0, c.width, c.height)));
        EXPECT_FALSE(sprite->isTextureRectRotated());
        EXPECT_EQ(sprite->getParent(), nullptr);
        // A repeated load returns the same id but counts as another holder, so two unloads are
        // needed before the id resolves to null.
        EXPECT_EQ(LoadKeyAnimSprite(c.path), id) << "one sprite per path";
        EXPECT_EQ(store().GetHolderCount(id), 2u);
        UnloadKeySprite(id);
        UnloadKeySprite(id);
        EXPECT_EQ(store().GetSprite(id), nullptr);
    }
    EXPECT_TRUE(alertsSaying("hero is missing.").empty());
}

TEST_F(KeyAnimSpriteTest, ALoadedSheetFrameOfThatFileNameWinsAndNoTextureFileIsRead)
{
    image("sheet.png", 32, 32);
    CCTexture2D *sheet = CCTextureCache::sharedTextureCache()->addImage(scratch.path("sheet.png").c_str());
    ASSERT_NE(sheet, nullptr);
    // A sprite made from a texture file has a rectangle starting at (0, 0) and is not rotated.
    // This frame differs in both, so the checks below can tell which source was used.
    CCSpriteFrame *frame =
        CCSpriteFrame::createWithTexture(sheet, CCRect(4, 8, 10, 6), true, CCPointZero, CCSize(6, 10));
    // Frames are found by bare file name: "far/away/hero" loses its directory and gains ".png",
    // which gives this key.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frame, "hero.png");

    // Whatever directory the path names; no file exists there.
    const KeyAnimSpriteId id = LoadKeyAnimSprite("far/away/hero");
    ASSERT_NE(id, kNoSprite);
    KeyAnimSprite *sprite = store().GetSprite(id);
    EXPECT_EQ(sprite->getTexture(), sheet);
    EXPECT_TRUE(sprite->getTextureRect().equals(CCRect(4, 8, 10, 6)));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("far/away/hero.png"), nullptr);
    EXPECT_TRUE(alertsSaying("hero is missing.").empty());
    UnloadKeySprite(id);
}

TEST_F(KeyAnimSpriteTest, AMissingImageShowsItsAlertAtEachRequest)
{
    // A failed load leaves nothing in the store, so the second request searches again and raises a
    // second alert.
    EXPECT_EQ(LoadKeyAnimSprite("img/ghost"), kNoSprite);
    EXPECT_EQ(LoadKeyAnimSprite("img/ghost"), kNoSprite);
    // The message names the file without its directory and without the added extension.
    const auto alerts = alertsSaying("ghost is missing.");
    // This one is an ASSERT because the next line reads the first alert.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->title(), std::optional<std::string>("Error"));
    EXPECT_NE(host::ui::Window::main().findViewByText("ghost is missing."), nullptr);
    EXPECT_EQ(store().GetSpriteCount(), 0u) << "missing images are not stored";

    // No fixed buffer: a name far longer than any line buffer comes through whole.
    const std::string longName(300, 'n');
    EXPECT_EQ(LoadKeyAnimSprite("img/" + longName), kNoSprite);
    EXPECT_EQ(alertsSaying(longName + " is missing.").size(), 1u);
}

TEST_F(KeyAnimSpriteTest, ASharedSpriteLivesUntilItsLastHolderLetsGo)
{
    image("pets/body.png", 8, 8);
    const char *json = R"({"images": [{"name": "body", "width": 8, "height": 8}],
                           "frames": [{"add": [{"object": 1, "image": 0}]}]})";
    // Both files lie in pets and name the image "body", so each definition asks for "pets/body"
    // and they share one sprite. In different directories they would ask for different paths.
    anim("pets/cat.anim", json);
    anim("pets/dog.anim", json);
    KeyAnimDefMgr &defs = *KeyAnimDefMgr::GetInstance();
    const KeyAnimMainDef *cat = defs.Load_GetKeyAnimMainDef("pets/cat.anim");
    const KeyAnimMainDef *dog = defs.Load_GetKeyAnimMainDef("pets/dog.anim");
    ASSERT_TRUE(cat && dog);
    const KeyAnimSpriteId id = cat->GetImageSprite(0);
    ASSERT_NE(id, kNoSprite);
    EXPECT_EQ(dog->GetImageSprite(0), id) << "one sprite for both definitions";
    EXPECT_EQ(store().GetSprite(id)->GetName(), "pets/body");
    // One hold for each definition, although the sprite is the same.
    EXPECT_EQ(store().GetHolderCount(id), 2u);

    // A node borrowing the image as a replacement holds it too.
    EXPECT_EQ(LoadKeyAnimSprite("pets/body"), id);
    // From here on cat is not used any more, as its definition has been unloaded; the same goes
    // for dog after its own unload.
    defs.UnloadKeyAnimMainDef("pets/cat.anim");
    ASSERT_NE(store().GetSprite(id), nullptr) << "the dog and the node still draw it";
    // Reading the texture's width shows that the sprite is still usable, not merely still listed
    // under its id.
    EXPECT_EQ(store().GetSprite(dog->GetImageSprite(0))->getTexture()->getPixelsWide(), 8u);
    defs.UnloadKeyAnimMainDef("pets/dog.anim");
    ASSERT_NE(store().GetSprite(id), nullptr);
    UnloadKeySprite(id);
    EXPECT_EQ(store().GetSprite(id), nullptr) << "gone with the last holder; the id resolves to none";
    UnloadKeySprite(id); // a stale id does nothing

    // Loaded again, the path gets a new id: the old one never names another sprite.
    const KeyAnimSpriteId again = LoadKeyAnimSprite("pets/body");
    EXPECT_NE(again, id);
    // The path is loaded again at this point, yet the old id still gives null, so an id kept too
    // long cannot reach the new sprite.
    EXPECT_EQ(store().GetSprite(id), nullptr);
    UnloadKeySprite(again);
}

TEST_F(KeyAnimSpriteTest, TheCursorWalksEverySpriteOnceAndSurvivesAnUnload)
{
    image("a.png", 2, 2);
    image("b.png", 2, 2);
    image("c.png", 2, 2);
    // The declarators are evaluated from left to right, so the sprites are loaded in the order a,
    // b, c, the order the walk is expected to follow.
    const KeyAnimSpriteId a = LoadKeyAnimSprite("a"), b = LoadKeyAnimSprite("b"), c = LoadKeyAnimSprite("c");

    std::vector<KeyAnimSpriteId> walked;
    KeyAnimSpriteId id = kNoSprite;
    // The position of the walk is kept in the store and not in id, so each walk has to begin with
    // a reset.
    store().ResetSpriteIdCursor();
    while (store().IterateSpriteId(id))
        walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<KeyAnimSpriteId>{a, b, c}));
    // The step that finds no further sprite returns false and sets id to kNoSprite, so id does not
    // keep the last sprite after a full walk.
    EXPECT_EQ(id, kNoSprite);

    // The sprite under the cursor goes mid-walk: the walk goes on with the next one.
    walked.clear();
    store().ResetSpriteIdCursor();
    ASSERT_TRUE(store().IterateSpriteId(id));
    // The first step handed out a, which is not added to walked, and b is next in line. With b
    // gone the following step has to give c, neither stopping nor returning the dead id.
    UnloadKeySprite(b);
    while (store().IterateSpriteId(id))
        walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<KeyAnimSpriteId>{c}));
    // b was already released during the walk, so only a and c are left to give back.
    UnloadKeySprite(a);
    UnloadKeySprite(c);
}

} // namespace
