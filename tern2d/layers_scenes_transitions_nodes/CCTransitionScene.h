// The base of scene transitions: shows the outgoing and the incoming scene together while its actions
// run, then hands the stage to the incoming scene through the director.
#pragma once

#include "layers_scenes_transitions_nodes/CCScene.h"

namespace tern2d {

// Which side a transition moves from; the horizontal and the vertical pair share the values.
enum tOrientation {
    kCCTransitionOrientationLeftOver = 0,
    kCCTransitionOrientationRightOver = 1,
    kCCTransitionOrientationUpOver = 0,
    kCCTransitionOrientationDownOver = 1,
};

// Main thread only.
class CCTransitionScene : public CCScene
{
public:
    CCTransitionScene();
    virtual ~CCTransitionScene();

    // Null when the scene is refused (see initWithDuration).
    static CCTransitionScene *create(float duration, CCScene *scene);
    // The incoming scene (retained) runs after `duration` seconds; the running scene, or a fresh empty
    // one when none runs, is the outgoing scene. A null incoming scene, or the running scene itself, is
    // refused (false): the hand-over needs two distinct scenes.
    virtual bool initWithDuration(float duration, CCScene *scene);
    // Draw order: the base draws the incoming scene over the outgoing one.
    virtual void sceneOrder();

    // Both scenes, in the order sceneOrder() chose.
    virtual void draw();
    // Switches touch dispatch off, tells the outgoing scene its exit started and enters the incoming
    // scene.
    virtual void onEnter();
    // Switches touch dispatch on, exits the outgoing scene and tells the incoming scene its entry finished.
    virtual void onExit();
    // Cleans up the outgoing scene too when the director's switch asked for cleanup. A transition taken
    // off the stage before it handed over also stops the animation it started on the two scenes and
    // puts them back at rest, both visible.
    virtual void cleanup();

    // Resets both scenes (incoming shown, outgoing hidden) and hands over at the next scheduler tick.
    void finish();
    void hideOutShowIn();

    float getDuration() const { return m_fDuration; }
    CCScene *getInScene() { return m_pInScene; }
    CCScene *getOutScene() { return m_pOutScene; }

protected:
    // Constructs a T, initialises it with `args` and autoreleases it; null when initWithDuration refuses
    // the scenes, since a transition without them would crash when it runs.
    template <class T, class... Args>
    static T *createInitialised(Args... args)
    {
        T *transition = new T();
        if (transition->initWithDuration(args...)) {
            transition->autorelease();
            return transition;
        }
        delete transition;
        return nullptr;
    }

    // Runs one of the transition's own actions on `node` (one of the two scenes), marked so that an
    // interrupted transition can stop it.
    void runOnScene(CCNode *node, CCAction *action);

    CCScene *m_pInScene;  // retained
    CCScene *m_pOutScene; // retained
    float m_fDuration;
    bool m_bIsInSceneOnTop;
    bool m_bIsSendCleanupToScene;
    bool m_bHandedOver; // setNewScene gave the stage to the incoming scene

private:
    // Replaces this transition with the incoming scene.
    void setNewScene(float dt);
};

// A transition that moves in one of two directions.
class CCTransitionSceneOriented : public CCTransitionScene
{
public:
    CCTransitionSceneOriented();
    virtual ~CCTransitionSceneOriented();

    // Null when the scene is refused, as for CCTransitionScene::create.
    static CCTransitionSceneOriented *create(float duration, CCScene *scene, tOrientation orientation);
    using CCTransitionScene::initWithDuration;
    virtual bool initWithDuration(float duration, CCScene *scene, tOrientation orientation);

    tOrientation getOrientation() const { return m_eOrientation; }

protected:
    tOrientation m_eOrientation;
};

} // namespace tern2d
