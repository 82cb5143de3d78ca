/*
 * Runs a page-curl grid action on whichever scene is the page: the outgoing one going forwards,
 * the incoming one going back. The direction flag stored at initialisation decides the draw order,
 * whether the curl is reversed and which scene onEnter animates; finish() then schedules the
 * hand-over.
 */
#include "layers_scenes_transitions_nodes/CCTransitionPageTurn.h"

#include "CCDirector.h"
#include "actions/CCActionGrid.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionPageTurn3D.h"

namespace tern2d {

CCTransitionPageTurn::CCTransitionPageTurn() : m_bBack(false) {}

CCTransitionPageTurn::~CCTransitionPageTurn() {}

CCTransitionPageTurn *CCTransitionPageTurn::create(float t, CCScene *scene, bool backwards)
{
    return createInitialised<CCTransitionPageTurn>(t, scene, backwards);
}

bool CCTransitionPageTurn::initWithDuration(float t, CCScene *scene, bool backwards)
{
    m_bBack = backwards;
    return CCTransitionScene::initWithDuration(t, scene);
}

void CCTransitionPageTurn::sceneOrder()
{
    m_bIsInSceneOnTop = m_bBack;
}

CCActionInterval *CCTransitionPageTurn::actionWithSize(const CCSize &gridSize)
{
    CCActionInterval *curl = CCPageTurn3D::create(m_fDuration, gridSize);
    // One forward curl serves both directions: reversed, it starts turned away and ends flat, as
    // an incoming page must.
    return m_bBack ? CCReverseTime::create(curl) : curl;
}

void CCTransitionPageTurn::onEnter()
{
    CCTransitionScene::onEnter();
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    // The page's long side gets the finer grid.
    const CCSize grid = s.width > s.height ? CCSize(16, 12) : CCSize(12, 16);
    CCActionInterval *curl = actionWithSize(grid);

    // runOnScene tags the sequence so that cleanup() can stop it if the transition is replaced
    // midway. finish() only schedules the hand-over, which leaves the CCStopGrid behind it to take
    // the grid off the page.
    if (!m_bBack) {
        runOnScene(m_pOutScene,
                   CCSequence::create(curl, CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)),
                                      CCStopGrid::create(), nullptr));
    } else {
        // The incoming page is hidden until its curl has taken its first shape.
        m_pInScene->setVisible(false);
        runOnScene(m_pInScene,
                   CCSequence::create(CCShow::create(), curl,
                                      CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)),
                                      CCStopGrid::create(), nullptr));
    }
}

} // namespace tern2d
