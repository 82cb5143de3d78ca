// The process-wide registry of sprite frames by name. It reads sprite sheets (property lists listing the
// frames of one texture, formats 0 to 3), keeps aliases (other names of a frame) and remembers which sheet
// files it has read so that a sheet is not read twice. Main thread only.
#pragma once

#include <set>
#include <string>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCDictionary;
class CCSpriteFrame;
class CCTexture2D;

class CCSpriteFrameCache : public CCObject
{
public:
    CCSpriteFrameCache();
    virtual ~CCSpriteFrameCache();

    // Created on first use.
    static CCSpriteFrameCache *sharedSpriteFrameCache();
    // Releases the shared cache; the next sharedSpriteFrameCache() makes a new, empty one.
    static void purgeSharedSpriteFrameCache();

    bool init();

    // Adds the frames of a sheet dictionary ("frames", optional "metadata" with "format"), each with
    // `texture` (which may be null). A name the cache already holds keeps its frame. Frames of an
    // unsupported format are skipped (logged).
    void addSpriteFramesWithDictionary(CCDictionary *dictionary, CCTexture2D *texture);
    // Reads the sheet with its texture: metadata's "textureFileName" next to the sheet, else the sheet name
    // with ".png". A sheet already read is not read again. A sheet that cannot be read or whose texture
    // cannot be loaded adds nothing and is not recorded as read, so a later call tries again.
    void addSpriteFramesWithFile(const char *plist);
    // The same with the texture loaded from `textureFileName`; nothing when it cannot be loaded.
    void addSpriteFramesWithFile(const char *plist, const char *textureFileName);
    // The same with a texture at hand; a null texture is refused.
    void addSpriteFramesWithFile(const char *plist, CCTexture2D *texture);
    // Stores the frame under the name, replacing any frame of that name.
    void addSpriteFrame(CCSpriteFrame *frame, const char *frameName);

    // The frame of that name or alias, else null.
    CCSpriteFrame *spriteFrameByName(const char *name);

    // Forgets every frame, alias and read sheet.
    void removeSpriteFrames();
    // Removes the frames nothing else retains; when any went, every sheet may be read again.
    void removeUnusedSpriteFrames();
    // Removes the frame of that name or alias (and the alias); every sheet may then be read again.
    void removeSpriteFrameByName(const char *name);
    // Removes the frames the sheet lists and forgets that it was read.
    void removeSpriteFramesFromFile(const char *plist);
    // Removes the frames the sheet dictionary lists; aliases and read sheets stay.
    void removeSpriteFramesFromDictionary(CCDictionary *dictionary);
    // Removes every frame drawn from that texture; read sheets stay.
    void removeSpriteFramesFromTexture(CCTexture2D *texture);

private:
    CCSpriteFrameCache(const CCSpriteFrameCache &) = delete;
    CCSpriteFrameCache &operator=(const CCSpriteFrameCache &) = delete;

    // The sheet dictionary of a file, owned by the caller, or null (logged) when it cannot be read.
    static CCDictionary *readSheet(const char *plist);
    void addSheet(const char *plist, CCDictionary *dictionary, CCTexture2D *texture);

    CCDictionary *m_pSpriteFrames;        // name -> CCSpriteFrame
    CCDictionary *m_pSpriteFramesAliases; // alias -> CCString of the frame name
    std::set<std::string> m_loadedFileNames; // sheet names as the callers gave them
};

} // namespace tern2d
