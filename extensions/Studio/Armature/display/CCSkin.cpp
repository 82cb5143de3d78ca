/*
 * Places a sprite by its bone and writes it as a quad into a shared texture atlas. setBone picks
 * the bone and atlas, setSkinData caches the offset matrix, and updateArmatureTransform joins that
 * matrix with the bone's current one into m_sTransform. updateTransform and the two world
 * transforms read that result, so updateArmatureTransform must run after the bone moves and before
 * they are used.
 */
#include "Studio/Armature/display/CCSkin.h"

#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/CCBone.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTextureAtlas.h"

namespace tern2d {
namespace extension {

namespace {

constexpr float kRadiansToDegrees = 57.29578f;

template <class Init> CCSkin *made(Init init)
{
    CCSkin *skin = new CCSkin();
    if (init(skin)) {
        skin->autorelease();
        return skin;
    }
    delete skin;
    return nullptr;
}

} // namespace

CCSkin *CCSkin::create()
{
    return made([](CCSkin *skin) { return skin->init(); });
}

CCSkin *CCSkin::create(const char *fileName)
{
    return made([fileName](CCSkin *skin) { return skin->initWithFile(fileName); });
}

CCSkin *CCSkin::createWithSpriteFrameName(const char *frameName)
{
    return made([frameName](CCSkin *skin) { return skin->initWithSpriteFrameName(frameName); });
}

CCSkin::CCSkin()
{
    m_tSkinTransform = CCAffineTransformMakeIdentity();
}

bool CCSkin::initWithSpriteFrameName(const char *frameName)
{
    if (!frameName) {
        return false;
    }
    CCSpriteFrame *frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    if (!frame) {
        return false;
    }
    const bool ok = initWithSpriteFrame(frame);
    m_strDisplayName = frameName;
    return ok;
}

bool CCSkin::initWithFile(const char *fileName)
{
    const bool ok = CCSprite::initWithFile(fileName);
    m_strDisplayName = fileName ? fileName : "";
    return ok;
}

void CCSkin::setSkinData(const CCBaseData &data)
{
    m_sSkinData = data;
    setScaleX(data.scaleX);
    setScaleY(data.scaleY);
    // The record holds skews in radians and the sprite takes degrees, with the sign of Y turned
    // round: skewX 0.5 gives about 28.65 and skewY 0.5 gives about -28.65.
    setRotationX(data.skewX * kRadiansToDegrees);
    setRotationY(data.skewY * -kRadiansToDegrees);
    setPosition(CCPoint(data.x, data.y));
    // The base class builds this matrix from the properties just set, so it has to be read after
    // the setters and before updateArmatureTransform overwrites m_sTransform with the combined
    // one.
    m_tSkinTransform = CCSprite::nodeToParentTransform();
    updateArmatureTransform();
}

void CCSkin::setBone(CCBone *bone)
{
    m_pBone = bone;
    CCArmature *armature = bone ? bone->getArmature() : nullptr;
    if (armature) {
        m_pArmature = armature;
        // The atlas is looked up by the present texture, so the texture must be set before the
        // bone. Without a bone or armature, the earlier atlas stays.
        setTextureAtlas(armature->getTexureAtlasWithTexture(getTexture()));
    }
}

void CCSkin::updateArmatureTransform()
{
    if (!m_pBone) {
        return;
    }
    // The offset is applied first, then the bone. An offset of (10, 0) under a bone at (100, 50)
    // with scale 2 puts the skin's origin at (120, 50).
    m_sTransform = CCAffineTransformConcat(m_tSkinTransform, m_pBone->nodeToArmatureTransform());
    // Quads of a batched tree are in the batch node's space. A child armature's bones are already in its
    // outer armature's space, so it is the outermost armature whose transform is added.
    CCArmature *root = m_pArmature ? m_pArmature->getRootArmature() : nullptr;
    if (root && root->getBatchNode()) {
        m_sTransform = CCAffineTransformConcat(m_sTransform, root->nodeToParentTransform());
    }
    // Clearing the flag keeps the base class from rebuilding m_sTransform out of position and
    // scale alone; the inverse is marked stale because the matrix has changed.
    m_bTransformDirty = false;
    m_bInverseDirty = true;
}

void CCSkin::updateTransform()
{
    if (!isVisible()) {
        m_sQuad.bl.vertices = m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = vertex3(0, 0, 0);
    } else {
        const CCAffineTransform &t = m_sTransform;
        const float x1 = m_obOffsetPosition.x;
        const float y1 = m_obOffsetPosition.y;
        const float x2 = x1 + m_obRect.size.width;
        const float y2 = y1 + m_obRect.size.height;
        m_sQuad.bl.vertices = vertex3(t.a * x1 + t.c * y1 + t.tx, t.b * x1 + t.d * y1 + t.ty, m_fVertexZ);
        m_sQuad.br.vertices = vertex3(t.a * x2 + t.c * y1 + t.tx, t.b * x2 + t.d * y1 + t.ty, m_fVertexZ);
        m_sQuad.tl.vertices = vertex3(t.a * x1 + t.c * y2 + t.tx, t.b * x1 + t.d * y2 + t.ty, m_fVertexZ);
        m_sQuad.tr.vertices = vertex3(t.a * x2 + t.c * y2 + t.tx, t.b * x2 + t.d * y2 + t.ty, m_fVertexZ);
    }
    if (m_pobTextureAtlas) {
        // getTotalQuads is one past the last quad, so this appends: with 4 quads stored, the skin
        // becomes number 4 and draws after them. A hidden skin still takes a slot, with zero area.
        m_pobTextureAtlas->updateQuad(&m_sQuad, m_pobTextureAtlas->getTotalQuads());
    }
}

// The skin's node transform is in the outermost armature's space (its batch node's when batched), so
// that is the space carried on to the world, also for the skins of child armatures.
static CCAffineTransform skinSpaceToWorld(CCBone *bone, bool *known)
{
    CCArmature *armature = bone ? bone->getArmature() : nullptr;
    *known = armature != nullptr;
    if (!armature) {
        return CCAffineTransformMakeIdentity();
    }
    CCArmature *root = armature->getRootArmature();
    // When batched, m_sTransform already contains the root armature's own transform, so the path
    // to the world starts at the batch node; starting at the root would apply that transform
    // twice.
    if (root->getBatchNode()) {
        return root->getBatchNode()->nodeToWorldTransform();
    }
    return root->nodeToWorldTransform();
}

CCAffineTransform CCSkin::nodeToWorldTransform()
{
    bool known = false;
    const CCAffineTransform space = skinSpaceToWorld(m_pBone, &known);
    return known ? CCAffineTransformConcat(m_sTransform, space) : m_sTransform;
}

CCAffineTransform CCSkin::nodeToWorldTransformAR()
{
    CCAffineTransform displayTransform = m_sTransform;
    // Moves the origin to the anchor and leaves rotation and scale alone. With anchor (10, 5),
    // scale 2 and translation (100, 50), the new translation is (120, 60).
    const CCPoint anchor = CCPointApplyAffineTransform(m_obAnchorPointInPoints, displayTransform);
    displayTransform.tx = anchor.x;
    displayTransform.ty = anchor.y;
    bool known = false;
    const CCAffineTransform space = skinSpaceToWorld(m_pBone, &known);
    return known ? CCAffineTransformConcat(displayTransform, space) : displayTransform;
}

} // namespace extension
} // namespace tern2d
