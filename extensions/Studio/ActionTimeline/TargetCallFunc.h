// The entries of the timeline readers' creator registries: a target object, retained, and a member
// function to call on it.
#pragma once

#include "cocoa/CCObject.h"

namespace studio {
namespace timeline {

template <class Callback> class TargetCallFunc : public tern2d::CCObject
{
public:
    virtual ~TargetCallFunc()
    {
        if (m_target)
            m_target->release();
    }

    bool init(tern2d::CCObject *target, Callback callback)
    {
        tern2d::replaceRetained(m_target, target);
        m_callback = callback;
        return true;
    }

protected:
    // Autoreleased, retaining the target; null when the target is null.
    template <class Derived> static Derived *make(tern2d::CCObject *target, Callback callback)
    {
        if (!target)
            return nullptr;
        Derived *func = new Derived();
        func->init(target, callback);
        func->autorelease();
        return func;
    }

    // The member function's result on the target; null without either.
    template <class Result, class... Args> Result *call(Args &&...args)
    {
        if (!m_target || !m_callback)
            return nullptr;
        return (m_target->*m_callback)(static_cast<Args &&>(args)...);
    }

    tern2d::CCObject *m_target = nullptr; // retained
    Callback m_callback = nullptr;
};

} // namespace timeline
} // namespace studio
