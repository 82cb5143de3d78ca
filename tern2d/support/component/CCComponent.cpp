/*
 * Supplies the default behaviour of a component: two-step creation, hooks that do nothing until a
 * subclass overrides them, and plain accessors for its state.
 */
#include "support/component/CCComponent.h"

namespace tern2d {

CCComponent::CCComponent() : m_pOwner(nullptr), m_bEnabled(true) {}

CCComponent::~CCComponent() {}

CCComponent *CCComponent::create()
{
    CCComponent *component = new CCComponent();
    if (component->init()) {
        // The autorelease pool takes over the creation reference, so a caller that keeps the
        // component must retain it.
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

bool CCComponent::init()
{
    return true;
}

void CCComponent::onEnter() {}

void CCComponent::onExit() {}

void CCComponent::update(float) {}

bool CCComponent::serialize(void *)
{
    return true;
}

bool CCComponent::isEnabled() const
{
    return m_bEnabled;
}

void CCComponent::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
}

const char *CCComponent::getName() const
{
    // Points into m_strName, so a later setName can invalidate it.
    return m_strName.c_str();
}

void CCComponent::setName(const char *name)
{
    m_strName = name ? name : "";
}

CCNode *CCComponent::getOwner() const
{
    return m_pOwner;
}

void CCComponent::setOwner(CCNode *owner)
{
    m_pOwner = owner;
}

} // namespace tern2d
