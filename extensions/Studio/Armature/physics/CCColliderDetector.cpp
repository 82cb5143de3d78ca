/*
 * Keeps a second, transformed copy of each contour's vertices. addContourData makes a body with
 * blank vertices, and updateTransform fills them from the stored contour while the detector is
 * active. The contours themselves are only read, and init must run before contours are added.
 */
#include "Studio/Armature/physics/CCColliderDetector.h"

#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace extension {

ColliderBody::ColliderBody(CCContourData *contourData)
    : m_pContourData(contourData), m_pCalculatedVertexList(new CCArray())
{
    CC_SAFE_RETAIN(m_pContourData);
}

ColliderBody::~ColliderBody()
{
    CC_SAFE_RELEASE(m_pContourData);
    CC_SAFE_RELEASE(m_pCalculatedVertexList);
}

CCColliderDetector *CCColliderDetector::create()
{
    CCColliderDetector *detector = new CCColliderDetector();
    if (detector->init()) {
        detector->autorelease();
        return detector;
    }
    delete detector;
    return nullptr;
}

CCColliderDetector *CCColliderDetector::create(CCBone *bone)
{
    CCColliderDetector *detector = new CCColliderDetector();
    if (detector->init(bone)) {
        detector->autorelease();
        return detector;
    }
    delete detector;
    return nullptr;
}

CCColliderDetector::~CCColliderDetector()
{
    CC_SAFE_RELEASE(m_pColliderBodyList);
}

bool CCColliderDetector::init()
{
    CC_SAFE_RELEASE(m_pColliderBodyList);
    m_pColliderBodyList = new CCArray();
    return true;
}

bool CCColliderDetector::init(CCBone *bone)
{
    init();
    setBone(bone);
    return true;
}

void CCColliderDetector::addContourData(CCContourData *contourData)
{
    if (!contourData) {
        return;
    }
    ColliderBody *body = new ColliderBody(contourData);
    // Vertices are allocated once here and overwritten in place later. They read (0, 0) until the
    // first active updateTransform, and points added to the contour afterwards get no counterpart.
    for (unsigned int i = 0; i < contourData->vertexList.count(); ++i) {
        CCContourVertex2 *vertex = new CCContourVertex2(0.0f, 0.0f);
        body->getCalculatedVertexList()->addObject(vertex);
        vertex->release();
    }
    m_pColliderBodyList->addObject(body);
    body->release();
}

void CCColliderDetector::addContourDataList(CCArray *contourDataList)
{
    if (!contourDataList) {
        return;
    }
    for (CCObject *object : *contourDataList) {
        addContourData(static_cast<CCContourData *>(object));
    }
}

void CCColliderDetector::updateTransform(CCAffineTransform &t)
{
    // An inactive detector keeps the positions of its last active update, so they may be out of
    // date until it is active and updated again.
    if (!m_bActive) {
        return;
    }
    for (CCObject *object : *m_pColliderBodyList) {
        ColliderBody *body = static_cast<ColliderBody *>(object);
        CCArray &stored = body->getContourData()->vertexList;
        CCArray *calculated = body->getCalculatedVertexList();
        for (unsigned int i = 0; i < stored.count() && i < calculated->count(); ++i) {
            CCContourVertex2 *from = static_cast<CCContourVertex2 *>(stored.objectAtIndex(i));
            CCContourVertex2 *to = static_cast<CCContourVertex2 *>(calculated->objectAtIndex(i));
            // Mapping starts from the stored vertex, not the last result, so moves do not add up:
            // stored (10, 0) under a shift of (5, 5) and then (6, 5) gives (15, 5), then (16, 5).
            const CCPoint point = CCPointApplyAffineTransform(CCPoint(from->x, from->y), t);
            to->x = point.x;
            to->y = point.y;
        }
    }
}

} // namespace extension
} // namespace tern2d
