// Boxed int, the form in which an int value is stored in a container.
#pragma once

#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCObject.h"

namespace tern2d {

// Immutable; does not take part in the copy protocol, so copy() answers null.
class CCInteger : public CCObject
{
public:
    CCInteger(int v) : value(v) {}
    virtual ~CCInteger() {}

    int getValue() const { return value; }

    // A new autoreleased box.
    static CCInteger *create(int v)
    {
        CCInteger *box = new CCInteger(v);
        box->autorelease();
        return box;
    }

    virtual void acceptVisitor(CCDataVisitor &visitor) { visitor.visit(this); }

private:
    int value;
};

} // namespace tern2d
