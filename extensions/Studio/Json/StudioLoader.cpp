#include "Studio/Json/StudioLoader.h"

#include <cstring>
#include <vector>

#include <zlib.h>

namespace tern2d {
namespace extension {

namespace {

// Header fields, as byte offsets into the header.
const size_t kBodySizeField = 64;
const size_t kCompressedSizeField = 68;
const size_t kAttributeTableField = 76;
const size_t kNodeTableField = 80;
const size_t kStringPoolField = 84;

const uint32_t kObjectDescriptorSize = 12;
const uint32_t kAttributeDescriptorSize = 8;
const uint32_t kNodeSize = sizeof(stExpStudioNode);
const uint32_t kMaxDeflateRatio = 1032;

enum Type
{
    kNull = 0,
    kFalse = 1,
    kTrue = 2,
    kObject = 3,
    kArray = 4,
    kString = 5,
    kNumber = 6,
};

// Little-endian fields read byte by byte: nothing in a container is aligned.
uint32_t readU32(const void *at)
{
    const unsigned char *b = static_cast<const unsigned char *>(at);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

int16_t readI16(const void *at)
{
    const unsigned char *b = static_cast<const unsigned char *>(at);
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
}

// A false or true scalar is decided by its text, whatever its stored type says.
int booleanFromText(const char *text)
{
    return text[0] == '0' ? kFalse : kTrue;
}

char emptyText[1] = {0};

} // namespace

// ---- node

int16_t stExpStudioNode::objectIndex() const
{
    return readI16(raw);
}

int16_t stExpStudioNode::attributeIndex() const
{
    return readI16(raw + 2);
}

uint32_t stExpStudioNode::valueOffset() const
{
    return readU32(raw + 8);
}

uint32_t stExpStudioNode::childrenOffset() const
{
    return readU32(raw + 12);
}

int stExpStudioNode::GetType(StudioLoader *loader)
{
    int type = kNull;
    if (loader == nullptr || !loader->owns(this) || !loader->typeOf(this, type)) {
        return kNull;
    }
    return type;
}

const char *stExpStudioNode::GetValue(StudioLoader *loader)
{
    if (loader == nullptr || !loader->owns(this)) {
        return emptyText;
    }
    char *text = loader->text(valueOffset());
    if (text == nullptr) {
        return emptyText;
    }
    // A string stored as the text "null" reads as empty; blanking it in the pool makes later reads agree.
    if (std::strcmp(text, "null") == 0 && GetType(loader) == kString) {
        text[0] = 0;
    }
    return text;
}

const char *stExpStudioNode::GetName(StudioLoader *loader)
{
    if (loader == nullptr || !loader->owns(this)) {
        return emptyText;
    }
    char *name = loader->nameOf(this);
    return name != nullptr ? name : emptyText;
}

int stExpStudioNode::GetChildNum()
{
    // A scalar inside an array keeps its type in the count byte and its name in the children field.
    if (objectIndex() < 0 && attributeIndex() >= 0) {
        return 0;
    }
    return countByte();
}

stExpStudioNode *stExpStudioNode::GetChildArray(StudioLoader *loader)
{
    if (loader == nullptr || !loader->owns(this)) {
        return nullptr;
    }
    return loader->children(this);
}

// ---- loader

StudioLoader::StudioLoader() = default;

StudioLoader::~StudioLoader() = default;

void StudioLoader::clear()
{
    header = nullptr;
    rootNode = nullptr;
    objectTable = nullptr;
    body = nullptr;
    inflatedBody.reset();
    bodySize = 0;
    objects = attributes = nodes = strings = Area();
}

bool StudioLoader::ReadStudioBinBuff(char *bytes, size_t size)
{
    if (body != nullptr) {
        return true;
    }
    if (bytes == nullptr || size < kHeaderSize) {
        return false;
    }
    uint32_t declaredBodySize = readU32(bytes + kBodySizeField);
    uint32_t compressedSize = readU32(bytes + kCompressedSizeField);
    uint32_t starts[3] = {readU32(bytes + kAttributeTableField), readU32(bytes + kNodeTableField),
                          readU32(bytes + kStringPoolField)};

    char *newBody = nullptr;
    uint32_t newBodySize = 0;
    if (compressedSize == 0) {
        if (size - kHeaderSize > kMaxBodySize) {
            return false;
        }
        newBody = bytes + kHeaderSize;
        newBodySize = static_cast<uint32_t>(size - kHeaderSize);
    } else {
        if (compressedSize > size - kHeaderSize || declaredBodySize == 0 || declaredBodySize > kMaxBodySize) {
            return false;
        }
        // Deflate cannot expand more than 1032 to 1: a larger body size is a damaged header, refused
        // before a buffer is made for it.
        if (declaredBodySize / kMaxDeflateRatio > compressedSize) {
            return false;
        }
        // Tables that cannot fit the declared body are refused before anything is allocated.
        for (uint32_t start : starts) {
            if (start > declaredBodySize) {
                return false;
            }
        }
        std::unique_ptr<char[]> buffer(new char[declaredBodySize]);
        uLongf inflatedSize = declaredBodySize;
        int rc = uncompress(reinterpret_cast<Bytef *>(buffer.get()), &inflatedSize,
                            reinterpret_cast<const Bytef *>(bytes + kHeaderSize), compressedSize);
        if (rc != Z_OK || inflatedSize != declaredBodySize) {
            return false;
        }
        inflatedBody = std::move(buffer);
        newBody = inflatedBody.get();
        newBodySize = declaredBodySize;
    }

    // Each area runs from its start to the next area's start (or the body's end); the object table
    // starts the body. The header does not fix an order, so none is assumed; of two areas that start
    // together the one listed first is empty, so no two areas share a byte.
    uint32_t allStarts[4] = {0, starts[0], starts[1], starts[2]};
    Area areas[4];
    for (int i = 0; i < 4; ++i) {
        if (allStarts[i] > newBodySize) {
            clear();
            return false;
        }
        areas[i].start = allStarts[i];
        areas[i].end = newBodySize;
        for (int j = 0; j < 4; ++j) {
            bool after = allStarts[j] > allStarts[i] || (allStarts[j] == allStarts[i] && j > i);
            if (after && allStarts[j] < areas[i].end) {
                areas[i].end = allStarts[j];
            }
        }
    }
    objects = areas[0];
    attributes = areas[1];
    nodes = areas[2];
    strings = areas[3];
    header = bytes;
    body = newBody;
    bodySize = newBodySize;
    objectTable = body + objects.start;
    if (nodes.end - nodes.start < kNodeSize) {
        clear();
        return false;
    }
    rootNode = reinterpret_cast<stExpStudioNode *>(body + nodes.start);
    if (!checkTree()) {
        clear();
        return false;
    }
    return true;
}

// Walks the tree from the root once, checking every reference of every node it meets; a node met twice
// (a child array that overlaps another, or a cycle) means the table is not a tree. After this, a walk
// through the node operations reaches only checked nodes and ends.
bool StudioLoader::checkTree() const
{
    uint32_t nodeCount = (nodes.end - nodes.start) / kNodeSize;
    std::vector<bool> met(nodeCount, false);
    std::vector<uint32_t> pending(1, 0);
    met[0] = true;
    while (!pending.empty()) {
        const stExpStudioNode *node =
            reinterpret_cast<const stExpStudioNode *>(body + nodes.start + pending.back() * kNodeSize);
        pending.pop_back();
        int type = kNull;
        if (text(node->valueOffset()) == nullptr || !typeOf(node, type) || nameOf(node) == nullptr) {
            return false;
        }
        int count = const_cast<stExpStudioNode *>(node)->GetChildNum();
        if (count == 0) {
            continue;
        }
        if (children(node) == nullptr) {
            return false;
        }
        uint32_t first = node->childrenOffset() / kNodeSize;
        for (int i = 0; i < count; ++i) {
            if (met[first + i]) {
                return false;
            }
            met[first + i] = true;
            pending.push_back(first + i);
        }
    }
    return true;
}

bool StudioLoader::owns(const stExpStudioNode *node) const
{
    if (body == nullptr) {
        return false;
    }
    uintptr_t at = reinterpret_cast<uintptr_t>(node);
    uintptr_t first = reinterpret_cast<uintptr_t>(body + nodes.start);
    uintptr_t end = reinterpret_cast<uintptr_t>(body + nodes.end);
    return at >= first && at < end && end - at >= kNodeSize && (at - first) % kNodeSize == 0;
}

// A text that starts inside the pool and ends there.
char *StudioLoader::text(uint32_t poolOffset) const
{
    uint32_t poolSize = strings.end - strings.start;
    if (body == nullptr || poolOffset >= poolSize) {
        return nullptr;
    }
    char *at = body + strings.start + poolOffset;
    if (std::memchr(at, 0, poolSize - poolOffset) == nullptr) {
        return nullptr;
    }
    return at;
}

const unsigned char *StudioLoader::objectDescriptor(int16_t objectIndex) const
{
    if (objectIndex < 0) {
        return nullptr;
    }
    uint64_t at = objects.start + uint64_t(objectIndex) * kObjectDescriptorSize;
    if (at + kObjectDescriptorSize > objects.end) {
        return nullptr;
    }
    return reinterpret_cast<const unsigned char *>(body + at);
}

const unsigned char *StudioLoader::attributeDescriptor(int16_t objectIndex, int16_t attributeIndex) const
{
    const unsigned char *object = objectDescriptor(objectIndex);
    if (object == nullptr || attributeIndex < 0) {
        return nullptr;
    }
    uint64_t at = uint64_t(attributes.start) + readU32(object + 8) + uint64_t(attributeIndex) * kAttributeDescriptorSize;
    if (at + kAttributeDescriptorSize > attributes.end) {
        return nullptr;
    }
    return reinterpret_cast<const unsigned char *>(body + at);
}

stExpStudioNode *StudioLoader::children(const stExpStudioNode *node) const
{
    int count = const_cast<stExpStudioNode *>(node)->GetChildNum();
    uint32_t offset = node->childrenOffset();
    if (count == 0 || offset % kNodeSize != 0 ||
        uint64_t(nodes.start) + offset + uint64_t(count) * kNodeSize > nodes.end) {
        return nullptr;
    }
    return reinterpret_cast<stExpStudioNode *>(body + nodes.start + offset);
}

bool StudioLoader::typeOf(const stExpStudioNode *node, int &type) const
{
    int16_t objectIndex = node->objectIndex();
    int16_t attributeIndex = node->attributeIndex();
    int stored;
    if (objectIndex >= 0 && attributeIndex >= 0) {
        const unsigned char *attribute = attributeDescriptor(objectIndex, attributeIndex);
        if (attribute == nullptr) {
            return false;
        }
        stored = attribute[0] - 'N';
    } else if (objectIndex >= 0) {
        type = kObject;
        return objectDescriptor(objectIndex) != nullptr;
    } else if (attributeIndex >= 0) {
        stored = node->countByte();
    } else {
        type = kArray;
        return true;
    }
    // A type letter or number outside the seven reads as null.
    if (stored < kNull || stored > kNumber) {
        stored = kNull;
    }
    if (stored == kFalse || stored == kTrue) {
        const char *value = text(node->valueOffset());
        if (value == nullptr) {
            return false;
        }
        stored = booleanFromText(value);
    }
    type = stored;
    return true;
}

char *StudioLoader::nameOf(const stExpStudioNode *node) const
{
    int16_t objectIndex = node->objectIndex();
    int16_t attributeIndex = node->attributeIndex();
    if (objectIndex >= 0 && attributeIndex >= 0) {
        const unsigned char *attribute = attributeDescriptor(objectIndex, attributeIndex);
        return attribute != nullptr ? text(readU32(attribute + 4)) : nullptr;
    }
    if (objectIndex >= 0) {
        char *value = text(node->valueOffset());
        if (value != nullptr && value[0] != 0) {
            return value;
        }
        const unsigned char *object = objectDescriptor(objectIndex);
        return object != nullptr ? text(readU32(object + 4)) : nullptr;
    }
    if (attributeIndex >= 0) {
        return text(node->childrenOffset());
    }
    return text(node->valueOffset());
}

} // namespace extension
} // namespace tern2d
