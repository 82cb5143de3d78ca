// The base of the touch controls: a control state with enabled / selected / highlighted flags, and the
// dispatch of control events to native target-action pairs and to one script handler per event mask.
#pragma once

#include <map>

#include "GUI/CCControlExtension/CCInvocation.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"

namespace tern2d {

class CCArray;
class CCDictionary;
class CCTouch;

namespace extension {

// Control events: one bit each; a mask may carry several.
typedef unsigned int CCControlEvent;
enum {
    CCControlEventTouchDown = 1 << 0,
    CCControlEventTouchDragInside = 1 << 1,
    CCControlEventTouchDragOutside = 1 << 2,
    CCControlEventTouchDragEnter = 1 << 3,
    CCControlEventTouchDragExit = 1 << 4,
    CCControlEventTouchUpInside = 1 << 5,
    CCControlEventTouchUpOutside = 1 << 6,
    CCControlEventTouchCancel = 1 << 7,
    CCControlEventValueChanged = 1 << 8,
};
// The number of event bits; higher bits of a mask are ignored.
const int kControlEventTotalNumber = 9;

// Control states; also the keys of the button's per-state tables.
typedef unsigned int CCControlState;
enum {
    CCControlStateNormal = 1 << 0,
    CCControlStateHighlighted = 1 << 1,
    CCControlStateDisabled = 1 << 2,
    CCControlStateSelected = 1 << 3,
};

// Main thread only. Touches are not enabled by the base; each control enables them in its initialiser.
//
// Script handlers stored here are owned by the control: an id that is replaced, removed, or still held
// when the control dies is given back to the script engine (removeScriptHandler), so script functions do
// not accumulate in the runtime's registry.
class CCControl : public CCLayerRGBA
{
public:
    CCControl();
    virtual ~CCControl();

    // State Normal, enabled, not selected or highlighted, touch priority 1, empty dispatch table.
    virtual bool init() override;

    virtual void onEnter() override;
    virtual void onExit() override;
    // A targeted, swallowing delegate at the layer's touch priority.
    virtual void registerWithTouchDispatcher() override;

    // Stores the flag and passes it to every child that has the colour protocol.
    virtual void setOpacityModifyRGB(bool opacityModifyRGB) override;
    virtual bool isOpacityModifyRGB() override;

    virtual CCControlState getState() const { return m_eState; }
    // Also sets the state: Normal when enabled, Disabled when not; then lays out.
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled();
    // Store the flag and lay out; the state is left alone.
    virtual void setSelected(bool selected);
    virtual bool isSelected();
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted();
    // Subclasses lay out their parts here; it may run before they have built them.
    virtual void needsLayout();

    // For each event bit of the mask in ascending order: the bit's targets in registration order, then
    // the script handler stored under the whole mask, with ("", control, bit). Registrations changed by a
    // callback take effect at the next send; the control stays alive until the send is over.
    virtual void sendActionsForControlEvents(CCControlEvent controlEvents);
    // One registration per event bit of the mask; no duplicate test.
    virtual void addTargetWithActionForControlEvents(CCObject *target, SEL_CCControlHandler action,
                                                     CCControlEvent controlEvents);
    // A null target or action matches any; both null empties the lists of the mask's bits.
    virtual void removeTargetWithActionForControlEvents(CCObject *target, SEL_CCControlHandler action,
                                                        CCControlEvent controlEvents);

    // The touch's GL location in the control's own space.
    virtual CCPoint getTouchLocation(CCTouch *touch);
    // The touch's location, in the parent's space, lies in the bounding box (edges included).
    virtual bool isTouchInside(CCTouch *touch);

    // False when any ancestor is invisible; the control's own visibility is not looked at.
    bool hasVisibleParents();

    // The invocation list of one event bit, created (empty) when there is none yet.
    CCArray *dispatchListforControlEvent(CCControlEvent controlEvent);
    void addTargetWithActionForControlEvent(CCObject *target, SEL_CCControlHandler action,
                                            CCControlEvent controlEvent);
    void removeTargetWithActionForControlEvent(CCObject *target, SEL_CCControlHandler action,
                                               CCControlEvent controlEvent);

    // Script handlers, keyed by the event mask exactly as given.
    void addHandleOfControlEvent(int handler, CCControlEvent controlEvents);
    void removeHandleOfControlEvent(CCControlEvent controlEvents);
    // -1 when no handler is stored under exactly that mask.
    int getHandleOfControlEvent(CCControlEvent controlEvents);

protected:
    bool m_bOpacityModifyRGB;
    CCControlState m_eState;
    bool m_bEnabled;
    bool m_bSelected;
    bool m_bHighlighted;

private:
    // Gives the id back to the script engine unless another mask still holds it.
    void releaseScriptHandler(int handler);

    CCDictionary *m_pDispatchTable; // owned; integer keys (event bits) -> CCArray of CCInvocation
    std::map<int, int> m_mapHandleOfControlEvent;
};

} // namespace extension
} // namespace tern2d
