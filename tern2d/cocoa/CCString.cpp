/*
 * Wraps a std::string in a reference-counted object and converts it to numbers on demand, parsing
 * again at each call. The factories funnel into one path: file contents go through
 * createWithData(), which cuts at the first zero byte and hands the rest to create(). Formatted
 * text is built in place instead, and joins the autorelease pool only once formatting has
 * succeeded.
 */
#include "cocoa/CCString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "cocoa/CCDataVisitor.h"
#include "platform/CCFileUtils.h"

namespace tern2d {

namespace {

const size_t kFormatBufferSize = 100 * 1024;

} // namespace

CCString::CCString()
{
}

// A std::string cannot be built from a null pointer, so null becomes the empty text.
CCString::CCString(const char *text)
    : text(text ? text : "")
{
}

CCString::CCString(const std::string &text)
    : text(text)
{
}

CCString::CCString(const CCString &other)
    : CCObject(other)
    , text(other.text)
{
}

CCString::~CCString()
{
}

CCString &CCString::operator=(const CCString &other)
{
    // Only the text is assigned; this object keeps its own id, reference count and pending
    // autoreleases.
    text = other.text;
    return *this;
}

bool CCString::initWithFormatAndValist(const char *format, va_list arguments)
{
    if (!format) {
        return false;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFormatBufferSize]);
    if (!buffer) {
        return false;
    }
    vsnprintf(buffer.get(), kFormatBufferSize, format, arguments);
    text = buffer.get();
    return true;
}

const char *CCString::getCString() const
{
    return text.c_str();
}

unsigned int CCString::length() const
{
    return static_cast<unsigned int>(text.length());
}

int CCString::intValue() const
{
    if (text.empty()) {
        return 0;
    }
    // atoi's own conversion: out-of-range numbers wrap to 32 bits, which uintValue() relies on for
    // texts between 2^31 and 2^32 - 1.
    return static_cast<int>(strtol(text.c_str(), nullptr, 10));
}

unsigned int CCString::uintValue() const
{
    // With a 64-bit long, "3000000000" becomes -1294967296 in intValue(), and the cast turns it
    // back into 3000000000.
    return static_cast<unsigned int>(intValue());
}

float CCString::floatValue() const
{
    if (text.empty()) {
        return 0.0f;
    }
    return static_cast<float>(atof(text.c_str()));
}

double CCString::doubleValue() const
{
    if (text.empty()) {
        return 0.0;
    }
    return atof(text.c_str());
}

bool CCString::boolValue() const
{
    // The match is exact and case-sensitive, so "00", "False" and " 0" all count as true.
    return !(text.empty() || text == "0" || text == "false");
}

int CCString::compare(const char *other) const
{
    // strcmp stops at a zero byte, so texts that differ only after an embedded zero compare as 0
    // here but are unequal in isEqual().
    return strcmp(text.c_str(), other ? other : "");
}

CCObject *CCString::copyWithZone(CCZone *)
{
    return new CCString(text);
}

bool CCString::isEqual(const CCObject *object)
{
    // The cast gives null for a null object as well as for another class, so both answer false.
    const CCString *other = dynamic_cast<const CCString *>(object);
    return other && other->text == text;
}

void CCString::acceptVisitor(CCDataVisitor &visitor)
{
    visitor.visit(this);
}

CCString *CCString::create(const std::string &text)
{
    CCString *string = new CCString(text);
    string->autorelease();
    return string;
}

CCString *CCString::createWithFormat(const char *format, ...)
{
    CCString *string = new CCString();
    va_list arguments;
    va_start(arguments, format);
    bool ok = string->initWithFormatAndValist(format, arguments);
    va_end(arguments);
    if (!ok) {
        // Not yet in a pool and known only here, the string can be deleted directly.
        delete string;
        return nullptr;
    }
    string->autorelease();
    return string;
}

CCString *CCString::createWithData(const unsigned char *data, unsigned long length)
{
    if (!data) {
        return nullptr;
    }
    // The text stops at the first zero byte; never read past `length` looking for it.
    const char *bytes = reinterpret_cast<const char *>(data);
    return create(std::string(bytes, strnlen(bytes, length)));
}

CCString *CCString::createWithContentsOfFile(const char *path)
{
    unsigned long size = 0;
    unsigned char *data = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &size, true);
    if (!data) {
        return nullptr;
    }
    CCString *string = createWithData(data, size);
    // The string holds its own copy of the bytes, so the file buffer, owned by this function, can
    // go.
    delete[] data;
    return string;
}

} // namespace tern2d
