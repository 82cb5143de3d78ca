// What an animation node tells its listener: a section reached its end, a time event became due.
#pragma once

#include <memory>
#include <string>

namespace KeyAnim {

// Nodes hold their listener by a plain pointer that they do not own. So that a listener destroyed first
// is never called, each listener carries a liveness token that its destructor clears; nodes keep the
// token and ask it before every call.
class KeyAnimNodeListener
{
public:
    virtual void OnAnimSectionEnd(int id, std::string label) = 0;
    virtual void OnTimeEvent(int id, std::string label, int eventId) = 0;

    // Shared with the nodes; points at this listener until it is destroyed, then at null.
    const std::shared_ptr<KeyAnimNodeListener *> &GetLivenessToken() const { return m_token; }

protected:
    KeyAnimNodeListener() : m_token(std::make_shared<KeyAnimNodeListener *>(this)) {}
    // A copy is another listener with a token of its own.
    KeyAnimNodeListener(const KeyAnimNodeListener &) : KeyAnimNodeListener() {}
    KeyAnimNodeListener &operator=(const KeyAnimNodeListener &) { return *this; }
    // Not virtual: listeners are never deleted through this interface.
    ~KeyAnimNodeListener() { *m_token = nullptr; }

private:
    std::shared_ptr<KeyAnimNodeListener *> m_token;
};

} // namespace KeyAnim
