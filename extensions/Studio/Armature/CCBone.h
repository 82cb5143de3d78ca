// One bone of an armature: composes its armature-space transform from its animated values (tween data),
// its record, its node properties and its parent bone, and hands the result and the armature's colour
// to its current display.
#pragma once

#include "Studio/Armature/datas/CCDatas.h"
#include "Studio/Armature/display/CCDisplayManager.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCAffineTransform.h"

namespace tern2d {
namespace extension {

class CCArmature;
class CCTween;

class CCBone : public CCNodeRGBA
{
public:
    static CCBone *create();
    static CCBone *create(const char *name);

    CCBone();
    ~CCBone() override;

    bool init() override;
    virtual bool init(const char *name);

    // Takes the record's name and z order and rebuilds the display list from it.
    virtual void setBoneData(CCBoneData *boneData);
    virtual CCBoneData *getBoneData() { return m_pBoneData; }

    virtual void setArmature(CCArmature *armature);
    virtual CCArmature *getArmature() { return m_pArmature; }

    void addChildBone(CCBone *child);
    void removeChildBone(CCBone *bone, bool recursion);
    void removeFromParent(bool recursion);
    using CCNode::removeFromParent;
    void setParentBone(CCBone *parent) { m_pParentBone = parent; }
    CCBone *getParentBone() { return m_pParentBone; }
    // Child bones, or null before the first. Kept apart from the node's children: a bone is not the node
    // parent of its child bones (they are all children of the armature).
    CCArray *getChildBones() { return m_pChildBones; }

    virtual void setChildArmature(CCArmature *armature);
    virtual CCArmature *getChildArmature() { return m_pChildArmature; }

    void update(float dt) override;
    virtual void applyParentTransform(CCBone *parent);

    void updateColor();
    void setColor(const ccColor3B &color) override;
    void setOpacity(GLubyte opacity) override;
    void updateDisplayedColor(const ccColor3B &parentColor) override;
    void updateDisplayedOpacity(GLubyte parentOpacity) override;

    void updateZOrder();
    void setZOrder(int zOrder) override;

    virtual void setBlendFunc(const ccBlendFunc &blendFunc);
    virtual ccBlendFunc getBlendFunc() { return m_sBlendFunc; }
    virtual void setBlendDirty(bool dirty) { m_bBlendDirty = dirty; }
    virtual bool isBlendDirty() { return m_bBlendDirty; }

    // Whoever writes the tween data (the tween, every time) marks the bone dirty: the next transform step
    // then adds the bone's record into the fresh values.
    virtual void setTransformDirty(bool dirty)
    {
        m_bBoneTransformDirty = dirty;
        if (dirty) {
            m_bTweenDataCombined = false;
        }
    }
    virtual bool isTransformDirty() { return m_bBoneTransformDirty; }
    // Whether the tween data holds the record added in (from data version 0.3 on): true from the transform
    // step that added it until the tween data is written again.
    bool isTweenDataCombined() const { return m_bTweenDataCombined; }

    virtual CCAffineTransform nodeToArmatureTransform() { return m_tWorldTransform; }
    CCAffineTransform nodeToWorldTransform() override;

    CCNode *getDisplayRenderNode();
    int getDisplayRenderNodeType();
    void addDisplay(CCDisplayData *displayData, int index);
    void addDisplay(CCNode *display, int index);
    void removeDisplay(int index);
    void changeDisplayWithIndex(int index, bool force);
    // The bodies of the current display's detector, or null.
    virtual CCArray *getColliderBodyList();

    virtual CCDisplayManager *getDisplayManager() const { return m_pDisplayManager; }
    virtual void setDisplayManager(CCDisplayManager *manager) { m_pDisplayManager = manager; }
    virtual bool getIgnoreMovementBoneData() { return m_bIgnoreMovementBoneData; }
    virtual void setIgnoreMovementBoneData(bool ignore) { m_bIgnoreMovementBoneData = ignore; }
    CCTween *getTween() { return m_pTween; }
    virtual CCFrameData *getTweenData() { return m_pTweenData; }
    virtual const std::string &getName() const { return m_strName; }
    virtual void setName(const std::string &name) { m_strName = name; }
    virtual CCBaseData *getWorldInfo() const { return m_pWorldInfo; }
    float getDataVersion() const { return m_fDataVersion; }
    CCBone *getArmatureParentBone() { return m_pArmatureParentBone; }

private:
    CCBoneData *m_pBoneData = nullptr;         // retained
    CCArmature *m_pArmature = nullptr;         // not retained
    CCArmature *m_pChildArmature = nullptr;    // retained
    CCDisplayManager *m_pDisplayManager = nullptr; // owned
    bool m_bIgnoreMovementBoneData = false;
    CCTween *m_pTween = nullptr;               // owned
    CCFrameData *m_pTweenData = nullptr;       // owned
    std::string m_strName;
    CCBone *m_pParentBone = nullptr;           // not retained
    bool m_bBoneTransformDirty = true;
    bool m_bTweenDataCombined = false;
    CCAffineTransform m_tWorldTransform;
    CCBaseData *m_pWorldInfo = nullptr;        // owned
    CCBone *m_pArmatureParentBone = nullptr;   // not retained
    float m_fDataVersion = 0.0f;
    ccBlendFunc m_sBlendFunc = {1, 771};
    bool m_bBlendDirty = false;
    CCArray *m_pChildBones = nullptr;          // retained
};

} // namespace extension
} // namespace tern2d
