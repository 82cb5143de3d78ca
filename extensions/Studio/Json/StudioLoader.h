// The second editor's binary container: an 88-byte header, then a body (stored, or a zlib stream that
// inflates to it) holding an object-kind table, an attribute table, a node table and a string pool. The
// body is the same tree as the editor's JSON, every scalar kept as text.
//
// Containers come from files, so nothing in one is trusted: `ReadStudioBinBuff` takes the byte count and
// refuses a container whose sizes or offsets point outside its bytes, whose inflation does not give
// exactly the body, or whose node table is not a tree. A container it accepts can be walked from the
// root with no further checks by the caller; every node operation still answers a neutral value (null
// type, empty text, no children) rather than read outside the container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tern2d {
namespace extension {

class StudioLoader;

// One 16-byte node of the node table, read where it lies in the body. Its bytes are read one by one as
// little-endian fields, so a node may sit at any address (the table offset need not be aligned); the
// children of a node follow one another, and `GetChildArray(loader)[i]` is child i.
//
// What a node is follows from the signs of its two indices: object index >= 0 and attribute index >= 0,
// a member of an object; object only, an object; attribute only, a scalar inside an array; neither, an
// array. Type numbers: 0 null, 1 false, 2 true, 3 object, 4 array, 5 string, 6 number.
struct stExpStudioNode
{
    unsigned char raw[16];

    int GetType(StudioLoader *loader);
    // The value text, never null: a string whose text is "null" reads (then and later) as empty.
    const char *GetValue(StudioLoader *loader);
    // The member name, an object's value text or else its kind's name, an array's value text, or the name
    // a scalar inside an array carries; never null.
    const char *GetName(StudioLoader *loader);
    // The member or element count, 0 to 255; 0 for a scalar inside an array, whose count byte holds its
    // type instead.
    int GetChildNum();
    // The first child, or null when the node has none or they do not lie inside the node table.
    stExpStudioNode *GetChildArray(StudioLoader *loader);

    // The stored fields, for tools and tests.
    int16_t objectIndex() const;
    int16_t attributeIndex() const;
    uint8_t countByte() const { return raw[4]; }
    uint32_t valueOffset() const;
    uint32_t childrenOffset() const;
};

class StudioLoader
{
public:
    static const size_t kHeaderSize = 88;
    // The largest body the loader inflates: far above any layout or armature the editor writes, and a
    // bound on what a damaged header can make it allocate.
    static const uint32_t kMaxBodySize = 64u * 1024u * 1024u;

    StudioLoader();
    ~StudioLoader();

    // Opens the container in `bytes[0, size)`. A stored body is read in place, so the bytes must stay
    // alive (and writable: reading a "null" text changes the pool) while the loader and its nodes are
    // used; a compressed body is inflated into a buffer the loader owns, after which the caller's bytes
    // are no longer read. Once a container is open, later calls keep it and answer true. Answers false,
    // keeping nothing, for a damaged container.
    //
    // The byte count is an addition to the editor's one-argument form, which cannot check a container
    // against its bytes.
    bool ReadStudioBinBuff(char *bytes, size_t size);

    // The first node of the node table, or null when no container is open.
    stExpStudioNode *GetRootNode() const { return rootNode; }

private:
    friend struct stExpStudioNode;

    struct Area
    {
        uint32_t start = 0;
        uint32_t end = 0;
    };

    StudioLoader(const StudioLoader &) = delete;
    StudioLoader &operator=(const StudioLoader &) = delete;

    bool checkTree() const;
    void clear();

    // Resolution of a node's references against this container; each answers null (or false) for
    // anything that lies outside its area, so the node operations and the opening check share them.
    bool owns(const stExpStudioNode *node) const;
    char *text(uint32_t poolOffset) const;
    const unsigned char *objectDescriptor(int16_t objectIndex) const;
    const unsigned char *attributeDescriptor(int16_t objectIndex, int16_t attributeIndex) const;
    stExpStudioNode *children(const stExpStudioNode *node) const;
    bool typeOf(const stExpStudioNode *node, int &type) const;
    char *nameOf(const stExpStudioNode *node) const;

    char *header = nullptr;
    stExpStudioNode *rootNode = nullptr;
    char *objectTable = nullptr;
    char *body = nullptr;
    std::unique_ptr<char[]> inflatedBody;
    uint32_t bodySize = 0;
    Area objects;
    Area attributes;
    Area nodes;
    Area strings;
};

} // namespace extension
} // namespace tern2d
