// A bone's list of displays and the one it currently shows. Key frames and callers switch it by index;
// an index outside the list is ignored.
#pragma once

#include "Studio/Armature/display/CCDecorativeDisplay.h"

namespace tern2d {
namespace extension {

class CCBone;

class CCDisplayManager : public CCObject
{
public:
    static CCDisplayManager *create(CCBone *bone);

    ~CCDisplayManager() override;

    virtual bool init(CCBone *bone);
    // A fresh list with one entry per display record of `boneData` (the records themselves, retained).
    virtual void initDisplayList(CCBoneData *boneData);

    // Reuses the entry at `index` when there is one, else appends.
    void addDisplay(CCDisplayData *displayData, int index);
    void addDisplay(CCNode *display, int index);
    void removeDisplay(int index);

    // Negative hides the bone; an index past the list end is ignored.
    void changeDisplayWithIndex(int index, bool force);
    virtual void setCurrentDecorativeDisplay(CCDecorativeDisplay *decoDisplay);
    virtual CCDecorativeDisplay *getCurrentDecorativeDisplay() { return m_pCurrentDecoDisplay; }
    // Null for an index outside the list.
    virtual CCDecorativeDisplay *getDecorativeDisplayByIndex(int index);

    CCNode *getDisplayRenderNode() { return m_pDisplayRenderNode; }
    int getDisplayRenderNodeType() { return m_nDisplayType; }
    int getCurrentDisplayIndex() { return m_iCurrentDisplayIndex; }
    CCArray *getDecorativeDisplayList() { return m_pDecoDisplayList; }

    // Without a render node the flag is left as it is.
    virtual void setVisible(bool visible);
    virtual bool isVisible() { return m_bVisible; }

    virtual bool containPoint(CCPoint &point);
    virtual bool containPoint(float x, float y);

    virtual bool getForceChangeDisplay() { return m_bForceChangeDisplay; }
    virtual void setForceChangeDisplay(bool force) { m_bForceChangeDisplay = force; }

    // The render node's; zero without one.
    CCSize getContentSize();
    CCRect getBoundingBox();
    CCPoint getAnchorPoint();
    CCPoint getAnchorPointInPoints();

private:
    bool validIndex(int index) const;
    // Shows the entry at `index` afresh when it is the current one.
    void refreshIfCurrent(int index);

    CCArray *m_pDecoDisplayList = nullptr; // CCDecorativeDisplay, retained
    CCNode *m_pDisplayRenderNode = nullptr; // retained
    int m_nDisplayType = DISPLAY_UNSET;
    CCDecorativeDisplay *m_pCurrentDecoDisplay = nullptr; // held by the list
    int m_iCurrentDisplayIndex = -1;
    bool m_bForceChangeDisplay = false;
    bool m_bVisible = true;
    CCBone *m_pBone = nullptr; // the owner
};

} // namespace extension
} // namespace tern2d
