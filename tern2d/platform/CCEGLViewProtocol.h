// The platform-neutral half of the GL view: frame size, design resolution and the viewport the design
// canvas maps to. The platform's CCEGLView supplies the surface operations.
#pragma once

#include "cocoa/CCGeometry.h"

namespace tern2d {

class EGLTouchDelegate;

enum ResolutionPolicy
{
    // The canvas is stretched to the frame: each axis keeps its own scale.
    kResolutionExactFit,
    // The larger scale on both axes: the canvas covers the frame and its edges are cut.
    kResolutionNoBorder,
    // The smaller scale on both axes: the whole canvas shows, bars remain.
    kResolutionShowAll,
    // The height scale on both axes; the design width follows the frame.
    kResolutionKeepHeight,
    // The width scale on both axes; the design height follows the frame.
    kResolutionKeepWidth,
    kResolutionUnKnown,
};

// Main thread only.
class CCEGLViewProtocol
{
public:
    CCEGLViewProtocol();
    virtual ~CCEGLViewProtocol();

    // Releases the surface and destroys the view; the director calls it when it is purged.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    // Presents the frame just drawn.
    virtual void swapBuffers() = 0;

    // In pixels.
    virtual const CCSize &getFrameSize() const;
    // Sets the frame size and the design resolution size alike; scales, viewport and policy stay.
    virtual void setFrameSize(float width, float height);
    // The part of the design canvas that shows: smaller than it only with kResolutionNoBorder.
    virtual CCSize getVisibleSize() const;
    virtual CCPoint getVisibleOrigin() const;

    // Computes the scales and the viewport for the policy and, when this is the director's view, gives
    // the director the new window size and GL defaults. A zero width or height changes nothing.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const CCSize &getDesignResolutionSize() const;

    // The receiver of the view's touches (not owned); the director installs its touch dispatcher.
    virtual void setTouchDelegate(EGLTouchDelegate *delegate);
    EGLTouchDelegate *getTouchDelegate() const { return m_pDelegate; }

    // A rectangle in design points, through the scales and the viewport origin, to glViewport.
    virtual void setViewPortInPoints(float x, float y, float w, float h);

    // Where the design canvas lands in the frame, in pixels.
    const CCRect &getViewPortRect() const { return m_obViewPortRect; }
    float getScaleX() const { return m_fScaleX; }
    float getScaleY() const { return m_fScaleY; }
    ResolutionPolicy getResolutionPolicy() const { return m_eResolutionPolicy; }

protected:
    EGLTouchDelegate *m_pDelegate;
    CCSize m_obScreenSize;     // the frame size
    CCSize m_obDesignResolutionSize;
    CCRect m_obViewPortRect;
    float m_fScaleX;
    float m_fScaleY;
    ResolutionPolicy m_eResolutionPolicy;

private:
    CCEGLViewProtocol(const CCEGLViewProtocol &) = delete;
    CCEGLViewProtocol &operator=(const CCEGLViewProtocol &) = delete;
};

} // namespace tern2d
