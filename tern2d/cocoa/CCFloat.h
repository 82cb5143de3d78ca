// Boxed float, the form in which a float value is stored in a container.
#pragma once

#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCObject.h"

namespace tern2d {

// Immutable; does not take part in the copy protocol, so copy() answers null.
class CCFloat : public CCObject
{
public:
    CCFloat(float v) : value(v) {}
    virtual ~CCFloat() {}

    float getValue() const { return value; }

    // A new autoreleased box.
    static CCFloat *create(float v)
    {
        CCFloat *box = new CCFloat(v);
        box->autorelease();
        return box;
    }

    virtual void acceptVisitor(CCDataVisitor &visitor) { visitor.visit(this); }

private:
    float value;
};

} // namespace tern2d
