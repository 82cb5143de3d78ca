// Progress transitions: one scene is photographed into a render texture and the picture is wiped away
// (or, for InOut, in) by a progress timer over the live other scene. Main thread only.
#pragma once

#include "layers_scenes_transitions_nodes/CCTransitionScene.h"

namespace tern2d {

class CCProgressTimer;
class CCRenderTexture;

// Tag of the progress node on the transition.
const int kCCSceneRadial = 0xC001;

class CCTransitionProgress : public CCTransitionScene
{
public:
    CCTransitionProgress();

    static CCTransitionProgress *create(float t, CCScene *scene);

    // The out scene is pictured underneath nothing: the in scene is drawn first.
    virtual void sceneOrder();
    // Takes the picture and starts the wipe. Without a picture or a wipe (a render texture that cannot
    // be made, or this base class, which has no wipe of its own) it hands over at once.
    virtual void onEnter();
    // Removes the progress node.
    virtual void onExit();

protected:
    // The node that wipes the picture, or null.
    virtual CCProgressTimer *progressTimerNodeWithRenderTexture(CCRenderTexture *texture);
    // Which scene is pictured and the percentages of the wipe: the out scene, 100 to 0.
    virtual void setupTransition();

    float m_fTo;
    float m_fFrom;
    CCScene *m_pSceneToBeModified; // one of the two scenes, not retained
};

// The out scene's picture is swept away counter-clockwise from 12 o'clock.
class CCTransitionProgressRadialCCW : public CCTransitionProgress
{
public:
    static CCTransitionProgressRadialCCW *create(float t, CCScene *scene);

protected:
    virtual CCProgressTimer *progressTimerNodeWithRenderTexture(CCRenderTexture *texture);
};

// The out scene's picture is swept away clockwise from 12 o'clock.
class CCTransitionProgressRadialCW : public CCTransitionProgress
{
public:
    static CCTransitionProgressRadialCW *create(float t, CCScene *scene);

protected:
    virtual CCProgressTimer *progressTimerNodeWithRenderTexture(CCRenderTexture *texture);
};

// The out scene's picture shrinks towards its right edge.
class CCTransitionProgressHorizontal : public CCTransitionProgress
{
public:
    static CCTransitionProgressHorizontal *create(float t, CCScene *scene);

protected:
    virtual CCProgressTimer *progressTimerNodeWithRenderTexture(CCRenderTexture *texture);
};

// The out scene's picture shrinks towards its bottom edge.
class CCTransitionProgressVertical : public CCTransitionProgress
{
public:
    static CCTransitionProgressVertical *create(float t, CCScene *scene);

protected:
    virtual CCProgressTimer *progressTimerNodeWithRenderTexture(CCRenderTexture *texture);
};

// The in scene's picture grows from the centre over both scenes.
class CCTransitionProgressInOut : public CCTransitionProgress
{
public:
    static CCTransitionProgressInOut *create(float t, CCScene *scene);

protected:
    virtual void sceneOrder();
    virtual void setupTransition();
    virtual CCProgressTimer *progressTimerNodeWithRenderTexture(CCRenderTexture *texture);
};

// The out scene's picture shrinks towards its centre.
class CCTransitionProgressOutIn : public CCTransitionProgress
{
public:
    static CCTransitionProgressOutIn *create(float t, CCScene *scene);

protected:
    virtual CCProgressTimer *progressTimerNodeWithRenderTexture(CCRenderTexture *texture);
};

} // namespace tern2d
