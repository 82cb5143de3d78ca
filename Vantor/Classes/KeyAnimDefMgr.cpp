/*
 * Turns the change lists of an animation file into a full snapshot per frame and caches the result
 * by path. ReadKeyAnimMainDef keeps one running display that each frame's removes, adds and moves
 * alter in that order, then copies it into the frame. LoadKeyAnimMainDef runs that reader and then
 * loads one sprite per image. A cached definition owns those sprite holds until it is replaced or
 * unloaded, when releaseSprites gives them back.
 */
#include "KeyAnimDefMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "KeyAnimSprite.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

using tern2d::CCLog;

namespace KeyAnim {

namespace {

const uint32_t kMagic = 0x2E53414D; // "MAS."
const uint32_t kVersion = 1;

// Frame flags.
const unsigned int kRemoves = 0x01;
const unsigned int kAdds = 0x02;
const unsigned int kMoves = 0x04;
const unsigned int kLabel = 0x08;

// Move word bits.
const unsigned int kMoveObjectMask = 0x03FF;
const unsigned int kLongPosition = 0x0800;
// Wins over kRotationPresent when both bits are set, because readMove tests it first; no angle is
// then read.
const unsigned int kMatrixPresent = 0x1000;
const unsigned int kColorPresent = 0x2000;
const unsigned int kRotationPresent = 0x4000;

const unsigned int kAddObjectMask = 0x07FF;

// The sign changed on the integer, wrapping as 32-bit arithmetic does.
int32_t negated(int32_t value)
{
    // Negating the lowest 32-bit value as a signed number would be undefined; on the unsigned
    // value it wraps back to itself.
    return static_cast<int32_t>(0u - static_cast<uint32_t>(value));
}

void readImage(BufferReader &reader, KeyAnimImage &image)
{
    image.imageName = reader.ReadString();
    image.width = reader.ReadShort();
    image.height = reader.ReadShort();
    // Each value is read in its own statement, which fixes the order of the reads to that of the
    // file.
    const int32_t a = reader.ReadLong();
    const int32_t b = reader.ReadLong();
    const int32_t c = reader.ReadLong();
    const int32_t d = reader.ReadLong();
    const int16_t tx = reader.ReadShort();
    const int16_t ty = reader.ReadShort();
    KeyAnimMatrix3 &m = image.transform.matrix;
    m = KeyAnimMatrix3();
    // A stored 1310720 becomes 1.0 and 655360 becomes 0.5. The translation has its own scale: a
    // stored 30 becomes 1.5.
    m.m00 = static_cast<float>(a) / 1310720.0f;
    m.m01 = static_cast<float>(negated(b)) / 1310720.0f;
    m.m10 = static_cast<float>(negated(c)) / 1310720.0f;
    m.m11 = static_cast<float>(d) / 1310720.0f;
    m.m02 = static_cast<float>(tx) / 20.0f;
    m.m12 = static_cast<float>(ty) / 20.0f;
}

// One move entry; its parts are read whether or not the object is on display.
void readMove(BufferReader &reader, std::map<int, KeyAnimObject> &display)
{
    // The low ten bits name the object; the upper bits tell which parts follow, in the order
    // matrix or rotation, position, colour. 0x2805 is object 5 with a long position and a colour:
    // two longs, then four bytes.
    const unsigned int word = static_cast<uint16_t>(reader.ReadShort());
    KeyAnimMatrix3 m;
    if (word & kMatrixPresent) {
        const float scale = 1.0f / 65536.0f;
        m.m00 = static_cast<float>(reader.ReadLong()) * scale;
        m.m01 = static_cast<float>(negated(reader.ReadLong())) * scale;
        m.m10 = static_cast<float>(negated(reader.ReadLong())) * scale;
        m.m11 = static_cast<float>(reader.ReadLong()) * scale;
    } else if (word & kRotationPresent) {
        // The angle is stored in thousandths of a radian: 1571 is 1.571, about a quarter turn,
        // which gives m01 near 1 and m10 near -1.
        const float theta = static_cast<float>(reader.ReadShort()) / 1000.0f;
        m.m00 = std::cos(theta);
        m.m01 = std::sin(theta);
        m.m10 = -std::sin(theta);
        m.m11 = std::cos(theta);
    }
    if (word & kLongPosition) {
        m.m02 = static_cast<float>(reader.ReadLong()) / 20.0f;
        m.m12 = static_cast<float>(reader.ReadLong()) / 20.0f;
    } else {
        m.m02 = static_cast<float>(reader.ReadShort()) / 20.0f;
        m.m12 = static_cast<float>(reader.ReadShort()) / 20.0f;
    }
    bool hasColor = (word & kColorPresent) != 0;
    Color color;
    if (hasColor) {
        color.r = reader.ReadByte();
        color.g = reader.ReadByte();
        color.b = reader.ReadByte();
        color.a = reader.ReadByte();
    }
    const auto it = display.find(static_cast<int>(word & kMoveObjectMask));
    if (it == display.end())
        return;
    // The matrix is replaced whole, not combined with the earlier one, so an entry without matrix
    // or rotation sets those four values back to the identity. The colour is kept when the entry
    // brings none.
    it->second.transform.matrix = m;
    if (hasColor)
        it->second.color = color;
}

int rectField(int32_t stored)
{
    // A stored -30 is -1.5 and becomes -1, not -2.
    return static_cast<int>(std::trunc(static_cast<float>(stored) / 20.0f));
}

} // namespace

bool ReadKeyAnimMainDef(BufferReader &reader, KeyAnimMainDef &def, std::string *error)
{
    const uint32_t magic = static_cast<uint32_t>(reader.ReadLong());
    const uint32_t version = static_cast<uint32_t>(reader.ReadLong());
    if (magic != kMagic || version != kVersion) {
        if (error)
            *error = magic != kMagic ? "not an animation file" : "version " + std::to_string(version) + " is not 1";
        return false;
    }
    // Clears what a reused def held, so that no old frames, labels or images survive beside the
    // new ones.
    def = KeyAnimMainDef();
    def.frameRate = reader.ReadByte();
    def.x = rectField(reader.ReadLong());
    def.y = rectField(reader.ReadLong());
    def.width = rectField(reader.ReadLong());
    def.height = rectField(reader.ReadLong());

    // A negative count (32768 or more as unsigned) marks an invalid file; it counts as none.
    const int imageCount = std::max<int>(reader.ReadShort(), 0);
    def.images.resize(static_cast<size_t>(imageCount));
    for (KeyAnimImage &image : def.images)
        readImage(reader, image);

    const int frameCount = std::max<int>(reader.ReadShort(), 0);
    def.firstFrame = 0;
    // With no frames this is -1, and GetFrame then finds nothing for any index.
    def.lastFrame = frameCount - 1;
    def.frames.resize(static_cast<size_t>(frameCount));

    // Lives across the frames, so a frame with no flags repeats the one before it. The map's order
    // gives the ascending object numbers that KeyAnimFrame promises.
    std::map<int, KeyAnimObject> display;
    std::vector<KeyAnimLabel> labels;
    size_t records = 0;
    for (int k = 0; k < frameCount; ++k) {
        const unsigned int flags = reader.ReadByte();
        // Removes come before adds, so one frame can take an object away and add the same number
        // afresh, with the identity transform.
        if (flags & kRemoves) {
            for (int n = reader.ReadByte(); n > 0; --n)
                display.erase(reader.ReadShort());
        }
        if (flags & kAdds) {
            for (int n = reader.ReadByte(); n > 0; --n) {
                const int number = static_cast<int>(static_cast<uint16_t>(reader.ReadShort()) & kAddObjectMask);
                const int imageNumber = reader.ReadByte();
                KeyAnimObject &object = display[number]; // a new one starts as the defaults
                object.objectNumber = number;
                object.imageNumber = imageNumber;
                // An add for a number already on display changes its image and resets its colour,
                // but its transform stays until a move replaces it.
                object.color = Color(255, 255, 255, 255);
            }
        }
        if (flags & kMoves) {
            for (int n = reader.ReadByte(); n > 0; --n)
                readMove(reader, display);
        }
        if (flags & kLabel) {
            KeyAnimLabel label;
            label.name = reader.ReadString();
            label.firstFrame = k;
            labels.push_back(label);
        }
        // The running total is tested before the snapshot is copied, so the limit is enforced
        // ahead of the memory use. 300 objects shown throughout pass 1048576 in the 3496th frame,
        // at 1048800 records.
        records += display.size();
        if (records > kMaxKeyAnimObjectRecords) {
            if (error)
                *error = "its frames hold more than " + std::to_string(kMaxKeyAnimObjectRecords) + " object records";
            return false;
        }
        std::vector<KeyAnimObject> &objects = def.frames[static_cast<size_t>(k)].objects;
        objects.reserve(display.size());
        for (const auto &entry : display)
            objects.push_back(entry.second);
    }

    // A frame gives at most one label, so first frames are distinct and a section holds at least
    // one frame. Labels at 0, 10 and 25 in 40 frames span 0 to 9, 10 to 24 and 25 to 39; frames
    // before the first label belong to no section.
    std::stable_sort(labels.begin(), labels.end(), KeyAnimLabelLess);
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i].lastFrame = i + 1 < labels.size() ? labels[i + 1].firstFrame - 1 : def.lastFrame;
    def.labels = std::move(labels);
    return true;
}

KeyAnimDefMgr *KeyAnimDefMgr::GetInstance()
{
    static KeyAnimDefMgr *instance = new KeyAnimDefMgr();
    return instance;
}

bool KeyAnimDefMgr::LoadKeyAnimMainDef(const std::string &path)
{
    // Either kind of slash ends the directory. A bare file name leaves it empty, and the images
    // are then loaded by their names alone.
    const size_t slash = path.find_last_of("/\\");
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);

    unsigned long size = 0;
    unsigned char *data = tern2d::CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size, true);
    if (!data)
        return false;
    BufferReader reader;
    reader.SetData(data, size);
    delete[] data;

    KeyAnimMainDef def;
    std::string error;
    if (!ReadKeyAnimMainDef(reader, def, &error)) {
        CCLog("KeyAnim: %s refused: %s", path.c_str(), error.c_str());
        return false;
    }
    // Done only once the file is accepted, so a refused file takes no sprite holds.
    for (KeyAnimImage &image : def.images)
        image.spriteId = LoadKeyAnimSprite(directory.empty() ? image.imageName : directory + "/" + image.imageName);

    const auto it = m_defs.find(path);
    if (it == m_defs.end()) {
        m_defs.emplace(path, std::move(def));
    } else {
        // Reloaded in place: the old images' holds go after the new ones are taken, so shared sprites stay.
        std::swap(it->second, def);
        // After the swap def is the old definition. The map entry keeps its address, so an earlier
        // pointer to the definition now shows the new content, while pointers into its old frames
        // or images end with def.
        releaseSprites(def);
    }
    return true;
}

KeyAnimMainDef *KeyAnimDefMgr::Load_GetKeyAnimMainDef(const std::string &path)
{
    auto it = m_defs.find(path);
    if (it != m_defs.end())
        return &it->second;
    if (!LoadKeyAnimMainDef(path))
        return nullptr;
    // A map does not move its entries, so the pointer returned stays good until this path is
    // unloaded, whatever else is loaded.
    it = m_defs.find(path);
    return it == m_defs.end() ? nullptr : &it->second;
}

void KeyAnimDefMgr::UnloadKeyAnimMainDef(const std::string &path)
{
    const auto it = m_defs.find(path);
    if (it == m_defs.end())
        return;
    // Must come before the erase, which destroys the list of images the holds are counted by.
    releaseSprites(it->second);
    m_defs.erase(it);
}

void KeyAnimDefMgr::UnloadAllKeyAnim()
{
    while (!m_defs.empty()) {
        const std::string first = m_defs.begin()->first; // a copy: the entry goes
        UnloadKeyAnimMainDef(first);
    }
}

const KeyAnimMainDef *KeyAnimDefMgr::FindKeyAnimMainDef(const std::string &path) const
{
    const auto it = m_defs.find(path);
    return it == m_defs.end() ? nullptr : &it->second;
}

void KeyAnimDefMgr::releaseSprites(const KeyAnimMainDef &def)
{
    // One release for each image, matching the one load made for each, even when two images share
    // a sprite.
    for (const KeyAnimImage &image : def.images)
        UnloadKeySprite(image.spriteId);
}

} // namespace KeyAnim
