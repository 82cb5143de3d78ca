/*
 * Keeps a table of sprite frames by name, a table of aliases that lead to frame names, and a set
 * of the sheet files already read. The file loaders obtain a texture and the sheet's dictionary,
 * have addSpriteFramesWithDictionary() turn its entries into frames, then record the file so that
 * it is not read twice. Lookups try frame names first and aliases second. Removers that cannot
 * tell which sheet a frame came from may clear the whole file record, so that sheets can be loaded
 * again. The tables are null until init() has run; sharedSpriteFrameCache() takes care of that.
 */
#include "sprite_nodes/CCSpriteFrameCache.h"

#include <cstdlib>

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCNS.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

namespace {

CCSpriteFrameCache *s_sharedSpriteFrameCache = nullptr;

// A missing key reads as the empty string, so as 0, false or the zero geometry.
const char *text(CCDictionary *dict, const char *key) { return dict->valueForKey(key)->getCString(); }
float number(CCDictionary *dict, const char *key) { return dict->valueForKey(key)->floatValue(); }
bool flag(CCDictionary *dict, const char *key) { return dict->valueForKey(key)->boolValue(); }

// The absolute value in a wider type: the most negative int has no positive counterpart.
float absoluteInteger(CCDictionary *dict, const char *key)
{
    return static_cast<float>(std::labs(static_cast<long>(dict->valueForKey(key)->intValue())));
}

// The sheet name with its extension replaced by ".png". A name without an extension (none after the last
// "/") gets ".png" appended, so "sheets/v1.2/icons" does not lose its last part.
std::string defaultTexturePath(const std::string &plist)
{
    // For "sheets/v1.2/icons" the last dot is at 9 and the last slash at 11, so the dot belongs to
    // a folder and ".png" is appended. "sheets/icons.plist" has its dot after the slash and
    // becomes "sheets/icons.png".
    const std::string::size_type dot = plist.find_last_of('.');
    const std::string::size_type slash = plist.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

} // namespace

CCSpriteFrameCache::CCSpriteFrameCache()
    : m_pSpriteFrames(nullptr)
    , m_pSpriteFramesAliases(nullptr)
{
}

CCSpriteFrameCache::~CCSpriteFrameCache()
{
    CC_SAFE_RELEASE(m_pSpriteFrames);
    CC_SAFE_RELEASE(m_pSpriteFramesAliases);
}

CCSpriteFrameCache *CCSpriteFrameCache::sharedSpriteFrameCache()
{
    if (!s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache = new CCSpriteFrameCache();
        s_sharedSpriteFrameCache->init();
    }
    return s_sharedSpriteFrameCache;
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache()
{
    CC_SAFE_RELEASE(s_sharedSpriteFrameCache);
    // With the pointer null, the next sharedSpriteFrameCache() builds a new, empty cache instead
    // of returning the released one.
    s_sharedSpriteFrameCache = nullptr;
}

// Can be called again to start over: the old tables are released, and the emptied file record lets
// the same sheets be read once more.
bool CCSpriteFrameCache::init()
{
    CC_SAFE_RELEASE(m_pSpriteFrames);
    CC_SAFE_RELEASE(m_pSpriteFramesAliases);
    m_pSpriteFrames = new CCDictionary();
    m_pSpriteFramesAliases = new CCDictionary();
    m_loadedFileNames.clear();
    return true;
}

// ---- Reading sheets -----------------------------------------------------------------------------------------

void CCSpriteFrameCache::addSpriteFramesWithDictionary(CCDictionary *dictionary, CCTexture2D *texture)
{
    if (!dictionary)
        return;
    CCDictionary *metadata = dynamic_cast<CCDictionary *>(dictionary->objectForKey("metadata"));
    CCDictionary *frames = dynamic_cast<CCDictionary *>(dictionary->objectForKey("frames"));
    // The loop below reads string keys, so a table keyed in another way is refused as a whole.
    if (!frames || frames->getKeyKind() != CCDictionary::kKeyKindString)
        return;

    // A sheet without metadata, or without a format in it, is read as format 0, the layout with
    // one number per key.
    const int format = metadata ? metadata->valueForKey("format")->intValue() : 0;
    if (format < 0 || format > 3) {
        // An unknown layout cannot be read reliably: its frames are left out rather than guessed.
        CCLog("CCSpriteFrameCache: sprite sheet format %d is not supported; its frames are skipped", format);
        return;
    }

    CCDICT_FOREACH(frames, element)
    {
        const std::string &name = element->getStrKey();
        // Skipping an entry skips its aliases too, since they are registered further down in the
        // same pass.
        CCDictionary *entry = dynamic_cast<CCDictionary *>(element->getObject());
        // The first sheet to define a name keeps it.
        if (!entry || m_pSpriteFrames->objectForKey(name))
            continue;

        CCRect rect;
        bool rotated = false;
        CCPoint offset;
        CCSize originalSize;
        if (format == 0) {
            rect = CCRect(number(entry, "x"), number(entry, "y"), number(entry, "width"), number(entry, "height"));
            offset = CCPoint(number(entry, "offsetX"), number(entry, "offsetY"));
            originalSize = CCSize(absoluteInteger(entry, "originalWidth"), absoluteInteger(entry, "originalHeight"));
        } else if (format == 1 || format == 2) {
            // Both formats store their geometry as strings under the same keys. Only format 2
            // honours "rotated"; a format 1 entry stays upright even if it has that key.
            rect = CCRectFromString(text(entry, "frame"));
            rotated = format == 2 && flag(entry, "rotated");
            offset = CCPointFromString(text(entry, "offset"));
            originalSize = CCSizeFromString(text(entry, "sourceSize"));
        } else {
            // The rectangle's size is the sprite size; "textureRect" only gives its origin.
            const CCSize spriteSize = CCSizeFromString(text(entry, "spriteSize"));
            offset = CCPointFromString(text(entry, "spriteOffset"));
            originalSize = CCSizeFromString(text(entry, "spriteSourceSize"));
            const CCRect textureRect = CCRectFromString(text(entry, "textureRect"));
            // A textureRect of {{10,20},{40,30}} with a spriteSize of {30,40} gives a rectangle at
            // (10, 20) measuring 30 x 40.
            rect = CCRect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
            rotated = flag(entry, "textureRotated");

            if (CCArray *aliases = dynamic_cast<CCArray *>(entry->objectForKey("aliases"))) {
                // Aliases map to the frame's name, not to the frame, so they add no reference that
                // would make an unused frame look used.
                CCString *frameName = CCString::create(name);
                for (CCObject *object : *aliases) {
                    if (CCString *alias = dynamic_cast<CCString *>(object))
                        m_pSpriteFramesAliases->setObject(frameName, alias->getCString());
                }
            }
        }

        // Sheet values are in pixels, hence the five-argument init, which derives the points.
        CCSpriteFrame *frame = new CCSpriteFrame();
        frame->initWithTexture(texture, rect, rotated, offset, originalSize);
        m_pSpriteFrames->setObject(frame, name);
        // Gives up the reference from new, leaving the dictionary as sole owner.
        // removeUnusedSpriteFrames() depends on this: with an extra reference the frame would
        // never reach a count of 1.
        frame->release();
    }
}

// The caller owns the dictionary returned and has to release it. Null means the sheet could not be
// read, which is already logged here.
CCDictionary *CCSpriteFrameCache::readSheet(const char *plist)
{
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    CCDictionary *dictionary = CCDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
    if (!dictionary)
        CCLog("CCSpriteFrameCache: cannot read the sprite sheet \"%s\"", plist);
    return dictionary;
}

// Expects a non-null `plist`, exactly as the loader received it: the record is compared by that
// spelling, not by the resolved path.
void CCSpriteFrameCache::addSheet(const char *plist, CCDictionary *dictionary, CCTexture2D *texture)
{
    addSpriteFramesWithDictionary(dictionary, texture);
    m_loadedFileNames.insert(plist);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char *plist)
{
    if (!plist || m_loadedFileNames.count(plist))
        return;
    // A sheet that cannot be read is not recorded: it is tried again once it exists.
    CCDictionary *dictionary = readSheet(plist);
    if (!dictionary)
        return;

    std::string texturePath;
    if (CCDictionary *metadata = dynamic_cast<CCDictionary *>(dictionary->objectForKey("metadata")))
        texturePath = text(metadata, "textureFileName");
    // A texture named in the metadata is looked up relative to the sheet, not to the working
    // directory. Without one, the sheet's own name supplies the path.
    if (!texturePath.empty())
        texturePath = CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(texturePath.c_str(), plist);
    else
        texturePath = defaultTexturePath(plist);

    // The file is recorded only if its texture loads, so a failed load can be tried again later.
    if (CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str()))
        addSheet(plist, dictionary, texture);
    else
        CCLog("CCSpriteFrameCache: cannot load the texture \"%s\" of the sprite sheet \"%s\"", texturePath.c_str(),
              plist);
    dictionary->release();
}

// The texture is fetched before the file record is checked; the overload called at the end does
// that check and reads the sheet.
void CCSpriteFrameCache::addSpriteFramesWithFile(const char *plist, const char *textureFileName)
{
    if (!plist || !textureFileName)
        return;
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage(textureFileName);
    if (!texture) {
        CCLog("CCSpriteFrameCache: cannot load the texture \"%s\" of the sprite sheet \"%s\"", textureFileName,
              plist);
        return;
    }
    addSpriteFramesWithFile(plist, texture);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char *plist, CCTexture2D *texture)
{
    if (!plist || m_loadedFileNames.count(plist))
        return;
    if (!texture) {
        CCLog("CCSpriteFrameCache: no texture for the sprite sheet \"%s\"", plist);
        return;
    }
    CCDictionary *dictionary = readSheet(plist);
    if (!dictionary)
        return;
    addSheet(plist, dictionary, texture);
    dictionary->release();
}

// Makes no check for a name already in use, unlike sheet loading, where the first definition
// stays.
void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame *frame, const char *frameName)
{
    if (!frame || !frameName)
        return;
    m_pSpriteFrames->setObject(frame, frameName);
}

// The frame returned still belongs to the cache; a caller that keeps it must retain it, which also
// protects it from removeUnusedSpriteFrames().
CCSpriteFrame *CCSpriteFrameCache::spriteFrameByName(const char *name)
{
    if (!name)
        return nullptr;
    CCSpriteFrame *frame = static_cast<CCSpriteFrame *>(m_pSpriteFrames->objectForKey(name));
    if (frame)
        return frame;
    CCString *frameName = static_cast<CCString *>(m_pSpriteFramesAliases->objectForKey(name));
    if (!frameName)
        return nullptr;
    // Follows one step only: the alias must lead to a real frame name. An alias whose frame has
    // been removed gives null.
    return static_cast<CCSpriteFrame *>(m_pSpriteFrames->objectForKey(frameName->getCString()));
}

// ---- Removing frames ----------------------------------------------------------------------------------------

void CCSpriteFrameCache::removeSpriteFrames()
{
    m_pSpriteFrames->removeAllObjects();
    m_pSpriteFramesAliases->removeAllObjects();
    m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeUnusedSpriteFrames()
{
    CCArray *unused = CCArray::create();
    CCDICT_FOREACH(m_pSpriteFrames, element)
    {
        // A count of 1 means that only this dictionary holds the frame. Names are collected first
        // because removing entries during the walk would change the table being walked.
        if (element->getObject()->retainCount() == 1)
            unused->addObject(CCString::create(element->getStrKey()));
    }
    // When nothing is dropped the file record stays, so loaded sheets are not read again
    // needlessly.
    if (unused->count() == 0)
        return;
    m_pSpriteFrames->removeObjectsForKeys(unused);
    // Some sheet lost frames without being named: every sheet may be read again.
    m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeSpriteFrameByName(const char *name)
{
    if (!name)
        return;
    // Given an alias, this removes the frame behind it, not just the alias, so the frame's own
    // name stops working as well.
    if (CCString *frameName = static_cast<CCString *>(m_pSpriteFramesAliases->objectForKey(name))) {
        m_pSpriteFrames->removeObjectForKey(frameName->getCString());
        m_pSpriteFramesAliases->removeObjectForKey(name);
    } else {
        m_pSpriteFrames->removeObjectForKey(name);
    }
    // The frame's sheet is not known here, so all files are forgotten. Loading one again restores
    // the missing frame and leaves names still in the table as they are.
    m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const char *plist)
{
    if (!plist)
        return;
    // Frames do not remember their sheet, so the file is read again to learn the names. If it
    // cannot be read, nothing is removed and it stays recorded as loaded.
    CCDictionary *dictionary = readSheet(plist);
    if (!dictionary)
        return;
    removeSpriteFramesFromDictionary(dictionary);
    m_loadedFileNames.erase(plist);
    dictionary->release();
}

// Matches by name alone: a frame of the same name that came from elsewhere is removed too. The
// file record is left to the caller.
void CCSpriteFrameCache::removeSpriteFramesFromDictionary(CCDictionary *dictionary)
{
    CCDictionary *frames = dictionary ? dynamic_cast<CCDictionary *>(dictionary->objectForKey("frames")) : nullptr;
    if (!frames || frames->getKeyKind() != CCDictionary::kKeyKindString)
        return;
    CCArray *keys = CCArray::create();
    CCDICT_FOREACH(frames, element)
    {
        if (m_pSpriteFrames->objectForKey(element->getStrKey()))
            keys->addObject(CCString::create(element->getStrKey()));
    }
    m_pSpriteFrames->removeObjectsForKeys(keys);
}

void CCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D *texture)
{
    if (!texture)
        return;
    CCArray *keys = CCArray::create();
    CCDICT_FOREACH(m_pSpriteFrames, element)
    {
        CCSpriteFrame *frame = static_cast<CCSpriteFrame *>(element->getObject());
        // For a frame that has only a file name, getTexture() asks the texture cache, so this
        // comparison can load an image.
        if (frame->getTexture() == texture)
            keys->addObject(CCString::create(element->getStrKey()));
    }
    m_pSpriteFrames->removeObjectsForKeys(keys);
}

} // namespace tern2d
