/*
 * Plays one animation file as a scene node and reports its progress to a listener. Init loads the
 * optional sprite sheet and the definition; nothing is drawn until PlaySection has selected a
 * section and copied its registered events into the pending list. From then on update advances the
 * position, sends events and restarts looping sections, while draw evaluates the current frame and
 * draws each object through a sprite borrowed from the shared store. Replacement sprites are held
 * by the node and given back in its destructor.
 */
#include "KeyAnimNode.h"

#include <algorithm>

#include "CCDirector.h"
#include "KeyAnimSprite.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/CCPointExtension.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace KeyAnim {

namespace {

// The path up to and including its last '.', followed by extension ("plist" alone without a dot).
std::string withExtension(const std::string &path, const char *extension)
{
    // "anim/hero.dat" with "plist" gives "anim/hero.plist".
    const size_t dot = path.rfind('.');
    return (dot == std::string::npos ? std::string() : path.substr(0, dot + 1)) + extension;
}

void placeVertex(ccV3F_C4B_T2F &vertex, const KeyAnimObjDrawInfo &info, float W, float H, bool flipX, bool flipY)
{
    const KeyAnimMatrix3 &m = info.transform.matrix;
    // Both are copied first, because the new y still needs the old x.
    const float x = vertex.vertices.x, y = vertex.vertices.y;
    vertex.vertices.x = m.m00 * x + m.m01 * y + m.m02;
    vertex.vertices.y = m.m10 * x + m.m11 * y + m.m12;
    vertex.colors = ccColor4B{static_cast<GLubyte>(info.color.r & 0xFF), static_cast<GLubyte>(info.color.g & 0xFF),
                              static_cast<GLubyte>(info.color.b & 0xFF), static_cast<GLubyte>(info.color.a & 0xFF)};
    // Flipping comes after the placement and mirrors within the node's box: with W = 200, an x of
    // 30 becomes 170.
    if (flipX)
        vertex.vertices.x = W - vertex.vertices.x;
    if (flipY)
        vertex.vertices.y = H - vertex.vertices.y;
}

} // namespace

bool hasFile(const std::string &path)
{
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    // The caller's setting is kept and put back at the end; popups are off in between because a
    // missing file is an ordinary answer here.
    const bool notify = files->isPopupNotify();
    files->setPopupNotify(false);
    bool found = false;
    if (files->isFileExist(path)) {
        unsigned long size = 0;
        // The file counts as found only if it can be read, so each call costs a full read of it.
        unsigned char *data = files->getFileData(path.c_str(), "rb", &size, true);
        found = data != nullptr;
        delete[] data;
    }
    files->setPopupNotify(notify);
    return found;
}

void PlaceKeyAnimQuad(ccV3F_C4B_T2F_Quad &quad, const KeyAnimObjDrawInfo &info, float w, float h, bool sheetMode,
                      float W, float H, bool flipX, bool flipY)
{
    ccV3F_C4B_T2F *vertices[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
    // Without a sheet a quad from 0 to 64 becomes -32 to 32, centred on the origin as the half
    // size in IterateAnimObjDrawInfo expects.
    const float dx = sheetMode ? w : w / 2, dy = sheetMode ? h : h / 2;
    for (ccV3F_C4B_T2F *v : vertices) {
        v->vertices.x -= dx;
        v->vertices.y -= dy;
    }
    // Together with the shift above, the left corners end up moved by -w and the right ones not at
    // all; the bottom corners move by -h and the top ones stay.
    if (sheetMode) {
        quad.tr.vertices.x += w;
        quad.br.vertices.x += w;
        quad.tl.vertices.y += h;
        quad.tr.vertices.y += h;
    }
    // Runs last, since the corrections above are in the sprite's own coordinates, before any
    // rotation or scale.
    for (ccV3F_C4B_T2F *v : vertices)
        placeVertex(*v, info, W, H, flipX, flipY);
}

KeyAnimNode *KeyAnimNode::create(const std::string &path, int id, KeyAnimNodeListener *listener)
{
    KeyAnimNode *node = new KeyAnimNode();
    if (node->Init(path, id, listener)) {
        node->autorelease();
        return node;
    }
    // Drops the only reference, so the destructor runs on a node whose Init failed. It copes, as
    // the sheet path is set before anything can fail.
    node->release();
    return nullptr;
}

KeyAnimNode::KeyAnimNode()
    : m_id(-1), m_loop(false), m_playState(kNotLoaded), m_usesSheet(false), m_sheetTexture(nullptr), m_flipX(false),
      m_flipY(false), m_speedFactor(1.0f)
{
}

KeyAnimNode::~KeyAnimNode()
{
    tryUnloadSpirteSheet();
    for (const auto &entry : m_replacements)
        UnloadKeySprite(entry.second);
    m_replacements.clear();
}

bool KeyAnimNode::Init(const std::string &path, int id, KeyAnimNodeListener *listener)
{
    m_sheetPath = withExtension(path, "plist");
    tryLoadSpriteSheet();
    m_handler = GetKeyAnimHandler(path);
    if (!m_handler.valid) {
        const std::string message = "Can't load the KeyAnim " + path + ".";
        CCMessageBox(message.c_str(), "Error");
        return false;
    }
    // The definition's size is in pixels and a node's size in points: 200 pixels at a factor of 2
    // make 100 points. draw multiplies the factor back in.
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    setContentSize(CCSize(m_handler.width / scale, m_handler.height / scale));
    m_id = id;
    // Only the listener's token is stored; each later use goes through GetListener and tests the
    // result for null.
    m_listener = listener ? listener->GetLivenessToken() : nullptr;
    m_playState = kIdle;
    m_flipX = m_flipY = false;
    m_speedFactor = 1.0f;
    m_loop = false;
    // This program takes position, texture coordinate and colour, the three parts of the vertices
    // placeVertex fills.
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    scheduleUpdate();
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    return true;
}

void KeyAnimNode::tryLoadSpriteSheet()
{
    // Having no sheet is normal: m_usesSheet stays false and draw treats each sprite as an image
    // of its own.
    if (!hasFile(m_sheetPath))
        return;
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(m_sheetPath.c_str());
    m_sheetTexture = CCTextureCache::sharedTextureCache()->addImage(withExtension(m_sheetPath, "png").c_str());
    m_usesSheet = true;
}

void KeyAnimNode::tryUnloadSpirteSheet()
{
    if (!m_sheetPath.empty() && hasFile(m_sheetPath))
        CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(m_sheetPath.c_str());
}

bool KeyAnimNode::PlaySection(const std::string &label, bool loop)
{
    if (m_playState == kNotLoaded || label.empty())
        return false;
    // An unknown label leaves m_playState alone but makes the handler invalid, so draw shows
    // nothing until a known section is played.
    if (!PlayBySection(m_handler, label))
        return false;
    m_playState = kPlaying;
    m_loop = loop;
    // The pending list is a fresh copy for each play, so events fire again on every loop while the
    // registered ones stay untouched.
    m_pendingEvents.clear();
    const auto registered = m_timeEvents.find(label);
    if (registered != m_timeEvents.end())
        m_pendingEvents.assign(registered->second.begin(), registered->second.end());
    return true;
}

bool KeyAnimNode::HasSection(const std::string &label)
{
    return KeyAnim::HasSection(m_handler, label);
}

float KeyAnimNode::GetLastTime() const
{
    // Seconds from the first to the last frame at the current speed: frames 10 to 34 at rate 24
    // and speed 2 take 24 / 48 = 0.5.
    return static_cast<float>(m_handler.sectionLastFrame - m_handler.sectionFirstFrame) /
           (m_handler.frameRate * m_speedFactor);
}

KeyAnimSpriteId KeyAnimNode::findSpriteEndingWith(const std::string &imageName)
{
    KeyAnimSpriteMgr *store = KeyAnimSpriteMgr::GetInstance();
    // The search walks the store with the store's own cursor, so it must not be called in the
    // middle of another such walk.
    store->ResetSpriteIdCursor();
    KeyAnimSpriteId id = kNoSprite;
    while (store->IterateSpriteId(id)) {
        const std::string &name = store->GetSprite(id)->GetName();
        // Names are compared by their ending, since sprites are loaded with a directory in front;
        // the first match in the store's order is taken.
        if (name.size() >= imageName.size() && name.compare(name.size() - imageName.size(), imageName.size(), imageName) == 0)
            return id;
    }
    return kNoSprite;
}

void KeyAnimNode::replaceSprite(const std::string &imageName, const std::string &replacementName)
{
    const KeyAnimSpriteId original = findSpriteEndingWith(imageName);
    if (original == kNoSprite)
        return;
    // The new hold is taken before the earlier one is given back, so naming the same replacement
    // again does not unload it in between.
    const KeyAnimSpriteId replacement =
        LoadKeyAnimSprite(CCFileUtils::sharedFileUtils()->fullPathForFilename(replacementName.c_str()));
    // The earlier replacement's hold is given back, so a replaced replacement does not stay loaded for ever.
    const auto earlier = m_replacements.find(original);
    if (earlier != m_replacements.end())
        UnloadKeySprite(earlier->second);
    // Keyed by the original's id, which is what draw looks up. If the load gave kNoSprite, draw
    // stops at that object.
    m_replacements[original] = replacement;
}

void KeyAnimNode::resumeSprite(const std::string &imageName)
{
    const KeyAnimSpriteId original = findSpriteEndingWith(imageName);
    const auto it = m_replacements.find(original);
    if (original == kNoSprite || it == m_replacements.end())
        return;
    UnloadKeySprite(it->second);
    m_replacements.erase(it);
}

void KeyAnimNode::registerTimeEvent(const std::string &label, float time, int eventId)
{
    if (!HasSection(label))
        return;
    TimeEventInfo event;
    event.label = label;
    // The time is a share of the section, not seconds: 0.5 in a section from 10 to 30 is due at
    // frame 20.
    event.time = clampf(time, 0.0f, 1.0f);
    event.eventId = eventId;
    // A section already playing has its own copy of the list, so the new event first counts at the
    // next PlaySection.
    m_timeEvents[label].push_back(event);
}

void KeyAnimNode::removeTimeEvent(const std::string &label, int eventId)
{
    if (!HasSection(label))
        return;
    std::vector<TimeEventInfo> &registered = m_timeEvents[label];
    const auto match = [&](const TimeEventInfo &e) { return e.label == label && e.eventId == eventId; };
    const auto it = std::find_if(registered.begin(), registered.end(), match);
    if (it != registered.end())
        registered.erase(it);
    // Taken from the running copy too, otherwise the event could still fire during the current
    // play.
    const auto pending = std::find_if(m_pendingEvents.begin(), m_pendingEvents.end(), match);
    if (pending != m_pendingEvents.end())
        m_pendingEvents.erase(pending);
}

void KeyAnimNode::update(float dt)
{
    if (m_playState != kPlaying)
        return;
    // A listener may remove or release this node; it lives until this update is done with it.
    retain();

    // Has to start false, because IncAnimFrameNum leaves it alone while the whole frame number
    // stays the same.
    bool hit = false;
    const float frameRate = m_handler.frameRate;
    // The speed is applied by scaling the rate for this one call. The file's rate is put back, or
    // the factor would multiply up with every update and count twice in GetLastTime.
    m_handler.frameRate = frameRate * m_speedFactor;
    IncAnimFrameNum(m_handler, dt, hit);
    m_handler.frameRate = frameRate;

    // The share of the section played so far: frame 15 in a section from 10 to 30 gives 0.25.
    const float p = (m_handler.curFrame - static_cast<float>(m_handler.sectionFirstFrame)) /
                    static_cast<float>(m_handler.sectionLastFrame - m_handler.sectionFirstFrame);
    const auto due = [p](const TimeEventInfo &e) { return e.time <= p; };
    const auto first = std::find_if(m_pendingEvents.begin(), m_pendingEvents.end(), due);
    if (first != m_pendingEvents.end()) {
        // A copy, because remove_if destroys the list entry that first points to.
        const TimeEventInfo event = *first;
        // Due events go before the call, so a listener that plays a section again gets a fresh list.
        m_pendingEvents.remove_if(due);
        CCLogDebug("Trigger anim time event: %d, %s, %d", m_id, event.label.c_str(), event.eventId);
        if (KeyAnimNodeListener *listener = GetListener())
            listener->OnTimeEvent(m_id, event.label, event.eventId);
    } else {
        m_pendingEvents.remove_if(due);
    }

    if (hit) {
        // The rewind comes before the listener is told, so a section the listener starts from
        // OnAnimSectionEnd is the one that goes on playing.
        if (m_loop)
            PlaySection(m_handler.curSection, true);
        if (KeyAnimNodeListener *listener = GetListener())
            listener->OnAnimSectionEnd(m_id, m_handler.curSection);
    }
    // May destroy the node, so no member can be touched after it.
    release();
}

void KeyAnimNode::draw()
{
    if ((m_playState != kPlaying && m_playState != kPaused) || !m_handler.valid)
        return;
    // Definitions are laid out in pixels, so the node's size is turned back from points.
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const float W = getContentSize().width * scale, H = getContentSize().height * scale;
    KeyAnimSpriteMgr *store = KeyAnimSpriteMgr::GetInstance();

    BeginIterateAnimObjDrawInfo();
    KeyAnimObjDrawInfo info;
    while (IterateAnimObjDrawInfo(m_handler, info)) {
        KeyAnimSpriteId id = info.spriteId;
        const auto replaced = m_replacements.find(id);
        // Only the picture changes. The placement still uses the original image's size, so without
        // a sheet a replacement of another size is centred on the same point.
        if (replaced != m_replacements.end())
            id = replaced->second;
        KeyAnimSprite *sprite = id == kNoSprite ? nullptr : store->GetSprite(id);
        if (!sprite)
            break; // a missing image ends this frame's drawing
        CCTexture2D *texture = sprite->getTexture();
        // With a sheet in use, a texture whose pixel size differs from the sheet's ends this
        // frame's drawing.
        if (m_usesSheet && m_sheetTexture && texture &&
            (texture->getPixelsHigh() != m_sheetTexture->getPixelsHigh() ||
             texture->getPixelsWide() != m_sheetTexture->getPixelsWide()))
            break;

        // Turns a height measured down from the top into one measured up from the bottom: with H =
        // 200, 50 becomes 150.
        info.transform.matrix.m12 = H - info.transform.matrix.m12;
        ccGLEnable(m_eGLServerState);
        getShaderProgram()->use();
        getShaderProgram()->setUniformsForBuiltins();

        ccV3F_C4B_T2F_Quad &quad = sprite->GetQuad();
        // The quad belongs to the sprite, which other objects and nodes may draw as well. Without
        // putting it back after the draw, the next placement would start from vertices already
        // moved.
        const ccV3F_C4B_T2F_Quad saved = quad;
        const CCSize &size = sprite->getTextureRect().size;
        PlaceKeyAnimQuad(quad, info, size.width, size.height, m_usesSheet, W, H, m_flipX, m_flipY);
        sprite->draw();
        quad = saved;
    }
}

} // namespace KeyAnim
