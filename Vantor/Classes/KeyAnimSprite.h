// The image sprites of the game's animations: one sprite per image path, found as a frame of a loaded
// sprite sheet or else loaded as a texture file, shared by every definition and node that names the
// path. These sprites never enter the scene graph; nodes borrow them to draw. Main thread only.
#pragma once

#include <map>
#include <string>

#include "KeyAnimCore.h"
#include "sprite_nodes/CCSprite.h"

namespace KeyAnim {

// A sprite that remembers the path it was loaded for.
class KeyAnimSprite : public tern2d::CCSprite
{
public:
    const std::string &GetName() const { return m_name; }
    void SetName(const std::string &name) { m_name = name; }
    // The stand-alone quad, which an animation node rewrites around one draw and then puts back.
    tern2d::ccV3F_C4B_T2F_Quad &GetQuad() { return m_sQuad; }

private:
    std::string m_name;
};

// The process-wide store. Every successful LoadKeyAnimSprite adds one holder to the path's sprite and
// every UnloadKeySprite of its id removes one; the sprite goes with its last holder. Ids are never
// reused, so an id whose sprite is gone resolves to none instead of to freed memory or another sprite.
class KeyAnimSpriteMgr
{
public:
    // Made on first use, never destroyed.
    static KeyAnimSpriteMgr *GetInstance();

    // The sprite for the path (one holder more), or kNoSprite after showing "<file> is missing.".
    KeyAnimSpriteId LoadKeyAnimSprite(const std::string &path);
    // One holder less; the sprite is deleted when none is left. Unknown ids do nothing.
    void UnloadKeySprite(KeyAnimSpriteId id);

    // The sprite of a live id, or null.
    KeyAnimSprite *GetSprite(KeyAnimSpriteId id) const;
    // How many holders the id's sprite has (0 when it is gone).
    unsigned int GetHolderCount(KeyAnimSpriteId id) const;
    size_t GetSpriteCount() const { return m_sprites.size(); }

    // Sets the shared cursor to the first sprite (in id order).
    void ResetSpriteIdCursor();
    // Gives the id at the cursor and moves it on; at the end gives kNoSprite and false. Walks must not nest.
    bool IterateSpriteId(KeyAnimSpriteId &id);

    // The image for a path: a loaded sheet frame named like the path's file name, else the texture file at
    // the whole path (rect = its content size). Null when neither exists.
    tern2d::CCTexture2D *getTexture(const std::string &path, tern2d::CCRect &rect, bool &rotated);

private:
    KeyAnimSpriteMgr();

    struct Entry
    {
        KeyAnimSprite *sprite;
        unsigned int holders;
    };
    std::map<KeyAnimSpriteId, Entry> m_sprites;
    std::map<std::string, KeyAnimSpriteId> m_byName;
    std::map<KeyAnimSpriteId, Entry>::iterator m_cursor;
    KeyAnimSpriteId m_nextId = 1;
};

// Forwarders to the store.
KeyAnimSpriteId LoadKeyAnimSprite(const std::string &path);
void UnloadKeySprite(KeyAnimSpriteId id);

} // namespace KeyAnim
