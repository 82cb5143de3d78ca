// An owned copy of a byte buffer.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {
namespace extension {

class CCData : public CCObject
{
public:
    // Copies `size` bytes; a null source gives an empty buffer.
    CCData(const unsigned char *bytes, unsigned long size);
    virtual ~CCData();

    unsigned char *getBytes() const { return bytes; }
    unsigned long getSize() const { return size; }

private:
    CCData(const CCData &) = delete;
    CCData &operator=(const CCData &) = delete;

    unsigned char *bytes;
    unsigned long size;
};

} // namespace extension
} // namespace tern2d
