// Connects animation nodes to one Lua function: each section end and time event of the nodes that were
// given this layer's listener face becomes a call f("end", label, id) or f("event", label, id, eventId)
// of the function whose handler id the layer's CCCallFunc carries. Main thread only.
#pragma once

#include "KeyAnimNodeListener.h"
#include "base_nodes/CCNode.h"

namespace tern2d {
class CCCallFunc;
}

namespace KeyAnim {

class KeyAnimNodeLayer : public tern2d::CCNode, public KeyAnimNodeListener
{
public:
    static KeyAnimNodeLayer *create();

    KeyAnimNodeLayer();
    virtual ~KeyAnimNodeLayer();

    virtual bool init() override;

    // Holds f (retained) in place of the function held so far; null silences the layer.
    void setFunc(tern2d::CCCallFunc *func);
    tern2d::CCCallFunc *getFunc() const { return m_func; }

    virtual void OnAnimSectionEnd(int id, std::string label) override;
    virtual void OnTimeEvent(int id, std::string label, int eventId) override;

private:
    tern2d::CCCallFunc *m_func;
};

} // namespace KeyAnim
