// The node of one skeletal character, built by name from the armature data store: a tree of bones posed
// on the first key frame of the first movement, drawn as quads written into one atlas per texture.
#pragma once

#include "Studio/Armature/CCBone.h"
#include "Studio/Armature/animation/CCArmatureAnimation.h"
#include "Studio/Armature/display/CCBatchNode.h"
#include "base_nodes/CCNodeRGBA.h"
#include "include/CCProtocols.h"

namespace tern2d {
class CCTextureAtlas;
namespace extension {

class CCArmature : public CCNodeRGBA, public CCBlendProtocol
{
public:
    // Null when the store lacks the named armature, or when the name would nest the armature in itself.
    static CCArmature *create();
    static CCArmature *create(const char *name);
    static CCArmature *create(const char *name, CCBone *parentBone);

    CCArmature();
    ~CCArmature() override;

    bool init() override;
    virtual bool init(const char *name);
    virtual bool init(const char *name, CCBone *parentBone);

    CCBone *createBone(const char *boneName);
    virtual void addBone(CCBone *bone, const char *parentName);
    virtual CCBone *getBone(const char *name) const;
    virtual void changeBoneParent(CCBone *bone, const char *parentName);
    virtual void removeBone(CCBone *bone, bool recursion);
    CCDictionary *getBoneDic() { return m_pBoneDic; }
    CCArray *getTopBoneList() { return m_pTopBoneList; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void visit() override;
    void draw() override;
    CCAffineTransform nodeToParentTransform() override;
    // The union of the bones' non-empty display boxes, in the parent's space.
    CCRect boundingBox() override;
    virtual void updateOffsetPoint();
    const CCPoint &getOffsetPoint() const { return m_pOffsetPoint; }

    void setBlendFunc(ccBlendFunc blendFunc) override { m_sBlendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_sBlendFunc; }

    virtual CCTextureAtlas *getTexureAtlasWithTexture(CCTexture2D *texture);
    // The topmost bone whose current sprite display contains the world point, or null.
    CCBone *getBoneAtPoint(float x, float y);
    virtual void drawContour();

    virtual void setAnimation(CCArmatureAnimation *animation) { m_pAnimation = animation; }
    virtual CCArmatureAnimation *getAnimation() { return m_pAnimation; }
    // Retained: the store may drop or replace its record while this armature lives.
    virtual void setArmatureData(CCArmatureData *data);
    virtual CCArmatureData *getArmatureData() const { return m_pArmatureData; }
    virtual void setBatchNode(CCBatchNode *batchNode) { m_pBatchNode = batchNode; }
    virtual CCBatchNode *getBatchNode() const { return m_pBatchNode; }
    virtual void setName(const std::string &name) { m_strName = name; }
    virtual const std::string &getName() const { return m_strName; }
    virtual void setTextureAtlas(CCTextureAtlas *atlas) { m_pAtlas = atlas; }
    virtual CCTextureAtlas *getTextureAtlas() const { return m_pAtlas; }
    virtual void setParentBone(CCBone *parentBone);
    virtual CCBone *getParentBone() { return m_pParentBone; }
    virtual void setVersion(float version) { m_fVersion = version; }
    virtual float getVersion() const { return m_fVersion; }
    virtual bool getArmatureTransformDirty() const { return m_bArmatureTransformDirty; }

    // The outermost armature of a nested tree (this one when it has no parent bone).
    CCArmature *getRootArmature();

private:
    // Draws the atlas being filled and empties it.
    void flushAtlas();
    // GL program, uniforms and blend function of this armature.
    void setupDraw();
    // Visits a node that does not draw through an atlas, under the outer armature's transform when batched.
    void visitPlainNode(CCNode *node);
    // Whether the armature named `name` already encloses the bone `parentBone` (a display cycle).
    static bool nestsItself(const std::string &name, CCBone *parentBone);

    CCArmatureData *m_pArmatureData = nullptr; // retained
    CCBatchNode *m_pBatchNode = nullptr;       // not retained
    std::string m_strName;
    CCTextureAtlas *m_pAtlas = nullptr;        // not retained
    CCBone *m_pParentBone = nullptr;           // not retained
    float m_fVersion = 0.0f;
    bool m_bArmatureTransformDirty = true;
    CCDictionary *m_pBoneDic = nullptr;        // CCBone by name, owned
    CCArray *m_pTopBoneList = nullptr;         // owned
    ccBlendFunc m_sBlendFunc = {1, 771};
    CCPoint m_pOffsetPoint;
    CCArmatureAnimation *m_pAnimation = nullptr; // owned
    CCDictionary *m_pTextureAtlasDic = nullptr;  // CCTextureAtlas by GL name, owned
};

} // namespace extension
} // namespace tern2d
