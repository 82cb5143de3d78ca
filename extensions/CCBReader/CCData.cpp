/*
 * Holds a private heap copy of a byte buffer, so the source may be freed once the constructor
 * returns.
 */
#include "CCBReader/CCData.h"

#include <cstring>

namespace tern2d {
namespace extension {

CCData::CCData(const unsigned char *source, unsigned long length) : bytes(nullptr), size(0)
{
    if (!source || length == 0) {
        // getBytes() stays non-null here while getSize() reports 0.
        bytes = new unsigned char[1];
        return;
    }
    bytes = new unsigned char[length];
    std::memcpy(bytes, source, length);
    size = length;
}

CCData::~CCData()
{
    delete[] bytes;
}

} // namespace extension
} // namespace tern2d
