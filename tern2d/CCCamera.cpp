/*
 * Holds an eye, a centre and an up vector and turns them into a look-at matrix multiplied onto the
 * current kazmath GL matrix. Setters store values and mark the matrix stale; locate rebuilds it at
 * the next call. Construction goes through init to restore, which sets the defaults.
 */
#include "CCCamera.h"

#include "kazmath/GL/matrix.h"

#include <cfloat>
#include <cstdio>

namespace tern2d {

CCCamera::CCCamera()
{
    init();
}

CCCamera::~CCCamera() {}

std::string CCCamera::description()
{
    // Three floats of 39 digits with sign and two decimals need 156 bytes with the terminator, so
    // the text fits.
    char buffer[160];
    snprintf(buffer, sizeof(buffer), "<CCCamera | center = (%.2f,%.2f,%.2f)>", m_fCenterX, m_fCenterY, m_fCenterZ);
    return buffer;
}

void CCCamera::init()
{
    restore();
}

void CCCamera::restore()
{
    m_fEyeX = m_fEyeY = 0.0f;
    m_fEyeZ = getZEye();

    m_fCenterX = m_fCenterY = m_fCenterZ = 0.0f;

    m_fUpX = 0.0f;
    m_fUpY = 1.0f;
    m_fUpZ = 0.0f;

    kmMat4Identity(&m_lookupMatrix);
    // The identity stands in for the default view, so locate computes no look-at until a setter
    // runs.
    m_bDirty = false;
}

void CCCamera::locate()
{
    if (m_bDirty)
    {
        kmVec3 eye, center, up;
        kmVec3Fill(&eye, m_fEyeX, m_fEyeY, m_fEyeZ);
        kmVec3Fill(&center, m_fCenterX, m_fCenterY, m_fCenterZ);
        kmVec3Fill(&up, m_fUpX, m_fUpY, m_fUpZ);
        // A degenerate setting (eye on the centre, up along the view) yields the identity.
        kmMat4LookAt(&m_lookupMatrix, &eye, &center, &up);
        m_bDirty = false;
    }
    // Multiplied on every call, stale or not, so the caller must push and pop the matrix around
    // it.
    kmGLMultMatrix(&m_lookupMatrix);
}

float CCCamera::getZEye()
{
    return FLT_EPSILON;
}

void CCCamera::setEyeXYZ(float fEyeX, float fEyeY, float fEyeZ)
{
    m_fEyeX = fEyeX;
    m_fEyeY = fEyeY;
    m_fEyeZ = fEyeZ;
    m_bDirty = true;
}

void CCCamera::setCenterXYZ(float fCenterX, float fCenterY, float fCenterZ)
{
    m_fCenterX = fCenterX;
    m_fCenterY = fCenterY;
    m_fCenterZ = fCenterZ;
    m_bDirty = true;
}

void CCCamera::setUpXYZ(float fUpX, float fUpY, float fUpZ)
{
    m_fUpX = fUpX;
    m_fUpY = fUpY;
    m_fUpZ = fUpZ;
    m_bDirty = true;
}

void CCCamera::getEyeXYZ(float *pEyeX, float *pEyeY, float *pEyeZ) const
{
    *pEyeX = m_fEyeX;
    *pEyeY = m_fEyeY;
    *pEyeZ = m_fEyeZ;
}

void CCCamera::getCenterXYZ(float *pCenterX, float *pCenterY, float *pCenterZ) const
{
    *pCenterX = m_fCenterX;
    *pCenterY = m_fCenterY;
    *pCenterZ = m_fCenterZ;
}

void CCCamera::getUpXYZ(float *pUpX, float *pUpY, float *pUpZ) const
{
    *pUpX = m_fUpX;
    *pUpY = m_fUpY;
    *pUpZ = m_fUpZ;
}

} // namespace tern2d
