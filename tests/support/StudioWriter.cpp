/*
 * Lays a JSON tree out as one binary body behind an 88-byte header. Builder first lists the tree's
 * values breadth first, gathering object kinds and pooled texts on the way, and then turns those
 * lists into bytes. References between them are offsets within their own area, so nodes can be
 * built before the areas' places in the body are known. Deflating comes last and packs the body
 * alone, so the header stays readable.
 */
#include "support/StudioWriter.h"

#include <map>
#include <stdexcept>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zlib.h>

namespace testsupport {

namespace {

const size_t kHeaderSize = 88;

// Low byte first whatever the host's order: 0x12345678 becomes 78 56 34 12. The four bytes must
// already exist, since nothing here grows the vector.
void putU32At(std::vector<uint8_t> &out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void appendU32(std::vector<uint8_t> &out, uint32_t value)
{
    out.resize(out.size() + 4);
    putU32At(out, out.size() - 4, value);
}

void appendI16(std::vector<uint8_t> &out, int16_t value)
{
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value)));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
}

// Null ends as the empty text, just like an empty string; only the type letter or type number kept
// elsewhere tells the two apart.
std::string scalarText(const rapidjson::Value &value)
{
    if (value.IsString()) {
        return std::string(value.GetString(), value.GetStringLength());
    }
    if (value.IsBool()) {
        return value.GetBool() ? "1" : "0";
    }
    if (value.IsNumber()) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        return buffer.GetString();
    }
    return "";
}

// Booleans share one key so true and false members do not split a kind; the letter written is the one of
// the first object of the kind.
char typeKey(const rapidjson::Value &value)
{
    // rapidjson numbers its types from null 0 to number 6, so the letters run from 'N' to 'T' and
    // 'B' cannot clash with them.
    return value.IsBool() ? 'B' : static_cast<char>('N' + value.GetType());
}

struct Kind
{
    std::string name;
    std::vector<std::string> members;
    std::vector<char> letters;
};

// For objects and arrays, count and children are the number of children and the byte offset of the
// first one in the node table. A scalar inside an array uses them for its type number and the pool
// offset of its name instead. The value pointer refers into the caller's tree, which must outlive
// the build.
struct Node
{
    const rapidjson::Value *value;
    int16_t object;
    int16_t attribute;
    uint8_t count = 0;
    uint32_t valueText = 0;
    uint32_t children = 0;
};

class Builder
{
public:
    // Interning the empty text first puts it at pool offset 0.
    explicit Builder(const StudioWriter &writer) : writer(writer) { intern(""); }

    StudioContainer build(const rapidjson::Value &root)
    {
        nodes.push_back(element(root));
        // The size is read anew on each pass because expand appends. For {"a":[1,2],"b":3} the
        // list grows as root, a, b, 1, 2: the root's children start at 16 * 1 = 16, those of a at
        // 16 * 3 = 48.
        for (size_t i = 0; i < nodes.size(); ++i) {
            expand(i);
        }
        return serialise();
    }

private:
    uint32_t intern(const std::string &text)
    {
        auto found = offsets.find(text);
        if (found != offsets.end()) {
            return found->second;
        }
        uint32_t at = append(text);
        offsets.emplace(text, at);
        return at;
    }

    uint32_t append(const std::string &text)
    {
        uint32_t at = static_cast<uint32_t>(pool.size());
        pool.insert(pool.end(), text.begin(), text.end());
        pool.push_back(0);
        return at;
    }

    // The value text of a scalar node. A string "null" gets a pool entry of its own, since reading it
    // blanks it in place and nothing else may share those bytes.
    uint32_t valueText(const rapidjson::Value &value)
    {
        std::string text = scalarText(value);
        return value.IsString() && text == "null" ? append(text) : intern(text);
    }

    // Runs twice for the root and for objects in arrays, from element and again from expand, so a
    // kindName callback must answer the same both times.
    int16_t kindOf(const rapidjson::Value &object)
    {
        Kind kind;
        if (writer.kindName) {
            kind.name = writer.kindName(object);
        } else {
            const rapidjson::Value::ConstMemberIterator found = object.FindMember("classname");
            if (found != object.MemberEnd() && found->value.IsString()) {
                kind.name = found->value.GetString();
            }
        }
        // The zero bytes keep neighbouring texts apart. Members are added in the object's own
        // order, so the same names in another order make another kind, which the attribute numbers
        // in expand rely on.
        std::string key = kind.name + '\0';
        for (const auto &member : object.GetObject()) {
            kind.members.emplace_back(member.name.GetString(), member.name.GetStringLength());
            kind.letters.push_back(static_cast<char>('N' + member.value.GetType()));
            key += kind.members.back() + '\0' + typeKey(member.value) + '\0';
        }
        auto found = kindIndex.find(key);
        if (found != kindIndex.end()) {
            return found->second;
        }
        // Nodes store the index in a signed 16-bit field where -1 means no kind; the last index
        // given out is 32766.
        if (kinds.size() >= 32767 || kind.members.size() > 32767) {
            throw std::invalid_argument("StudioWriter: too many object kinds or members");
        }
        int16_t index = static_cast<int16_t>(kinds.size());
        kinds.push_back(kind);
        kindIndex.emplace(key, index);
        return index;
    }

    // A node at the root or inside an array.
    Node element(const rapidjson::Value &value)
    {
        Node node{&value, -1, -1};
        if (value.IsObject()) {
            node.object = kindOf(value);
            node.valueText = intern(writer.objectText ? writer.objectText(value) : std::string());
        } else if (value.IsArray()) {
            node.valueText = intern("");
        } else {
            node.attribute = 0;
            node.count = static_cast<uint8_t>(value.GetType());
            node.valueText = valueText(value);
            node.children = intern(""); // the name a scalar inside an array carries
        }
        return node;
    }

    void expand(size_t index)
    {
        // Refers to the JSON value and not to the node, so it stays valid when push_back moves the
        // node list.
        const rapidjson::Value &value = *nodes[index].value;
        if (!value.IsObject() && !value.IsArray()) {
            return;
        }
        size_t count = value.IsObject() ? value.MemberCount() : value.Size();
        if (count > 255) {
            throw std::invalid_argument("StudioWriter: a node of more than 255 children");
        }
        nodes[index].count = static_cast<uint8_t>(count);
        // Must be set before the children are appended, while the list's size is still the index
        // of the first one.
        nodes[index].children = static_cast<uint32_t>(16 * nodes.size());
        if (value.IsArray()) {
            for (const rapidjson::Value &item : value.GetArray()) {
                nodes.push_back(element(item));
            }
            return;
        }
        int16_t kind = kindOf(value);
        int16_t attribute = 0;
        for (const auto &member : value.GetObject()) {
            Node node{&member.value, kind, attribute++};
            node.valueText = member.value.IsObject() || member.value.IsArray() ? intern("") : valueText(member.value);
            nodes.push_back(node);
        }
    }

    StudioContainer serialise()
    {
        std::vector<uint8_t> body;
        // Counts bytes from the start of the attribute table. Two kinds of 2 and 3 members have
        // their lists at 0 and 16; the kinds take 2 * 12 = 24 bytes, so the attribute table is at
        // 24 and the node table at 24 + 5 * 8 = 64.
        uint32_t attributeList = 0;
        for (const Kind &kind : kinds) {
            appendU32(body, static_cast<uint32_t>(kind.members.size()));
            appendU32(body, intern(kind.name));
            appendU32(body, attributeList);
            attributeList += static_cast<uint32_t>(8 * kind.members.size());
        }
        StudioContainer out;
        out.attributeTable = static_cast<uint32_t>(body.size());
        for (const Kind &kind : kinds) {
            for (size_t j = 0; j < kind.members.size(); ++j) {
                body.push_back(static_cast<uint8_t>(kind.letters[j]));
                body.insert(body.end(), 3, 0);
                appendU32(body, intern(kind.members[j]));
            }
        }
        out.nodeTable = static_cast<uint32_t>(body.size());
        for (const Node &node : nodes) {
            appendI16(body, node.object);
            appendI16(body, node.attribute);
            body.push_back(node.count);
            body.insert(body.end(), 3, 0);
            appendU32(body, node.valueText);
            appendU32(body, node.children);
        }
        out.stringPool = static_cast<uint32_t>(body.size());
        // Has to follow the loops above, as interning kind and member names can still lengthen the
        // pool.
        body.insert(body.end(), pool.begin(), pool.end());
        out.bodySize = static_cast<uint32_t>(body.size());
        out.nodeCount = static_cast<uint32_t>(nodes.size());

        out.bytes.assign(kHeaderSize, 0);
        putU32At(out.bytes, 64, out.bodySize);
        putU32At(out.bytes, 76, out.attributeTable);
        putU32At(out.bytes, 80, out.nodeTable);
        putU32At(out.bytes, 84, out.stringPool);
        out.bytes.insert(out.bytes.end(), body.begin(), body.end());
        return writer.compress ? StudioWriter::deflated(out) : out;
    }

    const StudioWriter &writer;
    std::vector<Kind> kinds;
    std::map<std::string, int16_t> kindIndex;
    std::vector<Node> nodes;
    std::vector<uint8_t> pool;
    std::map<std::string, uint32_t> offsets;
};

} // namespace

void StudioContainer::putU32(size_t at, uint32_t value)
{
    putU32At(bytes, at, value);
}

void StudioContainer::putI16(size_t at, int16_t value)
{
    bytes[at] = static_cast<uint8_t>(static_cast<uint16_t>(value));
    bytes[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

uint32_t StudioContainer::getU32(size_t at) const
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

StudioContainer StudioWriter::write(const rapidjson::Value &root) const
{
    Builder builder(*this);
    return builder.build(root);
}

StudioContainer StudioWriter::write(const std::string &json) const
{
    // Must live until write returns, since the builder's nodes point into it.
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError()) {
        throw std::invalid_argument("StudioWriter: not JSON: " + json.substr(0, 80));
    }
    return write(static_cast<const rapidjson::Value &>(document));
}

// Expects a stored container with its whole header. The size at 64 is taken from the actual bytes,
// so a value patched there beforehand is replaced. The area offsets go on describing the inflated
// body, so fields have to be patched through nodeAt before this call, not after.
StudioContainer StudioWriter::deflated(const StudioContainer &stored)
{
    StudioContainer out = stored;
    // Goes in as the room available and comes back as the bytes used, which is why only that many
    // are copied below.
    uLongf length = compressBound(stored.bytes.size() - kHeaderSize);
    std::vector<uint8_t> stream(length);
    if (compress2(stream.data(), &length, stored.bytes.data() + kHeaderSize, stored.bytes.size() - kHeaderSize,
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("StudioWriter: deflate failed");
    }
    out.bytes.resize(kHeaderSize);
    out.bytes.insert(out.bytes.end(), stream.begin(), stream.begin() + length);
    out.putU32(64, static_cast<uint32_t>(stored.bytes.size() - kHeaderSize));
    out.putU32(68, static_cast<uint32_t>(length));
    out.compressed = true;
    return out;
}

} // namespace testsupport
