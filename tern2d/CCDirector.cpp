/*
 * Runs the frame loop and owns the scene stack and the services that the loop drives. mainLoop()
 * draws one frame and then pops the autorelease pool, or tears everything down once end() has set
 * the purge flag. pushScene(), replaceScene() and popScene() change the stack and note the next
 * scene; drawScene() makes the switch between the scheduler's update and the drawing.
 * setOpenGLView() sets up what depends on a GL context: limits, statistics labels, projection and
 * touch delivery. The members are shared without locks, so calls belong on one thread.
 */
#include "CCDirector.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <GLES2/gl2.h>

#include "CCConfiguration.h"
#include "CCFPSImages.h"
#include "CCScheduler.h"
#include "actions/CCActionManager.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/mat4.h"
#include "label_nodes/CCLabelAtlas.h"
#include "label_nodes/CCLabelBMFont.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "layers_scenes_transitions_nodes/CCTransitionScene.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "platform/CCGLCalls.h"
#include "platform/CCPlatformMacros.h"
#include "platform/CCTime.h"
#include "platform/linux/CCAccelerometer.h"
#include "platform/linux/CCApplication.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/CCNotificationCenter.h"
#include "support/user_default/CCUserDefault.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace tern2d {

// showStats() displays this count and sets it back to 0 at the end of each call.
unsigned int g_uNumberOfDraws = 0;

namespace {

CCDirector *s_sharedDirector = nullptr;

// The texture cache key of the statistics glyphs.
constexpr const char *kFPSImagesKey = "cc_fps_images";
// The first character of the glyph sheet.
constexpr unsigned int kFPSImagesFirstChar = '.';

// printf into a fixed buffer: a longer text is cut to the buffer's size.
void formatStat(char *buffer, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
void formatStat(char *buffer, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
}

// A statistics label over the glyph sheet's 12 x 32 pixel cells, scaled by `factor`; retained by the
// caller, or null.
CCLabelAtlas *newStatsLabel(const char *text, CCTexture2D *texture, float factor)
{
    CCLabelAtlas *label = new CCLabelAtlas();
    // The cells are given in pixels whatever the content scale factor.
    label->setIgnoreContentScaleFactor(true);
    if (!label->initWithString(text, texture, 12, 32, kFPSImagesFirstChar)) {
        label->release();
        return nullptr;
    }
    label->setScale(factor);
    return label;
}

// Seconds from `from` to `to`, in single precision as the frame delta is kept.
float secondsBetween(const cc_timeval &from, const cc_timeval &to)
{
    // Whole seconds are subtracted before anything becomes a float, since single precision cannot
    // hold a large clock value and its fraction together. The microsecond part may be negative:
    // from 10 s 900000 us to 11 s 100000 us gives 1 - 0.8 = 0.2.
    return (to.tv_sec - from.tv_sec) + (to.tv_usec - from.tv_usec) / 1000000.0f;
}

} // namespace

CCDirector *CCDirector::sharedDirector()
{
    if (!s_sharedDirector) {
        s_sharedDirector = new CCDisplayLinkDirector();
        // The pointer is stored before init() runs, so a sharedDirector() call made from within
        // init() gets this object instead of starting another.
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

CCDirector::CCDirector()
    : m_pScheduler(nullptr)
    , m_pActionManager(nullptr)
    , m_pTouchDispatcher(nullptr)
    , m_pKeypadDispatcher(nullptr)
    , m_pAccelerometer(nullptr)
    , m_fDeltaTime(0.0f)
    , m_bPurgeDirectorInNextLoop(false)
    , m_pobOpenGLView(nullptr)
    , m_dAnimationInterval(1.0 / 60.0)
    , m_dOldAnimationInterval(1.0 / 60.0)
    , m_bDisplayStats(false)
    , m_fAccumDt(0.0f)
    , m_fFrameRate(0.0f)
    , m_pFPSLabel(nullptr)
    , m_pSPFLabel(nullptr)
    , m_pDrawsLabel(nullptr)
    , m_bPaused(false)
    , m_uTotalFrames(0)
    , m_uFrames(0)
    , m_fSecondsPerFrame(0.0f)
    , m_pRunningScene(nullptr)
    , m_pNextScene(nullptr)
    , m_bSendCleanupToScene(false)
    , m_pobScenesStack(nullptr)
    , m_pLastUpdate(nullptr)
    , m_eProjection(kCCDirectorProjectionDefault)
    , m_obWinSizeInPoints(CCSizeZero)
    , m_fContentScaleFactor(1.0f)
    , m_pNotificationNode(nullptr)
    , m_bNeedEncrypt(false)
    , m_szFPS()
{
}

CCDirector::~CCDirector()
{
    releaseStatsLabels();
    CC_SAFE_RELEASE(m_pRunningScene);
    CC_SAFE_RELEASE(m_pNotificationNode);
    CC_SAFE_RELEASE(m_pobScenesStack);
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pTouchDispatcher);
    CC_SAFE_RELEASE(m_pKeypadDispatcher);
    delete m_pAccelerometer;

    // The pool goes after the members, so that whatever their release puts into a pool still has
    // one to go to.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::purgePoolManager();

    delete m_pLastUpdate;

    // Clearing the pointer lets the next sharedDirector() call make a fresh director; the
    // comparison protects it when some other instance is destroyed.
    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
    }
}

bool CCDirector::init()
{
    // The settings are read here, while the shared director is being made. A "tern2d.x." value
    // stored in CCConfiguration later does not reach the director unless setDefaultValues() runs
    // again.
    setDefaultValues();

    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pNotificationNode = nullptr;
    m_pobScenesStack = new CCArray();
    m_pobScenesStack->init();

    m_uFrames = 0;
    m_uTotalFrames = 0;
    m_fAccumDt = 0.0f;
    m_fFrameRate = 0.0f;
    m_pFPSLabel = m_pSPFLabel = m_pDrawsLabel = nullptr;
    std::memset(m_szFPS, 0, sizeof(m_szFPS));
    // startAnimation() stores the current time here before frames run; without that the first
    // delta would be measured from this initial value.
    m_pLastUpdate = new cc_timeval();
    m_fSecondsPerFrame = 0.0f;
    m_bPaused = false;
    m_bPurgeDirectorInNextLoop = false;
    m_obWinSizeInPoints = CCSizeZero;
    m_pobOpenGLView = nullptr;
    m_fContentScaleFactor = 1.0f;
    m_bNeedEncrypt = false;

    m_pScheduler = new CCScheduler();
    m_pActionManager = new CCActionManager();
    // The lowest priority: actions step before every other update target.
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, INT_MIN, false);

    m_pTouchDispatcher = new CCTouchDispatcher();
    m_pTouchDispatcher->init();
    m_pKeypadDispatcher = new CCKeypadDispatcher();
    m_pAccelerometer = new CCAccelerometer();

    CCPoolManager::sharedPoolManager()->push();
    return true;
}

// The text is the class's name in Itanium ABI form, each part preceded by its length: 6 for tern2d
// and 10 for CCDirector. It is spelled out, so renaming the class does not change the id by
// itself. The static local hashes it once.
uint32_t CCDirector::getClassTypeInfo()
{
    static const uint32_t id = ccTypeNameHash("N6tern2d10CCDirectorE");
    return id;
}

void CCDirector::setDefaultValues()
{
    CCConfiguration *conf = CCConfiguration::sharedConfiguration();

    double fps = conf->getNumber("tern2d.x.fps", 60);
    // The negated comparison also refuses NaN, which compares false with everything, along with 0
    // and negative rates. An accepted 30 gives an interval of 1/30 s, about 0.033.
    if (!(fps > 0.0)) {
        CCLog("CCDirector: frame rate %g is not above 0, using 60", fps);
        fps = 60;
    }
    m_dAnimationInterval = m_dOldAnimationInterval = 1.0 / fps;
    m_bDisplayStats = conf->getBool("tern2d.x.display_fps", false);

    // An unknown text keeps the 3D default.
    m_eProjection = kCCDirectorProjectionDefault;
    const char *projection = conf->getCString("tern2d.x.gl.projection", "3d");
    // The non-null default above keeps a null pointer from strcmp() when the key is missing or
    // holds no text. Case counts: "2D" matches none of the names and ends in the log branch.
    if (std::strcmp(projection, "3d") == 0) {
        m_eProjection = kCCDirectorProjection3D;
    } else if (std::strcmp(projection, "2d") == 0) {
        m_eProjection = kCCDirectorProjection2D;
    } else if (std::strcmp(projection, "custom") == 0) {
        m_eProjection = kCCDirectorProjectionCustom;
    } else {
        CCLog("CCDirector: unknown projection \"%s\", keeping 3d", projection);
    }

    // An unknown text keeps the current default.
    const char *pngFormat = conf->getCString("tern2d.x.texture.pixel_format_for_png", "rgba8888");
    if (std::strcmp(pngFormat, "rgba8888") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    } else if (std::strcmp(pngFormat, "rgba4444") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    } else if (std::strcmp(pngFormat, "rgba5551") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB5A1);
    } else {
        CCLog("CCDirector: unknown texture pixel format \"%s\", keeping the current one", pngFormat);
    }
    CCTexture2D::PVRImagesHavePremultipliedAlpha(
        conf->getBool("tern2d.x.texture.pvrv2_has_alpha_premultiplied", false));
}

// --- Loop --------------------------------------------------------------------------------------------------

void CCDirector::drawScene()
{
    calculateDeltaTime();

    // Pausing stops the scheduler, and with it the action manager that init() registered there.
    // Scenes are still switched and drawn.
    if (!m_bPaused) {
        m_pScheduler->update(m_fDeltaTime);
    }

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The switch comes after the update, so a scene chosen in an update callback appears in the
    // same frame, and before the visit, so no scene is replaced while it is being drawn.
    if (m_pNextScene) {
        setNextScene();
    }

    // The saved matrix keeps whatever the nodes multiply on during this frame out of the next one.
    kmGLPushMatrix();
    if (m_pRunningScene) {
        m_pRunningScene->visit();
    }
    // Visited after the scene, so with the depth test off it is drawn over it.
    if (m_pNotificationNode) {
        m_pNotificationNode->visit();
    }
    if (m_bDisplayStats) {
        showStats();
    }
    kmGLPopMatrix();

    m_uTotalFrames++;

    if (m_pobOpenGLView) {
        m_pobOpenGLView->swapBuffers();
    }

    // m_pLastUpdate was set by calculateDeltaTime() at the start of this frame, so the cost covers
    // update, drawing and buffer swap, including any wait in the swap. The labels have already
    // been drawn by now: a later frame shows this value.
    if (m_bDisplayStats) {
        cc_timeval now;
        CCTime::gettimeofdayTern2d(&now, nullptr);
        // A clock stepped back gives 0 rather than a negative cost.
        m_fSecondsPerFrame = std::max(secondsBetween(*m_pLastUpdate, now), 0.0f);
    }
}

void CCDirector::calculateDeltaTime()
{
    cc_timeval now;
    CCTime::gettimeofdayTern2d(&now, nullptr);
    m_fDeltaTime = secondsBetween(*m_pLastUpdate, now);
    // A clock set back would give a negative step; it becomes 0 so that timers do not run
    // backwards. The new time is stored all the same, so the next frame measures from it. Long
    // stalls are not capped and reach the scheduler as one large step.
    if (m_fDeltaTime < 0.0f) {
        m_fDeltaTime = 0.0f;
    }
    *m_pLastUpdate = now;
}

float CCDirector::getDeltaTime()
{
    return m_fDeltaTime;
}

// ---- Statistics ---------------------------------------------------------------------------------------

void CCDirector::showStats()
{
    m_uFrames++;
    m_fAccumDt += m_fDeltaTime;

    if (m_bDisplayStats && m_pFPSLabel && m_pSPFLabel && m_pDrawsLabel) {
        // The texts change only after more than half a second has gathered, which keeps them
        // readable. At a steady 0.016 s a frame, 31 frames make 0.496 and nothing changes; the
        // 32nd makes 0.512, the rate becomes 32 / 0.512 = 62.5, and both sums start again from 0.
        if (m_fAccumDt > 0.5f) {
            // Bounded writes: a huge frame cost, rate or draw count is cut short, never overflows.
            formatStat(m_szFPS, sizeof(m_szFPS), "%.3f", m_fSecondsPerFrame);
            m_pSPFLabel->setString(m_szFPS);

            m_fFrameRate = m_uFrames / m_fAccumDt;
            m_uFrames = 0;
            m_fAccumDt = 0.0f;

            formatStat(m_szFPS, sizeof(m_szFPS), "%.1f", m_fFrameRate);
            m_pFPSLabel->setString(m_szFPS);

            // This is the count of the current frame up to here, not a sum over the half second,
            // because the counter is cleared on each call.
            formatStat(m_szFPS, sizeof(m_szFPS), "%4lu", static_cast<unsigned long>(g_uNumberOfDraws));
            m_pDrawsLabel->setString(m_szFPS);
        }
        m_pDrawsLabel->visit();
        m_pFPSLabel->visit();
        m_pSPFLabel->visit();
    }

    // Cleared after the labels were visited, so whatever their own drawing adds is not carried
    // into the next frame.
    g_uNumberOfDraws = 0;
}

// The pointers become null as well, so calling this again, as the destructor does after
// purgeDirector(), does no harm.
void CCDirector::releaseStatsLabels()
{
    CC_SAFE_RELEASE_NULL(m_pFPSLabel);
    CC_SAFE_RELEASE_NULL(m_pSPFLabel);
    CC_SAFE_RELEASE_NULL(m_pDrawsLabel);
}

// Builds the three labels anew. It runs when a view is set and when the content scale factor
// changes, and on failure it leaves all three pointers null, which showStats() takes as nothing to
// draw.
void CCDirector::createStatsLabel()
{
    // The labels are sized for the view's design resolution and their texture needs its GL context.
    if (!m_pobOpenGLView)
        return;

    CCTextureCache *textureCache = CCTextureCache::sharedTextureCache();
    // Earlier labels mean that a glyph texture was cached under the key. It is removed so that
    // addUIImage() below cannot hand back the one made for the former view or scale factor.
    const bool rebuilding = m_pFPSLabel && m_pSPFLabel;
    releaseStatsLabels();
    if (rebuilding) {
        textureCache->removeTextureForKey(kFPSImagesKey);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }

    // The glyphs are white on transparent: 16 bits a pixel keep them exactly.
    const CCTexture2DPixelFormat currentFormat = CCTexture2D::defaultAlphaPixelFormat();
    // The default format is shared by all textures made afterwards, so each way out below puts the
    // old one back.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);

    CCImage *image = new CCImage();
    const bool decoded = image->initWithImageData(const_cast<unsigned char *>(cc_fps_images_png),
                                                  static_cast<int>(cc_fps_images_len()));
    CCTexture2D *texture = decoded ? textureCache->addUIImage(image, kFPSImagesKey) : nullptr;
    // Released whether or not the decoding worked, and only after the texture has been made from
    // it.
    image->release();
    if (!texture) {
        CCLog("CCDirector::createStatsLabel: the statistics glyphs cannot be made; no statistics are shown");
        CCTexture2D::setDefaultAlphaPixelFormat(currentFormat);
        return;
    }

    // The labels are laid out for a height of 320 and scaled from there. A design height of 640
    // gives a factor of 2, which puts the frame rate at the origin, the frame cost 34 units above
    // it and the draw count 68 units above it.
    const float factor = m_pobOpenGLView->getDesignResolutionSize().height / 320.0f;
    m_pFPSLabel = newStatsLabel("00.0", texture, factor);
    m_pSPFLabel = newStatsLabel("0.000", texture, factor);
    m_pDrawsLabel = newStatsLabel("000", texture, factor);
    CCTexture2D::setDefaultAlphaPixelFormat(currentFormat);
    // It is all three or none: a partial set is released, since showStats() would not draw it
    // anyway.
    if (!m_pFPSLabel || !m_pSPFLabel || !m_pDrawsLabel) {
        CCLog("CCDirector::createStatsLabel: the statistics labels cannot be made");
        releaseStatsLabels();
        return;
    }

    // Positions start from the visible origin, so the labels stay in view when the visible area
    // does not begin at (0, 0).
    const CCPoint origin = getVisibleOrigin();
    m_pDrawsLabel->setPosition(origin + CCPoint(0.0f, 34.0f * factor));
    m_pSPFLabel->setPosition(origin + CCPoint(0.0f, 17.0f * factor));
    m_pFPSLabel->setPosition(origin);
}

void CCDirector::pause()
{
    // A second pause would save the slow interval as the old one, and resume() would then stay at
    // 4 frames a second.
    if (m_bPaused) {
        return;
    }
    m_dOldAnimationInterval = m_dAnimationInterval;
    // 4 frames a second are enough while nothing moves.
    setAnimationInterval(1.0 / 4.0);
    m_bPaused = true;
}

void CCDirector::resume()
{
    if (!m_bPaused) {
        return;
    }
    setAnimationInterval(m_dOldAnimationInterval);
    // Frames go on during a pause, but the time since the last of them, up to about a quarter of a
    // second, should not reach the scheduler as a step. The clock therefore restarts here, whether
    // or not setAnimationInterval() restarted the loop.
    CCTime::gettimeofdayTern2d(m_pLastUpdate, nullptr);
    m_bPaused = false;
    m_fDeltaTime = 0.0f;
}

void CCDirector::end()
{
    // Teardown waits for the next mainLoop(), because end() may be called from a scene or callback
    // that purgeDirector() would destroy while it is still running.
    m_bPurgeDirectorInNextLoop = true;
}

void CCDirector::purgeDirector()
{
    // Timers and touch delegates go first, so that neither calls into a scene that is being taken
    // down.
    m_pScheduler->unscheduleAll();
    m_pTouchDispatcher->removeAllDelegates();

    if (m_pRunningScene) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        m_pRunningScene->cleanup();
        m_pRunningScene->release();
    }
    m_pRunningScene = nullptr;
    // m_pNextScene holds no reference of its own; the stack keeps that scene alive, so the pointer
    // is cleared before the stack is emptied.
    m_pNextScene = nullptr;
    m_pobScenesStack->removeAllObjects();

    stopAnimation();

    releaseStatsLabels();

    // The shared caches go after the scenes and labels that use their contents, and before the
    // view ends, because GL objects can be deleted only while their context exists.
    CCLabelBMFont::purgeCachedData();
    ccDrawFree();
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    CCFileUtils::purgeFileUtils();
    CCConfiguration::purgeConfiguration();
    CCUserDefault::purgeSharedUserDefault();
    CCNotificationCenter::purgeNotificationCenter();
    ccGLInvalidateStateCache();

    if (CCEGLView *view = m_pobOpenGLView) {
        // Cleared before end(), so that a call back into the director during it finds no view.
        m_pobOpenGLView = nullptr;
        view->end();
    }

    // Gives up the reference made by new in sharedDirector(). If it was the last one the director
    // is destroyed here, so nothing may touch its members after this line.
    release();
}

// --- Scenes ------------------------------------------------------------------------------------------------

void CCDirector::setNextScene()
{
    // drawScene() calls this only with a next scene set. Take a transition T from A to B: when T
    // comes in, A is left for T to deal with and T is entered. When B then replaces T, T exits
    // here, and B, being T's incoming scene, is not entered a second time.
    CCTransitionScene *runningTransition = dynamic_cast<CCTransitionScene *>(m_pRunningScene);
    const bool newIsTransition = dynamic_cast<CCTransitionScene *>(m_pNextScene) != nullptr;
    // Only the incoming scene of the running transition was entered already (by the transition). Any
    // other scene, a second transition replacing the first included, is entered here: skipping it would
    // leave that transition without its actions and touch dispatch off for good.
    const bool enteredByTransition = runningTransition && runningTransition->getInScene() == m_pNextScene;

    // A transition takes care of the outgoing scene itself.
    if (!newIsTransition && m_pRunningScene) {
        // A scene popped by popToSceneStackLevel has already exited: it is not told twice.
        if (m_pRunningScene->isRunning()) {
            m_pRunningScene->onExitTransitionDidStart();
            m_pRunningScene->onExit();
        }
        // replaceScene() and popScene() set the flag, because the outgoing scene leaves the stack.
        // pushScene() clears it: the covered scene stays on the stack and needs its timers and
        // actions when it returns.
        if (m_bSendCleanupToScene) {
            m_pRunningScene->cleanup();
        }
    }

    // Retained before the old one goes, in case both are the same scene.
    CCScene *previous = m_pRunningScene;
    m_pRunningScene = m_pNextScene;
    m_pRunningScene->retain();
    // Cleared before the scene is entered, so a scene chosen from within onEnter() is kept and
    // switched to in the next frame.
    m_pNextScene = nullptr;
    CC_SAFE_RELEASE(previous);

    if (!enteredByTransition) {
        m_pRunningScene->onEnter();
        m_pRunningScene->onEnterTransitionDidFinish();
    }
}

void CCDirector::runWithScene(CCScene *scene)
{
    if (!scene) {
        CCLog("CCDirector::runWithScene: the scene is null");
        return;
    }
    // The scene is only queued here; the first drawScene() enters it.
    pushScene(scene);
    startAnimation();
}

void CCDirector::pushScene(CCScene *scene)
{
    if (!scene) {
        CCLog("CCDirector::pushScene: the scene is null");
        return;
    }
    m_bSendCleanupToScene = false;
    // The stack's reference keeps the scene alive until the switch. Two pushes before the next
    // frame put both scenes on the stack, but only the second is entered, as m_pNextScene holds
    // just one.
    m_pobScenesStack->addObject(scene);
    m_pNextScene = scene;
}

void CCDirector::replaceScene(CCScene *scene)
{
    if (!scene) {
        CCLog("CCDirector::replaceScene: the scene is null");
        return;
    }
    const unsigned int count = m_pobScenesStack->count();
    // With an empty stack, count - 1 would wrap round to the largest unsigned value.
    if (count == 0) {
        CCLog("CCDirector::replaceScene: no scene runs yet, use runWithScene");
        return;
    }
    m_bSendCleanupToScene = true;
    // The stack lets go of the old scene here, but the running scene lives on through the
    // director's own reference until setNextScene() has taken it down.
    m_pobScenesStack->replaceObjectAtIndex(count - 1, scene);
    m_pNextScene = scene;
}

void CCDirector::popScene()
{
    if (m_pobScenesStack->count() == 0) {
        CCLog("CCDirector::popScene: the scene stack is empty");
        return;
    }
    m_pobScenesStack->removeLastObject();
    const unsigned int count = m_pobScenesStack->count();
    if (count == 0) {
        // The popped scene may be gone already: nothing is left to switch to.
        m_pNextScene = nullptr;
        // Popping the last scene ends the run. The popped scene, if running, is still held by
        // m_pRunningScene and is taken down by purgeDirector().
        end();
    } else {
        m_bSendCleanupToScene = true;
        m_pNextScene = static_cast<CCScene *>(m_pobScenesStack->objectAtIndex(count - 1));
    }
}

void CCDirector::popToRootScene()
{
    popToSceneStackLevel(1);
}

// The level is the number of scenes to keep. With four scenes and level 2, the fourth and then the
// third are taken off and the second becomes the next scene. A level at or above the count changes
// nothing, and level 0 ends the run as popping the last scene does.
void CCDirector::popToSceneStackLevel(int level)
{
    if (level < 0) {
        CCLog("CCDirector::popToSceneStackLevel: level %d is negative", level);
        return;
    }
    if (level == 0) {
        end();
        return;
    }
    unsigned int count = m_pobScenesStack->count();
    if (static_cast<unsigned int>(level) >= count) {
        return;
    }
    while (count > static_cast<unsigned int>(level)) {
        CCScene *current = static_cast<CCScene *>(m_pobScenesStack->lastObject());
        // Scenes covered by a push have exited already, so only one that is still running is told
        // to leave; cleanup() goes to each scene removed.
        if (current->isRunning()) {
            current->onExitTransitionDidStart();
            current->onExit();
        }
        current->cleanup();
        m_pobScenesStack->removeLastObject();
        count--;
    }
    m_pNextScene = static_cast<CCScene *>(m_pobScenesStack->lastObject());
    // The loop above has done the cleanup, so setNextScene() must not repeat it on the outgoing
    // scene.
    m_bSendCleanupToScene = false;
}

// --- View and geometry -------------------------------------------------------------------------------------

void CCDirector::setOpenGLView(CCEGLView *view)
{
    if (view == m_pobOpenGLView) {
        return;
    }
    if (!view) {
        CCLog("CCDirector::setOpenGLView: the view is null");
        return;
    }
    // Reads from the current GL context, so the view's context has to be current before the view
    // is handed over.
    CCConfiguration::sharedConfiguration()->gatherGPUInfo();

    // The director owns its view: setting another one destroys the former, which the caller must
    // not use afterwards.
    delete m_pobOpenGLView;
    m_pobOpenGLView = view;
    // Set before setGLDefaultValues(), whose projection and viewport are computed from this size.
    m_obWinSizeInPoints = view->getDesignResolutionSize();
    createStatsLabel();
    setGLDefaultValues();

    view->setTouchDelegate(m_pTouchDispatcher);
    m_pTouchDispatcher->setDispatchEvents(true);
}

CCSize CCDirector::getWinSizeInPixels() const
{
    // At a factor of 2, 480 x 320 points are 960 x 640 pixels.
    return CCSize(m_obWinSizeInPoints.width * m_fContentScaleFactor,
                  m_obWinSizeInPoints.height * m_fContentScaleFactor);
}

CCSize CCDirector::getVisibleSize() const
{
    return m_pobOpenGLView ? m_pobOpenGLView->getVisibleSize() : CCSizeZero;
}

CCPoint CCDirector::getVisibleOrigin() const
{
    return m_pobOpenGLView ? m_pobOpenGLView->getVisibleOrigin() : CCPointZero;
}

void CCDirector::setContentScaleFactor(float scaleFactor)
{
    if (scaleFactor == m_fContentScaleFactor)
        return;
    m_fContentScaleFactor = scaleFactor;
    // The statistics glyphs were made under the old factor, so texture and labels are made again.
    createStatsLabel();
}

float CCDirector::getZEye() const
{
    // A height of 320 puts the eye at about 276.7. With the 60 degree field of view of
    // setProjection(), the plane z = 0 then shows 2 * 276.7 * tan(30 degrees), about 319.5 units,
    // so one unit there is very nearly one point.
    return m_obWinSizeInPoints.height / 1.1566f;
}

void CCDirector::setViewport()
{
    if (m_pobOpenGLView) {
        m_pobOpenGLView->setViewPortInPoints(0, 0, m_obWinSizeInPoints.width, m_obWinSizeInPoints.height);
    }
}

void CCDirector::setProjection(ccDirectorProjection projection)
{
    const CCSize size = m_obWinSizeInPoints;
    setViewport();

    switch (projection) {
    case kCCDirectorProjection2D: {
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 orthoMatrix;
        // Maps x from 0 to the width and y from 0 to the height onto the viewport, with the origin
        // at the bottom left.
        kmMat4OrthographicProjection(&orthoMatrix, 0, size.width, 0, size.height, -1024, 1024);
        kmGLMultMatrix(&orthoMatrix);
        // Both built-in projections leave the model-view stack selected, the one that drawScene()
        // pushes and the nodes multiply onto.
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        break;
    }
    case kCCDirectorProjection3D: {
        const float zeye = getZEye();
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 perspective;
        // The far plane lies at twice the eye's distance. For a height of 320 that is about 553
        // units from the eye, so nodes remain in range down to a z of about -277; towards the
        // viewer the range ends 0.1 before the eye.
        kmMat4PerspectiveProjection(&perspective, 60, size.width / size.height, 0.1f, zeye * 2);
        kmGLMultMatrix(&perspective);

        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        kmVec3 eye, center, up;
        // Eye and centre share the middle of the window, so the view is straight ahead and (0, 0)
        // falls at the bottom left, as in the 2D projection.
        kmVec3Fill(&eye, size.width / 2, size.height / 2, zeye);
        kmVec3Fill(&center, size.width / 2, size.height / 2, 0.0f);
        kmVec3Fill(&up, 0.0f, 1.0f, 0.0f);
        kmMat4 lookAt;
        kmMat4LookAt(&lookAt, &eye, &center, &up);
        kmGLMultMatrix(&lookAt);
        break;
    }
    case kCCDirectorProjectionCustom:
        // The application sets the matrices itself.
        break;
    default:
        CCLog("CCDirector::setProjection: unknown projection %d", static_cast<int>(projection));
        // Returns before the kind is stored, so getters and setGLDefaultValues() keep to the last
        // valid projection.
        return;
    }

    m_eProjection = projection;
    ccSetProjectionMatrixDirty();
}

void CCDirector::setDepthTest(bool on)
{
    if (on) {
        glClearDepthf(1.0f);
        gl::enable(GL_DEPTH_TEST);
        // Equal depths pass, so nodes on the same z still cover each other in drawing order.
        glDepthFunc(GL_LEQUAL);
    } else {
        gl::disable(GL_DEPTH_TEST);
    }
}

void CCDirector::setGLDefaultValues()
{
    // Expects colours already multiplied by their alpha. White at half alpha arrives as 0.5 and
    // over black gives 0.5 + 0 * 0.5 = 0.5.
    ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    setDepthTest(false);
    setProjection(m_eProjection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

CCPoint CCDirector::convertToGL(const CCPoint &uiPoint)
{
    const CCSize glSize = m_pobOpenGLView ? m_pobOpenGLView->getDesignResolutionSize() : m_obWinSizeInPoints;
    if (glSize.width == 0.0f || glSize.height == 0.0f) {
        // No window to measure against.
        return uiPoint;
    }

    // Undoes the current projection and model-view matrices. The result is in world coordinates
    // only while the model-view matrix is the one setProjection() left, not in the middle of a
    // node's visit.
    kmMat4 projection, modelview, transform, inverse;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelview);
    kmMat4Multiply(&transform, &projection, &modelview);
    kmMat4Inverse(&inverse, &transform);

    // Elements 12 to 15 are the transformed origin, so this is the clip depth of (0, 0, 0). Using
    // it places the result on the plane z = 0 when the camera looks straight at that plane.
    const float zClip = transform.mat[14] / transform.mat[15];
    // UI coordinates start at the top left with y downwards, clip coordinates run from -1 to 1
    // with y upwards. In a 480 x 320 window, (120, 80) becomes (-0.5, 0.5), which the inverse of
    // the 2D projection turns into (120, 240).
    kmVec3 clipCoord = {2.0f * uiPoint.x / glSize.width - 1.0f, 1.0f - 2.0f * uiPoint.y / glSize.height, zClip};
    kmVec3 glCoord;
    kmVec3TransformCoord(&glCoord, &clipCoord, &inverse);
    return CCPoint(glCoord.x, glCoord.y);
}

CCPoint CCDirector::convertToUI(const CCPoint &glPoint)
{
    const CCSize glSize = m_pobOpenGLView ? m_pobOpenGLView->getDesignResolutionSize() : m_obWinSizeInPoints;

    kmMat4 projection, modelview, transform;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelview);
    kmMat4Multiply(&transform, &projection, &modelview);

    kmVec3 glCoord = {glPoint.x, glPoint.y, 0.0f};
    kmVec3 clipCoord;
    kmVec3TransformCoord(&clipCoord, &glCoord, &transform);
    // The reverse of convertToGL(), for a point on z = 0: clip (-0.5, 0.5) in a 480 x 320 window
    // gives 480 * 0.25 = 120 and 320 * 0.25 = 80.
    return CCPoint(glSize.width * (clipCoord.x * 0.5f + 0.5f), glSize.height * (-clipCoord.y * 0.5f + 0.5f));
}

// --- Services ----------------------------------------------------------------------------------------------

CCScheduler *CCDirector::getScheduler()
{
    return m_pScheduler;
}

void CCDirector::setScheduler(CCScheduler *scheduler)
{
    if (scheduler == m_pScheduler) {
        return;
    }
    // Every node takes the director's scheduler when it is made.
    if (!scheduler) {
        CCLog("CCDirector::setScheduler: the scheduler is null");
        return;
    }
    // Retained before the old one is released, in case the old one held the only other reference
    // to it.
    CC_SAFE_RETAIN(scheduler);
    CC_SAFE_RELEASE(m_pScheduler);
    m_pScheduler = scheduler;
}

CCActionManager *CCDirector::getActionManager()
{
    return m_pActionManager;
}

void CCDirector::setActionManager(CCActionManager *actionManager)
{
    if (actionManager == m_pActionManager) {
        return;
    }
    if (!actionManager) {
        CCLog("CCDirector::setActionManager: the action manager is null");
        return;
    }
    CC_SAFE_RETAIN(actionManager);
    CC_SAFE_RELEASE(m_pActionManager);
    m_pActionManager = actionManager;
}

CCTouchDispatcher *CCDirector::getTouchDispatcher()
{
    return m_pTouchDispatcher;
}

void CCDirector::setTouchDispatcher(CCTouchDispatcher *touchDispatcher)
{
    if (touchDispatcher == m_pTouchDispatcher) {
        return;
    }
    if (!touchDispatcher) {
        CCLog("CCDirector::setTouchDispatcher: the touch dispatcher is null");
        return;
    }
    CC_SAFE_RETAIN(touchDispatcher);
    CC_SAFE_RELEASE(m_pTouchDispatcher);
    m_pTouchDispatcher = touchDispatcher;
    // The view delivers touches to the delegate it was given last, so it has to be told of the new
    // one; the old one may just have been destroyed.
    if (m_pobOpenGLView) {
        m_pobOpenGLView->setTouchDelegate(m_pTouchDispatcher);
    }
}

CCKeypadDispatcher *CCDirector::getKeypadDispatcher()
{
    return m_pKeypadDispatcher;
}

void CCDirector::setKeypadDispatcher(CCKeypadDispatcher *keypadDispatcher)
{
    if (keypadDispatcher == m_pKeypadDispatcher) {
        return;
    }
    // Layers reach the dispatcher through the director without checking for null.
    if (!keypadDispatcher) {
        CCLog("CCDirector::setKeypadDispatcher: the keypad dispatcher is null");
        return;
    }
    CC_SAFE_RETAIN(keypadDispatcher);
    CC_SAFE_RELEASE(m_pKeypadDispatcher);
    m_pKeypadDispatcher = keypadDispatcher;
}

CCAccelerometer *CCDirector::getAccelerometer()
{
    return m_pAccelerometer;
}

void CCDirector::setAccelerometer(CCAccelerometer *accelerometer)
{
    if (accelerometer == m_pAccelerometer) {
        return;
    }
    if (!accelerometer) {
        CCLog("CCDirector::setAccelerometer: the accelerometer is null");
        return;
    }
    // The accelerometer is not reference counted: the director takes ownership and deletes it on
    // replacement or in its destructor, so the caller must not delete it.
    delete m_pAccelerometer;
    m_pAccelerometer = accelerometer;
}

void CCDirector::setNotificationNode(CCNode *node)
{
    // Retaining first keeps the node alive when the same one is set again. Null is accepted and
    // removes the node.
    CC_SAFE_RETAIN(node);
    CC_SAFE_RELEASE(m_pNotificationNode);
    m_pNotificationNode = node;
}

void CCDirector::purgeCachedData()
{
    CCLabelBMFont::purgeCachedData();
    // Without a view there is no GL context in which textures could be deleted.
    if (m_pobOpenGLView) {
        // Frames hold their textures: they go first, so that those textures count as unused.
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    }
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
}

// --- CCDisplayLinkDirector ---------------------------------------------------------------------------------

void CCDisplayLinkDirector::mainLoop()
{
    // Checked before m_bInvalid, so end() takes effect even while the animation is stopped.
    // purgeDirector() may destroy this object, hence the flag is cleared beforehand and the method
    // returns at once.
    if (m_bPurgeDirectorInNextLoop) {
        m_bPurgeDirectorInNextLoop = false;
        purgeDirector();
        return;
    }
    if (m_bInvalid) {
        return;
    }
    drawScene();
    // Releases what was autoreleased during the frame; an object needed in later frames has to be
    // retained.
    CCPoolManager::sharedPoolManager()->pop();
}

void CCDisplayLinkDirector::setAnimationInterval(double interval)
{
    m_dAnimationInterval = interval;
    // A running loop is restarted so that the application receives the new interval. A stopped one
    // only stores it, and the next startAnimation() passes it on.
    if (!m_bInvalid) {
        stopAnimation();
        startAnimation();
    }
}

void CCDisplayLinkDirector::startAnimation()
{
    // Restarting the clock keeps the time spent stopped out of the next delta.
    CCTime::gettimeofdayTern2d(m_pLastUpdate, nullptr);
    m_bInvalid = false;
    if (CCApplication *application = CCApplication::sharedApplication()) {
        application->setAnimationInterval(m_dAnimationInterval);
    }
}

void CCDisplayLinkDirector::stopAnimation()
{
    // Only the flag changes: mainLoop() may still be called and then returns without drawing.
    m_bInvalid = true;
}

} // namespace tern2d
