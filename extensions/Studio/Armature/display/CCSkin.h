// The sprite of a bone's sprite display. It takes its transform from its bone (in armature space, or in
// the batch node's space when the armature is batched) and writes its quad into the armature's atlas
// for that texture instead of drawing itself.
#pragma once

#include "Studio/Armature/datas/CCDatas.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {
namespace extension {

class CCBone;
class CCArmature;

class CCSkin : public CCSprite
{
public:
    static CCSkin *create();
    static CCSkin *create(const char *fileName);
    static CCSkin *createWithSpriteFrameName(const char *frameName);

    CCSkin();

    // False when the sprite-frame cache has no such frame.
    bool initWithSpriteFrameName(const char *frameName) override;
    bool initWithFile(const char *fileName) override;

    // The display's offset from its bone; becomes the skin's own position, scale and rotations.
    virtual void setSkinData(const CCBaseData &data);
    virtual const CCBaseData &getSkinData() const { return m_sSkinData; }
    virtual void setBone(CCBone *bone);
    virtual CCBone *getBone() { return m_pBone; }
    virtual const std::string &getDisplayName() const { return m_strDisplayName; }

    // Node transform = skin transform x bone's armature transform (x the armature's, when batched).
    void updateArmatureTransform();
    // Writes the quad (all corners at 0 when invisible) at the end of the atlas.
    void updateTransform() override;
    CCAffineTransform nodeToWorldTransform() override;
    CCAffineTransform nodeToWorldTransformAR();

private:
    CCBaseData m_sSkinData;
    CCBone *m_pBone = nullptr;         // not retained
    CCArmature *m_pArmature = nullptr; // not retained
    CCAffineTransform m_tSkinTransform;
    std::string m_strDisplayName;
};

} // namespace extension
} // namespace tern2d
