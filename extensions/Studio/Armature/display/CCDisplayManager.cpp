/*
 * Keeps the entries a bone can show and puts at most one of their nodes on show. Entries come from
 * the bone's records or from the two addDisplay forms, which both end in refreshIfCurrent so that
 * a changed entry is shown anew if it is the current one. Switching goes through
 * changeDisplayWithIndex, which checks the index, to setCurrentDecorativeDisplay, which swaps the
 * collider, the bone links and the retained render node. init has to succeed before entries can be
 * added.
 */
#include "Studio/Armature/display/CCDisplayManager.h"

#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/CCBone.h"
#include "Studio/Armature/display/CCDisplayFactory.h"
#include "Studio/Armature/display/CCSkin.h"
#include "Studio/Armature/utils/CCUtilMath.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace extension {

CCDisplayManager *CCDisplayManager::create(CCBone *bone)
{
    CCDisplayManager *manager = new CCDisplayManager();
    if (manager->init(bone)) {
        manager->autorelease();
        return manager;
    }
    delete manager;
    return nullptr;
}

CCDisplayManager::~CCDisplayManager()
{
    CC_SAFE_RELEASE(m_pDecoDisplayList);
    // The render node has a retain of its own, so it outlives the list released above and can
    // still be detached from its parent here.
    if (m_pDisplayRenderNode) {
        m_pDisplayRenderNode->removeFromParentAndCleanup(true);
        m_pDisplayRenderNode->release();
    }
}

bool CCDisplayManager::init(CCBone *bone)
{
    // The displays are shown on a bone: without one there is nowhere to show them.
    if (!bone) {
        return false;
    }
    m_pBone = bone;
    initDisplayList(bone ? bone->getBoneData() : nullptr);
    return true;
}

void CCDisplayManager::initDisplayList(CCBoneData *boneData)
{
    CC_SAFE_RELEASE(m_pDecoDisplayList);
    m_pDecoDisplayList = new CCArray();
    if (!boneData) {
        return;
    }
    for (CCObject *object : boneData->displayDataList) {
        CCDecorativeDisplay *decoDisplay = CCDecorativeDisplay::create();
        // The record goes in before createDisplay, which builds the node from the entry's own
        // record. Entries are appended in record order, so record 2 becomes display index 2.
        decoDisplay->setDisplayData(static_cast<CCDisplayData *>(object));
        CCDisplayFactory::createDisplay(m_pBone, decoDisplay);
        m_pDecoDisplayList->addObject(decoDisplay);
    }
}

bool CCDisplayManager::validIndex(int index) const
{
    // The sign test comes before the cast, since a negative int would turn into a huge unsigned
    // value. With three entries, 0 to 2 pass and 3 fails; without a list nothing passes.
    return m_pDecoDisplayList && index >= 0 && static_cast<unsigned int>(index) < m_pDecoDisplayList->count();
}

void CCDisplayManager::refreshIfCurrent(int index)
{
    if (index == m_iCurrentDisplayIndex) {
        // changeDisplayWithIndex returns early for the index it already has, so the index is reset
        // first: a refresh of 2 then compares 2 with -1 and goes on. The force flag ends up false
        // as a side effect.
        m_iCurrentDisplayIndex = -1;
        changeDisplayWithIndex(index, false);
    }
}

void CCDisplayManager::addDisplay(CCDisplayData *displayData, int index)
{
    // No display record, or a manager made without init (no list, no bone): nothing to add.
    if (!displayData || !m_pDecoDisplayList) {
        return;
    }
    CCDecorativeDisplay *decoDisplay = nullptr;
    // With three entries, index 1 reuses the second one, while 7 or -1 appends at position 3. The
    // refresh below gets the index as given, not the position of the appended entry.
    if (validIndex(index)) {
        decoDisplay = static_cast<CCDecorativeDisplay *>(m_pDecoDisplayList->objectAtIndex(index));
    } else {
        decoDisplay = CCDecorativeDisplay::create();
        m_pDecoDisplayList->addObject(decoDisplay);
    }
    CCDisplayFactory::addDisplay(m_pBone, decoDisplay, displayData);
    refreshIfCurrent(index);
}

void CCDisplayManager::addDisplay(CCNode *display, int index)
{
    if (!m_pDecoDisplayList) {
        return;
    }
    CCDecorativeDisplay *decoDisplay = nullptr;
    if (validIndex(index)) {
        decoDisplay = static_cast<CCDecorativeDisplay *>(m_pDecoDisplayList->objectAtIndex(index));
    } else {
        decoDisplay = CCDecorativeDisplay::create();
        m_pDecoDisplayList->addObject(decoDisplay);
    }

    CCDisplayData *displayData = nullptr;
    if (CCSkin *skin = dynamic_cast<CCSkin *>(display)) {
        // The bone is set before the offset: setSkinData below ends in updateArmatureTransform,
        // which does nothing while the skin has no bone.
        skin->setBone(m_pBone);
        CCSpriteDisplayData *spriteData = new CCSpriteDisplayData();
        spriteData->autorelease();
        spriteData->displayName = skin->getDisplayName();
        displayData = spriteData;
        CCDisplayFactory::initSpriteDisplay(m_pBone, decoDisplay, skin->getDisplayName().c_str(), skin);

        // The skin keeps the offset of the display it replaces, or of the nearest earlier sprite display.
        CCSpriteDisplayData *source = dynamic_cast<CCSpriteDisplayData *>(decoDisplay->getDisplayData());
        if (!source) {
            for (int i = static_cast<int>(m_pDecoDisplayList->count()) - 2; i >= 0; --i) {
                CCDecorativeDisplay *earlier =
                    static_cast<CCDecorativeDisplay *>(m_pDecoDisplayList->objectAtIndex(i));
                source = dynamic_cast<CCSpriteDisplayData *>(earlier->getDisplayData());
                if (source) {
                    break;
                }
            }
        }
        // Copied by value, because setDisplayData below replaces the entry's record, which source
        // may point to. With no sprite record found, the default offset is used.
        const CCBaseData skinData = source ? source->skinData : CCBaseData();
        skin->setSkinData(skinData);
        spriteData->skinData.copy(&skinData);
    } else if (dynamic_cast<CCParticleSystemQuad *>(display)) {
        displayData = new CCParticleDisplayData();
        displayData->autorelease();
        display->removeFromParentAndCleanup(true);
        if (m_pBone && m_pBone->getArmature()) {
            display->setParent(m_pBone->getArmature());
        }
    } else if (CCArmature *armature = dynamic_cast<CCArmature *>(display)) {
        displayData = new CCArmatureDisplayData();
        displayData->autorelease();
        displayData->displayName = armature->getName();
        armature->setParentBone(m_pBone);
    } else {
        // A null display also lands here, as the casts above give null for it; the entry then has
        // no node to show.
        displayData = new CCDisplayData();
        displayData->autorelease();
    }

    decoDisplay->setDisplay(display);
    decoDisplay->setDisplayData(displayData);
    refreshIfCurrent(index);
}

void CCDisplayManager::removeDisplay(int index)
{
    if (!validIndex(index)) {
        return;
    }
    // The list's retain keeps the current entry alive, so the entry is deselected before it is
    // removed; otherwise m_pCurrentDecoDisplay could be left pointing at a freed object.
    if (index == m_iCurrentDisplayIndex) {
        setCurrentDecorativeDisplay(nullptr);
        m_iCurrentDisplayIndex = -1;
    }
    m_pDecoDisplayList->removeObjectAtIndex(index);
}

void CCDisplayManager::changeDisplayWithIndex(int index, bool force)
{
    // An index past the list (from a key frame or a caller) names no display: ignored.
    if (index >= 0 && !validIndex(index)) {
        return;
    }
    // Stored before the equality test, so a call for the index already shown still updates the
    // flag.
    m_bForceChangeDisplay = force;
    if (index == m_iCurrentDisplayIndex) {
        return;
    }
    m_iCurrentDisplayIndex = index;
    if (index < 0) {
        if (m_pDisplayRenderNode) {
            m_pDisplayRenderNode->removeFromParentAndCleanup(true);
            setCurrentDecorativeDisplay(nullptr);
        }
        return;
    }
    setCurrentDecorativeDisplay(static_cast<CCDecorativeDisplay *>(m_pDecoDisplayList->objectAtIndex(index)));
}

void CCDisplayManager::setCurrentDecorativeDisplay(CCDecorativeDisplay *decoDisplay)
{
    if (m_pCurrentDecoDisplay && m_pCurrentDecoDisplay->getColliderDetector()) {
        m_pCurrentDecoDisplay->getColliderDetector()->setActive(false);
    }
    m_pCurrentDecoDisplay = decoDisplay;
    if (m_pCurrentDecoDisplay && m_pCurrentDecoDisplay->getColliderDetector()) {
        m_pCurrentDecoDisplay->getColliderDetector()->setActive(true);
    }

    // The old node is unlinked before the new one is read. When addDisplay has just replaced the
    // entry's node, the manager's own retain is what keeps the old node usable up to this release.
    if (m_pDisplayRenderNode) {
        if (dynamic_cast<CCArmature *>(m_pDisplayRenderNode) && m_pBone) {
            m_pBone->setChildArmature(nullptr);
        }
        m_pDisplayRenderNode->removeFromParentAndCleanup(true);
        m_pDisplayRenderNode->release();
        m_pDisplayRenderNode = nullptr;
    }

    m_pDisplayRenderNode = decoDisplay ? decoDisplay->getDisplay() : nullptr;
    if (!m_pDisplayRenderNode) {
        m_nDisplayType = DISPLAY_UNSET;
        return;
    }

    // An armature is linked both ways, as the bone's child and with the bone as its parent. This
    // follows the clearing above, so going from one armature to another leaves the new one set.
    if (CCArmature *armature = dynamic_cast<CCArmature *>(m_pDisplayRenderNode)) {
        if (m_pBone) {
            m_pBone->setChildArmature(armature);
        }
        armature->setParentBone(m_pBone);
    } else if (CCParticleSystemQuad *particles = dynamic_cast<CCParticleSystemQuad *>(m_pDisplayRenderNode)) {
        particles->resetSystem();
    }
    if (CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(m_pDisplayRenderNode)) {
        if (m_pBone) {
            rgba->setColor(m_pBone->getDisplayedColor());
            rgba->setOpacity(m_pBone->getDisplayedOpacity());
        }
    }
    m_pDisplayRenderNode->retain();
    // The flag belongs to the manager, not to the node, so a display hidden through setVisible
    // stays hidden when another entry is chosen.
    m_pDisplayRenderNode->setVisible(m_bVisible);
    m_nDisplayType = decoDisplay->getDisplayData() ? decoDisplay->getDisplayData()->displayType : DISPLAY_UNSET;
}

CCDecorativeDisplay *CCDisplayManager::getDecorativeDisplayByIndex(int index)
{
    if (!validIndex(index)) {
        return nullptr;
    }
    return static_cast<CCDecorativeDisplay *>(m_pDecoDisplayList->objectAtIndex(index));
}

void CCDisplayManager::setVisible(bool visible)
{
    if (!m_pDisplayRenderNode) {
        return;
    }
    m_bVisible = visible;
    m_pDisplayRenderNode->setVisible(visible);
}

bool CCDisplayManager::containPoint(CCPoint &point)
{
    if (!m_bVisible || m_iCurrentDisplayIndex < 0 || !m_pCurrentDecoDisplay) {
        return false;
    }
    // Only a sprite record can be hit, and the cast below also turns down an entry whose node is
    // missing or is not a sprite. The value of out is not passed on to the caller.
    CCDisplayData *data = m_pCurrentDecoDisplay->getDisplayData();
    if (!data || data->displayType != DISPLAY_SPRITE) {
        return false;
    }
    CCSprite *sprite = dynamic_cast<CCSprite *>(m_pCurrentDecoDisplay->getDisplay());
    CCPoint out;
    return sprite && isSpriteContainPoint(sprite, point, out);
}

bool CCDisplayManager::containPoint(float x, float y)
{
    CCPoint point(x, y);
    return containPoint(point);
}

CCSize CCDisplayManager::getContentSize()
{
    return m_pDisplayRenderNode ? m_pDisplayRenderNode->getContentSize() : CCSize(0, 0);
}

CCRect CCDisplayManager::getBoundingBox()
{
    return m_pDisplayRenderNode ? m_pDisplayRenderNode->boundingBox() : CCRect(0, 0, 0, 0);
}

CCPoint CCDisplayManager::getAnchorPoint()
{
    return m_pDisplayRenderNode ? m_pDisplayRenderNode->getAnchorPoint() : CCPoint(0, 0);
}

CCPoint CCDisplayManager::getAnchorPointInPoints()
{
    return m_pDisplayRenderNode ? m_pDisplayRenderNode->getAnchorPointInPoints() : CCPoint(0, 0);
}

} // namespace extension
} // namespace tern2d
