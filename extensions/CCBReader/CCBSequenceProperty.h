// The keyframes of one animated property (or of a timeline's callback or sound track), in time order.
#pragma once

#include <string>

#include "cocoa/CCArray.h"

namespace tern2d {
namespace extension {

class CCBSequenceProperty : public CCObject
{
public:
    CCBSequenceProperty();
    virtual ~CCBSequenceProperty();
    virtual bool init();

    const char *getName() const { return name.c_str(); }
    void setName(const char *newName) { name = newName ? newName : ""; }
    int getType() const { return type; }
    void setType(int newType) { type = newType; }
    CCArray *getKeyframes() const { return keyframes; }

private:
    std::string name;
    int type = 0;
    CCArray *keyframes = nullptr; // of CCBKeyframe, owned
};

} // namespace extension
} // namespace tern2d
