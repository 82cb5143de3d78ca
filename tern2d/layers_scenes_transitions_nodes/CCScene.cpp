/*
 * Builds a scene node: the constructor fixes the anchor so that scaling and turning pivot on the
 * centre, and init reads the window size once.
 */
#include "layers_scenes_transitions_nodes/CCScene.h"

#include "CCDirector.h"

namespace tern2d {

CCScene::CCScene()
{
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCScene::~CCScene()
{
}

CCScene *CCScene::create()
{
    CCScene *scene = new CCScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool CCScene::init()
{
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

} // namespace tern2d
