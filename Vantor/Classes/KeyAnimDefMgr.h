// The reader of the game's animation files and the process-wide cache of their definitions, keyed by
// the path exactly as callers give it. Main thread only; the cache has no lock.
#pragma once

#include <map>
#include <string>

#include "BufferReader.h"
#include "KeyAnimCore.h"

namespace KeyAnim {

// The most object records the frame snapshots of one file may hold in all. Real animations stay far
// below it; a hostile file of a few kilobytes could otherwise claim gigabytes with snapshots.
const size_t kMaxKeyAnimObjectRecords = size_t(1) << 20;

// Reads a whole file from the reader into def. The images get no sprite (their spriteId stays none).
// False, with the reason in *error, for a wrong magic or version or too many object records; def is
// then unspecified. A truncated file reads as if padded with zero bytes.
bool ReadKeyAnimMainDef(BufferReader &reader, KeyAnimMainDef &def, std::string *error = nullptr);

class KeyAnimDefMgr
{
public:
    // Made on first use, never destroyed.
    static KeyAnimDefMgr *GetInstance();

    // Reads the file (descrambled when the director's switch is on) and stores its definition under the
    // path, its images loaded as sprites from the file's directory. A path already cached is replaced.
    // False when the file is missing or refused; the cache is then unchanged.
    bool LoadKeyAnimMainDef(const std::string &path);
    // The cached definition, loading it when absent; null when it cannot be loaded.
    KeyAnimMainDef *Load_GetKeyAnimMainDef(const std::string &path);
    // Releases the definition's sprites in image order and forgets it; nothing for an unknown path.
    void UnloadKeyAnimMainDef(const std::string &path);
    // Unloads every definition, first path first.
    void UnloadAllKeyAnim();

    // The cached definition without loading, or null.
    const KeyAnimMainDef *FindKeyAnimMainDef(const std::string &path) const;
    size_t GetDefCount() const { return m_defs.size(); }

private:
    KeyAnimDefMgr() = default;
    static void releaseSprites(const KeyAnimMainDef &def);

    std::map<std::string, KeyAnimMainDef> m_defs;
};

} // namespace KeyAnim
