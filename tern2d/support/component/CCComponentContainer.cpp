#include "support/component/CCComponentContainer.h"

#include <string>
#include <vector>

#include "base_nodes/CCNode.h"
#include "cocoa/CCDictionary.h"
#include "platform/CCCommon.h"
#include "support/component/CCComponent.h"

namespace tern2d {

CCComponentContainer::CCComponentContainer(CCNode *owner) : m_pComponents(nullptr), m_pOwner(owner) {}

CCComponentContainer::~CCComponentContainer()
{
    if (m_pComponents) {
        m_pComponents->release();
    }
}

CCComponent *CCComponentContainer::get(const char *name) const
{
    if (!name || !m_pComponents) {
        return nullptr;
    }
    return dynamic_cast<CCComponent *>(m_pComponents->objectForKey(std::string(name)));
}

bool CCComponentContainer::add(CCComponent *component)
{
    if (!component) {
        CCLog("CCComponentContainer::add: the component is null");
        return false;
    }
    if (!m_pComponents) {
        m_pComponents = new CCDictionary();
    }
    std::string name = component->getName();
    if (m_pComponents->objectForKey(name)) {
        return false;
    }
    component->setOwner(m_pOwner);
    m_pComponents->setObject(component, name);
    component->onEnter();
    return true;
}

// onExit may reach code that removes the component itself (or others): the component is kept alive for the
// whole removal, and only taken out when it is still the one stored under the key.
void CCComponentContainer::detach(const std::string &key, CCComponent *component)
{
    component->retain();
    component->onExit();
    component->setOwner(nullptr);
    if (m_pComponents->objectForKey(key) == component) {
        m_pComponents->removeObjectForKey(key);
    }
    component->release();
}

bool CCComponentContainer::remove(const char *name)
{
    if (!name || !m_pComponents) {
        return false;
    }
    std::string key(name);
    CCComponent *component = dynamic_cast<CCComponent *>(m_pComponents->objectForKey(key));
    if (!component) {
        return false;
    }
    detach(key, component);
    return true;
}

// Found by identity: the component's name may have changed since it was stored, so its stored key is used.
// Answers false for a component that is not here, so a caller can tell that nothing was removed.
bool CCComponentContainer::remove(CCComponent *component)
{
    if (!m_pComponents || !component) {
        return false;
    }
    CCDICT_FOREACH(m_pComponents, element)
    {
        if (element->getObject() == component) {
            detach(element->getStrKey(), component);
            return true;
        }
    }
    return false;
}

void CCComponentContainer::removeAll()
{
    if (!m_pComponents) {
        return;
    }
    // Always the first remaining one, so an onExit that removes other components cannot break the walk.
    while (CCDictElement *element = m_pComponents->firstElement()) {
        CCComponent *component = static_cast<CCComponent *>(element->getObject());
        component->retain();
        m_pComponents->removeObjectForElememt(element);
        component->onExit();
        component->setOwner(nullptr);
        component->release();
    }
    if (m_pOwner) {
        m_pOwner->unscheduleUpdate();
    }
}

void CCComponentContainer::visit(float dt)
{
    if (!m_pComponents || m_pComponents->count() == 0) {
        return;
    }
    // An update may add or remove components: walk a retained copy of the list.
    std::vector<CCComponent *> snapshot;
    snapshot.reserve(m_pComponents->count());
    CCDICT_FOREACH(m_pComponents, element)
    {
        CCComponent *component = static_cast<CCComponent *>(element->getObject());
        component->retain();
        snapshot.push_back(component);
    }
    for (CCComponent *component : snapshot) {
        // Detached by an earlier update in this walk: it has no owner to work on any more.
        if (component->getOwner() == m_pOwner) {
            component->update(dt);
        }
    }
    for (CCComponent *component : snapshot) {
        component->release();
    }
}

bool CCComponentContainer::isEmpty() const
{
    return !m_pComponents || m_pComponents->count() == 0;
}

} // namespace tern2d
