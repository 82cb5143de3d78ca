/*
 * Turns image paths into shared sprites with a holder count. A load first looks the path up in the
 * name map; only on a miss does it ask getTexture for an image, build a sprite and give it a new
 * id. An unload undoes one load, and the last one frees the sprite. The two maps must change
 * together, because ids found by name are used in the sprite map without another check. One cursor
 * serves the id walks and stays valid when sprites are unloaded during a walk.
 */
#include "KeyAnimSprite.h"

#include "platform/CCCommon.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace KeyAnim {

namespace {

// The part after the last '/' or '\', or the whole path.
std::string fileNameOf(const std::string &path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

KeyAnimSpriteMgr *KeyAnimSpriteMgr::GetInstance()
{
    static KeyAnimSpriteMgr *instance = new KeyAnimSpriteMgr();
    return instance;
}

// The cursor starts at the end, so a walk begun without a reset gives nothing.
KeyAnimSpriteMgr::KeyAnimSpriteMgr() : m_cursor(m_sprites.end()) {}

KeyAnimSpriteId KeyAnimSpriteMgr::LoadKeyAnimSprite(const std::string &path)
{
    const auto known = m_byName.find(path);
    if (known != m_byName.end()) {
        ++m_sprites[known->second].holders;
        return known->second;
    }

    const std::string fileName = fileNameOf(path);
    // Only the file name is searched for a dot: "v1.2/hero" becomes "v1.2/hero.png", while
    // "hero.jpg" stays as it is. The name map keeps the path as requested, so "hero" and
    // "hero.png" count as two sprites.
    const std::string texturePath = fileName.find('.') == std::string::npos ? path + ".png" : path;
    CCRect rect;
    bool rotated = false;
    CCTexture2D *texture = getTexture(texturePath, rect, rotated);
    KeyAnimSprite *sprite = nullptr;
    if (texture) {
        sprite = new KeyAnimSprite();
        if (!sprite->initWithTexture(texture, rect, rotated)) {
            sprite->release();
            sprite = nullptr;
        }
    }
    if (!sprite) {
        // Nothing is stored, so the next request tries again and tells again.
        const std::string message = fileName + " is missing.";
        CCMessageBox(message.c_str(), "Error");
        return kNoSprite;
    }
    sprite->SetName(path);
    const KeyAnimSpriteId id = m_nextId++;
    m_sprites[id] = Entry{sprite, 1};
    m_byName[path] = id;
    return id;
}

void KeyAnimSpriteMgr::UnloadKeySprite(KeyAnimSpriteId id)
{
    const auto it = m_sprites.find(id);
    if (it == m_sprites.end())
        return;
    if (--it->second.holders > 0)
        return;
    if (m_cursor == it)
        ++m_cursor; // a walk in progress goes on with the next sprite
    // This must come before the release, because the name it looks up lives inside the sprite.
    m_byName.erase(it->second.sprite->GetName());
    // The store made the sprite with new and holds its only reference: this release deletes it.
    it->second.sprite->release();
    m_sprites.erase(it);
}

KeyAnimSprite *KeyAnimSpriteMgr::GetSprite(KeyAnimSpriteId id) const
{
    const auto it = m_sprites.find(id);
    return it == m_sprites.end() ? nullptr : it->second.sprite;
}

unsigned int KeyAnimSpriteMgr::GetHolderCount(KeyAnimSpriteId id) const
{
    const auto it = m_sprites.find(id);
    return it == m_sprites.end() ? 0 : it->second.holders;
}

void KeyAnimSpriteMgr::ResetSpriteIdCursor()
{
    m_cursor = m_sprites.begin();
}

bool KeyAnimSpriteMgr::IterateSpriteId(KeyAnimSpriteId &id)
{
    if (m_cursor == m_sprites.end()) {
        id = kNoSprite;
        return false;
    }
    // The cursor moves on before the caller gets the id, so the caller may unload that very sprite
    // within the walk.
    id = m_cursor->first;
    ++m_cursor;
    return true;
}

CCTexture2D *KeyAnimSpriteMgr::getTexture(const std::string &path, CCRect &rect, bool &rotated)
{
    const std::string frameName = fileNameOf(path);
    if (CCSpriteFrame *frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName.c_str())) {
        rect = frame->getRectInPixels();
        rotated = frame->isRotated();
        return frame->getTexture();
    }
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    if (!texture)
        return nullptr;
    // rotated is not written on this path; LoadKeyAnimSprite passes it in as false.
    rect = CCRect(0, 0, texture->getContentSize().width, texture->getContentSize().height);
    return texture;
}

KeyAnimSpriteId LoadKeyAnimSprite(const std::string &path)
{
    return KeyAnimSpriteMgr::GetInstance()->LoadKeyAnimSprite(path);
}

void UnloadKeySprite(KeyAnimSpriteId id)
{
    KeyAnimSpriteMgr::GetInstance()->UnloadKeySprite(id);
}

} // namespace KeyAnim
