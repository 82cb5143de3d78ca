/*
 * Darkens an area except for rectangular holes. The layer holds an inverted clipping node, which
 * holds the dark layer; addChipRect draws holes into the stencil and clearChip removes them,
 * making the dark area whole again.
 */
#include "UserGuideLayer.h"

#include "draw_nodes/CCDrawNode.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "misc_nodes/CCClippingNode.h"

using namespace tern2d;

UserGuideLayer::UserGuideLayer() : m_pStencil(nullptr), m_pClipper(nullptr), m_pDarkLayer(nullptr) {}

UserGuideLayer *UserGuideLayer::create(char alpha, float width, float height)
{
    UserGuideLayer *layer = new UserGuideLayer();
    // Where char is signed, an alpha of 200 arrives as -56; the cast restores 200.
    if (!layer->init(static_cast<unsigned char>(alpha), width, height)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool UserGuideLayer::init(unsigned char alpha, float width, float height)
{
    if (!CCLayer::init()) {
        return false;
    }
    CCDrawNode *stencil = CCDrawNode::create();
    CCClippingNode *clipper = stencil ? CCClippingNode::create(stencil) : nullptr;
    CCLayerColor *dark = CCLayerColor::create(ccc4(0, 0, 0, alpha), width, height);
    if (!clipper || !dark) {
        return false;
    }
    clipper->addChild(dark);
    // The dark layer shows only where no hole has been drawn into the stencil.
    clipper->setInverted(true);
    addChild(clipper);
    // The fields are set only once everything has been created, so before a successful init
    // addChipRect and clearChip do nothing.
    m_pStencil = stencil;
    m_pClipper = clipper;
    m_pDarkLayer = dark;
    return true;
}

void UserGuideLayer::addChipRect(const CCRect &rect)
{
    if (!m_pStencil) {
        return;
    }
    const float x = rect.origin.x, y = rect.origin.y;
    const float w = rect.size.width, h = rect.size.height;
    // The corners go round the edge in order: origin (10, 20) and size 30 by 40 give (10, 60),
    // (40, 60), (40, 20), (10, 20).
    const CCPoint corners[4] = {CCPoint(x, y + h), CCPoint(x + w, y + h), CCPoint(x + w, y), CCPoint(x, y)};
    const ccColor4F white = ccc4f(1.0f, 1.0f, 1.0f, 1.0f);
    m_pStencil->drawPolygon(corners, 4, white, 0.0f, white);
}

void UserGuideLayer::clearChip()
{
    if (m_pStencil) {
        m_pStencil->clear();
    }
}
