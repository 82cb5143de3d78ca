// Boxed flag, the form in which a bool value is stored in a container.
#pragma once

#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCObject.h"

namespace tern2d {

// Immutable; does not take part in the copy protocol, so copy() answers null.
class CCBool : public CCObject
{
public:
    CCBool(bool v) : value(v) {}
    virtual ~CCBool() {}

    bool getValue() const { return value; }

    // A new autoreleased box.
    static CCBool *create(bool v)
    {
        CCBool *box = new CCBool(v);
        box->autorelease();
        return box;
    }

    virtual void acceptVisitor(CCDataVisitor &visitor) { visitor.visit(this); }

private:
    bool value;
};

} // namespace tern2d
