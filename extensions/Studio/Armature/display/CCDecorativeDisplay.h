// One entry of a bone's display list: the display record, the node that shows it and, for sprites with
// collision outlines, their detector.
#pragma once

#include "Studio/Armature/datas/CCDatas.h"
#include "Studio/Armature/physics/CCColliderDetector.h"
#include "base_nodes/CCNode.h"

namespace tern2d {
namespace extension {

class CCDecorativeDisplay : public CCObject
{
public:
    static CCDecorativeDisplay *create();

    ~CCDecorativeDisplay() override;

    virtual bool init() { return true; }

    // The setters retain the new object and release the old one.
    virtual CCNode *getDisplay() { return m_pDisplay; }
    virtual void setDisplay(CCNode *display);
    virtual CCDisplayData *getDisplayData() { return m_pDisplayData; }
    virtual void setDisplayData(CCDisplayData *data);
    virtual CCColliderDetector *getColliderDetector() { return m_pColliderDetector; }
    virtual void setColliderDetector(CCColliderDetector *detector);

private:
    CCNode *m_pDisplay = nullptr;
    CCDisplayData *m_pDisplayData = nullptr;
    CCColliderDetector *m_pColliderDetector = nullptr;
};

} // namespace extension
} // namespace tern2d
