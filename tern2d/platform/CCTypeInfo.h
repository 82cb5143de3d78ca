// Class ids of the engine's singletons, derived from their type names.
#pragma once

#include <cctype>
#include <cstdint>

namespace tern2d {

class TypeInfo
{
public:
    virtual ~TypeInfo() {}
    virtual uint32_t getClassTypeInfo() = 0;
};

// For each character c of the name: id = (id * 16777619) XOR toupper(c), modulo 2^32, from 0.
inline uint32_t ccTypeNameHash(const char *typeName)
{
    uint32_t id = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(typeName); *c; ++c)
        id = (id * 16777619u) ^ static_cast<uint32_t>(std::toupper(*c));
    return id;
}

} // namespace tern2d
