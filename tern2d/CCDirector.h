// The director singleton: the frame loop, the scene stack, the GL view and its projection, and the
// engine's one scheduler and action manager.
#pragma once

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "platform/CCTypeInfo.h"

namespace tern2d {

class CCAccelerometer;
class CCActionManager;
class CCArray;
class CCEGLView;
class CCEGLViewProtocol;
class CCLabelAtlas;
class CCKeypadDispatcher;
class CCNode;
class CCScene;
class CCScheduler;
class CCTouchDispatcher;
struct cc_timeval;

// GL draw calls since the statistics last showed them; every draw call adds one.
extern unsigned int g_uNumberOfDraws;

enum ccDirectorProjection
{
    kCCDirectorProjection2D,
    kCCDirectorProjection3D,
    kCCDirectorProjectionCustom,
    kCCDirectorProjectionDefault = kCCDirectorProjection3D,
};

// Main thread only. Scene changes take effect at the next frame's scene switch.
class CCDirector : public CCObject, public TypeInfo
{
public:
    // Created (as a CCDisplayLinkDirector) and initialised on first use.
    static CCDirector *sharedDirector();

    virtual ~CCDirector();

    // Reads the start-up settings, creates the scheduler and the action manager (stepped by the
    // scheduler before every other update target) and pushes the frame's autorelease pool.
    virtual bool init();
    virtual uint32_t getClassTypeInfo();

    // --- Loop control -------------------------------------------------------------------------------------
    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    // One tick of the frame driver.
    virtual void mainLoop() = 0;

    double getAnimationInterval() const { return m_dAnimationInterval; }
    // Frames keep drawing while paused, at 4 a second, but the scheduler (timers, updates, actions)
    // stands still. Pausing twice needs one resume.
    void pause();
    void resume();
    bool isPaused() const { return m_bPaused; }
    // Purges the director at the next tick: scenes exit, caches and singletons go, the view ends, and the
    // next sharedDirector() builds a new director.
    void end();
    // One frame: time step, scheduler, clear, scene switch, visit, swap.
    void drawScene();
    unsigned int getTotalFrames() const { return m_uTotalFrames; }
    // Seconds between the last two frames, never negative.
    virtual float getDeltaTime();
    // The drawing time of the last frame; measured only while the statistics show.
    float getSecondsPerFrame() const { return m_fSecondsPerFrame; }

    // --- Scenes -------------------------------------------------------------------------------------------
    // Null scenes are refused (logged).
    void runWithScene(CCScene *scene);
    void pushScene(CCScene *scene);
    // Replaces the top of the stack; refused (logged) while the stack is empty.
    void replaceScene(CCScene *scene);
    // Pops the top; the last scene popped ends the director. Nothing on an empty stack.
    void popScene();
    void popToRootScene();
    // Pops until `level` scenes remain; 0 ends the director, a level at or above the stack's size does
    // nothing, a negative one is refused.
    void popToSceneStackLevel(int level);
    CCScene *getRunningScene() { return m_pRunningScene; }
    // The scene that takes over at the start of the next frame, or null.
    CCScene *getNextScene() { return m_pNextScene; }
    // Whether the scene switched away from is cleaned up (a replaced or popped one is).
    bool isSendCleanupToScene() const { return m_bSendCleanupToScene; }

    // --- View and geometry --------------------------------------------------------------------------------
    // Takes ownership of `view` (the previous one is deleted), gathers the GPU information, sets the
    // window size and the GL defaults from it and has it send touches to the touch dispatcher.
    void setOpenGLView(CCEGLView *view);
    CCEGLView *getOpenGLView() { return m_pobOpenGLView; }

    // In points; (0, 0) until a GL view gives the design resolution.
    const CCSize &getWinSize() const { return m_obWinSizeInPoints; }
    CCSize getWinSizeInPixels() const;
    // Asked of the GL view; (0, 0) without one.
    CCSize getVisibleSize() const;
    CCPoint getVisibleOrigin() const;
    // Pixels per point.
    float getContentScaleFactor() const { return m_fContentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);

    // The eye distance of the 3D projection: window height / 1.1566.
    float getZEye() const;
    // The whole window as viewport.
    void setViewport();
    void setProjection(ccDirectorProjection projection);
    ccDirectorProjection getProjection() const { return m_eProjection; }
    void setDepthTest(bool on);
    // Blending (GL_ONE, GL_ONE_MINUS_SRC_ALPHA), no depth test, the projection, a black clear colour.
    void setGLDefaultValues();

    // UI coordinates (origin top-left) to GL coordinates (origin bottom-left), both in points, through
    // the current projection and model-view matrices; convertToUI is the inverse.
    CCPoint convertToGL(const CCPoint &uiPoint);
    CCPoint convertToUI(const CCPoint &glPoint);

    // --- Services -----------------------------------------------------------------------------------------
    // Setting the current one changes nothing, null is refused; otherwise the new one is retained and the
    // old one released.
    virtual CCScheduler *getScheduler();
    virtual void setScheduler(CCScheduler *scheduler);
    virtual CCActionManager *getActionManager();
    virtual void setActionManager(CCActionManager *actionManager);
    // Receives the GL view's touches.
    virtual CCTouchDispatcher *getTouchDispatcher();
    virtual void setTouchDispatcher(CCTouchDispatcher *touchDispatcher);
    virtual CCKeypadDispatcher *getKeypadDispatcher();
    virtual void setKeypadDispatcher(CCKeypadDispatcher *keypadDispatcher);
    // Owned: setting another one deletes the current one.
    virtual CCAccelerometer *getAccelerometer();
    virtual void setAccelerometer(CCAccelerometer *accelerometer);

    // Drawn above every scene; retained.
    CCNode *getNotificationNode() { return m_pNotificationNode; }
    void setNotificationNode(CCNode *node);

    // The statistics: draw calls, seconds per frame and frames per second in the bottom-left corner of
    // the visible area, refreshed at most twice a second.
    bool isDisplayStats() const { return m_bDisplayStats; }
    void setDisplayStats(bool displayStats) { m_bDisplayStats = displayStats; }
    // (Re)builds the three statistics labels and their glyph texture ("cc_fps_images") for the view's
    // design resolution; done when the view, its design resolution or the content scale factor changes.
    // Nothing without a view; no labels when the glyph sheet cannot be made.
    void createStatsLabel();
    // The statistics labels; null until createStatsLabel made them.
    CCLabelAtlas *getFPSLabel() { return m_pFPSLabel; }
    CCLabelAtlas *getSPFLabel() { return m_pSPFLabel; }
    CCLabelAtlas *getDrawsLabel() { return m_pDrawsLabel; }

    // Whether whole-file reads of resources are descrambled; off until the application says otherwise.
    bool isNeedEncrypt() const { return m_bNeedEncrypt; }
    void setNeedEncrypt(bool needEncrypt) { m_bNeedEncrypt = needEncrypt; }

    // Drops cached data that can be loaded again.
    void purgeCachedData();

protected:
    CCDirector();

    void setDefaultValues();
    void purgeDirector();
    void setNextScene();
    void calculateDeltaTime();
    // Counts the frame; while the statistics show, refreshes their texts every half second, draws the
    // labels and resets the draw count.
    void showStats();
    void releaseStatsLabels();

    CCScheduler *m_pScheduler;         // retained
    CCActionManager *m_pActionManager; // retained
    CCTouchDispatcher *m_pTouchDispatcher; // retained
    CCKeypadDispatcher *m_pKeypadDispatcher; // retained
    CCAccelerometer *m_pAccelerometer;       // owned
    float m_fDeltaTime;
    bool m_bPurgeDirectorInNextLoop;
    CCEGLView *m_pobOpenGLView; // owned
    double m_dAnimationInterval;
    double m_dOldAnimationInterval;
    bool m_bDisplayStats;
    float m_fAccumDt;
    float m_fFrameRate;
    CCLabelAtlas *m_pFPSLabel;   // retained
    CCLabelAtlas *m_pSPFLabel;   // retained
    CCLabelAtlas *m_pDrawsLabel; // retained
    bool m_bPaused;
    unsigned int m_uTotalFrames;
    unsigned int m_uFrames;
    float m_fSecondsPerFrame;
    CCScene *m_pRunningScene; // retained
    CCScene *m_pNextScene;    // held by the stack, not by this field
    bool m_bSendCleanupToScene;
    CCArray *m_pobScenesStack; // owned
    cc_timeval *m_pLastUpdate; // owned
    ccDirectorProjection m_eProjection;
    CCSize m_obWinSizeInPoints;
    float m_fContentScaleFactor;
    CCNode *m_pNotificationNode; // retained
    bool m_bNeedEncrypt;
    // The statistics texts are written here, each within its size.
    char m_szFPS[10];

private:
    CCDirector(const CCDirector &) = delete;
    CCDirector &operator=(const CCDirector &) = delete;

    // A design resolution change writes the window size.
    friend class CCEGLViewProtocol;
};

// The director driven by the platform's frame driver.
class CCDisplayLinkDirector : public CCDirector
{
public:
    CCDisplayLinkDirector() : m_bInvalid(false) {}

    // Purges when end() asked for it; otherwise draws a frame and drains the frame's autorelease pool,
    // unless the animation is stopped.
    virtual void mainLoop();
    // Stored; a running animation restarts with it.
    virtual void setAnimationInterval(double interval);
    // Restarts the clock and hands the interval to the application's frame driver.
    virtual void startAnimation();
    // Ticks keep coming but draw nothing.
    virtual void stopAnimation();

    bool isInvalid() const { return m_bInvalid; }

protected:
    bool m_bInvalid;
};

} // namespace tern2d
