/*
 * Fits a design canvas into a frame measured in pixels and turns raw finger reports into touches
 * in design points. setFrameSize has to come before setDesignResolutionSize, which derives the
 * scales and the viewport rectangle from the two sizes; viewport, scissor and touch mapping then
 * read those same fields. A finger report goes from platform id to slot through one process-wide
 * table, its position is mapped, and the collected set is handed to the delegate. Begin fills
 * slots, move looks them up, and end and cancel share one helper that empties them.
 */
#include "platform/CCEGLViewProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <GLES2/gl2.h>

#include "CCDirector.h"
#include "cocoa/CCDictionary.h"
#include "script_support/CCScriptSupport.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "platform/CCCommon.h"
#include "platform/linux/CCEGLView.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace tern2d {

namespace {

// The fingers that are down, for the whole process: each slot holds the touch of one finger (retained),
// a set bit marks a slot in use, and the dictionary maps the platform's id to its slot (a CCInteger).
struct TouchSlots
{
    // Slot, bit and dictionary entry belong together: begin fills all three for a finger, end or
    // cancel clears all three. A change to one without the others makes later reports miss the
    // finger or lose a slot.
    CCTouch *touches[kTouchSlotCount] = {};
    unsigned int usedBits = 0;
    CCDictionary *idToSlot = new CCDictionary();

    ~TouchSlots()
    {
        for (CCTouch *&touch : touches) {
            if (touch) {
                touch->release();
                touch = nullptr;
            }
        }
        idToSlot->release();
    }

    // The slot of a tracked id, or -1.
    int slotOf(int id)
    {
        // A missing entry casts to null and becomes -1. Slot 0 is a valid answer, so callers test
        // the sign and not for zero.
        CCInteger *slot = dynamic_cast<CCInteger *>(idToSlot->objectForKey(static_cast<long>(id)));
        return slot ? slot->getValue() : -1;
    }

    // The touch in a slot; null for an empty or impossible slot.
    CCTouch *touchAt(int slot) { return slot >= 0 && slot < kTouchSlotCount ? touches[slot] : nullptr; }

    // The lowest free slot, now taken; -1 when every slot is in use.
    int takeFreeSlot()
    {
        // With bits 00101 in use, slot 1 is handed out and the bits become 00111. The bit is set
        // before a touch exists, so the caller has to fill the slot and the dictionary right
        // after.
        for (int slot = 0; slot < kTouchSlotCount; ++slot) {
            const unsigned int bit = 1u << slot;
            if (!(usedBits & bit)) {
                usedBits |= bit;
                return slot;
            }
        }
        return -1;
    }
};

TouchSlots &touchSlots()
{
    // Built on first use, so the dictionary is not allocated during static initialisation.
    static TouchSlots slots;
    return slots;
}

// A pixel coordinate for GL: a value beyond GLint's range (a script may pass any number) saturates, NaN
// gives 0; a plain cast of such a value is undefined.
GLint toPixels(float value)
{
    // Tested before the clamp, because comparisons with NaN are false and the clamp would not
    // yield 0.
    if (std::isnan(value)) {
        return 0;
    }
    // The clamp runs in double, where this limit is exact: 3e9 and infinity both give 2147483520.
    // In range, the cast drops the fraction, so -0.5 becomes 0.
    const double limit = 2147483520.0; // the largest float below 2^31
    return static_cast<GLint>(std::max(-limit, std::min(limit, static_cast<double>(value))));
}

bool isFiniteSize(float width, float height)
{
    // Callers test the sign separately; a sign test alone would let NaN through, since NaN < 0 is
    // false.
    return std::isfinite(width) && std::isfinite(height);
}

} // namespace

// Scales of 1 keep the divisions in mapX, mapY and getScissorRect defined before a design
// resolution is set.
CCEGLViewProtocol::CCEGLViewProtocol()
    : m_pDelegate(nullptr)
    , m_szViewName()
    , m_fScaleX(1.0f)
    , m_fScaleY(1.0f)
    , m_eResolutionPolicy(kResolutionUnKnown)
{
}

CCEGLViewProtocol::~CCEGLViewProtocol()
{
    CCScriptEngineManager::notifyDestroyed(this);
}

void CCEGLViewProtocol::setIMEKeyboardState(bool open)
{
    CCLog("CCEGLViewProtocol::setIMEKeyboardState(%s): this view has no keyboard", open ? "true" : "false");
}

// --- Sizes and policy ----------------------------------------------------------------------------------------

const CCSize &CCEGLViewProtocol::getFrameSize() const
{
    return m_obScreenSize;
}

void CCEGLViewProtocol::setFrameSize(float width, float height)
{
    if (!isFiniteSize(width, height) || width < 0.0f || height < 0.0f) {
        CCLog("CCEGLViewProtocol::setFrameSize: invalid size %g x %g", width, height);
        return;
    }
    // The scales and viewport still describe the previous frame after this, and the former canvas
    // size is gone, so a resize is completed by calling setDesignResolutionSize with the wanted
    // canvas.
    m_obScreenSize = CCSize(width, height);
    m_obDesignResolutionSize = CCSize(width, height);
}

CCSize CCEGLViewProtocol::getVisibleSize() const
{
    // Example: a 480 x 360 canvas on a 960 x 640 frame has scale 2 without borders, so 480 x 320
    // points show. The other policies do not crop by design, and the stored design size is the
    // answer.
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        return CCSize(m_obScreenSize.width / m_fScaleX, m_obScreenSize.height / m_fScaleY);
    }
    return m_obDesignResolutionSize;
}

CCPoint CCEGLViewProtocol::getVisibleOrigin() const
{
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        // Half of what is cut off lies before the visible part: for 360 points of canvas height
        // and 320 visible, the origin is at y = 20.
        return CCPoint((m_obDesignResolutionSize.width - m_obScreenSize.width / m_fScaleX) * 0.5f,
                       (m_obDesignResolutionSize.height - m_obScreenSize.height / m_fScaleY) * 0.5f);
    }
    return CCPoint(0.0f, 0.0f);
}

void CCEGLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy)
{
    // Zero is tested first so that it returns without the log line that other bad sizes get.
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    if (!isFiniteSize(width, height) || width < 0.0f || height < 0.0f) {
        CCLog("CCEGLViewProtocol::setDesignResolutionSize: invalid size %g x %g", width, height);
        return;
    }
    if (resolutionPolicy < kResolutionExactFit || resolutionPolicy > kResolutionUnKnown) {
        CCLog("CCEGLViewProtocol::setDesignResolutionSize: unknown policy %d (0 exact fit, 1 no border, "
              "2 show all, 3 fixed height, 4 fixed width)",
              static_cast<int>(resolutionPolicy));
        return;
    }
    // Without a frame every scale would be 0 and the fixed-axis policies would divide by it.
    if (m_obScreenSize.width <= 0.0f || m_obScreenSize.height <= 0.0f) {
        CCLog("CCEGLViewProtocol::setDesignResolutionSize: the view has no frame size yet");
        return;
    }

    // All refusals are above this line, so a refused call leaves the sizes, scales, viewport and
    // policy as they were.
    m_obDesignResolutionSize = CCSize(width, height);
    m_fScaleX = m_obScreenSize.width / m_obDesignResolutionSize.width;
    m_fScaleY = m_obScreenSize.height / m_obDesignResolutionSize.height;

    switch (resolutionPolicy) {
    case kResolutionNoBorder:
        // For a 480 x 360 canvas on 960 x 640 the axis scales are 2 and about 1.78; taking 2 makes
        // the canvas 720 pixels high, 80 more than the frame.
        m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY);
        break;
    case kResolutionShowAll:
        // The same sizes take about 1.78 here: the canvas is about 853 pixels wide, which leaves
        // bars of some 53 pixels left and right.
        m_fScaleX = m_fScaleY = std::min(m_fScaleX, m_fScaleY);
        break;
    case kResolutionKeepHeight:
        // Rounded up so that the canvas is at least as wide as the frame: a 1001 x 640 frame with
        // design height 320 has scale 2 and 500.5 points, stored as 501. The viewport is then 1002
        // pixels wide and starts at -0.5.
        m_obDesignResolutionSize.width = std::ceil(m_obScreenSize.width / m_fScaleY);
        m_fScaleX = m_fScaleY;
        break;
    case kResolutionKeepWidth:
        m_obDesignResolutionSize.height = std::ceil(m_obScreenSize.height / m_fScaleX);
        m_fScaleY = m_fScaleX;
        break;
    default:
        // Exact fit, and a policy still unknown: each axis keeps its own scale.
        break;
    }

    // Computed after the switch, since the policies change both scales and size. The centring
    // offset is positive where bars remain and negative where edges are cut, such as (640 - 720) /
    // 2 = -40.
    const float viewPortW = m_obDesignResolutionSize.width * m_fScaleX;
    const float viewPortH = m_obDesignResolutionSize.height * m_fScaleY;
    m_obViewPortRect = CCRect((m_obScreenSize.width - viewPortW) * 0.5f, (m_obScreenSize.height - viewPortH) * 0.5f,
                              viewPortW, viewPortH);
    m_eResolutionPolicy = resolutionPolicy;

    // A view the director does not draw into yet leaves it alone: setOpenGLView reads the design size.
    CCDirector *director = CCDirector::sharedDirector();
    if (static_cast<CCEGLViewProtocol *>(director->getOpenGLView()) == this) {
        // Stored before the two calls below, so that they run with the new window size in place.
        director->m_obWinSizeInPoints = getDesignResolutionSize();
        director->createStatsLabel();
        director->setGLDefaultValues();
    }
}

const CCSize &CCEGLViewProtocol::getDesignResolutionSize() const
{
    return m_obDesignResolutionSize;
}

void CCEGLViewProtocol::setTouchDelegate(EGLTouchDelegate *delegate)
{
    m_pDelegate = delegate;
}

// --- Viewport and scissor ------------------------------------------------------------------------------------

void CCEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h)
{
    // The viewport origin is added to the corner alone; width and height are just scaled. With
    // scale 2 and origin y -40, the design point y = 20 lands on pixel 0.
    glViewport(toPixels(x * m_fScaleX + m_obViewPortRect.origin.x), toPixels(y * m_fScaleY + m_obViewPortRect.origin.y),
               toPixels(w * m_fScaleX), toPixels(h * m_fScaleY));
}

void CCEGLViewProtocol::setScissorInPoints(float x, float y, float w, float h)
{
    // Sets the box without enabling the scissor test. The conversion must stay the inverse of the
    // one in getScissorRect.
    glScissor(toPixels(x * m_fScaleX + m_obViewPortRect.origin.x), toPixels(y * m_fScaleY + m_obViewPortRect.origin.y),
              toPixels(w * m_fScaleX), toPixels(h * m_fScaleY));
}

bool CCEGLViewProtocol::isScissorEnabled()
{
    return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

CCRect CCEGLViewProtocol::getScissorRect()
{
    // Read from GL rather than from a stored copy, so it needs a current context and shows the
    // pixel truncation: at scale 2 a width of 10.3 becomes 20 pixels and comes back as 10.
    GLfloat box[4] = {};
    glGetFloatv(GL_SCISSOR_BOX, box);
    return CCRect((box[0] - m_obViewPortRect.origin.x) / m_fScaleX, (box[1] - m_obViewPortRect.origin.y) / m_fScaleY,
                  box[2] / m_fScaleX, box[3] / m_fScaleY);
}

void CCEGLViewProtocol::setViewName(const char *viewName)
{
    if (viewName && viewName[0] != '\0') {
        // strncpy adds no terminator when the name fills the space it is given, hence the explicit
        // zero in the last byte.
        std::strncpy(m_szViewName, viewName, sizeof(m_szViewName) - 1);
        m_szViewName[sizeof(m_szViewName) - 1] = '\0';
    }
}

// --- Touches -------------------------------------------------------------------------------------------------

bool CCEGLViewProtocol::isReadableReport(const char *operation, int num, int ids[], float xs[], float ys[])
{
    // An empty report is ordinary and is not logged. End and cancel test for it themselves,
    // because they pass it on to the delegate.
    if (num == 0) {
        return false;
    }
    if (num < 0 || !ids || !xs || !ys) {
        CCLog("CCEGLViewProtocol::%s: refused a report of %d entries with a null array or negative count", operation,
              num);
        return false;
    }
    return true;
}

void CCEGLViewProtocol::handleTouchesBegin(int num, int ids[], float xs[], float ys[])
{
    if (!isReadableReport("handleTouchesBegin", num, ids, xs, ys)) {
        return;
    }
    TouchSlots &slots = touchSlots();
    CCSet *set = new CCSet();
    for (int i = 0; i < num; ++i) {
        const int id = ids[i];
        // This also catches an id listed twice in one report, as the first entry is already in the
        // dictionary. A second slot for the same id would leave the first one unreachable.
        if (slots.slotOf(id) >= 0) {
            continue; // already down
        }
        const int slot = slots.takeFreeSlot();
        if (slot < 0) {
            continue; // a sixth finger: not tracked, not reported
        }
        // The reference from new belongs to the slot until getSetOfTouchesEndOrCancel releases it.
        CCTouch *touch = new CCTouch();
        slots.touches[slot] = touch;
        // The touch carries the slot number, not the platform id. With viewport origin x 40 and
        // scale 2, pixel 100 becomes 30 points; y is shifted and scaled but not flipped.
        touch->setTouchInfo(slot, mapX(xs[i]), mapY(ys[i]));

        CCInteger *slotBox = new CCInteger(slot);
        slots.idToSlot->setObject(slotBox, static_cast<long>(id));
        slotBox->release();

        set->addObject(touch);
    }
    // Fingers are tracked even without a delegate, so one installed while a finger is down still
    // gets its moves and its end.
    if (set->count() > 0 && m_pDelegate) {
        m_pDelegate->touchesBegan(set, nullptr);
    }
    set->release();
}

void CCEGLViewProtocol::handleTouchesMove(int num, int ids[], float xs[], float ys[])
{
    if (!isReadableReport("handleTouchesMove", num, ids, xs, ys)) {
        return;
    }
    TouchSlots &slots = touchSlots();
    CCSet *set = new CCSet();
    bool broken = false;
    for (int i = 0; i < num; ++i) {
        // Fingers that begin dropped for want of a slot end here, without holding back the rest of
        // the report.
        const int slot = slots.slotOf(ids[i]);
        if (slot < 0) {
            continue;
        }
        CCTouch *touch = slots.touchAt(slot);
        if (!touch) {
            // The id maps to an empty slot: the bookkeeping is out of step, so this report goes nowhere.
            broken = true;
            break;
        }
        // The existing object is updated, so the delegate sees the same CCTouch from begin to end.
        touch->setTouchInfo(slot, mapX(xs[i]), mapY(ys[i]));
        set->addObject(touch);
    }
    if (!broken && set->count() > 0 && m_pDelegate) {
        m_pDelegate->touchesMoved(set, nullptr);
    }
    set->release();
}

void CCEGLViewProtocol::getSetOfTouchesEndOrCancel(CCSet &set, int num, int ids[], float xs[], float ys[])
{
    TouchSlots &slots = touchSlots();
    // With a count of 0 the arrays are not read, which lets the callers pass an empty report with
    // null arrays. An id listed twice is skipped the second time, its entry being gone.
    for (int i = 0; i < num; ++i) {
        const int id = ids[i];
        const int slot = slots.slotOf(id);
        if (slot < 0) {
            continue;
        }
        CCTouch *touch = slots.touchAt(slot);
        if (!touch) {
            break;
        }
        touch->setTouchInfo(slot, mapX(xs[i]), mapY(ys[i]));
        set.addObject(touch); // keeps the touch alive once the slot lets go
        touch->release();
        slots.touches[slot] = nullptr;
        // Clearing bit 1 of 00111 gives 00101, and the next new finger gets slot 1 again.
        slots.usedBits &= ~(1u << slot);
        slots.idToSlot->removeObjectForKey(static_cast<long>(id));
    }
}

void CCEGLViewProtocol::handleTouchesEnd(int num, int ids[], float xs[], float ys[])
{
    // An empty report still reaches the delegate, with an empty set.
    if (num != 0 && !isReadableReport("handleTouchesEnd", num, ids, xs, ys)) {
        return;
    }
    CCSet *set = new CCSet();
    getSetOfTouchesEndOrCancel(*set, num, ids, xs, ys);
    if (m_pDelegate) {
        // The slots are already free at this point, so the set is what keeps the ended touches
        // alive. A delegate that needs them after the call must retain them.
        m_pDelegate->touchesEnded(set, nullptr);
    }
    set->release();
}

void CCEGLViewProtocol::handleTouchesCancel(int num, int ids[], float xs[], float ys[])
{
    if (num != 0 && !isReadableReport("handleTouchesCancel", num, ids, xs, ys)) {
        return;
    }
    CCSet *set = new CCSet();
    // Cancelled fingers free their slots just as ended ones do; the paths differ in the delegate
    // method called.
    getSetOfTouchesEndOrCancel(*set, num, ids, xs, ys);
    if (m_pDelegate) {
        m_pDelegate->touchesCancelled(set, nullptr);
    }
    set->release();
}

} // namespace tern2d
