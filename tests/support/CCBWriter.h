// Builds documents of the first visual editor's binary format for tests: values coded bit by bit as the
// reader expects, strings gathered into the document's string cache, records written in file order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// The property types, numbered as documents store them.
enum CCBPropType : uint32_t
{
    kCCBPosition = 0,
    kCCBSize,
    kCCBPoint,
    kCCBPointLock,
    kCCBScaleLock,
    kCCBDegrees,
    kCCBInteger,
    kCCBFloat,
    kCCBFloatVar,
    kCCBCheck,
    kCCBSpriteFrame,
    kCCBTexture,
    kCCBByte,
    kCCBColor3,
    kCCBColor4FVar,
    kCCBFlip,
    kCCBBlendFunc,
    kCCBFntFile,
    kCCBText,
    kCCBFontTTF,
    kCCBIntegerLabeled,
    kCCBBlock,
    kCCBAnimation,
    kCCBCCBFile,
    kCCBString,
    kCCBBlockCCControl,
    kCCBFloatScale,
    kCCBFloatXY,
};

class CCBWriter
{
public:
    // A script-controlled document's node records carry a controller name.
    explicit CCBWriter(bool jsControlled = false) : jsControlled(jsControlled) {}

    // ---- values
    CCBWriter &u(uint32_t value);   // unsigned integer (Elias gamma of value + 1)
    CCBWriter &s(int32_t value);    // signed integer
    CCBWriter &byte(uint8_t value);
    CCBWriter &flag(bool value);
    CCBWriter &f(float value);      // the shortest float coding
    CCBWriter &fullFloat(float value); // type byte 5 and the four IEEE bytes
    CCBWriter &utf8(const std::string &text);
    CCBWriter &str(const std::string &text); // index into the string cache, added on first use
    CCBWriter &raw(const std::vector<uint8_t> &bytes);

    // ---- compound values, laid out as their property types are
    CCBWriter &pair(float x, float y);                  // Point, PointLock, FloatVar, FloatXY
    CCBWriter &color3(uint8_t r, uint8_t g, uint8_t b); // Color3
    // Color4FVar: the colour's r, g, b, a, then its variance's.
    CCBWriter &color4FVar(const float (&color)[4], const float (&variance)[4]);
    CCBWriter &frame(const std::string &sheet, const std::string &file); // SpriteFrame (empty sheet: an image)
    CCBWriter &blendFunc(uint32_t source, uint32_t destination);
    CCBWriter &block(const std::string &selector, uint32_t targetType);
    CCBWriter &controlBlock(const std::string &selector, uint32_t targetType, uint32_t controlEvents);

    // ---- records
    // A timeline's fields up to its keyframe lists; the caller writes the callback and sound lists.
    CCBWriter &sequence(float duration, const std::string &name, uint32_t id, int32_t chainedId);
    // A node record's class, controller name (script-controlled documents) and member assignment.
    CCBWriter &node(const std::string &className, uint32_t memberType = 0, const std::string &memberName = "",
                    const std::string &controllerName = "");
    // A property record's type, name and platform; the caller writes the value.
    CCBWriter &prop(uint32_t type, const std::string &name, uint8_t platform = 0);
    // The start of a property list: the regular and extra counts.
    CCBWriter &props(uint32_t regular, uint32_t extra = 0);

    // The whole document: magic, version, script flag, string cache, then everything written so far
    // (timelines, auto-play id, root record).
    std::vector<uint8_t> document(uint32_t version = 5) const;
    const std::vector<uint8_t> &body() const { return bytes; }

    // The coding of one unsigned or signed integer on its own.
    static std::vector<uint8_t> unsignedBytes(uint32_t value);
    static std::vector<uint8_t> signedBytes(int32_t value);

private:
    static void gamma(std::vector<uint8_t> &out, uint64_t number);

    bool jsControlled;
    std::vector<uint8_t> bytes;
    std::vector<std::string> strings;
    std::map<std::string, uint32_t> stringIndex;
};

} // namespace testsupport
