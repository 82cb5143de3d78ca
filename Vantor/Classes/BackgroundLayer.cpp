/*
 * Fills a layer-sized area with copies of one image, held in a single sprite batch that all layers
 * share. The first init() whose image loads builds the batch and retains it; later ones store only
 * their own size. visit() narrows the GL viewport to that size, lets the base class visit the
 * layer, and then has the director put its viewport back. purgeSharedTiles() gives up the
 * reference, after which the next init() builds a new batch.
 */
#include "BackgroundLayer.h"

#include <GLES2/gl2.h>

#include "CCDirector.h"
#include "platform/CCCommon.h"
#include "support/CCPointExtension.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {
// Kept for the rest of the game once made (retained until purgeSharedTiles).
CCSpriteBatchNode *s_tiles = nullptr;
const unsigned int kTileCapacity = 29;
const float kDesignTop = 960.0f;
} // namespace

BackgroudLayer::BackgroudLayer() : m_width(0), m_height(0) {}

// A missing image still yields a layer, because init() fails only when the base layer's init does.
BackgroudLayer *BackgroudLayer::create(const char *file, float width, float height)
{
    BackgroudLayer *layer = new BackgroudLayer();
    if (layer->init(file, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CCSpriteBatchNode *BackgroudLayer::sharedTiles() { return s_tiles; }

void BackgroudLayer::purgeSharedTiles()
{
    // Balances the retain() in init(). Clearing the pointer makes a second purge harmless and lets
    // a later layer build tiles again.
    if (s_tiles != nullptr) {
        s_tiles->release();
        s_tiles = nullptr;
    }
}

bool BackgroudLayer::init(const char *file, float width, float height)
{
    if (!CCLayer::init()) {
        return false;
    }
    m_width = width;
    m_height = height;
    if (s_tiles != nullptr) {
        return true;
    }
    // An image that does not load, or has no pixels, leaves the batch unset so a later layer may try again.
    CCSpriteBatchNode *batch = file != nullptr ? CCSpriteBatchNode::create(file, kTileCapacity) : nullptr;
    CCTexture2D *texture = batch != nullptr ? batch->getTexture() : nullptr;
    if (texture == nullptr) {
        CCLog("BackgroudLayer: cannot load %s", file != nullptr ? file : "(null)");
        return true;
    }
    const CCSize size = texture->getContentSizeInPixels();
    // The sizes are divisors below, so zero must be turned away; the negated test also catches
    // NaN.
    if (!(size.width > 0) || !(size.height > 0)) {
        CCLog("BackgroudLayer: %s has no pixels", file);
        return true;
    }
    // Rounds to the nearest whole number of tiles: a width of 640 with 256-pixel tiles gives 2.5 +
    // 0.5, so 3 columns, while 600 gives 2.84, so 2.
    const int columns = static_cast<int>(width / size.width + 0.5f);
    const int rows = static_cast<int>(height / size.height + 0.5f);
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            CCSprite *tile = CCSprite::createWithTexture(texture);
            // The anchor is the tile's top left corner, so rows run downwards from kDesignTop:
            // with 256-pixel tiles their tops lie at 960, 704 and 448.
            tile->setAnchorPoint(ccp(0, 1));
            tile->setPosition(ccp(i * size.width, kDesignTop - j * size.height));
            batch->addChild(tile);
        }
    }
    batch->retain();
    s_tiles = batch;
    return true;
}

void BackgroudLayer::draw()
{
    if (s_tiles != nullptr) {
        s_tiles->draw();
    }
}

void BackgroudLayer::visit()
{
    // Without tiles the base visit is skipped too, so children of the layer are not drawn either.
    if (s_tiles == nullptr) {
        return;
    }
    glViewport(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
    CCLayer::visit();
    CCDirector::sharedDirector()->setViewport();
}
