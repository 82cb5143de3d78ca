#include "dispatch/EventPump.h"

namespace host {

namespace {

EventPump::Pump &installed()
{
    static EventPump::Pump pump;
    return pump;
}

bool &running()
{
    static bool inside = false;
    return inside;
}

} // namespace

void EventPump::set(Pump pump)
{
    installed() = std::move(pump);
}

void EventPump::run()
{
    if (!installed() || running())
        return;
    running() = true;
    // A copy: the pump may replace itself (the engine ending).
    const Pump pump = installed();
    pump();
    running() = false;
}

} // namespace host
