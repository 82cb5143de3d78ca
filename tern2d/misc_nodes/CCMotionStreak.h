// A fading ribbon behind a moving point. Setting the position moves only the ribbon's head: the node
// itself stays at its parent's origin, so the ribbon is drawn in the parent's coordinates. Each frame
// the head is recorded (when it moved far enough), older points fade out over the fade time, and the
// surviving points are drawn as one textured triangle strip. Main thread only.
#pragma once

#include <vector>

#include "base_nodes/CCNodeRGBA.h"
#include "include/CCProtocols.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCTexture2D;

class CCMotionStreak : public CCNodeRGBA, public CCTextureProtocol
{
public:
    CCMotionStreak();
    // Releases the texture.
    virtual ~CCMotionStreak();

    // `fade` seconds for a point to vanish; points closer than `minSeg` to the last one are not
    // recorded (-1: stroke / 5); `stroke` is the ribbon's width. Null for a fade that is not a positive
    // number or too long to hold. An image the texture cache cannot load leaves the streak without a
    // texture, and such a streak draws nothing.
    static CCMotionStreak *create(float fade, float minSeg, float stroke, const ccColor3B &color, const char *path);
    static CCMotionStreak *create(float fade, float minSeg, float stroke, const ccColor3B &color,
                                  CCTexture2D *texture);
    bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B &color, CCTexture2D *texture);

    // Sets the head of the ribbon; the node's own position does not change.
    virtual void setPosition(const CCPoint &position) override;
    using CCNodeRGBA::setPosition;

    // Recolours the whole recorded ribbon (alpha kept); setColor only colours points recorded later.
    void tintWithColor(ccColor3B colors);
    // Forgets every recorded point.
    void reset();

    virtual CCTexture2D *getTexture() override { return m_pTexture; }
    virtual void setTexture(CCTexture2D *texture) override;
    virtual void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    virtual ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }

    // The ribbon's alpha comes only from the fading: opacity is ignored and reads 0.
    virtual void setOpacity(GLubyte opacity) override;
    virtual GLubyte getOpacity() override;
    virtual void setOpacityModifyRGB(bool value) override;
    virtual bool isOpacityModifyRGB() override;

    // Fast mode computes each new point's outline once instead of the whole ribbon every frame.
    bool isFastMode() const { return m_bFastMode; }
    void setFastMode(bool fastMode) { m_bFastMode = fastMode; }
    bool isStartingPositionInitialized() const { return m_bStartingPositionInitialized; }
    void setStartingPositionInitialized(bool initialized) { m_bStartingPositionInitialized = initialized; }

    // Fades, drops dead points and records the head; called every frame by the scheduler.
    virtual void update(float delta) override;
    // One triangle strip through the recorded points; nothing for fewer than two.
    virtual void draw() override;

protected:
    bool m_bFastMode;
    bool m_bStartingPositionInitialized;
    CCTexture2D *m_pTexture; // retained, may be null
    ccBlendFunc m_tBlendFunc;
    CCPoint m_tPositionR; // the head: the next point to record
    float m_fStroke;
    float m_fFadeDelta;
    float m_fMinSeg; // squared
    unsigned int m_uMaxPoints;
    unsigned int m_uNuPoints;
    unsigned int m_uPreviousNuPoints;

    // Oldest first; every array is sized for m_uMaxPoints points.
    std::vector<CCPoint> m_vPoints;
    std::vector<float> m_vPointState; // remaining life, 1 when recorded
    std::vector<ccVertex2F> m_vVertices; // two per point
    std::vector<GLubyte> m_vColors; // RGBA per vertex
    std::vector<ccTex2F> m_vTexCoords; // two per point

private:
    CCMotionStreak(const CCMotionStreak &) = delete;
    CCMotionStreak &operator=(const CCMotionStreak &) = delete;
};

} // namespace tern2d
