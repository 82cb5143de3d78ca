/*
 * Cuts a texture rectangle into nine sprites under one batch node and lays them out so that the
 * whole can take any size. The initialisers lead to initWithBatchNode, which passes a non-null
 * batch node to updateWithBatchNode. setSpriteFrame and the inset setters run that same cut again,
 * so a part pointer taken earlier must not be kept across them. Cuts and size changes only set a
 * dirty flag; visit runs updatePositions when it is set, before anything is drawn. Colour, opacity
 * and premultiplication are passed on to the batch node's children.
 */
#include "GUI/CCControlExtension/CCScale9Sprite.h"

#include <algorithm>

#include "cocoa/CCArray.h"
#include "include/CCProtocols.h"
#include "platform/CCCommon.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTexture2D.h"

namespace tern2d {
namespace extension {

namespace {

// Z order and tag of each part in the batch node, in the order they are added.
enum PartTag {
    kCentre = 0,
    kTop = 1,
    kLeft = 2,
    kRight = 3,
    kBottom = 4,
    kTopRight = 5,
    kTopLeft = 6,
    kBottomRight = 7,
    kBottomLeft = 8,
};

// Runs `init` before returning, which is why the factories' lambdas may capture their arguments by
// reference. A sprite whose init fails is deleted directly, since it has not been autoreleased and
// nobody else holds it. On success the caller gets an autoreleased object and must retain it or
// add it to a parent to keep it.
template <class Init>
CCScale9Sprite *made(Init init)
{
    CCScale9Sprite *sprite = new CCScale9Sprite();
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

CCScale9Sprite::CCScale9Sprite()
    : m_insetLeft(0)
    , m_insetTop(0)
    , m_insetRight(0)
    , m_insetBottom(0)
    , m_spritesGenerated(false)
    , m_spriteFrameRotated(false)
    , m_positionsAreDirty(false)
    , m_scale9Image(nullptr)
    , m_topLeft(nullptr)
    , m_top(nullptr)
    , m_topRight(nullptr)
    , m_left(nullptr)
    , m_centre(nullptr)
    , m_right(nullptr)
    , m_bottomLeft(nullptr)
    , m_bottom(nullptr)
    , m_bottomRight(nullptr)
    , m_bOpacityModifyRGB(false)
    , m_cOpacity(255)
    , m_tColor(ccWHITE)
{
}

CCScale9Sprite::~CCScale9Sprite()
{
    // These are the references taken in updateWithBatchNode. The batch node holds its own
    // references to the same sprites as its children, so the order of the two releases does not
    // matter.
    releaseParts();
    if (m_scale9Image) {
        m_scale9Image->release();
    }
}

// Maps 0 to 8 onto the part members row by row from the top-left, so 0 is the top-left corner, 4
// the centre and 8 the bottom-right corner. updateWithBatchNode lists its pieces in this same
// order, so the two must be changed together. The result points at the member itself, not into the
// local array, so callers can assign through it. The index is not checked.
CCSprite **CCScale9Sprite::part(int index)
{
    CCSprite **parts[] = {&m_topLeft, &m_top,        &m_topRight, &m_left,       &m_centre,
                          &m_right,   &m_bottomLeft, &m_bottom,   &m_bottomRight};
    return parts[index];
}

// Nulling each slot makes a second call harmless and lets updatePositions see that there is
// nothing to lay out.
void CCScale9Sprite::releaseParts()
{
    for (int i = 0; i < 9; ++i) {
        CCSprite **slot = part(i);
        if (*slot) {
            (*slot)->release();
            *slot = nullptr;
        }
    }
}

// --- Factories and initialisers --------------------------------------------------------------------------

CCScale9Sprite *CCScale9Sprite::create()
{
    return made([](CCScale9Sprite *s) { return s->init(); });
}

CCScale9Sprite *CCScale9Sprite::create(const char *file, CCRect rect, CCRect capInsets)
{
    return made([&](CCScale9Sprite *s) { return s->initWithFile(file, rect, capInsets); });
}

CCScale9Sprite *CCScale9Sprite::create(const char *file, CCRect rect)
{
    return made([&](CCScale9Sprite *s) { return s->initWithFile(file, rect); });
}

CCScale9Sprite *CCScale9Sprite::create(CCRect capInsets, const char *file)
{
    return made([&](CCScale9Sprite *s) { return s->initWithFile(capInsets, file); });
}

CCScale9Sprite *CCScale9Sprite::create(const char *file)
{
    return made([&](CCScale9Sprite *s) { return s->initWithFile(file); });
}

CCScale9Sprite *CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame *spriteFrame, CCRect capInsets)
{
    return made([&](CCScale9Sprite *s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

CCScale9Sprite *CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame *spriteFrame)
{
    return made([&](CCScale9Sprite *s) { return s->initWithSpriteFrame(spriteFrame); });
}

CCScale9Sprite *CCScale9Sprite::createWithSpriteFrameName(const char *spriteFrameName, CCRect capInsets)
{
    return made([&](CCScale9Sprite *s) { return s->initWithSpriteFrameName(spriteFrameName, capInsets); });
}

CCScale9Sprite *CCScale9Sprite::createWithSpriteFrameName(const char *spriteFrameName)
{
    CCScale9Sprite *sprite = made([&](CCScale9Sprite *s) { return s->initWithSpriteFrameName(spriteFrameName); });
    if (!sprite) {
        CCLog("Could not allocate CCScale9Sprite()");
    }
    return sprite;
}

bool CCScale9Sprite::init()
{
    return initWithBatchNode(nullptr, CCRectZero, CCRectZero);
}

// A failed cut fails the initialisation, while a null batch node skips the cut and still succeeds,
// which is how init gets a sprite without an image. The anchor is set to the middle only when
// there is an image.
bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode *batchnode, CCRect rect, bool rotated, CCRect capInsets)
{
    if (batchnode) {
        if (!updateWithBatchNode(batchnode, rect, rotated, capInsets)) {
            return false;
        }
        setAnchorPoint(CCPoint(0.5f, 0.5f));
    }
    m_positionsAreDirty = true;
    return true;
}

bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode *batchnode, CCRect rect, CCRect capInsets)
{
    return initWithBatchNode(batchnode, rect, false, capInsets);
}

bool CCScale9Sprite::initWithFile(const char *file, CCRect rect, CCRect capInsets)
{
    // A missing image makes no sprite at all rather than an empty one that silently draws nothing.
    CCSpriteBatchNode *batchnode = file ? CCSpriteBatchNode::create(file, 9) : nullptr;
    // The 9 given to the batch node is its initial capacity, one quad for each part.
    if (!batchnode) {
        CCLog("CCScale9Sprite: cannot load the image \"%s\"", file ? file : "(null)");
        return false;
    }
    return initWithBatchNode(batchnode, rect, capInsets);
}

bool CCScale9Sprite::initWithFile(const char *file, CCRect rect)
{
    return initWithFile(file, rect, CCRectZero);
}

// Differs from the (file, rect) overload only in argument order: a rectangle given first is taken
// as cap insets on the whole texture, one given last as the part of the texture to use. Swapping
// the arguments still compiles and cuts something else.
bool CCScale9Sprite::initWithFile(CCRect capInsets, const char *file)
{
    return initWithFile(file, CCRectZero, capInsets);
}

bool CCScale9Sprite::initWithFile(const char *file)
{
    return initWithFile(file, CCRectZero, CCRectZero);
}

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame *spriteFrame, CCRect capInsets)
{
    CCTexture2D *texture = spriteFrame ? spriteFrame->getTexture() : nullptr;
    if (!texture) {
        return false;
    }
    // The batch node comes back autoreleased; the retain in updateWithBatchNode is what keeps it
    // alive after this call.
    CCSpriteBatchNode *batchnode = CCSpriteBatchNode::createWithTexture(texture, 9);
    return initWithBatchNode(batchnode, spriteFrame->getRect(), spriteFrame->isRotated(), capInsets);
}

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame *spriteFrame)
{
    return initWithSpriteFrame(spriteFrame, CCRectZero);
}

bool CCScale9Sprite::initWithSpriteFrameName(const char *spriteFrameName, CCRect capInsets)
{
    CCSpriteFrame *frame =
        spriteFrameName ? CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName) : nullptr;
    return frame && initWithSpriteFrame(frame, capInsets);
}

bool CCScale9Sprite::initWithSpriteFrameName(const char *spriteFrameName)
{
    return initWithSpriteFrameName(spriteFrameName, CCRectZero);
}

// The copy starts from the constructor's defaults, so it is white and opaque at the size of the
// source rectangle, whatever size, colour or opacity this sprite has been given.
CCScale9Sprite *CCScale9Sprite::resizableSpriteWithCapInsets(CCRect capInsets)
{
    if (!m_scale9Image || !m_scale9Image->getTexture()) {
        return nullptr;
    }
    // The copy gets a batch node of its own: taking this one would strip this sprite of its parts, and a
    // node cannot be the child of two sprites. It keeps the rotation of the rectangle too, since a rotated
    // atlas rectangle cut upright would show the wrong pixels.
    CCSpriteBatchNode *batchnode = CCSpriteBatchNode::createWithTexture(m_scale9Image->getTexture(), 9);
    return made([&](CCScale9Sprite *s) {
        return s->initWithBatchNode(batchnode, m_spriteRect, m_spriteFrameRotated, capInsets);
    });
}

// --- Cutting ---------------------------------------------------------------------------------------------

bool CCScale9Sprite::updateWithBatchNode(CCSpriteBatchNode *batchnode, CCRect rect, bool rotated, CCRect capInsets)
{
    // The texture is checked before anything is torn down, so a refused cut leaves the current
    // parts, batch node and sizes as they were.
    CCTexture2D *texture = batchnode ? batchnode->getTexture() : nullptr;
    if (!texture) {
        CCLog("CCScale9Sprite: a cut needs a batch node with a texture");
        return false;
    }
    const GLubyte opacity = m_cOpacity;
    const ccColor3B color = m_tColor;

    // The batch node is retained first: it may be the one held now, about to leave this node.
    batchnode->retain();
    // Detaching the old batch node from this node has to come before the addChild below, because
    // setCapInsets passes in the batch node already held, and a node that still has a parent
    // cannot be added again.
    removeAllChildrenWithCleanup(true);
    releaseParts();
    if (m_scale9Image) {
        m_scale9Image->release();
    }
    m_scale9Image = batchnode;
    // When the held batch node is reused it still contains the nine sprites of the previous cut.
    // They must go before the new ones are added, or both sets would be drawn.
    m_scale9Image->removeAllChildrenWithCleanup(true);

    // Keeps the insets as the caller gave them, even when they are zero or too large; the values
    // really used for the cut go to m_capInsetsInternal.
    m_capInsets = capInsets;
    m_spriteFrameRotated = rotated;
    // A zero rectangle stands for the whole texture. m_spriteRect stores the resolved rectangle,
    // so later cuts through setCapInsets start from real numbers.
    if (rect.equals(CCRectZero)) {
        const CCSize textureSize = texture->getContentSize();
        rect = CCRect(0, 0, textureSize.width, textureSize.height);
    }
    m_spriteRect = rect;
    m_originalSize = rect.size;
    m_preferredSize = m_originalSize;

    const float w = rect.size.width;
    const float h = rect.size.height;
    CCRect insets = capInsets;
    // Zero insets put the borders at the thirds: a 30 x 60 rectangle gets a 10 x 20 centre
    // starting at (10, 20).
    if (insets.equals(CCRectZero)) {
        insets = CCRect(w / 3, h / 3, w / 3, h / 3);
    }
    // Insets reaching beyond the rectangle are brought inside it, so that no part gets a negative size.
    const float left = std::clamp(insets.origin.x, 0.0f, std::max(w, 0.0f));
    // The centre may take only what the left border leaves. With a width of 30, a left inset of 25
    // and a centre width of 20, the centre is cut to 5 and the right border gets 0. The inner
    // std::max keeps the upper bound from falling below the lower one, which std::clamp requires.
    const float centreWidth = std::clamp(insets.size.width, 0.0f, std::max(w - left, 0.0f));
    const float top = std::clamp(insets.origin.y, 0.0f, std::max(h, 0.0f));
    const float centreHeight = std::clamp(insets.size.height, 0.0f, std::max(h - top, 0.0f));
    m_capInsetsInternal = CCRect(left, top, centreWidth, centreHeight);

    // The right and bottom borders are never given directly; they are whatever remains after the
    // left or top border and the centre, so the three columns always add up to w and the three
    // rows to h.
    const float rightWidth = w - (left + centreWidth);
    const float bottomHeight = h - (top + centreHeight);
    const CCRect pieces[9] = {
        CCRect(0, 0, left, top),                                              // top-left
        CCRect(left, 0, centreWidth, top),                                    // top
        CCRect(left + centreWidth, 0, rightWidth, top),                       // top-right
        CCRect(0, top, left, centreHeight),                                   // left
        CCRect(left, top, centreWidth, centreHeight),                         // centre
        CCRect(left + centreWidth, top, rightWidth, centreHeight),            // right
        CCRect(0, top + centreHeight, left, bottomHeight),                    // bottom-left
        CCRect(left, top + centreHeight, centreWidth, bottomHeight),          // bottom
        CCRect(left + centreWidth, top + centreHeight, rightWidth, bottomHeight), // bottom-right
    };
    // Piece coordinates are relative to the rectangle with y running downwards from its top, as in
    // the texture, so the rectangle's origin is added to reach the place in the atlas.
    for (int i = 0; i < 9; ++i) {
        const CCRect &piece = pieces[i];
        CCSprite *sprite = new CCSprite();
        if (!rotated) {
            sprite->initWithTexture(texture, CCRect(rect.origin.x + piece.origin.x, rect.origin.y + piece.origin.y,
                                                    piece.size.width, piece.size.height));
        } else {
            // The rectangle lies turned by a quarter in the atlas: translate by (rect height + x, y), rotate
            // by pi / 2, and keep the piece's own size.
            const CCRect turned(rect.origin.x + rect.size.height - piece.origin.y - piece.size.height,
                                rect.origin.y + piece.origin.x, piece.size.width, piece.size.height);
            // For a rotated 30 x 60 rectangle at (10, 20) with insets at the thirds, the top-left
            // piece (0, 0, 10, 20) gives x = 10 + 60 - 0 - 20 = 50 and y = 20 + 0 = 20. The size
            // stays 10 x 20 as seen upright; the true flag tells the sprite that its pixels lie
            // turned in the texture.
            sprite->initWithTexture(texture, turned, true);
        }
        *part(i) = sprite; // the new sprite's own reference is the part's
    }

    // The second argument is the drawing order and the enumerator only the tag: the centre lies at
    // the bottom, the edges above it and the corners on top, so that borders cover the centre
    // wherever parts overlap.
    m_scale9Image->addChild(m_centre, 0, kCentre);
    m_scale9Image->addChild(m_top, 1, kTop);
    m_scale9Image->addChild(m_bottom, 1, kBottom);
    m_scale9Image->addChild(m_left, 1, kLeft);
    m_scale9Image->addChild(m_right, 1, kRight);
    m_scale9Image->addChild(m_topLeft, 2, kTopLeft);
    m_scale9Image->addChild(m_topRight, 2, kTopRight);
    m_scale9Image->addChild(m_bottomLeft, 2, kBottomLeft);
    m_scale9Image->addChild(m_bottomRight, 2, kBottomRight);

    // Besides taking over the rectangle's size, this marks the layout dirty, without which the new
    // sprites would never be placed.
    setContentSize(rect.size);
    addChild(m_scale9Image);

    // New sprites start with their own default colour and opacity, so a repeated cut has to hand
    // over the stored values again. This must follow the addChild calls, because the setters reach
    // the parts through the batch node's children.
    if (m_spritesGenerated) {
        setOpacity(opacity);
        setColor(color);
    }
    m_spritesGenerated = true;
    return true;
}

// The content size becomes that of the frame's rectangle, so a caller that had stretched the
// sprite must set its size again afterwards.
void CCScale9Sprite::setSpriteFrame(CCSpriteFrame *spriteFrame)
{
    CCTexture2D *texture = spriteFrame ? spriteFrame->getTexture() : nullptr;
    if (!texture) {
        CCLog("CCScale9Sprite::setSpriteFrame: a frame with a texture is required");
        return;
    }
    CCSpriteBatchNode *batchnode = CCSpriteBatchNode::createWithTexture(texture, 9);
    updateWithBatchNode(batchnode, spriteFrame->getRect(), spriteFrame->isRotated(), CCRectZero);
    // The members are cleared directly, since each inset setter would trigger another cut. The cut
    // above was made with zero insets, so they now agree with it.
    m_insetLeft = m_insetTop = m_insetRight = m_insetBottom = 0;
}

// --- Size and insets -------------------------------------------------------------------------------------

void CCScale9Sprite::setContentSize(const CCSize &size)
{
    CCNodeRGBA::setContentSize(size);
    m_positionsAreDirty = true;
}

// setContentSize does the resizing and marks the layout dirty; the preferred size is only
// remembered here, and a later cut resets it to the rectangle's size.
void CCScale9Sprite::setPreferredSize(CCSize preferredSize)
{
    setContentSize(preferredSize);
    m_preferredSize = preferredSize;
}

void CCScale9Sprite::setCapInsets(CCRect capInsets)
{
    if (!m_scale9Image) {
        return;
    }
    // The cut resets the content size to that of the source rectangle, so the current one is saved
    // first and put back afterwards. A 30 x 30 image stretched to 200 x 40 is still 200 x 40 with
    // its new borders.
    const CCSize contentSize = m_obContentSize;
    updateWithBatchNode(m_scale9Image, m_spriteRect, m_spriteFrameRotated, capInsets);
    setContentSize(contentSize);
}

// Like the other three inset setters, this cuts the sprite again at once, so setting all four
// insets makes four cuts. Giving one rectangle to setCapInsets makes one.
void CCScale9Sprite::setInsetLeft(float insetLeft)
{
    m_insetLeft = insetLeft;
    updateCapInset();
}

void CCScale9Sprite::setInsetTop(float insetTop)
{
    m_insetTop = insetTop;
    updateCapInset();
}

void CCScale9Sprite::setInsetRight(float insetRight)
{
    m_insetRight = insetRight;
    updateCapInset();
}

void CCScale9Sprite::setInsetBottom(float insetBottom)
{
    m_insetBottom = insetBottom;
    updateCapInset();
}

void CCScale9Sprite::updateCapInset()
{
    CCRect insets;
    // All four at zero yields the zero rectangle, which the cut reads as borders at the thirds,
    // not as no borders.
    if (m_insetLeft == 0 && m_insetTop == 0 && m_insetRight == 0 && m_insetBottom == 0) {
        insets = CCRectZero;
    } else if (m_spriteFrameRotated) {
        insets = CCRect(m_insetBottom, m_insetLeft, m_spriteRect.size.width - m_insetRight - m_insetLeft,
                        m_spriteRect.size.height - m_insetTop - m_insetBottom);
    } else {
        // The right and bottom insets are turned into a centre size. For a 30 x 30 rectangle with
        // left and right at 5 and the others at 0, the result is (5, 0, 20, 30): the top and
        // bottom rows have no height.
        insets = CCRect(m_insetLeft, m_insetTop, m_spriteRect.size.width - m_insetLeft - m_insetRight,
                        m_spriteRect.size.height - m_insetTop - m_insetBottom);
    }
    setCapInsets(insets);
}

// --- Layout ----------------------------------------------------------------------------------------------

void CCScale9Sprite::visit()
{
    // The layout has to be done before the base visit, which draws the children. Several size
    // changes between two frames cost one layout.
    if (m_positionsAreDirty) {
        updatePositions();
        m_positionsAreDirty = false;
    }
    CCNodeRGBA::visit();
}

void CCScale9Sprite::updatePositions()
{
    // Before the first cut there are no parts and nothing to place. Clearing the dirty flag in
    // visit loses nothing then, since a cut sets it again.
    if (!(m_topLeft && m_topRight && m_bottomRight && m_bottomLeft && m_centre)) {
        return;
    }
    const CCSize size = m_obContentSize;
    const float centreWidth = m_centre->getContentSize().width;
    const float centreHeight = m_centre->getContentSize().height;
    // The stretched centre spans what the borders leave. A centre with no width (or height) has nothing
    // to stretch: it stays unscaled instead of being divided by zero, and the borders still go to the
    // edges.
    const float rescaledWidth = size.width - m_topLeft->getContentSize().width - m_topRight->getContentSize().width;
    const float rescaledHeight =
        size.height - m_topLeft->getContentSize().height - m_bottomRight->getContentSize().height;
    // With 10 x 10 corners, a 10 x 10 centre and a content size of 100 x 50, the centre must span
    // 80 x 30, so the scales are 8 and 3. The top-right corner then goes to (90, 40) and ends
    // exactly at (100, 50).
    const float horizontalScale = centreWidth != 0 ? rescaledWidth / centreWidth : 1.0f;
    const float verticalScale = centreHeight != 0 ? rescaledHeight / centreHeight : 1.0f;

    m_centre->setScaleX(horizontalScale);
    m_centre->setScaleY(verticalScale);

    const float leftWidth = m_bottomLeft->getContentSize().width;
    const float bottomHeight = m_bottomLeft->getContentSize().height;

    // With the anchor at zero each position below is a part's lower-left corner; with any other
    // anchor the scaled parts would shift as they grow.
    for (int i = 0; i < 9; ++i) {
        if (CCSprite *sprite = *part(i)) {
            sprite->setAnchorPoint(CCPointZero);
        }
    }
    m_bottomLeft->setPosition(CCPoint(0, 0));
    m_bottomRight->setPosition(CCPoint(leftWidth + rescaledWidth, 0));
    m_topLeft->setPosition(CCPoint(0, bottomHeight + rescaledHeight));
    m_topRight->setPosition(CCPoint(leftWidth + rescaledWidth, bottomHeight + rescaledHeight));
    // The side edges stretch only vertically and the top and bottom edges only horizontally, using
    // the centre's scales, so they stay flush with it and keep their border thickness.
    if (m_left) {
        m_left->setPosition(CCPoint(0, bottomHeight));
        m_left->setScaleY(verticalScale);
    }
    if (m_right) {
        m_right->setPosition(CCPoint(leftWidth + rescaledWidth, bottomHeight));
        m_right->setScaleY(verticalScale);
    }
    if (m_bottom) {
        m_bottom->setPosition(CCPoint(leftWidth, 0));
        m_bottom->setScaleX(horizontalScale);
    }
    if (m_top) {
        m_top->setPosition(CCPoint(leftWidth, bottomHeight + rescaledHeight));
        m_top->setScaleX(horizontalScale);
    }
    m_centre->setPosition(CCPoint(leftWidth, bottomHeight));
}

// --- Colour and opacity ----------------------------------------------------------------------------------

namespace {

// Applies a function to the batch node's children rather than to the nine members. A missing batch
// node or child list means there is nothing to do, and a child without the colour protocol is
// skipped.
template <class Apply>
void eachPart(CCSpriteBatchNode *batchnode, Apply apply)
{
    CCArray *children = batchnode ? batchnode->getChildren() : nullptr;
    if (!children) {
        return;
    }
    for (CCObject *child : *children) {
        if (auto *rgba = dynamic_cast<CCRGBAProtocol *>(child)) {
            apply(rgba);
        }
    }
}

} // namespace

GLubyte CCScale9Sprite::getOpacity()
{
    return m_cOpacity;
}

void CCScale9Sprite::setOpacity(GLubyte opacity)
{
    if (!m_scale9Image) {
        return;
    }
    m_cOpacity = opacity;
    eachPart(m_scale9Image, [opacity](CCRGBAProtocol *part) { part->setOpacity(opacity); });
}

// Since setOpacity also stores the value, getOpacity returns the parent's opacity after this, and
// later cuts reapply that one. updateDisplayedColor does the same for the colour.
void CCScale9Sprite::updateDisplayedOpacity(GLubyte parentOpacity)
{
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    setOpacity(parentOpacity);
}

const ccColor3B &CCScale9Sprite::getColor()
{
    return m_tColor;
}

void CCScale9Sprite::setColor(const ccColor3B &color)
{
    if (!m_scale9Image) {
        return;
    }
    m_tColor = color;
    eachPart(m_scale9Image, [color](CCRGBAProtocol *part) { part->setColor(color); });
}

void CCScale9Sprite::updateDisplayedColor(const ccColor3B &parentColor)
{
    CCNodeRGBA::updateDisplayedColor(parentColor);
    setColor(parentColor);
}

void CCScale9Sprite::setOpacityModifyRGB(bool value)
{
    if (!m_scale9Image) {
        return;
    }
    m_bOpacityModifyRGB = value;
    eachPart(m_scale9Image, [value](CCRGBAProtocol *part) { part->setOpacityModifyRGB(value); });
}

bool CCScale9Sprite::isOpacityModifyRGB()
{
    return m_bOpacityModifyRGB;
}

} // namespace extension
} // namespace tern2d
