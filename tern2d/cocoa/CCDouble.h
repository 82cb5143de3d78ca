// Boxed double, the form in which a double value is stored in a container.
#pragma once

#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCObject.h"

namespace tern2d {

// Immutable; does not take part in the copy protocol, so copy() answers null.
class CCDouble : public CCObject
{
public:
    CCDouble(double v) : value(v) {}
    virtual ~CCDouble() {}

    double getValue() const { return value; }

    // A new autoreleased box.
    static CCDouble *create(double v)
    {
        CCDouble *box = new CCDouble(v);
        box->autorelease();
        return box;
    }

    virtual void acceptVisitor(CCDataVisitor &visitor) { visitor.visit(this); }

private:
    double value;
};

} // namespace tern2d
