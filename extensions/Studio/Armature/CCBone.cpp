/*
 * Composes one bone's pose and colour and pushes both into its current display. init builds the
 * tween data, tween, display manager, world info and a blank record; setBoneData then swaps in a
 * real record, and setArmature copies down what the bone needs from its armature. From there the
 * tween writes fresh values and marks the bone dirty, and update merges them with the record, the
 * node properties and the parent before recursing into the child bones. A parent has to be updated
 * before its children, because they read its matrix, world info and dirty flag while it is still
 * in its own update.
 */
#include "Studio/Armature/CCBone.h"

#include <algorithm>

#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/animation/CCTween.h"
#include "Studio/Armature/display/CCDisplayFactory.h"
#include "Studio/Armature/utils/CCTransformHelp.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace extension {

namespace {

// Data from 0.3 on keeps key frames relative to the bone's record.
constexpr float kRelativeFramesVersion = 0.3f;

// Colour components from a file may lie outside a byte.
int clampComponent(int value)
{
    // A component of 300 becomes 255 and -20 becomes 0, so the casts to GLubyte in updateColor
    // cannot wrap round.
    return std::min(255, std::max(0, value));
}

} // namespace

CCBone *CCBone::create()
{
    return create(nullptr);
}

CCBone *CCBone::create(const char *name)
{
    CCBone *bone = new CCBone();
    if (bone->init(name)) {
        bone->autorelease();
        return bone;
    }
    delete bone;
    return nullptr;
}

CCBone::CCBone()
{
    // Gives nodeToWorldTransform a usable matrix before the first update has composed one.
    m_tWorldTransform = CCAffineTransformMakeIdentity();
}

CCBone::~CCBone()
{
    CC_SAFE_RELEASE(m_pTweenData);
    CC_SAFE_RELEASE(m_pTween);
    if (m_pDisplayManager) {
        m_pDisplayManager->release();
    }
    CC_SAFE_RELEASE(m_pWorldInfo);
    CC_SAFE_RELEASE(m_pBoneData);
    CC_SAFE_RELEASE(m_pChildArmature);
    CC_SAFE_RELEASE(m_pChildBones);
}

bool CCBone::init()
{
    return init(nullptr);
}

bool CCBone::init(const char *name)
{
    if (!CCNodeRGBA::init()) {
        return false;
    }
    if (name) {
        m_strName = name;
    }
    // Each part is released before it is replaced, so a second init does not leak the first set.
    CC_SAFE_RELEASE(m_pTweenData);
    m_pTweenData = new CCFrameData();

    CC_SAFE_RELEASE(m_pTween);
    m_pTween = new CCTween();
    m_pTween->init(this);

    CC_SAFE_RELEASE(m_pDisplayManager);
    m_pDisplayManager = new CCDisplayManager();
    m_pDisplayManager->init(this);

    CC_SAFE_RELEASE(m_pWorldInfo);
    m_pWorldInfo = new CCBaseData();

    CC_SAFE_RELEASE(m_pBoneData);
    m_pBoneData = new CCBoneData();
    m_pBoneData->init();
    return true;
}

void CCBone::setBoneData(CCBoneData *boneData)
{
    if (!boneData) {
        return;
    }
    // Passing the current record again leaves the reference counts alone, yet the name, z order
    // and display list below are still refreshed from it.
    if (boneData != m_pBoneData) {
        boneData->retain();
        CC_SAFE_RELEASE(m_pBoneData);
        m_pBoneData = boneData;
    }
    m_strName = m_pBoneData->name;
    // Written straight to the field, without the node reordering that setZOrder goes through.
    m_nZOrder = m_pBoneData->zOrder;
    if (m_pDisplayManager) {
        m_pDisplayManager->initDisplayList(m_pBoneData);
    }
}

// Takes a snapshot: the animation, data version and outer bone are read here once, so the armature
// needs them before its bones are attached, and a later change reaches the bone through another
// call. With null, the version and the tween's animation keep their old values.
void CCBone::setArmature(CCArmature *armature)
{
    m_pArmature = armature;
    if (armature) {
        if (m_pTween) {
            m_pTween->setAnimation(armature->getAnimation());
        }
        m_fDataVersion = armature->getArmatureData() ? armature->getArmatureData()->dataVersion : 0.0f;
        m_pArmatureParentBone = armature->getParentBone();
    } else {
        m_pArmatureParentBone = nullptr;
    }
}

// ---- The bone tree ------------------------------------------------------------------------------------------

void CCBone::addChildBone(CCBone *child)
{
    // A bone listed as its own child would make update recurse without end.
    if (!child || child == this) {
        return;
    }
    if (!m_pChildBones) {
        m_pChildBones = new CCArray();
        m_pChildBones->initWithCapacity(4);
    }
    // A second entry would update the child twice per frame.
    if (m_pChildBones->containsObject(child)) {
        return;
    }
    m_pChildBones->addObject(child);
    child->setParentBone(this);
}

// Handles direct children; a deeper descendant is ignored. Without recursion the removed bone
// keeps its own child list, so its subtree stays linked beneath it.
void CCBone::removeChildBone(CCBone *bone, bool recursion)
{
    if (!m_pChildBones || !bone || !m_pChildBones->containsObject(bone)) {
        return;
    }
    if (recursion && bone->m_pChildBones) {
        // A copy: each removal shrinks the bone's own list.
        CCArray *children = CCArray::createWithArray(bone->m_pChildBones);
        for (CCObject *object : *children) {
            bone->removeChildBone(static_cast<CCBone *>(object), recursion);
        }
    }
    bone->setParentBone(nullptr);
    bone->getDisplayManager()->setCurrentDecorativeDisplay(nullptr);
    // Goes last because the list may hold the final reference, and the steps above still use the
    // bone.
    m_pChildBones->removeObject(bone);
}

// Leaves the bone tree alone: the node parent and the armature's dictionary are not touched.
void CCBone::removeFromParent(bool recursion)
{
    if (m_pParentBone) {
        m_pParentBone->removeChildBone(this, recursion);
    }
}

void CCBone::setChildArmature(CCArmature *armature)
{
    if (armature == m_pChildArmature) {
        return;
    }
    if (!armature && m_pChildArmature) {
        m_pChildArmature->setParentBone(nullptr);
    }
    CC_SAFE_RETAIN(armature);
    CC_SAFE_RELEASE(m_pChildArmature);
    m_pChildArmature = armature;
}

// ---- Per-frame transform ------------------------------------------------------------------------------------

void CCBone::update(float dt)
{
    // A bone made without init has no pose records to compose.
    if (!m_pTweenData || !m_pDisplayManager) {
        return;
    }
    // The parent's flag is still up here, since update lowers it after the children have run.
    if (m_pParentBone) {
        m_bBoneTransformDirty = m_bBoneTransformDirty || m_pParentBone->isTransformDirty();
    }
    if (m_pArmatureParentBone && !m_bBoneTransformDirty) {
        m_bBoneTransformDirty = m_pArmatureParentBone->isTransformDirty();
    }

    if (m_bBoneTransformDirty) {
        // The record is added only into values written since the last addition: a bone made dirty only by
        // its parent (or by the bone its armature hangs from) has tween data nobody rewrote, and adding the
        // record again would make it drift further every frame.
        if (m_fDataVersion >= kRelativeFramesVersion && !m_bTweenDataCombined) {
            // Scale is added like the other fields, so the neutral 1 is counted twice and has to
            // come off again: a tween scale of 1.2 with a record scale of 1.5 gives 2.7, then 1.7.
            CCTransformHelp::nodeConcat(*m_pTweenData, *m_pBoneData);
            m_pTweenData->scaleX -= 1;
            m_pTweenData->scaleY -= 1;
            m_bTweenDataCombined = true;
        }
        const CCFrameData &animated = *m_pTweenData;

        m_pWorldInfo->x = animated.x + m_obPosition.x;
        m_pWorldInfo->y = animated.y + m_obPosition.y;
        m_pWorldInfo->scaleX = animated.scaleX * m_fScaleX;
        m_pWorldInfo->scaleY = animated.scaleY * m_fScaleY;
        // A rotation is written as two opposite skews: 30 degrees on both axes adds 30 to skewX
        // and takes 30 from skewY.
        m_pWorldInfo->skewX = animated.skewX + m_fSkewX + m_fRotationX;
        m_pWorldInfo->skewY = animated.skewY + m_fSkewY - m_fRotationY;

        // The outer bone is applied to top bones alone; the others already receive it through
        // their parent's world info.
        if (m_pParentBone) {
            applyParentTransform(m_pParentBone);
        } else if (m_pArmatureParentBone) {
            applyParentTransform(m_pArmatureParentBone);
        }

        CCTransformHelp::nodeToMatrix(*m_pWorldInfo, m_tWorldTransform);

        if (m_pArmatureParentBone && m_pArmature) {
            m_tWorldTransform = CCAffineTransformConcat(m_tWorldTransform, m_pArmature->nodeToParentTransform());
        }
    }

    // A child armature's skins are placed with its outermost armature's transform when batched: that
    // armature moving counts too.
    const bool armatureDirty = m_pArmature && (m_pArmature->getArmatureTransformDirty() ||
                                               m_pArmature->getRootArmature()->getArmatureTransformDirty());
    // Runs even when nothing moved, with the flag telling whether the display has to be placed
    // again.
    CCDisplayFactory::updateDisplay(this, dt, m_bBoneTransformDirty || armatureDirty);

    if (m_pChildBones) {
        for (CCObject *object : *m_pChildBones) {
            static_cast<CCBone *>(object)->update(dt);
        }
    }
    // Lowered after the loop; any earlier and the children would miss that this bone moved.
    m_bBoneTransformDirty = false;
}

void CCBone::applyParentTransform(CCBone *parent)
{
    // Both coordinates are saved first because the new y still needs the old x.
    const float x = m_pWorldInfo->x;
    const float y = m_pWorldInfo->y;
    const CCAffineTransform &t = parent->m_tWorldTransform;
    const CCBaseData *info = parent->m_pWorldInfo;
    // The matrix turns and scales the offset, while the translation comes from the parent's world
    // info. With a parent at (100, 50) whose a, b, c, d are 0, 1, -1, 0, an offset of (10, 0)
    // lands at (100, 60).
    m_pWorldInfo->x = t.a * x + t.c * y + info->x;
    m_pWorldInfo->y = t.b * x + t.d * y + info->y;
    m_pWorldInfo->scaleX *= info->scaleX;
    m_pWorldInfo->scaleY *= info->scaleY;
    m_pWorldInfo->skewX += info->skewX;
    m_pWorldInfo->skewY += info->skewY;
}

CCAffineTransform CCBone::nodeToWorldTransform()
{
    if (!m_pArmature) {
        return m_tWorldTransform;
    }
    // Bone to armature first, then armature to world; the reverse order would give a different
    // matrix.
    return CCAffineTransformConcat(m_tWorldTransform, m_pArmature->nodeToWorldTransform());
}

// ---- Colour -------------------------------------------------------------------------------------------------

void CCBone::updateColor()
{
    if (!m_pDisplayManager || !m_pTweenData) {
        return;
    }
    CCNode *display = m_pDisplayManager->getDisplayRenderNode();
    CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(display);
    // A missing display ends here too, as the cast of a null pointer yields null.
    if (!rgba) {
        return;
    }
    const int r = clampComponent(m_pTweenData->r);
    const int g = clampComponent(m_pTweenData->g);
    const int b = clampComponent(m_pTweenData->b);
    const int a = clampComponent(m_pTweenData->a);
    // The products are computed as int and then divided: a displayed red of 200 with a tween red
    // of 128 gives 25600 / 255, which is 100.
    rgba->setColor(ccc3(static_cast<GLubyte>(m_tDisplayedColor.r * r / 255),
                        static_cast<GLubyte>(m_tDisplayedColor.g * g / 255),
                        static_cast<GLubyte>(m_tDisplayedColor.b * b / 255)));
    rgba->setOpacity(static_cast<GLubyte>(m_cDisplayedOpacity * a / 255));
}

void CCBone::setColor(const ccColor3B &color)
{
    // The base call comes first because updateColor reads the displayed colour it sets.
    CCNodeRGBA::setColor(color);
    updateColor();
}

void CCBone::setOpacity(GLubyte opacity)
{
    CCNodeRGBA::setOpacity(opacity);
    updateColor();
}

void CCBone::updateDisplayedColor(const ccColor3B &parentColor)
{
    // With white as its own colour the bone passes the parent's colour through unchanged. A colour
    // given to setColor therefore lasts until the next cascade from the parent.
    m_tRealColor = ccc3(255, 255, 255);
    CCNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void CCBone::updateDisplayedOpacity(GLubyte parentOpacity)
{
    // Same rule as for colour: full opacity here makes the displayed opacity equal to the
    // parent's.
    m_cRealOpacity = 255;
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

// ---- Order and blending -------------------------------------------------------------------------------------

void CCBone::updateZOrder()
{
    if (!m_pTweenData || !m_pBoneData) {
        return;
    }
    int z = m_pTweenData->zOrder;
    // From this version on the frame's z is an offset: 2 on a record at 5 gives 7, where older
    // data gives 2.
    if (m_fDataVersion >= kRelativeFramesVersion) {
        z += m_pBoneData->zOrder;
    }
    setZOrder(z);
}

void CCBone::setZOrder(int zOrder)
{
    // An unchanged order is dropped here, which spares the parent a reorder.
    if (m_nZOrder != zOrder) {
        CCNode::setZOrder(zOrder);
    }
}

void CCBone::setBlendFunc(const ccBlendFunc &blendFunc)
{
    // The flag goes up on a real change and stays up until setBlendDirty lowers it.
    if (m_sBlendFunc.src != blendFunc.src || m_sBlendFunc.dst != blendFunc.dst) {
        m_sBlendFunc = blendFunc;
        m_bBlendDirty = true;
    }
}

// ---- Displays -----------------------------------------------------------------------------------------------

CCNode *CCBone::getDisplayRenderNode()
{
    return m_pDisplayManager ? m_pDisplayManager->getDisplayRenderNode() : nullptr;
}

int CCBone::getDisplayRenderNodeType()
{
    return m_pDisplayManager ? m_pDisplayManager->getDisplayRenderNodeType() : DISPLAY_UNSET;
}

void CCBone::addDisplay(CCDisplayData *displayData, int index)
{
    if (m_pDisplayManager) {
        m_pDisplayManager->addDisplay(displayData, index);
    }
}

void CCBone::addDisplay(CCNode *display, int index)
{
    if (m_pDisplayManager) {
        m_pDisplayManager->addDisplay(display, index);
    }
}

void CCBone::removeDisplay(int index)
{
    if (m_pDisplayManager) {
        m_pDisplayManager->removeDisplay(index);
    }
}

void CCBone::changeDisplayWithIndex(int index, bool force)
{
    if (m_pDisplayManager) {
        m_pDisplayManager->changeDisplayWithIndex(index, force);
    }
}

CCArray *CCBone::getColliderBodyList()
{
    CCDecorativeDisplay *current = m_pDisplayManager ? m_pDisplayManager->getCurrentDecorativeDisplay() : nullptr;
    // A display without a detector gives null as well, so callers have to test the result.
    if (current && current->getColliderDetector()) {
        return current->getColliderDetector()->getColliderBodyList();
    }
    return nullptr;
}

} // namespace extension
} // namespace tern2d
