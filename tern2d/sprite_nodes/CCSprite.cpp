/*
 * Shows a rectangle of a texture as one quad, either by itself or as a slot in a batch node's
 * atlas. Changes of rectangle, frame and flipping meet in setTextureRect, which works out the
 * texture coordinates and the place of the trimmed picture. A standalone sprite keeps its vertices
 * in its own coordinates and sends them in draw. A batched one is marked dirty instead, and
 * updateTransform later writes vertices in batch coordinates to the atlas, parents before
 * children. Colour changes go through updateColor in both cases.
 */
#include "sprite_nodes/CCSprite.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "platform/CCCommon.h"
#include "platform/CCImage.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

namespace {

float scaleFactor() { return CCDirector::sharedDirector()->getContentScaleFactor(); }

CCRect rectInPixels(const CCRect &r)
{
    const float f = scaleFactor();
    return CCRect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}

// The white stand-in's pixels are opaque, so they are the same premultiplied or not; saying so gives a
// sprite without a texture the premultiplied blend function, as for every picture with alpha.
class OpaqueWhiteImage : public CCImage
{
public:
    bool init()
    {
        unsigned char pixels[16];
        std::memset(pixels, 0xFF, sizeof(pixels));
        if (!initWithImageData(pixels, sizeof(pixels), kFmtRawData, 2, 2, 8))
            return false;
        m_bPreMulti = true;
        return true;
    }
};

// Made once and then found in the texture cache under its key. The result can be null when the
// image cannot be set up, so callers have to cope with that.
CCTexture2D *whiteTexture()
{
    CCTextureCache *cache = CCTextureCache::sharedTextureCache();
    CCTexture2D *texture = cache->textureForKey(kCCSpriteWhiteTextureKey);
    if (texture)
        return texture;
    OpaqueWhiteImage *image = new OpaqueWhiteImage();
    if (image->init())
        texture = cache->addUIImage(image, kCCSpriteWhiteTextureKey);
    image->release();
    return texture;
}

// Joins construction and the initialiser passed as a lambda. A sprite that fails has not been
// handed to anyone, so it is deleted directly; one that succeeds is autoreleased, and a caller has
// to retain it to keep it.
template <typename Init>
CCSprite *makeSprite(Init init)
{
    CCSprite *sprite = new CCSprite();
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

} // namespace

CCSprite::CCSprite()
    : m_pobTextureAtlas(nullptr)
    , m_uAtlasIndex(kCCSpriteIndexNotInitialized)
    , m_bDirty(false)
    , m_bRecursiveDirty(false)
    , m_bHasChildren(false)
    , m_bShouldBeHidden(false)
    , m_pobBatchNode(nullptr)
    , m_transformToBatch(CCAffineTransformIdentity)
    , m_obOffsetPosition(CCPointZero)
    , m_obRect(CCRectZero)
    , m_sQuad{}
    , m_sBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
    , m_pobTexture(nullptr)
    , m_bRectRotated(false)
    , m_obUnflippedOffsetPositionFromCenter(CCPointZero)
    , m_bOpacityModifyRGB(true)
    , m_bFlipX(false)
    , m_bFlipY(false)
{
}

CCSprite::~CCSprite()
{
    // The batch node and atlas pointers are borrowed: setBatchNode takes no reference to them, so
    // there is none to give back here.
    CC_SAFE_RELEASE(m_pobTexture);
}

// ---- Factories and initialisers -------------------------------------------------------------------------

CCSprite *CCSprite::create()
{
    return makeSprite([](CCSprite *s) { return s->init(); });
}

CCSprite *CCSprite::create(const char *filename)
{
    return makeSprite([&](CCSprite *s) { return s->initWithFile(filename); });
}

CCSprite *CCSprite::create(const char *filename, const CCRect &rect)
{
    return makeSprite([&](CCSprite *s) { return s->initWithFile(filename, rect); });
}

CCSprite *CCSprite::createWithTexture(CCTexture2D *texture)
{
    return makeSprite([&](CCSprite *s) { return s->initWithTexture(texture); });
}

CCSprite *CCSprite::createWithTexture(CCTexture2D *texture, const CCRect &rect)
{
    return makeSprite([&](CCSprite *s) { return s->initWithTexture(texture, rect); });
}

CCSprite *CCSprite::createWithSpriteFrame(CCSpriteFrame *spriteFrame)
{
    if (!spriteFrame)
        return nullptr;
    return makeSprite([&](CCSprite *s) { return s->initWithSpriteFrame(spriteFrame); });
}

CCSprite *CCSprite::createWithSpriteFrameName(const char *spriteFrameName)
{
    return createWithSpriteFrame(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName));
}

bool CCSprite::init()
{
    return initWithTexture(nullptr, CCRectZero);
}

bool CCSprite::initWithTexture(CCTexture2D *texture)
{
    if (!texture)
        return false;
    const CCSize size = texture->getContentSize();
    return initWithTexture(texture, CCRect(0, 0, size.width, size.height));
}

bool CCSprite::initWithTexture(CCTexture2D *texture, const CCRect &rect)
{
    return initWithTexture(texture, rect, false);
}

// The other initialisers end here, and the order matters. The batch pointer is cleared first
// because setTexture does nothing on a batched sprite, and the texture is set before the rectangle
// because the texture coordinates are fractions of its size.
bool CCSprite::initWithTexture(CCTexture2D *texture, const CCRect &rect, bool rotated)
{
    if (!CCNodeRGBA::init())
        return false;

    m_pobBatchNode = nullptr;
    m_bRecursiveDirty = false;
    setDirty(false);

    m_bOpacityModifyRGB = true;
    m_sBlendFunc.src = GL_ONE;
    m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    m_bFlipX = m_bFlipY = false;

    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_obOffsetPosition = CCPointZero;
    m_bHasChildren = false;

    // The corners have to be white from the start: setTexture recomputes them only if the new
    // texture changes the opacity flag set above, so a premultiplied texture leaves these values
    // as they are.
    m_sQuad = ccV3F_C4B_T2F_Quad{};
    const ccColor4B white = {255, 255, 255, 255};
    m_sQuad.bl.colors = white;
    m_sQuad.br.colors = white;
    m_sQuad.tl.colors = white;
    m_sQuad.tr.colors = white;

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));

    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    setBatchNode(nullptr);
    return true;
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame *spriteFrame)
{
    // A frame whose image cannot be loaded would otherwise show the white stand-in as if it had worked.
    CCTexture2D *texture = spriteFrame ? spriteFrame->getTexture() : nullptr;
    if (!texture)
        return false;
    // This call knows the frame's rectangle but not its rotation, offset or untrimmed size.
    // setDisplayFrame adds these and finds the texture already set.
    const bool result = initWithTexture(texture, spriteFrame->getRect());
    setDisplayFrame(spriteFrame);
    return result;
}

bool CCSprite::initWithSpriteFrameName(const char *spriteFrameName)
{
    return initWithSpriteFrame(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName));
}

bool CCSprite::initWithFile(const char *filename)
{
    CCTexture2D *texture = filename ? CCTextureCache::sharedTextureCache()->addImage(filename) : nullptr;
    return texture && initWithTexture(texture);
}

bool CCSprite::initWithFile(const char *filename, const CCRect &rect)
{
    CCTexture2D *texture = filename ? CCTextureCache::sharedTextureCache()->addImage(filename) : nullptr;
    return texture && initWithTexture(texture, rect);
}

// ---- Texture, rectangle and frame ---------------------------------------------------------------------------

void CCSprite::setTexture(CCTexture2D *texture)
{
    // A batched sprite draws with its batch node's texture.
    if (m_pobBatchNode)
        return;
    if (!texture)
        texture = whiteTexture();
    // Setting the same texture again changes nothing, so the blend function and the opacity flag
    // keep their values.
    if (m_pobTexture != texture) {
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pobTexture);
        m_pobTexture = texture;
        updateBlendFunc();
    }
}

CCTexture2D *CCSprite::getTexture()
{
    return m_pobTexture;
}

// Premultiplied colours already contain the alpha factor, so the source counts in full; otherwise
// blending multiplies by source alpha. The opacity flag follows the same choice, because
// updateColor has to scale the vertex colours to match. No texture is treated as not
// premultiplied.
void CCSprite::updateBlendFunc()
{
    if (m_pobTexture && m_pobTexture->hasPremultipliedAlpha()) {
        m_sBlendFunc.src = GL_ONE;
        m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
        setOpacityModifyRGB(true);
    } else {
        m_sBlendFunc.src = GL_SRC_ALPHA;
        m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
        setOpacityModifyRGB(false);
    }
}

void CCSprite::setTextureRect(const CCRect &rect)
{
    setTextureRect(rect, false, rect.size);
}

// Rotation, content size and vertex rectangle are stored first, since setTextureCoords reads the
// rotation and the offset below reads both sizes. The offset member stays unflipped and is
// mirrored in a copy, so switching a flip on and off returns to the same place.
void CCSprite::setTextureRect(const CCRect &rect, bool rotated, const CCSize &untrimmedSize)
{
    m_bRectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    CCPoint relativeOffset = m_obUnflippedOffsetPositionFromCenter;
    if (m_bFlipX)
        relativeOffset.x = -relativeOffset.x;
    if (m_bFlipY)
        relativeOffset.y = -relativeOffset.y;

    // The frame's offset counts from the centre, the position from the lower left corner. With an
    // untrimmed size of 100 x 80, a rectangle of 60 x 40 and an offset of (5, -10), the picture
    // starts at (25, 10); flipped in x it starts at -5 + 20 = 15.
    m_obOffsetPosition.x = relativeOffset.x + (m_obContentSize.width - m_obRect.size.width) / 2;
    m_obOffsetPosition.y = relativeOffset.y + (m_obContentSize.height - m_obRect.size.height) / 2;

    if (m_pobBatchNode) {
        // The vertices are produced relative to the batch node by updateTransform.
        setDirty(true);
    } else {
        updateStandAloneVertices();
    }
}

void CCSprite::setVertexRect(const CCRect &rect)
{
    m_obRect = rect;
}

void CCSprite::updateStandAloneVertices()
{
    const float x1 = m_obOffsetPosition.x;
    const float y1 = m_obOffsetPosition.y;
    const float x2 = x1 + m_obRect.size.width;
    const float y2 = y1 + m_obRect.size.height;
    m_sQuad.bl.vertices = vertex3(x1, y1, 0);
    m_sQuad.br.vertices = vertex3(x2, y1, 0);
    m_sQuad.tl.vertices = vertex3(x1, y2, 0);
    m_sQuad.tr.vertices = vertex3(x2, y2, 0);
}

// All four corners go through the transform, so that rotation and skew come out right. With a = d
// = 2, b = c = 0 and a translation of (100, 50), the corner (25, 10) lands on (150, 70).
inline void CCSprite::placeVertices(const CCAffineTransform &t)
{
    const float x1 = m_obOffsetPosition.x;
    const float y1 = m_obOffsetPosition.y;
    const float x2 = x1 + m_obRect.size.width;
    const float y2 = y1 + m_obRect.size.height;
    const float z = m_fVertexZ;
    m_sQuad.bl.vertices = vertex3(t.a * x1 + t.c * y1 + t.tx, t.b * x1 + t.d * y1 + t.ty, z);
    m_sQuad.br.vertices = vertex3(t.a * x2 + t.c * y1 + t.tx, t.b * x2 + t.d * y1 + t.ty, z);
    m_sQuad.tl.vertices = vertex3(t.a * x1 + t.c * y2 + t.tx, t.b * x1 + t.d * y2 + t.ty, z);
    m_sQuad.tr.vertices = vertex3(t.a * x2 + t.c * y2 + t.tx, t.b * x2 + t.d * y2 + t.ty, z);
}

void CCSprite::setTextureCoords(const CCRect &rect)
{
    const CCRect r = rectInPixels(rect);

    // A batched sprite is drawn from the atlas texture, so its coordinates are fractions of that
    // texture's size. Without a texture they stay as they were.
    CCTexture2D *texture = m_pobBatchNode ? (m_pobTextureAtlas ? m_pobTextureAtlas->getTexture() : nullptr)
                                          : m_pobTexture;
    if (!texture)
        return;

    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());

    float left, right, top, bottom;
    if (m_bRectRotated) {
        // The stored pixels are the rectangle turned by 90 degrees: its width runs along v.
        left = r.origin.x / atlasWidth;
        // In a 256 x 128 texture, the pixel rectangle (64, 32, 32, 16) is stored 16 wide and 32
        // high: u runs from 0.25 to 80 / 256 = 0.3125, v from 0.25 to 64 / 128 = 0.5.
        right = (r.origin.x + r.size.height) / atlasWidth;
        top = r.origin.y / atlasHeight;
        bottom = (r.origin.y + r.size.width) / atlasHeight;
        // Because the sprite's width lies along v, a horizontal flip exchanges top and bottom
        // here, and a vertical one left and right.
        if (m_bFlipX)
            std::swap(top, bottom);
        if (m_bFlipY)
            std::swap(left, right);

        // Going along the sprite's lower edge from left to right moves down the texture, and going
        // up its left edge moves right, which turns the stored pixels upright again.
        m_sQuad.bl.texCoords = tex2(left, top);
        m_sQuad.br.texCoords = tex2(left, bottom);
        m_sQuad.tl.texCoords = tex2(right, top);
        m_sQuad.tr.texCoords = tex2(right, bottom);
    } else {
        left = r.origin.x / atlasWidth;
        right = (r.origin.x + r.size.width) / atlasWidth;
        top = r.origin.y / atlasHeight;
        bottom = (r.origin.y + r.size.height) / atlasHeight;
        if (m_bFlipX)
            std::swap(left, right);
        if (m_bFlipY)
            std::swap(top, bottom);

        m_sQuad.bl.texCoords = tex2(left, bottom);
        m_sQuad.br.texCoords = tex2(right, bottom);
        m_sQuad.tl.texCoords = tex2(left, top);
        m_sQuad.tr.texCoords = tex2(right, top);
    }
}

// The offset has to be in place before setTextureRect, which reads it to position the trimmed
// picture. On a batched sprite setTexture does nothing, so the frame has to come from the batch's
// texture to look right.
void CCSprite::setDisplayFrame(CCSpriteFrame *pNewFrame)
{
    if (!pNewFrame)
        return;
    m_obUnflippedOffsetPositionFromCenter = pNewFrame->getOffset();

    CCTexture2D *newTexture = pNewFrame->getTexture();
    if (newTexture != m_pobTexture)
        setTexture(newTexture);

    m_bRectRotated = pNewFrame->isRotated();
    setTextureRect(pNewFrame->getRect(), m_bRectRotated, pNewFrame->getOriginalSize());
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame *pFrame)
{
    if (!pFrame)
        return false;
    CCTexture2D *frameTexture = pFrame->getTexture();
    // GL names are compared, not texture objects, and a missing texture counts as name 0. Rotation
    // and untrimmed size play no part in the answer.
    const GLuint frameName = frameTexture ? frameTexture->getName() : 0;
    const GLuint ownName = m_pobTexture ? m_pobTexture->getName() : 0;
    return pFrame->getRect().equals(m_obRect) && frameName == ownName &&
           pFrame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter);
}

CCSpriteFrame *CCSprite::displayFrame()
{
    // The sprite holds points and the frame is built from pixels: with a scale factor of 2, a
    // content size of 50 x 40 is passed on as 100 x 80. Flipping does not enter the frame.
    const float f = scaleFactor();
    return CCSpriteFrame::createWithTexture(m_pobTexture, rectInPixels(m_obRect), m_bRectRotated,
                                            m_obUnflippedOffsetPositionFromCenter * f,
                                            CCSize(m_obContentSize.width * f, m_obContentSize.height * f));
}

void CCSprite::setDisplayFrameWithAnimationName(const char *animationName, int frameIndex)
{
    CCAnimation *animation = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
    CCArray *frames = animation ? animation->getFrames() : nullptr;
    // A negative index is stopped before the array is asked. An unknown name, a null frame array
    // and an entry of another type all end in the same log line, with the sprite unchanged.
    CCAnimationFrame *frame = frames && frameIndex >= 0
                                  ? dynamic_cast<CCAnimationFrame *>(frames->objectAtIndex(frameIndex))
                                  : nullptr;
    if (!frame) {
        CCLog("CCSprite::setDisplayFrameWithAnimationName: no frame %d in animation '%s'", frameIndex,
              animationName ? animationName : "(null)");
        return;
    }
    setDisplayFrame(frame->getSpriteFrame());
}

void CCSprite::setFlipX(bool bFlipX)
{
    if (m_bFlipX != bFlipX) {
        m_bFlipX = bFlipX;
        setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
    }
}

void CCSprite::setFlipY(bool bFlipY)
{
    if (m_bFlipY != bFlipY) {
        m_bFlipY = bFlipY;
        setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
    }
}

// ---- Batch node ---------------------------------------------------------------------------------------------

void CCSprite::setBatchNode(CCSpriteBatchNode *spriteBatchNode)
{
    m_pobBatchNode = spriteBatchNode;
    if (spriteBatchNode) {
        m_transformToBatch = CCAffineTransformIdentity;
        m_pobTextureAtlas = spriteBatchNode->getTextureAtlas();
    } else {
        m_uAtlasIndex = kCCSpriteIndexNotInitialized;
        m_pobTextureAtlas = nullptr;
        m_bRecursiveDirty = false;
        setDirty(false);
        // The vertices of a batched sprite are in batch coordinates, or collapsed if it was
        // hidden; drawing by itself needs them in its own coordinates again.
        updateStandAloneVertices();
    }
}

// The vertices of a batched sprite contain its transform, so a change has to be written out again;
// a standalone sprite's do not. With m_bRecursiveDirty set the branch is marked already, so moving
// a parent ten times before the next updateTransform walks it once.
void CCSprite::markDirtyAfterGeometryChange()
{
    if (m_pobBatchNode && !m_bRecursiveDirty) {
        m_bRecursiveDirty = true;
        setDirty(true);
        if (m_bHasChildren)
            setDirtyRecursively(true);
    }
}

// Descendants are marked too because their vertices build on this sprite's transform to the batch.
// Children that are not sprites are passed over.
void CCSprite::setDirtyRecursively(bool bValue)
{
    m_bRecursiveDirty = bValue;
    setDirty(bValue);
    if (m_bHasChildren && m_pChildren) {
        for (CCObject *object : *m_pChildren) {
            if (CCSprite *child = dynamic_cast<CCSprite *>(object))
                child->setDirtyRecursively(true);
        }
    }
}

void CCSprite::setReorderChildDirtyRecursively()
{
    if (m_bReorderChildDirty)
        return;
    m_bReorderChildDirty = true;
    // Up through the sprite ancestors; the first parent that is not a sprite is the batch node.
    for (CCNode *node = m_pParent; node; node = node->getParent()) {
        CCSprite *sprite = dynamic_cast<CCSprite *>(node);
        if (!sprite)
            break;
        sprite->setReorderChildDirtyRecursively();
    }
}

// Has to run on a parent before its children, as they read its m_transformToBatch and
// m_bShouldBeHidden. The children are visited even if this sprite is clean, since one of them may
// be dirty on its own.
void CCSprite::updateTransform()
{
    // The fields, not the virtual accessors: this runs for every sprite of a batch in every frame.
    if (m_bDirty) {
        // The parent is either the batch node (or none) or a sprite inside the same batch. The common case
        // is settled by a comparison.
        CCSprite *parentSprite = nullptr;
        if (m_pParent && m_pParent != m_pobBatchNode)
            parentSprite = dynamic_cast<CCSprite *>(m_pParent);
        // Hiding goes down through m_bShouldBeHidden, because a visible child of a hidden sprite
        // must vanish too. Four equal corners cover no pixels, so the quad keeps its slot in the
        // atlas and draws nothing.
        if (!m_bVisible || (parentSprite && parentSprite->m_bShouldBeHidden)) {
            m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = m_sQuad.bl.vertices = vertex3(0, 0, 0);
            m_bShouldBeHidden = true;
        } else {
            m_bShouldBeHidden = false;
            // A plain sprite keeps the node's own transform: no virtual call. A subclass may compute another.
            // The type_info addresses are compared, not their names: no string comparison for every subclass
            // sprite, and a plain sprite whose type_info were duplicated would only take the virtual call.
            // The vertices come from a local copy, not from the members just written.
            CCAffineTransform t =
                &typeid(*this) == &typeid(CCSprite) ? refreshedTransform() : nodeToParentTransform();
            // The sprite's own transform comes first, then the parent's. A child at (10, 0) under
            // a parent scaled by 2 and placed at (100, 0) ends at x = 2 x 10 + 100 = 120.
            if (parentSprite)
                t = CCAffineTransformConcat(t, parentSprite->m_transformToBatch);
            m_transformToBatch = t;
            placeVertices(t);
        }

        if (m_pobTextureAtlas)
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);

        m_bRecursiveDirty = false;
        m_bDirty = false;
    }
    // Most batched sprites have no children: no call for them.
    if (m_pChildren && m_pChildren->count() > 0)
        CCNode::updateTransform();
}

// ---- Geometry setters ---------------------------------------------------------------------------------------

void CCSprite::setPosition(const CCPoint &pos)
{
    // The geometry setters share this pattern: the base node takes the value, and a batched sprite
    // is marked so that updateTransform computes its vertices later, once for several changes.
    CCNodeRGBA::setPosition(pos);
    markDirtyAfterGeometryChange();
}

void CCSprite::setRotation(float fRotation)
{
    CCNodeRGBA::setRotation(fRotation);
    markDirtyAfterGeometryChange();
}

void CCSprite::setRotationX(float fRotationX)
{
    CCNodeRGBA::setRotationX(fRotationX);
    markDirtyAfterGeometryChange();
}

void CCSprite::setRotationY(float fRotationY)
{
    CCNodeRGBA::setRotationY(fRotationY);
    markDirtyAfterGeometryChange();
}

void CCSprite::setSkewX(float sx)
{
    CCNodeRGBA::setSkewX(sx);
    markDirtyAfterGeometryChange();
}

void CCSprite::setSkewY(float sy)
{
    CCNodeRGBA::setSkewY(sy);
    markDirtyAfterGeometryChange();
}

void CCSprite::setScaleX(float fScaleX)
{
    CCNodeRGBA::setScaleX(fScaleX);
    markDirtyAfterGeometryChange();
}

void CCSprite::setScaleY(float fScaleY)
{
    CCNodeRGBA::setScaleY(fScaleY);
    markDirtyAfterGeometryChange();
}

void CCSprite::setScale(float fScale)
{
    CCNodeRGBA::setScale(fScale);
    markDirtyAfterGeometryChange();
}

void CCSprite::setVertexZ(float fVertexZ)
{
    CCNodeRGBA::setVertexZ(fVertexZ);
    markDirtyAfterGeometryChange();
}

void CCSprite::setAnchorPoint(const CCPoint &anchor)
{
    CCNodeRGBA::setAnchorPoint(anchor);
    markDirtyAfterGeometryChange();
}

void CCSprite::setVisible(bool bVisible)
{
    // The marking reaches the children as well, so that updateTransform collapses or restores
    // their quads together with this one.
    CCNodeRGBA::setVisible(bVisible);
    markDirtyAfterGeometryChange();
}

void CCSprite::ignoreAnchorPointForPosition(bool value)
{
    CCNodeRGBA::ignoreAnchorPointForPosition(value);
}

// ---- Children -----------------------------------------------------------------------------------------------

// A batched sprite tells its batch node about child changes, so that grandchildren and deeper sprites
// have quads in the same atlas, in draw order.

void CCSprite::addChild(CCNode *pChild, int zOrder, int tag)
{
    // Code below casts the child to CCSprite without a check, so whatever the batch cannot take
    // has to be stopped here.
    if (m_pobBatchNode && !m_pobBatchNode->acceptsChild(pChild, "CCSprite::addChild"))
        return;
    // A child that already has a parent is going to be turned down, so it must not set off a
    // reordering.
    const bool batched = m_pobBatchNode && pChild && !pChild->getParent();
    if (batched && !m_bReorderChildDirty)
        setReorderChildDirtyRecursively();
    CCNodeRGBA::addChild(pChild, zOrder, tag);
    if (pChild && pChild->getParent() == this) {
        // Joins the atlas once the node accepted it (a child with another parent is refused there).
        if (m_pobBatchNode)
            m_pobBatchNode->appendChild(static_cast<CCSprite *>(pChild));
        m_bHasChildren = true;
    }
}

void CCSprite::reorderChild(CCNode *pChild, int zOrder)
{
    if (pChild && zOrder == pChild->getZOrder())
        return;
    // The flag limits the work to the first change; later ones find it set and do not notify the
    // batch node again.
    if (pChild && m_pobBatchNode && !m_bReorderChildDirty) {
        setReorderChildDirtyRecursively();
        m_pobBatchNode->reorderBatch(true);
    }
    CCNodeRGBA::reorderChild(pChild, zOrder);
}

void CCSprite::removeChild(CCNode *pChild, bool bCleanup)
{
    // The quad is taken out first, while the child is still held: the base call drops the parent's
    // reference, which may be the last. A node that is not a child of this sprite leaves the atlas
    // alone.
    if (m_pobBatchNode && pChild && pChild->getParent() == this)
        m_pobBatchNode->removeSpriteFromAtlas(static_cast<CCSprite *>(pChild));
    CCNodeRGBA::removeChild(pChild, bCleanup);
}

void CCSprite::removeAllChildrenWithCleanup(bool bCleanup)
{
    if (m_pobBatchNode && m_pChildren) {
        for (CCObject *object : *m_pChildren) {
            if (CCSprite *child = dynamic_cast<CCSprite *>(object))
                m_pobBatchNode->removeSpriteFromAtlas(child);
        }
    }
    CCNodeRGBA::removeAllChildrenWithCleanup(bCleanup);
    m_bHasChildren = false;
}

void CCSprite::sortAllChildren()
{
    if (!m_bReorderChildDirty)
        return;
    CCNodeRGBA::sortAllChildren();
    // In a batch, one atlas holds the whole branch, so the order below each child has to be
    // settled as well. Child sprites whose flag is not set return at once.
    if (m_pobBatchNode && m_pChildren) {
        for (CCObject *object : *m_pChildren)
            static_cast<CCNode *>(object)->sortAllChildren();
    }
}

// ---- Drawing ------------------------------------------------------------------------------------------------

void CCSprite::draw()
{
    if (!m_pobTexture || !m_pShaderProgram)
        return;

    ccGLEnable(m_eGLServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();

    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    ccGLBindTexture2D(m_pobTexture->getName());
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);

    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    // The three pointers address this sprite's own memory, starting at tl, and the stride steps
    // from corner to corner. No vertex buffer may be bound, since GL would then read them as
    // offsets into it.
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride, &m_sQuad.tl.vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride, &m_sQuad.tl.texCoords);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, &m_sQuad.tl.colors);

    // tl, bl, tr, br: the quad's own order is a triangle strip.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++g_uNumberOfDraws;
}

// ---- Colour and opacity -------------------------------------------------------------------------------------

void CCSprite::updateColor()
{
    ccColor4B color4 = {m_tDisplayedColor.r, m_tDisplayedColor.g, m_tDisplayedColor.b, m_cDisplayedOpacity};
    if (m_bOpacityModifyRGB) {
        // Premultiplied textures need vertex colours scaled by the opacity as well. A component of
        // 200 at opacity 128 gives 200 x 128 / 255 = 100.4, cut to 100, while the alpha itself
        // stays 128.
        const float alpha = m_cDisplayedOpacity / 255.0f;
        color4.r = static_cast<GLubyte>(color4.r * alpha);
        color4.g = static_cast<GLubyte>(color4.g * alpha);
        color4.b = static_cast<GLubyte>(color4.b * alpha);
    }
    m_sQuad.bl.colors = color4;
    m_sQuad.br.colors = color4;
    m_sQuad.tl.colors = color4;
    m_sQuad.tr.colors = color4;

    if (m_pobBatchNode) {
        // A sprite with a slot updates it at once; its vertices are sent as they stand, and a
        // pending dirty flag still brings new ones later. Without a slot, the colours wait for
        // updateTransform.
        if (m_uAtlasIndex != kCCSpriteIndexNotInitialized && m_pobTextureAtlas)
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        else
            setDirty(true);
    }
}

void CCSprite::setOpacity(GLubyte opacity)
{
    // The base call comes first because updateColor reads the displayed opacity, not the value
    // passed in.
    CCNodeRGBA::setOpacity(opacity);
    updateColor();
}

void CCSprite::updateDisplayedOpacity(GLubyte parentOpacity)
{
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void CCSprite::setColor(const ccColor3B &color3)
{
    CCNodeRGBA::setColor(color3);
    updateColor();
}

void CCSprite::updateDisplayedColor(const ccColor3B &parentColor)
{
    CCNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

// Changes how the vertex colours are stored, not the blend function. Setting a different texture
// later overrides the choice through updateBlendFunc.
void CCSprite::setOpacityModifyRGB(bool modify)
{
    if (m_bOpacityModifyRGB != modify) {
        m_bOpacityModifyRGB = modify;
        updateColor();
    }
}

bool CCSprite::isOpacityModifyRGB()
{
    return m_bOpacityModifyRGB;
}

} // namespace tern2d
