// A sprite that, given three or more fan points, draws only the part of its image covered by a
// triangle fan through them (a pie-slice progress over an image, for instance). Points are in
// normalised coordinates of the sprite's quad, so the fan follows the texture rectangle.
#pragma once

#include <memory>
#include <vector>

#include "sprite_nodes/CCSprite.h"

// Main thread only.
class CCFanSprite : public tern2d::CCSprite
{
public:
    // The vertex buffer's room; further points are refused.
    static constexpr unsigned int kMaxFanPoints = 100;

    CCFanSprite();

    // Autoreleased, from an image file; null when the file cannot be loaded.
    static CCFanSprite *create(const char *file);
    // Autoreleased, without a texture; null on failure.
    static CCFanSprite *create();

    // Appends a copy of the point ((0, 0) the quad's bottom left, (1, 1) its top right; the first point
    // is the fan's centre) and rebuilds the vertices. Null, or a point beyond kMaxFanPoints, is refused
    // with a log line.
    void AddFanPoint(const tern2d::CCPoint *point);
    // Removes every point: the sprite draws as an ordinary sprite again.
    void ClearFanList();
    // Appends every point of `other`, in order (null copies nothing).
    void Copy(CCFanSprite *other);
    // Rebuilds the vertex of every point from the current quad.
    void UpdateFan();
    // Fills one vertex from a point by the fan's rule.
    void ParsePt(tern2d::CCPoint point, tern2d::ccV3F_C4B_T2F *vertex);

    const std::vector<tern2d::CCPoint> &getFanPoints() const { return m_fanPoints; }
    // The first getFanPoints().size() vertices are current.
    const tern2d::ccV3F_C4B_T2F *getFanVertices() const { return m_pFanVertices.get(); }

    // With fewer than three points, the sprite's own drawing; else one triangle fan.
    virtual void draw() override;
    virtual void updateTransform() override;
    using tern2d::CCSprite::setTextureRect;
    virtual void setTextureRect(const tern2d::CCRect &rect, bool rotated, const tern2d::CCSize &untrimmedSize) override;
    virtual void setTextureCoords(const tern2d::CCRect &rect) override;

private:
    std::vector<tern2d::CCPoint> m_fanPoints;
    std::unique_ptr<tern2d::ccV3F_C4B_T2F[]> m_pFanVertices; // kMaxFanPoints vertices
};
