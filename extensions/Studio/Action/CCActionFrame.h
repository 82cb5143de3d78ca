// One key frame of a UI animation: a frame number on the editor's time line, the value of one property
// (position, scale, rotation, tint or fade) and the easing curve that leads into it. Frames make the
// engine action that takes a widget from the previous key frame to themselves. Main thread only.
#pragma once

#include <vector>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCAction;
class CCActionInterval;

namespace extension {

// The frame types; each is also the index of the frame's list in its action node.
enum FrameType {
    kKeyframeMove = 0,
    kKeyframeScale = 1,
    kKeyframeRotate = 2,
    kKeyframeTint = 3,
    kKeyframeFade = 4,
    kKeyframeMax = 5,
};

class ActionFrame : public CCObject
{
public:
    ActionFrame();
    virtual ~ActionFrame() {}

    void setFrameIndex(int index) { m_frameIndex = index; }
    int getFrameIndex() const { return m_frameIndex; }
    int getFrameType() const { return m_frameType; }
    void setEasingType(int type) { m_easingType = type; }
    int getEasingType() const { return m_easingType; }

    // An autoreleased action reaching this frame's value within `duration` seconds, eased; the base
    // logs and answers null.
    virtual CCActionInterval *getAction(float duration);
    // The same, from the previous frame of the list (which may be null); only rotation uses it.
    virtual CCActionInterval *getAction(float duration, ActionFrame *previous);
    // Replaces the curve parameters with a copy of `parameters`.
    virtual void setEasingParameter(std::vector<float> parameters);
    const std::vector<float> &getEasingParameter() const { return m_easingParameter; }
    // `action` wrapped in the ease of the easing type; the action itself for type 0 and for numbers
    // outside -1 to 30; null for null.
    virtual CCActionInterval *getEasingAction(CCActionInterval *action);

protected:
    int m_frameType;
    int m_easingType;
    int m_frameIndex;
    std::vector<float> m_easingParameter;
};

class ActionMoveFrame : public ActionFrame
{
public:
    ActionMoveFrame();
    void setPosition(const CCPoint &position) { m_position = position; }
    const CCPoint &getPosition() const { return m_position; }
    virtual CCActionInterval *getAction(float duration) override;
    using ActionFrame::getAction;

private:
    CCPoint m_position;
};

class ActionScaleFrame : public ActionFrame
{
public:
    ActionScaleFrame();
    void setScaleX(float scaleX) { m_scaleX = scaleX; }
    float getScaleX() const { return m_scaleX; }
    void setScaleY(float scaleY) { m_scaleY = scaleY; }
    float getScaleY() const { return m_scaleY; }
    virtual CCActionInterval *getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float m_scaleX;
    float m_scaleY;
};

// The first frame of a list turns to its absolute angle; every later one turns by its difference from
// the previous frame, so 10 then 350 degrees turns by +340, not the short way round.
class ActionRotationFrame : public ActionFrame
{
public:
    ActionRotationFrame();
    void setRotation(float rotation) { m_rotation = rotation; }
    float getRotation() const { return m_rotation; }
    virtual CCActionInterval *getAction(float duration) override;
    virtual CCActionInterval *getAction(float duration, ActionFrame *previous) override;

private:
    float m_rotation;
};

class ActionFadeFrame : public ActionFrame
{
public:
    ActionFadeFrame();
    // Kept as a float; the fade goes to it truncated to an integer, then to its low 8 bits, which
    // getOpacity answers.
    void setOpacity(int opacity) { m_opacity = static_cast<float>(opacity); }
    int getOpacity() const;
    virtual CCActionInterval *getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float m_opacity;
};

class ActionTintFrame : public ActionFrame
{
public:
    ActionTintFrame();
    void setColor(const ccColor3B &color) { m_color = color; }
    const ccColor3B &getColor() const { return m_color; }
    virtual CCActionInterval *getAction(float duration) override;
    using ActionFrame::getAction;

private:
    ccColor3B m_color;
};

} // namespace extension
} // namespace tern2d
