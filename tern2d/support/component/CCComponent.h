// A named piece of behaviour attached to a node: its own per-frame update and enter/exit hooks.
#pragma once

#include <string>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCNode;

// Detached (no owner) until a node's component container adds it. Main thread only.
class CCComponent : public CCObject
{
public:
    CCComponent();
    virtual ~CCComponent();

    // No owner, empty name, enabled.
    static CCComponent *create();

    virtual bool init();
    // Called by the container as soon as the component is attached, whether or not the node is running.
    virtual void onEnter();
    // Called by the container as the component is detached.
    virtual void onExit();
    // Called with the owner's update while the owner is scheduled for updates (enabled or not).
    virtual void update(float dt) override;
    virtual bool serialize(void *r);

    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);

    // The key in the owner's container. Null is taken as the empty name.
    const char *getName() const;
    void setName(const char *name);

    // Not retained.
    CCNode *getOwner() const;
    void setOwner(CCNode *owner);

protected:
    CCNode *m_pOwner;
    std::string m_strName;
    bool m_bEnabled;
};

} // namespace tern2d
