/*
 * Builds autoreleased boxes, so a caller that keeps one must retain it. Each factory fills either
 * the shared number or the text and sets the tag; the getters then read the storage directly.
 */
#include "CCBReader/CCBValue.h"

#include <cstring>

namespace tern2d {
namespace extension {

CCBValue *CCBValue::create(int value)
{
    CCBValue *ret = new CCBValue();
    ret->number.intValue = value;
    ret->type = kIntValue;
    ret->autorelease();
    return ret;
}

CCBValue *CCBValue::create(float value)
{
    CCBValue *ret = new CCBValue();
    ret->number.floatValue = value;
    ret->type = kFloatValue;
    ret->autorelease();
    return ret;
}

CCBValue *CCBValue::create(bool value)
{
    CCBValue *ret = new CCBValue();
    ret->number.intValue = value ? 1 : 0;
    ret->type = kBoolValue;
    ret->autorelease();
    return ret;
}

CCBValue *CCBValue::create(unsigned char value)
{
    CCBValue *ret = new CCBValue();
    ret->number.intValue = value;
    ret->type = kUnsignedCharValue;
    ret->autorelease();
    return ret;
}

CCBValue *CCBValue::create(const char *value)
{
    CCBValue *ret = new CCBValue();
    // The number stays 0, so a string box reads as 0, 0.0 and false.
    ret->text = value ? value : "";
    ret->type = kStringValue;
    ret->autorelease();
    return ret;
}

int CCBValue::getIntValue() const
{
    return number.intValue;
}

float CCBValue::getFloatValue() const
{
    // A float box answers its float; an int box read as float answers the same bits, as the editor's
    // box does (the tag is not consulted).
    float value;
    std::memcpy(&value, &number, sizeof value);
    return value;
}

bool CCBValue::getBoolValue() const
{
    // Only 1 counts: an int box holding 2 reads false, although it is not zero.
    return number.intValue == 1;
}

unsigned char CCBValue::getByteValue() const
{
    // Keeps the low eight bits: 300 reads as 44 and -1 as 255.
    return static_cast<unsigned char>(number.intValue & 0xff);
}

ccColor3BWapper *ccColor3BWapper::create(const ccColor3B &color)
{
    ccColor3BWapper *ret = new ccColor3BWapper();
    ret->color = color;
    ret->autorelease();
    return ret;
}

} // namespace extension
} // namespace tern2d
