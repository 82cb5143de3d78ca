// The platform-neutral half of the GL view: frame size, design resolution and the viewport the design
// canvas maps to, viewport and scissor rectangles in design points, and the mapping of the platform's
// raw touch reports to the engine's touches. The platform's CCEGLView supplies the surface operations.
#pragma once

#include "cocoa/CCGeometry.h"

namespace tern2d {

class CCSet;
class EGLTouchDelegate;

// Fixed underlying type: a policy read from a script or a setting may hold any int, and an out-of-range
// value must be representable to be refused.
enum ResolutionPolicy : int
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

// At most this many fingers are tracked at once; touch ids are the slot indexes 0 to 4.
const int kTouchSlotCount = 5;

// Main thread only. Touch bookkeeping (which platform id holds which slot) is shared by every view of
// the process: there is one GL view.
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
    // Opens (true) or closes the text-input keyboard. The platform view supplies it; this fallback
    // only logs that the view cannot.
    virtual void setIMEKeyboardState(bool open);

    // In pixels.
    virtual const CCSize &getFrameSize() const;
    // Sets the frame size and the design resolution size alike; scales, viewport and policy stay.
    // Negative or non-finite sizes are refused (logged).
    virtual void setFrameSize(float width, float height);
    // The part of the design canvas that shows: smaller than it only with kResolutionNoBorder.
    virtual CCSize getVisibleSize() const;
    // Where the visible part starts in the design canvas; (0, 0) unless edges are cut.
    virtual CCPoint getVisibleOrigin() const;

    // Computes the scales and the viewport for the policy and, when this is the director's view, gives
    // the director the new window size and GL defaults. A zero width or height changes nothing; negative
    // or non-finite sizes, a policy outside the enum, or a view without a frame yet are refused (logged).
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const CCSize &getDesignResolutionSize() const;

    // The receiver of the view's touches (not owned); the director installs its touch dispatcher.
    virtual void setTouchDelegate(EGLTouchDelegate *delegate);
    EGLTouchDelegate *getTouchDelegate() const { return m_pDelegate; }

    // A rectangle in design points, through the scales and the viewport origin, to glViewport /
    // glScissor; each pixel value is truncated toward zero.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    // The GL enable state of the scissor test.
    virtual bool isScissorEnabled();
    // The current GL scissor box converted back to design points.
    virtual CCRect getScissorRect();

    // Keeps at most 49 characters; null or empty names are ignored.
    virtual void setViewName(const char *viewName);
    const char *getViewName() const { return m_szViewName; }

    // Raw platform reports: `num` entries of platform touch id and position in frame pixels (y
    // downward). Positions reach the delegate in design points. Begin tracks up to kTouchSlotCount
    // fingers and drops the rest; move, end and cancel skip ids that are not tracked. End and cancel
    // call the delegate even when no entry was tracked. A report with no entries, a negative count or a
    // null array does nothing.
    virtual void handleTouchesBegin(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, int ids[], float xs[], float ys[]);

    // Where the design canvas lands in the frame, in pixels.
    const CCRect &getViewPortRect() const { return m_obViewPortRect; }
    // Frame pixels per design point.
    float getScaleX() const { return m_fScaleX; }
    float getScaleY() const { return m_fScaleY; }
    // The policy of the last successful setDesignResolutionSize.
    ResolutionPolicy getResolutionPolicy() const { return m_eResolutionPolicy; }

protected:
    // Updates the tracked touches of an end or cancel report, adds them to `set` and frees their slots.
    void getSetOfTouchesEndOrCancel(CCSet &set, int num, int ids[], float xs[], float ys[]);
    // Frame pixels to design points.
    float mapX(float x) const { return (x - m_obViewPortRect.origin.x) / m_fScaleX; }
    float mapY(float y) const { return (y - m_obViewPortRect.origin.y) / m_fScaleY; }

    EGLTouchDelegate *m_pDelegate;
    CCSize m_obScreenSize; // the frame size
    CCSize m_obDesignResolutionSize;
    CCRect m_obViewPortRect;
    char m_szViewName[50];
    float m_fScaleX;
    float m_fScaleY;
    ResolutionPolicy m_eResolutionPolicy;

private:
    CCEGLViewProtocol(const CCEGLViewProtocol &) = delete;
    CCEGLViewProtocol &operator=(const CCEGLViewProtocol &) = delete;

    // False (logged) for a report that cannot be read.
    static bool isReadableReport(const char *operation, int num, int ids[], float xs[], float ys[]);
};

} // namespace tern2d
