// A progress indicator that shows part of a sprite: a pie sector sweeping from 12 o'clock (radial) or a
// rectangle growing from a point (bar). It borrows the sprite's texture, corners, colour and blend
// function and draws its own vertex list; the sprite itself is never drawn as a node. Main thread only.
#pragma once

#include <vector>

#include "base_nodes/CCNodeRGBA.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCSprite;

enum CCProgressTimerType
{
    kCCProgressTimerTypeRadial = 0,
    kCCProgressTimerTypeBar = 1,
};

class CCProgressTimer : public CCNodeRGBA
{
public:
    CCProgressTimer();
    // Frees the vertex data and releases the sprite.
    virtual ~CCProgressTimer();

    // A timer without a sprite draws nothing until it gets one.
    static CCProgressTimer *create(CCSprite *sprite);
    // Percentage 0, radial, forward, midpoint (0.5, 0.5), bar change rate (1, 1).
    bool initWithSprite(CCSprite *sprite);

    float getPercentage() const { return m_fPercentage; }
    // Clamped to 0..100. Only a change of the stored value recomputes the vertices.
    void setPercentage(float percentage);

    CCSprite *getSprite() const { return m_pSprite; }
    // Takes the new sprite's content size and drops the vertices until the percentage next changes.
    // Null keeps the old content size and draws nothing.
    void setSprite(CCSprite *sprite);

    CCProgressTimerType getType() const { return m_eType; }
    // Drops the vertices until the percentage next changes.
    void setType(CCProgressTimerType type);

    bool isReverseDirection() const { return m_bReverseDirection; }
    // Radial: sweep counter-clockwise. Bar: show everything outside the bar. Drops the vertices.
    void setReverseProgress(bool reverse);
    // Stores the flag only: vertices already built keep their direction until they are rebuilt.
    void setReverseDirection(bool reverse) { m_bReverseDirection = reverse; }

    // Radial: centre of the sweep; bar: the point the bar grows from. In the unit square over the
    // sprite, clamped to it. Shows from the next change of percentage.
    virtual CCPoint getMidpoint() const { return m_tMidpoint; }
    virtual void setMidpoint(CCPoint point);
    // Bar only: how far each axis follows the percentage (0 = always full, 1 = grows with it). Unclamped.
    virtual CCPoint getBarChangeRate() const { return m_tBarChangeRate; }
    virtual void setBarChangeRate(CCPoint rate) { m_tBarChangeRate = rate; }

    // Colour and opacity go to the sprite. The const getters report the sprite's values; the inherited
    // non-const ones report the node's own, which the timer never changes.
    virtual void setColor(const ccColor3B &color) override;
    virtual void setOpacity(GLubyte opacity) override;
    using CCNodeRGBA::getColor;
    using CCNodeRGBA::getOpacity;
    virtual const ccColor3B &getColor() const;
    virtual GLubyte getOpacity() const;

    // Recomputes the vertices for the current type and percentage.
    void updateProgress();

    // Radial: one triangle fan. Bar: one triangle strip, or two when reversed.
    virtual void draw() override;

protected:
    void updateRadial();
    void updateBar();
    void updateColor();
    void freeVertexData();

    // Alpha space is the unit square over the sprite, (0, 0) bottom-left.
    ccTex2F textureCoordFromAlphaPoint(CCPoint alpha);
    ccVertex2F vertexFromAlphaPoint(CCPoint alpha);
    // Corner `index` of alpha space: clockwise from top-right, or counter-clockwise from top-left
    // when reversed; (0, 0) past 3.
    CCPoint boundaryTexCoord(char index);
    // Position and texture coordinates of one vertex from its alpha point.
    void setVertexFromAlphaPoint(int index, CCPoint alpha);

    CCProgressTimerType m_eType;
    float m_fPercentage;
    CCSprite *m_pSprite; // retained
    std::vector<ccV2F_C4B_T2F> m_vVertexData; // empty: nothing to draw
    CCPoint m_tMidpoint;
    CCPoint m_tBarChangeRate;
    bool m_bReverseDirection;
    // The midpoint the radial vertices were laid out from.
    CCPoint m_tLaidOutMidpoint;

private:
    CCProgressTimer(const CCProgressTimer &) = delete;
    CCProgressTimer &operator=(const CCProgressTimer &) = delete;
};

} // namespace tern2d
