/*
 * Applies key-frame values to nodes and, for the kinds that tween, glides from one key frame
 * towards the next. onEnter sets the frame's own value and stores the distance to the following
 * frame; apply then adds a share of that distance to the starting value, where a percent of 1
 * reaches the next value. So setNode has to come before onEnter, and onEnter before apply. Event
 * frames leave the node alone and report to the action instead.
 */
#include "Studio/ActionTimeline/Frame.h"

#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/Timeline.h"
#include "include/CCProtocols.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;

namespace studio {
namespace timeline {

namespace {

// Autoreleased instance of a kind whose constructor sets its initial values.
template <class T> T *autoreleased(T *frame)
{
    frame->autorelease();
    return frame;
}

// A colour component tweened in float, truncated towards zero, then kept to its low 8 bits. Truncation
// goes through a 64-bit integer with the value clamped first, so no float reaches an integer conversion
// outside its range (only reachable with a frame index far past any real timeline).
GLubyte tweenComponent(GLubyte from, int distance, float percent)
{
    // From 255 to 0 the distance is -255; at 0.5 this gives 127.5, which ends as 127.
    float value = static_cast<float>(from) + percent * static_cast<float>(distance);
    // Written as a negated test so that NaN, for which the comparison is false, is caught here
    // too.
    if (!(value > -1.0e9f))
        value = std::isnan(value) ? 0.0f : -1.0e9f;
    if (value > 1.0e9f)
        value = 1.0e9f;
    // A percent between 0 and 1 keeps the value between the two components, and the mask changes
    // nothing. Past 1 it can wrap: 200 with a distance of 50 at 1.5 is 275, kept as 19.
    return static_cast<GLubyte>(static_cast<int64_t>(value) & 0xff);
}

} // namespace

// ---- Frame ------------------------------------------------------------------------------------------------

Frame::Frame() : m_frameIndex(0), m_tween(true), m_timeline(nullptr), m_node(nullptr) {}

Frame::~Frame() {}

// Kinds that do not override this make any change on entry only and hold it until another key
// frame is entered.
void Frame::apply(float) {}

void Frame::emitEvent()
{
    // The action is reached through the timeline, whose link is cleared when the timeline is
    // removed or the action dies; a frame left over after that emits nothing.
    if (m_timeline && m_timeline->getActionTimeline())
        m_timeline->getActionTimeline()->emitFrameEvent(this);
}

template <class T> T *Frame::sameKind(Frame *nextFrame)
{
    // Exact types are compared, so a SkewFrame and a RotationSkewFrame do not tween into each
    // other although they share fields. Without a match the frame stands in as its own successor:
    // the distances come out as 0 and it holds its value.
    if (nextFrame && typeid(*nextFrame) == typeid(*this))
        return static_cast<T *>(nextFrame);
    return static_cast<T *>(this);
}

void Frame::cloneProperty(Frame *frame)
{
    // Only these two are copied: the clone has no node and no timeline until it is given them.
    frame->setFrameIndex(getFrameIndex());
    frame->setTween(isTween());
}

// ---- VisibleFrame -----------------------------------------------------------------------------------------

VisibleFrame::VisibleFrame() : m_visible(true) {}

VisibleFrame *VisibleFrame::create()
{
    return autoreleased(new VisibleFrame());
}

void VisibleFrame::onEnter(Frame *)
{
    if (m_node)
        m_node->setVisible(m_visible);
}

Frame *VisibleFrame::clone()
{
    VisibleFrame *frame = create();
    // The other kinds clone the same way: create the same kind, copy its values, then let
    // cloneProperty add the common ones. Tween distances are left out because onEnter computes
    // them anew.
    frame->setVisible(m_visible);
    cloneProperty(frame);
    return frame;
}

// ---- TextureFrame -----------------------------------------------------------------------------------------

TextureFrame::TextureFrame() : m_sprite(nullptr) {}

TextureFrame *TextureFrame::create()
{
    return autoreleased(new TextureFrame());
}

void TextureFrame::setNode(CCNode *node)
{
    Frame::setNode(node);
    // Cast once per binding rather than on every entry. A node that is not a sprite gives null,
    // and onEnter then does nothing.
    m_sprite = dynamic_cast<CCSprite *>(node);
}

void TextureFrame::onEnter(Frame *)
{
    if (!m_sprite)
        return;
    // The sprite frame cache is asked first; a name not found there is taken as an image file.
    CCSpriteFrame *spriteFrame =
        CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(m_textureName.c_str());
    // Both initialisers leave the sprite as it was when the frame or image cannot be had.
    if (spriteFrame)
        m_sprite->initWithSpriteFrame(spriteFrame);
    else
        m_sprite->initWithFile(m_textureName.c_str());
}

Frame *TextureFrame::clone()
{
    TextureFrame *frame = create();
    frame->setTextureName(m_textureName);
    cloneProperty(frame);
    return frame;
}

// ---- RotationFrame ----------------------------------------------------------------------------------------

RotationFrame::RotationFrame() : m_rotation(0.0f), m_betweenRotation(0.0f) {}

RotationFrame *RotationFrame::create()
{
    return autoreleased(new RotationFrame());
}

void RotationFrame::onEnter(Frame *nextFrame)
{
    if (!m_node)
        return;
    m_node->setRotation(m_rotation);
    // A plain difference, with no search for the shorter way round: from 350 to 10 the distance is
    // -340, so halfway the node stands at 180.
    if (m_tween)
        m_betweenRotation = sameKind<RotationFrame>(nextFrame)->m_rotation - m_rotation;
}

void RotationFrame::apply(float percent)
{
    // With no distance the value set on entry already stands, so the node is left alone.
    if (!m_node || !m_tween || m_betweenRotation == 0.0f)
        return;
    m_node->setRotation(m_rotation + percent * m_betweenRotation);
}

Frame *RotationFrame::clone()
{
    RotationFrame *frame = create();
    frame->setRotation(m_rotation);
    cloneProperty(frame);
    return frame;
}

// ---- SkewFrame and RotationSkewFrame ----------------------------------------------------------------------

SkewFrame::SkewFrame() : m_skewX(0.0f), m_skewY(0.0f), m_betweenSkewX(0.0f), m_betweenSkewY(0.0f) {}

SkewFrame *SkewFrame::create()
{
    return autoreleased(new SkewFrame());
}

void SkewFrame::setNodeValues(float x, float y)
{
    // No null check here: onEnter and apply test the node before calling.
    m_node->setSkewX(x);
    m_node->setSkewY(y);
}

void SkewFrame::onEnter(Frame *nextFrame)
{
    if (!m_node)
        return;
    setNodeValues(m_skewX, m_skewY);
    if (m_tween) {
        SkewFrame *next = sameKind<SkewFrame>(nextFrame);
        // Differences are taken once per entry, so apply only multiplies and adds. From 10 to 30
        // the distance is 20, and at 0.25 the skew is 15.
        m_betweenSkewX = next->m_skewX - m_skewX;
        m_betweenSkewY = next->m_skewY - m_skewY;
    }
}

void SkewFrame::apply(float percent)
{
    if (!m_node || !m_tween || (m_betweenSkewX == 0.0f && m_betweenSkewY == 0.0f))
        return;
    setNodeValues(m_skewX + percent * m_betweenSkewX, m_skewY + percent * m_betweenSkewY);
}

Frame *SkewFrame::clone()
{
    SkewFrame *frame = create();
    frame->setSkewX(m_skewX);
    frame->setSkewY(m_skewY);
    cloneProperty(frame);
    return frame;
}

RotationSkewFrame *RotationSkewFrame::create()
{
    return autoreleased(new RotationSkewFrame());
}

void RotationSkewFrame::setNodeValues(float x, float y)
{
    // This is where the kind differs in effect: the onEnter and apply it shares with SkewFrame end
    // here, and the numbers turn the node instead of skewing it.
    m_node->setRotationX(x);
    m_node->setRotationY(y);
}

Frame *RotationSkewFrame::clone()
{
    // Needs its own clone: the one of SkewFrame would make a plain SkewFrame, and the copy would
    // skew.
    RotationSkewFrame *frame = create();
    frame->setSkewX(m_skewX);
    frame->setSkewY(m_skewY);
    cloneProperty(frame);
    return frame;
}

// ---- PositionFrame ----------------------------------------------------------------------------------------

PositionFrame::PositionFrame() : m_position(0.0f, 0.0f), m_betweenX(0.0f), m_betweenY(0.0f) {}

PositionFrame *PositionFrame::create()
{
    return autoreleased(new PositionFrame());
}

void PositionFrame::onEnter(Frame *nextFrame)
{
    if (!m_node)
        return;
    m_node->setPosition(m_position);
    if (m_tween) {
        PositionFrame *next = sameKind<PositionFrame>(nextFrame);
        m_betweenX = next->m_position.x - m_position.x;
        m_betweenY = next->m_position.y - m_position.y;
    }
}

void PositionFrame::apply(float percent)
{
    if (!m_node || !m_tween || (m_betweenX == 0.0f && m_betweenY == 0.0f))
        return;
    // Computed from the stored start, not from the node's present position, so rounding errors do
    // not add up and a repeated percent gives the same place. An x going from 100 to 200 is 125 at
    // 0.25.
    m_node->setPosition(CCPoint(m_position.x + percent * m_betweenX, m_position.y + percent * m_betweenY));
}

Frame *PositionFrame::clone()
{
    PositionFrame *frame = create();
    frame->setPosition(m_position);
    cloneProperty(frame);
    return frame;
}

// ---- ScaleFrame -------------------------------------------------------------------------------------------

ScaleFrame::ScaleFrame() : m_scaleX(1.0f), m_scaleY(1.0f), m_betweenScaleX(0.0f), m_betweenScaleY(0.0f) {}

ScaleFrame *ScaleFrame::create()
{
    return autoreleased(new ScaleFrame());
}

void ScaleFrame::onEnter(Frame *nextFrame)
{
    if (!m_node)
        return;
    m_node->setScaleX(m_scaleX);
    m_node->setScaleY(m_scaleY);
    if (m_tween) {
        ScaleFrame *next = sameKind<ScaleFrame>(nextFrame);
        m_betweenScaleX = next->m_scaleX - m_scaleX;
        m_betweenScaleY = next->m_scaleY - m_scaleY;
    }
}

void ScaleFrame::apply(float percent)
{
    if (!m_node || !m_tween || (m_betweenScaleX == 0.0f && m_betweenScaleY == 0.0f))
        return;
    // The scale grows by equal amounts, not equal ratios: from 1 to 4 it stands at 2.5 halfway.
    m_node->setScaleX(m_scaleX + percent * m_betweenScaleX);
    m_node->setScaleY(m_scaleY + percent * m_betweenScaleY);
}

Frame *ScaleFrame::clone()
{
    ScaleFrame *frame = create();
    frame->setScaleX(m_scaleX);
    frame->setScaleY(m_scaleY);
    cloneProperty(frame);
    return frame;
}

// ---- AnchorPointFrame -------------------------------------------------------------------------------------

AnchorPointFrame::AnchorPointFrame() : m_anchorPoint(0.5f, 0.5f) {}

AnchorPointFrame *AnchorPointFrame::create()
{
    return autoreleased(new AnchorPointFrame());
}

void AnchorPointFrame::onEnter(Frame *)
{
    if (m_node)
        m_node->setAnchorPoint(m_anchorPoint);
}

Frame *AnchorPointFrame::clone()
{
    AnchorPointFrame *frame = create();
    frame->setAnchorPoint(m_anchorPoint);
    cloneProperty(frame);
    return frame;
}

// ---- InnerActionFrame -------------------------------------------------------------------------------------

InnerActionFrame::InnerActionFrame() : m_innerActionType(0), m_startFrameIndex(0) {}

InnerActionFrame *InnerActionFrame::create()
{
    return autoreleased(new InnerActionFrame());
}

void InnerActionFrame::onEnter(Frame *) {}

Frame *InnerActionFrame::clone()
{
    InnerActionFrame *frame = create();
    frame->setInnerActionType(m_innerActionType);
    frame->setStartFrameIndex(m_startFrameIndex);
    cloneProperty(frame);
    return frame;
}

// ---- ColorFrame -------------------------------------------------------------------------------------------

ColorFrame::ColorFrame()
    : m_alpha(255), m_color(ccc3(255, 255, 255)), m_betweenAlpha(0), m_betweenRed(0), m_betweenGreen(0),
      m_betweenBlue(0)
{
}

ColorFrame *ColorFrame::create()
{
    return autoreleased(new ColorFrame());
}

void ColorFrame::onEnter(Frame *nextFrame)
{
    // The cast gives null both for an unbound frame and for a node without colour support, so one
    // test covers them.
    CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(m_node);
    if (!rgba)
        return;
    rgba->setOpacity(m_alpha);
    rgba->setColor(m_color);
    if (m_tween) {
        ColorFrame *next = sameKind<ColorFrame>(nextFrame);
        // Distances run from -255 to 255, so they are kept as int: 50 after 200 is -150, which a
        // GLubyte could not hold.
        m_betweenAlpha = static_cast<int>(next->m_alpha) - static_cast<int>(m_alpha);
        m_betweenRed = static_cast<int>(next->m_color.r) - static_cast<int>(m_color.r);
        m_betweenGreen = static_cast<int>(next->m_color.g) - static_cast<int>(m_color.g);
        m_betweenBlue = static_cast<int>(next->m_color.b) - static_cast<int>(m_color.b);
    }
    // Lets the children of the node take on its colour and opacity. Nothing here switches it off
    // again, so the setting outlasts the frame.
    rgba->setCascadeColorEnabled(true);
    rgba->setCascadeOpacityEnabled(true);
}

void ColorFrame::apply(float percent)
{
    if (!m_tween ||
        (m_betweenAlpha == 0 && m_betweenRed == 0 && m_betweenGreen == 0 && m_betweenBlue == 0))
        return;
    CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(m_node);
    if (!rgba)
        return;
    GLubyte alpha = tweenComponent(m_alpha, m_betweenAlpha, percent);
    ccColor3B color = ccc3(tweenComponent(m_color.r, m_betweenRed, percent),
                           tweenComponent(m_color.g, m_betweenGreen, percent),
                           tweenComponent(m_color.b, m_betweenBlue, percent));
    rgba->setOpacity(alpha);
    rgba->setColor(color);
}

Frame *ColorFrame::clone()
{
    ColorFrame *frame = create();
    frame->setAlpha(m_alpha);
    frame->setColor(m_color);
    cloneProperty(frame);
    return frame;
}

// ---- EventFrame -------------------------------------------------------------------------------------------

EventFrame *EventFrame::create()
{
    return autoreleased(new EventFrame());
}

void EventFrame::onEnter(Frame *)
{
    // Fires on entry only. The frame passes itself, so the callback can tell which event it was.
    emitEvent();
}

Frame *EventFrame::clone()
{
    EventFrame *frame = create();
    frame->setEvent(m_event);
    cloneProperty(frame);
    return frame;
}

// ---- ZOrderFrame ------------------------------------------------------------------------------------------

ZOrderFrame::ZOrderFrame() : m_zOrder(0) {}

ZOrderFrame *ZOrderFrame::create()
{
    return autoreleased(new ZOrderFrame());
}

void ZOrderFrame::onEnter(Frame *)
{
    // The order is a whole number and is not tweened: it changes at once when the key frame is
    // entered.
    if (m_node)
        m_node->setZOrder(m_zOrder);
}

Frame *ZOrderFrame::clone()
{
    ZOrderFrame *frame = create();
    frame->setZOrder(m_zOrder);
    cloneProperty(frame);
    return frame;
}

} // namespace timeline
} // namespace studio
