// The page turn: the outgoing scene curls away like a book page, or, turned backwards, the incoming
// scene curls in over it. Main thread only.
#pragma once

#include "layers_scenes_transitions_nodes/CCTransitionScene.h"

namespace tern2d {

class CCActionInterval;

class CCTransitionPageTurn : public CCTransitionScene
{
public:
    CCTransitionPageTurn();
    virtual ~CCTransitionPageTurn();

    // Null when the scenes are refused, as for every transition.
    static CCTransitionPageTurn *create(float t, CCScene *scene, bool backwards);
    using CCTransitionScene::initWithDuration;
    // Stores the direction before the base initialisation, so that the draw order already sees it.
    virtual bool initWithDuration(float t, CCScene *scene, bool backwards);

    // Backwards the incoming scene is the page, so it is drawn on top.
    virtual void sceneOrder();
    virtual void onEnter();

    // The page curl over a grid of `gridSize`, played backwards when turning back.
    CCActionInterval *actionWithSize(const CCSize &gridSize);

    bool isBack() const { return m_bBack; }

protected:
    bool m_bBack;
};

} // namespace tern2d
