/*
 * Builds a skeleton of bones from named records in the shared data store, then animates, measures
 * and draws it. init looks up the records, makes parent bones before their children, poses them
 * from the first movement and measures the result. On stage, update steps the player and then the
 * top bones, while visit sorts the children and draws them. Drawing gathers skin quads in a
 * pending atlas that is handed into nested armatures and back, so consecutive skins on one texture
 * go out together. Bones sit flat among the node's children and in a dictionary by name; their
 * hierarchy is kept apart, in the top bone list and the bones' own child lists.
 */
#include "Studio/Armature/CCArmature.h"

#include <cmath>
#include <vector>

#include "Studio/Armature/animation/CCTween.h"
#include "Studio/Armature/display/CCSkin.h"
#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "effects/CCGrid.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

namespace tern2d {
namespace extension {

namespace {

constexpr const char *kNewArmatureName = "new_armature";
// Nesting deeper than this is taken for a cycle through names the walk cannot see.
constexpr int kMaxNestingDepth = 32;

// Children of an armature may also be plain nodes. The checked cast gives null for those, which is
// how drawing, bounds and hit tests tell them from bones.
CCBone *boneOf(CCObject *object)
{
    return dynamic_cast<CCBone *>(object);
}

} // namespace

CCArmature *CCArmature::create()
{
    return create(nullptr, nullptr);
}

CCArmature *CCArmature::create(const char *name)
{
    return create(name, nullptr);
}

CCArmature *CCArmature::create(const char *name, CCBone *parentBone)
{
    CCArmature *armature = new CCArmature();
    if (armature->init(name, parentBone)) {
        armature->autorelease();
        return armature;
    }
    // The object has not been autoreleased yet at this point, so a plain delete is the matching
    // way to end it.
    delete armature;
    return nullptr;
}

CCArmature::CCArmature() = default;

CCArmature::~CCArmature()
{
    // Particle displays point at this armature as their parent without being its children: they must not
    // reach back into it while it goes.
    if (m_pBoneDic) {
        CCDICT_FOREACH(m_pBoneDic, element)
        {
            CCBone *bone = static_cast<CCBone *>(element->getObject());
            for (CCObject *object : *bone->getDisplayManager()->getDecorativeDisplayList()) {
                CCNode *display = static_cast<CCDecorativeDisplay *>(object)->getDisplay();
                if (display && display->getParent() == this) {
                    display->setParent(nullptr);
                }
            }
            // A bone that someone else retains outlives the armature, so its back pointer is
            // cleared here.
            bone->setArmature(nullptr);
        }
        m_pBoneDic->removeAllObjects();
        m_pBoneDic->release();
    }
    CC_SAFE_RELEASE(m_pTopBoneList);
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pTextureAtlasDic);
    CC_SAFE_RELEASE(m_pArmatureData);
}

bool CCArmature::init()
{
    return init(nullptr);
}

bool CCArmature::init(const char *name, CCBone *parentBone)
{
    // Must be set before the name is processed: the nesting check in init walks outwards from this
    // bone.
    m_pParentBone = parentBone;
    return init(name);
}

// Climbs from the parent bone to its armature, then to that armature's own parent bone, and so on.
// With "hand" shown inside "arm" and "arm" inside "body", making another "body" under a bone of
// "hand" compares hand, arm, body and returns true at the third. Without a parent bone the answer
// is false.
bool CCArmature::nestsItself(const std::string &name, CCBone *parentBone)
{
    int depth = 0;
    for (CCBone *bone = parentBone; bone; ++depth) {
        CCArmature *outer = bone->getArmature();
        if (!outer) {
            break;
        }
        if (outer->getName() == name || depth >= kMaxNestingDepth) {
            return true;
        }
        bone = outer->getParentBone();
    }
    return false;
}

bool CCArmature::init(const char *name)
{
    if (!CCNodeRGBA::init()) {
        return false;
    }
    // init may run again on a living armature; the children of the earlier run go first, before
    // the containers are replaced.
    removeAllChildren();

    CC_SAFE_RELEASE(m_pAnimation);
    m_pAnimation = new CCArmatureAnimation();
    m_pAnimation->init(this);

    CC_SAFE_RELEASE(m_pBoneDic);
    m_pBoneDic = new CCDictionary();
    CC_SAFE_RELEASE(m_pTopBoneList);
    m_pTopBoneList = new CCArray();
    CC_SAFE_RELEASE(m_pTextureAtlasDic);
    m_pTextureAtlasDic = new CCDictionary();

    m_sBlendFunc = {1, 771};
    m_strName = name ? name : "";

    CCArmatureDataManager *store = CCArmatureDataManager::sharedArmatureDataManager();
    if (!m_strName.empty()) {
        CCArmatureData *armatureData = store->getArmatureData(m_strName.c_str());
        CCAnimationData *animationData = store->getAnimationData(m_strName.c_str());
        // A name the store lacks builds nothing; a child armature display that names an armature enclosing
        // it would recurse without end.
        if (!armatureData || !animationData) {
            CCLog("CCArmature::init: no armature named \"%s\"", m_strName.c_str());
            return false;
        }
        if (nestsItself(m_strName, m_pParentBone)) {
            CCLog("CCArmature::init: \"%s\" would contain itself as a display", m_strName.c_str());
            return false;
        }
        // Both records are in place before the first createBone call, which reads bone data from
        // the armature record.
        m_pAnimation->setAnimationData(animationData);
        setArmatureData(armatureData);

        // Frame 0 of the first movement supplies the starting pose. An animation without movements
        // gives null here, and the bones are then created but not posed.
        CCMovementData *firstMovement =
            animationData->movementNames.empty() ? nullptr
                                                 : animationData->getMovement(animationData->movementNames[0].c_str());
        // Keys first: creating bones never edits the record, but the walk should not depend on that.
        std::vector<std::string> boneNames;
        CCDICT_FOREACH((&armatureData->boneDataDictionary), element)
        {
            boneNames.push_back(element->getStrKey());
        }
        for (const std::string &boneName : boneNames) {
            // The dictionary may yield a child before its parent. createBone then makes the parent
            // as well, and when the parent's own name comes up it returns the existing bone, which
            // is posed below like the others.
            CCBone *bone = createBone(boneName.c_str());
            if (!bone || !firstMovement) {
                continue;
            }
            CCMovementBoneData *track = firstMovement->getMovementBoneData(bone->getName().c_str());
            // A bone with no track or no keys in the first movement keeps the state createBone
            // left it in.
            if (track && track->frameList.count() > 0) {
                CCFrameData *frame = track->getFrameData(0);
                bone->getTweenData()->copy(frame);
                bone->changeDisplayWithIndex(frame->displayIndex, false);
            }
        }
        // A zero step brings the bones into the starting pose without advancing time. It has to
        // come before the measuring below, which takes its box from the displays as they are then
        // placed.
        update(0);
        updateOffsetPoint();
    } else {
        m_strName = kNewArmatureName;
        // Without a name the armature gets a blank record and no bones; they can be added
        // afterwards through addBone.
        CCArmatureData *armatureData = new CCArmatureData();
        armatureData->init();
        armatureData->name = m_strName;
        CCAnimationData *animationData = new CCAnimationData();
        animationData->name = m_strName;
        store->addArmatureData(m_strName.c_str(), armatureData, "");
        store->addAnimationData(m_strName.c_str(), animationData, "");
        setArmatureData(armatureData);
        m_pAnimation->setAnimationData(animationData);
        // Only the references from new are given up here, after setArmatureData has retained the
        // armature record.
        armatureData->release();
        animationData->release();
    }

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void CCArmature::setArmatureData(CCArmatureData *data)
{
    if (data == m_pArmatureData) {
        return;
    }
    // The new record is retained before the old one is released, in case the old one holds the
    // last reference to it.
    CC_SAFE_RETAIN(data);
    CC_SAFE_RELEASE(m_pArmatureData);
    m_pArmatureData = data;
}

// ---- The bone tree ------------------------------------------------------------------------------------------

CCBone *CCArmature::createBone(const char *boneName)
{
    // Returns the bone of that name, making it and any ancestors still lacking by recursion. Null
    // means no name was given or the armature record has no such bone.
    if (!boneName) {
        return nullptr;
    }
    if (CCBone *existing = getBone(boneName)) {
        return existing;
    }
    CCBoneData *boneData = m_pArmatureData ? m_pArmatureData->getBoneData(boneName) : nullptr;
    if (!boneData) {
        return nullptr;
    }
    // A bone whose parent names itself, directly or round a loop, would never finish: it becomes a top bone.
    std::string parentName = boneData->parentName;
    if (!parentName.empty()) {
        CCBoneData *ancestor = boneData;
        // Follows the parent names upwards. If A names B and B names A, creating A finds its own
        // name on B and makes A a top bone; B later gets the same treatment. The depth limit
        // covers a chain that runs into a loop without being part of it: with three records, C
        // naming A in that loop never meets "C" again, and the walk gives up at depth 4.
        for (int depth = 0; ancestor && !ancestor->parentName.empty(); ++depth) {
            if (ancestor->parentName == boneName || depth > static_cast<int>(m_pArmatureData->boneDataDictionary.count())) {
                parentName.clear();
                break;
            }
            ancestor = m_pArmatureData->getBoneData(ancestor->parentName.c_str());
        }
    }

    CCBone *bone = nullptr;
    if (!parentName.empty()) {
        // The parent has to be in the dictionary before addBone looks it up. If the record names a
        // parent that has no data, this call makes nothing and addBone files the bone as a top
        // bone.
        createBone(parentName.c_str());
        bone = CCBone::create(boneName);
        addBone(bone, parentName.c_str());
    } else {
        bone = CCBone::create(boneName);
        addBone(bone, "");
    }
    bone->setBoneData(boneData);
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    return bone;
}

// Enters the bone in the dictionary and among the node's children, and in exactly one place of the
// hierarchy: the parent's child list, or the top bone list when the parent name is null, empty or
// unknown. Adding a bone that is already registered under its name does nothing.
void CCArmature::addBone(CCBone *bone, const char *parentName)
{
    // An armature made without init has no bone containers: it takes no bones.
    if (!bone || !m_pBoneDic || !m_pTopBoneList || getBone(bone->getName().c_str()) == bone) {
        return;
    }
    CCBone *parent = parentName && *parentName ? getBone(parentName) : nullptr;
    if (parent) {
        parent->addChildBone(bone);
    } else {
        m_pTopBoneList->addObject(bone);
    }
    bone->setArmature(this);
    m_pBoneDic->setObject(bone, bone->getName());
    addChild(bone);
}

CCBone *CCArmature::getBone(const char *name) const
{
    if (!name || !m_pBoneDic) {
        return nullptr;
    }
    return static_cast<CCBone *>(m_pBoneDic->objectForKey(std::string(name)));
}

void CCArmature::removeBone(CCBone *bone, bool recursion)
{
    if (!bone || !m_pBoneDic || !m_pTopBoneList) {
        return;
    }
    // The lists cleared below may hold the last references, and the bone's name and tween are
    // still needed on the way, so it is kept alive until the end.
    bone->retain();
    // The player must not step a tween whose bone may be gone before its next update.
    if (m_pAnimation) {
        m_pAnimation->getTweenList()->removeObject(bone->getTween());
    }
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    if (m_pTopBoneList->containsObject(bone)) {
        m_pTopBoneList->removeObject(bone);
    }
    m_pBoneDic->removeObjectForKey(bone->getName());
    removeChild(bone, true);
    bone->release();
}

// Takes the bone from its old parent, then files it anew. A null name stops after the detaching; a
// name that finds no bone, or finds the bone itself, makes it a top bone. Dictionary and children
// stay untouched, since they do not depend on the hierarchy.
void CCArmature::changeBoneParent(CCBone *bone, const char *parentName)
{
    if (!bone || !m_pTopBoneList) {
        return;
    }
    if (CCBone *oldParent = bone->getParentBone()) {
        if (oldParent->getChildBones()) {
            oldParent->getChildBones()->removeObject(bone);
        }
        bone->setParentBone(nullptr);
    }
    if (!parentName) {
        return;
    }
    CCBone *parent = getBone(parentName);
    if (parent && parent != bone) {
        parent->addChildBone(bone);
        if (m_pTopBoneList->containsObject(bone)) {
            m_pTopBoneList->removeObject(bone);
        }
    } else if (!m_pTopBoneList->containsObject(bone)) {
        m_pTopBoneList->addObject(bone);
    }
}

void CCArmature::setParentBone(CCBone *parentBone)
{
    m_pParentBone = parentBone;
    if (!m_pBoneDic) {
        return;
    }
    // The field is changed first, so a bone that looks at its armature during this call already
    // sees the new parent bone.
    CCDICT_FOREACH(m_pBoneDic, element)
    {
        static_cast<CCBone *>(element->getObject())->setArmature(this);
    }
}

CCArmature *CCArmature::getRootArmature()
{
    // An armature that is nobody's display is its own root. The climb is limited to
    // kMaxNestingDepth steps, so it ends even if parent bones form a ring.
    CCArmature *root = this;
    for (int depth = 0; depth < kMaxNestingDepth && root->m_pParentBone && root->m_pParentBone->getArmature();
         ++depth) {
        root = root->m_pParentBone->getArmature();
    }
    return root;
}

// ---- Per frame ----------------------------------------------------------------------------------------------

void CCArmature::update(float dt)
{
    // A node moved since the last frame marks the armature transform dirty here, before the bones run:
    // batched skins carry this transform and must follow it in the same frame.
    nodeToParentTransform();
    // The player runs before the bones, so they are updated with this frame's animation state and
    // not the previous one.
    if (m_pAnimation) {
        m_pAnimation->update(dt);
    }
    if (m_pTopBoneList) {
        for (CCObject *object : *m_pTopBoneList) {
            static_cast<CCBone *>(object)->update(dt);
        }
    }
    // Cleared only after the bones have run, because they need to see that the armature moved.
    m_bArmatureTransformDirty = false;
}

void CCArmature::onEnter()
{
    CCNodeRGBA::onEnter();
    // The scheduler drives update only between entering and leaving the stage.
    scheduleUpdate();
}

void CCArmature::onExit()
{
    CCNodeRGBA::onExit();
    unscheduleUpdate();
}

// ---- Transform and bounds -----------------------------------------------------------------------------------

CCAffineTransform CCArmature::nodeToParentTransform()
{
    // The cached matrix is returned while nothing has changed, and the armature's own dirty flag
    // is then left alone.
    if (!m_bTransformDirty) {
        return m_sTransform;
    }
    // This flag outlasts m_bTransformDirty, which is cleared at the end of this method: it stays
    // up until update has passed the bones, even if the matrix was asked for earlier in the frame.
    m_bArmatureTransformDirty = true;

    float x = m_obPosition.x;
    float y = m_obPosition.y;
    const float ax = m_obAnchorPointInPoints.x;
    const float ay = m_obAnchorPointInPoints.y;
    if (m_bIgnoreAnchorPointForPosition) {
        x += ax;
        y += ay;
    }

    float cosX = 1, sinX = 0, cosY = 1, sinY = 0;
    if (m_fRotationX != 0 || m_fRotationY != 0) {
        // Rotation is given in degrees and turns clockwise, hence the negated angle in the sines.
        // At 90 on both axes and scale 1 the cosines are 0 and the sines -1, so the point (1, 0)
        // goes to (0, -1).
        const float rx = m_fRotationX * 0.017453292f;
        const float ry = m_fRotationY * 0.017453292f;
        cosX = std::cos(rx);
        sinX = std::sin(-rx);
        cosY = std::cos(ry);
        sinY = std::sin(-ry);
    }

    // The offset keeps the data's origin at the node position whatever the anchor point.
    x += cosY * m_fScaleX * m_pOffsetPoint.x - sinX * m_fScaleY * m_pOffsetPoint.y;
    y += sinY * m_fScaleX * m_pOffsetPoint.x + cosX * m_fScaleY * m_pOffsetPoint.y;

    const bool needsSkew = m_fSkewX != 0 || m_fSkewY != 0;
    // Without skew the anchor can be folded straight into x and y. At scale 2 without rotation, an
    // offset of (20, 10) has just added (40, 20); an anchor at the same point takes (40, 20) away
    // again, and the data's origin lands on the node position.
    if (!needsSkew && (ax != 0 || ay != 0)) {
        x += -cosY * m_fScaleX * ax + sinX * m_fScaleY * ay;
        y += -sinY * m_fScaleX * ax - cosX * m_fScaleY * ay;
    }

    m_sTransform = CCAffineTransformMake(cosY * m_fScaleX, sinY * m_fScaleX, -sinX * m_fScaleY, cosX * m_fScaleY, x, y);

    if (needsSkew) {
        // The skew is applied to points before scale and rotation. The anchor shift must in turn
        // come before the skew, so in this case it is left out above and put in front of the
        // combined matrix.
        const CCAffineTransform skew = CCAffineTransformMake(1.0f, std::tan(m_fSkewY * 0.017453292f),
                                                             std::tan(m_fSkewX * 0.017453292f), 1.0f, 0.0f, 0.0f);
        m_sTransform = CCAffineTransformConcat(skew, m_sTransform);
        if (ax != 0 || ay != 0) {
            m_sTransform = CCAffineTransformTranslate(m_sTransform, -ax, -ay);
        }
    }

    if (m_bAdditionalTransformDirty) {
        // Applied after the armature's own transform, so it works in the parent's space.
        m_sTransform = CCAffineTransformConcat(m_sTransform, m_sAdditionalTransform);
        m_bAdditionalTransformDirty = false;
    }
    m_bTransformDirty = false;
    return m_sTransform;
}

void CCArmature::updateOffsetPoint()
{
    // On a fresh armature, still at the origin and unscaled, the box is in the data's own
    // coordinates. A box at (-20, -10) of size 80 by 40 gives an offset of (20, 10) and an anchor
    // of (0.25, 0.25).
    const CCRect rect = boundingBox();
    setContentSize(rect.size);
    m_pOffsetPoint = CCPoint(-rect.origin.x, -rect.origin.y);
    // An empty box would divide by zero, so the anchor then stays as it was.
    if (rect.size.width != 0 && rect.size.height != 0) {
        setAnchorPoint(CCPoint(m_pOffsetPoint.x / rect.size.width, m_pOffsetPoint.y / rect.size.height));
    }
}

CCRect CCArmature::boundingBox()
{
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The first usable box sets the limits outright. Boxes spanning 10 to 30 and 50 to 70 give 10
    // to 70; starting from the zeros above would wrongly pull in the origin and give 0 to 70.
    bool first = true;
    CCRect box(0, 0, 0, 0);
    if (m_pChildren) {
        for (CCObject *object : *m_pChildren) {
            CCBone *bone = boneOf(object);
            if (!bone) {
                continue;
            }
            const CCRect r = bone->getDisplayManager()->getBoundingBox();
            // A display without area has nothing to show, yet its corner could still stretch the
            // union.
            if (r.size.width == 0 || r.size.height == 0) {
                continue;
            }
            if (first) {
                minX = r.getMinX();
                minY = r.getMinY();
                maxX = r.getMaxX();
                maxY = r.getMaxY();
                first = false;
            } else {
                minX = std::min(minX, r.getMinX());
                minY = std::min(minY, r.getMinY());
                maxX = std::max(maxX, r.getMaxX());
                maxY = std::max(maxY, r.getMaxY());
            }
            box.setRect(minX, minY, maxX - minX, maxY - minY);
        }
    }
    // The union is in armature space and the result in the parent's. Plain child nodes are not
    // counted, and without any usable bone box an empty one is transformed.
    return CCRectApplyAffineTransform(box, nodeToParentTransform());
}

CCBone *CCArmature::getBoneAtPoint(float x, float y)
{
    if (!m_pChildren) {
        return nullptr;
    }
    // Goes backwards because draw goes forwards: where displays overlap, the bone drawn last, and
    // so on top, is found first.
    for (int i = static_cast<int>(m_pChildren->count()) - 1; i >= 0; --i) {
        CCBone *bone = boneOf(m_pChildren->objectAtIndex(i));
        if (bone && bone->getDisplayManager()->containPoint(x, y)) {
            return bone;
        }
    }
    return nullptr;
}

// ---- Drawing ------------------------------------------------------------------------------------------------

CCTextureAtlas *CCArmature::getTexureAtlasWithTexture(CCTexture2D *texture)
{
    // The outermost armature decides, or its batch node if it has one, so that nested skins on one
    // texture end up in the same atlas and can be drawn together.
    if (m_pParentBone && m_pParentBone->getArmature()) {
        return m_pParentBone->getArmature()->getTexureAtlasWithTexture(texture);
    }
    if (m_pBatchNode) {
        return m_pBatchNode->getTexureAtlasWithTexture(texture);
    }
    if (!texture || !m_pTextureAtlasDic) {
        return nullptr;
    }
    // One atlas per texture, keyed by the GL texture name. It starts with room for 4 quads, and
    // draw doubles that when it is full.
    const long key = static_cast<long>(texture->getName());
    CCTextureAtlas *atlas = static_cast<CCTextureAtlas *>(m_pTextureAtlasDic->objectForKey(key));
    if (!atlas) {
        atlas = CCTextureAtlas::createWithTexture(texture, 4);
        if (atlas) {
            m_pTextureAtlasDic->setObject(atlas, key);
        }
    }
    return atlas;
}

void CCArmature::visit()
{
    if (!m_bVisible) {
        return;
    }
    // Pushed after the visibility test, so each push meets its pop at the end.
    kmGLPushMatrix();
    CCGridBase *grid = m_pGrid && m_pGrid->isActive() ? m_pGrid : nullptr;
    if (grid) {
        grid->beforeDraw();
    }
    // Batched skins already carry this armature's transform (they are in the batch node's space), and so
    // must every flush of the shared atlases: the matrix stays the batch node's.
    if (!m_pBatchNode) {
        transform();
    }
    // draw walks the children in list order, so they must be sorted before it runs.
    sortAllChildren();
    draw();
    m_uOrderOfArrival = 0;
    if (grid) {
        grid->afterDraw(this);
    }
    kmGLPopMatrix();
}

// Sets the state that atlas flushes rely on. draw repeats it after each plain node, since a node's
// own visit may leave another shader or blend function active.
void CCArmature::setupDraw()
{
    ccGLEnable(m_eGLServerState);
    if (m_pShaderProgram) {
        m_pShaderProgram->use();
        m_pShaderProgram->setUniformsForBuiltins();
    }
    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
}

// Draws the pending quads and empties the atlas. The pointer stays set, so following skins on the
// same texture start a new run in it.
void CCArmature::flushAtlas()
{
    if (m_pAtlas) {
        m_pAtlas->drawQuads();
        m_pAtlas->removeAllQuads();
    }
}

void CCArmature::visitPlainNode(CCNode *node)
{
    // Nested armatures are entered through draw and not visit, so only the outermost one can have
    // put its transform on the matrix stack. Its batch node therefore decides which matrix is
    // current.
    CCArmature *root = getRootArmature();
    if (!root->getBatchNode()) {
        node->visit();
        return;
    }
    // Under a batch node the matrix is the batch node's; the node lives in the outer armature's space.
    kmGLPushMatrix();
    root->transform();
    node->visit();
    kmGLPopMatrix();
}

void CCArmature::draw()
{
    // Only an outermost, unbatched armature sets up the state and flushes at the end. Otherwise
    // the run stays pending for the enclosing armature or batch node to continue.
    const bool topLevel = !m_pParentBone && !m_pBatchNode;
    if (topLevel) {
        // Nothing is pending at the start of a top-level draw, and the atlas left from the last one may
        // have belonged to a batch node since gone.
        m_pAtlas = nullptr;
        setupDraw();
    }
    if (!m_pChildren) {
        return;
    }
    for (CCObject *object : *m_pChildren) {
        CCNode *child = static_cast<CCNode *>(object);
        CCBone *bone = boneOf(child);
        if (!bone) {
            // Quads still pending belong below this node, so they have to be drawn before it.
            flushAtlas();
            visitPlainNode(child);
            setupDraw();
            continue;
        }
        CCNode *node = bone->getDisplayRenderNode();
        if (!node) {
            continue;
        }
        switch (bone->getDisplayRenderNodeType()) {
        case DISPLAY_ARMATURE: {
            // The child armature writes into the same atlases and continues the pending run: it flushes it
            // when its first skin uses another atlas, and leaves its own last atlas for this one.
            CCArmature *armature = static_cast<CCArmature *>(node);
            armature->setTextureAtlas(m_pAtlas);
            armature->draw();
            m_pAtlas = armature->getTextureAtlas();
            break;
        }
        case DISPLAY_SPRITE: {
            CCSkin *skin = static_cast<CCSkin *>(node);
            CCTextureAtlas *atlas = skin->getTextureAtlas();
            if (!atlas) {
                break;
            }
            const ccBlendFunc blend = bone->getBlendFunc();
            const bool blendDiffers = blend.src != m_sBlendFunc.src || blend.dst != m_sBlendFunc.dst;
            // A run can hold just one atlas and one blend function. If bones A and B share both
            // and C blends differently, A and B are drawn here before C is queued; C is then
            // flushed alone with its own function below, and the armature's is restored for
            // whatever follows.
            if (m_pAtlas && (atlas != m_pAtlas || blendDiffers)) {
                flushAtlas();
            }
            m_pAtlas = atlas;
            // Makes room before the skin writes its quad: a full atlas of 4 grows to 8.
            if (m_pAtlas->getCapacity() == m_pAtlas->getTotalQuads() &&
                !m_pAtlas->resizeCapacity(m_pAtlas->getCapacity() * 2)) {
                return;
            }
            skin->updateTransform();
            if (blendDiffers) {
                ccGLBlendFunc(blend.src, blend.dst);
                flushAtlas();
                ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
            }
            break;
        }
        default:
            // Other displays draw themselves, so they interrupt the run just as plain child nodes
            // do.
            flushAtlas();
            visitPlainNode(node);
            setupDraw();
            break;
        }
    }
    if (topLevel) {
        // The last run has no later skin to trigger its flush.
        flushAtlas();
    }
}

void CCArmature::drawContour()
{
    if (!m_pBoneDic) {
        return;
    }
    CCDICT_FOREACH(m_pBoneDic, element)
    {
        CCArray *bodies = static_cast<CCBone *>(element->getObject())->getColliderBodyList();
        if (!bodies) {
            continue;
        }
        for (CCObject *object : *bodies) {
            CCArray *vertices = static_cast<ColliderBody *>(object)->getCalculatedVertexList();
            // ccDrawPoly needs the points in one contiguous array, so each body's vertex objects
            // are copied out. The last argument closes the outline: three vertices give three
            // edges.
            std::vector<CCPoint> points;
            for (CCObject *vertex : *vertices) {
                const CCContourVertex2 *v = static_cast<CCContourVertex2 *>(vertex);
                points.emplace_back(v->x, v->y);
            }
            if (!points.empty()) {
                ccDrawPoly(points.data(), static_cast<unsigned int>(points.size()), true);
            }
        }
    }
}

} // namespace extension
} // namespace tern2d
