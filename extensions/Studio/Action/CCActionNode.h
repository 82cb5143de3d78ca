// The part of a UI animation that concerns one widget: five key-frame lists (move, scale, rotation, tint,
// fade), the action tag that binds it to a widget of the loaded tree, and the engine action that plays
// the lists side by side. It can also pose the widget at any instant of the time line. Main thread only.
#pragma once

#include <rapidjson/document.h>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCArray;
class CCNode;
class CCSpawn;
class CCSequence;

namespace ui {
class Widget;
}

namespace extension {

class ActionFrame;
class StudioLoader;
struct stExpStudioNode;

// The widget is not retained. A widget that is destroyed unbinds every node bound to it, so a node that
// outlives its screen does nothing when played, stopped or posed.
class ActionNode : public CCObject
{
public:
    ActionNode();
    virtual ~ActionNode();

    // Poses the widget at `time` seconds without running an action. Answers true (a choice: no caller reads it).
    virtual bool updateActionToTimeLine(float time);
    // Stops the node's sequences, then runs a new sequence of the spawn on the widget; nothing without a
    // widget or a spawn.
    virtual void playAction();
    // Stops the sequence, and one a rebuild dropped while it ran.
    virtual void stopAction();
    // One "actionnodelist" object of the JSON form, then binds to the widget under `root`.
    virtual void initWithDictionary(const rapidjson::Value &dic, CCObject *root);
    // One node of the binary form, read in its stored order, then binds to the widget under `root`.
    virtual void initWithBinary(StudioLoader *loader, stExpStudioNode *node, CCObject *root);
    // True without a sequence, else whether the sequence is done.
    virtual bool isActionDoneOnce();
    // The bound widget, or null.
    virtual CCNode *getActionNode();
    // Rebuilds the spawn from the frame lists: the first frame of each list at once, every later one over
    // its frame-index distance from the one before times the unit time (never below 0). Drops the
    // sequence, which, if running, goes on until the next play or stop. Null, changing nothing, without a
    // widget; null when no list has frames.
    virtual CCSpawn *refreshActionProperty();
    virtual void runAction();
    // Binds the widget with the node's action tag found depth first from `root`, when `root` is a widget
    // and one is found; otherwise the binding stays.
    virtual void initActionNodeFromRoot(CCObject *root);
    // Starts `frame`'s action (from `previous`, which may be null) on the widget and sets it `progress`
    // of the way, without running it.
    virtual void easingToFrame(float duration, float progress, ActionFrame *previous, ActionFrame *frame);

    // Stores the unit time and rebuilds the spawn.
    void setUnitTime(float unitTime);
    float getUnitTime() const { return m_fUnitTime; }
    void setActionTag(int tag) { m_nActionTag = tag; }
    int getActionTag() const { return m_nActionTag; }
    // Smallest first frame index over the lists with frames; 0 when all are empty.
    int getFirstFrameIndex();
    // Largest last frame index over the lists with frames; 0 when all are empty.
    int getLastFrameIndex();

    // Adds a frame to the list of its type (retained); null or an unknown type is ignored.
    void addFrame(ActionFrame *frame);
    // The frames of one type in file order; null for an unknown type.
    CCArray *getFrames(int frameType);
    CCSpawn *getSpawn() const { return m_pSpawn; }
    CCSequence *getSequence() const { return m_pSequence; }

private:
    friend struct ActionNodeBindings;

    void bindWidget(ui::Widget *widget);
    // Forgets the widget and the actions built for it.
    void unbind();

    float m_fUnitTime;
    int m_nActionTag;
    CCObject *m_pBindObject; // not retained; cleared when the widget is destroyed
    CCSpawn *m_pSpawn;       // retained
    CCSequence *m_pSequence; // retained
    // Retained: the sequence a rebuild took from a running node, stopped by the next play or stop.
    CCSequence *m_pDroppedSequence;
    CCArray *m_frameArray;   // retained, one retained CCArray per frame type
};

} // namespace extension
} // namespace tern2d
