/*
 * Turns display records into the nodes that show them and carries the bone's pose into those nodes
 * on each update. The add path copies the given record, stores the copy in the decorative display
 * and builds the node from it; the create path starts from a record already stored there. Both
 * choose by displayType, and a kind without a case builds nothing. updateDisplay later works on
 * the bone's current render node and then moves the collider that belongs to it.
 */
#include "Studio/Armature/display/CCDisplayFactory.h"

#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/CCBone.h"
#include "Studio/Armature/display/CCSkin.h"
#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "Studio/Armature/utils/CCTransformHelp.h"
#include "particle_nodes/CCParticleSystemQuad.h"

namespace tern2d {
namespace extension {

namespace {

// From this data version on, a sprite takes its skin transform from its own display record; below
// it, from the bone's rest transform.
constexpr float kSkinDataVersion = 0.3f;

// The record is autoreleased, so it lasts only if something retains it; here setDisplayData does.
template <class T> T *newRecord()
{
    T *record = new T();
    record->autorelease();
    return record;
}

} // namespace

// Cuts at the last dot only: "hero.arm.png" gives "hero.arm", and a name without a dot comes back
// whole.
std::string armatureTextureName(const std::string &displayName)
{
    const size_t dot = displayName.rfind('.');
    return dot == std::string::npos ? displayName : displayName.substr(0, dot);
}

void CCDisplayFactory::addDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay, CCDisplayData *displayData)
{
    if (!displayData) {
        return;
    }
    switch (displayData->displayType) {
    case DISPLAY_SPRITE:
        addSpriteDisplay(bone, decoDisplay, displayData);
        break;
    case DISPLAY_ARMATURE:
        addArmatureDisplay(bone, decoDisplay, displayData);
        break;
    case DISPLAY_PARTICLE:
        addParticleDisplay(bone, decoDisplay, displayData);
        break;
    default:
        break;
    }
}

void CCDisplayFactory::createDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay)
{
    CCDisplayData *data = decoDisplay->getDisplayData();
    if (!data) {
        return;
    }
    switch (data->displayType) {
    case DISPLAY_SPRITE:
        createSpriteDisplay(bone, decoDisplay);
        break;
    case DISPLAY_ARMATURE:
        createArmatureDisplay(bone, decoDisplay);
        break;
    case DISPLAY_PARTICLE:
        createParticleDisplay(bone, decoDisplay);
        break;
    default:
        break;
    }
}

// A sprite needs placing only when the pose is dirty, while child armatures and particles run on
// every call because dt advances them even if the bone stands still. Without a render node nothing
// is done, the collider included.
void CCDisplayFactory::updateDisplay(CCBone *bone, float dt, bool dirty)
{
    CCNode *display = bone->getDisplayRenderNode();
    if (!display) {
        return;
    }
    switch (bone->getDisplayRenderNodeType()) {
    case DISPLAY_SPRITE:
        if (dirty) {
            static_cast<CCSkin *>(display)->updateArmatureTransform();
        }
        break;
    case DISPLAY_ARMATURE: {
        CCArmature *armature = static_cast<CCArmature *>(display);
        armature->sortAllChildren();
        armature->update(dt);
        break;
    }
    case DISPLAY_PARTICLE:
        updateParticleDisplay(bone, display, dt);
        break;
    default:
        display->setAdditionalTransform(bone->nodeToArmatureTransform());
        break;
    }

    // Comes after the switch so that the collider reads the transform the display was given in
    // this update.
    CCDecorativeDisplay *current = bone->getDisplayManager()->getCurrentDecorativeDisplay();
    if (dirty && current && current->getColliderDetector()) {
        CCAffineTransform t = display->nodeToParentTransform();
        // The translation is replaced by the anchor's position in the parent, so the transform's
        // origin falls on the anchor. For an unscaled, unrotated node at translation (100, 50)
        // with its anchor at (10, 20), it becomes (110, 70).
        const CCPoint anchor = CCPointApplyAffineTransform(display->getAnchorPointInPoints(), t);
        t.tx = anchor.x;
        t.ty = anchor.y;
        CCArmature *armature = bone->getArmature();
        // Concatenation applies the display's transform first and the armature's second, which
        // gives the space of the armature's parent.
        CCAffineTransform space = armature ? CCAffineTransformConcat(t, armature->nodeToParentTransform()) : t;
        current->getColliderDetector()->updateTransform(space);
    }
}

// ---- Sprites ------------------------------------------------------------------------------------------------

void CCDisplayFactory::addSpriteDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay, CCDisplayData *displayData)
{
    CCSpriteDisplayData *record = newRecord<CCSpriteDisplayData>();
    record->copy(displayData);
    decoDisplay->setDisplayData(record);
    createSpriteDisplay(bone, decoDisplay);
}

void CCDisplayFactory::createSpriteDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay)
{
    CCDisplayData *record = decoDisplay->getDisplayData();
    const std::string textureName = armatureTextureName(record->displayName);
    // Any extension in the record is replaced by .png, so "arm" and "arm.psd" both ask for the
    // frame "arm.png". An empty name gives a skin without a frame.
    CCSkin *skin = textureName.empty() ? CCSkin::create()
                                       : CCSkin::createWithSpriteFrameName((textureName + ".png").c_str());
    // Stored before the null test, so a failed creation also clears the node that was shown
    // before.
    decoDisplay->setDisplay(skin);
    if (!skin) {
        return;
    }
    skin->setBone(bone);
    initSpriteDisplay(bone, decoDisplay, record->displayName.c_str(), skin);

    CCArmature *armature = bone ? bone->getArmature() : nullptr;
    if (armature) {
        CCArmatureData *data = armature->getArmatureData();
        CCSpriteDisplayData *spriteRecord = dynamic_cast<CCSpriteDisplayData *>(record);
        // With the default version of 0.1 the bone's data is used, and so it is when the armature
        // has no data or the record is no sprite record. The bone cannot be null here, since the
        // armature was reached through it.
        if (data && data->dataVersion >= kSkinDataVersion && spriteRecord) {
            skin->setSkinData(spriteRecord->skinData);
        } else if (bone->getBoneData()) {
            skin->setSkinData(*bone->getBoneData());
        }
    }
}

void CCDisplayFactory::initSpriteDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay, const char *displayName,
                                         CCSkin *skin)
{
    const std::string textureName = armatureTextureName(displayName ? displayName : "");
    // Texture data is looked up without the extension, unlike the sprite frame. If there is none,
    // the skin keeps its anchor and no detector is made.
    CCTextureData *textureData =
        CCArmatureDataManager::sharedArmatureDataManager()->getTextureData(textureName.c_str());
    if (!textureData) {
        return;
    }
    skin->setAnchorPoint(CCPoint(textureData->pivotX, textureData->pivotY));
    if (textureData->contourDataList.count() > 0) {
        CCColliderDetector *detector = CCColliderDetector::create(bone);
        detector->addContourDataList(&textureData->contourDataList);
        decoDisplay->setColliderDetector(detector);
    }
}

// ---- Child armatures ----------------------------------------------------------------------------------------

void CCDisplayFactory::addArmatureDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay,
                                          CCDisplayData *displayData)
{
    CCArmatureDisplayData *record = newRecord<CCArmatureDisplayData>();
    record->copy(displayData);
    decoDisplay->setDisplayData(record);
    createArmatureDisplay(bone, decoDisplay);
}

void CCDisplayFactory::createArmatureDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay)
{
    // Null for an unknown name or one that would nest the armature in itself: the entry shows nothing.
    decoDisplay->setDisplay(CCArmature::create(decoDisplay->getDisplayData()->displayName.c_str(), bone));
}

// ---- Particles ----------------------------------------------------------------------------------------------

void CCDisplayFactory::addParticleDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay,
                                          CCDisplayData *displayData)
{
    CCParticleDisplayData *record = newRecord<CCParticleDisplayData>();
    record->copy(displayData);
    decoDisplay->setDisplayData(record);
    createParticleDisplay(bone, decoDisplay);
}

void CCDisplayFactory::createParticleDisplay(CCBone *bone, CCDecorativeDisplay *decoDisplay)
{
    CCParticleSystemQuad *system = CCParticleSystemQuad::create(decoDisplay->getDisplayData()->displayName.c_str());
    if (system) {
        system->removeFromParentAndCleanup(true);
        // The armature becomes the parent without the system being added to its children;
        // updateDisplay is what drives it.
        if (bone && bone->getArmature()) {
            system->setParent(bone->getArmature());
        }
    }
    decoDisplay->setDisplay(system);
}

// Splits the bone's matrix into separate values and passes on only position and scale, then
// advances the particles by dt.
void CCDisplayFactory::updateParticleDisplay(CCBone *bone, CCNode *display, float dt)
{
    CCBaseData node;
    CCTransformHelp::matrixToNode(bone->nodeToArmatureTransform(), node);
    display->setPosition(CCPoint(node.x, node.y));
    display->setScaleX(node.scaleX);
    display->setScaleY(node.scaleY);
    display->update(dt);
}

} // namespace extension
} // namespace tern2d
