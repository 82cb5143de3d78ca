// Collision outlines of a sprite display: each contour of the display's texture becomes a body whose
// vertices follow the display, in the armature's parent space. Plain vertex lists; no physics engine.
#pragma once

#include "Studio/Armature/datas/CCDatas.h"
#include "cocoa/CCAffineTransform.h"

namespace tern2d {
namespace extension {

class CCBone;

class ColliderBody : public CCObject
{
public:
    // Retains the contour; one calculated vertex per stored vertex is added by the detector.
    explicit ColliderBody(CCContourData *contourData);
    ~ColliderBody() override;

    CCContourData *getContourData() { return m_pContourData; }
    // CCContourVertex2 after the last transform.
    virtual CCArray *getCalculatedVertexList() { return m_pCalculatedVertexList; }

private:
    CCContourData *m_pContourData;
    CCArray *m_pCalculatedVertexList;
};

class CCColliderDetector : public CCObject
{
public:
    static CCColliderDetector *create();
    static CCColliderDetector *create(CCBone *bone);

    ~CCColliderDetector() override;

    virtual bool init();
    virtual bool init(CCBone *bone);

    void addContourData(CCContourData *contourData);
    void addContourDataList(CCArray *contourDataList);

    // Only an active detector follows its display: the display manager activates the current one.
    void setActive(bool active) { m_bActive = active; }
    bool getActive() const { return m_bActive; }

    // Calculated vertex i = stored vertex i mapped through `t`.
    void updateTransform(CCAffineTransform &t);

    CCArray *getColliderBodyList() { return m_pColliderBodyList; }
    virtual CCBone *getBone() { return m_pBone; }
    virtual void setBone(CCBone *bone) { m_pBone = bone; }

private:
    CCArray *m_pColliderBodyList = nullptr; // ColliderBody, retained
    bool m_bActive = false;
    CCBone *m_pBone = nullptr; // not retained
};

} // namespace extension
} // namespace tern2d
