// The components of one node, by name in insertion order.
#pragma once

#include <string>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCComponent;
class CCDictionary;
class CCNode;

// Owned by its node. Holds one reference to each attached component. Main thread only.
class CCComponentContainer
{
public:
    // `owner` is not retained.
    explicit CCComponentContainer(CCNode *owner);
    virtual ~CCComponentContainer();

    // The component stored under `name`, or null (also for a null name).
    virtual CCComponent *get(const char *name) const;
    // Attaches the component under its name and calls its onEnter(). False, changing nothing, for null or
    // when the name is taken.
    virtual bool add(CCComponent *component);
    // Calls onExit(), detaches and releases the component stored under `name`; false when there is none.
    virtual bool remove(const char *name);
    // The same for this very component, wherever its name now points; false when it is not attached here.
    virtual bool remove(CCComponent *component);
    // Detaches every component (onExit each, in insertion order), then stops the owner's per-frame update,
    // its script update handler included.
    virtual void removeAll();
    // update(dt) of each component in insertion order; one that an earlier update detached is skipped.
    virtual void visit(float dt);

    bool isEmpty() const;

private:
    CCComponentContainer(const CCComponentContainer &) = delete;
    CCComponentContainer &operator=(const CCComponentContainer &) = delete;

    // Runs the removal steps for a component found under `key`.
    void detach(const std::string &key, CCComponent *component);

    CCDictionary *m_pComponents; // string keys; null until the first add
    CCNode *m_pOwner;
};

} // namespace tern2d
