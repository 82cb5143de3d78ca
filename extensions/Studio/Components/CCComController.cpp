/*
 * Gives a game object a controller whose hooks do nothing by themselves; a subclass supplies the
 * behaviour by overriding them. Its one action is to switch on the owner's updates when it enters.
 */
#include "Studio/Components/CCComController.h"

#include "base_nodes/CCNode.h"

namespace tern2d {
namespace extension {

ObjectFactory::TInfo CCComController::Type("CCComController", &CCComController::createInstance);

CCComController::CCComController()
{
    m_strName = "CCComController";
}

CCComController::~CCComController() {}

CCComController *CCComController::create()
{
    CCComController *component = new CCComController();
    if (component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

CCObject *CCComController::createInstance()
{
    return create();
}

bool CCComController::init()
{
    return true;
}

void CCComController::onEnter()
{
    if (m_pOwner) {
        m_pOwner->scheduleUpdate();
    }
}

// The owner's update stays scheduled; nothing here switches it off.
void CCComController::onExit() {}

void CCComController::update(float) {}

bool CCComController::isEnabled() const
{
    return m_bEnabled;
}

void CCComController::setEnabled(bool enabled)
{
    // Stores the flag only; the owner's scheduling does not change.
    m_bEnabled = enabled;
}

} // namespace extension
} // namespace tern2d
