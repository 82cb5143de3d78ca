// Key frames of timeline animations: each sets one property of its node when the playhead enters it and,
// for the kinds that tween, moves the property towards the next key frame's value while the playhead is
// between the two. The event kind reports itself to the timeline action instead. Main thread only.
#pragma once

#include <string>

#include "base_nodes/CCNode.h"
#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "include/ccTypes.h"

namespace tern2d {
class CCSprite;
}

namespace studio {
namespace timeline {

class Timeline;

// A frame holds no reference on its timeline, node or sprite: the timeline owns the frame and keeps its
// bound node alive (see Timeline::setNode).
class Frame : public tern2d::CCObject
{
public:
    virtual ~Frame();

    virtual void setFrameIndex(unsigned int frameIndex) { m_frameIndex = frameIndex; }
    virtual unsigned int getFrameIndex() const { return m_frameIndex; }
    virtual void setTimeline(Timeline *timeline) { m_timeline = timeline; }
    virtual Timeline *getTimeline() const { return m_timeline; }
    virtual void setNode(tern2d::CCNode *node) { m_node = node; }
    virtual tern2d::CCNode *getNode() const { return m_node; }
    virtual void setTween(bool tween) { m_tween = tween; }
    virtual bool isTween() const { return m_tween; }

    // Sets the property at once. `nextFrame` is the following key frame of the timeline, or this frame
    // when there is none; a frame of another kind counts as none.
    virtual void onEnter(Frame *nextFrame) = 0;
    // Moves the property `percent` of the way to the next key frame entered with; nothing by default.
    virtual void apply(float percent);
    // A new autoreleased frame of the same kind with the same index, tween flag and values, unbound.
    virtual Frame *clone() = 0;
    // Hands this frame to the frame-event callback of the action holding its timeline, if any.
    virtual void emitEvent();

protected:
    Frame();
    // The next frame as this frame's own kind, or this frame when it is null or of another kind: the
    // kinds that tween read its values, which only a frame of the same kind has.
    template <class T> T *sameKind(Frame *nextFrame);
    void cloneProperty(Frame *frame);

    unsigned int m_frameIndex;
    bool m_tween;
    Timeline *m_timeline;   // not retained
    tern2d::CCNode *m_node; // not retained
};

class VisibleFrame : public Frame
{
public:
    static VisibleFrame *create();

    virtual void onEnter(Frame *nextFrame);
    virtual Frame *clone();

    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

protected:
    VisibleFrame();
    bool m_visible;
};

// Re-initialises a sprite node with a sprite frame of the cache or an image file of its texture name.
class TextureFrame : public Frame
{
public:
    static TextureFrame *create();

    // Also keeps the node as the sprite when it is one.
    virtual void setNode(tern2d::CCNode *node);
    virtual void onEnter(Frame *nextFrame);
    virtual Frame *clone();

    void setTextureName(const std::string &textureName) { m_textureName = textureName; }
    const std::string &getTextureName() const { return m_textureName; }

protected:
    TextureFrame();
    tern2d::CCSprite *m_sprite; // not retained
    std::string m_textureName;
};

class RotationFrame : public Frame
{
public:
    static RotationFrame *create();

    virtual void onEnter(Frame *nextFrame);
    virtual void apply(float percent);
    virtual Frame *clone();

    void setRotation(float rotation) { m_rotation = rotation; }
    float getRotation() const { return m_rotation; }

protected:
    RotationFrame();
    float m_rotation;
    float m_betweenRotation;
};

class SkewFrame : public Frame
{
public:
    static SkewFrame *create();

    virtual void onEnter(Frame *nextFrame);
    virtual void apply(float percent);
    virtual Frame *clone();

    void setSkewX(float skewX) { m_skewX = skewX; }
    float getSkewX() const { return m_skewX; }
    void setSkewY(float skewY) { m_skewY = skewY; }
    float getSkewY() const { return m_skewY; }

protected:
    SkewFrame();
    // The two node setters this kind drives; the rotation-skew kind drives the x and y rotations.
    virtual void setNodeValues(float x, float y);

    float m_skewX;
    float m_skewY;
    float m_betweenSkewX;
    float m_betweenSkewY;
};

// The skew frame's two values used as rotation about x and about y.
class RotationSkewFrame : public SkewFrame
{
public:
    static RotationSkewFrame *create();

    virtual Frame *clone();

protected:
    RotationSkewFrame() {}
    virtual void setNodeValues(float x, float y);
};

class PositionFrame : public Frame
{
public:
    static PositionFrame *create();

    virtual void onEnter(Frame *nextFrame);
    virtual void apply(float percent);
    virtual Frame *clone();

    void setPosition(const tern2d::CCPoint &position) { m_position = position; }
    const tern2d::CCPoint &getPosition() const { return m_position; }
    void setX(float x) { m_position.x = x; }
    void setY(float y) { m_position.y = y; }
    float getX() const { return m_position.x; }
    float getY() const { return m_position.y; }

protected:
    PositionFrame();
    tern2d::CCPoint m_position;
    float m_betweenX;
    float m_betweenY;
};

class ScaleFrame : public Frame
{
public:
    static ScaleFrame *create();

    virtual void onEnter(Frame *nextFrame);
    virtual void apply(float percent);
    virtual Frame *clone();

    void setScale(float scale) { m_scaleX = m_scaleY = scale; }
    void setScaleX(float scaleX) { m_scaleX = scaleX; }
    float getScaleX() const { return m_scaleX; }
    void setScaleY(float scaleY) { m_scaleY = scaleY; }
    float getScaleY() const { return m_scaleY; }

protected:
    ScaleFrame();
    float m_scaleX;
    float m_scaleY;
    float m_betweenScaleX;
    float m_betweenScaleY;
};

class AnchorPointFrame : public Frame
{
public:
    static AnchorPointFrame *create();

    virtual void onEnter(Frame *nextFrame);
    virtual Frame *clone();

    void setAnchorPoint(const tern2d::CCPoint &point) { m_anchorPoint = point; }
    const tern2d::CCPoint &getAnchorPoint() const { return m_anchorPoint; }

protected:
    AnchorPointFrame();
    tern2d::CCPoint m_anchorPoint;
};

// Carries an inner animation's type and start frame; entering it changes nothing.
class InnerActionFrame : public Frame
{
public:
    static InnerActionFrame *create();

    virtual void onEnter(Frame *nextFrame);
    virtual Frame *clone();

    void setInnerActionType(int type) { m_innerActionType = type; }
    int getInnerActionType() const { return m_innerActionType; }
    void setStartFrameIndex(int frameIndex) { m_startFrameIndex = frameIndex; }
    int getStartFrameIndex() const { return m_startFrameIndex; }

protected:
    InnerActionFrame();
    int m_innerActionType;
    int m_startFrameIndex;
};

// Opacity and colour of a node with colour; entering one turns colour and opacity cascading on.
class ColorFrame : public Frame
{
public:
    static ColorFrame *create();

    virtual void onEnter(Frame *nextFrame);
    virtual void apply(float percent);
    virtual Frame *clone();

    void setAlpha(GLubyte alpha) { m_alpha = alpha; }
    GLubyte getAlpha() const { return m_alpha; }
    void setColor(const tern2d::ccColor3B &color) { m_color = color; }
    const tern2d::ccColor3B &getColor() const { return m_color; }

protected:
    ColorFrame();
    GLubyte m_alpha;
    tern2d::ccColor3B m_color;
    int m_betweenAlpha;
    int m_betweenRed;
    int m_betweenGreen;
    int m_betweenBlue;
};

class EventFrame : public Frame
{
public:
    static EventFrame *create();

    virtual void onEnter(Frame *nextFrame);
    virtual Frame *clone();

    void setEvent(const std::string &event) { m_event = event; }
    const std::string &getEvent() const { return m_event; }

protected:
    EventFrame() {}
    std::string m_event;
};

class ZOrderFrame : public Frame
{
public:
    static ZOrderFrame *create();

    virtual void onEnter(Frame *nextFrame);
    virtual Frame *clone();

    void setZOrder(int zOrder) { m_zOrder = zOrder; }
    int getZOrder() const { return m_zOrder; }

protected:
    ZOrderFrame();
    int m_zOrder;
};

} // namespace timeline
} // namespace studio
