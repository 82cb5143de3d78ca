// A per-frame controller slot on a game object that can also take touches, keys and accelerometer
// samples.
#pragma once

#include "Studio/Components/CCInputDelegate.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "support/component/CCComponent.h"

namespace tern2d {
namespace extension {

// Reading one from a scene reads nothing, so it keeps the name "CCComController" and a game object
// holds at most one. Main thread only.
class CCComController : public CCComponent, public CCInputDelegate
{
public:
    CCComController();
    virtual ~CCComController();

    static CCComController *create();
    static CCObject *createInstance();
    static ObjectFactory::TInfo Type;

    virtual bool init() override;
    // Starts the owner's per-frame update, which runs every attached component's update.
    virtual void onEnter() override;
    virtual void onExit() override;
    virtual void update(float delta) override;
    virtual bool isEnabled() const override;
    virtual void setEnabled(bool enabled) override;
};

} // namespace extension
} // namespace tern2d
