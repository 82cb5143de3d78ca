// Reference-counted text with number conversions; the string value that containers and property lists hold.
#pragma once

#include <cstdarg>
#include <string>

#include "cocoa/CCObject.h"

namespace tern2d {

// The text is a byte string: its length counts bytes, and it may be empty. Main thread only.
class CCString : public CCObject
{
public:
    CCString();
    CCString(const char *text);
    CCString(const std::string &text);
    CCString(const CCString &other);
    virtual ~CCString();

    CCString &operator=(const CCString &other);

    // Formats into a buffer of 102400 bytes (longer output is cut to 102399 bytes) and replaces the text;
    // false, with the text unchanged, when the buffer cannot be allocated.
    bool initWithFormatAndValist(const char *format, va_list arguments);

    const char *getCString() const;
    unsigned int length() const;

    // atoi of the text: leading white space, optional sign, decimal digits; 0 for empty text or no digits.
    int intValue() const;
    // intValue() read as unsigned 32-bit, so "-1" gives 4294967295.
    unsigned int uintValue() const;
    // atof of the text; 0 for empty text.
    float floatValue() const;
    double doubleValue() const;
    // False for empty text and for exactly "0" or "false"; true otherwise.
    bool boolValue() const;

    // strcmp of the text with `other` (null compares as the empty text).
    int compare(const char *other) const;

    // A new string with the same text, owned by the caller (not autoreleased); the zone is ignored.
    virtual CCObject *copyWithZone(CCZone *zone);
    // True only for another CCString whose bytes and length are equal.
    virtual bool isEqual(const CCObject *object);
    virtual void acceptVisitor(CCDataVisitor &visitor);

    // Factories return autoreleased strings, or null.
    static CCString *create(const std::string &text);
    static CCString *createWithFormat(const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    // Null for null data; the text ends at the first zero byte of the data.
    static CCString *createWithData(const unsigned char *data, unsigned long length);
    // The whole file, descrambled when descrambling is on; null when it cannot be read.
    static CCString *createWithContentsOfFile(const char *path);

private:
    std::string text;
};

} // namespace tern2d
