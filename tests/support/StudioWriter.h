// Writes the second editor's binary containers from a JSON tree, for tests and fuzz seeds: object kinds
// (one per set of member names and types), their attribute descriptors, the node table with each node's
// children side by side, and the string pool; the body stored or deflated.
//
//   testsupport::StudioWriter writer;
//   testsupport::StudioContainer c = writer.write(R"({"version":"1.2.0.0","widgetTree":{...}})");
//   loader.ReadStudioBinBuff(c.data(), c.size());
//
// Scalars become text as the editor stores them: numbers in the JSON writer's shortest decimal form,
// booleans "1" and "0", null an empty text. The root is node 0 and the nodes follow breadth first, so a
// node's children are always one run; `nodeAt` gives a node's place in a stored container, for tests
// that damage one field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace testsupport {

struct StudioContainer
{
    std::vector<uint8_t> bytes;
    bool compressed = false;
    // Body offsets of the areas (the object table is at 0) and the body's length.
    uint32_t bodySize = 0;
    uint32_t attributeTable = 0;
    uint32_t nodeTable = 0;
    uint32_t stringPool = 0;
    uint32_t nodeCount = 0;

    char *data() { return reinterpret_cast<char *>(bytes.data()); }
    size_t size() const { return bytes.size(); }

    // Byte offsets inside a stored container.
    static size_t bodyAt(uint32_t bodyOffset) { return 88 + bodyOffset; }
    size_t nodeAt(uint32_t index) const { return bodyAt(nodeTable + 16 * index); }

    // Little-endian patching, for damaged copies.
    void putU32(size_t at, uint32_t value);
    void putI16(size_t at, int16_t value);
    uint32_t getU32(size_t at) const;
};

class StudioWriter
{
public:
    // Gives an object's kind name; objects share a kind when their kind names, member names and member
    // types agree. The default names a kind by the object's "classname" text, else leaves it empty.
    std::function<std::string(const rapidjson::Value &object)> kindName;
    // Gives the value text of an object node (the root object or an object inside an array), which then
    // names the node. The default leaves it empty, so the node is named by its kind.
    std::function<std::string(const rapidjson::Value &object)> objectText;
    bool compress = false;

    // Throws std::invalid_argument for a node of more than 255 children or more than 32767 kinds or
    // members, which the format cannot hold.
    StudioContainer write(const rapidjson::Value &root) const;
    // Parses the text first; throws std::invalid_argument when it is not JSON.
    StudioContainer write(const std::string &json) const;

    // The same container with its body deflated (a stored one damaged by a test, then compressed).
    static StudioContainer deflated(const StudioContainer &stored);
};

} // namespace testsupport
