// Boxed values of editor documents: keyframe values, base values and custom properties.
#pragma once

#include <string>

#include "cocoa/CCObject.h"
#include "include/ccTypes.h"

namespace tern2d {
namespace extension {

// A number (read as int or float), a string and a type tag. The getters do not check the tag.
class CCBValue : public CCObject
{
public:
    enum Type
    {
        kIntValue = 0,
        kFloatValue = 1,
        kBoolValue = 2,
        kUnsignedCharValue = 3,
        kStringValue = 4,
    };

    static CCBValue *create(int value);
    static CCBValue *create(float value);
    // Stored as the int 1 or 0.
    static CCBValue *create(bool value);
    static CCBValue *create(unsigned char value);
    // Copies the text; null is taken as "".
    static CCBValue *create(const char *value);

    int getIntValue() const;
    float getFloatValue() const;
    // True exactly when the number read as int is 1.
    bool getBoolValue() const;
    unsigned char getByteValue() const;
    const char *getStringValue() const { return text.c_str(); }
    int getType() const { return type; }

private:
    CCBValue() = default;

    // One 32-bit number seen either way, as the editor's value box keeps it.
    union {
        int intValue;
        float floatValue;
    } number{0};
    std::string text;
    int type = kIntValue;
};

class ccColor3BWapper : public CCObject
{
public:
    static ccColor3BWapper *create(const ccColor3B &color);
    const ccColor3B &getColor() const { return color; }

private:
    ccColor3BWapper() = default;
    ccColor3B color{0, 0, 0};
};

} // namespace extension
} // namespace tern2d
