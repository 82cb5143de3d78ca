// A node's eye, centre and up vector; once any of them is set, the node's transform multiplies the
// look-at matrix they define onto the current model-view matrix.
#pragma once

#include "cocoa/CCObject.h"
#include "kazmath/mat4.h"

#include <string>

namespace tern2d {

class CCCamera : public CCObject
{
public:
    CCCamera();
    virtual ~CCCamera();

    // Sets the defaults: eye (0, 0, getZEye()), centre (0, 0, 0), up (0, 1, 0), not dirty,
    // identity matrix.
    void init();
    // "<CCCamera | center = (x,y,z)>" with two decimals.
    std::string description();

    // Whether eye, centre or up changed since the look-at matrix was last computed.
    bool isDirty() const { return m_bDirty; }
    // Only stores the flag: a camera marked clean keeps its last look-at matrix until set again.
    void setDirty(bool dirty) { m_bDirty = dirty; }

    // Back to the defaults of init().
    void restore();
    // Recomputes the look-at matrix when dirty, then multiplies it onto the current kmGL matrix.
    // Called on the main thread while drawing.
    void locate();

    void setEyeXYZ(float fEyeX, float fEyeY, float fEyeZ);
    void setCenterXYZ(float fCenterX, float fCenterY, float fCenterZ);
    void setUpXYZ(float fUpX, float fUpY, float fUpZ);

    void getEyeXYZ(float *pEyeX, float *pEyeY, float *pEyeZ) const;
    void getCenterXYZ(float *pCenterX, float *pCenterY, float *pCenterZ) const;
    void getUpXYZ(float *pUpX, float *pUpY, float *pUpZ) const;

    // The default eye distance: the single-precision epsilon, so a default camera sits just in
    // front of the z = 0 plane.
    static float getZEye();

protected:
    float m_fEyeX;
    float m_fEyeY;
    float m_fEyeZ;

    float m_fCenterX;
    float m_fCenterY;
    float m_fCenterZ;

    float m_fUpX;
    float m_fUpY;
    float m_fUpZ;

    bool m_bDirty;
    kmMat4 m_lookupMatrix;

private:
    CCCamera(const CCCamera &) = delete;
    CCCamera &operator=(const CCCamera &) = delete;
};

} // namespace tern2d
